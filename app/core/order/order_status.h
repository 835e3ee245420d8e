#pragma once

#include "base/errors.h"

#include <QString>
#include <QStringList>

namespace plivan {

// Stored texts of an order's workflow, in workflow order.
class OrderStatus {
 public:
  static inline const QString quote = QStringLiteral("quote");
  static inline const QString confirmed = QStringLiteral("confirmed");
  static inline const QString inProduction = QStringLiteral("in_production");
  static inline const QString delivered = QStringLiteral("delivered");
  static inline const QString cancelled = QStringLiteral("cancelled");

  static const QStringList& values();
  // The Turkish label; an unknown text is returned as it is.
  static QString getLabel(const QString& status);
  static bool canTransition(const QString& from, const QString& to);
};

class PaymentStatus {
 public:
  static inline const QString unpaid = QStringLiteral("unpaid");
  static inline const QString partiallyPaid = QStringLiteral("partially_paid");
  static inline const QString paid = QStringLiteral("paid");

  static QString getLabel(const QString& status);
  // Paid needs a positive total; any positive payment short of that is partial.
  static QString derive(double totalPrice, double paidAmount);
};

class InvalidOrderStateTransitionException : public StateError {
 public:
  InvalidOrderStateTransitionException(const QString& from, const QString& to);
};

}  // namespace plivan
