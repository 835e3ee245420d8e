/*
 * Writes demo data inside one transaction, dated relative to the clock. It adds seventeen orders
 * spread over the current month and the five before it, two materials, and three spools. Each
 * spool gets an initial 1000 g stock movement and one usage movement on the first of the current
 * month. commit comes only after every insert has returned.
 */
#include "ui/screens/reports/report_sample.h"

#include "core/order/order_status.h"
#include "data/database/sqlite_transaction.h"
#include "data/models/material_entity.h"
#include "data/models/order_entity.h"
#include "data/models/spool_entity.h"
#include "data/models/stock_movement_entity.h"
#include "data/repositories/material_repository.h"
#include "data/repositories/order_repository.h"
#include "data/repositories/spool_repository.h"
#include "data/repositories/stock_movement_repository.h"

#include <QStringList>

#include <algorithm>

namespace plivan {

void writeReportSample(SqliteDatabase& database, const Clock& clock) {
  const QDate today = clock.today();
  const LocalDateTime now = clock.now();
  SqliteTransaction transaction(database);

  const QStringList customers{QStringLiteral("Ayşe Yılmaz"), QStringLiteral("Kaya Mimarlık"),
                              QStringLiteral("Bora Demir"),  QStringLiteral("Deniz Oyuncak"),
                              QStringLiteral("Ece Tasarım"), QStringLiteral("Murat Şahin"),
                              QStringLiteral("Selin Ak")};
  // One demo order. `customer` indexes `customers`, and the money fields go straight into the
  // order.
  struct Sample {
    int monthsAgo;
    int daysBack;  // within the month, counted back from today's day (or the month's end)
    const char* status;
    double total;
    double cost;
    double paid;
    int customer;  // -1: no customer
    const char* title;
  };
  const Sample samples[] = {
      {0, 0, "delivered", 2450, 1180.4, 2450, 0, "Mimari maket, 1:200"},
      {0, 1, "delivered", 860.5, 402.75, 500, 1, "Yedek parça seti"},
      {0, 1, "in_production", 1320, 610, 400, 2, "Prototip gövde"},
      {0, 2, "confirmed", 540, 230, 0, 3, "Oyuncak figürleri"},
      {0, 3, "quote", 2100, 940, 0, 4, "Vitrin standı"},
      {0, 3, "quote", 180, 70, 0, -1, "Anahtarlık"},
      {0, 4, "cancelled", 750, 300, 200, 5, "Lamba gövdesi"},
      {0, 5, "delivered", 395, 160.2, 395, 6, "Masa düzenleyici"},
      {0, 6, "delivered", 1240, 520, 1000, 0, "Kat planı maketi"},
      {1, 3, "delivered", 3100, 1420, 3100, 1, "Cephe modeli"},
      {1, 10, "delivered", 720, 310, 720, 2, "Kasa kapağı"},
      {2, 5, "delivered", 1980, 905, 1980, 0, "Şehir maketi"},
      {2, 12, "delivered", 430, 190, 430, 3, "Oyuncak seti"},
      {3, 8, "delivered", 2650, 1300, 2650, 4, "Stand parçaları"},
      {4, 2, "delivered", 1540, 700, 1540, 1, "Bina modeli"},
      {4, 15, "delivered", 260, 150, 260, 5, "Aparat"},
      {5, 6, "delivered", 980, 460, 980, 6, "Hediye kutusu"},
  };
  OrderRepository orders(database, clock);
  int n = 0;
  for (const Sample& s : samples) {
    // The first day of the month that lies monthsAgo months back.
    const QDate first = QDate(today.year(), today.month(), 1).addMonths(-s.monthsAgo);
    const int anchor = s.monthsAgo == 0 ? today.day() : first.daysInMonth();
    // For the current month the count starts at today, for past months at the month's last day. If
    // today is the 20th, daysBack 6 gives addDays(13), the 14th. In a 30-day past month, daysBack
    // 5 gives the 25th. std::max clamps to the 1st: on the 3rd, daysBack 6 gives 3-1-6 = -4, so
    // the order falls on the 1st.
    const QDate day = first.addDays(std::max(0, anchor - 1 - s.daysBack));
    OrderEntity order;
    ++n;
    order.id = QStringLiteral("ord_ornek_%1").arg(n);
    // n is zero-padded to four digits. The seventh order gets SIP-<year of its day>-0007.
    order.orderNumber = QStringLiteral("SIP-%1-%2").arg(day.year()).arg(n, 4, 10, QLatin1Char('0'));
    order.title = QString::fromUtf8(s.title);
    order.status = QString::fromUtf8(s.status);
    order.totalPrice = s.total;
    order.totalCost = s.cost;
    order.paidAmount = s.paid;
    // The payment status comes from the total and the paid amount, not from the sample.
    order.paymentStatus = PaymentStatus::derive(s.total, s.paid);
    if (s.customer >= 0) {
      order.customerId = QStringLiteral("cust_ornek_%1").arg(s.customer);
      order.customerName = customers[s.customer];
    }
    // The hour is 10 + n % 8, which cycles through 10 to 17. n=1 gives 11:00 and n=8 gives 10:00.
    order.orderDate = LocalDateTime(day.year(), day.month(), day.day(), 10 + n % 8, 0);
    // Only delivered orders get a delivery date, and it equals the order date.
    if (order.status == OrderStatus::delivered) order.deliveryDate = order.orderDate;
    order.createdAt = order.orderDate;
    order.updatedAt = now;
    orders.insert(order);
  }

  // Both spool samples refer to these two material ids.
  const struct {
    const char* id;
    const char* name;
  } materials[] = {{"mat_ornek_pla", "PLA Beyaz"}, {"mat_ornek_petg", "PETG Siyah"}};
  for (const auto& m : materials) {
    MaterialEntity material;
    material.id = QString::fromUtf8(m.id);
    material.name = QString::fromUtf8(m.name);
    material.createdAt = now;
    material.updatedAt = now;
    MaterialRepository(database, clock).insert(material);
  }
  const struct {
    const char* id;
    const char* material;
    const char* label;  // empty: unnamed spool
    double used;
  } spools[] = {{"spool_ornek_101", "mat_ornek_pla", "Beyaz PLA #1", 640},
                {"spool_ornek_102", "mat_ornek_petg", "", 935},
                {"spool_ornek_103", "mat_ornek_pla", "Atölye yedeği", 212.5}};
  int movementNumber = 0;
  // Movement ids count up from 1 across all spools, in insertion order.
  const auto move = [&](const QString& spoolId, StockMovementType type, double grams,
                        const LocalDateTime& when) {
    StockMovementEntity movement;
    movement.id = QStringLiteral("mov_ornek_%1").arg(++movementNumber);
    movement.spoolId = spoolId;
    movement.type = type;
    movement.grams = grams;
    movement.createdAt = when;
    movement.updatedAt = when;
    StockMovementRepository(database, clock).insert(movement);
  };
  const QDate monthStart(today.year(), today.month(), 1);
  for (const auto& s : spools) {
    SpoolEntity spool;
    spool.id = QString::fromUtf8(s.id);
    spool.materialId = QString::fromUtf8(s.material);
    // An empty label leaves the spool name unset.
    if (*s.label) spool.name = QString::fromUtf8(s.label);
    // Every spool is dated to the first day of the previous month, at midnight.
    const QDate bought = monthStart.addMonths(-1);
    spool.createdAt = LocalDateTime(bought.year(), bought.month(), bought.day());
    spool.updatedAt = now;
    SpoolRepository(database, clock).insert(spool);
    move(spool.id, StockMovementType::initial, 1000, spool.createdAt);
    // Usage is stored as negative grams at 09:00 on the first of this month. This month's
    // consumption is 640, 935 and 212.5 g, leaving 360, 65 and 787.5 g.
    move(spool.id, StockMovementType::usage, -s.used,
         LocalDateTime(monthStart.year(), monthStart.month(), 1, 9, 0));
  }
  transaction.commit();
}

}  // namespace plivan
