#include "data/models/order_entity.h"

#include "data/models/field_change.h"
#include "data/models/row_reader.h"

namespace plivan {

OrderEntity OrderEntity::fromMap(const Row& row) {
  const RowReader r(row, "orders");
  OrderEntity e;
  e.id = r.requiredText("id");
  e.orderNumber = r.text("order_number", {});
  e.customerId = r.optionalText("customer_id");
  e.customerName = r.optionalText("customer_name");
  e.title = r.requiredText("title");
  e.status = r.text("status", QStringLiteral("quote"));
  e.paymentStatus = r.text("payment_status", QStringLiteral("unpaid"));
  e.totalPrice = r.number("total_price", 0.0);
  e.totalCost = r.number("total_cost", 0.0);
  e.paidAmount = r.number("paid_amount", 0.0);
  e.orderDate = r.requiredDateTime("order_date");
  e.deliveryDate = r.optionalDateTime("delivery_date");
  e.notes = r.optionalText("notes");
  e.isArchived = r.flag("is_archived");
  e.createdAt = r.requiredDateTime("created_at");
  e.updatedAt = r.requiredDateTime("updated_at");
  e.guncellemeZamani = r.integer("guncelleme_zamani", 0);
  e.silindi = r.integer("silindi", 0);
  e.cihazId = r.text("cihaz_id", {});
  return e;
}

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
