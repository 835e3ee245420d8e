/*
 * Frames the program window. Either a fixed-width sidebar or a bottom bar is shown, chosen by the
 * width, above or beside two banner slots and a stacked widget holding one holder per destination.
 * Each destination has a factory, a ComingSoonPage by default. Its screen is built the first time
 * it is shown, placed in its holder and then kept, except history and orders, which are discarded
 * on every change of index. Both button groups mirror index_ through refreshSelection, and index_
 * changes only in setCurrentIndex. An application-wide event filter waits for the first paint
 * inside the layout, then runs the update check once.
 */
#include "ui/screens/main/main_layout.h"

#include "core/file_import/shared_file_service.h"
#include "ui/screens/main/coming_soon_page.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/plivan_icon.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QSvgWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace plivan {

namespace {

// Holds one banner and takes no space while the banner is hidden.
class BannerSlot : public QWidget {
 public:
  // The slot starts hidden, so it takes no space until a shown banner arrives.
  explicit BannerSlot(QWidget* parent) : QWidget(parent), layout_(new QVBoxLayout(this)) {
    layout_->setContentsMargins(24, 16, 24, 0);
    hide();
  }

  void setBanner(QWidget* banner) {
    // The old banner is deleted later; passing null just empties the slot. A new banner is
    // reparented to the slot when it is added to the layout.
    if (banner_ != nullptr) banner_->deleteLater();
    banner_ = banner;
    if (banner_ != nullptr) {
      layout_->addWidget(banner_);
      // The filter lets the slot follow each show or hide of its banner.
      banner_->installEventFilter(this);
    }
    follow();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == banner_ &&
        (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent)) {
      // The slot follows at once and again when control returns to the event loop, so it settles
      // on the banner's final visibility.
      QTimer::singleShot(0, this, [this] { follow(); });
      follow();
    }
    return QWidget::eventFilter(watched, event);
  }

 private:
  // Uses isHidden, not isVisible: a child of a hidden slot is never visible, so isVisible would
  // keep the slot shut for good.
  void follow() { setVisible(banner_ != nullptr && !banner_->isHidden()); }

  QVBoxLayout* layout_;
  QWidget* banner_ = nullptr;
};

// Builds an icon with two states: muted while unchecked and primary while checked. Each state
// comes at ratios 1 and 2 for high-density screens.
QIcon selectableIcon(const QString& name, int size) {
  QIcon icon;
  for (const qreal ratio : {1.0, 2.0}) {
    icon.addPixmap(PlivanIcon::pixmap(name, size, AppTheme::textMuted(), ratio), QIcon::Normal, QIcon::Off);
    icon.addPixmap(PlivanIcon::pixmap(name, size, AppTheme::primary(), ratio), QIcon::Normal, QIcon::On);
  }
  return icon;
}

// The rules are scoped by object name, so they reach only the sidebar's frame, entries and secure
// box.
const QString kSidebarStyle = QStringLiteral(
    "QFrame#plivanSidebar { background: white; }"
    "QPushButton#sidebarEntry { text-align: left; padding: 0 14px; border: none; border-radius: 10px;"
    " min-height: 44px; max-height: 44px; color: #3E4C59; font-size: 14px; font-weight: 500; }"
    "QPushButton#sidebarEntry:hover { background: #F4F6F8; }"
    "QPushButton#sidebarEntry:checked { background: #E6F4F1; color: #0F766E; font-weight: 700; }"
    "QFrame#secureBox { background: #F8FAFB; border: 1px solid #E3E7EC; border-radius: 12px; }"
    "QFrame#secureBox QLabel { background: transparent; border: none; }");

const QString kBottomBarStyle = QStringLiteral(
    "QFrame#plivanBottomBar { background: white; border-top: 1px solid #E3E7EC; }"
    "QToolButton#bottomEntry { border: none; border-radius: 10px; color: #616E7C; font-size: 11px;"
    " font-weight: 500; padding: 4px 2px; }"
    "QToolButton#bottomEntry:checked { color: #0F766E; font-weight: 700; background: #E6F4F1; }");

}  // namespace

// The order of the list gives the indices: Geçmiş is 2 and Siparişler is 3, matching kHistoryIndex
// and kOrdersIndex. The static array is built on the first call.
const std::array<MainLayout::Destination, 6>& MainLayout::destinations() {
  static const std::array<Destination, 6> list = {{
      {QStringLiteral("Hesapla"), QStringLiteral("hesapla")},
      {QStringLiteral("Profiller"), QStringLiteral("profiller")},
      {QStringLiteral("Geçmiş"), QStringLiteral("gecmis")},
      {QStringLiteral("Siparişler"), QStringLiteral("kargo")},
      {QStringLiteral("Hesap"), QStringLiteral("hesap")},
      {QStringLiteral("Ayarlar"), QStringLiteral("ayarlar")},
  }};
  return list;
}

MainLayout::MainLayout(SharedFileService& sharedFiles, const QString& version, UpdateCheck updateCheck,
                       QWidget* parent)
    : QWidget(parent), updateCheck_(std::move(updateCheck)) {
  setObjectName(QStringLiteral("plivanMainLayout"));
  for (size_t i = 0; i < factories_.size(); ++i) {
    const Destination destination = destinations()[i];
    // Each lambda holds its own copy of the destination, so the default page needs no later
    // lookup.
    factories_[i] = [destination] {
      return new ComingSoonPage(destination.label, destination.icon);
    };
  }

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  sidebar_ = buildSidebar();
  row->addWidget(sidebar_);

  auto* column = new QVBoxLayout();
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  updateSlot_ = new BannerSlot(this);
  slicerSlot_ = new BannerSlot(this);
  // The update slot sits above the slicer slot, and both sit above the screen.
  column->addWidget(updateSlot_);
  column->addWidget(slicerSlot_);
  stack_ = new QStackedWidget(this);
  // Each destination gets a holder, so a screen can be swapped inside it while the stack index
  // keeps matching the destination index.
  for (size_t i = 0; i < holders_.size(); ++i) {
    holders_[i] = new QWidget(stack_);
    auto* holderLayout = new QVBoxLayout(holders_[i]);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    stack_->addWidget(holders_[i]);
  }
  column->addWidget(stack_, 1);
  bottomBar_ = buildBottomBar();
  column->addWidget(bottomBar_);
  row->addLayout(column, 1);

  // Runs after buildSidebar, which creates versionLabel_.
  setVersion(version);
  // The connection ends with this object, which cancels the subscription on tear-down.
  connect(&sharedFiles, &SharedFileService::onFileReceived, this, [this](const QString&) {
    // A received file switches to the calculator only when the window is visible and the
    // calculator is not already selected.
    if (isVisible() && index_ != 0) setCurrentIndex(0);
  });
  // Sets the first layout from the current width; resizeEvent corrects it once the real size
  // arrives.
  chooseLayout(width());
  // Checks the index-0 buttons. The resulting idToggled calls setCurrentIndex(0), which only
  // resyncs, because 0 is already index_.
  refreshSelection();
  // The filter is installed on the whole application because the first paint may reach any child
  // widget first.
  qApp->installEventFilter(this);
}

MainLayout::~MainLayout() = default;

QWidget* MainLayout::buildSidebar() {
  auto* frame = new QFrame(this);
  frame->setObjectName(QStringLiteral("plivanSidebar"));
  frame->setStyleSheet(kSidebarStyle);
  // The extra pixel is for the divider line at the right edge.
  frame->setFixedWidth(kSidebarWidth + 1);
  auto* outer = new QHBoxLayout(frame);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  auto* content = new QWidget(frame);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(16, 22, 16, 18);
  column->setSpacing(4);

  auto* brand = new QHBoxLayout();
  brand->setContentsMargins(8, 0, 0, 0);
  brand->setSpacing(10);
  auto* logo = new QSvgWidget(QStringLiteral(":/assets/plivan/logo/plivan-simge.svg"), content);
  logo->setFixedSize(32, 32);
  brand->addWidget(logo);
  auto* wordmark = new QLabel(QStringLiteral("PLIVAN"), content);
  QFont wordFont = AppTheme::titleFont(20, QFont::ExtraBold);
  wordFont.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
  wordmark->setFont(wordFont);
  wordmark->setStyleSheet(QStringLiteral("color: #1F2933;"));
  brand->addWidget(wordmark, 1);
  column->addLayout(brand);
  column->addSpacing(26);

  // Exclusive, so checking one entry unchecks the one before.
  sideButtons_ = new QButtonGroup(this);
  sideButtons_->setExclusive(true);
  for (size_t i = 0; i < destinations().size(); ++i) {
    auto* entry = new QPushButton(destinations()[i].label, content);
    entry->setObjectName(QStringLiteral("sidebarEntry"));
    entry->setCheckable(true);
    entry->setCursor(Qt::PointingHandCursor);
    entry->setIcon(selectableIcon(destinations()[i].icon, 20));
    entry->setIconSize(QSize(20, 20));
    sideButtons_->addButton(entry, static_cast<int>(i));
    column->addWidget(entry);
  }
  // A click on the entry already selected reaches setCurrentIndex and only resyncs the buttons.
  connect(sideButtons_, &QButtonGroup::idClicked, this, &MainLayout::setCurrentIndex);
  // The accessibility bus toggles a checkable entry without clicking it; checking one selects it.
  connect(sideButtons_, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
    if (checked) setCurrentIndex(id);
  });
  column->addStretch(1);

  auto* secure = new QFrame(content);
  secure->setObjectName(QStringLiteral("secureBox"));
  auto* secureRow = new QHBoxLayout(secure);
  secureRow->setContentsMargins(14, 12, 14, 12);
  secureRow->setSpacing(10);
  secureRow->addWidget(new PlivanIcon(QStringLiteral("kilit"), 20, AppTheme::primary(), secure), 0,
                       Qt::AlignTop);
  auto* texts = new QVBoxLayout();
  texts->setSpacing(2);
  auto* secureTitle = new QLabel(QStringLiteral("Yerel ve Güvenli"), secure);
  secureTitle->setStyleSheet(QStringLiteral("font-weight: 700; font-size: 13px; color: #1F2933;"));
  versionLabel_ = new QLabel(secure);
  versionLabel_->setStyleSheet(QStringLiteral("font-size: 12px; color: #616E7C;"));
  texts->addWidget(secureTitle);
  texts->addWidget(versionLabel_);
  secureRow->addLayout(texts, 1);
  column->addWidget(secure);

  outer->addWidget(content, 1);
  auto* divider = new QFrame(frame);
  divider->setFixedWidth(1);
  divider->setStyleSheet(QStringLiteral("background: #E3E7EC; border: none;"));
  outer->addWidget(divider);
  return frame;
}

QWidget* MainLayout::buildBottomBar() {
  auto* frame = new QFrame(this);
  frame->setObjectName(QStringLiteral("plivanBottomBar"));
  frame->setStyleSheet(kBottomBarStyle);
  auto* row = new QHBoxLayout(frame);
  row->setContentsMargins(6, 6, 6, 6);
  row->setSpacing(2);
  bottomButtons_ = new QButtonGroup(this);
  bottomButtons_->setExclusive(true);
  // The bottom entries use the same ids as the sidebar, so both bars map to the same indices.
  for (size_t i = 0; i < destinations().size(); ++i) {
    auto* entry = new QToolButton(frame);
    entry->setObjectName(QStringLiteral("bottomEntry"));
    entry->setText(destinations()[i].label);
    entry->setIcon(selectableIcon(destinations()[i].icon, 22));
    entry->setIconSize(QSize(22, 22));
    entry->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    entry->setCheckable(true);
    entry->setCursor(Qt::PointingHandCursor);
    // Expanding, so the six entries share the bar's width.
    entry->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    entry->setFixedHeight(56);
    bottomButtons_->addButton(entry, static_cast<int>(i));
    row->addWidget(entry);
  }
  connect(bottomButtons_, &QButtonGroup::idClicked, this, &MainLayout::setCurrentIndex);
  connect(bottomButtons_, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
    if (checked) setCurrentIndex(id);
  });
  return frame;
}

void MainLayout::setScreenFactory(int index, ScreenFactory factory) {
  // An index outside 0–5 or an empty factory is ignored. The new factory runs at once only for the
  // current destination; other destinations wait for their next visit.
  if (index < 0 || index >= static_cast<int>(factories_.size()) || !factory) return;
  factories_[static_cast<size_t>(index)] = std::move(factory);
  discardScreen(index);
  if (index == index_) ensureScreen(index);
}

void MainLayout::setUpdateBanner(QWidget* banner) {
  // The cast holds because both slots are built as BannerSlot in the constructor.
  static_cast<BannerSlot*>(updateSlot_)->setBanner(banner);
}

void MainLayout::setSlicerBanner(QWidget* banner) {
  static_cast<BannerSlot*>(slicerSlot_)->setBanner(banner);
}

void MainLayout::setVersion(const QString& version) {
  versionLabel_->setText(QStringLiteral("SQLite Veritabanı • v") + version);
}

QString MainLayout::versionLine() const {
  return versionLabel_->text();
}

void MainLayout::setCurrentIndex(int index) {
  // An invalid or unchanged index only re-checks the current buttons: no rebuild and no signal.
  if (index < 0 || index >= static_cast<int>(screens_.size()) || index == index_) {
    refreshSelection();
    return;
  }
  index_ = index;
  // History and orders carry the selected index in their identity: any change makes them new.
  discardScreen(kHistoryIndex);
  discardScreen(kOrdersIndex);
  // Builds the destination if it has no screen yet; history and orders are built anew here after
  // being discarded above.
  ensureScreen(index_);
  // The stack index equals the destination index because the holders were added in order.
  stack_->setCurrentIndex(index_);
  refreshSelection();
  emit currentIndexChanged(index_);
}

QWidget* MainLayout::currentScreen() const {
  // Null until the current destination's screen has been built, or when its factory returned null.
  return screens_[static_cast<size_t>(index_)];
}

QWidget* MainLayout::screenAt(int index) const {
  if (index < 0 || index >= static_cast<int>(screens_.size())) return nullptr;
  return screens_[static_cast<size_t>(index)];
}

bool MainLayout::rebuiltOnIndexChange(int index) {
  return index == kHistoryIndex || index == kOrdersIndex;
}

void MainLayout::ensureScreen(int index) {
  const auto slot = static_cast<size_t>(index);
  if (screens_[slot] != nullptr) return;
  QWidget* screen = factories_[slot]();
  // A factory that returns null leaves the slot empty, and the next ensureScreen tries again.
  if (screen == nullptr) return;
  if (rebuiltOnIndexChange(index)) {
    const QString name = index == kHistoryIndex ? QStringLiteral("history_") : QStringLiteral("orders_");
    // With index_ at 2, a new history screen is named "history_2".
    screen->setObjectName(name + QString::number(index_));
  }
  holders_[slot]->layout()->addWidget(screen);
  screens_[slot] = screen;
}

void MainLayout::discardScreen(int index) {
  const auto slot = static_cast<size_t>(index);
  if (screens_[slot] == nullptr) return;
  QWidget* old = screens_[slot];
  screens_[slot] = nullptr;
  // Hiding and unparenting take the screen out of its holder at once. The deletion waits for the
  // event loop, so code still running inside the screen is not destroyed under it.
  old->hide();
  old->setParent(nullptr);
  old->deleteLater();
}

void MainLayout::refreshSelection() {
  // button returns null for an id with no button. Checking a button in the exclusive group
  // unchecks the previous one.
  if (QAbstractButton* side = sideButtons_->button(index_)) side->setChecked(true);
  if (QAbstractButton* bottom = bottomButtons_->button(index_)) bottom->setChecked(true);
}

void MainLayout::chooseLayout(int width) {
  // A width of 859 chooses the bottom bar; 860 and above choose the sidebar.
  wide_ = width >= kWideMinWidth;
  sidebar_->setVisible(wide_);
  bottomBar_->setVisible(!wide_);
}

void MainLayout::resizeEvent(QResizeEvent* event) {
  chooseLayout(event->size().width());
  QWidget::resizeEvent(event);
}

void MainLayout::showEvent(QShowEvent* event) {
  // The current screen is built on the first show if nothing built it earlier.
  ensureScreen(index_);
  stack_->setCurrentIndex(index_);
  QWidget::showEvent(event);
}

bool MainLayout::eventFilter(QObject* watched, QEvent* event) {
  // The first paint of anything in this layout means the first frame is being drawn; the check
  // runs once control is back in the event loop.
  if (!firstFrameDrawn_ && event->type() == QEvent::Paint && watched->isWidgetType() &&
      (watched == this || isAncestorOf(static_cast<QWidget*>(watched)))) {
    // The flag and the removed filter make the check start at most once.
    firstFrameDrawn_ = true;
    qApp->removeEventFilter(this);
    // The timer is tied to this object, so it does not fire once the layout is gone. An empty
    // updateCheck_ does nothing.
    QTimer::singleShot(0, this, [this] {
      if (updateCheck_) updateCheck_();
    });
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace plivan
