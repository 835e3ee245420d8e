#pragma once

#include "core/file_import/models/imported_print_data.h"
#include "ui/widgets/plivan_card.h"

class QLabel;
class QToolButton;

namespace plivan {

class CalculatorController;
class PlivanButton;
class PlivanTextField;
struct ImportSource;

// The first card of the form: the read file waiting to be applied, or the one line naming the
// file the values came from. Hidden when there is neither.
class ImportCard : public PlivanCard {
  Q_OBJECT

 public:
  ImportCard(CalculatorController& controller, QWidget* parent = nullptr);
  void sync();

  // "12,75 g (10,50 + 2,25 g)", "~ 3,10 g (yaklaşık)"
  static QString weightText(const ImportedPrintData& record);
  static bool isApproximate(const ImportedPrintData& record);
  // "1,50 saat (1 sa 30 dk)", or the text shown when the file gives no time.
  static QString durationText(const ImportedPrintData& record);
  // The .gx length line: "4,50 m (4500 mm)".
  static QString lengthText(const ImportedPrintData& record);
  static QString sourceLine(const ImportSource& source);

  QLabel* fileName() const { return fileName_; }
  QLabel* slicer() const { return slicer_; }
  QLabel* verificationBadge() const { return verification_; }
  QLabel* sourceBadge() const { return sourceLabel_; }
  QLabel* weightTitle() const { return weightTitle_; }
  QLabel* weight() const { return weight_; }
  QLabel* duration() const { return duration_; }
  QLabel* length() const { return length_; }
  PlivanTextField* infillField() const { return infill_; }
  QLabel* warning() const { return warning_; }
  PlivanButton* applyButton() const { return apply_; }
  PlivanButton* cancelButton() const { return cancel_; }
  QLabel* sourceText() const { return source_; }
  QToolButton* forgetButton() const { return forget_; }

 private:
  QWidget* buildPending();
  QWidget* buildSource();

  CalculatorController& controller_;
  QWidget* pending_;
  QLabel* fileName_;
  QLabel* slicer_;
  QLabel* verification_;
  QLabel* sourceLabel_;
  QLabel* weightTitle_;
  QLabel* weight_;
  QLabel* duration_;
  QWidget* gxBox_;
  QLabel* length_;
  QWidget* stlBox_;
  PlivanTextField* infill_;
  QLabel* warning_;
  PlivanButton* apply_;
  PlivanButton* cancel_;
  QWidget* sourceRow_;
  QLabel* source_;
  QToolButton* forget_;
};

}  // namespace plivan
