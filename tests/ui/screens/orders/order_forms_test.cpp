/*
 * Tests the order form and the customer form as standalone dialogs. The order form is built from
 * the fixture's customers, an optional preselected customer id, a fixed current time and a
 * callback that stores a new customer. The tests drive the fields and buttons directly and read
 * the outcome back from visibility, error labels and values(). The customer form is tested both
 * for a new customer and for editing an existing one.
 */
#include "ui/screens/orders/customer_form_dialog.h"
#include "ui/screens/orders/order_form_dialog.h"

#include "orders_fixture.h"
#include "ui/widgets/plivan_button.h"
#include "ui/widgets/plivan_text_field.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QTest>

namespace plivan {
namespace {

class OrderFormsTest : public test::OrdersFixture {
 protected:
  // The new-customer callback writes through customers_. Customers added from inside the form are
  // therefore really stored, and the form receives the created entity.
  OrderFormDialog& orderForm(const std::optional<QString>& preselected = std::nullopt) {
    form_ = std::make_unique<OrderFormDialog>(
        customers_->getAllCustomers(), preselected, LocalDateTime(2025, 3, 14, 10, 30),
        [this](const CustomerFormValues& values) {
          return customers_->createCustomer(
              {values.name, values.phone, values.email, values.address, values.notes});
        });
    form_->show();
    return *form_;
  }
  std::unique_ptr<OrderFormDialog> form_;
};

TEST_F(OrderFormsTest, OrderFormRefusesABlankTitleAndADeliveryBeforeTheOrderDate) {
  OrderFormDialog& form = orderForm();
  struct Case {
    const char* title;
    QDate orderDate;
    std::optional<QDate> delivery;
    QString error;
  };
  // The cases share one form. A whitespace-only title is refused, and so is a delivery one day
  // before the order date. The same-day case is accepted and closes the form.
  const Case cases[] = {
      {"   ", QDate(2025, 3, 14), std::nullopt, QStringLiteral("Sipariş başlığı boş bırakılamaz.")},
      {"Fikstür", QDate(2025, 3, 14), QDate(2025, 3, 13),
       QStringLiteral("Hedef teslimat tarihi sipariş tarihinden önce olamaz.")},
      {"Fikstür", QDate(2025, 3, 14), QDate(2025, 3, 14), QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    form.titleField()->setText(QString::fromUtf8(c.title));
    form.orderDateEdit()->setDate(c.orderDate);
    form.setDeliveryDate(c.delivery);
    QTest::mouseClick(form.createButton(), Qt::LeftButton);
    // A refused entry keeps the form open with the error shown, and the accepted one hides it.
    EXPECT_EQ(form.isVisible(), !c.error.isEmpty());
    if (!c.error.isEmpty()) {
      EXPECT_EQ(form.errorLabel()->text(), c.error);
    }
  }
  EXPECT_EQ(form.result(), QDialog::Accepted);
  const OrderFormValues values = form.values();
  EXPECT_EQ(values.title, QStringLiteral("Fikstür"));
  // The order date matches the fixed current day, so it keeps the current time, while the delivery
  // date carries no time. No customer was chosen and no notes were given, so both stay empty.
  EXPECT_EQ(values.orderDate, LocalDateTime(2025, 3, 14, 10, 30));  // today keeps its time
  EXPECT_EQ(values.deliveryDate, LocalDateTime(2025, 3, 14));
  EXPECT_FALSE(values.customerId.has_value());
  EXPECT_FALSE(values.notes.has_value());
}

// With no delivery date the button reads "Belirtilmedi". The picker opens three days after the
// order date, and it cannot go earlier than the order date itself.
TEST_F(OrderFormsTest, DeliveryPickerStartsThreeDaysAfterTheOrderDate) {
  OrderFormDialog& form = orderForm();
  EXPECT_EQ(form.deliveryButton()->text(), QStringLiteral("Belirtilmedi"));
  form.orderDateEdit()->setDate(QDate(2025, 4, 1));
  QTest::mouseClick(form.deliveryButton(), Qt::LeftButton);
  auto* calendar = form.findChild<QCalendarWidget*>(QStringLiteral("deliveryCalendar"));
  ASSERT_NE(calendar, nullptr);
  EXPECT_EQ(calendar->selectedDate(), QDate(2025, 4, 4));
  EXPECT_EQ(calendar->minimumDate(), QDate(2025, 4, 1));
  EXPECT_EQ(calendar->maximumDate(), QDate(2035, 1, 1));
  calendar->setSelectedDate(QDate(2025, 4, 10));
  // The calendar sits inside a PlivanDialog, and the choice is confirmed with that dialog's "Seç"
  // button.
  auto* picker = qobject_cast<PlivanDialog*>(calendar->window());
  ASSERT_NE(picker, nullptr);
  for (PlivanButton* button : picker->findChildren<PlivanButton*>()) {
    if (button->text() == QStringLiteral("Seç")) QTest::mouseClick(button, Qt::LeftButton);
  }
  EXPECT_EQ(form.deliveryDate(), QDate(2025, 4, 10));
  EXPECT_EQ(form.deliveryButton()->text(), QStringLiteral("10.04.2025"));
  // An order date other than the current day carries no time of day.
  EXPECT_EQ(form.values().orderDate, LocalDateTime(2025, 4, 1));
}

TEST_F(OrderFormsTest, OrderFormPreselectsAndAddsCustomersOnTheSpot) {
  addCustomer(QStringLiteral("Ayşe"));
  const CustomerEntity mehmet = addCustomer(QStringLiteral("Mehmet"));
  OrderFormDialog& form = orderForm(mehmet.id);
  // Item 0 is the no-customer entry, and the preselected id puts Mehmet in the current slot.
  EXPECT_EQ(form.customerChoice()->itemText(0), QStringLiteral("Müşterisiz (Serbest)"));
  EXPECT_EQ(form.customerChoice()->currentText(), QStringLiteral("Mehmet"));

  QTest::mouseClick(form.newCustomerButton(), Qt::LeftButton);
  auto* customerForm = shown<CustomerFormDialog>(form);
  ASSERT_NE(customerForm, nullptr);
  customerForm->nameField()->setText(QStringLiteral("  Zeynep Atölye  "));
  QTest::mouseClick(customerForm->saveButton(), Qt::LeftButton);
  deliverEvents();
  // The name typed with surrounding spaces is stored trimmed. It lands at index 1, is selected,
  // and its id is what values() returns as the customer.
  EXPECT_EQ(form.customerChoice()->itemText(1), QStringLiteral("Zeynep Atölye"));
  EXPECT_EQ(form.customerChoice()->currentIndex(), 1);
  EXPECT_EQ(customers_->getAllCustomers().size(), 3u);
  EXPECT_EQ(form.values().customerId, form.customerChoice()->itemData(1).toString());
}

TEST_F(OrderFormsTest, CustomerFormNeedsANameAndHandsOnTrimmedValues) {
  CustomerFormDialog form;
  form.show();
  EXPECT_EQ(form.title(), QStringLiteral("Yeni Müşteri Ekle"));
  EXPECT_EQ(form.saveButton()->text(), QStringLiteral("Kaydet"));
  // A name of only spaces is refused even when another field is filled, and the form stays open.
  form.nameField()->setText(QStringLiteral("   "));
  form.phoneField()->setText(QStringLiteral("0532"));
  QTest::mouseClick(form.saveButton(), Qt::LeftButton);
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(form.errorLabel()->text(), QStringLiteral("Müşteri adı boş bırakılamaz."));

  // Fields are trimmed on save. A phone of only spaces becomes absent, and so does the address,
  // which was never filled.
  form.nameField()->setText(QStringLiteral(" Ayşe "));
  form.phoneField()->setText(QStringLiteral("  "));
  form.emailField()->setText(QStringLiteral(" ayse@ornek.com "));
  QTest::mouseClick(form.saveButton(), Qt::LeftButton);
  EXPECT_FALSE(form.isVisible());
  const CustomerFormValues values = form.values();
  EXPECT_EQ(values.name, QStringLiteral("Ayşe"));
  EXPECT_FALSE(values.phone.has_value());
  EXPECT_EQ(values.email, QStringLiteral("ayse@ornek.com"));
  EXPECT_FALSE(values.address.has_value());
}

// Passing an existing customer switches the form to edit mode, with the edit title, "Güncelle" on
// the button and the customer's values already in the fields.
TEST_F(OrderFormsTest, CustomerFormEditsAnExistingCustomer) {
  const CustomerEntity ayse = addCustomer(QStringLiteral("Ayşe"), QStringLiteral("0532"));
  CustomerFormDialog form(ayse);
  EXPECT_EQ(form.title(), QStringLiteral("Müşteriyi Düzenle"));
  EXPECT_EQ(form.saveButton()->text(), QStringLiteral("Güncelle"));
  EXPECT_EQ(form.phoneField()->text(), QStringLiteral("0532"));
  EXPECT_EQ(form.nameField()->text(), QStringLiteral("Ayşe"));
}

}  // namespace
}  // namespace plivan
