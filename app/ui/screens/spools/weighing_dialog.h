#pragma once

#include "core/stock/spool_with_stock.h"
#include "ui/widgets/plivan_dialog.h"

class QLabel;

namespace plivan {

class PlivanTextField;

// "Tartımla Stok Düzelt": the user types what the scale shows; the change it would book is shown
// as the field changes. "Düzeltmeyi Kaydet" hands on the grams and the trimmed note and closes.
class WeighingDialog : public PlivanDialog {
  Q_OBJECT

 public:
  explicit WeighingDialog(const SpoolWithStock& spool, QWidget* parent = nullptr);

  // The weighed grams: the field's value, or the current remaining grams when it is unreadable.
  double weighedGrams() const;
  double difference() const { return weighedGrams() - spool_.remainingGrams; }
  void save();

  PlivanTextField* gramsField() const { return grams_; }
  PlivanTextField* noteField() const { return note_; }
  QLabel* differenceLabel() const { return difference_; }
  QLabel* balanceLabel() const { return balance_; }

 signals:
  void saved(double grams, const QString& note);

 private:
  void refreshDifference();

  SpoolWithStock spool_;
  QLabel* balance_;
  PlivanTextField* grams_;
  QLabel* difference_;
  PlivanTextField* note_;
};

}  // namespace plivan
