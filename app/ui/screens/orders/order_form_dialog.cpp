/*
 * Builds the "new order" dialog and turns its fields into an OrderFormValues. The customer combo
 * starts with a "no customer" entry that carries no data, followed by the given customers, and can
 * be pre-selected by id. The delivery date is not an input field: it is held in deliveryDate_,
 * chosen in a child calendar dialog and echoed on the delivery button by setDeliveryDate. The
 * create button runs tryCreate, which checks the title and the date order before accepting, and
 * the caller then reads values(). Customers made in the nested form go through makeCustomer_ and
 * are inserted into the combo at once.
 */
#include "ui/screens/orders/order_form_dialog.h"

#include "ui/screens/orders/customer_form_dialog.h"
#include "ui/screens/orders/order_display.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/field_label.h"
#include "ui/widgets/plivan_text_field.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <exception>

namespace plivan {

namespace {

// Bounds shared by the order date edit and the delivery calendar; the calendar's lower bound is
// the current order date, not kFirstDate.
const QDate kFirstDate(2020, 1, 1);
const QDate kLastDate(2035, 1, 1);

}  // namespace

OrderFormDialog::OrderFormDialog(const std::vector<CustomerEntity>& customers,
                                 const std::optional<QString>& preselectedId, const LocalDateTime& now,
                                 CustomerMaker makeCustomer, QWidget* parent)
    : PlivanDialog(QStringLiteral("Yeni Sipariş Oluştur"), QStringLiteral("kargo"), parent),
      makeCustomer_(std::move(makeCustomer)),
      now_(now) {
  setObjectName(QStringLiteral("orderFormDialog"));
  setMinimumWidth(480);
  title_ = new PlivanTextField(
      QStringLiteral("Sipariş Başlığı *"), {},
      order_display::textOptions(QStringLiteral("Örn: Drone Parçaları Seti, Fikstür İmalatı")));
  bodyLayout()->addWidget(title_);

  customer_ = new QComboBox;
  // This entry has no item data, so currentData() is invalid for it and values() yields no
  // customer id.
  customer_->addItem(QStringLiteral("Müşterisiz (Serbest)"));
  for (const CustomerEntity& customer : customers) customer_->addItem(customer.name, customer.id);
  // An id that matches no listed customer leaves the combo on the "Müşterisiz" entry instead of
  // failing.
  if (preselectedId) {
    const int found = customer_->findData(*preselectedId);
    if (found >= 0) customer_->setCurrentIndex(found);
  }
  newCustomer_ = new PlivanButton(QStringLiteral("+ Yeni Müşteri"), PlivanButtonType::secondary);
  newCustomer_->setAction([this] { openCustomerForm(); });
  auto* customerHeader = new QHBoxLayout;
  customerHeader->addWidget(fieldLabel(QStringLiteral("Müşteri (İsteğe Bağlı)"), customer_), 1);
  customerHeader->addWidget(newCustomer_);
  bodyLayout()->addLayout(customerHeader);
  bodyLayout()->addWidget(customer_);

  // Starts on the clock's date; values() compares the chosen day with now_.date() to decide
  // whether to keep the time of day.
  orderDate_ = new QDateEdit(now.date());
  orderDate_->setCalendarPopup(true);
  orderDate_->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
  orderDate_->setDateRange(kFirstDate, kLastDate);
  // The button text is the only visible trace of deliveryDate_; setDeliveryDate keeps both in
  // step.
  delivery_ =
      new PlivanButton(QStringLiteral("Belirtilmedi"), PlivanButtonType::secondary, QStringLiteral("saat"));
  delivery_->setAction([this] { openDeliveryPicker(); });
  auto* dates = new QHBoxLayout;
  auto* orderColumn = new QVBoxLayout;
  orderColumn->addWidget(fieldLabel(QStringLiteral("Sipariş Tarihi"), orderDate_));
  // The box inside the date field is what a screen reader lands on.
  if (auto* editor = orderDate_->findChild<QLineEdit*>())
    editor->setAccessibleName(QStringLiteral("Sipariş Tarihi"));
  orderColumn->addWidget(orderDate_);
  auto* deliveryColumn = new QVBoxLayout;
  deliveryColumn->addWidget(fieldLabel(QStringLiteral("Hedef Teslimat"), delivery_));
  deliveryColumn->addWidget(delivery_);
  dates->addLayout(orderColumn, 1);
  dates->addLayout(deliveryColumn, 1);
  bodyLayout()->addLayout(dates);

  notes_ = new PlivanTextField(
      QStringLiteral("Sipariş Notları (İsteğe Bağlı)"), {},
      order_display::textOptions(QStringLiteral("Teslimat koşulları, malzeme veya paketleme notları..."), 2));
  bodyLayout()->addWidget(notes_);
  error_ = new QLabel;
  error_->setObjectName(QStringLiteral("orderFormError"));
  error_->setWordWrap(true);
  error_->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::error().name()));
  // Stays hidden until showError is first called.
  error_->hide();
  bodyLayout()->addWidget(error_);

  addButton(QStringLiteral("İptal"), PlivanButtonType::secondary, QDialog::Rejected);
  // The primary button does not accept directly; tryCreate validates first and may keep the dialog
  // open.
  create_ = addActionButton(QStringLiteral("Oluştur"), PlivanButtonType::primary, [this] { tryCreate(); });
  create_->setDefault(true);
  title_->lineEdit()->setFocus();
}

void OrderFormDialog::setDeliveryDate(const std::optional<QDate>& date) {
  deliveryDate_ = date;
  delivery_->setText(date ? date->toString(QStringLiteral("dd.MM.yyyy")) : QStringLiteral("Belirtilmedi"));
  // The accessible name repeats the label with the current value, so a screen reader hears both.
  delivery_->setAccessibleName(QStringLiteral("Hedef Teslimat: ") + delivery_->text());
}

void OrderFormDialog::openDeliveryPicker() {
  auto* picker = new PlivanDialog(QStringLiteral("Hedef Teslimat"), QStringLiteral("saat"), this);
  picker->setObjectName(QStringLiteral("deliveryPicker"));
  // The picker is deleted after it closes, so each call builds a fresh one with the current order
  // date as its lower bound.
  picker->setAttribute(Qt::WA_DeleteOnClose);
  auto* calendar = new QCalendarWidget;
  calendar->setObjectName(QStringLiteral("deliveryCalendar"));
  calendar->setAccessibleName(QStringLiteral("Hedef Teslimat"));
  // A date before the order date cannot be picked, but the order date can be moved later
  // afterwards; tryCreate catches that case.
  calendar->setDateRange(orderDate_->date(), kLastDate);
  // Without a chosen date the calendar opens three days after the order date, e.g. 14.03.2025
  // opens on 17.03.2025.
  calendar->setSelectedDate(deliveryDate_.value_or(orderDate_->date().addDays(3)));
  picker->bodyLayout()->addWidget(calendar);
  // Result code 2 separates "Temizle" from Rejected (0) and Accepted (1) in the finished handler.
  picker->addButton(QStringLiteral("Temizle"), PlivanButtonType::secondary, 2);
  picker->addButton(QStringLiteral("İptal"), PlivanButtonType::secondary, QDialog::Rejected);
  picker->addButton(QStringLiteral("Seç"), PlivanButtonType::primary, QDialog::Accepted);
  // Accepted stores the selected day, 2 clears it, and Rejected leaves deliveryDate_ unchanged.
  connect(picker, &QDialog::finished, this, [this, calendar](int result) {
    if (result == QDialog::Accepted) setDeliveryDate(calendar->selectedDate());
    if (result == 2) setDeliveryDate(std::nullopt);
  });
  picker->open();
}

void OrderFormDialog::openCustomerForm() {
  auto* form = new CustomerFormDialog(std::nullopt, this);
  form->setAttribute(Qt::WA_DeleteOnClose);
  connect(form, &QDialog::accepted, this, [this, form] {
    try {
      // makeCustomer_ may throw; the message is then shown in this dialog's error label and the
      // combo stays as it was.
      const CustomerEntity made = makeCustomer_(form->values());
      // Index 1 sits just below the "Müşterisiz" entry, so the new customer comes first among the
      // real customers.
      customer_->insertItem(1, made.name, made.id);
      customer_->setCurrentIndex(1);
    } catch (const std::exception& error) {
      showError(QString::fromUtf8(error.what()));
    }
  });
  form->open();
}

OrderFormValues OrderFormDialog::values() const {
  const auto time = [](const QDate& day) {
    // Non-today order dates and delivery dates carry only the day, built from its year, month and
    // day.
    return LocalDateTime(day.year(), day.month(), day.day());
  };
  // Today keeps the time of day, so orders made the same day stay in the order they were made.
  const QDate orderDay = orderDate_->date();
  // With now_ at 14.03.2025 10:30, choosing 14.03.2025 keeps 10:30, while choosing 13.03.2025
  // gives a day-only value.
  const LocalDateTime orderDate = orderDay == now_.date() ? now_ : time(orderDay);
  const QString notes = notes_->text().trimmed();
  const QVariant customerId = customer_->currentData();
  // An invalid QVariant means the "Müşterisiz" entry is selected.
  return {.customerId = customerId.isValid() ? std::optional<QString>(customerId.toString()) : std::nullopt,
          .title = title_->text().trimmed(),
          .orderDate = orderDate,
          .deliveryDate = deliveryDate_ ? std::optional<LocalDateTime>(time(*deliveryDate_)) : std::nullopt,
          .notes = notes.isEmpty() ? std::nullopt : std::optional<QString>(notes)};
}

void OrderFormDialog::showError(const QString& text) {
  error_->setText(text);
  error_->show();
}

void OrderFormDialog::tryCreate() {
  // The text is trimmed first, so a title made only of spaces is rejected too.
  if (title_->text().trimmed().isEmpty()) {
    showError(QStringLiteral("Sipariş başlığı boş bırakılamaz."));
    return;
  }
  // The order date can be moved after a delivery date was picked.
  if (deliveryDate_ && *deliveryDate_ < orderDate_->date()) {
    showError(QStringLiteral("Hedef teslimat tarihi sipariş tarihinden önce olamaz."));
    return;
  }
  accept();
}

}  // namespace plivan
