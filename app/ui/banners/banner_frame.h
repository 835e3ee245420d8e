#pragma once

#include <QColor>
#include <QFrame>
#include <QString>

#include <functional>

class QBoxLayout;
class QLabel;
class QVBoxLayout;

namespace plivan {

class PlivanButton;
class PlivanIcon;
enum class PlivanButtonType;

// The frame both service banners share: tinted background and coloured border, an icon and a
// column of texts, and an action area. The actions stand right of the texts (or in a right-aligned
// row under them); below a width threshold they stack under the texts at full width.
class BannerFrame : public QFrame {
  Q_OBJECT

 public:
  enum class ActionPlace { besideText, belowText };

  BannerFrame(int stackBelowWidth, ActionPlace place, QWidget* parent = nullptr);

  void setAccent(const QColor& border, const QColor& background);
  void setIconName(const QString& name, const QColor& color);
  // The column of texts and boxes right of the icon.
  QVBoxLayout* body() const { return body_; }
  PlivanButton* addAction(const QString& text, PlivanButtonType type, std::function<void()> action,
                          const QString& iconName = {});
  void clearBody();
  void clearActions();
  bool isStacked() const { return stacked_; }

  // A wrapping text in the banner's colours, on the frame's own background.
  static QLabel* textLabel(const QString& text, const QFont& font, const QColor& color);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void applyStacking();

  int stackBelowWidth_;
  ActionPlace place_;
  bool stacked_ = false;
  PlivanIcon* icon_;
  QBoxLayout* main_;
  QVBoxLayout* body_;
  QBoxLayout* actions_;
};

}  // namespace plivan
