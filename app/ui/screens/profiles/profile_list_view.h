#pragma once

#include <QListView>

class QToolButton;

namespace plivan {

class ProfileCardModel;

// A list of profile cards. One real "Düzenle" and one "Sil" button (children of the list's parent)
// sit over the icons of the row last under the mouse, or of the current row, so each row's actions are
// reachable by mouse, keyboard (Tab from the list, or Enter and Delete on the row) and the accessibility bus
// without a widget per row.
class ProfileListView : public QListView {
  Q_OBJECT

 public:
  explicit ProfileListView(ProfileCardModel* model, QWidget* parent = nullptr);

  QToolButton* editButton() const { return edit_; }
  QToolButton* deleteButton() const { return delete_; }
  // The row the two buttons act on, or -1.
  int actionRow() const { return actionRow_; }

 signals:
  void editRequested(int row);
  void deleteRequested(int row);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool viewportEvent(QEvent* event) override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  void scrollContentsBy(int dx, int dy) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void placeButtons(int row);
  void followCurrent();

  ProfileCardModel* model_;
  QToolButton* edit_;
  QToolButton* delete_;
  int actionRow_ = -1;
};

}  // namespace plivan
