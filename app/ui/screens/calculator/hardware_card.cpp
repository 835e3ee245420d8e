/*
 * Card listing one HardwareRowWidget per hardware row of the controller, with an add button and a
 * hint text shown only while there are no rows. sync, also called from the constructor, rebuilds
 * the row widgets when the count changes and otherwise refreshes them in place.
 */
#include "ui/screens/calculator/hardware_card.h"

#include "ui/screens/calculator/calculator_controller.h"
#include "ui/screens/calculator/hardware_row_widget.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/plivan_button.h"

#include <QLabel>
#include <QVBoxLayout>

namespace plivan {

HardwareCard::HardwareCard(CalculatorController& controller, QWidget* parent)
    : PlivanCard(QStringLiteral("Ek Donanım"), QStringLiteral("donanim"),
                 QStringLiteral("Vida, mıknatıs, somun vb."), parent),
      controller_(controller),
      rowsLayout_(new QVBoxLayout),
      add_(new PlivanButton(QStringLiteral("Donanım Ekle"), PlivanButtonType::secondary,
                            QStringLiteral("ekle"))),
      empty_(new QLabel(
          QStringLiteral("Ek donanım eklenmedi. (Gerekirse \"+ Donanım Ekle\" ile vida, mıknatıs vb. "
                         "ekleyebilirsiniz)"))) {
  add_->setObjectName(QStringLiteral("addHardwareButton"));
  add_->setAction([this] { controller_.addHardwareRow(); });
  setTrailing(add_);
  empty_->setObjectName(QStringLiteral("hardwareEmpty"));
  empty_->setWordWrap(true);
  empty_->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::textMuted().name()));
  rowsLayout_->setSpacing(10);
  contentLayout()->addWidget(empty_);
  contentLayout()->addLayout(rowsLayout_);
  sync();
}

void HardwareCard::sync() {
  const auto& models = controller_.hardwareRows();
  if (rows_.size() != models.size()) {
    for (HardwareRowWidget* row : rows_) {
      // As in the filament card, old rows are hidden now and deleted later, once the current event
      // has finished.
      row->hide();
      row->deleteLater();
    }
    rows_.clear();
    for (int i = 0; i < static_cast<int>(models.size()); ++i) {
      auto* row = new HardwareRowWidget(controller_, i);
      rowsLayout_->addWidget(row);
      rows_.push_back(row);
    }
  }
  // Unlike filament rows, every hardware row keeps its delete button, so the list may become empty
  // and the hint reappears.
  for (std::size_t i = 0; i < rows_.size(); ++i) rows_[i]->sync(models[i]);
  empty_->setVisible(models.empty());
}

}  // namespace plivan
