// The two card lists over their page-at-a-time reads: what the cards say, the pages the views
// read as they scroll, and a read that fails halfway down.
#include "core/order/order_status.h"
#include "orders_fixture.h"
#include "ui/screens/orders/customer_list_model.h"
#include "ui/screens/orders/list_state_pages.h"
#include "ui/screens/orders/order_list_model.h"
#include "ui/screens/orders/orders_controller.h"
#include "ui/screens/orders/orders_screen.h"
#include "ui/widgets/plivan_button.h"

#include <QLabel>
#include <QListView>
#include <QTabWidget>
#include <QTest>

#include <chrono>

namespace plivan {
namespace {

class OrdersListsTest : public test::OrdersFixture {
 protected:
  OrdersScreen& screen() {
    if (!screen_) {
      screen_ =
          std::make_unique<OrdersScreen>(db(), clock_, syncNotifier_, new QLabel(QStringLiteral("Raporlar")));
      screen_->resize(1200, 800);
      screen_->show();
      deliverEvents();
    }
    return *screen_;
  }
  std::unique_ptr<OrdersScreen> screen_;
};

// "Kalan" shows only while something is left to pay and something was paid: a kuruş left shows,
// nothing left does not.
TEST_F(OrdersListsTest, TheRemainingAmountShowsFromOneKurus) {
  struct Case {
    const char* title;
    double paid;
    const char* expected;
  };
  const Case cases[] = {
      {"Bir kuruş kalan", 99.99, "Kısmi Ödendi, Kalan: 0,01 TL, 100,00 TL"},
      {"Tam ödenen", 100.0, "Ödendi, 100,00 TL"},
      {"Fazla ödenen", 100.01, "Ödendi, 100,00 TL"},
      {"Ödenmemiş", 0.0, "Ödenmedi, 100,00 TL"},
  };
  for (const Case& c : cases) {
    const OrderEntity order = addOrder(QString::fromUtf8(c.title), std::nullopt, 100);
    if (c.paid > 0) orders_->recordPayment(order.id, c.paid);
  }
  OrderListModel* model = screen().orderModel();
  ASSERT_EQ(model->rowCount(), 4);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    QString card;
    for (int row = 0; row < model->rowCount(); ++row) {
      if (model->orderAt(row).title == QString::fromUtf8(c.title)) card = model->index(row).data().toString();
    }
    EXPECT_TRUE(card.endsWith(QString::fromUtf8(c.expected))) << card.toStdString();
  }
}

// The customer cards read their figures in one go per page; they are the service's figures over
// each customer's whole order list, to the last bit.
TEST_F(OrdersListsTest, CustomerFiguresAreTheServiceFigures) {
  const CustomerEntity ayse = addCustomer(QStringLiteral("Ayşe"));
  const CustomerEntity banu = addCustomer(QStringLiteral("Banu"));
  addCustomer(QStringLiteral("Cem"));
  const double totals[] = {0.1, 0.2, 0.3, 10.05, 99.99};
  for (double total : totals) addOrder(QStringLiteral("Parça"), ayse.id, total, OrderStatus::delivered);
  const OrderEntity cancelled = addOrder(QStringLiteral("İptal"), banu.id, 50, OrderStatus::cancelled);
  orders_->archiveOrder(cancelled.id);
  addOrder(QStringLiteral("Vazo"), banu.id, 100, OrderStatus::quote);

  OrdersController controller(db(), clock_);
  controller.reloadCustomers();
  const std::vector<CustomerWithOrders> expected = customers_->getAllCustomersWithOrders(false);
  ASSERT_EQ(controller.customerSummaries().size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    const CustomerSummary& summary = controller.customerSummaries()[i];
    SCOPED_TRACE(summary.customer.name.toStdString());
    EXPECT_EQ(summary.customer.id, expected[i].customer.id);
    EXPECT_EQ(summary.totalOrderCount(), expected[i].totalOrderCount());
    EXPECT_EQ(summary.totalOrdersAmount(), expected[i].totalOrdersAmount());
  }
  EXPECT_EQ(controller.customerSummaries()[1].totalOrdersAmount(), 150.0);
}

// The customer list reads a page at a time, like the order list.
TEST_F(OrdersListsTest, ALongCustomerListIsReadInPages) {
  for (int i = 0; i < CustomerListModel::kPageSize + 1; ++i) {
    addCustomer(QStringLiteral("Müşteri %1").arg(i, 3, 10, QLatin1Char('0')));
  }
  OrdersScreen& page = screen();
  page.tabs()->setCurrentIndex(1);
  CustomerListModel* model = page.customerModel();
  EXPECT_EQ(model->totalCount(), CustomerListModel::kPageSize + 1);
  EXPECT_EQ(model->rowCount(), CustomerListModel::kPageSize);
  ASSERT_TRUE(model->canFetchMore({}));
  model->fetchMore({});
  ASSERT_EQ(model->rowCount(), CustomerListModel::kPageSize + 1);
  EXPECT_FALSE(model->canFetchMore({}));
  EXPECT_EQ(model->customerAt(CustomerListModel::kPageSize).customer.name,
            QStringLiteral("Müşteri %1").arg(CustomerListModel::kPageSize));
  EXPECT_EQ(page.controller().customerSummaries().size(),
            static_cast<size_t>(CustomerListModel::kPageSize + 1));
}

// A page that cannot be read while scrolling shows the message and "Tekrar Dene", which reads the
// list anew.
TEST_F(OrdersListsTest, APageThatFailsWhileScrollingShowsTheErrorAndTryAgainRecovers) {
  for (int i = 0; i < OrderListModel::kPageSize + 1; ++i) {
    // A record id is the microsecond and a random number below a million: on a clock that stands
    // still, two of 201 ids meet about once in fifty runs, and one order replaces the other.
    clock_.advance(std::chrono::microseconds(1));
    orders_->createOrder(std::nullopt, {}, QStringLiteral("Sipariş %1").arg(i));
  }
  OrdersScreen& page = screen();
  ListStatePages* pages = page.orderPages();
  ASSERT_EQ(pages->currentWidget(), page.orderList());
  db().execute(QStringLiteral("ALTER TABLE orders RENAME TO orders_aside"));
  page.orderModel()->fetchMore({});
  EXPECT_EQ(pages->currentWidget(), pages->errorPage());
  EXPECT_TRUE(pages->errorLabel()->text().contains(QStringLiteral("orders")))
      << pages->errorLabel()->text().toStdString();
  EXPECT_FALSE(page.orderModel()->canFetchMore({}));

  db().execute(QStringLiteral("ALTER TABLE orders_aside RENAME TO orders"));
  QTest::mouseClick(pages->retryButton(), Qt::LeftButton);
  EXPECT_EQ(pages->currentWidget(), page.orderList());
  page.orderModel()->fetchMore({});
  EXPECT_EQ(page.orderModel()->rowCount(), OrderListModel::kPageSize + 1);
}

}  // namespace
}  // namespace plivan
