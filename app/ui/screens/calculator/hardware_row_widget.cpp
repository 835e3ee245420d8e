/*
 * One horizontal line made of name, quantity and unit price fields plus an icon delete button.
 * Each edit, and the delete click, calls the controller with the row index given at construction;
 * sync writes a HardwareRowModel back into the fields.
 */
#include "ui/screens/calculator/hardware_row_widget.h"

#include "ui/screens/calculator/calculator_controller.h"
#include "ui/screens/calculator/field_options.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/plivan_icon.h"
#include "ui/widgets/plivan_text_field.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace plivan {

HardwareRowWidget::HardwareRowWidget(CalculatorController& controller, int row, QWidget* parent)
    : QWidget(parent),
      controller_(controller),
      row_(row),
      name_(new PlivanTextField(QStringLiteral("Donanım Adı"), {},
                                field_options::withHint(QStringLiteral("Örn. M3 Vida")))),
      quantity_(new PlivanTextField(QStringLiteral("Adet"), {}, field_options::numeric())),
      unitPrice_(new PlivanTextField(QStringLiteral("Birim (TL)"), {},
                                     field_options::numeric(QStringLiteral("TL")))),
      remove_(new QToolButton) {
  setObjectName(QStringLiteral("hardwareRow"));
  name_->setObjectName(QStringLiteral("hardwareNameField"));
  quantity_->setObjectName(QStringLiteral("hardwareQuantityField"));
  unitPrice_->setObjectName(QStringLiteral("hardwareUnitPriceField"));
  remove_->setObjectName(QStringLiteral("removeHardwareButton"));
  remove_->setIcon(PlivanIcon::icon(QStringLiteral("sil"), 20, AppTheme::error()));
  remove_->setToolTip(QStringLiteral("Sil"));
  remove_->setAccessibleName(remove_->toolTip());
  remove_->setAutoRaise(true);
  // A fixed 44 by 44 button, aligned to the bottom of the row.
  remove_->setFixedSize(44, 44);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(10);
  // Stretch factors 3, 1 and 2 split the free width so that the name field gets half of it.
  layout->addWidget(name_, 3);
  layout->addWidget(quantity_, 1);
  layout->addWidget(unitPrice_, 2);
  layout->addWidget(remove_, 0, Qt::AlignBottom);
  connect(name_, &PlivanTextField::changed, this,
          [this](const QString& text) { controller_.setHardwareName(row_, text); });
  connect(quantity_, &PlivanTextField::changed, this,
          [this](const QString& text) { controller_.setHardwareQuantity(row_, text); });
  connect(unitPrice_, &PlivanTextField::changed, this,
          [this](const QString& text) { controller_.setHardwareUnitPrice(row_, text); });
  connect(remove_, &QToolButton::clicked, this, [this] { controller_.removeHardwareRow(row_); });
}

void HardwareRowWidget::sync(const HardwareRowModel& model) {
  // Each field is set only when its text differs, so a refresh while the user is typing leaves the
  // edited field alone.
  if (name_->text() != model.name) name_->setText(model.name);
  if (quantity_->text() != model.quantityText) quantity_->setText(model.quantityText);
  if (unitPrice_->text() != model.unitPriceText) unitPrice_->setText(model.unitPriceText);
}

}  // namespace plivan
