#pragma once

#include "core/calculation/calculation_input.h"
#include "core/calculation/calculation_result.h"
#include "core/calculation/commission_base.h"
#include "core/file_import/models/imported_print_data.h"
#include "data/models/app_settings_entity.h"
#include "data/models/hardware_preset_entity.h"
#include "data/models/material_entity.h"
#include "data/models/print_job_entity.h"
#include "data/models/printer_entity.h"
#include "ui/screens/calculator/filament_row_model.h"
#include "ui/screens/calculator/hardware_row_model.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace plivan {

class Clock;
class SharedFileService;
class SqliteDatabase;

// The calculator's text fields; each holds the text exactly as typed.
enum class CalculatorField {
  jobName,
  customer,
  printTime,
  manualLaborHours,
  laborRate,
  failureRate,
  electricityPrice,
  packaging,
  targetPercent,
  vatPercent,
  commissionPercent,
  fixedFee,
  stlInfill,
  count
};

enum class CalculatorMessageKind { error, success, warning };

// Where the last applied import came from; saved with the next print job.
struct ImportSource {
  QString fileName;
  QString sourceType;
  QString verificationText;
};

// The calculator's state and rules without any widget: the field texts, the rows, loading from
// the profiles, the live calculation, the pending import, saving with the stock check and the
// proposal record. The screen shows it; tests and benchmarks drive it directly.
class CalculatorController : public QObject {
  Q_OBJECT

 public:
  CalculatorController(SqliteDatabase& database, const Clock& clock, QObject* parent = nullptr);
  ~CalculatorController() override;

  // Calculates with the start values, loads the profiles and listens for shared files.
  void start(SharedFileService& sharedFiles);

  const QString& text(CalculatorField field) const { return texts_[index(field)]; }
  // Every numeric field recalculates; the job name and the customer do not; the infill field
  // re-weighs a pending STL.
  void setText(CalculatorField field, const QString& text);

  bool isMarkupMode() const { return markupMode_; }
  bool isVatEnabled() const { return vatEnabled_; }
  bool isMarketplaceEnabled() const { return marketplaceEnabled_; }
  CommissionBase commissionBase() const { return commissionBase_; }
  void setMarkupMode(bool markup);
  void setVatEnabled(bool enabled);
  void setMarketplaceEnabled(bool enabled);
  void setCommissionBase(CommissionBase base);

  const std::vector<PrinterEntity>& printers() const { return printers_; }
  const PrinterEntity* selectedPrinter() const;
  void selectPrinter(const QString& printerId);
  const std::vector<MaterialEntity>& materials() const { return materials_; }
  const std::vector<HardwarePresetEntity>& hardwarePresets() const { return hardwarePresets_; }
  const AppSettingsEntity& settings() const { return settings_; }

  const std::vector<FilamentRowModel>& filamentRows() const { return filamentRows_; }
  void addFilamentRow();
  void removeFilamentRow(int row);
  void setFilamentGrams(int row, const QString& text);
  void setFilamentPrice(int row, const QString& text);
  // An empty id chooses no material.
  void chooseMaterial(int row, const QString& materialId);
  // An empty id is "Makaradan Düşme": no spool.
  void chooseSpool(int row, const QString& spoolId);

  const std::vector<HardwareRowModel>& hardwareRows() const { return hardwareRows_; }
  void addHardwareRow();
  void removeHardwareRow(int row);
  void setHardwareName(int row, const QString& text);
  void setHardwareQuantity(int row, const QString& text);
  void setHardwareUnitPrice(int row, const QString& text);

  const std::optional<CalculationInput>& lastInput() const { return lastInput_; }
  const std::optional<CalculationResult>& lastResult() const { return lastResult_; }
  const QString& errorText() const { return errorText_; }
  // True while the kept result is the one the form calculates now. During an input error the kept
  // result is an older one, which the user no longer sees: it is never saved nor quoted.
  bool resultMatchesForm() const { return lastResult_.has_value() && errorText_.isEmpty(); }
  // resultMatchesForm(); when the form has an input error it also shows that error as a red message.
  bool checkResultUsable();

  // The one entry for every file source: chosen, dropped, shared or from the folder watch.
  // Reads the file on a worker thread and takes the record on this one.
  QCoro::Task<> importFilePath(QString path);
  const std::optional<ImportedPrintData>& pendingImport() const { return pendingImport_; }
  const std::optional<ImportSource>& importSource() const { return importSource_; }
  void applyPendingImport();
  void dropPendingImport();
  void forgetImportSource();

  bool isImporting() const { return importing_ > 0; }
  bool isSaving() const { return saving_; }

  // Asked with the stock warnings before a save; true goes on saving. Without one, saving
  // never overdraws silently: it stops.
  void setStockConfirmation(std::function<bool(const QStringList&)> confirm);
  // Stores the current calculation as a print job and books its filament; true when stored.
  // Nothing is stored while the form has an input error.
  bool saveJob();
  // The unsaved print-job record a proposal describes; none before a first calculation and none
  // while the form has an input error.
  std::optional<PrintJobEntity> proposalRecord() const;

  // Price of a material per kilogram as the form writes it.
  static QString materialPriceText(const MaterialEntity& material);

 public slots:
  // Reads settings and profiles again; run after a sync that changed data.
  void reloadFromDatabase();

 signals:
  void resultChanged();
  // Texts or switches changed by the program (loading, applying an import).
  void formChanged();
  void printersChanged();
  void filamentRowsChanged();
  void hardwareRowsChanged();
  void importChanged();
  void busyChanged();
  void messageRequested(plivan::CalculatorMessageKind kind, const QString& text);

 private:
  static constexpr int index(CalculatorField field) { return static_cast<int>(field); }
  bool validRow(int row, std::size_t size) const { return row >= 0 && row < static_cast<int>(size); }
  void recalculate();
  CalculationInput buildInput() const;
  void loadSpools(FilamentRowModel& row);
  void applySpoolPrice(FilamentRowModel& row);
  void giveMaterial(FilamentRowModel& row, const MaterialEntity& material);
  void takeImport(const ImportedPrintData& record);
  void updateInfill();
  void applyFilamentWeights(const ImportedPrintData& record);
  PrintJobEntity storedJob();
  void bookUsage(const PrintJobEntity& job);
  void setImporting(bool importing);
  void notify(CalculatorMessageKind kind, const QString& text);

  SqliteDatabase& database_;
  const Clock& clock_;
  std::array<QString, static_cast<int>(CalculatorField::count)> texts_;
  bool markupMode_ = true;
  bool vatEnabled_ = false;
  bool marketplaceEnabled_ = false;
  CommissionBase commissionBase_ = CommissionBase::vatExcluded;
  std::vector<PrinterEntity> printers_;
  QString selectedPrinterId_;
  std::vector<MaterialEntity> materials_;
  std::vector<HardwarePresetEntity> hardwarePresets_;
  AppSettingsEntity settings_;
  std::vector<FilamentRowModel> filamentRows_;
  std::vector<HardwareRowModel> hardwareRows_;
  std::optional<CalculationInput> lastInput_;
  std::optional<CalculationResult> lastResult_;
  QString errorText_;
  std::optional<ImportedPrintData> pendingImport_;
  std::optional<ImportSource> importSource_;
  int importing_ = 0;
  bool saving_ = false;
  std::function<bool(const QStringList&)> confirmStock_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace plivan
