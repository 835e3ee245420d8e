/*
 * Builds a tab as a stack of three pages added in this order: list at index 0, empty state at 1
 * and load error at 2. showCards and showError choose the page by these fixed indices, so the
 * addWidget order in the constructor must stay as it is. Both add buttons emit addRequested and
 * the retry button emits retryRequested. The tab opens and reads nothing itself; it shows what its
 * model holds once showCards is called.
 */
#include "ui/screens/profiles/profile_tab.h"

#include "ui/screens/profiles/profile_card_model.h"
#include "ui/screens/profiles/profile_list_view.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/plivan_button.h"
#include "ui/widgets/plivan_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QSvgWidget>
#include <QVBoxLayout>

namespace plivan {

namespace {

QLabel* centredLabel(const QString& text, const QString& style, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setAlignment(Qt::AlignCenter);
  label->setWordWrap(true);
  label->setStyleSheet(style);
  return label;
}

}  // namespace

// The model is owned by the tab and shared with the list view, so cards put into model() appear in
// list_.
ProfileTab::ProfileTab(const Texts& texts, QWidget* parent)
    : QWidget(parent), model_(new ProfileCardModel(this)), pages_(new QStackedWidget(this)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(pages_);

  auto* listPage = new QWidget(pages_);
  auto* listColumn = new QVBoxLayout(listPage);
  listColumn->setContentsMargins(0, 12, 0, 0);
  listColumn->setSpacing(8);
  auto* addRow = new QHBoxLayout();
  // The stretch before the button pushes the add button to the right edge.
  addRow->addStretch(1);
  add_ = new PlivanButton(texts.addButton, PlivanButtonType::primary, QStringLiteral("ekle"), listPage);
  add_->setAction([this] { emit addRequested(); });
  addRow->addWidget(add_);
  listColumn->addLayout(addRow);
  list_ = new ProfileListView(model_, listPage);
  list_->setAccessibleName(texts.listName);
  // Stretch 1 gives the list all the height left under the add row.
  listColumn->addWidget(list_, 1);
  pages_->addWidget(listPage);

  auto* emptyPage = new QWidget(pages_);
  auto* emptyColumn = new QVBoxLayout(emptyPage);
  emptyColumn->setContentsMargins(24, 32, 24, 32);
  emptyColumn->setSpacing(12);
  // Stretch 1 here and 2 at the bottom put the content above the middle: of the spare height, a
  // third goes above it and two thirds below.
  emptyColumn->addStretch(1);
  auto* art = new QSvgWidget(QStringLiteral(":/assets/plivan/cizimler/bos-yazici.svg"), emptyPage);
  art->setFixedSize(140, 140);
  emptyColumn->addWidget(art, 0, Qt::AlignHCenter);
  emptyTitle_ = centredLabel(texts.emptyTitle,
                             QStringLiteral("font-size: 18px; font-weight: 700; color: #1F2933;"), emptyPage);
  emptyColumn->addWidget(emptyTitle_);
  emptyColumn->addWidget(
      centredLabel(texts.emptyText, QStringLiteral("font-size: 14px; color: #616E7C;"), emptyPage));
  emptyAdd_ =
      new PlivanButton(texts.emptyButton, PlivanButtonType::primary, QStringLiteral("ekle"), emptyPage);
  emptyAdd_->setAction([this] { emit addRequested(); });
  emptyColumn->addWidget(emptyAdd_, 0, Qt::AlignHCenter);
  emptyColumn->addStretch(2);
  pages_->addWidget(emptyPage);

  auto* errorPage = new QWidget(pages_);
  auto* errorColumn = new QVBoxLayout(errorPage);
  errorColumn->setContentsMargins(24, 32, 24, 32);
  errorColumn->setSpacing(12);
  errorColumn->addStretch(1);
  errorColumn->addWidget(new PlivanIcon(QStringLiteral("hata-payi"), 40, AppTheme::error(), errorPage), 0,
                         Qt::AlignHCenter);
  errorColumn->addWidget(centredLabel(QStringLiteral("Profiller yüklenemedi"),
                                      QStringLiteral("font-size: 18px; font-weight: 700; color: #1F2933;"),
                                      errorPage));
  // Starts empty; showError fills it.
  errorMessage_ = centredLabel({}, QStringLiteral("font-size: 14px; color: #DC2626;"), errorPage);
  // Selectable so the database message can be copied.
  errorMessage_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  errorColumn->addWidget(errorMessage_);
  retry_ = new PlivanButton(QStringLiteral("Tekrar Dene"), PlivanButtonType::primary,
                            QStringLiteral("yenile"), errorPage);
  retry_->setAction([this] { emit retryRequested(); });
  errorColumn->addWidget(retry_, 0, Qt::AlignHCenter);
  errorColumn->addStretch(2);
  pages_->addWidget(errorPage);
}

void ProfileTab::showCards() {
  // An empty model shows the empty page even after a failed load; calling this is how the tab
  // leaves the error state.
  state_ = model_->rowCount() > 0 ? State::list : State::empty;
  pages_->setCurrentIndex(state_ == State::list ? 0 : 1);
}

// Page 2 is the error page; the model keeps its cards, which are only hidden until showCards is
// called.
void ProfileTab::showError(const QString& message) {
  state_ = State::error;
  errorMessage_->setText(message);
  pages_->setCurrentIndex(2);
}

}  // namespace plivan
