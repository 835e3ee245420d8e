#pragma once

#include "data/models/print_job_entity.h"
#include "ui/screens/history/add_to_order_dialog.h"
#include "ui/screens/history/history_card_delegate.h"
#include "ui/screens/proposal/proposal_preview_page.h"

#include <QDialog>
#include <QListView>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QStackedWidget;

namespace plivan {

class Clock;
class HistoryDetailsDialog;
class HistoryJobModel;
class PlivanButton;
class SqliteDatabase;
class SyncUpdateNotifier;

// The card list of the history: Enter opens a job, Delete deletes it, the context menu key offers
// every card action, so nothing needs the mouse.
class HistoryListView : public QListView {
  Q_OBJECT

 public:
  explicit HistoryListView(QWidget* parent = nullptr);
  // Type-to-find would read every job of the file to compare names: left out.
  void keyboardSearch(const QString& search) override;

 signals:
  void actionRequested(plivan::HistoryCardDelegate::Action action, const QModelIndex& index);
  void openRequested(const QModelIndex& index);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  bool wide_ = true;
};

// "Baskı Geçmişi": every saved job, newest first, with its frozen details, the add-to-order
// dialog, the proposal, deletion with the filament given back, and the CSV export. It reloads when
// a sync announces changes and when a write elsewhere in the window touches the jobs.
class HistoryScreen : public QWidget {
  Q_OBJECT

 public:
  enum class State { loading, empty, error, list };

  struct Options {
    // Where "CSV Dışa Aktar" writes; the user's documents folder when empty.
    QString documentsFolder;
    // Opens the customer form from the add-to-order dialog.
    AddToOrderDialog::CustomerCreator createCustomer;
  };

  HistoryScreen(SqliteDatabase& database, const Clock& clock, SyncUpdateNotifier& syncNotifier,
                Options options = {}, QWidget* parent = nullptr);
  ~HistoryScreen() override;

  // Reads the jobs again; a failure shows the error state with "Tekrar Dene".
  void reload();

  State state() const { return state_; }
  QString errorText() const;
  HistoryJobModel* model() const { return model_; }
  HistoryListView* listView() const { return list_; }
  PlivanButton* exportButton() const { return exportButton_; }
  PlivanButton* retryButton() const { return retryButton_; }
  // The details or add-to-order dialog open right now, or null.
  QDialog* openDialog() const { return dialog_; }
  ProposalPreviewPage* lastProposal() const { return proposal_; }

  // The actions of a card, as its buttons do them.
  void openDetails(int row);
  void openAddToOrder(int row);
  void openProposal(int row);
  void deleteJob(int row);
  // "CSV Dışa Aktar"; the path written, or nothing.
  std::optional<QString> exportCsv();

 private:
  void setState(State state);
  void refreshAfterChange();
  std::optional<PrintJobEntity> jobAt(int row);
  void openAddToOrderFor(const PrintJobEntity& job);
  void openProposalFor(const PrintJobEntity& job);
  void runAction(HistoryCardDelegate::Action action, const QModelIndex& index);
  QWidget* buildEmptyPage();
  QWidget* buildErrorPage();
  QWidget* buildLoadingPage();

  SqliteDatabase& database_;
  const Clock& clock_;
  Options options_;
  State state_ = State::loading;
  HistoryJobModel* model_ = nullptr;
  HistoryListView* list_ = nullptr;
  QStackedWidget* pages_ = nullptr;
  QWidget* loadingPage_ = nullptr;
  QWidget* emptyPage_ = nullptr;
  QWidget* errorPage_ = nullptr;
  QLabel* errorLabel_ = nullptr;
  PlivanButton* exportButton_ = nullptr;
  PlivanButton* retryButton_ = nullptr;
  QPointer<QDialog> dialog_;
  QPointer<ProposalPreviewPage> proposal_;
};

}  // namespace plivan
