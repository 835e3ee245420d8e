#pragma once

#include "data/models/material_entity.h"

#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QWidget>

class QLabel;
class QListView;
class QMenu;
class QModelIndex;
class QProgressBar;
class QStackedWidget;

namespace plivan {

struct AppServices;
class PlivanButton;
class PlivanSwitch;
class PlivanTextField;
class SpoolCardDelegate;
class SpoolTabController;

// "Stok (Makaralar)": the spools with what is left on them, a search, the archive switch and the
// spool actions. The profiles screen hands in its materials and reloads when a change is made here.
// The list reloads itself when spools or movements change anywhere in the program.
class SpoolTab : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWideWidth = 700;

  explicit SpoolTab(AppServices& services, QWidget* parent = nullptr);
  ~SpoolTab() override;

  SpoolTabController& controller() const { return *controller_; }
  PlivanTextField* searchField() const { return search_; }
  PlivanSwitch* archiveSwitch() const { return archive_; }
  PlivanButton* addButton() const { return add_; }
  PlivanButton* firstSpoolButton() const { return firstSpool_; }
  PlivanButton* retryButton() const { return retry_; }
  QListView* list() const { return list_; }
  QLabel* emptyLabel() const { return emptyText_; }
  QLabel* errorLabel() const { return errorText_; }
  // The page the body shows: "loading", "error", "list" or "empty".
  QString shownState() const;

  // The card menu of a spool, with the entries its status allows; the caller owns it.
  QMenu* buildMenu(const QString& spoolId);
  void openNewSpoolForm();
  void openEditForm(const QString& spoolId);
  void openWeighing(const QString& spoolId);
  void openHistory(const QString& spoolId);

 public slots:
  void setMaterials(const QList<MaterialEntity>& materials);

 signals:
  // A spool was added or changed here; the profiles screen reloads on it.
  void profilesReloadRequested();

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* buildHeader();
  QWidget* buildBody();
  void refreshState();
  void refreshAddLabel();
  void layoutCards();
  void reloadWhenSeen();
  void popupMenu(const QModelIndex& index, const QPoint& at);
  QStringList shownSpoolIds() const;

  AppServices& services_;
  SpoolTabController* controller_;
  SpoolCardDelegate* delegate_;
  PlivanTextField* search_ = nullptr;
  PlivanSwitch* archive_ = nullptr;
  PlivanButton* add_ = nullptr;
  QStackedWidget* body_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QListView* list_ = nullptr;
  QLabel* emptyText_ = nullptr;
  PlivanButton* firstSpool_ = nullptr;
  QLabel* errorText_ = nullptr;
  PlivanButton* retry_ = nullptr;
  bool stale_ = true;
};

}  // namespace plivan
