#pragma once

#include <QStackedWidget>
#include <QString>

#include <functional>

class QAbstractItemView;
class QLabel;

namespace plivan {

class PlivanButton;

// What a list tab shows below its filters: a progress indicator while loading, the failure with
// "Tekrar Dene", the empty state, or the list.
class ListStatePages : public QStackedWidget {
  Q_OBJECT

 public:
  ListStatePages(QAbstractItemView* list, const QString& emptyTitle, const QString& emptyButton,
                 QWidget* parent = nullptr);

  void showLoading();
  void showError(const QString& message);
  void showEmpty(const QString& text);
  void showList();

  QLabel* errorLabel() const { return errorText_; }
  PlivanButton* retryButton() const { return retry_; }
  QLabel* emptyTitle() const { return emptyTitle_; }
  QLabel* emptyText() const { return emptyText_; }
  PlivanButton* emptyButton() const { return emptyButton_; }
  QWidget* loadingPage() const { return loading_; }
  QWidget* errorPage() const { return error_; }
  QWidget* emptyPage() const { return empty_; }

 signals:
  void retryRequested();
  void emptyActionRequested();

 private:
  QAbstractItemView* list_;
  QWidget* loading_;
  QWidget* error_;
  QLabel* errorText_;
  PlivanButton* retry_;
  QWidget* empty_;
  QLabel* emptyTitle_;
  QLabel* emptyText_;
  PlivanButton* emptyButton_;
};

}  // namespace plivan
