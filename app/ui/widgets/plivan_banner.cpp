/*
 * Builds a tinted, bordered frame holding an icon, a title and message column, a row of action
 * buttons and a close cross that starts hidden. The setters hide the parts they leave empty, and
 * the banner itself starts hidden until its owner shows it. The accent colour drives both the icon
 * and the frame's style sheet, which applyAccent() rebuilds whenever the accent changes.
 */
#include "ui/widgets/plivan_banner.h"

#include "ui/theme/app_theme.h"
#include "ui/widgets/plivan_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLayoutItem>
#include <QToolButton>
#include <QVBoxLayout>

namespace plivan {

PlivanBanner::PlivanBanner(const QColor& accent, const QString& iconName, QWidget* parent)
    : QFrame(parent),
      accent_(accent),
      icon_(new PlivanIcon(iconName, 22, accent, this)),
      title_(new QLabel(this)),
      message_(new QLabel(this)),
      actions_(new QHBoxLayout()),
      close_(new QToolButton(this)) {
  setObjectName(QStringLiteral("plivanBanner"));
  // Vertically the frame never grows taller than its contents need.
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(16, 12, 12, 12);
  row->setSpacing(14);
  row->addWidget(icon_, 0, Qt::AlignVCenter);
  auto* texts = new QVBoxLayout();
  texts->setSpacing(2);
  title_->setFont(AppTheme::titleFont(15, QFont::Bold));
  title_->setWordWrap(true);
  message_->setWordWrap(true);
  message_->setStyleSheet(QStringLiteral("color: #3E4C59; font-size: 13px;"));
  texts->addWidget(title_);
  texts->addWidget(message_);
  row->addLayout(texts, 1);
  actions_->setSpacing(8);
  // actions_ was created without a parent; adding it here gives it to the row.
  row->addLayout(actions_);
  close_->setIcon(PlivanIcon::icon(QStringLiteral("kapat"), 18, AppTheme::textMuted()));
  close_->setAutoRaise(true);
  close_->setCursor(Qt::PointingHandCursor);
  close_->setToolTip(QStringLiteral("Kapat"));
  close_->setStyleSheet(
      QStringLiteral("QToolButton { border: none; padding: 6px; border-radius: 6px; }"
                     "QToolButton:hover { background: rgba(0,0,0,0.06); }"));
  // The cross stays hidden until setClosable() gives it something to run.
  close_->hide();
  row->addWidget(close_, 0, Qt::AlignTop);
  // The cross only calls the owner's callback; the banner does not hide itself.
  connect(close_, &QToolButton::clicked, this, [this] {
    if (onClose_) onClose_();
  });
  applyAccent();
  // A new banner is hidden until its owner shows it.
  hide();
}

void PlivanBanner::setAccent(const QColor& accent) {
  accent_ = accent;
  icon_->setColor(accent);
  applyAccent();
}

void PlivanBanner::setIconName(const QString& iconName) {
  icon_->setName(iconName);
  // A name that yields no image hides the icon instead of leaving an empty gap.
  icon_->setVisible(icon_->hasImage());
}

void PlivanBanner::setTitle(const QString& title) {
  title_->setText(title);
  // An empty title or message hides its label, so no blank line remains in the column.
  title_->setVisible(!title.isEmpty());
}

void PlivanBanner::setMessage(const QString& message) {
  message_->setText(message);
  message_->setVisible(!message.isEmpty());
}

QString PlivanBanner::title() const {
  return title_->text();
}
QString PlivanBanner::message() const {
  return message_->text();
}

PlivanButton* PlivanBanner::addAction(const QString& text, PlivanButtonType type,
                                      std::function<void()> action, const QString& iconName) {
  // Buttons line up from left to right in the order they were added, to the right of the texts.
  auto* button = new PlivanButton(text, type, iconName, this);
  button->setAction(std::move(action));
  actions_->addWidget(button, 0, Qt::AlignVCenter);
  return button;
}

void PlivanBanner::clearActions() {
  // takeAt(0) returns null once the row is empty, which ends the loop.
  while (QLayoutItem* item = actions_->takeAt(0)) {
    // Deletion is deferred to the event loop, so an action can clear the row while its own
    // button's click is still being handled.
    if (QWidget* widget = item->widget()) widget->deleteLater();
    delete item;
  }
}

void PlivanBanner::setClosable(std::function<void()> onClose) {
  onClose_ = std::move(onClose);
  // An empty function hides the cross again.
  close_->setVisible(static_cast<bool>(onClose_));
}

void PlivanBanner::applyAccent() {
  // The background is the accent at alpha 20 of 255. With the default accent this gives
  // rgba(15,118,110,20) and a #0f766e border, 4 px wide on the left.
  QColor tint = accent_;
  tint.setAlpha(20);
  // The object-name selector keeps the rule from reaching QFrame children inside the banner.
  setStyleSheet(QStringLiteral("QFrame#plivanBanner { background: rgba(%1,%2,%3,%4); border: 1px solid %5;"
                               " border-left: 4px solid %5; border-radius: 10px; }")
                    .arg(tint.red())
                    .arg(tint.green())
                    .arg(tint.blue())
                    .arg(tint.alpha())
                    .arg(accent_.name()));
}

}  // namespace plivan
