/*
 * Explains a finished calculation step by step in a dialog. steps turns a CalculationInput and its
 * CalculationResult into numbered HowCalculatedStep values, each with a title, a formatted amount,
 * a formula text filled in with the actual inputs and an optional note. The constructor lays out a
 * header with a close icon, an intro, a scrollable list with one stepTile per step, and a footer
 * close button. Everything is built once, so the dialog does not follow later changes to the
 * input.
 */
#include "ui/screens/calculator/how_calculated_dialog.h"

#include "base/money/money_utils.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/plivan_button.h"
#include "ui/widgets/plivan_icon.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace plivan {

namespace {

// Input figures as exact plain decimals: 150, 3.5, 0.5.
QString plain(const Decimal& value) {
  // Inputs use Decimal's own string form, while money amounts go through tl for currency
  // formatting.
  return value.toString();
}

QString mutedStyle() {
  return QStringLiteral("color: %1;").arg(AppTheme::textMuted().name());
}

QString tl(const Decimal& value) {
  return MoneyUtils::formatTL(value);
}

}  // namespace

// Step numbers are fixed per step rather than counted. When the hardware or consumables cost is
// zero, the list skips 5 or 6; for example, it can go 4, 7.
std::vector<HowCalculatedStep> HowCalculatedDialog::steps(const CalculationInput& input,
                                                          const CalculationResult& result) {
  const CostBreakdown& b = result.breakdown;
  std::vector<HowCalculatedStep> steps;
  // The total filament weight is summed from the input each time steps is called.
  steps.push_back(
      {1, QStringLiteral("Malzeme (Filament) Maliyeti"), tl(b.materialCost),
       QStringLiteral("Σ gram × (kg_fiyatı / 1000)"),
       QStringLiteral("Toplam %1 gram filament kullanıldı.").arg(plain(input.totalFilamentWeightGrams()))});
  // The formula shows watts, hours and the kWh price as entered; the amount itself comes from the
  // breakdown.
  steps.push_back({2,
                   QStringLiteral("Elektrik Tüketim Maliyeti"),
                   tl(b.electricityCost),
                   QStringLiteral("(%1 W / 1000) × %2 sa × %3 TL")
                       .arg(plain(input.printerPowerWatts), plain(input.printTimeHours),
                            plain(input.electricityPricePerKwh)),
                   {}});
  steps.push_back({3,
                   QStringLiteral("Yazıcı Amortismanı ve Bakım Katkısı"),
                   tl(b.depreciationCost),
                   QStringLiteral("Saatlik amortisman/ömür + (Yıllık bakım / Yıllık çalışma) × Baskı saati"),
                   {}});
  steps.push_back({4, QStringLiteral("İşçilik (Elle Çalışma Süresi)"), tl(b.laborCost),
                   QStringLiteral("%1 saat elle çalışma × %2 TL/saat")
                       .arg(plain(input.manualLaborHours), plain(input.laborRate)),
                   QStringLiteral("Plandaki ilke: Elle çalışma süresi baskı süresiyle çarpılmaz.")});
  // Steps 5 and 6 appear only when their cost is positive.
  if (b.hardwareCost.sign() > 0) {
    steps.push_back({5,
                     QStringLiteral("Ek Donanım (Vida, Mıknatıs vb.)"),
                     tl(b.hardwareCost),
                     QStringLiteral("Σ (adet × birim_fiyat)"),
                     {}});
  }
  if (b.consumablesCost.sign() > 0) {
    steps.push_back({6,
                     QStringLiteral("Sarf Parçaları (Nozzle, Tabla)"),
                     tl(b.consumablesCost),
                     QStringLiteral("Σ (parça_fiyat / ömür_saat) × baskı_saati"),
                     {}});
  }
  steps.push_back(
      {7,
       QStringLiteral("Ara Toplam"),
       tl(b.subtotal),
       QStringLiteral("Malzeme + Elektrik + Amortisman + Sarf + İşçilik + Donanım + Genel + Kargo"),
       {}});
  // The formula shows the subtotal divided by one minus the failure rate, with the rate given as a
  // percentage to one decimal. The cost per gram in the note is the result's own formatted value.
  steps.push_back(
      {8, QStringLiteral("Hata Payı ve Risk Dahil Maliyet"), tl(b.riskCost),
       QStringLiteral("%1 / (1 - %2%)")
           .arg(tl(b.subtotal), MoneyUtils::formatNumber(input.failureRate.percentage(), 1)),
       QStringLiteral("Plandaki ilke: Çarpma değil, bölme formülü uygulanır. Gram başı maliyet (%1) bu "
                      "riskli tutar üzerinden hesaplanır.")
           .arg(result.formattedCostPerGram())});
  // In "%%2", arg replaces only %2, so a literal percent sign stays in front of the VAT rate. The
  // stored rate is multiplied by 100 before it is printed.
  const QString sale =
      input.taxSettings.isVat
          ? QStringLiteral("Net Satış: %1 + %%2 KDV")
                .arg(tl(result.netPrice), plain(input.taxSettings.vatRate * Decimal::fromInteger(100)))
          : QStringLiteral("KDV kapalı. Satış Fiyatı = Net Satış Fiyatı");
  steps.push_back(
      {9, QStringLiteral("Satış Fiyatı ve KDV/Komisyon Hesabı"), tl(result.grossPrice), sale, {}});
  // The note shows both the margin and the markup percentages taken from the result.
  steps.push_back({10, QStringLiteral("Net Kâr"), tl(result.netProfit),
                   QStringLiteral("Net Satış (%1) - Komisyon (%2) - Riskli Maliyet (%3)")
                       .arg(tl(result.netPrice), tl(result.commissionAmount), tl(b.riskCost)),
                   QStringLiteral("Kâr Marjı: %1 | Markup: %2")
                       .arg(MoneyUtils::formatPercent(result.profitMarginPercent),
                            MoneyUtils::formatPercent(result.markupPercent))});
  return steps;
}

HowCalculatedDialog::HowCalculatedDialog(const CalculationInput& input, const CalculationResult& result,
                                         QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("howCalculatedDialog"));
  setWindowTitle(QStringLiteral("Hesap Nasıl Yapıldı?"));
  // Making the maximum size equal to the initial size lets the dialog shrink but never grow beyond
  // 620 by 720.
  setMaximumSize(620, 720);
  resize(620, 720);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(20, 18, 20, 18);
  layout->setSpacing(10);

  auto* header = new QHBoxLayout;
  header->addWidget(new PlivanIcon(QStringLiteral("bilgi"), 22, AppTheme::primary()));
  auto* title = new QLabel(QStringLiteral("Hesap Nasıl Yapıldı?"));
  title->setObjectName(QStringLiteral("dialogTitle"));
  title->setFont(AppTheme::titleFont(18));
  header->addWidget(title, 1);
  auto* close = new QToolButton;
  close->setObjectName(QStringLiteral("closeIcon"));
  close->setIcon(PlivanIcon::icon(QStringLiteral("kapat"), 20, AppTheme::text()));
  close->setToolTip(QStringLiteral("Kapat"));
  close->setAccessibleName(close->toolTip());
  close->setAutoRaise(true);
  // The icon rejects and the footer button accepts; both close the dialog, and only the result
  // code differs.
  connect(close, &QToolButton::clicked, this, &QDialog::reject);
  header->addWidget(close);
  layout->addLayout(header);
  auto* intro = new QLabel(QStringLiteral(
      "Tüm hesaplamalar bölüm 4 formüllerine ve kuruş duyarlılığına göre adım adım yapılmıştır."));
  intro->setWordWrap(true);
  intro->setStyleSheet(mutedStyle());
  layout->addWidget(intro);
  auto* divider = new QFrame;
  divider->setFixedHeight(1);
  divider->setStyleSheet(QStringLiteral("background: %1;").arg(AppTheme::border().name()));
  layout->addWidget(divider);

  auto* list = new QWidget;
  auto* listLayout = new QVBoxLayout(list);
  // The 6 px right margin keeps the tiles off the scroll bar.
  listLayout->setContentsMargins(0, 0, 6, 0);
  listLayout->setSpacing(8);
  for (const HowCalculatedStep& step : steps(input, result)) listLayout->addWidget(stepTile(step));
  // The stretch keeps the tiles packed at the top when they do not fill the view.
  listLayout->addStretch(1);
  auto* scroll = new QScrollArea;
  // widgetResizable makes the list follow the viewport's width, so word-wrapped labels reflow.
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidget(list);
  layout->addWidget(scroll, 1);

  auto* footer = new QHBoxLayout;
  footer->addStretch(1);
  auto* closeButton = new PlivanButton(QStringLiteral("Kapat"), PlivanButtonType::secondary);
  closeButton->setObjectName(QStringLiteral("closeButton"));
  connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);
  footer->addWidget(closeButton);
  layout->addLayout(footer);
}

QWidget* HowCalculatedDialog::stepTile(const HowCalculatedStep& step) {
  auto* tile = new QFrame;
  tile->setObjectName(QStringLiteral("stepTile"));
  // The stepNumber property puts the step's number on the tile, where it can be read from outside.
  tile->setProperty("stepNumber", step.number);
  tile->setStyleSheet(
      QStringLiteral("#stepTile { background: #F8FAFB; border: 1px solid %1; border-radius: 10px; }")
          .arg(AppTheme::border().name()));
  auto* grid = new QGridLayout(tile);
  grid->setContentsMargins(12, 10, 12, 10);
  grid->setHorizontalSpacing(10);
  grid->setVerticalSpacing(4);
  auto* badge = new QLabel(QString::number(step.number));
  badge->setObjectName(QStringLiteral("stepBadge"));
  badge->setAlignment(Qt::AlignCenter);
  badge->setFixedSize(26, 26);
  // A 26 px badge with a 13 px radius is drawn as a circle.
  badge->setStyleSheet(QStringLiteral("background: %1; color: white; border-radius: 13px; font-weight: 700;")
                           .arg(AppTheme::primary().name()));
  grid->addWidget(badge, 0, 0, Qt::AlignTop);
  auto* title = new QLabel(step.title);
  title->setObjectName(QStringLiteral("stepTitle"));
  title->setWordWrap(true);
  title->setFont(AppTheme::titleFont(14));
  grid->addWidget(title, 0, 1);
  auto* amount = new QLabel(step.amount);
  amount->setObjectName(QStringLiteral("stepAmount"));
  amount->setFont(AppTheme::titleFont(14));
  grid->addWidget(amount, 0, 2, Qt::AlignRight | Qt::AlignTop);
  auto* formula = new QLabel(step.formula);
  formula->setObjectName(QStringLiteral("stepFormula"));
  formula->setWordWrap(true);
  // The formula text is selectable with the mouse so it can be copied.
  formula->setTextInteractionFlags(Qt::TextSelectableByMouse);
  formula->setFont(AppTheme::monoFont(12));
  grid->addWidget(formula, 1, 1, 1, 2);
  // The note row is added only for steps that have one; other tiles stay two rows high.
  if (!step.note.isEmpty()) {
    auto* note = new QLabel(step.note);
    note->setObjectName(QStringLiteral("stepNote"));
    note->setWordWrap(true);
    note->setStyleSheet(mutedStyle());
    grid->addWidget(note, 2, 1, 1, 2);
  }
  // Only the title and formula column stretches, so the badge and the amount keep their natural
  // width.
  grid->setColumnStretch(1, 1);
  return tile;
}

}  // namespace plivan
