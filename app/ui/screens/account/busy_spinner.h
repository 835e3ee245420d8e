#pragma once

#include <QTimer>
#include <QWidget>

namespace plivan {

// A small turning arc that says "working"; it turns only while it is shown.
class BusySpinner : public QWidget {
  Q_OBJECT

 public:
  explicit BusySpinner(int size = 18, QWidget* parent = nullptr);
  QSize sizeHint() const override { return {size_, size_}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  int size_;
  int angle_ = 0;
  QTimer timer_;
};

}  // namespace plivan
