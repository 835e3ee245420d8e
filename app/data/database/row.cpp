/*
 * Stores a row as a value vector paired with a Shape (column names in order plus a
 * name-to-position hash) held through a shared_ptr, so rows built by the statement layer can all
 * point at one Shape. Reads by name go through the hash and fall back to a static NULL value;
 * writes that add a column first make the Shape private to this row (copy on write). Removing a
 * column always builds a fresh Shape, because every later position shifts.
 */
#include "data/database/row.h"

namespace plivan {

namespace {
// Static so that value() can return a reference to it when a column is missing.
const Value kNull;
const QStringList kNoNames;
}  // namespace

Row::Row(std::initializer_list<std::pair<QString, Value>> columns) {
  // A name given twice keeps its first position and takes the later value, because set() finds the
  // existing column.
  for (const auto& [name, v] : columns) set(name, v);
}

Row::Row(std::shared_ptr<const Shape> shape, std::vector<Value> values)
    : shape_(std::move(shape)), values_(std::move(values)) {}

std::shared_ptr<const Row::Shape> Row::makeShape(QStringList names) {
  auto shape = std::make_shared<Shape>();
  shape->index.reserve(names.size());
  for (int i = 0; i < names.size(); ++i) shape->index.insert(names[i], i);
  shape->names = std::move(names);
  return shape;
}

const QStringList& Row::columnNames() const {
  return shape_ ? shape_->names : kNoNames;
}

int Row::indexOf(const QString& column) const {
  if (!shape_) return -1;
  return shape_->index.value(column, -1);
}

const Value& Row::value(const QString& column) const {
  const int i = indexOf(column);
  return i < 0 ? kNull : values_[i];
}

Row::Shape& Row::ownShape() {
  // Copy on write: a shape shared with other rows is never changed under them.
  if (!shape_ || shape_.use_count() > 1) {
    shape_ = shape_ ? std::make_shared<Shape>(*shape_) : std::make_shared<Shape>();
  }
  // The const_cast only writes through a Shape that this row alone now holds.
  return const_cast<Shape&>(*shape_);
}

void Row::set(const QString& column, Value v) {
  const int i = indexOf(column);
  if (i >= 0) {
    values_[i] = std::move(v);
    return;
  }
  Shape& shape = ownShape();
  shape.index.insert(column, static_cast<int>(shape.names.size()));
  shape.names.append(column);
  values_.push_back(std::move(v));
}

void Row::remove(const QString& column) {
  const int i = indexOf(column);
  if (i < 0) return;
  // The index is rebuilt, not patched: removing "b" from [a, b, c] moves "c" from position 2 to 1.
  QStringList names = shape_->names;
  names.removeAt(i);
  shape_ = makeShape(std::move(names));
  values_.erase(values_.begin() + i);
}

bool Row::operator==(const Row& other) const {
  // Column order counts: the same columns in another order make the rows unequal.
  return columnNames() == other.columnNames() && values_ == other.values_;
}

}  // namespace plivan
