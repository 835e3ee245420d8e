/*
 * Defines the status labels, the allowed workflow transitions and the payment status rule. The
 * workflow runs quote, confirmed, in production, delivered. Every other state may move to
 * cancelled, and a cancelled order can reopen as a quote or confirmed. An unknown from-status can
 * only stay as it is.
 */
#include "core/order/order_status.h"

namespace plivan {

const QStringList& OrderStatus::values() {
  // This order also sets the order of the report's status counts and totals.
  static const QStringList all{quote, confirmed, inProduction, delivered, cancelled};
  return all;
}

QString OrderStatus::getLabel(const QString& status) {
  if (status == quote) return QStringLiteral("Teklif");
  if (status == confirmed) return QStringLiteral("Onaylandı");
  if (status == inProduction) return QStringLiteral("Baskıda");
  if (status == delivered) return QStringLiteral("Teslim Edildi");
  if (status == cancelled) return QStringLiteral("İptal");
  // An unknown status is shown as its stored text.
  return status;
}

bool OrderStatus::canTransition(const QString& from, const QString& to) {
  // Keeping the same status always passes, unknown statuses included.
  if (from == to) return true;
  if (from == quote) return to == confirmed || to == cancelled;
  if (from == confirmed) return to == inProduction || to == cancelled;
  if (from == inProduction) return to == delivered || to == cancelled;
  if (from == delivered) return to == cancelled;
  if (from == cancelled) return to == quote || to == confirmed;
  return false;
}

QString PaymentStatus::getLabel(const QString& status) {
  if (status == unpaid) return QStringLiteral("Ödenmedi");
  if (status == partiallyPaid) return QStringLiteral("Kısmi Ödendi");
  if (status == paid) return QStringLiteral("Ödendi");
  return status;
}

QString PaymentStatus::derive(double totalPrice, double paidAmount) {
  // For example, derive(100, 100) is paid, derive(0, 50) is partially paid, and derive(100, 0) is
  // unpaid.
  if (totalPrice > 0 && paidAmount >= totalPrice) return paid;
  if (paidAmount > 0) return partiallyPaid;
  return unpaid;
}

InvalidOrderStateTransitionException::InvalidOrderStateTransitionException(const QString& from,
                                                                           const QString& to)
    : StateError(QStringLiteral("Geçersiz sipariş durum geçişi: \"") + OrderStatus::getLabel(from) +
                 QStringLiteral("\" -> \"") + OrderStatus::getLabel(to) + QStringLiteral("\" yapılamaz.")) {}

}  // namespace plivan
