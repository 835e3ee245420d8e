/*
 * Card titled "Girdi Uyarısı" that holds one word-wrapped label in the theme's error color and
 * bold body font; setMessage replaces the label's text.
 */
#include "ui/screens/calculator/error_card.h"

#include "ui/theme/app_theme.h"

#include <QLabel>

namespace plivan {

ErrorCard::ErrorCard(QWidget* parent)
    : PlivanCard(QStringLiteral("Girdi Uyarısı"), QStringLiteral("uyari"), {}, parent), message_(new QLabel) {
  setObjectName(QStringLiteral("errorCard"));
  message_->setObjectName(QStringLiteral("errorMessage"));
  message_->setWordWrap(true);
  message_->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::error().name()));
  message_->setFont(AppTheme::bodyFont(14, QFont::DemiBold));
  addContent(message_);
}

void ErrorCard::setMessage(const QString& message) {
  message_->setText(message);
}

}  // namespace plivan
