/*
 * Builds the account destination: a title, the account card and an optional sync card stacked in
 * one column inside a frameless scroll area that never scrolls sideways. The column's margins and
 * the title's font size follow the screen's width; applyWidth sets them once at construction and
 * again after every resize.
 */
#include "ui/screens/account/account_screen.h"

#include "core/app_services.h"
#include "ui/screens/account/account_card.h"
#include "ui/theme/app_theme.h"

#include <QLabel>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace plivan {

AccountScreen::AccountScreen(AppServices& services, AccountManager& account, QWidget* syncCard,
                             QWidget* parent)
    : QWidget(parent),
      title_(new QLabel(QStringLiteral("Hesap ve Üyelik"))),
      scroll_(new QScrollArea()),
      column_(new QVBoxLayout()),
      accountCard_(new AccountCard(account, services.syncNotifier, services.clock)),
      syncCard_(syncCard) {
  setObjectName(QStringLiteral("accountScreen"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  scroll_->setWidgetResizable(true);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* content = new QWidget();
  content->setObjectName(QStringLiteral("accountColumn"));
  content->setLayout(column_);
  column_->setSpacing(16);
  title_->setObjectName(QStringLiteral("screenTitle"));
  title_->setWordWrap(true);
  column_->addWidget(title_);
  column_->addWidget(accountCard_);
  // Adding the sync card to the column reparents it under the content widget, so the screen comes
  // to own it; a null card leaves only the title and the account card.
  if (syncCard_ != nullptr) column_->addWidget(syncCard_);
  // The trailing stretch keeps the cards at the top when the viewport is taller than they are.
  column_->addStretch(1);
  scroll_->setWidget(content);
  outer->addWidget(scroll_);
  applyWidth();
}

int AccountScreen::padding() const {
  return width() >= kWideWidth ? 24 : 16;
}

void AccountScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  applyWidth();
}

// At 860 or more (kWideWidth) the margins are 24 and the title size 24; a width of 859 gives
// margins of 16 and title size 20.
void AccountScreen::applyWidth() {
  const bool wide = width() >= kWideWidth;
  const int pad = padding();
  column_->setContentsMargins(pad, pad, pad, pad);
  title_->setFont(AppTheme::titleFont(wide ? 24 : 20, QFont::ExtraBold));
}

}  // namespace plivan
