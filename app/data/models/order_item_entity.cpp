/*
 * Creates, reads, writes and copies order lines. make and copyWith derive each missing total as
 * quantity times the unit value, and fromMap does the same for a null total column, so all three
 * paths agree on how a missing total is filled.
 */
#include "data/models/order_item_entity.h"

#include "data/models/field_change.h"
#include "data/models/row_reader.h"

namespace plivan {

OrderItemEntity OrderItemEntity::make(const LocalDateTime& time, QString id, QString orderId,
                                      QString description, long long quantity, double unitPrice,
                                      double unitCost, std::optional<double> totalPrice,
                                      std::optional<double> totalCost) {
  OrderItemEntity e;
  // Both times come from the one given value, so a new item's creation and change times are equal.
  e.createdAt = time;
  e.updatedAt = time;
  e.id = std::move(id);
  e.orderId = std::move(orderId);
  e.description = std::move(description);
  e.quantity = quantity;
  e.unitPrice = unitPrice;
  e.unitCost = unitCost;
  // For quantity 3 and unit price 2.5 with no total given, totalPrice becomes 7.5.
  e.totalPrice = totalPrice.value_or(static_cast<double>(quantity) * unitPrice);
  e.totalCost = totalCost.value_or(static_cast<double>(quantity) * unitCost);
  return e;
}

OrderItemEntity OrderItemEntity::fromMap(const Row& row) {
  const RowReader r(row, "order_items");
  OrderItemEntity e;
  e.id = r.requiredText("id");
  e.orderId = r.requiredText("order_id");
  e.printJobId = r.optionalText("print_job_id");
  e.description = r.requiredText("description");
  // A null quantity reads as 1 and a null unit value as 0, so a null total_price then falls back
  // to unit_price alone.
  e.quantity = r.integer("quantity", 1);
  e.unitPrice = r.number("unit_price", 0.0);
  // Quantity and unit price must be read before this line, because the fallback is computed from
  // them.
  e.totalPrice = r.number("total_price", static_cast<double>(e.quantity) * e.unitPrice);
  e.unitCost = r.number("unit_cost", 0.0);
  e.totalCost = r.number("total_cost", static_cast<double>(e.quantity) * e.unitCost);
  e.notes = r.optionalText("notes");
  e.createdAt = r.requiredDateTime("created_at");
  e.updatedAt = r.requiredDateTime("updated_at");
  e.guncellemeZamani = r.integer("guncelleme_zamani", 0);
  e.silindi = r.integer("silindi", 0);
  e.cihazId = r.text("cihaz_id", {});
  return e;
}

Row OrderItemEntity::toMap() const {
  return Row{{QStringLiteral("id"), id},
             {QStringLiteral("order_id"), orderId},
             {QStringLiteral("print_job_id"), Value::fromOptional(printJobId)},
             {QStringLiteral("description"), description},
             {QStringLiteral("quantity"), quantity},
             {QStringLiteral("unit_price"), unitPrice},
             {QStringLiteral("total_price"), totalPrice},
             {QStringLiteral("unit_cost"), unitCost},
             {QStringLiteral("total_cost"), totalCost},
             {QStringLiteral("notes"), Value::fromOptional(notes)},
             {QStringLiteral("created_at"), createdAt.toString()},
             {QStringLiteral("updated_at"), updatedAt.toString()},
             {QStringLiteral("guncelleme_zamani"), guncellemeZamani},
             {QStringLiteral("silindi"), silindi},
             {QStringLiteral("cihaz_id"), cihazId}};
}

OrderItemEntity OrderItemEntity::copyWith(const Changes& c) const {
  OrderItemEntity e = *this;
  // id and orderId can be replaced as well, so a copy can point at another order. printJobId and
  // both times are always kept.
  applyChange(e.id, c.id);
  applyChange(e.orderId, c.orderId);
  applyChange(e.description, c.description);
  applyChange(e.quantity, c.quantity);
  applyChange(e.unitPrice, c.unitPrice);
  applyChange(e.unitCost, c.unitCost);
  applyChange(e.notes, c.notes);
  // A total stored earlier is not kept. With no total in Changes, an item whose total was 10, with
  // quantity 2 and unit price 4, gets 8 after any copy.
  e.totalPrice = c.totalPrice.value_or(static_cast<double>(e.quantity) * e.unitPrice);
  e.totalCost = c.totalCost.value_or(static_cast<double>(e.quantity) * e.unitCost);
  return e;
}

}  // namespace plivan
