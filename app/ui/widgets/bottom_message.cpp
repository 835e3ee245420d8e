#include "ui/widgets/bottom_message.h"

#include "ui/theme/app_theme.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace plivan {

namespace {
const char* const kObjectName = "plivanBottomMessage";
constexpr int kBottomGap = 24;
constexpr int kMaxWidth = 560;
}  // namespace

BottomMessage::BottomMessage(QWidget* window, const QString& text, Kind kind)
    : QLabel(text, window), kind_(kind) {
  setObjectName(QLatin1String(kObjectName));
  setWordWrap(true);
  setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setStyleSheet(
      QStringLiteral("QLabel#%1 { background: %2; color: white; border-radius: 10px; padding: 12px 18px;"
                     " font-size: 14px; font-weight: 600; }")
          .arg(QLatin1String(kObjectName), colorFor(kind).name()));
  auto* shadow = new QGraphicsDropShadowEffect(this);
  shadow->setBlurRadius(18);
  shadow->setOffset(0, 4);
  shadow->setColor(QColor(0, 0, 0, 60));
  setGraphicsEffect(shadow);
  window->installEventFilter(this);
}

QColor BottomMessage::colorFor(Kind kind) {
  switch (kind) {
    case Kind::error:
      return AppTheme::error();
    case Kind::success:
      return AppTheme::success();
    case Kind::warning:
      return AppTheme::warning();
  }
  return AppTheme::error();
}

BottomMessage* BottomMessage::current(QWidget* anyWidget) {
  if (anyWidget == nullptr) return nullptr;
  return anyWidget->window()->findChild<BottomMessage*>(QLatin1String(kObjectName),
                                                        Qt::FindDirectChildrenOnly);
}

BottomMessage* BottomMessage::show(QWidget* anyWidget, const QString& text, Kind kind, int durationMs) {
  if (anyWidget == nullptr) return nullptr;
  QWidget* window = anyWidget->window();
  if (BottomMessage* old = current(window)) {
    old->setObjectName(QString());
    old->hide();
    old->deleteLater();
  }
  auto* message = new BottomMessage(window, text, kind);
  message->place();
  message->QLabel::show();
  message->raise();
  QTimer::singleShot(durationMs, message, [message = QPointer<BottomMessage>(message)] {
    if (message) message->deleteLater();
  });
  return message;
}

BottomMessage* BottomMessage::showError(QWidget* anyWidget, const QString& text, int durationMs) {
  return show(anyWidget, text, Kind::error, durationMs);
}
BottomMessage* BottomMessage::showSuccess(QWidget* anyWidget, const QString& text, int durationMs) {
  return show(anyWidget, text, Kind::success, durationMs);
}
BottomMessage* BottomMessage::showWarning(QWidget* anyWidget, const QString& text, int durationMs) {
  return show(anyWidget, text, Kind::warning, durationMs);
}

void BottomMessage::place() {
  QWidget* window = parentWidget();
  const int width = std::min(kMaxWidth, window->width() - 32);
  setFixedWidth(std::max(120, width));
  adjustSize();
  move((window->width() - this->width()) / 2, window->height() - height() - kBottomGap);
}

bool BottomMessage::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) place();
  return QLabel::eventFilter(watched, event);
}

}  // namespace plivan
