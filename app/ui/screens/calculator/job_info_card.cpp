/*
 * Binds the job name, customer and printer choice to the CalculatorController. Edits go to the
 * controller at once. sync copies the two texts back, and syncPrinters rebuilds the printer list
 * and reselects the controller's current printer.
 */
#include "ui/screens/calculator/job_info_card.h"

#include "base/money/money_utils.h"
#include "ui/screens/calculator/calculator_controller.h"
#include "ui/screens/calculator/field_options.h"
#include "ui/widgets/field_label.h"
#include "ui/widgets/plivan_text_field.h"

#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>

namespace plivan {

JobInfoCard::JobInfoCard(CalculatorController& controller, QWidget* parent)
    : PlivanCard(QStringLiteral("Baskı ve Yazıcı Bilgileri"), QStringLiteral("yazici"), {}, parent),
      controller_(controller),
      jobName_(new PlivanTextField(QStringLiteral("İş / Model Adı"), {},
                                   field_options::withHint(QStringLiteral("Örn. Dişli Kutusu")))),
      customer_(new PlivanTextField(QStringLiteral("Müşteri (İsteğe Bağlı)"), {},
                                    field_options::withHint(QStringLiteral("Firma / Şahıs")))),
      printers_(new QComboBox) {
  jobName_->setObjectName(QStringLiteral("jobNameField"));
  customer_->setObjectName(QStringLiteral("customerField"));
  printers_->setObjectName(QStringLiteral("printerBox"));
  printers_->setPlaceholderText(QStringLiteral("Yazıcı Seçin"));
  printers_->setMinimumHeight(44);
  addContent(jobName_);
  addContent(customer_);
  contentLayout()->addWidget(fieldLabel(QStringLiteral("Yazıcı Seçimi"), printers_));
  contentLayout()->setSpacing(10);
  addContent(printers_);
  connect(jobName_, &PlivanTextField::changed, this,
          [this](const QString& text) { controller_.setText(CalculatorField::jobName, text); });
  connect(customer_, &PlivanTextField::changed, this,
          [this](const QString& text) { controller_.setText(CalculatorField::customer, text); });
  // activated fires only on user choice, not on setCurrentIndex, so rebuilding the list never
  // reselects a printer. Item data holds the printer id.
  connect(printers_, &QComboBox::activated, this, [this](int index) {
    if (index >= 0) controller_.selectPrinter(printers_->itemData(index).toString());
  });
  // Initial fill: the texts first, then the printer list.
  sync();
  syncPrinters();
}

void JobInfoCard::sync() {
  jobName_->setText(controller_.text(CalculatorField::jobName));
  customer_->setText(controller_.text(CalculatorField::customer));
}

void JobInfoCard::syncPrinters() {
  // Keeps clear(), addItem() and setCurrentIndex() from emitting index signals while the list is
  // rebuilt.
  const QSignalBlocker blocker(printers_);
  printers_->clear();
  int selected = -1;
  const PrinterEntity* current = controller_.selectedPrinter();
  for (const PrinterEntity& printer : controller_.printers()) {
    // count() before addItem is the index the new item gets. If there is no current printer, or it
    // is not in the list, selected stays -1 and the placeholder shows.
    if (current && printer.id == current->id) selected = printers_->count();
    printers_->addItem(
        QStringLiteral("%1 (%2 W)").arg(printer.name, MoneyUtils::formatNumber(printer.powerWatts, 0)),
        printer.id);
  }
  printers_->setCurrentIndex(selected);
}

// The narrow layout drops the "(İsteğe Bağlı)" part of the customer label.
void JobInfoCard::setNarrow(bool narrow) {
  customer_->setLabel(narrow ? QStringLiteral("Müşteri") : QStringLiteral("Müşteri (İsteğe Bağlı)"));
}

}  // namespace plivan
