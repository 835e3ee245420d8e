#include "ui/screens/main/plivan_app.h"

#include <QVBoxLayout>

namespace plivan {

PlivanApp::PlivanApp(MainLayout::UpdateCheck updateCheck, QWidget* parent)
    : QWidget(parent), layout_(new MainLayout(this, nullptr, std::move(updateCheck))) {
  setWindowTitle(QStringLiteral("Plivan"));
  setObjectName(QStringLiteral("plivanWindow"));
  setMinimumSize(360, 480);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(layout_);
  placeScreens();
  move(kDefaultX, kDefaultY);
  resize(kDefaultWidth, kDefaultHeight);
}

void PlivanApp::placeScreens() {
  // Screens that exist are placed here; the others keep their "coming soon" page.
}

}  // namespace plivan
