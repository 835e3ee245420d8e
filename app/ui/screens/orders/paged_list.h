#pragma once

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace plivan {

// Rows read at once: a screenful of cards several times over, so scrolling reads seldom.
inline constexpr int kCardPageSize = 200;

// Rows shown in a card list, read from the database a page at a time as the view scrolls. `Page`
// is one query page: `items` and the `next` cursor, set only when more rows follow. The list
// keeps its own reader, so the filter it was opened with stays its filter.
template <typename Page>
class PagedList {
 public:
  using Item = typename decltype(Page::items)::value_type;
  using Cursor = typename decltype(Page::next)::value_type;
  using Reader = std::function<Page(const std::optional<Cursor>& after)>;

  PagedList() = default;
  // `total` rows match; `first` is the page read already.
  PagedList(long long total, Page first, Reader reader) : total_(total), reader_(std::move(reader)) {
    append(std::move(first));
  }

  const std::vector<Item>& items() const { return items_; }
  long long total() const { return total_; }
  bool hasMore() const { return next_.has_value() && reader_; }

  // Reads the page after the last row; throws what the database throws.
  Page readNext() const { return hasMore() ? reader_(next_) : Page{}; }
  void append(Page page) {
    items_.insert(items_.end(), std::make_move_iterator(page.items.begin()),
                  std::make_move_iterator(page.items.end()));
    next_ = std::move(page.next);
  }
  // After a failed read nothing more is fetched until the list is read anew.
  void stop() { next_.reset(); }

 private:
  long long total_ = 0;
  std::vector<Item> items_;
  std::optional<Cursor> next_;
  Reader reader_;
};

}  // namespace plivan
