/*
 * Shows the spool list tab: a header with search, an archive switch and an add button, and a
 * stacked body whose loading, error, list or empty page refreshState picks from the controller's
 * state. The controller owns the list model and does the loading and writes. The tab reloads it on
 * database or sync changes, or marks itself stale while hidden and reloads when next shown. A
 * card's menu opens from the delegate, a right click or the keyboard. Each entry opens a dialog
 * that deletes itself on close, and the dialog's `saved` signal is routed to a controller call.
 */
#include "ui/screens/spools/spool_tab.h"

#include "core/app_services.h"
#include "data/database/database_change_notifier.h"
#include "ui/screens/spools/movement_history_dialog.h"
#include "ui/screens/spools/spool_card_delegate.h"
#include "ui/screens/spools/spool_form_dialog.h"
#include "ui/screens/spools/spool_list_model.h"
#include "ui/screens/spools/spool_tab_controller.h"
#include "ui/screens/spools/spool_texts.h"
#include "ui/screens/spools/weighing_dialog.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/bottom_message.h"
#include "ui/widgets/plivan_button.h"
#include "ui/widgets/plivan_icon.h"
#include "ui/widgets/plivan_switch.h"
#include "ui/widgets/plivan_text_field.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QProgressBar>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace plivan {

namespace {

// The narrowest a card column may be. layoutCards divides the free width by it.
constexpr int kMinCardWidth = 340;

// The order matters: pages are inserted at these indices, and shownState names them in the same
// order.
enum Page { loadingPage, errorPage, listPage, emptyPage };

}  // namespace

SpoolTab::SpoolTab(AppServices& services, QWidget* parent)
    : QWidget(parent),
      services_(services),
      controller_(new SpoolTabController(services.database.database(), services.clock, this)),
      delegate_(new SpoolCardDelegate(this)) {
  setObjectName(QStringLiteral("spoolTab"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 12, 0, 0);
  column->setSpacing(14);
  column->addWidget(buildHeader());
  column->addWidget(buildBody(), 1);

  // The controller can ask which spool ids are on screen, and shownSpoolIds answers.
  controller_->setShownSpools([this] { return shownSpoolIds(); });
  // A finished reload and a change in the loading flag can both change which page should show.
  connect(controller_, &SpoolTabController::reloaded, this, &SpoolTab::refreshState);
  connect(controller_, &SpoolTabController::loadingChanged, this, &SpoolTab::refreshState);
  connect(controller_, &SpoolTabController::failed, this,
          [this](const QString& message) { BottomMessage::showError(this, message); });
  connect(controller_, &SpoolTabController::changed, this, &SpoolTab::profilesReloadRequested);
  // Writes made elsewhere in the window (a job saved in the calculator, one deleted in the
  // history) change what is left on the spools.
  connect(&services_.database.database().changes(), &DatabaseChangeNotifier::tablesChanged, this,
          [this](const QStringList& tables) {
            // The controller decides whether the written tables affect the spools. Only then is a
            // reload asked for.
            if (controller_->isStaleAfter(tables)) reloadWhenSeen();
          });
  services_.syncNotifier.addListener(this, [this] { reloadWhenSeen(); });
  // This sets the starting page from the controller's state before any load has run.
  refreshState();
}

SpoolTab::~SpoolTab() = default;

QWidget* SpoolTab::buildHeader() {
  auto* header = new QWidget;
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(12);

  PlivanTextField::Options searchOptions;
  searchOptions.hint = QStringLiteral("Makara veya filament ara...");
  searchOptions.prefixIcon = QStringLiteral("filament");
  search_ = new PlivanTextField(QString(), QString(), searchOptions);
  search_->setObjectName(QStringLiteral("spoolSearch"));
  search_->lineEdit()->setClearButtonEnabled(true);
  // The search goes to the controller first, so the page is picked from the already-filtered row
  // count. A search with no match shows the empty page.
  connect(search_->lineEdit(), &QLineEdit::textChanged, this, [this](const QString& text) {
    controller_->setSearchText(text);
    refreshState();
  });
  row->addWidget(search_, 1, Qt::AlignBottom);

  archive_ = new PlivanSwitch(QStringLiteral("Arşiv"));
  archive_->setObjectName(QStringLiteral("spoolArchiveSwitch"));
  archive_->track()->setAccessibleName(QStringLiteral("Arşiv"));
  // Toggled, not clicked: a screen reader's toggle action flips the track without a click.
  connect(archive_->track(), &QAbstractButton::toggled, this,
          [this](bool on) { controller_->setShowArchived(on); });
  row->addWidget(archive_, 0, Qt::AlignVCenter);

  add_ =
      new PlivanButton(QStringLiteral("Yeni Makara Ekle"), PlivanButtonType::primary, QStringLiteral("ekle"));
  add_->setObjectName(QStringLiteral("spoolAddButton"));
  // This opens the same form as the empty page's first-spool button.
  add_->setAction([this] { openNewSpoolForm(); });
  row->addWidget(add_, 0, Qt::AlignVCenter);
  // The search field's label row is empty; keep the row's controls level with its box.
  search_->setLabel(QString());
  search_->lineEdit()->setAccessibleName(QStringLiteral("Makara veya filament ara"));
  return header;
}

QWidget* SpoolTab::buildBody() {
  // The pages are inserted in enum order, so every index from 0 to 3 is filled.
  body_ = new QStackedWidget;

  auto* loading = new QWidget;
  auto* loadingColumn = new QVBoxLayout(loading);
  progress_ = new QProgressBar;
  // A 0 to 0 range makes the Qt progress bar a busy indicator with no percentage.
  progress_->setRange(0, 0);
  progress_->setTextVisible(false);
  progress_->setMaximumWidth(240);
  progress_->setAccessibleName(QStringLiteral("Yükleniyor"));
  loadingColumn->addStretch(1);
  loadingColumn->addWidget(progress_, 0, Qt::AlignHCenter);
  loadingColumn->addStretch(1);
  body_->insertWidget(loadingPage, loading);

  auto* error = new QWidget;
  auto* errorColumn = new QVBoxLayout(error);
  errorColumn->setSpacing(12);
  auto* errorIcon = new PlivanIcon(QStringLiteral("uyari"), 40, AppTheme::error());
  errorText_ = new QLabel;
  errorText_->setObjectName(QStringLiteral("spoolLoadError"));
  errorText_->setWordWrap(true);
  errorText_->setAlignment(Qt::AlignCenter);
  errorText_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  retry_ =
      new PlivanButton(QStringLiteral("Tekrar Dene"), PlivanButtonType::secondary, QStringLiteral("yenile"));
  retry_->setObjectName(QStringLiteral("spoolRetry"));
  retry_->setAction([this] { controller_->reload(); });
  errorColumn->addStretch(1);
  errorColumn->addWidget(errorIcon, 0, Qt::AlignHCenter);
  errorColumn->addWidget(errorText_);
  errorColumn->addWidget(retry_, 0, Qt::AlignHCenter);
  errorColumn->addStretch(1);
  body_->insertWidget(errorPage, error);

  list_ = new QListView;
  list_->setObjectName(QStringLiteral("spoolList"));
  list_->setAccessibleName(QStringLiteral("Makaralar"));
  // The model belongs to the controller; the view only shows it.
  list_->setModel(controller_->model());
  list_->setItemDelegate(delegate_);
  list_->setViewMode(QListView::ListMode);
  list_->setFlow(QListView::LeftToRight);
  // Left-to-right flow with wrapping lays the cards out as a grid. Uniform sizes let the view size
  // every card from the first one.
  list_->setWrapping(true);
  list_->setResizeMode(QListView::Adjust);
  list_->setUniformItemSizes(true);
  list_->setMovement(QListView::Static);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_->setFrameShape(QFrame::NoFrame);
  list_->setMouseTracking(true);
  // Right clicks arrive as customContextMenuRequested, handled below.
  list_->setContextMenuPolicy(Qt::CustomContextMenu);
  list_->viewport()->setAutoFillBackground(false);
  list_->setStyleSheet(QStringLiteral("QListView#spoolList { background: transparent; }"));
  // The list's filter catches keys for the menu, and the viewport's catches resizes for the card
  // width.
  list_->installEventFilter(this);
  list_->viewport()->installEventFilter(this);
  connect(delegate_, &SpoolCardDelegate::menuRequested, this, &SpoolTab::popupMenu);
  connect(list_, &QListView::customContextMenuRequested, this, [this](const QPoint& pos) {
    const QModelIndex index = list_->indexAt(pos);
    // A right click on empty space between cards opens nothing.
    if (index.isValid()) popupMenu(index, list_->viewport()->mapToGlobal(pos));
  });
  body_->insertWidget(listPage, list_);

  auto* empty = new QWidget;
  auto* emptyColumn = new QVBoxLayout(empty);
  emptyColumn->setSpacing(12);
  auto* emptyIcon = new PlivanIcon(QStringLiteral("filament"), 56, AppTheme::textMuted());
  emptyText_ = new QLabel;
  emptyText_->setObjectName(QStringLiteral("spoolEmpty"));
  emptyText_->setAlignment(Qt::AlignCenter);
  emptyText_->setWordWrap(true);
  emptyText_->setFont(AppTheme::bodyFont(15, QFont::DemiBold));
  emptyText_->setStyleSheet(QStringLiteral("color: #616E7C;"));
  firstSpool_ = new PlivanButton(QStringLiteral("İlk Makarayı Ekle"), PlivanButtonType::primary,
                                 QStringLiteral("ekle"));
  firstSpool_->setObjectName(QStringLiteral("spoolFirstButton"));
  firstSpool_->setAction([this] { openNewSpoolForm(); });
  emptyColumn->addStretch(1);
  emptyColumn->addWidget(emptyIcon, 0, Qt::AlignHCenter);
  emptyColumn->addWidget(emptyText_);
  emptyColumn->addWidget(firstSpool_, 0, Qt::AlignHCenter);
  // The larger lower stretch places the icon, text and button above the middle.
  emptyColumn->addStretch(2);
  body_->insertWidget(emptyPage, empty);
  return body_;
}

QString SpoolTab::shownState() const {
  static const char* const names[] = {"loading", "error", "list", "empty"};
  // This relies on the current index always being one of the four inserted pages.
  return QLatin1String(names[body_->currentIndex()]);
}

void SpoolTab::setMaterials(const QList<MaterialEntity>& materials) {
  controller_->setMaterials(materials);
  refreshState();
}

// Loading takes priority over an error, an error over an empty list, and an empty list over the
// list. A reload that follows a failure shows the spinner, not the old error.
void SpoolTab::refreshState() {
  if (controller_->isLoading()) {
    body_->setCurrentIndex(loadingPage);
  } else if (controller_->loadError()) {
    errorText_->setText(QStringLiteral("Makaralar yüklenemedi: ") + *controller_->loadError());
    body_->setCurrentIndex(errorPage);
  } else if (controller_->model()->rowCount() == 0) {
    const bool searching = !search_->text().isEmpty();
    emptyText_->setText(searching ? QStringLiteral("Aramaya uygun makara bulunamadı.")
                                  : QStringLiteral("Henüz kayıtlı makara bulunmuyor."));
    // While searching, the list is empty only for this search, so the first-spool button is
    // hidden.
    firstSpool_->setVisible(!searching);
    body_->setCurrentIndex(emptyPage);
  } else {
    body_->setCurrentIndex(listPage);
  }
}

// A hidden tab only marks itself stale, and showEvent does the reload when it is seen.
void SpoolTab::reloadWhenSeen() {
  if (isVisible()) {
    controller_->reload();
  } else {
    stale_ = true;
  }
}

void SpoolTab::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  refreshAddLabel();
  // The first showing also loads, since nothing has loaded yet. The flag is cleared before
  // reload() is called.
  if (stale_ || !controller_->hasLoaded()) {
    stale_ = false;
    controller_->reload();
  }
}

void SpoolTab::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  refreshAddLabel();
}

void SpoolTab::refreshAddLabel() {
  // The label follows the whole window's width, not the tab's. The accessible name keeps the full
  // text either way.
  const bool wide = window()->width() >= kWideWidth;
  const QString label = wide ? QStringLiteral("Yeni Makara Ekle") : QStringLiteral("Ekle");
  if (add_->text() != label) add_->setText(label);
  add_->setAccessibleName(QStringLiteral("Yeni Makara Ekle"));
}

// Cards fill the width in as many columns of at least kMinCardWidth as fit.
void SpoolTab::layoutCards() {
  // The list wraps a card early when a scroll bar could appear, so its room is kept free.
  const int reserve = list_->verticalScrollBar()->isVisible()
                          ? 0
                          : list_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list_);
  const int width = list_->viewport()->width() - reserve - 1;
  // With 700 free pixels, 700 / 340 gives 2 columns of 350. With 300 pixels, the result is still 1
  // column of 300.
  const int columns = std::max(1, width / kMinCardWidth);
  const int cardWidth = std::max(1, width / columns);
  // An unchanged width skips the relayout, so repeated resizes of the same size cost nothing.
  if (cardWidth == delegate_->cardWidth()) return;
  delegate_->setCardWidth(cardWidth);
  list_->doItemsLayout();
}

bool SpoolTab::eventFilter(QObject* watched, QEvent* event) {
  if (watched == list_->viewport() && event->type() == QEvent::Resize) {
    layoutCards();
  } else if (watched == list_ && event->type() == QEvent::KeyPress) {
    // The card menu from the keyboard: Enter, Space, the menu key or Shift+F10.
    auto* key = static_cast<QKeyEvent*>(event);
    const bool opens = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
                       key->key() == Qt::Key_Space || key->key() == Qt::Key_Menu ||
                       (key->key() == Qt::Key_F10 && key->modifiers().testFlag(Qt::ShiftModifier));
    const QModelIndex current = list_->currentIndex();
    // Returning true consumes the key, so the list does not act on it as well. Other keys and
    // events go on to the base filter.
    if (opens && current.isValid()) {
      const QRect rect = list_->visualRect(current);
      // The menu opens at the bottom-left corner of the current card's menu button, as a click
      // would open it.
      popupMenu(current,
                list_->viewport()->mapToGlobal(SpoolCardDelegate::menuButtonRect(rect).bottomLeft()));
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// Cards run left to right, then down: the shown ones are the rows from the top-left card on.
QStringList SpoolTab::shownSpoolIds() const {
  QStringList ids;
  const QAbstractItemModel* model = list_->model();
  // A hidden list or an empty model reports no ids.
  if (!list_->isVisible() || model->rowCount() == 0) return ids;
  // The probe point lies just inside the top-left card's margin. If no card is there, counting
  // starts at row 0.
  const QModelIndex top =
      list_->indexAt(QPoint(SpoolCardDelegate::kMargin + 1, SpoolCardDelegate::kMargin + 1));
  const int first = top.isValid() ? top.row() : 0;
  // At most kFirstBatch ids are counted from that card on, stopping at the last row.
  const int last = std::min(model->rowCount(), first + SpoolTabController::kFirstBatch);
  for (int row = first; row < last; ++row)
    ids << model->index(row, 0).data(SpoolListModel::spoolIdRole).toString();
  return ids;
}

QMenu* SpoolTab::buildMenu(const QString& spoolId) {
  const auto spool = controller_->spool(spoolId);
  // A spool the controller no longer knows gets no menu, and popupMenu then does nothing.
  if (!spool) return nullptr;
  auto* menu = new QMenu(this);
  menu->setObjectName(QStringLiteral("spoolMenu"));
  // spoolId is captured by value in each action, so the id outlives this call. Connecting with
  // `this` as context drops the actions if the tab is destroyed.
  const auto add = [&](const QString& text, const QString& icon, auto action) {
    QAction* entry = menu->addAction(PlivanIcon::icon(icon, 16, AppTheme::text()), text);
    connect(entry, &QAction::triggered, this, action);
  };
  add(QStringLiteral("Tartımla Düzelt"), QStringLiteral("agirlik"),
      [this, spoolId] { openWeighing(spoolId); });
  add(QStringLiteral("Hareket Geçmişi"), QStringLiteral("gecmis"), [this, spoolId] { openHistory(spoolId); });
  add(QStringLiteral("Düzenle"), QStringLiteral("duzenle"), [this, spoolId] { openEditForm(spoolId); });
  const SpoolStatus status = spool->spool.status;
  // An active spool can be finished and archived. Any other status can be reactivated, and can
  // also be archived unless it already is.
  if (status == SpoolStatus::active) {
    add(QStringLiteral("Bitti Olarak İşaretle"), QStringLiteral("onay"),
        [this, spoolId] { controller_->finishSpool(spoolId); });
  } else {
    add(QStringLiteral("Yeniden Aktifleştir"), QStringLiteral("yenile"),
        [this, spoolId] { controller_->unarchiveSpool(spoolId); });
  }
  if (status != SpoolStatus::archived) {
    add(QStringLiteral("Arşive Kaldır"), QStringLiteral("kilit"),
        [this, spoolId] { controller_->archiveSpool(spoolId); });
  }
  return menu;
}

void SpoolTab::popupMenu(const QModelIndex& index, const QPoint& at) {
  // Making the card current keeps the selection on the spool whose menu is open.
  list_->setCurrentIndex(index);
  QMenu* menu = buildMenu(index.data(SpoolListModel::spoolIdRole).toString());
  if (menu == nullptr) return;
  // A new menu is built on every request, and closing it deletes it.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(at);
}

void SpoolTab::openNewSpoolForm() {
  // Each form is a new window-modal dialog that deletes itself on close. Saving it creates the
  // spool through the controller.
  auto* dialog = new SpoolFormDialog(controller_->materials(), std::nullopt, services_.clock, this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  connect(dialog, &SpoolFormDialog::saved, this,
          [this](const SpoolFormValues& values) { controller_->createSpool(values); });
  dialog->open();
}

void SpoolTab::openEditForm(const QString& spoolId) {
  const auto spool = controller_->spool(spoolId);
  if (!spool) return;
  auto* dialog = new SpoolFormDialog(controller_->materials(), spool->spool, services_.clock, this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  connect(dialog, &SpoolFormDialog::saved, this,
          [this, stored = spool->spool](const SpoolFormValues& values) {
            controller_->updateSpool(stored, values);
          });
  dialog->open();
}

void SpoolTab::openWeighing(const QString& spoolId) {
  const auto spool = controller_->spool(spoolId);
  if (!spool) return;
  auto* dialog = new WeighingDialog(*spool, this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  connect(dialog, &WeighingDialog::saved, this, [this, spoolId](double grams, const QString& note) {
    // The weighing result is written by spool id, together with the entered note.
    controller_->adjustStock(spoolId, grams, note);
  });
  dialog->open();
}

void SpoolTab::openHistory(const QString& spoolId) {
  const auto spool = controller_->spool(spoolId);
  if (!spool) return;
  // The movements are read once, when the dialog opens.
  auto* dialog = new MovementHistoryDialog(spool_texts::displayName(*spool, controller_->materialOf(*spool)),
                                           controller_->movements(spoolId), this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->open();
}

}  // namespace plivan
