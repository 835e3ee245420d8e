#pragma once

#include "core/catalog/printer_catalog_item.h"
#include "data/models/printer_entity.h"
#include "ui/widgets/plivan_dialog.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QListWidget;
class QStackedWidget;
class QWidget;

namespace plivan {

class PlivanButton;
class PlivanCard;
class PlivanTextField;
class Clock;
class PrinterCatalogService;

// Creates or edits a printer profile: pick a model from the shipped catalog or type everything by
// hand. The dialog only builds the PrinterEntity and hands it to the caller's save action.
class PrinterFormDialog : public PlivanDialog {
  Q_OBJECT

 public:
  enum class Mode { catalog, custom };
  using SaveAction = std::function<QCoro::Task<void>(PrinterEntity)>;

  // Without a printer the dialog adds one; with one it edits it. The printer it builds is dated
  // by `clock`.
  PrinterFormDialog(std::optional<PrinterEntity> printer, SaveAction saveAction,
                    PrinterCatalogService& catalog, const Clock& clock, QWidget* parent = nullptr);

  Mode mode() const { return mode_; }
  void setMode(Mode mode);
  bool isCatalogLoading() const { return catalogLoading_; }
  bool hasCatalogError() const { return catalogError_; }
  const std::optional<PrinterCatalogItem>& selectedItem() const { return selectedItem_; }
  // Applies a catalog item to the fields, as choosing it in the picker does.
  void selectItem(const PrinterCatalogItem& item);

  PlivanTextField* nameField() const { return name_; }
  PlivanTextField* brandField() const { return brand_; }
  PlivanTextField* volumeField() const { return volume_; }
  PlivanTextField* powerField() const { return power_; }
  PlivanTextField* nozzleField() const { return nozzle_; }
  PlivanTextField* priceField() const { return price_; }
  PlivanTextField* lifespanField() const { return lifespan_; }
  PlivanTextField* depreciationField() const { return depreciation_; }
  PlivanTextField* maintenanceField() const { return maintenance_; }
  PlivanTextField* workingHoursField() const { return workingHours_; }
  PlivanTextField* notesField() const { return notes_; }
  PlivanTextField* searchField() const { return search_; }
  PlivanButton* catalogModeButton() const { return catalogButton_; }
  PlivanButton* customModeButton() const { return customButton_; }
  PlivanButton* saveButton() const { return saveButton_; }
  QComboBox* brandList() const { return brandList_; }
  QComboBox* modelList() const { return modelList_; }
  QListWidget* resultList() const { return results_; }
  QLabel* noResultsLabel() const { return noResults_; }
  QLabel* catalogErrorLabel() const { return errorNotice_; }
  QWidget* catalogPicker() const { return picker_; }
  QWidget* loadingIndicator() const { return loading_; }
  PlivanCard* previewCard() const { return preview_; }
  QLabel* previewTag() const { return previewTag_; }
  // The lines of the preview card below its title, top to bottom.
  QStringList previewLines() const;
  // The power field's note (shown under it), empty when there is none.
  QString powerNote() const;
  // Below the note: what the selected model's catalog figure is and how far it can be trusted.
  QLabel* powerSourceLabel() const { return powerSource_; }

  // The printer "Kaydet" would hand to the save action, or nothing while the name is blank.
  std::optional<PrinterEntity> buildPrinter() const;
  // What "Kaydet" does: build, await the save action, then close.
  QCoro::Task<void> save();

 private:
  void buildFields();
  void buildModeSelector();
  void buildCatalogArea();
  QCoro::Task<void> loadCatalog();
  void refreshCatalogArea();
  void refreshBrandLists();
  void refreshResults();
  void refreshPreview();
  void setPowerNote(const QString& note);

  PrinterCatalogService& catalog_;
  const Clock& clock_;
  SaveAction saveAction_;
  std::optional<PrinterEntity> editing_;
  Mode mode_;
  bool catalogLoading_ = true;
  bool catalogError_ = false;
  std::optional<QString> selectedBrand_;
  std::optional<PrinterCatalogItem> selectedItem_;
  QString searchText_;
  QString powerNote_;
  bool refreshing_ = false;

  PlivanButton* catalogButton_ = nullptr;
  PlivanButton* customButton_ = nullptr;
  QWidget* catalogArea_ = nullptr;
  QLabel* errorNotice_ = nullptr;
  QWidget* loading_ = nullptr;
  QWidget* picker_ = nullptr;
  PlivanTextField* search_ = nullptr;
  QStackedWidget* pickerPages_ = nullptr;
  QListWidget* results_ = nullptr;
  QLabel* noResults_ = nullptr;
  QComboBox* brandList_ = nullptr;
  QComboBox* modelList_ = nullptr;
  PlivanCard* preview_ = nullptr;
  QLabel* previewText_ = nullptr;
  QLabel* previewTag_ = nullptr;
  PlivanTextField* name_ = nullptr;
  PlivanTextField* brand_ = nullptr;
  PlivanTextField* volume_ = nullptr;
  PlivanTextField* power_ = nullptr;
  QLabel* powerSource_ = nullptr;
  PlivanTextField* nozzle_ = nullptr;
  PlivanTextField* price_ = nullptr;
  PlivanTextField* lifespan_ = nullptr;
  PlivanTextField* depreciation_ = nullptr;
  PlivanTextField* maintenance_ = nullptr;
  PlivanTextField* workingHours_ = nullptr;
  PlivanTextField* notes_ = nullptr;
  PlivanButton* saveButton_ = nullptr;
};

}  // namespace plivan
