/*
 * Builds the add-or-edit spool form: a material choice over the given materials and six text
 * fields, filled from the spool being edited or from defaults. values() reads the fields back into
 * SpoolFormValues, and save() passes them on through `saved` and then accepts the dialog. Editing
 * locks the material choice. When there is no material to pick, a warning shows and the save
 * button is marked unavailable, and values() returns none. The purchase date is kept from the
 * edited spool, or taken from the clock when values() is called for a new one.
 */
#include "ui/screens/spools/spool_form_dialog.h"

#include "base/money/money_utils.h"
#include "ui/screens/spools/spool_texts.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/field_label.h"
#include "ui/widgets/plivan_text_field.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

namespace plivan {

namespace {

// Builds a field with the numeric option set, so its hint and unit suffix sit beside the number.
PlivanTextField* numberField(const QString& label, const QString& text, const QString& hint,
                             const QString& suffix) {
  PlivanTextField::Options options;
  options.hint = hint;
  options.suffix = suffix;
  options.numeric = true;
  return new PlivanTextField(label, text, options);
}

PlivanTextField* textField(const QString& label, const QString& text, const QString& hint) {
  PlivanTextField::Options options;
  options.hint = hint;
  return new PlivanTextField(label, text, options);
}

// Whitespace-only text becomes none, so "  " is no label; "  Kutu 1 " is kept as "Kutu 1".
std::optional<QString> trimmedOrNone(const QString& text) {
  const QString trimmed = text.trimmed();
  return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

// A blank field is no value; unreadable text is no value too, as for the other optional fields.
std::optional<double> optionalNumber(const QString& text) {
  if (text.trimmed().isEmpty()) return std::nullopt;
  // NaN is the fallback handed to parseDouble, and a NaN result is read as no value. A typed
  // number is therefore never mistaken for a default.
  const double value = MoneyUtils::parseDouble(text, std::numeric_limits<double>::quiet_NaN());
  return std::isnan(value) ? std::nullopt : std::optional<double>(value);
}

}  // namespace

// The title depends only on whether a spool is given. The spool and the material list are held by
// value, while the clock is held by reference and must outlive the dialog.
SpoolFormDialog::SpoolFormDialog(const QList<MaterialEntity>& materials,
                                 const std::optional<SpoolEntity>& spool, const Clock& clock, QWidget* parent)
    : PlivanDialog(spool ? QStringLiteral("Makarayı Düzenle") : QStringLiteral("Yeni Makara Ekle"),
                   QStringLiteral("filament"), parent),
      materials_(materials),
      spool_(spool),
      clock_(clock) {
  setObjectName(QStringLiteral("spoolFormDialog"));
  setMinimumWidth(540);
  namespace t = spool_texts;

  material_ = new QComboBox;
  material_->setObjectName(QStringLiteral("spoolMaterial"));
  material_->setMinimumHeight(44);
  for (const MaterialEntity& material : materials_) {
    material_->addItem(t::materialLine(material), material.id);
  }
  // When editing, the spool keeps the material it was stored with. The choice is selected and then
  // disabled.
  if (spool_) {
    // findData gives -1 when no listed material has the stored id. The item added for it is the
    // last one, which is why count() - 1 is chosen.
    const int stored = material_->findData(spool_->materialId);
    // A spool whose material was deleted keeps its material id; the choice shows it as unknown.
    if (stored < 0) material_->addItem(t::materialLine(std::nullopt), spool_->materialId);
    material_->setCurrentIndex(stored < 0 ? material_->count() - 1 : stored);
    material_->setEnabled(false);
  } else {
    // A new spool starts on the first material. With no materials the index is -1, and that drives
    // the warning, the unavailable save and the none from values().
    material_->setCurrentIndex(materials_.isEmpty() ? -1 : 0);
  }
  noMaterial_ =
      new QLabel(QStringLiteral("Makara eklemek için önce Malzemeler sekmesinden bir filament "
                                "profili ekleyin."));
  noMaterial_->setObjectName(QStringLiteral("spoolNoMaterial"));
  noMaterial_->setWordWrap(true);
  noMaterial_->setStyleSheet(QStringLiteral("color: #DC2626; font-size: 13px;"));
  // This is set once, because the choice's items are only filled in this constructor.
  noMaterial_->setVisible(material_->currentIndex() < 0);

  const auto number = [](double value, int decimals) {
    return t::pointNumber(value, decimals);
  };
  label_ = textField(QStringLiteral("Makara Adı / Etiket (İsteğe Bağlı)"),
                     spool_ ? spool_->name.value_or(QString()) : QString(),
                     QStringLiteral("Örn: Açık Kutu #1, Siyah Makara"));
  // Gram fields are written with pointNumber and no decimals. The defaults 1000 and 100 are the
  // same as the fallbacks values() uses for unreadable text.
  initial_ = numberField(QStringLiteral("Başlangıç Net Gram (g)"),
                         spool_ ? number(spool_->initialWeightGrams, 0) : QStringLiteral("1000"),
                         QStringLiteral("1000"), QStringLiteral("g"));
  tare_ = numberField(
      QStringLiteral("Boş Makara Dara (g)"),
      spool_ && spool_->spoolEmptyWeightGrams ? number(*spool_->spoolEmptyWeightGrams, 0) : QString(),
      QStringLiteral("Örn: 220"), QStringLiteral("g"));
  // The price is formatted with commaNumber to two decimals. Tare and price stay blank when the
  // spool has no value, so values() gives none for them.
  price_ =
      numberField(QStringLiteral("Satın Alma Fiyatı (TL)"),
                  spool_ && spool_->purchasePrice ? t::commaNumber(*spool_->purchasePrice, 2) : QString(),
                  QStringLiteral("Örn: 650,00"), QStringLiteral("TL"));
  threshold_ = numberField(QStringLiteral("Düşük Stok Eşiği (g)"),
                           spool_ ? number(spool_->lowStockThresholdGrams, 0) : QStringLiteral("100"),
                           QStringLiteral("100"), QStringLiteral("g"));
  notes_ = textField(QStringLiteral("Notlar (İsteğe Bağlı)"),
                     spool_ ? spool_->notes.value_or(QString()) : QString(),
                     QStringLiteral("Örn: Nem kutusunda saklanıyor, 2. rafta"));

  auto* materialColumn = new QVBoxLayout;
  materialColumn->setSpacing(6);
  materialColumn->addWidget(fieldLabel(QStringLiteral("Filament Profili"), material_));
  materialColumn->addWidget(material_);
  materialColumn->addWidget(noMaterial_);
  bodyLayout()->addLayout(materialColumn);
  bodyLayout()->addWidget(label_);
  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(12);
  grid->setVerticalSpacing(10);
  grid->addWidget(initial_, 0, 0);
  grid->addWidget(tare_, 0, 1);
  grid->addWidget(price_, 1, 0);
  grid->addWidget(threshold_, 1, 1);
  bodyLayout()->addLayout(grid);
  bodyLayout()->addWidget(notes_);

  addButton(QStringLiteral("İptal"), PlivanButtonType::secondary, QDialog::Rejected);
  saveButton_ = addActionButton(
      QStringLiteral("Kaydet"), PlivanButtonType::primary, [this] { save(); }, QStringLiteral("kaydet"));
  saveButton_->setDefault(true);
  // The warning text doubles as the reason the button gives for being unavailable.
  if (material_->currentIndex() < 0) saveButton_->setUnavailable(noMaterial_->text());
  // Focus runs from the material choice to the label, then across the grid row by row, then to the
  // notes.
  setTabOrder(material_, label_->lineEdit());
  setTabOrder(label_->lineEdit(), initial_->lineEdit());
  setTabOrder(initial_->lineEdit(), tare_->lineEdit());
  setTabOrder(tare_->lineEdit(), price_->lineEdit());
  setTabOrder(price_->lineEdit(), threshold_->lineEdit());
  setTabOrder(threshold_->lineEdit(), notes_->lineEdit());
}

std::optional<SpoolFormValues> SpoolFormDialog::values() const {
  // Having no material is the one case that yields none, and save() relies on it.
  if (material_->currentIndex() < 0) return std::nullopt;
  SpoolFormValues values;
  values.materialId = material_->currentData().toString();
  values.label = trimmedOrNone(label_->text());
  // An unreadable starting weight falls back to 1000 and the threshold to 100. Blank or unreadable
  // tare and price become none instead.
  values.initialWeightGrams = MoneyUtils::parseDouble(initial_->text(), 1000.0);
  values.spoolEmptyWeightGrams = optionalNumber(tare_->text());
  values.purchasePrice = optionalNumber(price_->text());
  // An edit keeps the stored purchase date, which may itself be none. A new spool is stamped with
  // the clock's time at the moment of reading.
  values.purchaseDate = spool_ ? spool_->purchaseDate : std::optional<LocalDateTime>(clock_.now());
  values.lowStockThresholdGrams = MoneyUtils::parseDouble(threshold_->text(), 100.0);
  values.notes = trimmedOrNone(notes_->text());
  return values;
}

void SpoolFormDialog::save() {
  const auto current = values();
  if (!current) return;
  // The values are emitted before accept(), so listeners receive them while the dialog still
  // exists.
  emit saved(*current);
  accept();
}

}  // namespace plivan
