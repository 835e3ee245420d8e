#pragma once

#include <QColor>
#include <QFrame>
#include <QString>

#include <functional>

#include "ui/widgets/plivan_button.h"

class QHBoxLayout;
class QLabel;
class QToolButton;

namespace plivan {

class PlivanIcon;

// The house banner above a screen: a tinted frame with a coloured border, an icon, a title, a
// message, action buttons and an optional close cross. Hidden it takes no space, so an empty
// banner slot costs nothing in the layout.
class PlivanBanner : public QFrame {
  Q_OBJECT

 public:
  explicit PlivanBanner(const QColor& accent = QColor(0x0F, 0x76, 0x6E), const QString& iconName = {},
                        QWidget* parent = nullptr);

  void setAccent(const QColor& accent);
  void setIconName(const QString& iconName);
  void setTitle(const QString& title);
  void setMessage(const QString& message);
  QString title() const;
  QString message() const;
  PlivanButton* addAction(const QString& text, PlivanButtonType type, std::function<void()> action,
                          const QString& iconName = {});
  // Removes the action buttons, e.g. before showing the banner for another subject.
  void clearActions();
  // Shows a close cross that runs `onClose` (the owner decides whether the banner hides).
  void setClosable(std::function<void()> onClose);

 private:
  void applyAccent();

  QColor accent_;
  PlivanIcon* icon_;
  QLabel* title_;
  QLabel* message_;
  QHBoxLayout* actions_;
  QToolButton* close_;
  std::function<void()> onClose_;
};

}  // namespace plivan
