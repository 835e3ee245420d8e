#pragma once

#include <QDialog>
#include <QString>

#include <functional>

#include "ui/widgets/plivan_button.h"

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace plivan {

class PlivanIcon;

// The house dialog: icon and title on top, a body (text or any widgets), buttons at the bottom
// right. A non-dismissible dialog can only be left through one of its buttons (Escape and the
// window's close button do nothing), like a barrier that ignores clicks beside it.
class PlivanDialog : public QDialog {
  Q_OBJECT

 public:
  explicit PlivanDialog(const QString& title, const QString& iconName = {}, QWidget* parent = nullptr);

  void setIconColor(const QColor& color);
  void setMessage(const QString& message);
  QString message() const;
  QString title() const;
  // The body below the message; add widgets or layouts to it.
  QVBoxLayout* bodyLayout() const { return body_; }
  // A button that closes the dialog with `result` (QDialog::Accepted / Rejected or a value of
  // the caller's own).
  PlivanButton* addButton(const QString& text, PlivanButtonType type, int result,
                          const QString& iconName = {});
  // A button that runs `action` and leaves the dialog open.
  PlivanButton* addActionButton(const QString& text, PlivanButtonType type, std::function<void()> action,
                                const QString& iconName = {});
  void setDismissible(bool dismissible) { dismissible_ = dismissible; }
  bool isDismissible() const { return dismissible_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  PlivanIcon* icon_;
  QLabel* title_;
  QLabel* message_;
  QVBoxLayout* body_;
  QHBoxLayout* buttons_;
  bool dismissible_ = true;
  bool closingByButton_ = false;
};

}  // namespace plivan
