#pragma once

#include <QWidget>

#include "ui/screens/main/main_layout.h"

namespace plivan {

struct AppServices;

// The program's window: title "Plivan", the light theme and the main layout as its home. It hands
// each screen and banner the program's objects it works with.
class PlivanApp : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kDefaultWidth = 1280;
  static constexpr int kDefaultHeight = 720;
  static constexpr int kDefaultX = 10;
  static constexpr int kDefaultY = 10;

  // `updateCheck` replaces the after-first-frame check of the update service (none for offscreen
  // pictures).
  explicit PlivanApp(AppServices& services, MainLayout::UpdateCheck updateCheck = {},
                     QWidget* parent = nullptr);

  MainLayout* mainLayout() const { return layout_; }

 private:
  void placeScreens();

  AppServices& services_;
  MainLayout* layout_;
};

}  // namespace plivan
