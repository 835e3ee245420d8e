#pragma once

#include "data/models/print_job_entity.h"
#include "ui/widgets/plivan_dialog.h"

namespace plivan {

// A saved job's frozen figures, as they were when it was priced. Closes with one of its results so
// the screen can go on to the order or the proposal after the dialog is gone.
class HistoryDetailsDialog : public PlivanDialog {
  Q_OBJECT

 public:
  static constexpr int kWidth = 520;
  enum Result { closed = QDialog::Rejected, addToOrder = 10, proposal = 11 };

  explicit HistoryDetailsDialog(const PrintJobEntity& job, QWidget* parent = nullptr);

  // The label and value texts in their order, as shown.
  QStringList shownRows() const;

 private:
  QStringList rows_;
};

}  // namespace plivan
