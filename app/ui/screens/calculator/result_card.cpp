/*
 * Lays out the wide window's price result. A gradient frame holds the sale price, an optional VAT
 * line and an optional commission line. Below it, a two-by-two grid of figure tiles shows risk
 * cost, net profit with margin, cost per gram and pieces per kilogram. The constructor builds
 * every label once and keeps pointers to them. showResult only rewrites their texts and visibility
 * from the controller's last result, so it can run again after each recalculation.
 */
#include "ui/screens/calculator/result_card.h"

#include "base/money/money_utils.h"
#include "ui/screens/calculator/calculator_controller.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/plivan_card.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace plivan {

namespace {

// Makes an unparented, word-wrapping label that gets its parent when a layout places it. The
// object name lets it be found by name, and the colour is set through a style sheet.
QLabel* label(const char* name, const QFont& font, const QColor& color) {
  auto* text = new QLabel;
  text->setObjectName(QString::fromUtf8(name));
  text->setFont(font);
  text->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
  text->setWordWrap(true);
  return text;
}

// One of the four figure tiles: caption, value and an optional line below.
PlivanCard* figure(const QString& caption, QLabel* value, QLabel* below = nullptr) {
  auto* card = new PlivanCard;
  auto* title = new QLabel(caption);
  title->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::textMuted().name()));
  card->addContent(title);
  card->addContent(value);
  if (below) card->addContent(below);
  // Tight spacing between caption, value and the optional line. The trailing stretch keeps them at
  // the top when a tile is taller than its content.
  card->contentLayout()->setSpacing(4);
  card->contentLayout()->addStretch(1);
  return card;
}

}  // namespace

ResultCard::ResultCard(QWidget* parent)
    : QWidget(parent),
      priceTitle_(label("priceTitle", AppTheme::bodyFont(14, QFont::DemiBold), Qt::white)),
      gross_(label("grossPrice", AppTheme::titleFont(34, QFont::ExtraBold), Qt::white)),
      vatLine_(label("vatLine", AppTheme::bodyFont(13), QColor(0xE6, 0xF4, 0xF1))),
      commission_(label("commissionLine", AppTheme::bodyFont(13), QColor(0xE6, 0xF4, 0xF1))),
      riskCost_(label("riskCost", AppTheme::titleFont(18), AppTheme::text())),
      netProfit_(label("netProfit", AppTheme::titleFont(18), AppTheme::success())),
      margin_(label("marginLine", AppTheme::bodyFont(12), AppTheme::success())),
      costPerGram_(label("costPerGram", AppTheme::titleFont(18), AppTheme::text())),
      piecesPerKg_(label("piecesPerKg", AppTheme::titleFont(18), AppTheme::text())) {
  setObjectName(QStringLiteral("resultCard"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(12);

  auto* price = new QFrame;
  price->setObjectName(QStringLiteral("priceCard"));
  // The #priceCard selector keeps the gradient and radius on this frame alone, so the labels
  // inside do not each get their own background.
  price->setStyleSheet(
      QStringLiteral("#priceCard { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 %1, "
                     "stop:1 %2); border-radius: 14px; }")
          .arg(AppTheme::primary().name(), AppTheme::primaryDark().name()));
  auto* priceLayout = new QVBoxLayout(price);
  priceLayout->setContentsMargins(20, 18, 20, 18);
  priceLayout->setSpacing(6);
  priceLayout->addWidget(priceTitle_);
  priceLayout->addWidget(gross_);
  priceLayout->addWidget(vatLine_);
  priceLayout->addWidget(commission_);
  layout->addWidget(price);

  // Small muted note shown under the cost-per-gram value in its tile.
  auto* below = new QLabel(QStringLiteral("Risk Dahil"));
  below->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::textMuted().name()));
  auto* grid = new QGridLayout;
  grid->setSpacing(12);
  grid->addWidget(figure(QStringLiteral("Toplam Maliyet\n(Risk Dahil)"), riskCost_), 0, 0);
  grid->addWidget(figure(QStringLiteral("Net Kâr"), netProfit_, margin_), 0, 1);
  grid->addWidget(figure(QStringLiteral("Gram Başı Maliyet"), costPerGram_, below), 1, 0);
  grid->addWidget(figure(QStringLiteral("1 kg Filamentten"), piecesPerKg_), 1, 1);
  layout->addLayout(grid);
}

void ResultCard::showResult(const CalculatorController& controller) {
  const auto& result = controller.lastResult();
  // With no result the labels keep whatever they showed before.
  if (!result) return;
  const bool vat = controller.isVatEnabled();
  priceTitle_->setText(vat ? QStringLiteral("Önerilen Satış Fiyatı (KDV Dahil)")
                           : QStringLiteral("Önerilen Satış Fiyatı"));
  gross_->setText(result->formattedGrossPrice());
  // The VAT line is hidden when VAT is off, and its text is only refreshed while it is shown. The
  // rate is the controller's raw field text, placed right after a literal percent sign.
  vatLine_->setVisible(vat);
  if (vat) {
    vatLine_->setText(QStringLiteral("KDV Hariç: %1  •  KDV (%%2): %3")
                          .arg(result->formattedNetPrice(), controller.text(CalculatorField::vatPercent),
                               result->formattedVatAmount()));
  }
  // A zero or negative commission hides the line even with the marketplace enabled.
  const bool commission = controller.isMarketplaceEnabled() && result->commissionAmount.sign() > 0;
  commission_->setVisible(commission);
  if (commission) {
    commission_->setText(QStringLiteral("Kesilecek Pazaryeri Komisyonu: ") +
                         result->formattedCommissionAmount());
  }
  riskCost_->setText(result->formattedRiskCost());
  netProfit_->setText(result->formattedNetProfit());
  margin_->setText(MoneyUtils::formatPercent(result->profitMarginPercent) + QStringLiteral(" Marj"));
  costPerGram_->setText(result->formattedCostPerGram());
  piecesPerKg_->setText(result->formattedPiecesPerKg());
}

}  // namespace plivan
