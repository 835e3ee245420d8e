/*
 * Maps each record type to its local table name and its wire name through one static table indexed
 * by the enum value.
 */
#include "core/sync/sync_record_type.h"

#include "base/errors.h"

namespace plivan {

namespace {

struct Names {
  QString table;
  QString wire;
};

// Built once on first use. Position i belongs to enum value i, so rows must stay in enum order.
// For example, index 7, stokHareketi, gives stock_movements and stok_hareketi.
const std::array<Names, SyncRecordType::kCount>& names() {
  static const std::array<Names, SyncRecordType::kCount> table = {{
      {QStringLiteral("printers"), QStringLiteral("yazici")},
      {QStringLiteral("materials"), QStringLiteral("malzeme")},
      {QStringLiteral("hardware_presets"), QStringLiteral("donanim")},
      {QStringLiteral("consumables"), QStringLiteral("sarf")},
      {QStringLiteral("app_settings"), QStringLiteral("ayar")},
      {QStringLiteral("print_jobs"), QStringLiteral("gecmis")},
      {QStringLiteral("spools"), QStringLiteral("makara")},
      {QStringLiteral("stock_movements"), QStringLiteral("stok_hareketi")},
      {QStringLiteral("customers"), QStringLiteral("musteri")},
      {QStringLiteral("orders"), QStringLiteral("siparis")},
      {QStringLiteral("order_items"), QStringLiteral("siparis_kalemi")},
  }};
  return table;
}

}  // namespace

const std::array<SyncRecordType, SyncRecordType::kCount>& SyncRecordType::values() {
  // This order is the order in which the engine collects local changes, table by table.
  static const std::array<SyncRecordType, kCount> all = {
      yazici, malzeme, donanim, sarf, ayar, gecmis, makara, stokHareketi, musteri, siparis, siparisKalemi};
  return all;
}

SyncRecordType SyncRecordType::fromWireName(const QString& wireName) {
  // A linear search that returns the first exact match. An unknown name throws ArgumentError,
  // which openRemoteChanges keeps as the record's type failure.
  for (const SyncRecordType type : values()) {
    if (type.wireName() == wireName) return type;
  }
  throw ArgumentError(QStringLiteral("Bilinmeyen kayıt türü: ") + wireName);
}

const QString& SyncRecordType::tableName() const {
  return names()[value_].table;
}

const QString& SyncRecordType::wireName() const {
  return names()[value_].wire;
}

}  // namespace plivan
