/*
 * Builds the calculator screen around a CalculatorController that it creates and owns. The cards
 * hold the form and the results, and they sit in one or two scrolling columns chosen by width.
 * Controller signals become card syncs, result refreshes and bottom messages. Header buttons, icon
 * buttons, the file chooser and drops become controller calls. The constructor wires the signals,
 * arranges the cards and refreshes them before the controller starts, so whatever start() emits
 * finds every card in place. From then on fitLayout runs on every resize and every result change.
 */
#include "ui/screens/calculator/calculator_screen.h"

#include "core/file_import/import_format_registry.h"
#include "core/file_import/shared_file_service.h"
#include "core/sync/sync_update_notifier.h"
#include "data/repositories/app_settings_repository.h"
#include "ui/screens/calculator/breakdown_card.h"
#include "ui/screens/calculator/calculator_controller.h"
#include "ui/screens/calculator/costs_card.h"
#include "ui/screens/calculator/drop_overlay.h"
#include "ui/screens/calculator/error_card.h"
#include "ui/screens/calculator/filament_card.h"
#include "ui/screens/calculator/hardware_card.h"
#include "ui/screens/calculator/how_calculated_dialog.h"
#include "ui/screens/calculator/import_card.h"
#include "ui/screens/calculator/job_info_card.h"
#include "ui/screens/calculator/pricing_card.h"
#include "ui/screens/calculator/result_card.h"
#include "ui/screens/calculator/stock_warning_dialog.h"
#include "ui/screens/calculator/summary_card.h"
#include "ui/screens/proposal/proposal_preview_page.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/bottom_message.h"
#include "ui/widgets/plivan_button.h"
#include "ui/widgets/plivan_icon.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace plivan {

namespace {

// Window width at or above which wideWindow_ holds. Below it the screen always uses one column and
// icon buttons, and the job card is narrow.
constexpr int kWideWidth = 860;

// Cancelling the dialog gives an empty URL, so nothing is returned and chooseFile stays silent. A
// chosen URL that is not a local file gives an empty text, which chooseFile reports as unreadable.
std::optional<QString> systemFileChooser(QWidget* parent) {
  const QUrl url = QFileDialog::getOpenFileUrl(parent, QStringLiteral("Dosyadan Al"), QUrl(),
                                               ImportFormatRegistry::fileDialogFilter());
  if (url.isEmpty()) return std::nullopt;
  return url.isLocalFile() ? url.toLocalFile() : QString();
}

// The horizontal bar is off and the content is resizable, so the content always takes the
// viewport's width and never scrolls sideways. The fills are off on both so the screen's
// background shows through. setWidget makes the scroll area the content's parent.
QScrollArea* scrollArea(QWidget* content) {
  auto* scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidget(content);
  scroll->viewport()->setAutoFillBackground(false);
  content->setAutoFillBackground(false);
  return scroll;
}

// Takes every item out of a column without deleting its widgets; spacers go.
void clearColumn(QVBoxLayout* layout) {
  while (QLayoutItem* item = layout->takeAt(0)) delete item;
}

}  // namespace

// The controller has this screen as parent, so the two are destroyed together. The chooser and the
// proposal handler are defaults; tests can replace them through their setters.
CalculatorScreen::CalculatorScreen(SqliteDatabase& database, const Clock& clock,
                                   SharedFileService& sharedFiles, SyncUpdateNotifier& syncNotifier,
                                   QWidget* parent)
    : QWidget(parent), controller_(new CalculatorController(database, clock, this)) {
  setObjectName(QStringLiteral("calculatorScreen"));
  setAcceptDrops(true);
  chooser_ = [this] {
    return systemFileChooser(this);
  };
  // database and clock are captured by reference, so both must outlive the screen. A new settings
  // repository is built on each call.
  proposalHandler_ = [this, &database, &clock](const PrintJobEntity& job, const AppSettingsEntity& settings) {
    openProposalPreview(this, AppSettingsRepository(database, clock), job, settings);
  };
  // The controller asks this before booking filament; the dialog's answer decides whether the save
  // goes on.
  controller_->setStockConfirmation(
      [this](const QStringList& warnings) { return StockWarningDialog::confirm(warnings, this); });
  // Rows pulled from another device change profiles and prices under the open form.
  syncNotifier.addListener(this, [this] { reloadFromDatabase(); });

  // Cards that take the controller read and edit it themselves. The result-side cards below get no
  // controller and are filled only by refreshResults.
  importCard_ = new ImportCard(*controller_);
  jobCard_ = new JobInfoCard(*controller_);
  filamentCard_ = new FilamentCard(*controller_);
  costsCard_ = new CostsCard(*controller_);
  hardwareCard_ = new HardwareCard(*controller_);
  pricingCard_ = new PricingCard(*controller_);
  resultCard_ = new ResultCard;
  summaryCard_ = new SummaryCard;
  errorCard_ = new ErrorCard;
  breakdownCard_ = new BreakdownCard;
  connect(breakdownCard_, &BreakdownCard::explainRequested, this, &CalculatorScreen::openExplanation);

  auto* formColumn = new QWidget;
  formLayout_ = new QVBoxLayout(formColumn);
  formLayout_->setContentsMargins(0, 0, 6, 16);
  formLayout_->setSpacing(14);
  auto* resultColumn = new QWidget;
  resultLayout_ = new QVBoxLayout(resultColumn);
  resultLayout_->setContentsMargins(0, 0, 6, 16);
  resultLayout_->setSpacing(14);
  // Each column widget is reparented into its own scroll area.
  formScroll_ = scrollArea(formColumn);
  resultScroll_ = scrollArea(resultColumn);

  rootLayout_ = new QVBoxLayout(this);
  rootLayout_->setContentsMargins(24, 20, 18, 0);
  rootLayout_->setSpacing(16);
  // The columns' minimum widths hold only while two columns fit; they never bind the window.
  rootLayout_->setSizeConstraint(QLayout::SetNoConstraint);
  rootLayout_->addWidget(buildTopBar());
  bodyLayout_ = new QHBoxLayout;
  bodyLayout_->setSpacing(18);
  bodyLayout_->addWidget(formScroll_, 5);
  bodyLayout_->addWidget(resultScroll_, 4);
  rootLayout_->addLayout(bodyLayout_, 1);

  // The overlay is a child of the screen but not of any layout. resizeEvent and dragEnterEvent set
  // its geometry by hand.
  overlay_ = new DropOverlay(this);
  // Signals are connected before start(), so profiles loaded and results calculated there reach
  // the cards. narrowActions_ is hidden to match labelledActions_ starting true. arrange(true)
  // matches twoColumns_; the first resize then corrects both.
  connectController();
  narrowActions_->hide();
  arrange(true);
  refreshResults();
  refreshBusy();
  controller_->start(sharedFiles);
}

CalculatorScreen::~CalculatorScreen() = default;

// The same three actions are built twice, as labelled buttons and as icons. fitLayout shows
// exactly one set. The title's stretch pushes the buttons to the right.
QWidget* CalculatorScreen::buildTopBar() {
  auto* bar = new QWidget;
  auto* layout = new QHBoxLayout(bar);
  layout->setContentsMargins(0, 0, 0, 0);
  title_ = new QLabel(QStringLiteral("Maliyet ve Kâr Hesapla"));
  title_->setObjectName(QStringLiteral("screenTitle"));
  title_->setFont(AppTheme::titleFont(24, QFont::ExtraBold));
  layout->addWidget(title_, 1);

  wideActions_ = new QWidget;
  auto* wide = new QHBoxLayout(wideActions_);
  wide->setContentsMargins(0, 0, 0, 0);
  wide->setSpacing(10);
  importButton_ = new PlivanButton(QStringLiteral("Dosyadan Al"), PlivanButtonType::secondary,
                                   QStringLiteral("ice-aktar"));
  importButton_->setObjectName(QStringLiteral("importButton"));
  importButton_->setAction([this] { chooseFile(); });
  proposalButton_ = new PlivanButton(QStringLiteral("Teklif PDF"), PlivanButtonType::secondary,
                                     QStringLiteral("teklif-pdf"));
  proposalButton_->setObjectName(QStringLiteral("proposalButton"));
  proposalButton_->setAction([this] { openProposal(); });
  saveButton_ =
      new PlivanButton(QStringLiteral("Kaydet"), PlivanButtonType::primary, QStringLiteral("kaydet"));
  saveButton_->setObjectName(QStringLiteral("saveButton"));
  saveButton_->setAction([this] { saveJob(); });
  wide->addWidget(importButton_);
  wide->addWidget(proposalButton_);
  wide->addWidget(saveButton_);
  layout->addWidget(wideActions_);

  narrowActions_ = new QWidget;
  auto* narrow = new QHBoxLayout(narrowActions_);
  narrow->setContentsMargins(0, 0, 0, 0);
  importIcon_ = iconAction("importIconButton", QStringLiteral("ice-aktar"),
                           QStringLiteral("Dosyadan Al (G-code, 3MF, STL)"), &CalculatorScreen::chooseFile);
  narrow->addWidget(importIcon_);
  proposalIcon_ = iconAction("proposalIconButton", QStringLiteral("teklif-pdf"), QStringLiteral("Teklif PDF"),
                             &CalculatorScreen::openProposal);
  narrow->addWidget(proposalIcon_);
  saveIcon_ = iconAction("saveIconButton", QStringLiteral("kaydet"), QStringLiteral("Kaydet"),
                         &CalculatorScreen::saveJob);
  narrow->addWidget(saveIcon_);
  layout->addWidget(narrowActions_);
  return bar;
}

// The icon name and tip are kept as properties so refreshActionLook can later redraw the icon grey
// and rebuild the tooltip with a reason.
QToolButton* CalculatorScreen::iconAction(const char* name, const QString& icon, const QString& tip,
                                          void (CalculatorScreen::*slot)()) {
  auto* button = new QToolButton;
  button->setObjectName(QString::fromUtf8(name));
  button->setProperty("iconName", icon);
  button->setProperty("tip", tip);
  button->setIcon(PlivanIcon::icon(icon, 22, AppTheme::primary()));
  button->setIconSize(QSize(22, 22));
  button->setToolTip(tip);
  button->setAccessibleName(tip);
  button->setAutoRaise(true);
  button->setFixedSize(44, 44);
  connect(button, &QToolButton::clicked, this, slot);
  return button;
}

void CalculatorScreen::connectController() {
  // A new result also refits, because the result card's minimum width is part of the two-column
  // test.
  connect(controller_, &CalculatorController::resultChanged, this, [this] {
    refreshResults();
    fitLayout();  // a longer figure may no longer fit beside the form
  });
  connect(controller_, &CalculatorController::formChanged, this, &CalculatorScreen::refreshForm);
  connect(controller_, &CalculatorController::printersChanged, jobCard_, &JobInfoCard::syncPrinters);
  connect(controller_, &CalculatorController::filamentRowsChanged, filamentCard_, &FilamentCard::sync);
  connect(controller_, &CalculatorController::hardwareRowsChanged, hardwareCard_, &HardwareCard::sync);
  connect(controller_, &CalculatorController::importChanged, importCard_, &ImportCard::sync);
  connect(controller_, &CalculatorController::busyChanged, this, &CalculatorScreen::refreshBusy);
  // The kind travels as an int into showMessage, which casts it back.
  connect(
      controller_, &CalculatorController::messageRequested, this,
      [this](CalculatorMessageKind kind, const QString& text) { showMessage(static_cast<int>(kind), text); });
}

// arranged_ forces the first call to run; after that, a resize that keeps the same column count
// changes nothing. clearColumn only takes items out, so widgets left out of a layout keep their
// parent, and refreshResults hides them.
void CalculatorScreen::arrange(bool twoColumns) {
  if (arranged_ && twoColumns == twoColumns_) return;
  arranged_ = true;
  twoColumns_ = twoColumns;
  const bool wide = twoColumns;  // the wide window's arrangement of the cards
  clearColumn(formLayout_);
  clearColumn(resultLayout_);
  formLayout_->addWidget(importCard_);
  // Wide: the error, result and breakdown cards fill the right column. Narrow: the error and
  // summary cards follow the import card, and the breakdown goes last.
  if (wide) {
    resultLayout_->addWidget(errorCard_);
    resultLayout_->addWidget(resultCard_);
    resultLayout_->addWidget(breakdownCard_);
    resultLayout_->addStretch(1);
  } else {
    formLayout_->addWidget(errorCard_);
    formLayout_->addWidget(summaryCard_);
  }
  for (QWidget* card : {static_cast<QWidget*>(jobCard_), static_cast<QWidget*>(filamentCard_),
                        static_cast<QWidget*>(costsCard_), static_cast<QWidget*>(hardwareCard_),
                        static_cast<QWidget*>(pricingCard_)}) {
    formLayout_->addWidget(card);
  }
  if (!wide) formLayout_->addWidget(breakdownCard_);
  formLayout_->addStretch(1);
  resultScroll_->setVisible(wide);
  // Called again so each card's visibility follows the new twoColumns_.
  refreshResults();
}

// Widest minimum hint among the cards, plus the column's margins, plus a vertical scroll bar's
// width. For example, a widest card of 400 with margins 0 and 6 and a 12-wide bar gives 418. The
// form's scroll bar stands in for both columns.
int CalculatorScreen::columnMinimum(std::initializer_list<QWidget*> cards, const QVBoxLayout* column) const {
  int widest = 0;
  for (QWidget* card : cards) {
    card->ensurePolished();  // the style sheet's fonts decide the widths
    widest = std::max(widest, card->minimumSizeHint().width());
  }
  const QMargins margins = column->contentsMargins();
  return widest + margins.left() + margins.right() + formScroll_->verticalScrollBar()->sizeHint().width();
}

// spacing() can be negative when the layout has no set spacing, so it is clamped at zero. For
// example, a width of 900 with margins 24 and 18 leaves 858 for the title, the gap and the
// labelled buttons.
bool CalculatorScreen::labelledActionsFit() const {
  const QMargins margins = rootLayout_->contentsMargins();
  const int room = width() - margins.left() - margins.right();
  const int spacing = title_->parentWidget()->layout()->spacing();
  return title_->sizeHint().width() + std::max(spacing, 0) + wideActions_->sizeHint().width() <= room;
}

// wideWindow_ reads the top-level window's width, while the column test reads this screen's own
// width. For example, margins 24 and 18, spacing 18, form 500 and result 380 need 940. At a width
// of 900 a wide window still gets one column.
void CalculatorScreen::fitLayout() {
  wideWindow_ = window()->width() >= kWideWidth;
  const int formMinimum = columnMinimum(
      {importCard_, jobCard_, filamentCard_, costsCard_, hardwareCard_, pricingCard_}, formLayout_);
  const int resultMinimum = columnMinimum({errorCard_, resultCard_, breakdownCard_}, resultLayout_);
  const QMargins margins = rootLayout_->contentsMargins();
  const int twoColumnWidth =
      margins.left() + margins.right() + bodyLayout_->spacing() + formMinimum + resultMinimum;
  const bool twoColumns = wideWindow_ && width() >= twoColumnWidth;
  // Side by side each column keeps its minimum; alone, the form takes whatever there is.
  formScroll_->setMinimumWidth(twoColumns ? formMinimum : 0);
  resultScroll_->setMinimumWidth(twoColumns ? resultMinimum : 0);
  arrange(twoColumns);
  jobCard_->setNarrow(!wideWindow_);

  // Labelled buttons need both a wide window and room beside the title.
  labelledActions_ = wideWindow_ && labelledActionsFit();
  wideActions_->setVisible(labelledActions_);
  narrowActions_->setVisible(!labelledActions_);
}

// During an input error the error card replaces the result and summary cards. In two columns the
// breakdown follows them too. In one column it stays visible whenever any result exists, even an
// older one.
void CalculatorScreen::refreshResults() {
  const bool failed = !controller_->errorText().isEmpty();
  const bool hasResult = controller_->lastResult().has_value();
  errorCard_->setVisible(failed);
  if (failed) errorCard_->setMessage(controller_->errorText());
  const bool showResult = hasResult && !failed;
  resultCard_->setVisible(twoColumns_ && showResult);
  summaryCard_->setVisible(!twoColumns_ && showResult);
  breakdownCard_->setVisible(twoColumns_ ? showResult : hasResult);
  refreshActionLook();
  // With no result the cards keep their old contents, hidden.
  if (!hasResult) return;
  // Both cards stay filled: the one not shown is measured when the layout is chosen.
  if (showResult) {
    resultCard_->showResult(*controller_);
    summaryCard_->showResult(*controller_);
  }
  breakdownCard_->setBreakdown(controller_->lastResult()->breakdown);
}

// An empty error text means available. Import is never greyed, because it does not depend on the
// result.
void CalculatorScreen::refreshActionLook() {
  // A save or a quote of a result the form no longer shows is refused: the buttons say so.
  const QString reason = controller_->errorText();
  saveButton_->setUnavailable(reason);
  proposalButton_->setUnavailable(reason);
  for (QToolButton* icon : {proposalIcon_, saveIcon_}) {
    // accessibleDescription holds the last reason drawn. It starts empty, matching the primary
    // icon iconAction already drew.
    if (icon->accessibleDescription() == reason) continue;  // unchanged: no new drawing per keystroke
    const QString tip = icon->property("tip").toString();
    const QColor color = reason.isEmpty() ? AppTheme::primary() : QColor(0x9A, 0xA5, 0xB1);
    icon->setIcon(PlivanIcon::icon(icon->property("iconName").toString(), 22, color));
    icon->setToolTip(reason.isEmpty() ? tip : tip + QLatin1Char('\n') + reason);
    icon->setAccessibleDescription(reason);
  }
}

// The filament and import cards are not here; they sync on their own signals.
void CalculatorScreen::refreshForm() {
  jobCard_->sync();
  costsCard_->sync();
  pricingCard_->sync();
  hardwareCard_->sync();
}

// Labelled buttons show a busy state, while icons are disabled instead. The proposal actions are
// not tied to either flag.
void CalculatorScreen::refreshBusy() {
  importButton_->setBusy(controller_->isImporting());
  saveButton_->setBusy(controller_->isSaving());
  importIcon_->setEnabled(!controller_->isImporting());
  saveIcon_->setEnabled(!controller_->isSaving());
}

void CalculatorScreen::showMessage(int kind, const QString& text) {
  switch (static_cast<CalculatorMessageKind>(kind)) {
    case CalculatorMessageKind::error:
      BottomMessage::showError(this, text);
      break;
    case CalculatorMessageKind::success:
      BottomMessage::showSuccess(this, text);
      break;
    case CalculatorMessageKind::warning:
      BottomMessage::showWarning(this, text);
      break;
  }
}

void CalculatorScreen::reloadFromDatabase() {
  controller_->reloadFromDatabase();
}

// The controller's task is not awaited. The screen learns its progress and outcome only through
// the controller's signals.
void CalculatorScreen::importFilePath(const QString& path) {
  controller_->importFilePath(path);
}

// A chooser set through setFileChooser may throw, so the error is caught and shown. Nothing
// returned means cancelled and stays silent. An empty text gets the unreadable-file message.
void CalculatorScreen::chooseFile() {
  std::optional<QString> path;
  try {
    path = chooser_();
  } catch (const std::exception& error) {
    BottomMessage::showError(
        this, QStringLiteral("Dosya seçilirken hata oluştu: ") + QString::fromUtf8(error.what()));
    return;
  }
  if (!path) return;
  if (path->isEmpty()) {
    BottomMessage::showError(this, QStringLiteral("Dosya okunamadı; lütfen geçerli bir dosya seçin."));
    return;
  }
  importFilePath(*path);
}

// The controller's true or false is not used here; the stock question goes through the callback
// set in the constructor.
void CalculatorScreen::saveJob() {
  controller_->saveJob();
}

// checkResultUsable already shows the red message during an input error. proposalRecord can still
// be empty before a first calculation. The handler can be empty after setProposalHandler with no
// function.
void CalculatorScreen::openProposal() {
  if (!controller_->checkResultUsable()) return;
  const std::optional<PrintJobEntity> record = controller_->proposalRecord();
  if (!record) return;
  if (proposalHandler_) proposalHandler_(*record, controller_->settings());
}

// Both an input and a result are needed. open() returns at once, and the dialog deletes itself
// when closed.
void CalculatorScreen::openExplanation() {
  const auto& input = controller_->lastInput();
  const auto& result = controller_->lastResult();
  if (!input || !result) return;
  auto* dialog = new HowCalculatedDialog(*input, *result, this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->open();
}

// The overlay is kept covering the whole screen, and the columns and buttons are chosen again for
// the new width.
void CalculatorScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  overlay_->setGeometry(rect());
  fitLayout();
}

// Only drags that carry URLs are accepted. Others are left unaccepted, so no drop follows. raise()
// lifts the overlay above the cards.
void CalculatorScreen::dragEnterEvent(QDragEnterEvent* event) {
  if (!event->mimeData()->hasUrls()) return;
  event->acceptProposedAction();
  overlay_->setGeometry(rect());
  overlay_->raise();
  overlay_->show();
}

void CalculatorScreen::dragMoveEvent(QDragMoveEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void CalculatorScreen::dragLeaveEvent(QDragLeaveEvent* event) {
  overlay_->hide();
  QWidget::dragLeaveEvent(event);
}

// Only the first URL is imported. toLocalFile gives an empty text for a non-file URL, which is
// passed to the controller as it is, unlike chooseFile, which stops on it.
void CalculatorScreen::dropEvent(QDropEvent* event) {
  overlay_->hide();
  const QList<QUrl> urls = event->mimeData()->urls();
  if (urls.isEmpty()) return;
  event->acceptProposedAction();
  importFilePath(urls.first().toLocalFile());
}

}  // namespace plivan
