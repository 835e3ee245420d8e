/*
 * Builds the stock warning as a non-dismissible dialog: one bulleted, wrapping line per warning,
 * then the question, then cancel and save buttons whose results confirm turns into a bool.
 */
#include "ui/screens/calculator/stock_warning_dialog.h"

#include "ui/theme/app_theme.h"

#include <QLabel>
#include <QVBoxLayout>

namespace plivan {

StockWarningDialog::StockWarningDialog(const QStringList& warnings, QWidget* parent)
    : PlivanDialog(QStringLiteral("Stok Uyarısı"), QStringLiteral("uyari"), parent) {
  setObjectName(QStringLiteral("stockWarningDialog"));
  setIconColor(AppTheme::warning());
  setDismissible(false);
  setMessage(QStringLiteral("Seçilen makaralarda yetersiz veya düşük stok tespit edildi:"));
  // An empty list still shows the message and the question, just with no bullet lines.
  for (const QString& warning : warnings) {
    auto* line = new QLabel(QStringLiteral("• ") + warning);
    line->setObjectName(QStringLiteral("stockWarningLine"));
    line->setWordWrap(true);
    bodyLayout()->addWidget(line);
  }
  auto* question = new QLabel(QStringLiteral("Yine de devam edilsin mi? (Stok eksiye düşebilir)"));
  question->setWordWrap(true);
  question->setFont(AppTheme::bodyFont(14, QFont::DemiBold));
  bodyLayout()->addWidget(question);
  addButton(QStringLiteral("Vazgeç"), PlivanButtonType::secondary, QDialog::Rejected);
  addButton(QStringLiteral("Yine de Kaydet"), PlivanButtonType::primary, QDialog::Accepted);
}

// Runs the dialog modally on the stack and returns true only for the save button's Accepted
// result.
bool StockWarningDialog::confirm(const QStringList& warnings, QWidget* parent) {
  StockWarningDialog dialog(warnings, parent);
  return dialog.exec() == QDialog::Accepted;
}

}  // namespace plivan
