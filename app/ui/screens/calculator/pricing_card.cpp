/*
 * Edits pricing settings: markup or margin mode with its target percent, a VAT switch with its
 * rate, and a marketplace switch with commission, fixed fee and commission base. Each widget sends
 * its change to the CalculatorController. sync pushes the controller's state back into every
 * widget and shows or hides the dependent fields. Mode buttons and switches resync right after
 * changing the controller, so labels, captions and visibility follow the new state.
 */
#include "ui/screens/calculator/pricing_card.h"

#include "ui/screens/calculator/calculator_controller.h"
#include "ui/screens/calculator/field_options.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/plivan_switch.h"
#include "ui/widgets/plivan_text_field.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace plivan {

namespace {

// One half of a two-way choice drawn as a segmented control.
QPushButton* segment(const QString& text, const char* name, QButtonGroup* group) {
  // The checked style fills the button with the primary colour. Which button is checked comes from
  // sync.
  auto* button = new QPushButton(text);
  button->setObjectName(QString::fromUtf8(name));
  button->setCheckable(true);
  button->setMinimumHeight(36);
  button->setCursor(Qt::PointingHandCursor);
  button->setStyleSheet(
      QStringLiteral("QPushButton { background: white; border: 1px solid %1; border-radius: 8px; "
                     "padding: 6px 14px; color: %2; }"
                     "QPushButton:checked { background: %3; border-color: %3; color: white; "
                     "font-weight: 600; }")
          .arg(AppTheme::border().name(), AppTheme::text().name(), AppTheme::primary().name()));
  // QButtonGroup is exclusive by default, so checking one segment unchecks the other in its group.
  group->addButton(button);
  return button;
}

// The trailing stretch keeps the two segments packed at the left instead of spreading across the
// row.
QHBoxLayout* pair(QWidget* left, QWidget* right) {
  auto* row = new QHBoxLayout;
  row->setSpacing(6);
  row->addWidget(left);
  row->addWidget(right);
  row->addStretch(1);
  return row;
}

}  // namespace

PricingCard::PricingCard(CalculatorController& controller, QWidget* parent)
    : PlivanCard(QStringLiteral("Fiyatlandırma, KDV ve Pazaryeri"), QStringLiteral("komisyon"), {}, parent),
      controller_(controller),
      modeCaption_(new QLabel),
      target_(new PlivanTextField(QString(), {}, field_options::numeric(QStringLiteral("%")))),
      vat_(new PlivanSwitch(QStringLiteral("KDV Hesabı"))),
      vatPercent_(new PlivanTextField(
          QStringLiteral("KDV Oranı (%)"), {},
          field_options::numeric(QStringLiteral("%"), {}, QStringLiteral("Varsayılan KDV oranı %20'dir.")))),
      marketplace_(new PlivanSwitch(QStringLiteral("Pazaryeri Komisyonu"))),
      marketplaceFields_(new QWidget),
      commission_(new PlivanTextField(QStringLiteral("Komisyon Oranı (%)"), {},
                                      field_options::numeric(QStringLiteral("%")))),
      fixedFee_(new PlivanTextField(QStringLiteral("Sabit İşlem Bedeli (TL)"), {},
                                    field_options::numeric(QStringLiteral("TL")))) {
  // There are two separate groups, so the mode choice and the commission base choice do not
  // uncheck each other.
  auto* modes = new QButtonGroup(this);
  markup_ = segment(QStringLiteral("Markup"), "markupButton", modes);
  margin_ = segment(QStringLiteral("Marj"), "marginButton", modes);
  auto* bases = new QButtonGroup(this);
  vatExcluded_ = segment(QStringLiteral("KDV Hariç"), "vatExcludedButton", bases);
  vatIncluded_ = segment(QStringLiteral("KDV Dahil"), "vatIncludedButton", bases);
  modeCaption_->setObjectName(QStringLiteral("modeCaption"));
  modeCaption_->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::textMuted().name()));
  target_->setObjectName(QStringLiteral("targetField"));
  vat_->setObjectName(QStringLiteral("vatSwitch"));
  vatPercent_->setObjectName(QStringLiteral("vatField"));
  marketplace_->setObjectName(QStringLiteral("marketplaceSwitch"));
  commission_->setObjectName(QStringLiteral("commissionField"));
  fixedFee_->setObjectName(QStringLiteral("fixedFeeField"));

  contentLayout()->addLayout(pair(markup_, margin_));
  contentLayout()->addWidget(modeCaption_);
  contentLayout()->addWidget(target_);
  contentLayout()->addWidget(vat_);
  contentLayout()->addWidget(vatPercent_);
  contentLayout()->addWidget(marketplace_);
  auto* fields = new QVBoxLayout(marketplaceFields_);
  fields->setContentsMargins(0, 0, 0, 0);
  fields->setSpacing(10);
  auto* numbers = new QHBoxLayout;
  numbers->setSpacing(12);
  numbers->addWidget(commission_);
  numbers->addWidget(fixedFee_);
  fields->addLayout(numbers);
  auto* base = new QHBoxLayout;
  base->setSpacing(6);
  base->addWidget(new QLabel(QStringLiteral("Komisyon Tabanı: ")));
  base->addLayout(pair(vatExcluded_, vatIncluded_));
  fields->addLayout(base);
  contentLayout()->addWidget(marketplaceFields_);

  // These slots are connected before the sync connections below. Qt calls slots in connection
  // order, so the controller is updated before sync reads it.
  connect(markup_, &QPushButton::clicked, this, [this] { controller_.setMarkupMode(true); });
  connect(margin_, &QPushButton::clicked, this, [this] { controller_.setMarkupMode(false); });
  connect(vatExcluded_, &QPushButton::clicked, this,
          [this] { controller_.setCommissionBase(CommissionBase::vatExcluded); });
  connect(vatIncluded_, &QPushButton::clicked, this,
          [this] { controller_.setCommissionBase(CommissionBase::vatIncluded); });
  // Text fields only forward their edits; their labels and visibility do not depend on their own
  // value.
  connect(target_, &PlivanTextField::changed, this,
          [this](const QString& text) { controller_.setText(CalculatorField::targetPercent, text); });
  connect(vatPercent_, &PlivanTextField::changed, this,
          [this](const QString& text) { controller_.setText(CalculatorField::vatPercent, text); });
  connect(commission_, &PlivanTextField::changed, this,
          [this](const QString& text) { controller_.setText(CalculatorField::commissionPercent, text); });
  connect(fixedFee_, &PlivanTextField::changed, this,
          [this](const QString& text) { controller_.setText(CalculatorField::fixedFee, text); });
  // sync runs after the setter so the subtitle and the rate field's visibility match the new
  // switch state.
  connect(vat_, &PlivanSwitch::changed, this, [this](bool on) {
    controller_.setVatEnabled(on);
    sync();
  });
  connect(marketplace_, &PlivanSwitch::changed, this, [this](bool on) {
    controller_.setMarketplaceEnabled(on);
    sync();
  });
  // Resyncs after a mode click so the caption and the target label change with the mode.
  connect(markup_, &QPushButton::clicked, this, &PricingCard::sync);
  connect(margin_, &QPushButton::clicked, this, &PricingCard::sync);
  sync();
}

void PricingCard::sync() {
  // Both mode buttons are set explicitly from the controller, not left to the exclusive group.
  const bool markup = controller_.isMarkupMode();
  markup_->setChecked(markup);
  margin_->setChecked(!markup);
  modeCaption_->setText(markup ? QStringLiteral("Maliyet üzerine kâr")
                               : QStringLiteral("Satış fiyatı üzerinden kâr"));
  // The same target field serves both modes; only its label changes.
  target_->setLabel(markup ? QStringLiteral("Hedef Markup (%)") : QStringLiteral("Hedef Kâr Marjı (%)"));
  target_->setText(controller_.text(CalculatorField::targetPercent));
  const bool vat = controller_.isVatEnabled();
  vat_->setValue(vat);
  vat_->setSubtitle(vat ? QStringLiteral("KDV satış fiyatına eklenecektir.")
                        : QStringLiteral("Kapalı (KDV hesaba dahil edilmez)."));
  // The rate field is hidden when VAT is off, but its text is still refreshed below.
  vatPercent_->setVisible(vat);
  vatPercent_->setText(controller_.text(CalculatorField::vatPercent));
  const bool market = controller_.isMarketplaceEnabled();
  marketplace_->setValue(market);
  marketplace_->setSubtitle(
      market ? QStringLiteral("Trendyol, Hepsiburada, Etsy vb. komisyon payı çözülecektir.")
             : QStringLiteral("Kapalı, satışı kendin yapıyorsun."));
  // Commission, fixed fee and base are shown only while the marketplace switch is on.
  marketplaceFields_->setVisible(market);
  commission_->setText(controller_.text(CalculatorField::commissionPercent));
  fixedFee_->setText(controller_.text(CalculatorField::fixedFee));
  // The base buttons are set from the controller's commissionBase each time.
  vatExcluded_->setChecked(controller_.commissionBase() == CommissionBase::vatExcluded);
  vatIncluded_->setChecked(controller_.commissionBase() == CommissionBase::vatIncluded);
}

}  // namespace plivan
