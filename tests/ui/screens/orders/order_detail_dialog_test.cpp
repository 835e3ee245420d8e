/*
 * Drives OrderDetailDialog over the orders fixture's service and database. Each test opens the
 * dialog on one order and acts through its buttons, item rows, keys or accessibility actions. The
 * child dialogs that appear (cancel, payment, item, job picker, confirmation) are found with
 * shown<>. After each step the outcome is checked twice: against the stored order through reload
 * or getOrderWithItems, and against what the dialog shows. The helpers always call deliverEvents
 * after a click, so dialog changes and messages have landed before the assertions run.
 */
#include "ui/screens/orders/order_detail_dialog.h"

#include "core/order/order_status.h"
#include "data/repositories/stock_movement_repository.h"
#include "orders_fixture.h"
#include "ui/screens/orders/cancel_order_dialog.h"
#include "ui/screens/orders/order_item_dialog.h"
#include "ui/screens/orders/order_item_list.h"
#include "ui/screens/orders/payment_dialog.h"
#include "ui/screens/orders/print_job_picker_dialog.h"
#include "ui/widgets/bottom_message.h"
#include "ui/widgets/plivan_button.h"
#include "ui/widgets/plivan_dialog.h"
#include "ui/widgets/plivan_text_field.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QTest>

namespace plivan {
namespace {

using namespace Qt::StringLiterals;

class OrderDetailDialogTest : public test::OrdersFixture {
 protected:
  // Assigning a new dialog destroys any dialog opened earlier in the same test, so dialog_ always
  // refers to the latest order.
  OrderDetailDialog& open(const QString& orderId) {
    dialog_ = std::make_unique<OrderDetailDialog>(*orders_, db(), clock_, orderId);
    dialog_->show();
    return *dialog_;
  }
  // Lists the "status" property of each status button in the dialog's order. These are the target
  // statuses the dialog offers.
  QStringList statusTargets() {
    QStringList targets;
    for (PlivanButton* button : dialog_->statusButtons()) targets << button->property("status").toString();
    return targets;
  }
  // Returns nullptr when no button offers that status; click() then fails the test through its
  // ASSERT.
  PlivanButton* statusButton(const QString& status) {
    for (PlivanButton* button : dialog_->statusButtons()) {
      if (button->property("status").toString() == status) return button;
    }
    return nullptr;
  }
  PlivanButton* dialogButton(QWidget& dialog, const QString& text) {
    for (PlivanButton* button : dialog.findChildren<PlivanButton*>()) {
      if (button->text() == text) return button;
    }
    return nullptr;
  }
  // Clicks the painted button of an item row.
  void clickItem(int row, OrderItemDelegate::Action action) {
    OrderItemListView* list = dialog_->itemList();
    ASSERT_NE(list, nullptr);
    const QRect item = list->visualRect(dialog_->itemModel()->index(row));
    ASSERT_TRUE(list->viewport()->rect().intersects(item));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      OrderItemDelegate::actionRect(item, action).center());
    deliverEvents();
  }
  void click(QAbstractButton* button) {
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    deliverEvents();
  }
  std::unique_ptr<OrderDetailDialog> dialog_;
};

// Only the moves the workflow allows are offered, with their texts, and each one works.
TEST_F(OrderDetailDialogTest, OffersExactlyTheAllowedStatusChanges) {
  struct Case {
    QString from;
    QStringList targets;
    QStringList texts;
  };
  // Each row lists the statuses reachable from one status, in button order. Cancelled can move
  // back to quote or confirmed, and delivered can only be cancelled.
  const Case cases[] = {
      {OrderStatus::quote,
       {OrderStatus::confirmed, OrderStatus::cancelled},
       {u"Onaylandı Yap"_s, u"İptal Et"_s}},
      {OrderStatus::confirmed,
       {OrderStatus::inProduction, OrderStatus::cancelled},
       {u"Baskıda Yap"_s, u"İptal Et"_s}},
      {OrderStatus::inProduction,
       {OrderStatus::delivered, OrderStatus::cancelled},
       {u"Teslim Edildi Yap"_s, u"İptal Et"_s}},
      {OrderStatus::delivered, {OrderStatus::cancelled}, {u"İptal Et"_s}},
      {OrderStatus::cancelled,
       {OrderStatus::quote, OrderStatus::confirmed},
       {u"Teklif Yap"_s, u"Onaylandı Yap"_s}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from.toStdString());
    const OrderEntity order = addOrder(QStringLiteral("İş"), std::nullopt, 100, c.from);
    open(order.id);
    EXPECT_EQ(dialog_->statusChip()->text(), OrderStatus::getLabel(c.from));
    EXPECT_EQ(statusTargets(), c.targets);
    QStringList texts;
    for (PlivanButton* button : dialog_->statusButtons()) texts << button->text();
    EXPECT_EQ(texts, c.texts);
    const QString firstMove = c.targets.front();
    // The delivered case is the only one whose first move is cancelled. It is skipped here because
    // cancelling opens a confirmation, which is tested separately.
    if (firstMove == OrderStatus::cancelled) continue;
    click(statusButton(firstMove));
    EXPECT_EQ(reload(order.id).status, firstMove);
    EXPECT_EQ(dialog_->statusChip()->text(), OrderStatus::getLabel(firstMove));
    auto* message = BottomMessage::current(dialog_.get());
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->text(),
              QStringLiteral("Sipariş durumu güncellendi: ") + OrderStatus::getLabel(firstMove));
  }
}

// A status moved behind the dialog's back makes the shown button an invalid move: it is refused
// with the service's message and the order stays as it was.
TEST_F(OrderDetailDialogTest, AStaleMoveIsRefusedWithTheMessage) {
  // The dialog is opened while the order is a quote, so it offers confirmed. The service then
  // moves the order on to inProduction, and the confirmed button becomes a move from inProduction
  // to confirmed. The service refuses that move.
  const OrderEntity order = addOrder(QStringLiteral("İş"));
  open(order.id);
  orders_->updateOrderStatus(order.id, OrderStatus::confirmed);
  orders_->updateOrderStatus(order.id, OrderStatus::inProduction);
  click(statusButton(OrderStatus::confirmed));
  auto* message = BottomMessage::current(dialog_.get());
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(message->text(),
            QStringLiteral("Hata: Geçersiz sipariş durum geçişi: \"Baskıda\" -> \"Onaylandı\" yapılamaz."));
  EXPECT_EQ(reload(order.id).status, OrderStatus::inProduction);
}

TEST_F(OrderDetailDialogTest, CancellingReturnsFilamentOnlyWhenAsked) {
  // Each round uses a new job and order. The job's 30 goes back onto the spool only when the
  // return-stock box is ticked.
  for (bool giveBack : {false, true}) {
    SCOPED_TRACE(giveBack);
    const PrintJobEntity job = addPrintJob(QStringLiteral("Vazo"), 250, 80, 30);
    const double before = spoolRemaining();
    const OrderEntity order = addOrder(QStringLiteral("Vazo siparişi"));
    orders_->addOrderItem(job.jobName, order.id, 1, 170, 250, {.printJobId = job.id});
    open(order.id);

    click(statusButton(OrderStatus::cancelled));
    auto* ask = shown<CancelOrderDialog>(*dialog_);
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(
        ask->message(),
        order.orderNumber + QStringLiteral(" numaralı siparişi iptal etmek istediğinize emin misiniz?"));
    EXPECT_FALSE(ask->returnStockBox()->isChecked());
    // Backing out of the confirmation leaves the order a quote. The cancel button is then pressed
    // a second time.
    click(ask->backButton());
    EXPECT_EQ(reload(order.id).status, OrderStatus::quote);

    click(statusButton(OrderStatus::cancelled));
    ask = shown<CancelOrderDialog>(*dialog_);
    ASSERT_NE(ask, nullptr);
    // Space toggles the box, which starts unchecked.
    if (giveBack) QTest::keyClick(ask->returnStockBox(), Qt::Key_Space);
    click(ask->confirmButton());
    EXPECT_EQ(reload(order.id).status, OrderStatus::cancelled);
    EXPECT_DOUBLE_EQ(spoolRemaining(), giveBack ? before + 30 : before);
    // After cancelling, the offered moves are those of the cancelled row in the status table
    // above.
    EXPECT_EQ(statusTargets(), (QStringList{OrderStatus::quote, OrderStatus::confirmed}));
  }
}

// The order totals 100 with 40 already paid, so the remainder shown is 60,00 TL.
TEST_F(OrderDetailDialogTest, PaymentIsPrefilledWithTheRemainderAndRefusesNothingAmounts) {
  const OrderEntity order = addOrder(QStringLiteral("Raf"), std::nullopt, 100);
  orders_->recordPayment(order.id, 40);
  open(order.id);
  EXPECT_EQ(dialog_->summaryValue(QStringLiteral("Kalan Tutar")), QStringLiteral("60,00 TL"));

  struct Case {
    const char* typed;
    bool accepted;
    double paidAfter;
  };
  // The cases run in order and the paid amount accumulates. 0,01 brings it to 40.01, 59,99 to 100,
  // and 10 to 110, so overpaying is accepted. Zero, blank and non-numeric amounts are refused.
  const Case cases[] = {
      {"0", false, 40},      {"0,00", false, 40},  {"", false, 40},   {"abc", false, 40},
      {"0,01", true, 40.01}, {"59,99", true, 100}, {"10", true, 110},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    click(dialog_->paymentButton());
    // An accepted dialog may be deleted, so a QPointer guards the visibility check.
    QPointer<PaymentDialog> payment = shown<PaymentDialog>(*dialog_);
    ASSERT_NE(payment, nullptr);
    payment->amountField()->setText(QString::fromUtf8(c.typed));
    click(payment->recordButton());
    EXPECT_EQ(payment && payment->isVisible(), !c.accepted);
    if (!c.accepted) {
      EXPECT_EQ(payment->errorLabel()->text(), QStringLiteral("Geçerli bir ödeme tutarı giriniz."));
      payment->reject();
      deliverEvents();
    }
    EXPECT_DOUBLE_EQ(reload(order.id).paidAmount, c.paidAfter);
  }
  // Even at 110 paid, the order is marked paid and the remainder shows 0,00 TL rather than a
  // negative amount.
  EXPECT_EQ(reload(order.id).paymentStatus, QStringLiteral("paid"));
  EXPECT_EQ(dialog_->summaryValue(QStringLiteral("Kalan Tutar")), QStringLiteral("0,00 TL"));
}

// The amount field is prefilled with the remainder (60,00 for the 100 order with 40 paid). A fully
// paid order leaves it empty.
TEST_F(OrderDetailDialogTest, PaymentFieldStartsWithTheRemainderOrEmpty) {
  const OrderEntity owing = addOrder(QStringLiteral("Raf"), std::nullopt, 100);
  orders_->recordPayment(owing.id, 40);
  const OrderEntity settled = addOrder(QStringLiteral("Kutu"), std::nullopt, 100);
  orders_->recordPayment(settled.id, 100);
  for (const auto& [id, expected] :
       {std::pair{owing.id, QStringLiteral("60,00")}, std::pair{settled.id, QString()}}) {
    open(id);
    click(dialog_->paymentButton());
    auto* payment = shown<PaymentDialog>(*dialog_);
    ASSERT_NE(payment, nullptr);
    EXPECT_EQ(payment->amountField()->text(), expected);
    // Letters cannot be typed into the amount.
    QTest::keyClicks(payment->amountField()->lineEdit(), QStringLiteral("x-"));
    EXPECT_EQ(payment->amountField()->text(), expected);
  }
}

TEST_F(OrderDetailDialogTest, FreeItemsCarryTheVatOfTheirPriceAsCost) {
  struct Case {
    bool vat;
    double rate;
    const char* price;
    const char* directCost;
    double storedCost;
    QString help;
  };
  // With VAT on, the VAT contained in the price is added to the cost. For a price of 120 at 20%,
  // the net is 120/1.2 = 100, so the VAT is 20 and the cost 50 becomes 70. A price of 0, VAT off,
  // or a 0% rate each leave the cost at 50. The help text appears only while VAT is on.
  const Case cases[] = {
      {true, 0.20, "120", "50", 70.0, QStringLiteral("KDV dahil fiyat (%20 KDV)")},
      {true, 0.20, "0", "50", 50.0, QStringLiteral("KDV dahil fiyat (%20 KDV)")},
      {false, 0.20, "120", "50", 50.0, QString()},
      {true, 0.0, "120", "50", 50.0, QStringLiteral("KDV dahil fiyat (%0 KDV)")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.price) + (c.vat ? " kdv" : ""));
    // VAT is set before the order is created, and each case gets its own order.
    setVat(c.vat, c.rate);
    const OrderEntity order = orders_->createOrder(std::nullopt, {}, QStringLiteral("Kutu")).order;
    open(order.id);
    click(dialog_->freeItemButton());
    auto* item = shown<OrderItemDialog>(*dialog_);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->title(), QStringLiteral("Yeni Kalem Ekle"));
    EXPECT_EQ(item->unitPriceField()->help(), c.help);
    EXPECT_EQ(item->unitCostField()->text(), QStringLiteral("0,00"));
    item->descriptionField()->setText(QStringLiteral("Özel kutu"));
    item->quantityField()->setText(QStringLiteral("2"));
    item->unitPriceField()->setText(QString::fromUtf8(c.price));
    item->unitCostField()->setText(QString::fromUtf8(c.directCost));
    click(item->saveButton());
    const auto stored = orders_->getOrderWithItems(order.id).value();
    ASSERT_EQ(stored.items.size(), 1u);
    EXPECT_DOUBLE_EQ(stored.items[0].unitCost, c.storedCost);
    EXPECT_EQ(stored.items[0].quantity, 2);
    // The order's total cost is the stored unit cost times the quantity of 2.
    EXPECT_DOUBLE_EQ(stored.order.totalCost, c.storedCost * 2);

    // Reopened, the cost shows as entered: without the KDV part.
    ASSERT_EQ(dialog_->itemModel()->rowCount(), 1);
    clickItem(0, OrderItemDelegate::Action::edit);
    item = shown<OrderItemDialog>(*dialog_);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->title(), QStringLiteral("Kalemi Düzenle"));
    EXPECT_EQ(item->unitCostField()->text(), QStringLiteral("50,00"));
    item->reject();
    deliverEvents();
  }
}

TEST_F(OrderDetailDialogTest, AnItemNeedsADescriptionAndAQuantityOfOneOrMore) {
  const OrderEntity order = orders_->createOrder(std::nullopt, {}, QStringLiteral("Kutu")).order;
  open(order.id);
  // Items accumulate on one order. A whitespace-only description and a quantity of 0 are refused,
  // while an empty quantity is accepted. The counts rise to 1 and then 2.
  struct Case {
    const char* description;
    const char* quantity;
    size_t items;
  };
  const Case cases[] = {{"   ", "1", 0}, {"Civata", "0", 0}, {"Civata", "1", 1}, {"Somun", "", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description + std::string("/") + c.quantity);
    click(dialog_->freeItemButton());
    QPointer<OrderItemDialog> item = shown<OrderItemDialog>(*dialog_);
    ASSERT_NE(item, nullptr);
    item->descriptionField()->setText(QString::fromUtf8(c.description));
    item->quantityField()->setText(QString::fromUtf8(c.quantity));
    item->unitPriceField()->setText(QStringLiteral("5"));
    click(item->saveButton());
    // A refused save leaves the dialog open, so it is rejected before the next case opens a new
    // one.
    if (item && item->isVisible()) {
      item->reject();
      deliverEvents();
    }
    EXPECT_EQ(orders_->getOrderWithItems(order.id)->items.size(), c.items);
  }
  EXPECT_EQ(dialog_->itemsHeader()->text(), QStringLiteral("Sipariş Kalemleri (2)"));
}

TEST_F(OrderDetailDialogTest, PickingAJobAddsItWithTheJobsProfit) {
  const PrintJobEntity job = addPrintJob(QStringLiteral("Drone kolu"), 250, 80, 30);
  const OrderEntity order = orders_->createOrder(std::nullopt, {}, QStringLiteral("Drone")).order;
  open(order.id);
  // The same job is picked twice, by selecting its row and pressing Return. The picker lists it
  // once each time, with its printer and 30 g at the end of the text.
  for (int round = 0; round < 2; ++round) {
    click(dialog_->historyButton());
    auto* picker = shown<PrintJobPickerDialog>(*dialog_);
    ASSERT_NE(picker, nullptr);
    ASSERT_EQ(picker->list()->count(), 1);
    EXPECT_TRUE(picker->list()->item(0)->text().startsWith(QStringLiteral("Drone kolu")));
    EXPECT_TRUE(picker->list()->item(0)->text().endsWith(QStringLiteral("Bambu Lab P1S • 30 g")));
    picker->list()->setCurrentRow(0);
    QTest::keyClick(picker->list(), Qt::Key_Return);
    deliverEvents();
  }
  const auto stored = orders_->getOrderWithItems(order.id).value();
  ASSERT_EQ(stored.items.size(), 2u);  // the same job twice gives two items
  EXPECT_EQ(stored.items[0].printJobId, job.id);
  EXPECT_DOUBLE_EQ(stored.items[0].unitPrice, 250);
  EXPECT_DOUBLE_EQ(stored.items[0].unitCost, 170);
  // Each item has a price of 250 and a cost of 170, so the profit is 2 × 80 = 160, shown with a
  // plus sign.
  EXPECT_EQ(dialog_->summaryValue(QStringLiteral("Kâr")), QStringLiteral("+160,00 TL"));
  EXPECT_EQ(dialog_->itemModel()->index(0).data().toString(),
            QStringLiteral("Drone kolu, Baskı Kaydı, 1 adet × 250,00 TL (Maliyet: 170,00 TL), 250,00 TL"));
}

// When there are no saved print jobs, no picker opens; a bottom message says so instead.
TEST_F(OrderDetailDialogTest, WithoutSavedJobsThePickerSaysSo) {
  const OrderEntity order = orders_->createOrder(std::nullopt, {}, QStringLiteral("Drone")).order;
  open(order.id);
  click(dialog_->historyButton());
  EXPECT_EQ(shown<PrintJobPickerDialog>(*dialog_), nullptr);
  auto* message = BottomMessage::current(dialog_.get());
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(message->text(), QStringLiteral("Kayıtlı baskı geçmişi bulunamadı."));
}

TEST_F(OrderDetailDialogTest, RemovingAnItemAsksFirst) {
  const OrderEntity order = addOrder(QStringLiteral("Raf"), std::nullopt, 100);
  open(order.id);
  // "Vazgeç" keeps the item, which the rowCount check at the top of the next round confirms. "Sil"
  // then removes it, which brings the total to 0,00 TL.
  for (const QString& answer : {QStringLiteral("Vazgeç"), QStringLiteral("Sil")}) {
    ASSERT_EQ(dialog_->itemModel()->rowCount(), 1);
    clickItem(0, OrderItemDelegate::Action::remove);
    auto* ask = shown<PlivanDialog>(*dialog_);
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->title(), QStringLiteral("Kalemi Sil"));
    EXPECT_EQ(ask->message(),
              QStringLiteral("Parça kalemini siparişten çıkarmak istediğinize emin misiniz?"));
    click(dialogButton(*ask, answer));
  }
  EXPECT_TRUE(orders_->getOrderWithItems(order.id)->items.empty());
  EXPECT_EQ(dialog_->summaryValue(QStringLiteral("Toplam Tutar")), QStringLiteral("0,00 TL"));
}

// The current row is used by the keys: Return opens the item for editing, with addOrder's item
// described as "Parça", and Delete asks for the same confirmation as the remove action.
TEST_F(OrderDetailDialogTest, KeysEditAndRemoveTheCurrentItem) {
  const OrderEntity order = addOrder(QStringLiteral("Raf"), std::nullopt, 100);
  open(order.id);
  OrderItemListView* list = dialog_->itemList();
  list->setCurrentIndex(dialog_->itemModel()->index(0));
  QTest::keyClick(list, Qt::Key_Return);
  auto* item = shown<OrderItemDialog>(*dialog_);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->descriptionField()->text(), QStringLiteral("Parça"));
  item->reject();
  deliverEvents();
  QTest::keyClick(list, Qt::Key_Delete);
  auto* ask = shown<PlivanDialog>(*dialog_);
  ASSERT_NE(ask, nullptr);
  EXPECT_EQ(ask->title(), QStringLiteral("Kalemi Sil"));
}

// Archiving asks for confirmation, leaves the status as it was and keeps the dialog open; the
// button then reads "Arşivden Çıkar". Bringing the order back happens at once, with no
// confirmation.
TEST_F(OrderDetailDialogTest, ArchivingAsksAndBringingBackDoesNot) {
  const OrderEntity order = addOrder(QStringLiteral("Raf"));
  open(order.id);
  EXPECT_EQ(dialog_->archiveButton()->text(), QStringLiteral("Arşive Al"));
  click(dialog_->archiveButton());
  auto* ask = shown<PlivanDialog>(*dialog_);
  ASSERT_NE(ask, nullptr);
  EXPECT_EQ(ask->title(), QStringLiteral("Siparişi Arşive Al"));
  click(dialogButton(*ask, QStringLiteral("Vazgeç")));
  EXPECT_FALSE(reload(order.id).isArchived);

  click(dialog_->archiveButton());
  click(dialogButton(*shown<PlivanDialog>(*dialog_), QStringLiteral("Arşive Al")));
  EXPECT_TRUE(reload(order.id).isArchived);
  EXPECT_EQ(reload(order.id).status, order.status);
  EXPECT_TRUE(dialog_->isVisible());
  EXPECT_EQ(dialog_->archiveButton()->text(), QStringLiteral("Arşivden Çıkar"));

  click(dialog_->archiveButton());
  EXPECT_EQ(shown<PlivanDialog>(*dialog_), nullptr);
  EXPECT_FALSE(reload(order.id).isArchived);
}

TEST_F(OrderDetailDialogTest, SummaryShowsLossWithoutAPlusSign) {
  const OrderEntity order = orders_->createOrder(std::nullopt, {}, QStringLiteral("Zarar")).order;
  // The cost of 150 is above the price of 100, so the profit shows as -50,00 TL with no plus sign.
  orders_->addOrderItem(QStringLiteral("Pahalı parça"), order.id, 1, 150, 100);
  open(order.id);
  EXPECT_EQ(dialog_->summaryValue(QStringLiteral("Kâr")), QStringLiteral("-50,00 TL"));
  EXPECT_EQ(dialog_->summaryValue(QStringLiteral("Maliyet")), QStringLiteral("150,00 TL"));
}

// For an unknown id the dialog shows a "not found" label. Escape and close() both leave it open;
// only its close button hides it.
TEST_F(OrderDetailDialogTest, AMissingOrderSaysSoAndOnlyButtonsClose) {
  open(QStringLiteral("ord_yok"));
  EXPECT_NE(dialog_->findChild<QLabel*>(), nullptr);
  bool said = false;
  for (QLabel* label : dialog_->findChildren<QLabel*>())
    said = said || label->text() == QStringLiteral("Sipariş bulunamadı.");
  EXPECT_TRUE(said);
  QTest::keyClick(dialog_.get(), Qt::Key_Escape);
  dialog_->close();
  EXPECT_TRUE(dialog_->isVisible());
  click(dialog_->closeButton());
  EXPECT_FALSE(dialog_->isVisible());
}

// A screen reader's press does what a click does.
TEST_F(OrderDetailDialogTest, AccessibilityPressMovesTheStatus) {
  const OrderEntity order = addOrder(QStringLiteral("Raf"));
  open(order.id);
  QAccessibleInterface* accessible =
      QAccessible::queryAccessibleInterface(statusButton(OrderStatus::confirmed));
  ASSERT_NE(accessible, nullptr);
  ASSERT_NE(accessible->actionInterface(), nullptr);
  accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  // The press is an animated click: it lands once the button's short press animation ends.
  for (int i = 0; i < 50 && reload(order.id).status != OrderStatus::confirmed; ++i) QTest::qWait(20);
  EXPECT_EQ(reload(order.id).status, OrderStatus::confirmed);
}

// expectNamedControls checks the names and returns how many controls it found. The minimums guard
// against controls going missing. The payment dialog is rejected before the item dialog is opened.
TEST_F(OrderDetailDialogTest, EveryControlHasAName) {
  const PrintJobEntity job = addPrintJob(QStringLiteral("Vazo"), 250, 80, 30);
  const OrderEntity order = addOrder(QStringLiteral("Raf"));
  orders_->addOrderItem(job.jobName, order.id, 1, 170, 250, {.printJobId = job.id});
  open(order.id);
  EXPECT_GE(expectNamedControls(*dialog_), 9);
  click(dialog_->paymentButton());
  EXPECT_GE(expectNamedControls(*shown<PaymentDialog>(*dialog_)), 3);
  shown<PaymentDialog>(*dialog_)->reject();
  click(dialog_->freeItemButton());
  EXPECT_GE(expectNamedControls(*shown<OrderItemDialog>(*dialog_)), 6);
}

}  // namespace
}  // namespace plivan
