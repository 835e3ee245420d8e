#pragma once

#include <QString>
#include <QWidget>

#include <array>
#include <functional>

class QButtonGroup;
class QFrame;
class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace plivan {

class SharedFileService;

// The frame of the program: a sidebar (wide windows) or a bottom bar (narrow ones) with the six
// destinations, the two banner slots and the selected screen. Screens stay alive between visits,
// except history and orders, which are rebuilt on every change of the selected index.
class MainLayout : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWideMinWidth = 860;
  static constexpr int kSidebarWidth = 250;
  static constexpr int kHistoryIndex = 2;
  static constexpr int kOrdersIndex = 3;

  struct Destination {
    QString label;
    QString icon;
  };
  static const std::array<Destination, 6>& destinations();

  using ScreenFactory = std::function<QWidget*()>;
  using UpdateCheck = std::function<void()>;

  // `version` is the program's, for the sidebar; a file arriving on `sharedFiles` selects the
  // calculator; `updateCheck` runs once after the first frame.
  MainLayout(SharedFileService& sharedFiles, const QString& version, UpdateCheck updateCheck,
             QWidget* parent = nullptr);
  ~MainLayout() override;

  // Replaces the screen of a destination; a screen already built for it is discarded.
  void setScreenFactory(int index, ScreenFactory factory);
  // The two banners above the screen; each hides itself when it has nothing to show.
  void setUpdateBanner(QWidget* banner);
  void setSlicerBanner(QWidget* banner);
  void setVersion(const QString& version);

  int currentIndex() const { return index_; }
  void setCurrentIndex(int index);
  bool isWide() const { return wide_; }
  QWidget* currentScreen() const;
  QWidget* screenAt(int index) const;
  QWidget* sidebar() const { return sidebar_; }
  QWidget* bottomBar() const { return bottomBar_; }
  QWidget* updateBannerSlot() const { return updateSlot_; }
  QWidget* slicerBannerSlot() const { return slicerSlot_; }
  QString versionLine() const;

 signals:
  void currentIndexChanged(int index);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* buildSidebar();
  QWidget* buildBottomBar();
  void chooseLayout(int width);
  void ensureScreen(int index);
  void discardScreen(int index);
  void refreshSelection();
  static bool rebuiltOnIndexChange(int index);

  int index_ = 0;
  bool wide_ = true;
  bool firstFrameDrawn_ = false;
  UpdateCheck updateCheck_;
  std::array<ScreenFactory, 6> factories_;
  std::array<QWidget*, 6> screens_{};
  std::array<QWidget*, 6> holders_{};
  QWidget* sidebar_ = nullptr;
  QWidget* bottomBar_ = nullptr;
  QButtonGroup* sideButtons_ = nullptr;
  QButtonGroup* bottomButtons_ = nullptr;
  QLabel* versionLabel_ = nullptr;
  QWidget* updateSlot_ = nullptr;
  QWidget* slicerSlot_ = nullptr;
  QStackedWidget* stack_ = nullptr;
};

}  // namespace plivan
