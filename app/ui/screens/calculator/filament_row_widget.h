#pragma once

#include <QFrame>

class QComboBox;
class QLabel;

namespace plivan {

class CalculatorController;
class PlivanButton;
class PlivanTextField;
struct FilamentRowModel;

// One filament line: material, spool, grams, price per kilogram and its delete button.
class FilamentRowWidget : public QFrame {
  Q_OBJECT

 public:
  FilamentRowWidget(CalculatorController& controller, int row, QWidget* parent = nullptr);
  // Shows the row's model without reporting edits back.
  void sync(const FilamentRowModel& model, bool removable);

  QComboBox* materialBox() const { return materials_; }
  QComboBox* spoolBox() const { return spools_; }
  PlivanTextField* gramsField() const { return grams_; }
  PlivanTextField* priceField() const { return price_; }
  PlivanButton* removeButton() const { return remove_; }

  static QString spoolText(const FilamentRowModel& model, int spoolIndex);

 private:
  CalculatorController& controller_;
  int row_;
  QLabel* title_;
  QLabel* color_;
  QComboBox* materials_;
  QComboBox* spools_;
  PlivanTextField* grams_;
  PlivanTextField* price_;
  PlivanButton* remove_;
};

}  // namespace plivan
