#pragma once

#include "ui/widgets/plivan_dialog.h"

#include <QDate>

class QDateEdit;

namespace plivan {

// Picks the first and last day of a custom report period within the days the reports offer.
class DateRangeDialog : public PlivanDialog {
  Q_OBJECT

 public:
  DateRangeDialog(const QDate& start, const QDate& end, const QDate& firstDay, const QDate& lastDay,
                  QWidget* parent = nullptr);

  QDate start() const;
  QDate end() const;
  QDateEdit* startEdit() const { return start_; }
  QDateEdit* endEdit() const { return end_; }

 private:
  QDateEdit* start_;
  QDateEdit* end_;
};

}  // namespace plivan
