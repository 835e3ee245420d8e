#pragma once

#include "data/database/value.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

namespace plivan {

// One table row or map form: columns in their order with their values. Rows read from one
// statement share their column list, so a large result costs one list, not one per row.
class Row {
 public:
  Row() = default;
  Row(std::initializer_list<std::pair<QString, Value>> columns);

  int size() const { return static_cast<int>(values_.size()); }
  bool isEmpty() const { return values_.empty(); }
  const QString& columnName(int index) const { return shape_->names[index]; }
  const QStringList& columnNames() const;
  const Value& value(int index) const { return values_[index]; }
  // Replaces the value at a position that exists (the statement layer refills one row in place).
  void setValue(int index, Value value) { values_[index] = std::move(value); }
  const std::vector<Value>& values() const { return values_; }

  bool contains(const QString& column) const { return indexOf(column) >= 0; }
  int indexOf(const QString& column) const;
  // The value of the column, or a NULL value when the row has no such column.
  const Value& value(const QString& column) const;
  const Value& operator[](const QString& column) const { return value(column); }

  // Replaces the value of an existing column in place, or appends the column at the end.
  void set(const QString& column, Value value);
  void remove(const QString& column);

  bool operator==(const Row& other) const;

  // Iterates (name, value) pairs in column order.
  class const_iterator {
   public:
    const_iterator(const Row* row, int index) : row_(row), index_(index) {}
    std::pair<const QString&, const Value&> operator*() const {
      return {row_->columnName(index_), row_->value(index_)};
    }
    const_iterator& operator++() {
      ++index_;
      return *this;
    }
    bool operator!=(const const_iterator& other) const { return index_ != other.index_; }

   private:
    const Row* row_;
    int index_;
  };
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, size()}; }

  struct Shape {
    QStringList names;
    QHash<QString, int> index;
  };
  // Used by the statement layer: values that follow a shared column list.
  Row(std::shared_ptr<const Shape> shape, std::vector<Value> values);
  static std::shared_ptr<const Shape> makeShape(QStringList names);

 private:
  Shape& ownShape();

  std::shared_ptr<const Shape> shape_;
  std::vector<Value> values_;
};

}  // namespace plivan
