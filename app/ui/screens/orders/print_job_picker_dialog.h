#pragma once

#include "data/models/print_job_entity.h"
#include "ui/widgets/plivan_dialog.h"

#include <optional>
#include <vector>

class QListWidget;

namespace plivan {

// "Geçmişten Baskı İşi Seç": the saved jobs, newest first; choosing one (click or Enter) accepts.
class PrintJobPickerDialog : public PlivanDialog {
  Q_OBJECT

 public:
  explicit PrintJobPickerDialog(std::vector<PrintJobEntity> jobs, QWidget* parent = nullptr);

  QListWidget* list() const { return list_; }
  const std::optional<PrintJobEntity>& chosen() const { return chosen_; }
  void choose(int row);

 private:
  std::vector<PrintJobEntity> jobs_;
  QListWidget* list_;
  std::optional<PrintJobEntity> chosen_;
};

}  // namespace plivan
