#pragma once

#include <QLabel>
#include <QString>

namespace plivan {

// The short message at the bottom of the window: red for failures, green for success, amber for
// warnings; 4 seconds unless the caller says otherwise. A new message replaces the shown one.
class BottomMessage : public QLabel {
  Q_OBJECT

 public:
  enum class Kind { error, success, warning };
  static constexpr int kDefaultMs = 4000;

  // Shows the message in the window of `anyWidget`; returns it (owned by that window).
  static BottomMessage* show(QWidget* anyWidget, const QString& text, Kind kind, int durationMs = kDefaultMs);
  static BottomMessage* showError(QWidget* anyWidget, const QString& text, int durationMs = kDefaultMs);
  static BottomMessage* showSuccess(QWidget* anyWidget, const QString& text, int durationMs = kDefaultMs);
  static BottomMessage* showWarning(QWidget* anyWidget, const QString& text, int durationMs = kDefaultMs);
  // The message shown in the window of `anyWidget` right now, or null.
  static BottomMessage* current(QWidget* anyWidget);

  Kind kind() const { return kind_; }
  static QColor colorFor(Kind kind);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  BottomMessage(QWidget* window, const QString& text, Kind kind);
  void place();

  Kind kind_;
};

}  // namespace plivan
