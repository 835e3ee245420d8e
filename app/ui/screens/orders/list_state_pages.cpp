/*
 * Stacks four pages for a list tab: loading, error, empty and the list view itself. Each `show…`
 * call switches to one page, setting its text first where the page has any. The retry button and
 * the empty-state button only emit signals, and the owner decides what they do.
 */
#include "ui/screens/orders/list_state_pages.h"

#include "ui/theme/app_theme.h"
#include "ui/widgets/plivan_button.h"
#include "ui/widgets/plivan_icon.h"

#include <QAbstractItemView>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace plivan {

namespace {

// Lays the given widgets out in one column, with a stretch of 1 above and 2 below, so the group
// sits above the vertical middle.
QWidget* centered(std::initializer_list<QWidget*> widgets) {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  layout->addStretch(1);
  // Wrapped texts take the page's width (their lines are centred); the rest keep their size.
  for (QWidget* widget : widgets) {
    // Labels get the full row width so their wrapped, centred lines use all of it; any other
    // widget is centred at its own size.
    if (qobject_cast<QLabel*>(widget)) {
      layout->addWidget(widget);
    } else {
      layout->addWidget(widget, 0, Qt::AlignHCenter);
    }
  }
  layout->addStretch(2);
  return page;
}

QLabel* wrapped(const QString& text, int size, QFont::Weight weight, const QColor& color) {
  auto* label = new QLabel(text);
  label->setFont(AppTheme::bodyFont(size, weight));
  label->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignCenter);
  return label;
}

}  // namespace

ListStatePages::ListStatePages(QAbstractItemView* list, const QString& emptyTitle, const QString& emptyButton,
                               QWidget* parent)
    : QStackedWidget(parent), list_(list) {
  auto* progress = new QProgressBar;
  // A range of 0 to 0 puts QProgressBar into its busy mode, with no percentage.
  progress->setRange(0, 0);
  progress->setMaximumWidth(240);
  progress->setTextVisible(false);
  progress->setAccessibleName(QStringLiteral("Yükleniyor"));
  loading_ = centered({progress});

  errorText_ = wrapped({}, 14, QFont::Medium, AppTheme::error());
  errorText_->setObjectName(QStringLiteral("loadError"));
  retry_ =
      new PlivanButton(QStringLiteral("Tekrar Dene"), PlivanButtonType::primary, QStringLiteral("yenile"));
  // Retry only emits `retryRequested`; reloading is left to whoever connects to it.
  retry_->setAction([this] { emit retryRequested(); });
  auto* errorIcon = new PlivanIcon(QStringLiteral("uyari"), 40, AppTheme::error());
  error_ = centered({errorIcon, errorText_, retry_});

  emptyTitle_ = wrapped(emptyTitle, 17, QFont::Bold, AppTheme::text());
  emptyTitle_->setObjectName(QStringLiteral("emptyTitle"));
  emptyText_ = wrapped({}, 14, QFont::Normal, AppTheme::textMuted());
  emptyText_->setObjectName(QStringLiteral("emptyText"));
  emptyButton_ = new PlivanButton(emptyButton, PlivanButtonType::primary, QStringLiteral("ekle"));
  // The empty-state button likewise only emits `emptyActionRequested`.
  emptyButton_->setAction([this] { emit emptyActionRequested(); });
  auto* emptyIcon = new PlivanIcon(QStringLiteral("kargo"), 48, AppTheme::textMuted());
  empty_ = centered({emptyIcon, emptyTitle_, emptyText_, emptyButton_});

  // Loading is added first, so it is the page shown until another `show…` call switches away.
  addWidget(loading_);
  addWidget(error_);
  addWidget(empty_);
  // Adding the list view to the stack reparents it to this widget.
  addWidget(list_);
}

void ListStatePages::showLoading() {
  setCurrentWidget(loading_);
}

void ListStatePages::showError(const QString& message) {
  // The message is set before switching, so the error page never appears with stale text.
  errorText_->setText(message);
  setCurrentWidget(error_);
}

void ListStatePages::showEmpty(const QString& text) {
  emptyText_->setText(text);
  setCurrentWidget(empty_);
}

void ListStatePages::showList() {
  setCurrentWidget(list_);
}

}  // namespace plivan
