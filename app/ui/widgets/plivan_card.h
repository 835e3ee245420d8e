#pragma once

#include <QFrame>
#include <QString>
#include <QWidget>

class QLabel;
class QVBoxLayout;
class QHBoxLayout;

namespace plivan {

class PlivanIcon;

// A white panel with a light border and rounded corners; an optional title row (teal icon, title,
// subtitle, trailing control) sits above the content. Without a title only the content shows.
class PlivanCard : public QWidget {
  Q_OBJECT

 public:
  explicit PlivanCard(const QString& title = {}, const QString& iconName = {}, const QString& subtitle = {},
                      QWidget* parent = nullptr);

  void setTitle(const QString& title);
  void setIconName(const QString& iconName);
  void setSubtitle(const QString& subtitle);
  // The control at the right of the title row; the card takes ownership.
  void setTrailing(QWidget* trailing);
  // Adds a widget or lays out the content; the card takes ownership.
  void addContent(QWidget* widget);
  QVBoxLayout* contentLayout() const { return content_; }
  void setPadding(int padding);
  void setOuterMargin(int margin);

  QString title() const;
  QString subtitle() const;
  bool hasHeader() const;
  QFrame* panel() const { return panel_; }

 private:
  void refreshHeader();

  QFrame* panel_;
  QWidget* header_;
  QHBoxLayout* headerRow_;
  PlivanIcon* icon_;
  QLabel* title_;
  QLabel* subtitle_;
  QWidget* trailing_ = nullptr;
  QVBoxLayout* inner_;
  QVBoxLayout* content_;
  QVBoxLayout* outer_;
};

}  // namespace plivan
