#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <optional>
#include <variant>

namespace plivan {

// One SQLite value with its storage class kept, so an integer stays an integer and 1000.0
// stays a real when a row is copied into a backup or a sync record.
class Value {
 public:
  enum class Type { Null, Integer, Real, Text, Blob };

  Value() = default;
  Value(std::nullptr_t) {}
  Value(int v) : data_(static_cast<long long>(v)) {}
  Value(long long v) : data_(v) {}
  Value(double v) : data_(v) {}
  Value(bool v) : data_(static_cast<long long>(v ? 1 : 0)) {}
  Value(const QString& v) : data_(v) {}
  Value(QString&& v) : data_(std::move(v)) {}
  Value(const char*) = delete;  // say which encoding: QStringLiteral or QString::fromUtf8
  static Value blob(QByteArray bytes);
  template <typename T>
  static Value fromOptional(const std::optional<T>& v) {
    return v ? Value(*v) : Value();
  }

  Type type() const { return static_cast<Type>(data_.index()); }
  bool isNull() const { return type() == Type::Null; }
  bool isInteger() const { return type() == Type::Integer; }
  bool isReal() const { return type() == Type::Real; }
  bool isNumber() const { return isInteger() || isReal(); }
  bool isText() const { return type() == Type::Text; }
  bool isBlob() const { return type() == Type::Blob; }

  // Accessors give the fallback when the value is of another storage class; a real read as an
  // integer or an integer read as a real is converted.
  long long toInt(long long fallback = 0) const;
  double toDouble(double fallback = 0.0) const;
  QString toText(const QString& fallback = {}) const;
  QByteArray toBlob() const;
  // Exact accessors: nothing unless the value has that storage class (numbers: either class).
  std::optional<long long> integer() const;
  std::optional<double> number() const;
  std::optional<QString> text() const;

  bool operator==(const Value& other) const = default;

 private:
  std::variant<std::monostate, long long, double, QString, QByteArray> data_;
};

}  // namespace plivan
