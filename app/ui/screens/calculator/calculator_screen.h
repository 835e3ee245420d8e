#pragma once

#include "data/models/app_settings_entity.h"
#include "data/models/print_job_entity.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <initializer_list>
#include <optional>

class QHBoxLayout;
class QLabel;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace plivan {

class BreakdownCard;
class CalculatorController;
class Clock;
class CostsCard;
class DropOverlay;
class ErrorCard;
class FilamentCard;
class HardwareCard;
class ImportCard;
class JobInfoCard;
class PlivanButton;
class PricingCard;
class ResultCard;
class SharedFileService;
class SqliteDatabase;
class SummaryCard;
class SyncUpdateNotifier;

// "Maliyet ve Kâr Hesapla": the calculator screen. It shows the controller's state, turns edits
// into controller calls and shows the answers; files can be chosen or dropped on it.
class CalculatorScreen : public QWidget {
  Q_OBJECT

 public:
  // Reads and saves through `database`; files arriving on `sharedFiles` are imported; the form
  // reloads whenever `syncNotifier` says records changed behind its back.
  CalculatorScreen(SqliteDatabase& database, const Clock& clock, SharedFileService& sharedFiles,
                   SyncUpdateNotifier& syncNotifier, QWidget* parent = nullptr);
  ~CalculatorScreen() override;

  CalculatorController& controller() const { return *controller_; }
  void importFilePath(const QString& path);

  // The file chooser: nothing when cancelled, an empty text for a file without a usable path.
  using FileChooser = std::function<std::optional<QString>()>;
  void setFileChooser(FileChooser chooser) { chooser_ = std::move(chooser); }
  // What "Teklif PDF" opens with the unsaved job record and the settings; the proposal preview
  // unless replaced.
  using ProposalHandler = std::function<void(const PrintJobEntity&, const AppSettingsEntity&)>;
  void setProposalHandler(ProposalHandler handler) { proposalHandler_ = std::move(handler); }

  // Inputs on the left and results on the right; chosen whenever the window is wide and the
  // screen holds both columns at their minimum widths, otherwise one column as on a narrow window.
  bool isWideLayout() const { return twoColumns_; }
  // The header shows labelled buttons; false: icon buttons with tooltips.
  bool hasLabelledActions() const { return labelledActions_; }
  ImportCard* importCard() const { return importCard_; }
  JobInfoCard* jobCard() const { return jobCard_; }
  FilamentCard* filamentCard() const { return filamentCard_; }
  CostsCard* costsCard() const { return costsCard_; }
  HardwareCard* hardwareCard() const { return hardwareCard_; }
  PricingCard* pricingCard() const { return pricingCard_; }
  ResultCard* resultCard() const { return resultCard_; }
  SummaryCard* summaryCard() const { return summaryCard_; }
  ErrorCard* errorCard() const { return errorCard_; }
  BreakdownCard* breakdownCard() const { return breakdownCard_; }
  DropOverlay* dropOverlay() const { return overlay_; }
  QScrollArea* formScrollArea() const { return formScroll_; }
  QScrollArea* resultScrollArea() const { return resultScroll_; }
  PlivanButton* importButton() const { return importButton_; }
  PlivanButton* proposalButton() const { return proposalButton_; }
  PlivanButton* saveButton() const { return saveButton_; }
  QToolButton* importIconButton() const { return importIcon_; }
  QToolButton* proposalIconButton() const { return proposalIcon_; }
  QToolButton* saveIconButton() const { return saveIcon_; }

 public slots:
  // Reads settings and profiles again (after a sync changed data).
  void reloadFromDatabase();
  void chooseFile();
  void saveJob();
  void openProposal();
  void openExplanation();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  QWidget* buildTopBar();
  QToolButton* iconAction(const char* name, const QString& icon, const QString& tip,
                          void (CalculatorScreen::*slot)());
  void connectController();
  // Chooses the columns and the header's buttons for the current width and contents.
  void fitLayout();
  void arrange(bool twoColumns);
  int columnMinimum(std::initializer_list<QWidget*> cards, const QVBoxLayout* column) const;
  bool labelledActionsFit() const;
  void refreshResults();
  void refreshForm();
  void refreshBusy();
  void refreshActionLook();
  void showMessage(int kind, const QString& text);

  CalculatorController* controller_;
  FileChooser chooser_;
  ProposalHandler proposalHandler_;
  bool wideWindow_ = true;
  bool twoColumns_ = true;
  bool labelledActions_ = true;
  bool arranged_ = false;
  ImportCard* importCard_;
  JobInfoCard* jobCard_;
  FilamentCard* filamentCard_;
  CostsCard* costsCard_;
  HardwareCard* hardwareCard_;
  PricingCard* pricingCard_;
  ResultCard* resultCard_;
  SummaryCard* summaryCard_;
  ErrorCard* errorCard_;
  BreakdownCard* breakdownCard_;
  QScrollArea* formScroll_;
  QScrollArea* resultScroll_;
  QVBoxLayout* formLayout_;
  QVBoxLayout* resultLayout_;
  QVBoxLayout* rootLayout_;
  QHBoxLayout* bodyLayout_;
  QLabel* title_;
  QWidget* wideActions_;
  QWidget* narrowActions_;
  PlivanButton* importButton_;
  PlivanButton* proposalButton_;
  PlivanButton* saveButton_;
  QToolButton* importIcon_;
  QToolButton* proposalIcon_;
  QToolButton* saveIcon_;
  DropOverlay* overlay_;
};

}  // namespace plivan
