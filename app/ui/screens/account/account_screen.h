#pragma once

#include <QWidget>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace plivan {

class AccountCard;
class AccountManager;
struct AppServices;

// The destination "Hesap": the title "Hesap ve Üyelik" over a scrolling column that holds the
// account card and, below it, the sync card.
class AccountScreen : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWideWidth = 860;

  // The screen takes ownership of `syncCard`.
  AccountScreen(AppServices& services, AccountManager& account, QWidget* syncCard, QWidget* parent = nullptr);

  AccountCard* accountCard() const { return accountCard_; }
  QWidget* syncCard() const { return syncCard_; }
  QLabel* title() const { return title_; }
  QScrollArea* scrollArea() const { return scroll_; }
  // The padding around the column: 24 on wide layouts, 16 on narrow ones.
  int padding() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void applyWidth();

  QLabel* title_;
  QScrollArea* scroll_;
  QVBoxLayout* column_;
  AccountCard* accountCard_;
  QWidget* syncCard_;
};

}  // namespace plivan
