#pragma once

#include "data/models/material_entity.h"

#include <QList>
#include <QWidget>

#include <array>

class QHBoxLayout;
class QLabel;
class QStackedWidget;
class QTabBar;

namespace plivan {

struct AppServices;
class ConsumableDialog;
class HardwarePresetDialog;
class MaterialDialog;
class PrinterFormDialog;
class ProfileTab;
class ProfilesController;

// "Atölye Profilleri": printers, materials, spools, hardware presets and consumables, one tab
// each. The spool tab is handed in; the other four show cards with add, edit and delete. The lists
// are read again after every write made here, when the database says one of their tables changed
// and when the sync notifier fires.
class ProfilesScreen : public QWidget {
  Q_OBJECT

 public:
  enum Tab { printersTab = 0, materialsTab = 1, spoolsTab = 2, hardwareTab = 3, consumablesTab = 4 };
  static constexpr int kNarrowWidth = 600;

  ProfilesScreen(AppServices& services, QWidget* spoolTab, QWidget* parent = nullptr);
  ~ProfilesScreen() override;

  ProfilesController& controller() const { return *controller_; }
  QTabBar* tabBar() const { return tabs_; }
  QLabel* titleLabel() const { return title_; }
  // The card tab at `index` (not the spool tab, which is null here).
  ProfileTab* tab(int index) const;
  QWidget* spoolTab() const { return spoolTab_; }
  void setCurrentTab(int index);
  // The tab bar sits at the left (and scrolls) on a narrow window, centred otherwise.
  bool isTabBarCentred() const { return centred_; }

  // The dialogs the tabs open: `row` picks the record to edit, -1 adds one. They are open (window
  // modal) and delete themselves when closed.
  PrinterFormDialog* openPrinterForm(int row = -1);
  MaterialDialog* openMaterialDialog(int row = -1);
  HardwarePresetDialog* openHardwarePresetDialog(int row = -1);
  ConsumableDialog* openConsumableDialog(int row = -1);
  // Removes the record at `row` of a card tab at once, without asking.
  void removeAt(int tab, int row);

 public slots:
  void reload();

 signals:
  // The materials as read by each load, for the spool tab.
  void materialsLoaded(const QList<plivan::MaterialEntity>& materials);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void showLists();
  void openEditor(int tab, int row);
  void placeTabBar(int width);

  AppServices& services_;
  ProfilesController* controller_;
  QLabel* title_ = nullptr;
  QTabBar* tabs_ = nullptr;
  QHBoxLayout* tabRow_ = nullptr;
  QStackedWidget* pages_ = nullptr;
  QWidget* spoolTab_ = nullptr;
  std::array<ProfileTab*, 5> cardTabs_{};
  bool centred_ = true;
};

}  // namespace plivan
