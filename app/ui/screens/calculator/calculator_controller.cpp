/*
 * Holds the calculator form behind the calculator screen: field texts keyed by CalculatorField,
 * filament and hardware rows, the selected printer, the toggles and the latest result. Most
 * setters update this state and call recalculate. recalculate builds a CalculationInput from the
 * texts, runs CalculationEngine and emits resultChanged for the view. An imported file is parsed
 * on a worker thread and held as pendingImport_ until applyPendingImport copies its duration and
 * weights into the form. saveJob checks stock, stores the job and deducts spool usage. Weak copies
 * of the shared alive_ pointer expire when the controller is destroyed, which lets late callbacks
 * and the import coroutine stop.
 */
#include "ui/screens/calculator/calculator_controller.h"

#include "base/errors.h"
#include "base/money/money_utils.h"
#include "base/time/local_date_time.h"
#include "core/calculation/calculation_engine.h"
#include "core/calculation/calculation_snapshots.h"
#include "core/calculation/print_job_converter.h"
#include "core/file_import/file_import_coordinator.h"
#include "core/file_import/import_format_registry.h"
#include "core/file_import/shared_file_service.h"
#include "core/stock/stock_service.h"
#include "data/database/database_seeder.h"
#include "data/repositories/app_settings_repository.h"
#include "data/repositories/hardware_preset_repository.h"
#include "data/repositories/material_repository.h"
#include "data/repositories/print_job_repository.h"
#include "data/repositories/printer_repository.h"
#include "ui/ui_logging.h"

#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <cmath>
#include <exception>

namespace plivan {

namespace {

using Field = CalculatorField;

// Converts entity fields held as double into Decimal by way of MoneyUtils::parseDecimal.
Decimal decimalOf(double value) {
  return MoneyUtils::parseDecimal(value);
}

// A PlivanError carries its own message; any other exception falls back to what(), read as UTF-8.
QString errorMessage(const std::exception& error) {
  if (const auto* plivanError = dynamic_cast<const PlivanError*>(&error)) return plivanError->message();
  return QString::fromUtf8(error.what());
}

// Two decimals with a comma, the form the text fields use. For example, 12.5 becomes "12.50" and
// then "12,50".
QString commaDecimals(const Decimal& value) {
  return QString::fromStdString(value.toFixed(2)).replace(QLatin1Char('.'), QLatin1Char(','));
}

// The outcome of reading a file on the worker: the record, or the reason it could not be read.
struct ImportOutcome {
  std::optional<ImportedPrintData> record;
  QString error;
};

// Runs on the worker thread. Exceptions are caught here so they come back to the coroutine as
// error text instead of escaping the worker.
ImportOutcome readOffThread(const QString& path) {
  try {
    return {FileImportCoordinator::parseFileNow(path), {}};
  } catch (const std::exception& error) {
    return {std::nullopt, errorMessage(error)};
  }
}

// Returns the fallback when the key is missing or holds a non-number, for example an "infillRatio"
// stored as a string.
double jsonNumber(const nlohmann::ordered_json& object, const char* key, double fallback) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_number()) return fallback;
  return it->get<double>();
}

}  // namespace

// Fills the form with defaults before any database access. printers_ starts from the example
// printers, so there is a selection and a first result before start loads stored data.
CalculatorController::CalculatorController(SqliteDatabase& database, const Clock& clock, QObject* parent)
    : QObject(parent),
      database_(database),
      clock_(clock),
      printers_(DatabaseSeeder::examplePrinters(clock.now())) {
  texts_[index(Field::jobName)] = QStringLiteral("Yeni 3D Baskı İşi");
  texts_[index(Field::printTime)] = QStringLiteral("10");
  texts_[index(Field::manualLaborHours)] = QStringLiteral("0,5");
  texts_[index(Field::laborRate)] = QStringLiteral("100,00");
  texts_[index(Field::failureRate)] = QStringLiteral("10");
  texts_[index(Field::electricityPrice)] = QStringLiteral("3,50");
  texts_[index(Field::packaging)] = QStringLiteral("0,00");
  texts_[index(Field::targetPercent)] = QStringLiteral("50");
  texts_[index(Field::vatPercent)] = QStringLiteral("20");
  texts_[index(Field::commissionPercent)] = QStringLiteral("20");
  texts_[index(Field::fixedFee)] = QStringLiteral("0,00");
  texts_[index(Field::stlInfill)] = QStringLiteral("20");
  FilamentRowModel row;
  row.colorLabel = QStringLiteral("Siyah");
  row.gramsText = QStringLiteral("100");
  row.priceText = QStringLiteral("650,00");
  filamentRows_.push_back(row);
  selectedPrinterId_ = printers_.front().id;
  recalculate();
}

CalculatorController::~CalculatorController() {
  *alive_ = false;
}

// Must run after construction to load stored settings and records. Shared files can then arrive in
// two ways: the onFileReceived signal, and the callback given to initialize. The callback checks
// the weak alive_ copy before calling into the controller.
void CalculatorController::start(SharedFileService& sharedFiles) {
  reloadFromDatabase();
  connect(&sharedFiles, &SharedFileService::onFileReceived, this,
          [this](const QString& path) { importFilePath(path); });
  std::weak_ptr<bool> alive = alive_;
  sharedFiles.initialize([this, alive](const QString& path) {
    if (!alive.expired()) importFilePath(path);
  });
}

void CalculatorController::setText(CalculatorField field, const QString& text) {
  // An unchanged text returns at once, so repeated edits of the same value do not recalculate.
  if (texts_[index(field)] == text) return;
  texts_[index(field)] = text;
  // Job name and customer are only stored with the job, so they do not trigger a recalculation.
  if (field == Field::jobName || field == Field::customer) return;
  // The STL infill field only reshapes the pending import's weight, not the result.
  if (field == Field::stlInfill) {
    updateInfill();
    return;
  }
  recalculate();
}

void CalculatorController::setMarkupMode(bool markup) {
  markupMode_ = markup;
  recalculate();
}

void CalculatorController::setVatEnabled(bool enabled) {
  vatEnabled_ = enabled;
  recalculate();
}

void CalculatorController::setMarketplaceEnabled(bool enabled) {
  marketplaceEnabled_ = enabled;
  recalculate();
}

void CalculatorController::setCommissionBase(CommissionBase base) {
  commissionBase_ = base;
  recalculate();
}

// Returns nullptr when selectedPrinterId_ matches no loaded printer.
const PrinterEntity* CalculatorController::selectedPrinter() const {
  for (const PrinterEntity& printer : printers_) {
    if (printer.id == selectedPrinterId_) return &printer;
  }
  return nullptr;
}

void CalculatorController::selectPrinter(const QString& printerId) {
  selectedPrinterId_ = printerId;
  emit printersChanged();
  recalculate();
}

// Price per kilogram of a spool. For example, 650 for 1000 g gives 650,00, and 400 for 500 g gives
// 800,00. A zero or negative spool weight yields 0.
QString CalculatorController::materialPriceText(const MaterialEntity& material) {
  const double perKg =
      material.spoolWeightGrams > 0 ? material.spoolPrice / material.spoolWeightGrams * 1000 : 0.0;
  return MoneyUtils::formatNumber(perKg, 2);
}

// If any repository throws, the warning is logged and the method returns. The form then keeps its
// previous values, and no signal is emitted.
void CalculatorController::reloadFromDatabase() {
  try {
    settings_ = AppSettingsRepository(database_, clock_).getSettings();
    std::vector<PrinterEntity> printers = PrinterRepository(database_, clock_).getAll();
    materials_ = MaterialRepository(database_, clock_).getAll();
    hardwarePresets_ = HardwarePresetRepository(database_, clock_).getAll();
    // An empty printer table keeps the example printers. The current selection survives only if
    // its id is still present; otherwise the first printer is chosen.
    if (!printers.empty()) {
      printers_ = std::move(printers);
      if (selectedPrinter() == nullptr) selectedPrinterId_ = printers_.front().id;
    }
  } catch (const std::exception& error) {
    qCWarning(plivanUi) << "Hesaplayıcı verileri yüklenemedi:" << errorMessage(error);
    return;
  }
  texts_[index(Field::electricityPrice)] = MoneyUtils::formatNumber(settings_.electricityKwhPrice, 2);
  texts_[index(Field::laborRate)] = MoneyUtils::formatNumber(settings_.defaultLaborHourlyRate, 2);
  vatEnabled_ = settings_.isVatEnabled;
  // Rates are stored as fractions and shown as percents, so 0.2 is written as "20".
  texts_[index(Field::vatPercent)] = MoneyUtils::formatNumber(settings_.vatRate * 100, 0);
  marketplaceEnabled_ = settings_.isMarketplaceEnabled;
  texts_[index(Field::commissionPercent)] = MoneyUtils::formatNumber(settings_.commissionRate * 100, 0);
  texts_[index(Field::fixedFee)] = MoneyUtils::formatNumber(settings_.fixedFee, 2);
  commissionBase_ = commissionBaseFromName(settings_.commissionBase);
  // Only a first row with no material yet gets the first stored material, so a choice the user
  // already made is kept.
  if (!materials_.empty() && !filamentRows_.empty() && !filamentRows_.front().material) {
    giveMaterial(filamentRows_.front(), materials_.front());
  }
  for (FilamentRowModel& row : filamentRows_) loadSpools(row);
  emit printersChanged();
  emit formChanged();
  emit filamentRowsChanged();
  recalculate();
}

void CalculatorController::giveMaterial(FilamentRowModel& row, const MaterialEntity& material) {
  row.material = material;
  row.colorLabel = material.color;
  row.priceText = materialPriceText(material);
}

// Refreshes a row's active spools from stock. A row without a material loses its spool list and
// choice. If loading fails, the old list is kept.
void CalculatorController::loadSpools(FilamentRowModel& row) {
  if (!row.material) {
    row.spools.clear();
    row.spool.reset();
    return;
  }
  std::vector<SpoolWithStock> spools;
  try {
    spools = StockService(database_, clock_).getActiveSpoolsForMaterial(row.material->id);
  } catch (const std::exception& error) {
    qCWarning(plivanUi) << "Makaralar yüklenemedi:" << errorMessage(error);
    return;
  }
  row.spools = std::move(spools);
  if (row.spool) {
    const QString id = row.spool->spool.id;
    // The chosen spool is looked up again by id, so the row carries fresh stock figures, or no
    // spool if it is no longer active.
    row.spool.reset();
    for (const SpoolWithStock& spool : row.spools) {
      if (spool.spool.id == id) row.spool = spool;
    }
  }
  // When exactly one active spool exists and none is chosen, it is picked automatically and its
  // price applied.
  if (!row.spool && row.spools.size() == 1) {
    row.spool = row.spools.front();
    applySpoolPrice(row);
  }
}

// A price typed by hand is never overwritten. Otherwise the price comes from the spool's purchase
// price per kilogram: 600 for 1000 g gives "600,00". A missing or zero price, or zero weight,
// leaves the text as it was.
void CalculatorController::applySpoolPrice(FilamentRowModel& row) {
  if (row.priceTypedByHand || !row.spool) return;
  const SpoolEntity& spool = row.spool->spool;
  const double price = spool.purchasePrice.value_or(0.0);
  if (price > 0 && spool.initialWeightGrams > 0) {
    row.priceText = MoneyUtils::formatNumber(price / spool.initialWeightGrams * 1000, 2);
  }
}

void CalculatorController::addFilamentRow() {
  FilamentRowModel row;
  row.colorLabel = QStringLiteral("Renk");
  row.gramsText = QStringLiteral("50");
  row.priceText = QStringLiteral("600,00");
  if (!materials_.empty()) giveMaterial(row, materials_.front());
  loadSpools(row);
  filamentRows_.push_back(std::move(row));
  emit filamentRowsChanged();
  recalculate();
}

void CalculatorController::removeFilamentRow(int row) {
  // The last filament row cannot be removed, so at least one always remains.
  if (!validRow(row, filamentRows_.size()) || filamentRows_.size() <= 1) return;
  filamentRows_.erase(filamentRows_.begin() + row);
  emit filamentRowsChanged();
  recalculate();
}

void CalculatorController::setFilamentGrams(int row, const QString& text) {
  if (!validRow(row, filamentRows_.size())) return;
  filamentRows_[row].gramsText = text;
  recalculate();
}

void CalculatorController::setFilamentPrice(int row, const QString& text) {
  if (!validRow(row, filamentRows_.size())) return;
  filamentRows_[row].priceText = text;
  // Marks the price as the user's own, so later spool choices leave it alone.
  filamentRows_[row].priceTypedByHand = true;
  recalculate();
}

void CalculatorController::chooseMaterial(int row, const QString& materialId) {
  if (!validRow(row, filamentRows_.size())) return;
  FilamentRowModel& model = filamentRows_[row];
  // Changing the material clears the spool and the hand-typed flag. If the id matches no material,
  // the row keeps no material.
  model.spool.reset();
  model.priceTypedByHand = false;
  model.material.reset();
  for (const MaterialEntity& material : materials_) {
    if (material.id == materialId) giveMaterial(model, material);
  }
  loadSpools(model);
  emit filamentRowsChanged();
  recalculate();
}

void CalculatorController::chooseSpool(int row, const QString& spoolId) {
  if (!validRow(row, filamentRows_.size())) return;
  FilamentRowModel& model = filamentRows_[row];
  // An unknown spool id leaves the row without a spool.
  model.spool.reset();
  for (const SpoolWithStock& spool : model.spools) {
    if (spool.spool.id == spoolId) model.spool = spool;
  }
  applySpoolPrice(model);
  emit filamentRowsChanged();
  recalculate();
}

void CalculatorController::addHardwareRow() {
  HardwareRowModel row;
  // New hardware rows copy the first preset's name and unit price, or use fixed defaults when
  // there are no presets.
  row.name = hardwarePresets_.empty() ? QStringLiteral("M3 Vida") : hardwarePresets_.front().name;
  row.unitPriceText = hardwarePresets_.empty()
                          ? QStringLiteral("1,50")
                          : MoneyUtils::formatNumber(hardwarePresets_.front().unitPrice, 2);
  row.quantityText = QStringLiteral("4");
  hardwareRows_.push_back(std::move(row));
  emit hardwareRowsChanged();
  recalculate();
}

void CalculatorController::removeHardwareRow(int row) {
  if (!validRow(row, hardwareRows_.size())) return;
  hardwareRows_.erase(hardwareRows_.begin() + row);
  emit hardwareRowsChanged();
  recalculate();
}

void CalculatorController::setHardwareName(int row, const QString& text) {
  if (!validRow(row, hardwareRows_.size())) return;
  hardwareRows_[row].name = text;
  recalculate();
}

void CalculatorController::setHardwareQuantity(int row, const QString& text) {
  if (!validRow(row, hardwareRows_.size())) return;
  hardwareRows_[row].quantityText = text;
  recalculate();
}

void CalculatorController::setHardwareUnitPrice(int row, const QString& text) {
  if (!validRow(row, hardwareRows_.size())) return;
  hardwareRows_[row].unitPriceText = text;
  recalculate();
}

CalculationInput CalculatorController::buildInput() const {
  CalculationInput input;
  for (const FilamentRowModel& row : filamentRows_) {
    const Decimal grams = MoneyUtils::parseDecimal(row.gramsText);
    const Decimal price = MoneyUtils::parseDecimal(row.priceText);
    // Rows with negative grams or price are left out of the input; zero values are kept.
    if (grams.sign() < 0 || price.sign() < 0) continue;
    input.filaments.push_back(FilamentUsage::create(grams, price));
  }
  for (const HardwareRowModel& row : hardwareRows_) {
    const Decimal quantity = MoneyUtils::parseDecimal(row.quantityText);
    const Decimal unitPrice = MoneyUtils::parseDecimal(row.unitPriceText);
    // Hardware rows need a positive quantity. An empty name is replaced by "Donanım".
    if (quantity.sign() <= 0 || unitPrice.sign() < 0) continue;
    const QString name = row.name.trimmed();
    input.hardwareItems.push_back(
        HardwareItem::create(name.isEmpty() ? QStringLiteral("Donanım") : name, quantity, unitPrice));
  }
  input.printTimeHours = MoneyUtils::parseDecimal(text(Field::printTime));
  input.manualLaborHours = MoneyUtils::parseDecimal(text(Field::manualLaborHours));
  input.laborRate = MoneyUtils::parseDecimal(text(Field::laborRate));
  input.electricityPricePerKwh = MoneyUtils::parseDecimal(text(Field::electricityPrice));
  input.packagingAndShippingCost = MoneyUtils::parseDecimal(text(Field::packaging));
  input.failureRate = FailureRate::fromPercentage(text(Field::failureRate));
  // 150 W is used when no printer is selected.
  input.printerPowerWatts = Decimal::fromInteger(150);
  if (const PrinterEntity* printer = selectedPrinter()) {
    input.printerPowerWatts = decimalOf(printer->powerWatts);
    // A positive hourly depreciation on the printer is passed as is. Otherwise the purchase price
    // and lifespan hours are passed instead.
    if (printer->hourlyDepreciation && *printer->hourlyDepreciation > 0) {
      input.hourlyDepreciation = decimalOf(*printer->hourlyDepreciation);
    } else {
      input.printerPurchasePrice = decimalOf(printer->purchasePrice);
      input.printerLifespanHours = decimalOf(printer->lifespanHours);
    }
    if (printer->annualMaintenanceCost)
      input.annualMaintenanceCost = decimalOf(*printer->annualMaintenanceCost);
    if (printer->annualWorkingHours) input.annualWorkingHours = decimalOf(*printer->annualWorkingHours);
  }
  input.taxSettings = TaxSettings::fromPercentage(text(Field::vatPercent), vatEnabled_);
  input.marketplaceSettings = MarketplaceSettings::fromPercentage(
      commissionBase_, text(Field::commissionPercent), settings_.commissionVatIsCost, marketplaceEnabled_,
      text(Field::fixedFee));
  input.calculationMode = markupMode_ ? CalculationMode::reverseMarkup(text(Field::targetPercent))
                                      : CalculationMode::reverseMargin(text(Field::targetPercent));
  return input;
}

// If building or calculating throws, lastInput_ and lastResult_ keep their previous values and
// only errorText_ changes. resultChanged is emitted in both cases.
void CalculatorController::recalculate() {
  try {
    CalculationInput input = buildInput();
    CalculationResult result = CalculationEngine::calculate(input);
    lastInput_ = std::move(input);
    lastResult_ = std::move(result);
    errorText_.clear();
  } catch (const std::exception& error) {
    errorText_ = errorMessage(error);
  }
  emit resultChanged();
}

QCoro::Task<> CalculatorController::importFilePath(QString path) {
  // Unsupported extensions are rejected before any worker thread starts.
  if (!ImportFormatRegistry::isImportable(path)) {
    notify(CalculatorMessageKind::error, ImportFormatRegistry::unsupportedExtensionMessage());
    co_return;
  }
  std::weak_ptr<bool> alive = alive_;
  setImporting(true);
  // The path is copied into the lambda, so the worker does not depend on the caller's string.
  QFuture<ImportOutcome> reading = QtConcurrent::run([path] { return readOffThread(path); });
  ImportOutcome outcome = co_await reading;
  if (alive.expired()) co_return;  // the screen went away while the file was being read
  if (outcome.record) {
    takeImport(*outcome.record);
  } else {
    notify(CalculatorMessageKind::error, QStringLiteral("Dosya çözümlenirken hata oluştu: ") + outcome.error);
  }
  // Decrements the import counter after either outcome.
  setImporting(false);
}

void CalculatorController::takeImport(const ImportedPrintData& record) {
  // A file with neither a weight nor a duration, but with warnings, is refused with its first
  // warning and nothing is kept.
  if (!record.hasWeight() && !record.hasDuration() && !record.warnings().isEmpty()) {
    notify(CalculatorMessageKind::error, record.warnings().front());
    return;
  }
  pendingImport_ = record;
  if (record.format() == SlicerFormat::stl) {
    // For STL files the infill field is seeded from the metadata ratio, defaulting to 0.2, which
    // is shown as "20".
    const double ratio = jsonNumber(record.rawMetadata(), "infillRatio", 0.2);
    texts_[index(Field::stlInfill)] = MoneyUtils::formatNumber(ratio * 100, 0);
  }
  emit importChanged();
}

// Recomputes the pending STL weight as volume × density × infill. For example, 50 cm³ × 1.24 ×
// 0.20 gives 12.4 g. Density defaults to 1.24, and an unreadable infill counts as 20 %.
void CalculatorController::updateInfill() {
  if (!pendingImport_ || pendingImport_->format() != SlicerFormat::stl) return;
  const nlohmann::ordered_json& metadata = pendingImport_->rawMetadata();
  const double volume = jsonNumber(metadata, "volumeCm3", 0.0);
  if (!(volume > 0)) return;
  const double density = jsonNumber(metadata, "density", 1.24);
  bool ok = false;
  double percent = QString(text(Field::stlInfill)).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
  if (!ok || std::isnan(percent)) percent = 20;
  const double ratio = std::clamp(percent, 0.0, 100.0) / 100;
  // Rounding through the two-decimal text keeps the weight at two places, the same as the form
  // shows it.
  const Decimal weight = MoneyUtils::parseDecimal(MoneyUtils::formatNumber(volume * density * ratio, 2));
  nlohmann::ordered_json changed = metadata;
  changed["infillRatio"] = ratio;
  pendingImport_ = pendingImport_->copyWith(
      {.totalWeightGrams = weight, .filamentWeights = std::vector<Decimal>{weight}, .rawMetadata = changed});
  emit importChanged();
}

void CalculatorController::applyPendingImport() {
  if (!pendingImport_) return;
  // Works on a copy because pendingImport_ is reset partway through.
  const ImportedPrintData record = *pendingImport_;
  const bool stl = record.format() == SlicerFormat::stl;
  const bool gx = record.format() == SlicerFormat::flashprintGx;
  importSource_ =
      ImportSource{record.fileName(), record.slicerName().value_or(slicerFormatName(record.format())),
                   slicerVerificationLevelText(record.verificationLevel())};
  if (record.hasDuration()) {
    texts_[index(Field::printTime)] = MoneyUtils::formatNumber(*record.duration(), 2);
  } else if (stl) {
    // An STL file carries no print time, so the field is emptied instead of keeping an unrelated
    // value.
    texts_[index(Field::printTime)].clear();
  }
  applyFilamentWeights(record);
  // The pending import is cleared before the signals go out, so listeners already see it as
  // applied.
  pendingImport_.reset();
  emit formChanged();
  emit filamentRowsChanged();
  emit importChanged();
  recalculate();

  QStringList notices;
  if (stl) notices << QStringLiteral("Süreyi dilimleyiciden girmeniz gerekir.");
  if (gx) {
    notices << QStringLiteral(
        "Gramaj uzunluktan tahmindir (~ yaklaşık); dilediğiniz gibi düzenleyebilirsiniz.");
  }
  // A single notice covers every row whose price is empty or zero.
  for (const FilamentRowModel& row : filamentRows_) {
    if (row.priceText.trimmed().isEmpty() || MoneyUtils::parseDecimal(row.priceText).isZero()) {
      notices << QStringLiteral("Lütfen boş kalan filamentler için kg fiyatı girin.");
      break;
    }
  }
  if (notices.isEmpty()) {
    notify(CalculatorMessageKind::success,
           QStringLiteral(
               "Dilimleyici değerleri aktarıldı. Gram ve süreleri dilediğiniz gibi düzenleyebilirsiniz."));
  } else {
    notify(CalculatorMessageKind::warning,
           QStringLiteral("Dosya değerleri aktarıldı. ") + notices.join(u' '));
  }
}

void CalculatorController::applyFilamentWeights(const ImportedPrintData& record) {
  const std::vector<Decimal>& weights = record.filamentWeights();
  // Two or more weights replace all rows. Materials are given in order, and extra rows reuse the
  // first one. For example, 3 weights and 2 materials give materials 0, 1, 0.
  if (weights.size() >= 2) {
    filamentRows_.clear();
    for (std::size_t i = 0; i < weights.size(); ++i) {
      FilamentRowModel row;
      if (!materials_.empty()) {
        const MaterialEntity& material = i < materials_.size() ? materials_[i] : materials_.front();
        giveMaterial(row, material);
      } else {
        row.colorLabel = QStringLiteral("Filament %1").arg(i + 1);
      }
      row.gramsText = commaDecimals(weights[i]);
      filamentRows_.push_back(std::move(row));
    }
  } else if (record.hasWeight()) {
    if (filamentRows_.empty()) {
      FilamentRowModel row;
      row.colorLabel = QStringLiteral("Siyah");
      if (!materials_.empty()) giveMaterial(row, materials_.front());
      filamentRows_.push_back(std::move(row));
    }
    filamentRows_.front().gramsText = MoneyUtils::formatNumber(record.totalWeightGrams(), 2);
  }
}

void CalculatorController::dropPendingImport() {
  pendingImport_.reset();
  emit importChanged();
}

void CalculatorController::forgetImportSource() {
  importSource_.reset();
  emit importChanged();
}

// The callback receives the stock warnings. Returning false, or having no callback set, cancels
// the save.
void CalculatorController::setStockConfirmation(std::function<bool(const QStringList&)> confirm) {
  confirmStock_ = std::move(confirm);
}

namespace {

// Grams per chosen spool; rows on the same spool add up, in the order the spools first appear.
SpoolGrams gramsBySpool(const std::vector<FilamentRowModel>& rows) {
  // For example, two rows with 30 g and 20 g on spool A give one entry, A: 50. Rows without a
  // spool or without positive grams are skipped.
  SpoolGrams grams;
  for (const FilamentRowModel& row : rows) {
    if (!row.spool) continue;
    const double amount = MoneyUtils::parseDouble(row.gramsText);
    if (!(amount > 0)) continue;
    const QString& id = row.spool->spool.id;
    auto it = std::find_if(grams.begin(), grams.end(), [&](const auto& entry) { return entry.first == id; });
    if (it == grams.end()) {
      grams.emplace_back(id, amount);
    } else {
      it->second += amount;
    }
  }
  return grams;
}

}  // namespace

// Shows the stored error and refuses; with no error, it is usable only once a result exists.
bool CalculatorController::checkResultUsable() {
  if (!errorText_.isEmpty()) {
    notify(CalculatorMessageKind::error, errorText_);
    return false;
  }
  return lastResult_.has_value();
}

bool CalculatorController::saveJob() {
  // saving_ stops a second save from starting while one is running.
  if (saving_ || !checkResultUsable()) return false;
  const SpoolGrams grams = gramsBySpool(filamentRows_);
  try {
    // Stock is checked before anything is written. Any warning must be confirmed through
    // confirmStock_.
    if (!grams.empty()) {
      QStringList warnings;
      for (const StockWarning& warning : StockService(database_, clock_).checkStockSufficiency(grams)) {
        warnings << warning.message;
      }
      if (!warnings.isEmpty() && !(confirmStock_ && confirmStock_(warnings))) return false;
    }
  } catch (const std::exception& error) {
    notify(CalculatorMessageKind::error, QStringLiteral("Kayıt hatası: ") + errorMessage(error));
    return false;
  }
  saving_ = true;
  emit busyChanged();
  bool stored = false;
  try {
    const PrintJobEntity job = storedJob();
    // stored turns true once the job is inserted. A later failure while deducting stock still
    // returns true, alongside an error message.
    stored = true;
    if (!grams.empty()) {
      StockService(database_, clock_).recordPrintJobUsage(job.jobName, job.id, grams);
      // Spool lists are reloaded so the rows show the stock left after the deduction.
      for (FilamentRowModel& row : filamentRows_) loadSpools(row);
      emit filamentRowsChanged();
    }
    notify(CalculatorMessageKind::success,
           grams.empty() ? QStringLiteral("Baskı işi ve hesap dondurulmuş olarak kaydedildi.")
                         : QStringLiteral("Baskı işi kaydedildi ve stoktan düşüldü."));
  } catch (const std::exception& error) {
    notify(CalculatorMessageKind::error, QStringLiteral("Kayıt hatası: ") + errorMessage(error));
  }
  saving_ = false;
  emit busyChanged();
  return stored;
}

// Relies on lastResult_ and lastInput_ being set, which saveJob ensures through checkResultUsable.
// The raw field texts are snapshotted with the job, and the failure percent becomes a fraction, so
// "10" is stored as 0.1. The job is inserted before it is returned.
PrintJobEntity CalculatorController::storedJob() {
  const PrinterEntity* printer = selectedPrinter();
  InputSnapshotFields fields{text(Field::jobName),
                             text(Field::customer),
                             printer ? printer->name : QString(),
                             text(Field::printTime),
                             text(Field::manualLaborHours),
                             text(Field::electricityPrice),
                             text(Field::laborRate),
                             text(Field::failureRate),
                             markupMode_,
                             text(Field::targetPercent),
                             vatEnabled_,
                             marketplaceEnabled_};
  const QString jobName = text(Field::jobName).trimmed();
  PrintJobEntity job = PrintJobConverter::fromCalculation(
      {
          .jobName = jobName.isEmpty() ? QStringLiteral("3D Baskı İşi") : jobName,
          .customerName = text(Field::customer).trimmed(),
          .printerName = printer ? printer->name : QStringLiteral("Varsayılan Yazıcı"),
          .inputMap = CalculationSnapshots::inputSnapshot(fields),
          .result = *lastResult_,
          .failureRate = MoneyUtils::parseDouble(text(Field::failureRate)) / 100,
          .manualLaborHours = MoneyUtils::parseDouble(text(Field::manualLaborHours)),
          .printTimeHours = MoneyUtils::parseDouble(text(Field::printTime)),
          .totalFilamentGrams = MoneyUtils::parseDouble(lastInput_->totalFilamentWeightGrams()),
          .printerId = printer ? std::optional<QString>(printer->id) : std::nullopt,
          .sourceFileName = importSource_ ? std::optional<QString>(importSource_->fileName) : std::nullopt,
          .sourceType = importSource_ ? std::optional<QString>(importSource_->sourceType) : std::nullopt,
      },
      clock_);
  PrintJobRepository(database_, clock_).insert(job);
  return job;
}

// Builds a job for a proposal without storing it, and only while the result matches the form. Its
// input map holds just the job name, customer and printer name.
std::optional<PrintJobEntity> CalculatorController::proposalRecord() const {
  if (!resultMatchesForm()) return std::nullopt;
  const PrinterEntity* printer = selectedPrinter();
  const QString printerName = printer ? printer->name : QStringLiteral("Yazıcı");
  const QString jobName = text(Field::jobName).trimmed();
  nlohmann::ordered_json inputMap = nlohmann::ordered_json::object();
  inputMap["jobName"] = jobName.toStdString();
  inputMap["customerName"] = text(Field::customer).trimmed().toStdString();
  inputMap["printerName"] = printerName.toStdString();
  return PrintJobConverter::fromCalculation(
      {
          .jobName = jobName.isEmpty() ? QStringLiteral("3D Baskı Teklifi") : jobName,
          .customerName = text(Field::customer).trimmed(),
          .printerName = printerName,
          .inputMap = inputMap,
          .result = *lastResult_,
          .failureRate = MoneyUtils::parseDouble(text(Field::failureRate)) / 100,
          .manualLaborHours = MoneyUtils::parseDouble(text(Field::manualLaborHours)),
          .printTimeHours = MoneyUtils::parseDouble(text(Field::printTime)),
          .totalFilamentGrams = MoneyUtils::parseDouble(lastInput_->totalFilamentWeightGrams()),
      },
      clock_);
}

void CalculatorController::setImporting(bool importing) {
  // A counter rather than a flag, so overlapping imports keep the busy state until each one has
  // finished.
  importing_ += importing ? 1 : -1;
  emit busyChanged();
}

void CalculatorController::notify(CalculatorMessageKind kind, const QString& text) {
  // Messages go out as a signal; showing them is left to the view.
  emit messageRequested(kind, text);
}

}  // namespace plivan
