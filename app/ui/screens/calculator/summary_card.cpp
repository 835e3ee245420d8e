/*
 * Fills the narrow window's one-card summary from the controller's last result: title, profit with
 * a whole-number margin, gross price, an optional VAT breakdown and a cost line. The constructor
 * creates and lays out the five labels once. showResult only rewrites their text and the VAT
 * line's visibility, and does nothing while there is no result.
 */
#include "ui/screens/calculator/summary_card.h"

#include "base/money/money_utils.h"
#include "ui/screens/calculator/calculator_controller.h"
#include "ui/theme/app_theme.h"

#include <QLabel>
#include <QVBoxLayout>

namespace plivan {

namespace {

// Unparented, word-wrapping label whose colour is given as style sheet text and whose object name
// lets it be found by name.
QLabel* line(const char* name, const QFont& font, const QString& color) {
  auto* text = new QLabel;
  text->setObjectName(QString::fromUtf8(name));
  text->setFont(font);
  text->setStyleSheet(QStringLiteral("color: %1;").arg(color));
  text->setWordWrap(true);
  return text;
}

}  // namespace

SummaryCard::SummaryCard(QWidget* parent)
    : QFrame(parent),
      title_(line("summaryTitle", AppTheme::bodyFont(13, QFont::DemiBold), QStringLiteral("white"))),
      profit_(line("summaryProfit", AppTheme::bodyFont(13, QFont::DemiBold), QStringLiteral("#BBF7D0"))),
      gross_(line("summaryGross", AppTheme::titleFont(30, QFont::ExtraBold), QStringLiteral("white"))),
      vat_(line("summaryVat", AppTheme::bodyFont(12), QStringLiteral("#E6F4F1"))),
      cost_(line("summaryCost", AppTheme::bodyFont(12), QStringLiteral("#E6F4F1"))) {
  setObjectName(QStringLiteral("summaryCard"));
  // The #summaryCard selector keeps the background and rounded corners on the frame itself instead
  // of every child label.
  setStyleSheet(QStringLiteral("#summaryCard { background: %1; border-radius: 14px; }")
                    .arg(AppTheme::primary().name()));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(18, 14, 18, 14);
  layout->setSpacing(4);
  layout->addWidget(title_);
  layout->addWidget(profit_);
  layout->addWidget(gross_);
  layout->addWidget(vat_);
  layout->addWidget(cost_);
}

void SummaryCard::showResult(const CalculatorController& controller) {
  const auto& result = controller.lastResult();
  if (!result) return;
  const bool vat = controller.isVatEnabled();
  title_->setText(vat ? QStringLiteral("Önerilen Satış Fiyatı (KDV Dahil)")
                      : QStringLiteral("Önerilen Satış Fiyatı"));
  // The margin is rounded half-up to zero decimal places before it is put after the literal
  // percent sign in the profit line.
  const Decimal margin = MoneyUtils::roundHalfUp(result->profitMarginPercent.toFraction(), 0);
  profit_->setText(QStringLiteral("+%1 Kâr (%%2)").arg(result->formattedNetProfit(), margin.toString()));
  gross_->setText(result->formattedGrossPrice());
  vat_->setVisible(vat);
  if (vat) {
    vat_->setText(QStringLiteral("KDV Hariç: %1  +  KDV: %2")
                      .arg(result->formattedNetPrice(), result->formattedVatAmount()));
  }
  cost_->setText(QStringLiteral("Maliyet: %1   Gram Başı: %2")
                     .arg(result->formattedRiskCost(), result->formattedCostPerGram()));
}

}  // namespace plivan
