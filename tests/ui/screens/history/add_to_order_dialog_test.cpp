/*
 * Tests AddToOrderDialog against the fixture's database: a stored print job is offered for a new
 * or an existing open order. Helpers create orders through OrderService at a chosen status, open
 * the dialog, and read the bottom message and table row counts. Each test creates its orders and
 * customers before calling dialog(), and afterwards reads the written rows back through the
 * repositories and OrderService.
 */
#include "ui/screens/history/add_to_order_dialog.h"

#include "core/order/customer_service.h"
#include "core/order/order_service.h"
#include "data/repositories/order_item_repository.h"
#include "data/repositories/order_repository.h"
#include "history_fixture.h"
#include "ui/widgets/bottom_message.h"
#include "ui/widgets/plivan_text_field.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace plivan {
namespace {

using namespace Qt::StringLiterals;

class AddToOrderDialogTest : public test::HistoryFixture {
 protected:
  // The expected cost of 110 is the price minus the net profit (150 - 40). The 87.6 g of filament
  // appears as 88 g in the dialog summary.
  void SetUp() override {
    job_ = makeJob(u"1741170000000001"_s, u"Drone Gövdesi"_s, LocalDateTime(2025, 3, 1, 9, 0), 150.0, 125.0);
    job_.netProfit = 40.0;
    job_.totalFilamentGrams = 87.6;
    store(job_);
  }

  // Resetting dialog_ destroys any earlier dialog, so only the newest one exists at a time. It is
  // shown so that visibility checks work. An empty creator leaves the new-customer link hidden.
  AddToOrderDialog& dialog(AddToOrderDialog::CustomerCreator creator = {}) {
    dialog_ = std::make_unique<AddToOrderDialog>(job_, *database_, clock_, std::move(creator));
    dialog_->show();
    return *dialog_;
  }

  // Orders start in the quote state, so asking for quote returns at once. Any other status walks
  // confirmed, in_production and delivered in turn, stopping as soon as the wanted status is
  // reached.
  OrderWithItems order(const QString& title, const QString& status = u"quote"_s) {
    OrderService orders(*database_, clock_);
    OrderWithItems made = orders.createOrder(std::nullopt, {}, title);
    // Each order one second newer than the last, so the list order is known.
    clock_.advance(std::chrono::seconds(1));
    // Along the workflow up to the wanted status; cancelling is allowed from anywhere.
    if (status == u"cancelled"_s) {
      orders.updateOrderStatus(made.order.id, status);
    } else {
      for (const QString& step : {u"confirmed"_s, u"in_production"_s, u"delivered"_s}) {
        if (made.order.status == status) break;
        made.order = orders.updateOrderStatus(made.order.id, step);
      }
    }
    return made;
  }

  // Returns an empty string when no bottom message is currently shown over the dialog.
  QString message() {
    BottomMessage* shown = BottomMessage::current(dialog_.get());
    return shown ? shown->text() : QString();
  }

  long long rows(const QString& table) { return database_->rowCount(table); }

  PrintJobEntity job_;
  std::unique_ptr<AddToOrderDialog> dialog_;
};

// Delivered and archived orders do not count as open, so the existing-order choice is hidden and a
// new order is preselected. The title is prefilled from the job name, and customer slot 0 is the
// no-customer entry.
TEST_F(AddToOrderDialogTest, WithoutOpenOrdersOnlyANewOrderIsOffered) {
  order(u"Teslim edilmiş"_s, u"delivered"_s);
  const OrderWithItems archived = order(u"Arşivde"_s);
  OrderService(*database_, clock_).archiveOrder(archived.order.id);
  AddToOrderDialog& d = dialog();
  EXPECT_FALSE(d.offersExistingOrders());
  EXPECT_FALSE(d.existingChoice()->isVisible());
  EXPECT_TRUE(d.newChoice()->isChecked());
  EXPECT_EQ(d.titleField()->text(), u"Drone Gövdesi"_s);
  EXPECT_EQ(d.summaryText(), u"150.00 TL • 88 g filament"_s);
  EXPECT_EQ(d.customerChoice()->itemText(0), u"Müşterisiz (Serbest)"_s);
}

// The title is trimmed before it is stored. The new order gets one item carrying the job's price
// of 150 and derived cost of 110, and the unchanged stock_movements count shows that no stock is
// booked.
TEST_F(AddToOrderDialogTest, AddsTheJobToANewOrderAsOneItem) {
  const long long movements = rows(u"stock_movements"_s);
  AddToOrderDialog& d = dialog();
  d.titleField()->lineEdit()->setText(u"  Drone Seti  "_s);
  d.confirmButton()->click();
  EXPECT_EQ(d.result(), QDialog::Accepted);
  const auto orders = OrderRepository(*database_, clock_).getAll(true);
  ASSERT_EQ(orders.size(), 1U);
  EXPECT_EQ(orders[0].title, u"Drone Seti"_s);
  EXPECT_FALSE(orders[0].customerId.has_value());
  EXPECT_DOUBLE_EQ(orders[0].totalPrice, 150.0);
  EXPECT_DOUBLE_EQ(orders[0].totalCost, 110.0);
  const auto items = OrderItemRepository(*database_, clock_).getByOrderId(orders[0].id);
  ASSERT_EQ(items.size(), 1U);
  EXPECT_EQ(items[0].description, u"Drone Gövdesi"_s);
  EXPECT_EQ(items[0].quantity, 1);
  EXPECT_DOUBLE_EQ(items[0].unitPrice, 150.0);
  EXPECT_DOUBLE_EQ(items[0].unitCost, 110.0);
  EXPECT_EQ(items[0].printJobId, job_.id);
  EXPECT_EQ(rows(u"stock_movements"_s), movements) << "adding to an order books no stock";
}

// Cancelled orders are left out, so two are open, with in_production counting as open. Because of
// the one-second clock steps, the second order sorts first and is preselected at row 0, and row 1
// picks the first order, which alone receives the item.
TEST_F(AddToOrderDialogTest, AddsTheJobToTheChosenOpenOrder) {
  const OrderWithItems first = order(u"İlk"_s);
  const OrderWithItems second = order(u"İkinci"_s, u"in_production"_s);
  order(u"Kapalı"_s, u"cancelled"_s);
  AddToOrderDialog& d = dialog();
  ASSERT_TRUE(d.isExistingMode());
  ASSERT_EQ(d.openOrders().size(), 2U);
  // The order list's order: newest first.
  EXPECT_EQ(d.orderLine(0), second.order.orderNumber + u" - İkinci (Müşterisiz)"_s);
  EXPECT_EQ(d.orderList()->item(1)->text(), first.order.orderNumber + u" - İlk (Müşterisiz)"_s);
  EXPECT_EQ(d.orderList()->currentRow(), 0);
  d.selectOrder(1);
  d.confirmButton()->click();
  EXPECT_EQ(d.result(), QDialog::Accepted);
  const auto stored = OrderService(*database_, clock_).getOrderWithItems(first.order.id);
  ASSERT_TRUE(stored.has_value());
  ASSERT_EQ(stored->items.size(), 1U);
  EXPECT_EQ(stored->items[0].printJobId, job_.id);
  EXPECT_DOUBLE_EQ(stored->order.totalPrice, 150.0);
  EXPECT_DOUBLE_EQ(stored->order.totalCost, 110.0);
  EXPECT_TRUE(OrderService(*database_, clock_).getOrderWithItems(second.order.id)->items.empty());
}

// Clearing the selection or blanking the title shows a message and keeps the dialog open. Neither
// attempt writes orders or items, and switching to the new-order choice hides the order list.
TEST_F(AddToOrderDialogTest, MissingTitleOrOrderKeepsTheDialogOpenAndWritesNothing) {
  order(u"Açık"_s);
  const long long orders = rows(u"orders"_s);
  AddToOrderDialog& d = dialog();
  d.selectOrder(-1);
  d.confirmButton()->click();
  EXPECT_EQ(message(), u"Lütfen bir sipariş seçiniz."_s);
  EXPECT_TRUE(d.isVisible());

  d.newChoice()->click();
  EXPECT_FALSE(d.isExistingMode());
  EXPECT_FALSE(d.orderList()->isVisible());
  d.titleField()->lineEdit()->setText(u"   "_s);
  d.confirmButton()->click();
  EXPECT_EQ(message(), u"Sipariş başlığı boş olamaz."_s);
  EXPECT_TRUE(d.isVisible());
  EXPECT_EQ(rows(u"orders"_s), orders);
  EXPECT_EQ(rows(u"order_items"_s), 0);
}

// The cancel button has no accessor, so it is found by its text.
TEST_F(AddToOrderDialogTest, CancelClosesWithoutAdding) {
  AddToOrderDialog& d = dialog();
  for (QPushButton* button : d.findChildren<QPushButton*>()) {
    if (button->text() == u"İptal"_s) button->click();
  }
  EXPECT_EQ(d.result(), QDialog::Rejected);
  EXPECT_EQ(rows(u"orders"_s), 0);
}

// Matching ignores case and surrounding blanks only: a missing Turkish letter or a doubled inner
// space gives no match. Archived customers are neither listed nor matched. On confirm, the stored
// name is the customer's own spelling, not the job's lower-case text.
TEST_F(AddToOrderDialogTest, PreselectsTheCustomerWhoseNameMatchesApartFromCaseAndBlanks) {
  CustomerService customers(*database_, clock_);
  const CustomerEntity ayse = customers.createCustomer({.name = u"Ayşe Kaya"_s});
  customers.createCustomer({.name = u"Mehmet Demir"_s});
  const CustomerEntity archived = customers.createCustomer({.name = u"Eski Müşteri"_s});
  customers.archiveCustomer(archived.id);
  struct Case {
    std::optional<QString> jobCustomer;
    std::optional<QString> selected;
  };
  const Case cases[] = {
      {u"Ayşe Kaya"_s, ayse.id},       {u"  ayşe KAYA  "_s, ayse.id},     {u"Ayse Kaya"_s, std::nullopt},
      {u"Ayşe  Kaya"_s, std::nullopt}, {u"Eski Müşteri"_s, std::nullopt}, {u""_s, std::nullopt},
      {std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    job_.customerName = c.jobCustomer;
    AddToOrderDialog& d = dialog();
    EXPECT_EQ(d.customers().size(), 2U);
    EXPECT_EQ(d.selectedCustomerId(), c.selected) << c.jobCustomer.value_or(u"<none>"_s).toStdString();
  }
  job_.customerName = u"ayşe kaya"_s;
  AddToOrderDialog& d = dialog();
  d.confirmButton()->click();
  const auto orders = OrderRepository(*database_, clock_).getAll(true);
  ASSERT_EQ(orders.size(), 1U);
  EXPECT_EQ(orders[0].customerId, ayse.id);
  EXPECT_EQ(orders[0].customerName, u"Ayşe Kaya"_s);
}

// The first dialog, created without a creator, has no link. With a creator, one click calls it
// once, and the new customer lands at index 1, right after the no-customer entry and ahead of the
// existing customer, and is selected.
TEST_F(AddToOrderDialogTest, ANewCustomerGoesToTheTopAndIsChosen) {
  CustomerService customers(*database_, clock_);
  customers.createCustomer({.name = u"Ahmet"_s});
  EXPECT_FALSE(dialog().newCustomerLink()->isVisibleTo(dialog_.get()));

  int asked = 0;
  AddToOrderDialog& d = dialog([&](QWidget*) -> std::optional<CustomerEntity> {
    ++asked;
    return CustomerService(*database_, clock_).createCustomer({.name = u"Zeynep Atölye"_s});
  });
  ASSERT_TRUE(d.newCustomerLink()->isVisibleTo(&d));
  d.newCustomerLink()->click();
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(d.customerChoice()->itemText(1), u"Zeynep Atölye"_s);
  EXPECT_EQ(d.customerChoice()->currentIndex(), 1);
  d.confirmButton()->click();
  const auto orders = OrderRepository(*database_, clock_).getAll(true);
  ASSERT_EQ(orders.size(), 1U);
  EXPECT_EQ(orders[0].customerName, u"Zeynep Atölye"_s);
}

}  // namespace
}  // namespace plivan
