/*
 * Maps a customer to and from its database row and builds changed copies. fromMap and toMap use
 * the same column names in the same order. copyWith starts from a full copy and overwrites only
 * the fields that a Changes value carries.
 */
#include "data/models/customer_entity.h"

#include "data/models/field_change.h"
#include "data/models/row_reader.h"

namespace plivan {

CustomerEntity CustomerEntity::fromMap(const Row& row) {
  const RowReader r(row, "customers");
  CustomerEntity e;
  e.id = r.requiredText("id");
  e.name = r.requiredText("name");
  e.phone = r.optionalText("phone");
  e.email = r.optionalText("email");
  e.address = r.optionalText("address");
  e.notes = r.optionalText("notes");
  // A null status falls back to active, which is also the struct default.
  e.status = r.text("status", QStringLiteral("active"));
  e.createdAt = r.requiredDateTime("created_at");
  e.updatedAt = r.requiredDateTime("updated_at");
  e.guncellemeZamani = r.integer("guncelleme_zamani", 0);
  e.silindi = r.integer("silindi", 0);
  // A null cihaz_id gives an empty string, not an empty optional.
  e.cihazId = r.text("cihaz_id", {});
  return e;
}

Row CustomerEntity::toMap() const {
  return Row{{QStringLiteral("id"), id},
             {QStringLiteral("name"), name},
             {QStringLiteral("phone"), Value::fromOptional(phone)},
             {QStringLiteral("email"), Value::fromOptional(email)},
             {QStringLiteral("address"), Value::fromOptional(address)},
             {QStringLiteral("notes"), Value::fromOptional(notes)},
             {QStringLiteral("status"), status},
             {QStringLiteral("created_at"), createdAt.toString()},
             {QStringLiteral("updated_at"), updatedAt.toString()},
             {QStringLiteral("guncelleme_zamani"), guncellemeZamani},
             {QStringLiteral("silindi"), silindi},
             {QStringLiteral("cihaz_id"), cihazId}};
}

// id, createdAt, guncellemeZamani, silindi and cihazId are not in Changes, so a copy always keeps
// them. updatedAt changes only when the caller passes a new one.
CustomerEntity CustomerEntity::copyWith(const Changes& c) const {
  CustomerEntity e = *this;
  applyChange(e.name, c.name);
  applyChange(e.phone, c.phone);
  applyChange(e.email, c.email);
  applyChange(e.address, c.address);
  applyChange(e.notes, c.notes);
  applyChange(e.status, c.status);
  applyChange(e.updatedAt, c.updatedAt);
  return e;
}

}  // namespace plivan
