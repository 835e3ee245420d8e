#pragma once

#include "core/catalog/printer_catalog_item.h"

#include <memory>
#include <utility>
#include <vector>

namespace plivan {

// The catalog's printers in file order. Read-only; copies share the one list.
class PrinterCatalogData {
 public:
  PrinterCatalogData() : items_(std::make_shared<const std::vector<PrinterCatalogItem>>()) {}
  explicit PrinterCatalogData(std::vector<PrinterCatalogItem> items)
      : items_(std::make_shared<const std::vector<PrinterCatalogItem>>(std::move(items))) {}

  // Copies only: a moved-from catalog would lose its list, and sharing it costs nothing.
  PrinterCatalogData(const PrinterCatalogData&) = default;
  PrinterCatalogData& operator=(const PrinterCatalogData&) = default;

  const std::vector<PrinterCatalogItem>& yazicilar() const { return *items_; }
  size_t size() const { return items_->size(); }
  bool isEmpty() const { return items_->empty(); }
  auto begin() const { return items_->begin(); }
  auto end() const { return items_->end(); }
  // True when both share the very same loaded list.
  bool isSameAs(const PrinterCatalogData& other) const { return items_ == other.items_; }

 private:
  std::shared_ptr<const std::vector<PrinterCatalogItem>> items_;
};

}  // namespace plivan
