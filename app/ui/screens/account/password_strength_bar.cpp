/*
 * Shows how strong a password is as a thin coloured bar, a rating label and, for short passwords,
 * a character count. setPassword maps the three levels from AccountCrypto::checkStrength to a
 * text, a theme colour and a fill fraction. It stores the colour and fraction and asks the inner
 * bar to repaint. The event filter then paints that bar: a border-coloured track with the filled
 * share drawn on top. The whole widget hides itself whenever the password is empty.
 */
#include "ui/screens/account/password_strength_bar.h"

#include "core/account/account_crypto.h"
#include "ui/screens/account/account_card_controller.h"
#include "ui/theme/app_theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace plivan {

PasswordStrengthBar::PasswordStrengthBar(QWidget* parent)
    : QWidget(parent), bar_(new QWidget(this)), rating_(new QLabel(this)), length_(new QLabel(this)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  bar_->setFixedHeight(4);
  // Paint events of bar_ are routed to this object's eventFilter, which draws the track and fill
  // in place of bar_'s own painting.
  bar_->installEventFilter(this);
  column->addWidget(bar_);
  auto* row = new QHBoxLayout();
  row->setContentsMargins(0, 0, 0, 0);
  rating_->setFont(AppTheme::bodyFont(12, QFont::DemiBold));
  length_->setFont(AppTheme::bodyFont(12));
  length_->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::textMuted().name()));
  row->addWidget(rating_, 1);
  row->addWidget(length_, 0, Qt::AlignRight);
  column->addLayout(row);
  // Stays hidden until setPassword receives a non-empty password.
  setVisible(false);
}

void PasswordStrengthBar::setPassword(const QString& password) {
  if (password.isEmpty()) {
    setVisible(false);
    rating_->clear();
    length_->clear();
    // Only the fraction is reset; color_ keeps the last rating's colour until the next non-empty
    // password.
    fraction_ = 0;
    return;
  }
  QString rating;
  switch (AccountCrypto::checkStrength(password)) {
    case PasswordStrength::weak:
      rating = QStringLiteral("Zayıf (en az 10 karakter)");
      color_ = AppTheme::error();
      fraction_ = 1.0 / 3.0;
      break;
    case PasswordStrength::medium:
      rating = QStringLiteral("Orta (büyük/küçük harf, rakam)");
      color_ = AppTheme::warning();
      fraction_ = 2.0 / 3.0;
      break;
    case PasswordStrength::strong:
      rating = QStringLiteral("Güçlü şifre");
      color_ = AppTheme::success();
      fraction_ = 1.0;
      break;
  }
  rating_->setText(QStringLiteral("Şifre Gücü: ") + rating);
  rating_->setStyleSheet(QStringLiteral("color: %1;").arg(color_.name()));
  // A password is short while it has fewer characters than the controller's minimum. For example,
  // 7 characters show "7/10 karakter". Once the minimum is reached, the text is cleared and the
  // label hidden.
  const bool short_ = password.size() < AccountCardController::kMinimumPasswordLength;
  length_->setText(short_ ? QString::number(password.size()) + QStringLiteral("/10 karakter") : QString());
  length_->setVisible(short_);
  setVisible(true);
  // The labels repaint themselves when their text changes, but bar_ only learns of the new
  // fraction and colour through this update.
  bar_->update();
}

QString PasswordStrengthBar::ratingText() const {
  return rating_->text();
}

QString PasswordStrengthBar::lengthText() const {
  return length_->text();
}

bool PasswordStrengthBar::eventFilter(QObject* watched, QEvent* event) {
  if (watched == bar_ && event->type() == QEvent::Paint) {
    QPainter painter(bar_);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppTheme::border());
    painter.drawRoundedRect(bar_->rect(), 2, 2);
    QRectF filled = bar_->rect();
    // The fill is the stored share of the full width. A 300 px bar rated medium (2/3) fills 200
    // px.
    filled.setWidth(filled.width() * fraction_);
    painter.setBrush(color_);
    painter.drawRoundedRect(filled, 2, 2);
    // Returning true consumes the paint event so bar_ does not also paint itself; every other
    // event goes on to the base filter.
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace plivan
