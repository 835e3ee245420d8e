/*
 * Card showing a cost breakdown: the breakdown bars, a warning-coloured risk buffer row, and a
 * trailing "Nasıl Yapıldı?" button. The card opens nothing itself; the button's click is
 * re-emitted as explainRequested for whoever owns the card. setBreakdown hands the breakdown to
 * the bars and fills in the buffer row.
 */
#include "ui/screens/calculator/breakdown_card.h"

#include "base/money/money_utils.h"
#include "core/calculation/cost_breakdown.h"
#include "ui/screens/calculator/cost_breakdown_bars.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/plivan_button.h"

#include <QHBoxLayout>
#include <QLabel>

namespace plivan {

BreakdownCard::BreakdownCard(QWidget* parent)
    : PlivanCard(QStringLiteral("Maliyet Dağılımı"), QStringLiteral("olcu"), {}, parent),
      bars_(new CostBreakdownBars),
      explain_(new PlivanButton(QStringLiteral("Nasıl Yapıldı?"), PlivanButtonType::secondary,
                                QStringLiteral("bilgi"))),
      bufferRow_(new QWidget),
      buffer_(new QLabel) {
  setObjectName(QStringLiteral("breakdownCard"));
  explain_->setObjectName(QStringLiteral("explainButton"));
  explain_->setAction([this] { emit explainRequested(); });
  setTrailing(explain_);
  addContent(bars_);
  auto* row = new QHBoxLayout(bufferRow_);
  row->setContentsMargins(0, 6, 0, 0);
  auto* caption = new QLabel(QStringLiteral("Hata Payı Risk Tamponu"));
  caption->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::warning().name()));
  row->addWidget(caption, 1);
  buffer_->setObjectName(QStringLiteral("bufferAmount"));
  buffer_->setFont(AppTheme::bodyFont(13, QFont::DemiBold));
  buffer_->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::warning().name()));
  row->addWidget(buffer_);
  addContent(bufferRow_);
}

void BreakdownCard::setBreakdown(const CostBreakdown& breakdown) {
  bars_->setBreakdown(breakdown);
  const Decimal buffer = breakdown.riskBufferAmount();
  // The buffer row appears only for a positive risk buffer; zero or negative hides it.
  bufferRow_->setVisible(buffer.sign() > 0);
  // The amount is always prefixed with "+", since it is added on top of the cost. For example,
  // 12.5 is shown as "+" followed by the MoneyUtils::formatTL text.
  buffer_->setText(QStringLiteral("+") + MoneyUtils::formatTL(buffer));
}

}  // namespace plivan
