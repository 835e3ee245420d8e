/*
 * Card listing one FilamentRowWidget per filament row of the controller, with an add button that
 * asks the controller for a new row. sync, first called from the constructor, keeps the widgets
 * matching controller_.filamentRows().
 */
#include "ui/screens/calculator/filament_card.h"

#include "ui/screens/calculator/calculator_controller.h"
#include "ui/screens/calculator/filament_row_widget.h"
#include "ui/widgets/plivan_button.h"

#include <QVBoxLayout>

namespace plivan {

FilamentCard::FilamentCard(CalculatorController& controller, QWidget* parent)
    : PlivanCard(QStringLiteral("Filament Satırları"), QStringLiteral("filament"), {}, parent),
      controller_(controller),
      rowsLayout_(new QVBoxLayout),
      add_(new PlivanButton(QStringLiteral("Filament Ekle"), PlivanButtonType::secondary,
                            QStringLiteral("ekle"))) {
  add_->setObjectName(QStringLiteral("addFilamentButton"));
  add_->setAction([this] { controller_.addFilamentRow(); });
  setTrailing(add_);
  rowsLayout_->setSpacing(10);
  contentLayout()->addLayout(rowsLayout_);
  sync();
}

void FilamentCard::sync() {
  const auto& models = controller_.filamentRows();
  if (rows_.size() != models.size()) {
    // The row that asked for the change may be among the old ones: let it finish first.
    for (FilamentRowWidget* row : rows_) {
      // Hiding removes the old row from the screen at once; deleteLater holds off the actual
      // delete until control returns to the event loop.
      row->hide();
      row->deleteLater();
    }
    rows_.clear();
    for (int i = 0; i < static_cast<int>(models.size()); ++i) {
      // Each row is built with its index, which it passes on every controller call.
      auto* row = new FilamentRowWidget(controller_, i);
      rowsLayout_->addWidget(row);
      rows_.push_back(row);
    }
  }
  // Rows show a remove button only when there are at least two, so the last row cannot be deleted.
  for (std::size_t i = 0; i < rows_.size(); ++i) rows_[i]->sync(models[i], models.size() > 1);
}

}  // namespace plivan
