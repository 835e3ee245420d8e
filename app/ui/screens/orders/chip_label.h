#pragma once

#include <QColor>
#include <QLabel>

namespace plivan {

// A short label on a rounded tint of its colour (status, payment, number and badge chips). Painted
// by hand: a style sheet per chip makes a list of them slow to build.
class ChipLabel : public QLabel {
  Q_OBJECT

 public:
  ChipLabel(const QString& text, const QColor& color, QWidget* parent = nullptr);

  QColor color() const { return color_; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor color_;
};

}  // namespace plivan
