/*
 * Converts a spool between its stored row and its fields, builds the names shown for it, and makes
 * edited copies. fromMap reads each column through RowReader against the "spools" table, so a bad
 * required column fails with a FormatError naming it, while defaulted columns fall back to the
 * same values the struct starts with. toMap writes the same fifteen columns back, with unset
 * optionals as empty Values. copyWith starts from a full copy and hands only the editable fields
 * to applyChange.
 */
#include "data/models/spool_entity.h"

#include "data/models/field_change.h"
#include "data/models/row_reader.h"

namespace plivan {

QString SpoolEntity::shortId() const {
  // Example: id "spool_a1b2" gives "a1b2"; "abc" has no underscore and fewer than 7 characters, so
  // it is returned whole; "abcdefghij" gives "efghij". An id ending in "_" gives an empty text.
  const qsizetype underscore = id.lastIndexOf(QLatin1Char('_'));
  if (underscore >= 0) return id.mid(underscore + 1);
  return id.size() < 7 ? id : id.right(6);
}

QString SpoolEntity::displayName(const std::optional<QString>& materialName) const {
  // A name of only blanks counts as absent and falls through to the material name, then to the
  // fixed "Makara #" label.
  if (name && !name->trimmed().isEmpty()) return name->trimmed();
  if (materialName && !materialName->trimmed().isEmpty()) {
    return materialName->trimmed() + QStringLiteral(" #") + shortId();
  }
  return QStringLiteral("Makara #") + shortId();
}

SpoolEntity SpoolEntity::fromMap(const Row& row) {
  const RowReader r(row, "spools");
  SpoolEntity e;
  e.id = r.requiredText("id");
  e.materialId = r.requiredText("material_id");
  e.name = r.optionalText("name");
  e.initialWeightGrams = r.number("initial_weight_grams", 1000.0);
  e.spoolEmptyWeightGrams = r.optionalDouble("spool_empty_weight_grams");
  // A purchase date that cannot be read is no date, not a failed list.
  const Value& purchase = row.value(QStringLiteral("purchase_date"));
  // Read straight from the row instead of through RowReader: a NULL, a non-text value or text that
  // fails to parse all give nullopt instead of a FormatError.
  e.purchaseDate = purchase.isText() ? LocalDateTime::tryParse(purchase.toText()) : std::nullopt;
  e.purchasePrice = r.optionalDouble("purchase_price");
  // A missing or NULL status reads as "active", and any unknown text also becomes active.
  e.status = spoolStatusFromText(r.text("status", QStringLiteral("active")));
  e.lowStockThresholdGrams = r.number("low_stock_threshold_grams", 100.0);
  e.notes = r.optionalText("notes");
  e.createdAt = r.requiredDateTime("created_at");
  e.updatedAt = r.requiredDateTime("updated_at");
  e.guncellemeZamani = r.integer("guncelleme_zamani", 0);
  e.silindi = r.integer("silindi", 0);
  // A missing or NULL device column gives an empty text.
  e.cihazId = r.text("cihaz_id", {});
  return e;
}

Row SpoolEntity::toMap() const {
  // purchase_date is stored as the text of LocalDateTime::toString, or as an empty Value when
  // unset, which is the text form fromMap parses back.
  return Row{{QStringLiteral("id"), id},
             {QStringLiteral("material_id"), materialId},
             {QStringLiteral("name"), Value::fromOptional(name)},
             {QStringLiteral("initial_weight_grams"), initialWeightGrams},
             {QStringLiteral("spool_empty_weight_grams"), Value::fromOptional(spoolEmptyWeightGrams)},
             {QStringLiteral("purchase_date"), purchaseDate ? Value(purchaseDate->toString()) : Value()},
             {QStringLiteral("purchase_price"), Value::fromOptional(purchasePrice)},
             {QStringLiteral("status"), spoolStatusText(status)},
             {QStringLiteral("low_stock_threshold_grams"), lowStockThresholdGrams},
             {QStringLiteral("notes"), Value::fromOptional(notes)},
             {QStringLiteral("created_at"), createdAt.toString()},
             {QStringLiteral("updated_at"), updatedAt.toString()},
             {QStringLiteral("guncelleme_zamani"), guncellemeZamani},
             {QStringLiteral("silindi"), silindi},
             {QStringLiteral("cihaz_id"), cihazId}};
}

SpoolEntity SpoolEntity::copyWith(const Changes& c, const LocalDateTime& now) const {
  // Fields not handed to applyChange here, such as id, materialId, status, createdAt and the sync
  // columns, keep their copied values.
  SpoolEntity e = *this;
  applyChange(e.name, c.name);
  applyChange(e.notes, c.notes);
  applyChange(e.purchaseDate, c.purchaseDate);
  applyChange(e.purchasePrice, c.purchasePrice);
  applyChange(e.spoolEmptyWeightGrams, c.spoolEmptyWeightGrams);
  applyChange(e.initialWeightGrams, c.initialWeightGrams);
  applyChange(e.lowStockThresholdGrams, c.lowStockThresholdGrams);
  // Set after the changes, so updatedAt is `now` whatever the changes hold.
  e.updatedAt = now;
  return e;
}

}  // namespace plivan
