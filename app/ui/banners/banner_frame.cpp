/*
 * A framed banner with an icon beside a body column and an action row, switching between a wide
 * and a stacked arrangement as its width crosses stackBelowWidth. resizeEvent tracks the crossing
 * in stacked_, and applyStacking rearranges the nested box layouts and the buttons' full-width
 * flag; the constructor calls it once so the layouts match stacked_ from the start. Callers refill
 * the banner through clearBody, clearActions and addAction.
 */
#include "ui/banners/banner_frame.h"

#include "ui/widgets/plivan_button.h"
#include "ui/widgets/plivan_icon.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLayoutItem>
#include <QResizeEvent>

namespace plivan {

namespace {

// Empties a layout recursively: widgets are hidden at once and handed to deleteLater, which defers
// their deletion to the event loop; nested layouts are emptied before their item is freed.
void clearLayout(QLayout* layout) {
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (QWidget* widget = item->widget()) {
      widget->hide();
      widget->deleteLater();
    }
    if (QLayout* child = item->layout()) clearLayout(child);
    delete item;
  }
}

}  // namespace

QLabel* BannerFrame::textLabel(const QString& text, const QFont& font, const QColor& color) {
  auto* result = new QLabel(text);
  result->setFont(font);
  result->setWordWrap(true);
  result->setStyleSheet(
      QStringLiteral("color: %1; background: transparent; border: none;").arg(color.name()));
  return result;
}

BannerFrame::BannerFrame(int stackBelowWidth, ActionPlace place, QWidget* parent)
    : QFrame(parent),
      stackBelowWidth_(stackBelowWidth),
      place_(place),
      icon_(new PlivanIcon({}, 24, QColor(PlivanIcon::kDefaultColor), this)),
      main_(new QBoxLayout(QBoxLayout::LeftToRight)),
      body_(new QVBoxLayout()),
      actions_(new QBoxLayout(QBoxLayout::LeftToRight)) {
  setObjectName(QStringLiteral("serviceBanner"));
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
  auto* row = new QHBoxLayout(this);
  // The width decides the arrangement, so the wide arrangement must not dictate a minimum width.
  row->setSizeConstraint(QLayout::SetNoConstraint);
  row->setContentsMargins(16, 14, 16, 14);
  row->setSpacing(14);
  row->addWidget(icon_, 0, Qt::AlignTop);
  row->addLayout(main_, 1);
  main_->setSpacing(12);
  body_->setSpacing(4);
  actions_->setSpacing(8);
  main_->addLayout(body_, 1);
  main_->addLayout(actions_);
  applyStacking();
}

void BannerFrame::setAccent(const QColor& border, const QColor& background) {
  setStyleSheet(QStringLiteral("QFrame#serviceBanner { background: %1; border: 1px solid %2;"
                               " border-left: 4px solid %2; border-radius: 10px; }")
                    .arg(background.name(), border.name()));
}

void BannerFrame::setIconName(const QString& name, const QColor& color) {
  icon_->setName(name);
  icon_->setColor(color);
}

PlivanButton* BannerFrame::addAction(const QString& text, PlivanButtonType type, std::function<void()> action,
                                     const QString& iconName) {
  auto* button = new PlivanButton(text, type, iconName, this);
  button->setAction(std::move(action));
  // A new button takes the current arrangement's width rule; later switches reach it through
  // applyStacking.
  button->setFullWidth(stacked_);
  actions_->addWidget(button);
  return button;
}

void BannerFrame::clearBody() {
  clearLayout(body_);
}

void BannerFrame::clearActions() {
  clearLayout(actions_);
}

void BannerFrame::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  // Only a crossing re-arranges: with stackBelowWidth 600, a resize from 650 to 620 returns early,
  // while one from 620 to 580 stacks.
  const bool stacked = event->size().width() < stackBelowWidth_;
  if (stacked == stacked_) return;
  stacked_ = stacked;
  applyStacking();
}

void BannerFrame::applyStacking() {
  // Actions sit beside the text only when wide and placed besideText; otherwise body and actions
  // stack vertically.
  const bool beside = !stacked_ && place_ == ActionPlace::besideText;
  main_->setDirection(beside ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
  actions_->setDirection(stacked_ ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
  // Right alignment applies only when wide; stacked, the default alignment lets full-width buttons
  // span the row.
  main_->setAlignment(actions_, stacked_ ? Qt::Alignment() : Qt::AlignRight | Qt::AlignVCenter);
  for (int i = 0; i < actions_->count(); ++i) {
    if (auto* button = qobject_cast<PlivanButton*>(actions_->itemAt(i)->widget()))
      button->setFullWidth(stacked_);
  }
}

}  // namespace plivan
