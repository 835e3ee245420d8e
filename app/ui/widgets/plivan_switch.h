#pragma once

#include <QAbstractButton>
#include <QString>
#include <QWidget>

class QLabel;

namespace plivan {

// The track and knob of a switch: teal when on, grey when off.
class PlivanSwitchTrack : public QAbstractButton {
  Q_OBJECT

 public:
  explicit PlivanSwitchTrack(QWidget* parent = nullptr);
  QSize sizeHint() const override { return {44, 24}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// A switch with an optional title and subtitle to its left. Clicking the caption toggles it too.
class PlivanSwitch : public QWidget {
  Q_OBJECT

 public:
  explicit PlivanSwitch(const QString& title = {}, const QString& subtitle = {}, bool value = false,
                        QWidget* parent = nullptr);

  bool value() const;
  // Changes the shown value without reporting it (the owner already knows).
  void setValue(bool value);
  void setTitle(const QString& title);
  void setSubtitle(const QString& subtitle);
  PlivanSwitchTrack* track() const { return track_; }

 signals:
  // Reports a change made by the user.
  void changed(bool value);

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QLabel* title_;
  QLabel* subtitle_;
  PlivanSwitchTrack* track_;
};

}  // namespace plivan
