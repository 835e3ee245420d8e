#pragma once

#include <QIcon>
#include <QPushButton>
#include <QString>
#include <QTimer>

#include <functional>

namespace plivan {

enum class PlivanButtonType { primary, secondary, danger };

// The house button: 44 px high, three kinds, an optional 16-px icon in the label colour, and a busy
// state that shows a spinner in place of the icon and ignores presses.
class PlivanButton : public QPushButton {
  Q_OBJECT

 public:
  explicit PlivanButton(const QString& text, PlivanButtonType type = PlivanButtonType::primary,
                        const QString& iconName = {}, QWidget* parent = nullptr);

  void setType(PlivanButtonType type);
  PlivanButtonType type() const { return type_; }
  void setIconName(const QString& iconName);
  QString iconName() const { return iconName_; }
  // A standard (non house-set) icon; it is drawn in the label colour like the house icons.
  void setStandardIcon(const QIcon& icon);
  void setFullWidth(bool fullWidth);
  bool isFullWidth() const { return fullWidth_; }
  void setBusy(bool busy);
  bool isBusy() const { return busy_; }
  // Drawn as disabled while its action cannot be done, yet still pressable so that a press can
  // say why; `reason` becomes the tooltip and the accessible description. Empty: available.
  void setUnavailable(const QString& reason);
  bool isUnavailable() const { return !unavailableReason_.isEmpty(); }
  // Runs on every accepted press; a busy button does not run it.
  void setAction(std::function<void()> action);

  QColor labelColor() const;

 signals:
  void triggered();

 protected:
  bool hitButton(const QPoint& pos) const override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void onClicked();
  void refreshIcon();
  QPixmap spinnerFrame() const;

  PlivanButtonType type_;
  QString iconName_;
  QIcon standardIcon_;
  bool fullWidth_ = false;
  bool busy_ = false;
  QString unavailableReason_;
  int spinnerAngle_ = 0;
  QTimer spinnerTimer_;
  std::function<void()> action_;
};

}  // namespace plivan
