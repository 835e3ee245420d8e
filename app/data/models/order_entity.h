/*
 * Declares an order with its payment figures, sync columns and row conversion. It also declares
 * Changes, the optional set of fields that copyWith may replace.
 */
#pragma once

#include "base/time/local_date_time.h"
#include "data/database/row.h"

#include <QString>

#include <optional>

namespace plivan {

struct OrderEntity {
  QString id;
  QString orderNumber;
  std::optional<QString> customerId;
  std::optional<QString> customerName;  // copied at order time
  QString title;
  // New orders start as quote and unpaid, the same fallbacks fromMap uses for null columns.
  QString status = QStringLiteral("quote");
  QString paymentStatus = QStringLiteral("unpaid");
  double totalPrice = 0.0;
  double totalCost = 0.0;
  double paidAmount = 0.0;
  LocalDateTime orderDate;
  std::optional<LocalDateTime> deliveryDate;
  std::optional<QString> notes;
  bool isArchived = false;
  LocalDateTime createdAt;
  LocalDateTime updatedAt = createdAt;
  long long guncellemeZamani = 0;
  long long silindi = 0;
  QString cihazId;

  // Never below 0, also when more was paid than the total.
  double remainingPayment() const { return totalPrice - paidAmount > 0.0 ? totalPrice - paidAmount : 0.0; }

  static OrderEntity fromMap(const Row& row);
  Row toMap() const;

  // An empty member keeps the current value. For example, Changes{.paidAmount = 50.0} applied to
  // an order priced 120 gives a copy whose remainingPayment() is 70.
  struct Changes {
    std::optional<QString> status{};
    std::optional<QString> paymentStatus{};
    std::optional<double> totalPrice{};
    std::optional<double> totalCost{};
    std::optional<double> paidAmount{};
    std::optional<bool> isArchived{};
  };
  OrderEntity copyWith(const Changes& changes) const;
};

}  // namespace plivan
