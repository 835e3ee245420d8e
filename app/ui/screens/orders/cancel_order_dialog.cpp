/*
 * Builds the cancel-order confirmation: a warning message naming the order, a bordered box with
 * the return-to-stock checkbox and its explanation, and the "Vazgeç" and "Siparişi İptal Et"
 * buttons. Callers read `returnStock()` once the dialog is accepted.
 */
#include "ui/screens/orders/cancel_order_dialog.h"

#include "ui/theme/app_theme.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

namespace plivan {

CancelOrderDialog::CancelOrderDialog(const QString& orderNumber, QWidget* parent)
    : PlivanDialog(QStringLiteral("Siparişi İptal Et"), QStringLiteral("uyari"), parent) {
  setObjectName(QStringLiteral("cancelOrderDialog"));
  setIconColor(AppTheme::error());
  // For order number "A-12" the message begins "A-12 numaralı siparişi".
  setMessage(orderNumber + QStringLiteral(" numaralı siparişi iptal etmek istediğinize emin misiniz?"));
  auto* box = new QFrame;
  box->setObjectName(QStringLiteral("returnStockBox"));
  box->setStyleSheet(QStringLiteral("#returnStockBox { border: 1px solid %1; border-radius: 8px; }")
                         .arg(AppTheme::border().name()));
  auto* layout = new QVBoxLayout(box);
  returnStock_ = new QCheckBox(QStringLiteral("Stoğa iade et"));
  auto* explanation = new QLabel(QStringLiteral(
      "Bu siparişe bağlı baskı işlerinde kullanılan filament makaralara geri yazılır. Filament "
      "zaten kullanıldıysa işaretlemeyin."));
  explanation->setWordWrap(true);
  explanation->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::textMuted().name()));
  // The explanation also becomes the checkbox's accessible description, so a screen reader
  // announces it together with the box.
  returnStock_->setAccessibleDescription(explanation->text());
  layout->addWidget(returnStock_);
  layout->addWidget(explanation);
  bodyLayout()->addWidget(box);
  // The back button closes the dialog as Rejected and the confirm button as Accepted; the caller
  // tells the two outcomes apart by this result.
  back_ = addButton(QStringLiteral("Vazgeç"), PlivanButtonType::secondary, QDialog::Rejected);
  confirm_ = addButton(QStringLiteral("Siparişi İptal Et"), PlivanButtonType::danger, QDialog::Accepted);
}

// A new QCheckBox starts unchecked, so stock is returned only when the user ticks the box.
bool CancelOrderDialog::returnStock() const {
  return returnStock_->isChecked();
}

}  // namespace plivan
