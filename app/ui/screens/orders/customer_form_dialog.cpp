/*
 * Edits or creates a customer in a dialog. The constructor fills five text fields from the given
 * customer, or leaves them blank for a new one. Save runs `trySave` rather than closing the dialog
 * directly, so the dialog is accepted only when the name is not blank. After acceptance `values()`
 * reads the fields back, trimmed.
 */
#include "ui/screens/orders/customer_form_dialog.h"

#include "ui/screens/orders/order_display.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/plivan_text_field.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace plivan {

namespace {

// Trims the text and turns empty text into none; for example "  " gives none, while " 0555 " gives
// "0555".
std::optional<QString> optionalText(const PlivanTextField* field) {
  const QString text = field->text().trimmed();
  if (text.isEmpty()) return std::nullopt;
  return text;
}

}  // namespace

// The presence of `customer` decides the title, the prefilled values and the save label
// ("Güncelle" or "Kaydet").
CustomerFormDialog::CustomerFormDialog(const std::optional<CustomerEntity>& customer, QWidget* parent)
    : PlivanDialog(customer ? QStringLiteral("Müşteriyi Düzenle") : QStringLiteral("Yeni Müşteri Ekle"),
                   QStringLiteral("hesap"), parent) {
  setObjectName(QStringLiteral("customerFormDialog"));
  setMinimumWidth(460);
  // A missing optional field is shown as empty text.
  const auto value = [&](const std::optional<QString>& text) {
    return text.value_or(QString());
  };
  name_ = new PlivanTextField(
      QStringLiteral("Müşteri Adı / Firma Ünvanı *"), customer ? customer->name : QString(),
      order_display::textOptions(QStringLiteral("Örn: Ayşe Yılmaz veya Yılmaz Mühendislik Ltd.")));
  phone_ = new PlivanTextField(QStringLiteral("Telefon (İsteğe Bağlı)"),
                               customer ? value(customer->phone) : QString(),
                               order_display::textOptions(QStringLiteral("05xx xxx xx xx")));
  email_ = new PlivanTextField(QStringLiteral("E-posta (İsteğe Bağlı)"),
                               customer ? value(customer->email) : QString(),
                               order_display::textOptions(QStringLiteral("ornek@firma.com")));
  address_ = new PlivanTextField(QStringLiteral("Teslimat / Fatura Adresi (İsteğe Bağlı)"),
                                 customer ? value(customer->address) : QString(),
                                 order_display::textOptions(QStringLiteral("İlçe, İl veya Açık Adres"), 2));
  notes_ = new PlivanTextField(
      QStringLiteral("Notlar (İsteğe Bağlı)"), customer ? value(customer->notes) : QString(),
      order_display::textOptions(QStringLiteral("Müşteriyle ilgili özel notlar..."), 2));
  // Asks input methods for a dialable keypad on the phone field.
  phone_->lineEdit()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  for (PlivanTextField* field : {name_, phone_, email_, address_, notes_}) bodyLayout()->addWidget(field);
  error_ = new QLabel;
  error_->setObjectName(QStringLiteral("customerFormError"));
  error_->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::error().name()));
  error_->hide();
  bodyLayout()->addWidget(error_);
  addButton(QStringLiteral("İptal"), PlivanButtonType::secondary, QDialog::Rejected);
  // An action button rather than an accept button: it calls `trySave`, which checks the name
  // before closing the dialog.
  save_ = addActionButton(customer ? QStringLiteral("Güncelle") : QStringLiteral("Kaydet"),
                          PlivanButtonType::primary, [this] { trySave(); });
  // As the default button, Save is triggered by Enter from any field.
  save_->setDefault(true);
  name_->lineEdit()->setFocus();
}

CustomerFormValues CustomerFormDialog::values() const {
  // The name is always returned as a plain trimmed string, because `trySave` has already ensured
  // it is not blank; the other four fields can be none.
  return {.name = name_->text().trimmed(),
          .phone = optionalText(phone_),
          .email = optionalText(email_),
          .address = optionalText(address_),
          .notes = optionalText(notes_)};
}

// A blank or whitespace-only name shows the error and keeps the dialog open; any other name
// accepts the dialog.
void CustomerFormDialog::trySave() {
  if (name_->text().trimmed().isEmpty()) {
    error_->setText(QStringLiteral("Müşteri adı boş bırakılamaz."));
    error_->show();
    return;
  }
  accept();
}

}  // namespace plivan
