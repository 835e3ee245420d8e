#pragma once

#include <QWidget>

namespace plivan {

// The dimmed layer shown while files are dragged over the calculator. It takes no clicks.
class DropOverlay : public QWidget {
  Q_OBJECT

 public:
  explicit DropOverlay(QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace plivan
