#pragma once

#include <QString>

#include <array>

namespace plivan {

// The eleven synchronised tables, in the order their changes are collected.
class SyncRecordType {
 public:
  enum Value {
    yazici,
    malzeme,
    donanim,
    sarf,
    ayar,
    gecmis,
    makara,
    stokHareketi,
    musteri,
    siparis,
    siparisKalemi,
  };
  static constexpr int kCount = 11;

  constexpr SyncRecordType(Value value) : value_(value) {}  // NOLINT: implicit on purpose

  static const std::array<SyncRecordType, kCount>& values();
  // Exact, case-sensitive match of the wire name; ArgumentError for any other text.
  static SyncRecordType fromWireName(const QString& wireName);

  Value value() const { return value_; }
  const QString& tableName() const;
  const QString& wireName() const;
  bool operator==(const SyncRecordType& other) const = default;

 private:
  Value value_;
};

}  // namespace plivan
