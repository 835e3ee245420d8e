/*
 * Builds the placeholder page of a destination that has no screen of its own. A heading row holds
 * the destination's icon and title, and a card below it holds an illustration, "<title>
 * hazırlanıyor" and the shared kMessage text. The constructor does all the work; afterwards only
 * the title is read back.
 */
#include "ui/screens/main/coming_soon_page.h"

#include "ui/theme/app_theme.h"
#include "ui/widgets/plivan_card.h"
#include "ui/widgets/plivan_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSvgWidget>
#include <QVBoxLayout>

namespace plivan {

ComingSoonPage::ComingSoonPage(const QString& title, const QString& iconName, QWidget* parent)
    : QWidget(parent), title_(title) {
  // The object name lets the application stylesheet reach the page. WA_StyledBackground makes a
  // plain QWidget subclass paint its stylesheet background.
  setObjectName(QStringLiteral("plivanPage"));
  setAttribute(Qt::WA_StyledBackground);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(32, 28, 32, 28);
  column->setSpacing(20);

  auto* heading = new QHBoxLayout();
  heading->setSpacing(12);
  auto* icon = new PlivanIcon(iconName, 26, AppTheme::primary(), this);
  // The icon is hidden when its name yields no image, so no empty space sits before the title.
  icon->setVisible(icon->hasImage());
  heading->addWidget(icon);
  auto* titleLabel = new QLabel(title, this);
  titleLabel->setObjectName(QStringLiteral("plivanPageTitle"));
  heading->addWidget(titleLabel, 1);
  column->addLayout(heading);

  // The card and its labels get no parent here; the layouts they are added to give them this page
  // as owner.
  auto* card = new PlivanCard();
  auto* body = new QVBoxLayout();
  body->setSpacing(14);
  body->setContentsMargins(24, 36, 24, 36);
  auto* art = new QSvgWidget(QStringLiteral(":/assets/plivan/illustrasyonlar/yakinda.svg"));
  art->setFixedSize(240, 180);
  body->addWidget(art, 0, Qt::AlignHCenter);
  auto* headline = new QLabel(title + QStringLiteral(" hazırlanıyor"));
  headline->setFont(AppTheme::titleFont(20, QFont::Bold));
  headline->setAlignment(Qt::AlignCenter);
  body->addWidget(headline);
  auto* message = new QLabel(kMessage);
  // The object name lets the message label be found by name.
  message->setObjectName(QStringLiteral("comingSoonMessage"));
  message->setAlignment(Qt::AlignCenter);
  message->setWordWrap(true);
  message->setStyleSheet(QStringLiteral("color: #616E7C; font-size: 15px;"));
  body->addWidget(message);
  card->contentLayout()->addLayout(body);
  column->addWidget(card);
  column->addStretch(1);
}

}  // namespace plivan
