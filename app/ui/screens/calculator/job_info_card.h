/*
 * Declares the job-info card. sync refreshes the name and customer fields, syncPrinters rebuilds
 * the printer box, and setNarrow shortens the customer label. The controller is held by reference.
 */
#pragma once

#include "ui/widgets/plivan_card.h"

class QComboBox;

namespace plivan {

class CalculatorController;
class PlivanTextField;

// "Baskı ve Yazıcı Bilgileri": job name, customer and the printer.
class JobInfoCard : public PlivanCard {
  Q_OBJECT

 public:
  JobInfoCard(CalculatorController& controller, QWidget* parent = nullptr);
  void sync();
  void syncPrinters();
  void setNarrow(bool narrow);

  PlivanTextField* jobNameField() const { return jobName_; }
  PlivanTextField* customerField() const { return customer_; }
  QComboBox* printerBox() const { return printers_; }

 private:
  CalculatorController& controller_;
  PlivanTextField* jobName_;
  PlivanTextField* customer_;
  QComboBox* printers_;
};

}  // namespace plivan
