#pragma once

#include <QWidget>

#include "ui/screens/main/main_layout.h"

namespace plivan {

// The program's window: title "Plivan", the light theme and the main layout as its home.
class PlivanApp : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kDefaultWidth = 1280;
  static constexpr int kDefaultHeight = 720;
  static constexpr int kDefaultX = 10;
  static constexpr int kDefaultY = 10;

  // `updateCheck` replaces the after-first-frame update check (none for offscreen pictures).
  explicit PlivanApp(MainLayout::UpdateCheck updateCheck = {}, QWidget* parent = nullptr);

  MainLayout* mainLayout() const { return layout_; }

 private:
  void placeScreens();

  MainLayout* layout_;
};

}  // namespace plivan
