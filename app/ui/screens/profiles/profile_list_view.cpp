#include "ui/screens/profiles/profile_list_view.h"

#include "ui/screens/profiles/profile_card_delegate.h"
#include "ui/screens/profiles/profile_card_model.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/plivan_icon.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QToolButton>

namespace plivan {

namespace {

QToolButton* overlayButton(const QString& name, const QString& icon, const QColor& color, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setToolTip(name);
  button->setAccessibleName(name);
  button->setIcon(PlivanIcon::icon(icon, 18, color));
  button->setIconSize(QSize(18, 18));
  button->setFixedSize(ProfileCardDelegate::kButtonSize, ProfileCardDelegate::kButtonSize);
  button->setCursor(Qt::PointingHandCursor);
  button->setFocusPolicy(Qt::StrongFocus);
  button->setStyleSheet(
      QStringLiteral("QToolButton { background: white; border: none; border-radius: 8px; }"
                     "QToolButton:hover, QToolButton:focus { background: #F4F6F8; }"));
  button->hide();
  return button;
}

}  // namespace

ProfileListView::ProfileListView(ProfileCardModel* model, QWidget* parent)
    : QListView(parent),
      model_(model),
      // Siblings of the list rather than children of its viewport: a list tells screen readers only
      // about its rows, its siblings are found.
      edit_(overlayButton(QStringLiteral("Düzenle"), QStringLiteral("duzenle"), AppTheme::textMuted(),
                          parent != nullptr ? parent : this)),
      delete_(overlayButton(QStringLiteral("Sil"), QStringLiteral("sil"), AppTheme::error(),
                            parent != nullptr ? parent : this)) {
  setModel(model_);
  setItemDelegate(new ProfileCardDelegate(this));
  setUniformItemSizes(true);
  setMouseTracking(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  setFrameShape(QFrame::NoFrame);
  setSpacing(0);
  viewport()->setAutoFillBackground(false);
  setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
  setAccessibleDescription(QStringLiteral("Enter: düzenle, Delete: sil"));
  connect(edit_, &QToolButton::clicked, this, [this] {
    if (actionRow_ >= 0) emit editRequested(actionRow_);
  });
  connect(delete_, &QToolButton::clicked, this, [this] {
    if (actionRow_ >= 0) emit deleteRequested(actionRow_);
  });
  // After a reload the rows are new: the buttons move back to the current row.
  connect(model_, &QAbstractItemModel::modelReset, this, [this] {
    if (model_->rowCount() > 0 && !currentIndex().isValid()) {
      setCurrentIndex(model_->index(0, 0));
    }
    followCurrent();
  });
}

void ProfileListView::placeButtons(int row) {
  if (row < 0 || row >= model_->rowCount()) {
    actionRow_ = -1;
    edit_->hide();
    delete_->hide();
    return;
  }
  actionRow_ = row;
  const QRect rect = visualRect(model_->index(row, 0));
  if (!viewport()->rect().contains(ProfileCardDelegate::deleteRect(rect))) {
    // Scrolled out of sight: the buttons wait for the row or for another one.
    edit_->hide();
    delete_->hide();
    return;
  }
  QWidget* owner = edit_->parentWidget();
  edit_->move(viewport()->mapTo(owner, ProfileCardDelegate::editRect(rect).topLeft()));
  delete_->move(viewport()->mapTo(owner, ProfileCardDelegate::deleteRect(rect).topLeft()));
  edit_->raise();
  delete_->raise();
  const QString name = model_->card(row).title;
  edit_->setAccessibleDescription(name);
  delete_->setAccessibleDescription(name);
  edit_->show();
  delete_->show();
}

void ProfileListView::followCurrent() {
  // A button with the focus keeps its row, so Tab from "Düzenle" reaches the same row's "Sil".
  if ((edit_->hasFocus() || delete_->hasFocus()) && actionRow_ >= 0 && actionRow_ < model_->rowCount()) {
    placeButtons(actionRow_);
    return;
  }
  placeButtons(currentIndex().isValid() ? currentIndex().row() : -1);
}

void ProfileListView::keyPressEvent(QKeyEvent* event) {
  const QModelIndex current = currentIndex();
  if (current.isValid()) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
      emit editRequested(current.row());
      return;
    }
    if (event->key() == Qt::Key_Delete) {
      emit deleteRequested(current.row());
      return;
    }
  }
  QListView::keyPressEvent(event);
}

bool ProfileListView::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::MouseMove) {
    const QModelIndex hovered = indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
    // The buttons stay on the last row under the mouse, so they can be reached from it.
    if (hovered.isValid()) placeButtons(hovered.row());
  }
  return QListView::viewportEvent(event);
}

void ProfileListView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QListView::currentChanged(current, previous);
  if (current.isValid()) placeButtons(current.row());
}

void ProfileListView::scrollContentsBy(int dx, int dy) {
  QListView::scrollContentsBy(dx, dy);
  placeButtons(actionRow_);
}

void ProfileListView::resizeEvent(QResizeEvent* event) {
  QListView::resizeEvent(event);
  // The rows are laid out again after the resize; the buttons follow once they are.
  QTimer::singleShot(0, this, [this] { placeButtons(actionRow_); });
}

}  // namespace plivan
