/*
 * Free helpers that turn order values into the text, colours and field options used by the order
 * screens, so the list card and the detail dialog present them identically.
 */
#include "ui/screens/orders/order_display.h"

#include "base/money/money_utils.h"
#include "core/order/order_status.h"
#include "ui/theme/app_theme.h"

namespace plivan::order_display {

QString money(double amount) {
  // The amount is formatted by MoneyUtils, then " TL" is appended.
  return MoneyUtils::formatNumber(amount) + QStringLiteral(" TL");
}

QString date(const LocalDateTime& when) {
  // Only the date part is shown, as dd.MM.yyyy; the time is dropped.
  return when.date().toString(QStringLiteral("dd.MM.yyyy"));
}

QColor statusColor(const QString& status) {
  if (status == OrderStatus::quote) return QColor(0x25, 0x63, 0xEB);
  if (status == OrderStatus::confirmed) return QColor(0xD9, 0x77, 0x06);
  if (status == OrderStatus::inProduction) return QColor(0xEA, 0x58, 0x0C);
  if (status == OrderStatus::delivered) return QColor(0x15, 0x80, 0x3D);
  if (status == OrderStatus::cancelled) return QColor(0x5B, 0x65, 0x72);
  // Any status not matched above gets this fallback colour.
  return QColor(0x1F, 0x29, 0x33);
}

QString paymentLabel(const QString& paymentStatus) {
  return PaymentStatus::getLabel(paymentStatus);
}

QColor paymentColor(const QString& paymentStatus) {
  if (paymentStatus == PaymentStatus::paid) return AppTheme::success();
  if (paymentStatus == PaymentStatus::partiallyPaid) return AppTheme::warning();
  // Any status other than paid or partially paid, including an unknown one, is shown in the error
  // colour.
  return AppTheme::error();
}

QString statusButtonText(const QString& status) {
  if (status == OrderStatus::cancelled) return QStringLiteral("İptal Et");
  // Every status except cancel gets its label followed by " Yap".
  return OrderStatus::getLabel(status) + QStringLiteral(" Yap");
}

// Only the hint and line count are set; the other fields keep their defaults.
PlivanTextField::Options textOptions(const QString& hint, int lines) {
  PlivanTextField::Options options;
  options.hint = hint;
  options.lines = lines;
  return options;
}

PlivanTextField::Options numberOptions(const QString& hint, const QString& suffix) {
  PlivanTextField::Options options;
  options.hint = hint;
  options.suffix = suffix;
  options.numeric = true;
  return options;
}

}  // namespace plivan::order_display
