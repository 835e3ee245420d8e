#pragma once

#include "base/time/local_date_time.h"
#include "ui/widgets/plivan_text_field.h"

#include <QColor>
#include <QString>

namespace plivan {

// How amounts, dates and statuses of orders are written and coloured on every orders view.
namespace order_display {

// "1234,50 TL"
QString money(double amount);
// "14.03.2025"
QString date(const LocalDateTime& when);
QColor statusColor(const QString& status);
// The payment status label; an unknown text is shown as it is.
QString paymentLabel(const QString& paymentStatus);
QColor paymentColor(const QString& paymentStatus);
// The text of the button that moves an order to `status`.
QString statusButtonText(const QString& status);
// Field options of the orders dialogs.
PlivanTextField::Options textOptions(const QString& hint, int lines = 1);
PlivanTextField::Options numberOptions(const QString& hint = {}, const QString& suffix = {});

}  // namespace order_display

}  // namespace plivan
