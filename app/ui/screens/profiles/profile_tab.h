#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QStackedWidget;

namespace plivan {

class PlivanButton;
class ProfileCardModel;
class ProfileListView;

// One profile tab: its cards with an add button above them, or the empty state with its drawing
// and add button, or the load error with "Tekrar Dene".
class ProfileTab : public QWidget {
  Q_OBJECT

 public:
  struct Texts {
    QString emptyTitle;
    QString emptyText;
    QString emptyButton;
    QString addButton;
    QString listName;
  };
  enum class State { list, empty, error };

  ProfileTab(const Texts& texts, QWidget* parent = nullptr);

  ProfileCardModel* model() const { return model_; }
  ProfileListView* list() const { return list_; }
  PlivanButton* addButton() const { return add_; }
  PlivanButton* emptyAddButton() const { return emptyAdd_; }
  PlivanButton* retryButton() const { return retry_; }
  QLabel* emptyTitle() const { return emptyTitle_; }
  QLabel* errorMessage() const { return errorMessage_; }
  State state() const { return state_; }

  // Shows the list, or the empty state when the model has no rows.
  void showCards();
  void showError(const QString& message);

 signals:
  void addRequested();
  void retryRequested();

 private:
  ProfileCardModel* model_;
  QStackedWidget* pages_;
  ProfileListView* list_;
  PlivanButton* add_;
  PlivanButton* emptyAdd_;
  QLabel* emptyTitle_;
  PlivanButton* retry_;
  QLabel* errorMessage_;
  State state_ = State::list;
};

}  // namespace plivan
