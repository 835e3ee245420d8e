/*
 * Runs the add/edit printer dialog. A mode selector switches between a catalog picker and manual
 * entry, and the form fields below serve both. Every change of mode, search text, brand, selection
 * or load state goes through refreshCatalogArea. It sets visibility from catalogError_,
 * catalogLoading_ and the mode, then rebuilds either the brand and model lists or the search
 * results, and then the preview. The catalog loads asynchronously after construction; if it fails,
 * the dialog is forced into custom mode and the catalog button is disabled. Saving builds a
 * PrinterEntity from the fields and awaits the injected save action, closing only when that
 * succeeds.
 */
#include "ui/dialogs/printer_form/printer_form_dialog.h"

#include "base/money/money_utils.h"
#include "base/time/clock.h"
#include "core/catalog/printer_catalog_service.h"
#include "ui/theme/app_theme.h"
#include "ui/ui_logging.h"
#include "ui/widgets/bottom_message.h"
#include "ui/widgets/plivan_button.h"
#include "ui/widgets/plivan_card.h"
#include "ui/widgets/plivan_text_field.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <charconv>
#include <exception>

namespace plivan {

namespace {

// Serves both as the power field's hint and as its help text when the chosen model has no
// recommended average power.
const QString kOwnMeasurement = QStringLiteral("Kendi ölçümünüzle girin");
// The help note set under the power field when the catalog's recommended average is filled in.
const QString kSingleSource = QStringLiteral("yaklaşık, tek kaynaktan");

QString fixed(double value, int decimals) {
  // Used for every number shown in the fields, with 0 decimals for watts and money, 1 for the
  // nozzle and 2 for hourly depreciation.
  return MoneyUtils::formatNumber(value, decimals);
}

QString optionalFixed(const std::optional<double>& value, int decimals) {
  // An absent value gives an empty field. buildPrinter turns an empty field back into nullopt, so
  // optional values survive an edit round trip.
  return value ? fixed(*value, decimals) : QString();
}

// Plain decimal text with at least one decimal: 0.4, 1.0.
QString plainDecimal(double value) {
  char buffer[32];
  // std::to_chars writes the shortest text that round-trips and always uses '.', independent of
  // locale, unlike fixed(). 32 characters hold any double in this form.
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  QString text = QString::fromLatin1(buffer, end - buffer);
  // Examples: 0.4 stays "0.4", while 1 becomes "1" and then "1.0". Exponent forms such as "1e+20"
  // are left as they are.
  if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e'))) text += QStringLiteral(".0");
  return text;
}

bool hasRecommendedPower(const PrinterCatalogItem& item) {
  // A recommendation of zero or below counts as none, just like a missing one.
  return item.onerilenOrtalamaGucW && *item.onerilenOrtalamaGucW > 0;
}

// The line under the power field: what the catalog's figure is (the average the field takes, or
// else a maximum that must not be typed as an average) and how far its source can be trusted.
QString powerSourceText(const PrinterCatalogItem& item) {
  QString figure;
  // The recommended average wins. A positive maximum is described only when no average is given,
  // and its kind defaults to a power-supply label unless gucTuru is "nominal" or "bilinmiyor".
  // Example: no average, maximum 350 and gucTuru "nominal" give "Katalogdaki 350 W: yazıcının anma
  // gücü, ortalama değil; " followed by the source and a full stop.
  if (hasRecommendedPower(item)) {
    figure = fixed(*item.onerilenOrtalamaGucW, 0) + QStringLiteral(" W: ortalama tüketim");
  } else if (item.maksimumGucW && *item.maksimumGucW > 0) {
    QString kind = QStringLiteral("güç kaynağının etiket değeri");
    if (item.gucTuru == QLatin1String("nominal")) kind = QStringLiteral("yazıcının anma gücü");
    if (item.gucTuru == QLatin1String("bilinmiyor")) kind = QStringLiteral("azami güç, türü bilinmiyor");
    figure =
        fixed(*item.maksimumGucW, 0) + QStringLiteral(" W: ") + kind + QStringLiteral(", ortalama değil");
  } else {
    // With neither figure there is nothing to describe; selectItem hides the label when it gets
    // this empty text.
    return {};
  }
  QString source;
  switch (item.powerSource()) {
    case PowerSource::maker:
      source = QStringLiteral("üreticinin kendi belgesi, güvenilir");
      break;
    case PowerSource::thirdParty:
      source = QStringLiteral("üçüncü taraf kaynağı, üretici doğrulamadı");
      break;
    case PowerSource::userMeasurement:
      source = QStringLiteral("tek bir kullanıcının ölçümü, kaba bir değer");
      break;
    case PowerSource::unverified:
      source = QStringLiteral("kaynağı doğrulanamadı");
      break;
  }
  return QStringLiteral("Katalogdaki ") + figure + QStringLiteral("; ") + source + QLatin1Char('.');
}

// The address the described figure was taken from, if the catalog names one.
QString powerSourceAddress(const PrinterCatalogItem& item) {
  const std::optional<QString>& address =
      hasRecommendedPower(item) ? item.ortalamaGucKaynakAdresi : item.gucKaynakAdresi;
  return address ? QStringLiteral("Kaynak: ") + *address : QString();
}

// Builds field options in one call; by default a field is single-line, non-numeric and has no
// suffix.
PlivanTextField::Options options(const QString& hint, const QString& suffix = {}, bool numeric = false,
                                 int lines = 1) {
  PlivanTextField::Options o;
  o.hint = hint;
  o.suffix = suffix;
  o.numeric = numeric;
  o.lines = lines;
  return o;
}

// Two fields side by side with equal stretch, each taking half the row.
QWidget* pair(PlivanTextField* left, PlivanTextField* right) {
  auto* row = new QWidget();
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(12);
  layout->addWidget(left, 1);
  layout->addWidget(right, 1);
  return row;
}

}  // namespace

PrinterFormDialog::PrinterFormDialog(std::optional<PrinterEntity> printer, SaveAction saveAction,
                                     PrinterCatalogService& catalog, const Clock& clock, QWidget* parent)
    : PlivanDialog(printer ? QStringLiteral("Yazıcıyı Düzenle") : QStringLiteral("Yeni Yazıcı Ekle"),
                   QStringLiteral("yazici"), parent),
      catalog_(catalog),
      clock_(clock),
      saveAction_(std::move(saveAction)),
      editing_(std::move(printer)),
      mode_(editing_ ? Mode::custom : Mode::catalog) {
  setMinimumWidth(560);
  buildModeSelector();
  buildCatalogArea();
  // The selector, catalog area and fields must all exist before refreshCatalogArea, which touches
  // widgets from all three.
  buildFields();
  addButton(QStringLiteral("İptal"), PlivanButtonType::secondary, QDialog::Rejected);
  // The lambda starts the save coroutine and does not wait for it. The busy state and closing are
  // handled inside save.
  saveButton_ = addActionButton(QStringLiteral("Kaydet"), PlivanButtonType::primary, [this] { save(); });
  saveButton_->setDefault(true);
  // Runs once before loading starts, so the area shows the state given by the flags' initial
  // values until loadCatalog finishes.
  refreshCatalogArea();
  loadCatalog();
}

void PrinterFormDialog::buildModeSelector() {
  auto* row = new QHBoxLayout();
  row->setSpacing(10);
  catalogButton_ = new PlivanButton(QStringLiteral("Katalogdan Seç"), PlivanButtonType::secondary,
                                    QStringLiteral("profiller"), this);
  customButton_ = new PlivanButton(QStringLiteral("Özel / Diğer (Elle Gir)"), PlivanButtonType::secondary,
                                   QStringLiteral("duzenle"), this);
  // setMode refuses the catalog after a load failure, so this button does nothing then; it is also
  // disabled.
  catalogButton_->setAction([this] { setMode(Mode::catalog); });
  customButton_->setAction([this] { setMode(Mode::custom); });
  row->addWidget(catalogButton_, 1);
  row->addWidget(customButton_, 1);
  bodyLayout()->addLayout(row);
}

void PrinterFormDialog::buildCatalogArea() {
  catalogArea_ = new QWidget(this);
  auto* column = new QVBoxLayout(catalogArea_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);

  errorNotice_ =
      new QLabel(QStringLiteral("Katalog dosyası okunamadı. Yazıcı bilgilerinizi elle doldurabilirsiniz."),
                 catalogArea_);
  errorNotice_->setWordWrap(true);
  errorNotice_->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::error().name()));
  column->addWidget(errorNotice_);

  auto* progress = new QProgressBar(catalogArea_);
  progress->setRange(0, 0);
  progress->setTextVisible(false);
  progress->setMaximumHeight(6);
  loading_ = progress;
  column->addWidget(loading_);

  picker_ = new QWidget(catalogArea_);
  auto* pickerColumn = new QVBoxLayout(picker_);
  pickerColumn->setContentsMargins(0, 0, 0, 0);
  pickerColumn->setSpacing(8);
  search_ = new PlivanTextField(QStringLiteral("Katalogda Model veya Marka Ara"), {},
                                options(QStringLiteral("Örn: Bambu, Ender, MK4, K1...")), picker_);
  // Every edit of the search text refreshes the area, so the page and the results follow the
  // typing.
  connect(search_, &PlivanTextField::changed, this, [this](const QString& text) {
    searchText_ = text;
    refreshCatalogArea();
  });
  pickerColumn->addWidget(search_);

  pickerPages_ = new QStackedWidget(picker_);
  auto* lists = new QWidget(pickerPages_);
  auto* listsRow = new QHBoxLayout(lists);
  listsRow->setContentsMargins(0, 0, 0, 0);
  listsRow->setSpacing(12);
  brandList_ = new QComboBox(lists);
  brandList_->setAccessibleName(QStringLiteral("Marka"));
  brandList_->setPlaceholderText(QStringLiteral("Marka Seçin"));
  modelList_ = new QComboBox(lists);
  modelList_->setAccessibleName(QStringLiteral("Model"));
  // The captions are plain C strings turned into QStrings; each combo sits under its caption in a
  // column of equal stretch.
  for (auto [combo, label] : {std::pair{brandList_, "Marka"}, std::pair{modelList_, "Model"}}) {
    auto* cell = new QVBoxLayout();
    cell->setSpacing(4);
    cell->addWidget(new QLabel(QString::fromUtf8(label), lists));
    cell->addWidget(combo);
    listsRow->addLayout(cell, 1);
  }
  // activated fires only on a user's choice, not on the setCurrentIndex calls in
  // refreshBrandLists, so rebuilding the lists does not loop back here.
  connect(brandList_, &QComboBox::activated, this, [this](int index) {
    selectedBrand_ = brandList_->itemText(index);
    refreshCatalogArea();
  });
  connect(modelList_, &QComboBox::activated, this, [this](int index) {
    // The item data is the catalog id stored by refreshBrandLists. The matching item is found
    // again among the chosen brand's models.
    const QString id = modelList_->itemData(index).toString();
    for (const PrinterCatalogItem& item : catalog_.getYazicilarByMarka(selectedBrand_.value_or(QString()))) {
      if (item.id == id) selectItem(item);
    }
  });
  pickerPages_->addWidget(lists);

  auto* found = new QWidget(pickerPages_);
  auto* foundColumn = new QVBoxLayout(found);
  foundColumn->setContentsMargins(0, 0, 0, 0);
  results_ = new QListWidget(found);
  results_->setMinimumHeight(160);
  connect(results_, &QListWidget::itemClicked, this, [this](QListWidgetItem* row) {
    const QString id = row->data(Qt::UserRole).toString();
    // Repeats the search with the same trimmed text refreshResults used, and matches on the id
    // stored in the row's UserRole data.
    for (const PrinterCatalogItem& item : catalog_.ara(searchText_.trimmed())) {
      if (item.id == id) selectItem(item);
    }
  });
  noResults_ = new QLabel(QStringLiteral("Eşleşen yazıcı modeli bulunamadı."), found);
  noResults_->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::textMuted().name()));
  foundColumn->addWidget(results_);
  foundColumn->addWidget(noResults_);
  pickerPages_->addWidget(found);
  pickerColumn->addWidget(pickerPages_);
  column->addWidget(picker_);

  // The preview card shows the selected model's type as a tag at its trailing edge and the preview
  // lines as selectable text.
  preview_ = new PlivanCard({}, QStringLiteral("yazici"), {}, catalogArea_);
  previewTag_ = new QLabel(preview_);
  previewTag_->setStyleSheet(
      QStringLiteral("background: %1; color: %2; border-radius: 8px; padding: 2px 8px;")
          .arg(AppTheme::primarySoft().name(), AppTheme::primary().name()));
  preview_->setTrailing(previewTag_);
  previewText_ = new QLabel(preview_);
  previewText_->setWordWrap(true);
  previewText_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  preview_->addContent(previewText_);
  column->addWidget(preview_);
  bodyLayout()->addWidget(catalogArea_);
}

void PrinterFormDialog::buildFields() {
  // When editing, the fields start from the stored printer. Otherwise only nozzle, price and
  // lifespan get defaults, the same values buildPrinter falls back to.
  const auto& p = editing_;
  name_ = new PlivanTextField(QStringLiteral("Yazıcı Adı"), p ? p->name : QString(),
                              options(QStringLiteral("Bambu Lab P1S")), this);
  brand_ = new PlivanTextField(QStringLiteral("Marka / Model"), p ? p->brandModel : QString(),
                               options(QStringLiteral("Bambu Lab")), this);
  // The volume field never starts filled, even when editing, because the build volume is only
  // written into the notes.
  volume_ = new PlivanTextField(QStringLiteral("Yapı Hacmi (mm)"), {},
                                options(QStringLiteral("256 × 256 × 256 mm")), this);
  power_ = new PlivanTextField(
      QStringLiteral("Ortalama Güç Tüketimi (W)"), p ? fixed(p->powerWatts, 0) : QString(),
      options(p ? QStringLiteral("200") : kOwnMeasurement, QStringLiteral("W"), true), this);
  nozzle_ = new PlivanTextField(QStringLiteral("Nozzle Çapı (mm)"),
                                p ? fixed(p->nozzleDiameter, 1) : QStringLiteral("0,4"),
                                options(QString(), QStringLiteral("mm"), true), this);
  price_ = new PlivanTextField(QStringLiteral("Satın Alma Fiyatı (TL)"),
                               p ? fixed(p->purchasePrice, 0) : QStringLiteral("20000"),
                               options(QString(), QStringLiteral("TL"), true), this);
  lifespan_ = new PlivanTextField(QStringLiteral("Ekonomik Ömür (saat)"),
                                  p ? fixed(p->lifespanHours, 0) : QStringLiteral("4000"),
                                  options(QString(), QStringLiteral("saat"), true), this);
  depreciation_ = new PlivanTextField(
      QStringLiteral("Doğrudan Saatlik Amortisman (TL/saat, Opsiyonel)"),
      p ? optionalFixed(p->hourlyDepreciation, 2) : QString(),
      options(QStringLiteral("Ömür/fiyat yerine doğrudan girmek için"), QString(), true), this);
  maintenance_ = new PlivanTextField(QStringLiteral("Yıllık Bakım Gideri (TL)"),
                                     p ? optionalFixed(p->annualMaintenanceCost, 0) : QString(),
                                     options(QString(), QStringLiteral("TL"), true), this);
  workingHours_ = new PlivanTextField(QStringLiteral("Yıllık Çalışma Saati"),
                                      p ? optionalFixed(p->annualWorkingHours, 0) : QString(),
                                      options(QString(), QStringLiteral("saat"), true), this);
  notes_ = new PlivanTextField(
      QStringLiteral("Notlar (Opsiyonel)"), p ? p->notes.value_or(QString()) : QString(),
      options(QStringLiteral("Atölye konumu, özel modifikasyonlar vb."), QString(), false, 3), this);
  bodyLayout()->addWidget(name_);
  bodyLayout()->addWidget(brand_);
  bodyLayout()->addWidget(volume_);
  // Under the power field, beside its note: what the catalog figure is and who stands behind it.
  powerSource_ = new QLabel(this);
  powerSource_->setProperty("role", QStringLiteral("help"));
  powerSource_->setWordWrap(true);
  // Hidden until a catalog item with a describable power figure is selected.
  powerSource_->hide();
  auto* powerRow = new QWidget(this);
  auto* powerRowLayout = new QHBoxLayout(powerRow);
  powerRowLayout->setContentsMargins(0, 0, 0, 0);
  powerRowLayout->setSpacing(12);
  auto* powerCell = new QVBoxLayout();
  powerCell->setSpacing(4);
  powerCell->addWidget(power_);
  powerCell->addWidget(powerSource_);
  // The stretch keeps the power field at the top of its cell when the source note makes the cell
  // taller than the nozzle field next to it.
  powerCell->addStretch(1);
  powerRowLayout->addLayout(powerCell, 1);
  powerRowLayout->addWidget(nozzle_, 1, Qt::AlignTop);
  bodyLayout()->addWidget(powerRow);
  bodyLayout()->addWidget(pair(price_, lifespan_));
  bodyLayout()->addWidget(depreciation_);
  bodyLayout()->addWidget(pair(maintenance_, workingHours_));
  bodyLayout()->addWidget(notes_);
}

QCoro::Task<void> PrinterFormDialog::loadCatalog() {
  QPointer<PrinterFormDialog> self(this);
  // A local reference is taken so the coroutine does not reach the catalog through the dialog
  // while it is suspended.
  PrinterCatalogService& catalog = catalog_;
  bool failed = false;
  try {
    co_await catalog.load();
  } catch (const std::exception& e) {
    failed = true;
    // A failed load is only logged; the dialog stays usable for manual entry.
    qCWarning(plivanUi) << "Printer catalog could not be loaded:" << e.what();
  }
  if (!self) co_return;
  if (failed) {
    catalogError_ = true;
    // Forced directly, without setMode, so the mode changes even though the catalog can no longer
    // be chosen.
    mode_ = Mode::custom;
  }
  catalogLoading_ = false;
  refreshCatalogArea();
}

void PrinterFormDialog::setMode(Mode mode) {
  // The catalog mode stays closed for good once loading has failed; custom mode can always be
  // chosen.
  if (mode == Mode::catalog && catalogError_) return;
  mode_ = mode;
  refreshCatalogArea();
}

void PrinterFormDialog::refreshCatalogArea() {
  catalogButton_->setEnabled(!catalogError_);
  catalogButton_->setType(mode_ == Mode::catalog ? PlivanButtonType::primary : PlivanButtonType::secondary);
  customButton_->setType(mode_ == Mode::custom ? PlivanButtonType::primary : PlivanButtonType::secondary);
  const bool catalogMode = mode_ == Mode::catalog;
  catalogArea_->setVisible(catalogMode);
  errorNotice_->setVisible(catalogError_);
  // The loading bar shows only while loading without an error; the picker appears only after a
  // successful load.
  loading_->setVisible(!catalogError_ && catalogLoading_);
  picker_->setVisible(!catalogError_ && !catalogLoading_);
  // isVisibleTo checks the picker relative to the area, so the lists and results are rebuilt even
  // while the whole area is hidden in custom mode.
  if (picker_->isVisibleTo(catalogArea_)) {
    // A blank or whitespace-only search shows the brand and model page; any other text shows the
    // search results page.
    if (searchText_.trimmed().isEmpty()) {
      pickerPages_->setCurrentIndex(0);
      refreshBrandLists();
    } else {
      pickerPages_->setCurrentIndex(1);
      refreshResults();
    }
  }
  refreshPreview();
}

void PrinterFormDialog::refreshBrandLists() {
  brandList_->clear();
  const QStringList brands = catalog_.getMarkalar();
  brandList_->addItems(brands);
  // An unknown brand gives index -1 from indexOf, which leaves the combo on its placeholder.
  brandList_->setCurrentIndex(selectedBrand_ ? static_cast<int>(brands.indexOf(*selectedBrand_)) : -1);

  modelList_->clear();
  modelList_->setPlaceholderText(selectedBrand_ ? QStringLiteral("Model Seçin")
                                                : QStringLiteral("Önce marka seçin"));
  modelList_->setEnabled(selectedBrand_.has_value());
  int current = -1;
  if (selectedBrand_) {
    for (const PrinterCatalogItem& item : catalog_.getYazicilarByMarka(*selectedBrand_)) {
      // The count before adding is the index the item is about to get. If the third model matches,
      // current becomes 2.
      if (selectedItem_ && *selectedItem_ == item && selectedItem_->marka == *selectedBrand_) {
        current = modelList_->count();
      }
      modelList_->addItem(item.model, item.id);
    }
  }
  // -1 leaves no model chosen and shows the placeholder.
  modelList_->setCurrentIndex(current);
}

void PrinterFormDialog::refreshResults() {
  results_->clear();
  const auto items = catalog_.ara(searchText_.trimmed());
  for (const PrinterCatalogItem& item : items) {
    const bool selected = selectedItem_ && *selectedItem_ == item;
    // Each row has two lines: the full name, prefixed with a check mark when it is the selected
    // item, then the build volume and type.
    auto* row =
        new QListWidgetItem((selected ? QStringLiteral("✓ ") : QString()) + item.tamAd() + QLatin1Char('\n') +
                                item.yapiHacmi.description() + QStringLiteral(" • ") + item.tip,
                            results_);
    row->setData(Qt::UserRole, item.id);
    row->setSelected(selected);
  }
  // Either the list or the no-results note is shown, never both.
  results_->setVisible(!items.empty());
  noResults_->setVisible(items.empty());
}

void PrinterFormDialog::selectItem(const PrinterCatalogItem& item) {
  selectedItem_ = item;
  // Selecting overwrites name, brand, volume, nozzle and power, including anything the user had
  // typed there.
  name_->setText(item.tamAd());
  brand_->setText(item.marka);
  volume_->setText(item.yapiHacmi.description());
  nozzle_->setText(fixed(item.varsayilanNozulMm, 1));
  if (hasRecommendedPower(item)) {
    const QString watts = fixed(*item.onerilenOrtalamaGucW, 0);
    power_->setText(watts);
    // The recommended figure becomes both the text and the hint, so clearing the field still shows
    // the catalog's value.
    power_->setHint(watts);
    setPowerNote(kSingleSource);
  } else {
    // Cleared so a previous model's figure does not remain once a model without a recommendation
    // is chosen.
    power_->setText({});
    power_->setHint(kOwnMeasurement);
    setPowerNote({});
  }
  const QString sureness = powerSourceText(item);
  powerSource_->setText(sureness);
  // The tooltip carries the source address only when there is a description to go with it.
  powerSource_->setToolTip(sureness.isEmpty() ? QString() : powerSourceAddress(item));
  powerSource_->setVisible(!sureness.isEmpty());
  // The same description is given to assistive tools through the line edit.
  power_->lineEdit()->setAccessibleDescription(sureness);
  refreshCatalogArea();
}

void PrinterFormDialog::setPowerNote(const QString& note) {
  // The field's help text, not this member, is what powerNote() returns.
  powerNote_ = note;
  // Without a recommended power the selected model asks for the user's own measurement.
  const bool ownMeasurement = selectedItem_ && !hasRecommendedPower(*selectedItem_);
  // An explicit note comes first. Without one, a selected model lacking a recommended average gets
  // kOwnMeasurement, and anything else gets no help. Example: selectItem calls setPowerNote({})
  // for such a model, so the help becomes kOwnMeasurement.
  power_->setHelp(!note.isEmpty() ? note : ownMeasurement ? kOwnMeasurement : QString());
}

QString PrinterFormDialog::powerNote() const {
  return power_->help();
}

QStringList PrinterFormDialog::previewLines() const {
  QStringList lines;
  // No selection gives no lines; refreshPreview hides the card in that case.
  if (!selectedItem_) return lines;
  const PrinterCatalogItem& item = *selectedItem_;
  // The nozzle is written with plainDecimal, so the preview shows "0.4" even where the field shows
  // a locale-formatted value.
  lines << QStringLiteral("Yapı Hacmi: ") + item.yapiHacmi.description() +
               QStringLiteral("  •  Varsayılan Nozul: ") + plainDecimal(item.varsayilanNozulMm) +
               QStringLiteral(" mm");
  // Present whenever the catalog has any maximum. The label in parentheses is "nominal" only for
  // that gucTuru and "güç kaynağı" for every other kind.
  if (item.maksimumGucW) {
    QString line = QStringLiteral("Azami güç (anma): ") + fixed(*item.maksimumGucW, 0) +
                   QStringLiteral(" W (") +
                   (item.gucTuru == QStringLiteral("nominal") ? QStringLiteral("nominal")
                                                              : QStringLiteral("güç kaynağı")) +
                   QLatin1Char(')');
    if (item.isFromOutsideMaker()) line += QStringLiteral(" • üçüncü taraf kaynağı");
    lines << line;
  }
  // Exactly one average line follows: the recommended figure, or a line saying the catalog has no
  // official figure.
  lines << (hasRecommendedPower(item)
                ? QStringLiteral("Önerilen ortalama güç: ") + fixed(*item.onerilenOrtalamaGucW, 0) +
                      QStringLiteral(" W (yaklaşık, tek kaynaktan)")
                : QStringLiteral("Ortalama güç: Katalogda resmi veri yok (kendi "
                                 "ölçümünüzle girin)"));
  // The source line is always added, with the catalog's date in parentheses.
  lines << QStringLiteral("Kaynak: ") + item.kaynakAdresi + QStringLiteral(" (") + item.kaynakTarihi +
               QLatin1Char(')');
  return lines;
}

void PrinterFormDialog::refreshPreview() {
  // The preview shows only in catalog mode with a selected item; in custom mode it hides even when
  // a selection remains.
  const bool shown = mode_ == Mode::catalog && selectedItem_.has_value();
  preview_->setVisible(shown);
  if (!shown) return;
  preview_->setTitle(selectedItem_->tamAd());
  previewTag_->setText(selectedItem_->tip);
  previewText_->setText(previewLines().join(QLatin1Char('\n')));
}

std::optional<PrinterEntity> PrinterFormDialog::buildPrinter() const {
  const QString name = name_->text().trimmed();
  // A blank name produces no printer, and save then returns without doing anything.
  if (name.isEmpty()) return std::nullopt;
  std::optional<QString> notes;
  if (const QString typed = notes_->text().trimmed(); !typed.isEmpty()) notes = typed;
  if (const QString volume = volume_->text().trimmed(); !volume.isEmpty()) {
    // The build volume has no column of its own: it is kept in the notes, once.
    const QString tag = QStringLiteral("Yapı Hacmi: ") + volume;
    // The tag is added only if the notes do not already contain it. Notes "Rafta" with volume "256
    // × 256 × 256 mm" become "Rafta • Yapı Hacmi: 256 × 256 × 256 mm", and saving the same text
    // again leaves them unchanged.
    if (!notes) {
      notes = tag;
    } else if (!notes->contains(tag)) {
      *notes += QStringLiteral(" • ") + tag;
    }
  }
  const auto optionalNumber = [](const PlivanTextField* field) -> std::optional<double> {
    // An empty optional field stays absent instead of becoming a number.
    if (field->text().isEmpty()) return std::nullopt;
    return MoneyUtils::parseDouble(field->text());
  };
  // One clock reading gives both a new printer's id and its timestamps.
  const long long micros = clock_.epochMicroseconds();
  PrinterEntity printer;
  // An edited printer keeps its stored id; a new one takes the current epoch microseconds as its
  // id.
  printer.id = editing_ ? editing_->id : QString::number(micros);
  printer.name = name;
  printer.brandModel = brand_->text().trimmed();
  // The second arguments match the defaults the fields start with: 200, 20000, 4000 and 0.4.
  printer.powerWatts = MoneyUtils::parseDouble(power_->text(), 200);
  printer.purchasePrice = MoneyUtils::parseDouble(price_->text(), 20000);
  printer.lifespanHours = MoneyUtils::parseDouble(lifespan_->text(), 4000);
  printer.nozzleDiameter = MoneyUtils::parseDouble(nozzle_->text(), 0.4);
  printer.hourlyDepreciation = optionalNumber(depreciation_);
  printer.annualMaintenanceCost = optionalNumber(maintenance_);
  printer.annualWorkingHours = optionalNumber(workingHours_);
  printer.notes = notes;
  printer.createdAt = LocalDateTime::fromEpochMicroseconds(micros);
  printer.updatedAt = printer.createdAt;
  return printer;
}

QCoro::Task<void> PrinterFormDialog::save() {
  std::optional<PrinterEntity> printer = buildPrinter();
  // An invalid form returns before the button becomes busy, so nothing changes on screen.
  if (!printer) co_return;
  QPointer<PrinterFormDialog> self(this);
  saveButton_->setBusy(true);
  // The action is copied to a local before awaiting, so the call does not depend on the dialog's
  // member while the coroutine is suspended.
  SaveAction action = saveAction_;
  try {
    co_await action(std::move(*printer));
  } catch (const std::exception& e) {
    // On failure the dialog stays open: if it still exists, the button is re-enabled and the error
    // is shown.
    if (self) {
      saveButton_->setBusy(false);
      BottomMessage::showError(this, QString::fromUtf8(e.what()));
    }
    co_return;
  }
  if (!self) co_return;
  saveButton_->setBusy(false);
  // The dialog closes as accepted only after the action completes and only if the dialog still
  // exists.
  accept();
}

}  // namespace plivan
