#pragma once

#include "ui/widgets/plivan_card.h"

class QLabel;

namespace plivan {

// "Girdi Uyarısı": the calculation's failure message, shown alone.
class ErrorCard : public PlivanCard {
  Q_OBJECT

 public:
  explicit ErrorCard(QWidget* parent = nullptr);
  void setMessage(const QString& message);
  QLabel* messageLabel() const { return message_; }

 private:
  QLabel* message_;
};

}  // namespace plivan
