#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

class QLabel;

namespace plivan {

// The advice under a new-password field: a thin bar coloured by the rating, "Şifre Gücü: …", and
// while the password is shorter than the minimum how many characters it has. Empty: nothing.
class PasswordStrengthBar : public QWidget {
  Q_OBJECT

 public:
  explicit PasswordStrengthBar(QWidget* parent = nullptr);

  void setPassword(const QString& password);
  QString ratingText() const;
  QString lengthText() const;
  // The filled share of the bar: 1/3, 2/3 or 1.
  double fraction() const { return fraction_; }
  QColor color() const { return color_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* bar_;
  QLabel* rating_;
  QLabel* length_;
  double fraction_ = 0;
  QColor color_;
};

}  // namespace plivan
