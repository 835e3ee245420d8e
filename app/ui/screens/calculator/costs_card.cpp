/*
 * Card with six numeric fields for print time, failure rate, manual labor hours, labor rate,
 * electricity price and packaging, each bound to one CalculatorField of the controller. Each field
 * starts with the controller's text and reports every edit back through setText. sync copies the
 * controller's texts into the fields again, and field looks one up by its CalculatorField.
 */
#include "ui/screens/calculator/costs_card.h"

#include "ui/screens/calculator/field_options.h"
#include "ui/widgets/plivan_text_field.h"

#include <QGridLayout>

namespace plivan {

CostsCard::CostsCard(CalculatorController& controller, QWidget* parent)
    : PlivanCard(QStringLiteral("Süre, İşçilik ve Giderler"), QStringLiteral("saat"), {}, parent),
      controller_(controller) {
  struct FieldRow {
    CalculatorField field;
    const char* label;
    const char* suffix;
    const char* hint;
  };
  const FieldRow rows[] = {
      {CalculatorField::printTime, "Baskı Süresi (saat)", "sa", ""},
      {CalculatorField::failureRate, "Hata / Risk Payı (%)", "%", ""},
      {CalculatorField::manualLaborHours, "Elle İşçilik Süresi (saat)", "sa", "Sökme, temizlik"},
      {CalculatorField::laborRate, "İşçilik Saat Ücreti (TL/saat)", "TL/sa", ""},
      {CalculatorField::electricityPrice, "Elektrik Fiyatı (TL/kWh)", "TL", ""},
      {CalculatorField::packaging, "Paketleme ve Kargo (Sabit TL)", "TL", ""},
  };
  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(12);
  grid->setVerticalSpacing(10);
  int index = 0;
  for (const FieldRow& row : rows) {
    auto* field = new PlivanTextField(
        QString::fromUtf8(row.label), controller_.text(row.field),
        field_options::numeric(QString::fromUtf8(row.suffix), QString::fromUtf8(row.hint)));
    // Copying the field into the capture ties each lambda to its own row's field.
    const CalculatorField which = row.field;
    connect(field, &PlivanTextField::changed, this,
            [this, which](const QString& text) { controller_.setText(which, text); });
    // The grid has two columns filled row by row: index 4 goes to row 2, column 0.
    grid->addWidget(field, index / 2, index % 2);
    fields_.emplace_back(row.field, field);
    ++index;
  }
  contentLayout()->addLayout(grid);
}

void CostsCard::sync() {
  for (const auto& [which, field] : fields_) field->setText(controller_.text(which));
}

PlivanTextField* CostsCard::field(CalculatorField which) const {
  for (const auto& [candidate, field] : fields_) {
    if (candidate == which) return field;
  }
  // Returns nullptr for a field that is not on this card.
  return nullptr;
}

}  // namespace plivan
