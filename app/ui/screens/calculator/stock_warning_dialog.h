#pragma once

#include "ui/widgets/plivan_dialog.h"

#include <QStringList>

namespace plivan {

// "Stok Uyarısı": the spools a save would overdraw or nearly empty. Only its buttons close it;
// accepted means "Yine de Kaydet".
class StockWarningDialog : public PlivanDialog {
  Q_OBJECT

 public:
  explicit StockWarningDialog(const QStringList& warnings, QWidget* parent = nullptr);

  // Shows the dialog and waits; true when the user chose to save anyway.
  static bool confirm(const QStringList& warnings, QWidget* parent);
};

}  // namespace plivan
