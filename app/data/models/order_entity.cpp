/*
 * Maps an order to and from its orders row and makes copies with a few fields changed. fromMap
 * builds the whole struct in one designated initializer, so members are read in declaration order.
 * toMap writes the same columns, turning every time into text and the archive flag into a bool
 * value. copyWith touches only the status, payment and money fields.
 */
#include "data/models/order_entity.h"

#include "data/models/field_change.h"
#include "data/models/row_reader.h"

namespace plivan {

// Built in one aggregate so the time defaults (a clock and time-zone read each) are skipped:
// lists read tens of thousands of orders.
OrderEntity OrderEntity::fromMap(const Row& row) {
  // The reader keeps its search position between calls. Designated initializers are evaluated left
  // to right, so the reads below happen in exactly the written order.
  const RowReader r(row, "orders");
  // A null status or payment_status falls back to quote and unpaid, and a null money column to 0.
  // is_archived reads true only when it holds 1.
  return OrderEntity{.id = r.requiredText("id"),
                     .orderNumber = r.text("order_number", {}),
                     .customerId = r.optionalText("customer_id"),
                     .customerName = r.optionalText("customer_name"),
                     .title = r.requiredText("title"),
                     .status = r.text("status", QStringLiteral("quote")),
                     .paymentStatus = r.text("payment_status", QStringLiteral("unpaid")),
                     .totalPrice = r.number("total_price", 0.0),
                     .totalCost = r.number("total_cost", 0.0),
                     .paidAmount = r.number("paid_amount", 0.0),
                     .orderDate = r.requiredDateTime("order_date"),
                     .deliveryDate = r.optionalDateTime("delivery_date"),
                     .notes = r.optionalText("notes"),
                     .isArchived = r.flag("is_archived"),
                     .createdAt = r.requiredDateTime("created_at"),
                     .updatedAt = r.requiredDateTime("updated_at"),
                     .guncellemeZamani = r.integer("guncelleme_zamani", 0),
                     .silindi = r.integer("silindi", 0),
                     .cihazId = r.text("cihaz_id", {})};
}

// delivery_date is written as text when it is set and as a default Value otherwise.
Row OrderEntity::toMap() const {
  return Row{{QStringLiteral("id"), id},
             {QStringLiteral("order_number"), orderNumber},
             {QStringLiteral("customer_id"), Value::fromOptional(customerId)},
             {QStringLiteral("customer_name"), Value::fromOptional(customerName)},
             {QStringLiteral("title"), title},
             {QStringLiteral("status"), status},
             {QStringLiteral("payment_status"), paymentStatus},
             {QStringLiteral("total_price"), totalPrice},
             {QStringLiteral("total_cost"), totalCost},
             {QStringLiteral("paid_amount"), paidAmount},
             {QStringLiteral("order_date"), orderDate.toString()},
             {QStringLiteral("delivery_date"), deliveryDate ? Value(deliveryDate->toString()) : Value()},
             {QStringLiteral("notes"), Value::fromOptional(notes)},
             {QStringLiteral("is_archived"), isArchived},
             {QStringLiteral("created_at"), createdAt.toString()},
             {QStringLiteral("updated_at"), updatedAt.toString()},
             {QStringLiteral("guncelleme_zamani"), guncellemeZamani},
             {QStringLiteral("silindi"), silindi},
             {QStringLiteral("cihaz_id"), cihazId}};
}

// Customer, dates, notes and updatedAt are not among the changeable fields, so a copy keeps the
// old change time. Totals are taken as given and are not derived from any items here.
OrderEntity OrderEntity::copyWith(const Changes& c) const {
  OrderEntity e = *this;
  applyChange(e.status, c.status);
  applyChange(e.paymentStatus, c.paymentStatus);
  applyChange(e.totalPrice, c.totalPrice);
  applyChange(e.totalCost, c.totalCost);
  applyChange(e.paidAmount, c.paidAmount);
  applyChange(e.isArchived, c.isArchived);
  return e;
}

}  // namespace plivan
