/*
 * Shows the saved print jobs as a scrolling list of cards and runs the actions chosen on them.
 * HistoryListView adds keyboard and context-menu routes that emit the same open and action signals
 * as the card delegate, and HistoryScreen connects both sources to openDetails() and runAction().
 * A stacked widget switches between the loading, empty, error and list pages according to the
 * outcome of HistoryJobModel::reload(). Sync updates and changes to the print_jobs table trigger a
 * refresh. Every action first loads the full job by id through jobAt(); a deletion returns the
 * filament and removes the job in one transaction, then drops the row from the model without a
 * reload.
 */
#include "ui/screens/history/history_screen.h"

#include "data/repositories/print_job_summary_query.h"

#include "base/time/clock.h"
#include "core/order/csv_export_service.h"
#include "core/stock/stock_service.h"
#include "core/sync/sync_update_notifier.h"
#include "data/database/database_change_notifier.h"
#include "data/database/sqlite_database.h"
#include "data/database/sqlite_transaction.h"
#include "data/repositories/app_settings_repository.h"
#include "data/repositories/print_job_repository.h"
#include "ui/screens/history/history_details_dialog.h"
#include "ui/screens/history/history_job_model.h"
#include "ui/screens/history/history_texts.h"
#include "ui/screens/proposal/proposal_preview_page.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/bottom_message.h"
#include "ui/widgets/plivan_button.h"
#include "ui/widgets/plivan_icon.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QSaveFile>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QSvgWidget>
#include <QVBoxLayout>

#include <exception>

namespace plivan {

namespace {

// Compared against the table names in tablesChanged, so that only changes to jobs refresh this
// screen.
const QString kJobsTable = QStringLiteral("print_jobs");

QLabel* textLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setFont(font);
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignCenter);
  label->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
  return label;
}

// The exception text is read as UTF-8 so that Turkish database and file messages show intact.
QString messageOf(const std::exception& error) {
  return QString::fromUtf8(error.what());
}

}  // namespace

HistoryListView::HistoryListView(QWidget* parent) : QListView(parent) {
  setObjectName(QStringLiteral("historyList"));
  setAccessibleName(QStringLiteral("Baskı Geçmişi"));
  // Every card of one form has one height: the view then lays out 100 000 rows without asking each.
  setUniformItemSizes(true);
  // Pixel scrolling with a 24-pixel step moves the list smoothly instead of jumping a whole card
  // per wheel notch.
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setFrameShape(QFrame::NoFrame);
  // Mouse tracking and hover events let the delegate see the pointer without a pressed button, so
  // it can paint the button under it.
  setMouseTracking(true);
  viewport()->setAttribute(Qt::WA_Hover);
  setSpacing(0);
  // The page colour through the palette: a style sheet here would route every paint of the view
  // and its scroll bar through the slower style-sheet style.
  QPalette colours = palette();
  colours.setColor(QPalette::Base, AppTheme::background());
  setPalette(colours);
  verticalScrollBar()->setSingleStep(24);
}

// Typing letters does nothing, instead of jumping the current card to a matching job name.
void HistoryListView::keyboardSearch(const QString& search) {
  Q_UNUSED(search);
}

// Keys act only when a card is current: Return, Enter and Space open its details, and Delete goes
// through the same remove action as the card's button. Every other key falls through to the normal
// list navigation.
void HistoryListView::keyPressEvent(QKeyEvent* event) {
  const QModelIndex index = currentIndex();
  if (index.isValid()) {
    switch (event->key()) {
      case Qt::Key_Return:
      case Qt::Key_Enter:
      case Qt::Key_Space:
        emit openRequested(index);
        return;
      case Qt::Key_Delete:
        emit actionRequested(HistoryCardDelegate::Action::remove, index);
        return;
      default:
        break;
    }
  }
  QListView::keyPressEvent(event);
}

void HistoryListView::contextMenuEvent(QContextMenuEvent* event) {
  // A mouse menu is for the card under the pointer, a keyboard menu is for the current card; no
  // menu appears on empty space.
  QModelIndex index = event->reason() == QContextMenuEvent::Mouse ? indexAt(event->pos()) : currentIndex();
  if (!index.isValid()) return;
  // The card is made current, so it shows as the one the menu is for.
  setCurrentIndex(index);
  QMenu menu(this);
  menu.setAccessibleName(QStringLiteral("İş işlemleri"));
  menu.addAction(QStringLiteral("Ayrıntılar"), this, [this, index] { emit openRequested(index); });
  // One entry per card action, with the delegate's own icon and text, so the menu matches the
  // buttons on the card.
  for (const auto action : HistoryCardDelegate::kActions) {
    menu.addAction(PlivanIcon::icon(HistoryCardDelegate::actionIcon(action), 16, AppTheme::text()),
                   HistoryCardDelegate::actionText(action), this,
                   [this, action, index] { emit actionRequested(action, index); });
  }
  // A keyboard-opened menu appears at the centre of the card, mapped from viewport to screen
  // coordinates.
  const QPoint at = event->reason() == QContextMenuEvent::Mouse
                        ? event->globalPos()
                        : viewport()->mapToGlobal(visualRect(index).center());
  menu.exec(at);
}

void HistoryListView::resizeEvent(QResizeEvent* event) {
  QListView::resizeEvent(event);
  // The layout is redone only when the width crosses kWideMinWidth: going from 590 to 610 changes
  // the card form, while going from 610 to 700 does not.
  const bool wide = HistoryCardDelegate::isWide(viewport()->width());
  // Cards change height when the form changes; the uniform size is asked again.
  if (wide != wide_) {
    wide_ = wide;
    doItemsLayout();
  }
}

HistoryScreen::HistoryScreen(SqliteDatabase& database, const Clock& clock, SyncUpdateNotifier& syncNotifier,
                             Options options, QWidget* parent)
    : QWidget(parent), database_(database), clock_(clock), options_(std::move(options)) {
  setObjectName(QStringLiteral("historyScreen"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 20, 24, 12);
  column->setSpacing(16);

  auto* header = new QHBoxLayout;
  auto* title = new QLabel(QStringLiteral("Baskı Geçmişi"), this);
  title->setObjectName(QStringLiteral("historyTitle"));
  title->setFont(AppTheme::titleFont(24, QFont::Bold));
  title->setAccessibleName(title->text());
  header->addWidget(title);
  header->addStretch(1);
  exportButton_ = new PlivanButton(QStringLiteral("CSV Dışa Aktar"), PlivanButtonType::secondary,
                                   QStringLiteral("disa-aktar"), this);
  exportButton_->setAccessibleName(exportButton_->text());
  exportButton_->setAction([this] { exportCsv(); });
  header->addWidget(exportButton_);
  column->addLayout(header);

  // The model and the list are children of the screen, and the delegate's parent is the list.
  model_ = new HistoryJobModel(database_, this);
  list_ = new HistoryListView(this);
  list_->setModel(model_);
  auto* delegate = new HistoryCardDelegate(list_);
  list_->setItemDelegate(delegate);
  // Card buttons and view keys or menus lead to the same handlers, so every route behaves alike.
  connect(delegate, &HistoryCardDelegate::actionRequested, this,
          [this](HistoryCardDelegate::Action action, const QModelIndex& index) { runAction(action, index); });
  connect(list_, &HistoryListView::actionRequested, this,
          [this](HistoryCardDelegate::Action action, const QModelIndex& index) { runAction(action, index); });
  connect(delegate, &HistoryCardDelegate::openRequested, this,
          [this](const QModelIndex& index) { openDetails(index.row()); });
  connect(list_, &HistoryListView::openRequested, this,
          [this](const QModelIndex& index) { openDetails(index.row()); });

  // Page order in the stack does not matter; setState picks each page by its pointer.
  pages_ = new QStackedWidget(this);
  loadingPage_ = buildLoadingPage();
  emptyPage_ = buildEmptyPage();
  errorPage_ = buildErrorPage();
  pages_->addWidget(loadingPage_);
  pages_->addWidget(emptyPage_);
  pages_->addWidget(errorPage_);
  pages_->addWidget(list_);
  column->addWidget(pages_, 1);

  // A sync update always does a full reload, since both the count and the rows may have changed.
  syncNotifier.addListener(this, [this] { reload(); });
  // Only changes that include the jobs table refresh; other tables are ignored.
  connect(&database_.changes(), &DatabaseChangeNotifier::tablesChanged, this,
          [this](const QStringList& tables) {
            if (tables.contains(kJobsTable)) refreshAfterChange();
          });
  // Counting is one index lookup; the cards read their rows when they are painted.
  reload();
}

HistoryScreen::~HistoryScreen() = default;

QWidget* HistoryScreen::buildLoadingPage() {
  auto* page = new QWidget(this);
  auto* column = new QVBoxLayout(page);
  column->addStretch(1);
  auto* spinner = new QProgressBar(page);
  // A range of 0 to 0 makes the progress bar an indefinite busy indicator.
  spinner->setRange(0, 0);
  spinner->setMaximumWidth(160);
  spinner->setTextVisible(false);
  spinner->setAccessibleName(QStringLiteral("Yükleniyor"));
  column->addWidget(spinner, 0, Qt::AlignHCenter);
  column->addStretch(1);
  return page;
}

QWidget* HistoryScreen::buildEmptyPage() {
  auto* page = new QWidget(this);
  page->setObjectName(QStringLiteral("historyEmpty"));
  auto* column = new QVBoxLayout(page);
  column->addStretch(1);
  auto* picture = new QSvgWidget(QStringLiteral(":/assets/plivan/cizimler/bos-gecmis.svg"), page);
  picture->setFixedSize(150, 150);
  column->addWidget(picture, 0, Qt::AlignHCenter);
  column->addWidget(textLabel(QStringLiteral("Kayıtlı İş Bulunamadı"), AppTheme::titleFont(18, QFont::Bold),
                              AppTheme::text(), page));
  auto* hint =
      textLabel(QStringLiteral("Hesap makinesinde yaptığınız hesaplamaları \"Kaydet\" butonuyla buraya "
                               "ekleyebilirsiniz."),
                AppTheme::bodyFont(14), AppTheme::textMuted(), page);
  // Full width with centred lines: a word-wrapped label given an alignment would lose its height.
  column->addWidget(hint);
  column->addStretch(2);
  return page;
}

QWidget* HistoryScreen::buildErrorPage() {
  auto* page = new QWidget(this);
  page->setObjectName(QStringLiteral("historyError"));
  auto* column = new QVBoxLayout(page);
  column->addStretch(1);
  column->addWidget(new PlivanIcon(QStringLiteral("uyari"), 40, AppTheme::error(), page), 0,
                    Qt::AlignHCenter);
  column->addWidget(textLabel(QStringLiteral("Geçmiş yüklenemedi"), AppTheme::titleFont(18, QFont::Bold),
                              AppTheme::text(), page));
  // Left empty here; reload() fills it with the database error before showing this page.
  errorLabel_ = textLabel(QString(), AppTheme::bodyFont(14), AppTheme::error(), page);
  errorLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  column->addWidget(errorLabel_);
  retryButton_ = new PlivanButton(QStringLiteral("Tekrar Dene"), PlivanButtonType::primary,
                                  QStringLiteral("yenile"), page);
  retryButton_->setAccessibleName(retryButton_->text());
  retryButton_->setAction([this] { reload(); });
  column->addWidget(retryButton_, 0, Qt::AlignHCenter);
  column->addStretch(2);
  return page;
}

void HistoryScreen::setState(State state) {
  // state_ is kept for errorText() and for refreshAfterChange(), which needs to know whether the
  // list is showing.
  state_ = state;
  switch (state) {
    case State::loading:
      pages_->setCurrentWidget(loadingPage_);
      break;
    case State::empty:
      pages_->setCurrentWidget(emptyPage_);
      break;
    case State::error:
      pages_->setCurrentWidget(errorPage_);
      break;
    case State::list:
      pages_->setCurrentWidget(list_);
      break;
  }
}

QString HistoryScreen::errorText() const {
  // Outside the error state the text is empty, even if an older error is still in the label.
  return state_ == State::error ? errorLabel_->text() : QString();
}

void HistoryScreen::reload() {
  // The screen moves from loading to error, empty or list, according to the outcome of the model
  // reload.
  setState(State::loading);
  try {
    model_->reload();
  } catch (const std::exception& error) {
    errorLabel_->setText(messageOf(error));
    setState(State::error);
    return;
  }
  // A count of zero shows the empty page instead of a blank list.
  setState(model_->rowCount() == 0 ? State::empty : State::list);
}

void HistoryScreen::refreshAfterChange() {
  // A job deleted here already left the list; the same count then needs no reset, which keeps
  // the scroll position.
  try {
    // A job edited elsewhere keeps the count, so the list only forgets its pages; a job added
    // elsewhere changes the count, so the list is reset.
    const long long count = PrintJobSummaryQuery(database_).count();
    if (state_ == State::list && count == model_->rowCount()) {
      model_->forgetPages();
      return;
    }
  } catch (const std::exception&) {
    // reload() shows the failure.
  }
  reload();
}

std::optional<PrintJobEntity> HistoryScreen::jobAt(int row) {
  // A row out of range, or one whose page could not be read, gives nothing without a message.
  const HistoryJobSummary* summary = model_->summaryAt(row);
  if (summary == nullptr) return std::nullopt;
  try {
    auto job = PrintJobRepository(database_, clock_).getById(summary->id);
    // The job may have been deleted since its card was painted; the user is told, and the empty
    // result stops the action.
    if (!job) BottomMessage::showError(this, QStringLiteral("İş bulunamadı: ") + summary->jobName);
    return job;
  } catch (const std::exception& error) {
    BottomMessage::showError(this, messageOf(error));
    return std::nullopt;
  }
}

void HistoryScreen::runAction(HistoryCardDelegate::Action action, const QModelIndex& index) {
  // Invalid indexes, for example from a menu on a list that has since changed, are ignored.
  if (!index.isValid()) return;
  switch (action) {
    case HistoryCardDelegate::Action::addToOrder:
      openAddToOrder(index.row());
      break;
    case HistoryCardDelegate::Action::proposal:
      openProposal(index.row());
      break;
    case HistoryCardDelegate::Action::remove:
      deleteJob(index.row());
      break;
  }
}

void HistoryScreen::openDetails(int row) {
  const auto job = jobAt(row);
  if (!job) return;
  auto* dialog = new HistoryDetailsDialog(*job, this);
  // The dialog deletes itself when closed; dialog_ records the one currently open.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog_ = dialog;
  // The follow-up opens after the dialog has gone, as its buttons say.
  connect(dialog, &QDialog::finished, this, [this, job = *job](int result) {
    if (result == HistoryDetailsDialog::addToOrder) {
      openAddToOrderFor(job);
    } else if (result == HistoryDetailsDialog::proposal) {
      openProposalFor(job);
    }
  });
  // open() returns at once with the dialog window-modal, so the follow-up can only run from the
  // finished signal.
  dialog->open();
}

void HistoryScreen::openAddToOrder(int row) {
  if (const auto job = jobAt(row)) openAddToOrderFor(*job);
}

void HistoryScreen::openAddToOrderFor(const PrintJobEntity& job) {
  AddToOrderDialog* dialog = nullptr;
  try {
    // If building the dialog throws, the error is shown and no dialog opens.
    dialog = new AddToOrderDialog(job, database_, clock_, options_.createCustomer, this);
  } catch (const std::exception& error) {
    BottomMessage::showError(this, messageOf(error));
    return;
  }
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog_ = dialog;
  // The job name is copied in, and the success message appears only when the dialog is accepted.
  connect(dialog, &QDialog::accepted, this, [this, name = job.jobName] {
    BottomMessage::showSuccess(this, name + QStringLiteral(" siparişe eklendi."));
  });
  dialog->open();
}

void HistoryScreen::openProposal(int row) {
  if (const auto job = jobAt(row)) openProposalFor(*job);
}

void HistoryScreen::openProposalFor(const PrintJobEntity& job) {
  // proposal_ keeps what openProposalPreview returns; a settings repository is built for each
  // call.
  proposal_ = openProposalPreview(this, AppSettingsRepository(database_, clock_), job);
}

void HistoryScreen::deleteJob(int row) {
  const HistoryJobSummary* summary = model_->summaryAt(row);
  if (summary == nullptr) return;
  // Id and name are copied first, because removeJobRow clears the cached page that summary points
  // into.
  const QString id = summary->id;
  const QString name = summary->jobName;
  try {
    // One commit for both writes: the filament comes back exactly when the job goes.
    SqliteTransaction transaction(database_);
    // The amount returned to stock is passed on for the success message.
    const double returned =
        StockService(database_, clock_).returnPrintJobUsage(id, HistoryTexts::deleteNote(name));
    PrintJobRepository(database_, clock_).remove(id);
    transaction.commit();
    // The model changes only after the commit, so a failed write leaves the list as it was until
    // the reload in the catch.
    model_->removeJobRow(row);
    // Deleting the last job switches straight to the empty page.
    if (model_->rowCount() == 0) setState(State::empty);
    BottomMessage::showSuccess(this, HistoryTexts::deletedMessage(name, returned));
  } catch (const std::exception& error) {
    BottomMessage::showError(this, messageOf(error));
    // After a failure the list is reloaded so that it matches what the database now holds.
    reload();
  }
}

std::optional<QString> HistoryScreen::exportCsv() {
  // With no jobs, only a warning is shown and no file is written.
  if (model_->rowCount() == 0) {
    BottomMessage::showWarning(this, QStringLiteral("Dışa aktarılacak kayıtlı iş bulunamadı."));
    return std::nullopt;
  }
  try {
    // The export loads every full job at once, not the pages the list reads.
    const QString text = CsvExportService::exportJobsToCsv(PrintJobRepository(database_, clock_).getAll());
    // An empty documentsFolder option falls back to the user's Documents folder.
    const QString folder = options_.documentsFolder.isEmpty()
                               ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                               : options_.documentsFolder;
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder))
      throw std::runtime_error((QStringLiteral("Klasör oluşturulamadı: ") + folder).toStdString());
    const QString path = QDir(folder).filePath(HistoryTexts::csvFileName(clock_.now()));
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // export leaves no partial CSV.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) throw std::runtime_error(file.errorString().toStdString());
    const QByteArray bytes = text.toUtf8();
    // A short write or a failed commit is raised with the file's own error text.
    if (file.write(bytes) != bytes.size() || !file.commit()) {
      throw std::runtime_error(file.errorString().toStdString());
    }
    BottomMessage::showSuccess(this, QStringLiteral("CSV dosyası kaydedildi:\n") + path);
    // The saved path is returned on success; every failure returns nothing, after an error
    // message.
    return path;
  } catch (const std::exception& error) {
    BottomMessage::showError(this, QStringLiteral("CSV aktarma hatası: ") + messageOf(error));
    return std::nullopt;
  }
}

}  // namespace plivan
