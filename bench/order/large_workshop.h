/*
 * Opens a database file in its own temporary folder and fills customers, orders, order items,
 * spools and stock movements inside one transaction, committed when filling ends. Each table is
 * written through one prepared statement that is reset, bound and stepped for every row. Every
 * date is counted back from the clock's today, so the rows change with the day of the run, while
 * all other values follow from the row index. The clock is held by reference and must outlive the
 * object, and db() gives benchmarks the filled database.
 */
#pragma once

// A large workshop: 2 000 customers, 50 000 orders with 120 000 items, 400 spools with
// 500 000 stock movements, spread over the last three years up to today, in a database file of
// its own. The order services' benchmarks and the screens' benchmarks measure over it.
#include "base/time/clock.h"
#include "base/time/local_date_time.h"
#include "data/database/app_database.h"
#include "data/database/sqlite_transaction.h"

#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace plivan {

class LargeWorkshop {
 public:
  static constexpr int kCustomers = 2000;
  static constexpr int kOrders = 50000;
  static constexpr int kItems = 120000;
  static constexpr int kSpools = 400;
  static constexpr int kMovements = 500000;

  // The file is opened before the transaction starts, and fill() runs entirely inside that
  // transaction.
  explicit LargeWorkshop(const Clock& clock) : clock_(clock) {
    db_ = AppDatabase::openAt(dir_.filePath(QStringLiteral("atolye.db")), clock_);
    SqliteTransaction transaction(*db_);
    fill();
    transaction.commit();
  }
  SqliteDatabase& db() { return *db_; }

 private:
  // Uses salt for the time of day on the given date. For example, salt = 100 gives hour 4, minute
  // 40, second 14 (100 / 7 = 14) and microsecond 791 900.
  static QString stamp(const QDate& day, int salt) {
    return LocalDateTime(day.year(), day.month(), day.day(), salt % 24, salt % 60, (salt / 7) % 60,
                         static_cast<int>((salt * 7919LL) % 1000000))
        .toString();
  }

  void fill() {
    const QDate today = clock_.today();
    // "delivered" appears three times among seven entries, so i % 7 makes three of every seven
    // orders delivered.
    const QStringList statuses{QStringLiteral("quote"),         QStringLiteral("confirmed"),
                               QStringLiteral("in_production"), QStringLiteral("delivered"),
                               QStringLiteral("delivered"),     QStringLiteral("delivered"),
                               QStringLiteral("cancelled")};
    // guncelleme_zamani, silindi and cihaz_id are literals in the SQL, so only the seven remaining
    // columns are bound.
    auto customer = db_->prepare(QStringLiteral(
        "INSERT INTO customers (id, name, phone, email, status, created_at, updated_at, guncelleme_zamani, "
        "silindi, cihaz_id) VALUES (?, ?, ?, ?, ?, ?, ?, 1, 0, '')"));
    // Dates go back over 1 000 days, and every tenth customer is archived.
    for (int i = 0; i < kCustomers; ++i) {
      const QString when = stamp(today.addDays(-(i % 1000)), i);
      // The statement is reset before binding so it can be reused for the next row.
      customer.reset();
      customer.bindAll({QStringLiteral("cust_%1").arg(i), QStringLiteral("Müşteri %1").arg(i),
                        QStringLiteral("0532 %1").arg(i), QStringLiteral("m%1@ornek.com").arg(i),
                        i % 10 == 0 ? QStringLiteral("archived") : QStringLiteral("active"), when, when});
      customer.step();
    }
    auto order = db_->prepare(QStringLiteral(
        "INSERT INTO orders (id, order_number, customer_id, customer_name, title, status, payment_status, "
        "total_price, total_cost, paid_amount, order_date, is_archived, created_at, updated_at, "
        "guncelleme_zamani, silindi, cihaz_id) VALUES (?, ?, ?, ?, ?, ?, 'unpaid', ?, ?, ?, ?, ?, ?, ?, 1, "
        "0, '')"));
    for (int i = 0; i < kOrders; ++i) {
      // Stepping 7 days per order modulo 1095 spreads order dates over three years. For example, i
      // = 200 lands 1 400 % 1 095 = 305 days back.
      const QDate day = today.addDays(-(i * 7 % 1095));
      // Every ninth order has a null customer_id and customer_name.
      const bool anonymous = i % 9 == 0;
      // Totals range from 50 to 1 299.75. For example, i = 3 gives 50 + 111 / 4 = 77.75. Cost is
      // 55% of the total, and paid_amount cycles through none, half and full. Every twentieth
      // order is archived.
      const double total = 50 + (i * 37 % 5000) / 4.0;
      order.reset();
      order.bindAll({QStringLiteral("ord_%1").arg(i), QStringLiteral("SIP-%1-%2").arg(i).arg(i % 97),
                     anonymous ? Value() : Value(QStringLiteral("cust_%1").arg(i % kCustomers)),
                     anonymous ? Value() : Value(QStringLiteral("Müşteri %1").arg(i % kCustomers)),
                     QStringLiteral("Sipariş %1").arg(i), statuses[i % statuses.size()], total, total * 0.55,
                     (i % 3) * total / 2, stamp(day, i), i % 20 == 0 ? 1 : 0, stamp(day, i + 1),
                     stamp(day, i + 1)});
      order.step();
    }
    auto item = db_->prepare(QStringLiteral(
        "INSERT INTO order_items (id, order_id, description, quantity, unit_price, total_price, unit_cost, "
        "total_cost, created_at, updated_at, guncelleme_zamani, silindi, cihaz_id) "
        "VALUES (?, ?, 'Kalem', 2, 10, 20, 5, 10, ?, ?, 1, 0, '')"));
    // Item i goes to order i % kOrders. Orders 0 to 19 999 therefore get three items and the
    // others get two (120 000 = 2 × 50 000 + 20 000).
    for (int i = 0; i < kItems; ++i) {
      const QString when = stamp(today.addDays(-(i % 1095)), i);
      item.reset();
      item.bindAll({QStringLiteral("item_%1").arg(i), QStringLiteral("ord_%1").arg(i % kOrders), when, when});
      item.step();
    }
    auto spool = db_->prepare(QStringLiteral(
        "INSERT INTO spools (id, material_id, name, initial_weight_grams, status, low_stock_threshold_grams, "
        "created_at, updated_at, guncelleme_zamani, silindi, cihaz_id) VALUES (?, ?, ?, 1000, ?, 100, ?, ?, "
        "1, 0, '')"));
    // Materials cycle over 12 ids, every third spool has a null name, and every fifteenth is
    // finished.
    for (int i = 0; i < kSpools; ++i) {
      const QString when = stamp(today.addDays(-(i % 900)), i);
      spool.reset();
      spool.bindAll({QStringLiteral("spool_1_%1").arg(i), QStringLiteral("mat_%1").arg(i % 12),
                     i % 3 == 0 ? Value() : Value(QStringLiteral("Makara %1").arg(i)),
                     i % 15 == 0 ? QStringLiteral("finished") : QStringLiteral("active"), when, when});
      spool.step();
    }
    auto movement = db_->prepare(QStringLiteral(
        "INSERT INTO stock_movements (id, spool_id, type, grams, print_job_id, created_at, updated_at, "
        "guncelleme_zamani, silindi, cihaz_id) VALUES (?, ?, ?, ?, ?, ?, ?, 1, 0, '')"));
    // Each of the 400 spools gets 1 250 movements. Every eleventh movement is a +3.5 g return, and
    // the others use -(1 + i % 40) / 2, from -0.5 down to -20. Three consecutive movements share
    // one print_job_id.
    for (int i = 0; i < kMovements; ++i) {
      const QString when = stamp(today.addDays(-(i % 1095)), i);
      const bool isReturn = i % 11 == 0;
      movement.reset();
      movement.bindAll({QStringLiteral("mov_%1").arg(i), QStringLiteral("spool_1_%1").arg(i % kSpools),
                        isReturn ? QStringLiteral("return") : QStringLiteral("usage"),
                        isReturn ? 3.5 : -(1 + i % 40) / 2.0, QStringLiteral("job_%1").arg(i / 3), when,
                        when});
      movement.step();
    }
  }

  // A reference, so the clock passed to the constructor must outlive the workshop.
  const Clock& clock_;
  QTemporaryDir dir_;
  std::unique_ptr<SqliteDatabase> db_;
};

}  // namespace plivan
