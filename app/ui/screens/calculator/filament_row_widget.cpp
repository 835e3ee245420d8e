/*
 * Edits one filament line: a material combo box, a spool combo box, grams and price-per-kilogram
 * fields, and a delete button. Every user edit calls the controller with this row's index, and the
 * widget keeps no values of its own. sync works the other way: it rebuilds both combo boxes from a
 * FilamentRowModel and the controller's material list with signals blocked, and it updates the
 * text fields only when their text differs.
 */
#include "ui/screens/calculator/filament_row_widget.h"

#include "base/money/money_utils.h"
#include "ui/screens/calculator/calculator_controller.h"
#include "ui/screens/calculator/field_options.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/field_label.h"
#include "ui/widgets/plivan_button.h"
#include "ui/widgets/plivan_text_field.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QSignalBlocker>

namespace plivan {

namespace {

// Shared setup for both combo boxes: a 44 px minimum height and a width sized for at least 12
// characters.
QComboBox* comboBox(const char* name) {
  auto* box = new QComboBox;
  box->setObjectName(QString::fromUtf8(name));
  box->setMinimumHeight(44);
  box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  box->setMinimumContentsLength(12);
  return box;
}

}  // namespace

FilamentRowWidget::FilamentRowWidget(CalculatorController& controller, int row, QWidget* parent)
    : QFrame(parent),
      controller_(controller),
      row_(row),
      title_(new QLabel),
      color_(new QLabel),
      materials_(comboBox("materialBox")),
      spools_(comboBox("spoolBox")),
      grams_(new PlivanTextField(QStringLiteral("Miktar (gram)"), {},
                                 field_options::numeric(QStringLiteral("g")))),
      price_(new PlivanTextField(QStringLiteral("Fiyat (TL/kg)"), {},
                                 field_options::numeric(QStringLiteral("TL")))),
      remove_(
          new PlivanButton(QStringLiteral("Satırı Sil"), PlivanButtonType::danger, QStringLiteral("sil"))) {
  setObjectName(QStringLiteral("filamentRow"));
  setStyleSheet(
      QStringLiteral("#filamentRow { background: #F8FAFB; border: 1px solid %1; border-radius: 10px; }")
          .arg(AppTheme::border().name()));
  grams_->setObjectName(QStringLiteral("gramsField"));
  price_->setObjectName(QStringLiteral("priceField"));
  remove_->setObjectName(QStringLiteral("removeRowButton"));
  materials_->setPlaceholderText(QStringLiteral("Filament"));
  // The title numbers rows from 1, so row index 0 shows "1. Malzeme".
  title_->setText(QStringLiteral("%1. Malzeme").arg(row + 1));
  title_->setProperty("role", QStringLiteral("fieldLabel"));
  // The buddy and the accessible name tie the title to the material box for keyboard focus and
  // assistive tools.
  title_->setBuddy(materials_);
  materials_->setAccessibleName(title_->text());
  color_->setObjectName(QStringLiteral("colorLabel"));
  color_->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::textMuted().name()));

  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(12, 10, 12, 12);
  grid->setHorizontalSpacing(12);
  grid->setVerticalSpacing(6);
  auto* header = new QHBoxLayout;
  header->setSpacing(8);
  header->addWidget(title_);
  header->addWidget(color_, 1);
  grid->addLayout(header, 0, 0);
  grid->addWidget(fieldLabel(QStringLiteral("Makara (Stok)"), spools_), 0, 1);
  grid->addWidget(materials_, 1, 0);
  grid->addWidget(spools_, 1, 1);
  grid->addWidget(grams_, 2, 0);
  grid->addWidget(price_, 2, 1);
  grid->addWidget(remove_, 3, 1, Qt::AlignRight);
  grid->setColumnStretch(0, 1);
  grid->setColumnStretch(1, 1);

  // activated fires only for user choices, not for the programmatic setCurrentIndex in sync. The
  // item data holds the material id.
  connect(materials_, &QComboBox::activated, this,
          [this](int index) { controller_.chooseMaterial(row_, materials_->itemData(index).toString()); });
  // The first spool item carries an empty id, and the controller receives that empty id when the
  // user picks it.
  connect(spools_, &QComboBox::activated, this,
          [this](int index) { controller_.chooseSpool(row_, spools_->itemData(index).toString()); });
  connect(grams_, &PlivanTextField::changed, this,
          [this](const QString& text) { controller_.setFilamentGrams(row_, text); });
  connect(price_, &PlivanTextField::changed, this,
          [this](const QString& text) { controller_.setFilamentPrice(row_, text); });
  remove_->setAction([this] { controller_.removeFilamentRow(row_); });
}

// spoolIndex indexes model.spools directly, so it must be in range. The text is the spool's
// display name, which takes the material name when one is chosen, then the remaining grams with no
// decimals, plus a warning mark for low stock.
QString FilamentRowWidget::spoolText(const FilamentRowModel& model, int spoolIndex) {
  const SpoolWithStock& spool = model.spools[static_cast<std::size_t>(spoolIndex)];
  const std::optional<QString> materialName =
      model.material ? std::optional<QString>(model.material->name) : std::nullopt;
  QString text =
      QStringLiteral("%1 (%2 g)")
          .arg(spool.spool.displayName(materialName), MoneyUtils::formatNumber(spool.remainingGrams, 0));
  if (spool.isLowStock()) text += QStringLiteral(" ⚠");
  return text;
}

void FilamentRowWidget::sync(const FilamentRowModel& model, bool removable) {
  {
    // The blocker stops clear and addItem from emitting signals while the list is rebuilt.
    const QSignalBlocker blocker(materials_);
    materials_->clear();
    // -1 leaves no item selected, so the "Filament" placeholder shows when the model's material is
    // not in the list.
    int selected = -1;
    for (const MaterialEntity& material : controller_.materials()) {
      // count() before addItem is the index the new item will get.
      if (model.material && model.material->id == material.id) selected = materials_->count();
      materials_->addItem(QStringLiteral("%1 (%2)").arg(material.name, material.type), material.id);
    }
    materials_->setCurrentIndex(selected);
  }
  {
    const QSignalBlocker blocker(spools_);
    spools_->clear();
    spools_->addItem(QStringLiteral("Makaradan Düşme"), QString());
    // The default 0 is the first item, used when the model has no spool or its spool is not
    // listed.
    int selected = 0;
    for (int i = 0; i < static_cast<int>(model.spools.size()); ++i) {
      const QString& id = model.spools[static_cast<std::size_t>(i)].spool.id;
      if (model.spool && model.spool->spool.id == id) selected = spools_->count();
      spools_->addItem(spoolText(model, i), id);
    }
    spools_->setCurrentIndex(selected);
  }
  color_->setText(model.colorLabel);
  // Unchanged text is skipped, so a field the user is typing in is not rewritten.
  if (grams_->text() != model.gramsText) grams_->setText(model.gramsText);
  if (price_->text() != model.priceText) price_->setText(model.priceText);
  remove_->setVisible(removable);
}

}  // namespace plivan
