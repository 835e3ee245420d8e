/*
 * Builds a modal dialog with a header of icon and title, an optional selectable message, a body
 * layout and a right-aligned button row. addButton() adds buttons that close the dialog with a
 * given result, while addActionButton() adds buttons that only run their action. When the dialog
 * is not dismissible, Escape and the window's close button are refused, but a closing button still
 * goes through because it sets closingByButton_ around done().
 */
#include "ui/widgets/plivan_dialog.h"

#include "ui/theme/app_theme.h"
#include "ui/widgets/plivan_icon.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace plivan {

PlivanDialog::PlivanDialog(const QString& title, const QString& iconName, QWidget* parent)
    : QDialog(parent),
      icon_(new PlivanIcon(iconName, 22, AppTheme::primary(), this)),
      title_(new QLabel(title, this)),
      message_(new QLabel(this)),
      body_(new QVBoxLayout()),
      buttons_(new QHBoxLayout()) {
  setWindowTitle(title);
  setModal(true);
  setObjectName(QStringLiteral("plivanDialog"));
  setStyleSheet(QStringLiteral("QDialog#plivanDialog { background: white; }"));
  setMinimumWidth(420);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 22, 24, 20);
  column->setSpacing(14);
  auto* header = new QHBoxLayout();
  header->setSpacing(10);
  // A name that yields no image hides the icon, leaving the title at the left edge.
  icon_->setVisible(icon_->hasImage());
  header->addWidget(icon_, 0, Qt::AlignVCenter);
  title_->setFont(AppTheme::titleFont(18, QFont::Bold));
  title_->setWordWrap(true);
  header->addWidget(title_, 1);
  column->addLayout(header);

  message_->setWordWrap(true);
  // The message can be selected and copied with the mouse.
  message_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  message_->setStyleSheet(QStringLiteral("color: #3E4C59; font-size: 14px;"));
  message_->hide();
  column->addWidget(message_);
  body_->setSpacing(10);
  column->addLayout(body_);
  // The stretch keeps spare height between the body and the buttons, so the buttons stay at the
  // bottom.
  column->addStretch(1);
  buttons_->setSpacing(10);
  // The leading stretch pushes the buttons to the right, in the order they were added.
  buttons_->addStretch(1);
  column->addSpacing(6);
  column->addLayout(buttons_);
}

void PlivanDialog::setIconColor(const QColor& color) {
  icon_->setColor(color);
}

void PlivanDialog::setMessage(const QString& message) {
  message_->setText(message);
  message_->setVisible(!message.isEmpty());
}

QString PlivanDialog::message() const {
  return message_->text();
}
QString PlivanDialog::title() const {
  return title_->text();
}

PlivanButton* PlivanDialog::addButton(const QString& text, PlivanButtonType type, int result,
                                      const QString& iconName) {
  auto* button = new PlivanButton(text, type, iconName, this);
  button->setAction([this, result] {
    // The flag is up only while done() runs, so closeEvent() lets through any close that done()
    // causes, even when the dialog is not dismissible.
    closingByButton_ = true;
    done(result);
    closingByButton_ = false;
  });
  // A primary button becomes the default and answers Enter; with several primaries, the last one
  // added is the default.
  if (type == PlivanButtonType::primary) button->setDefault(true);
  buttons_->addWidget(button);
  return button;
}

PlivanButton* PlivanDialog::addActionButton(const QString& text, PlivanButtonType type,
                                            std::function<void()> action, const QString& iconName) {
  // This button does not close the dialog; its action decides whether to call done().
  auto* button = new PlivanButton(text, type, iconName, this);
  button->setAction(std::move(action));
  buttons_->addWidget(button);
  return button;
}

void PlivanDialog::keyPressEvent(QKeyEvent* event) {
  // Escape does nothing when the dialog is not dismissible; otherwise QDialog handles it as a
  // rejection.
  if (event->key() == Qt::Key_Escape && !dismissible_) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void PlivanDialog::closeEvent(QCloseEvent* event) {
  // The window's close button is refused unless the dialog is dismissible or a button is closing
  // it.
  if (!dismissible_ && !closingByButton_) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

}  // namespace plivan
