/*
 * Lets the user attach one saved print job to an order, either an existing open one or a new order
 * with a title and optional customer. The constructor loads the open orders and all customers once
 * into member vectors, and the order list and customer combo box index straight into those
 * vectors. Only the section the radio buttons select is shown. add turns the job into a single
 * order item through the order service and accepts the dialog only when that succeeds.
 */
#include "ui/screens/history/add_to_order_dialog.h"

#include "base/time/clock.h"
#include "core/order/customer_service.h"
#include "core/order/order_service.h"
#include "data/repositories/order_repository.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/bottom_message.h"
#include "ui/widgets/field_label.h"
#include "ui/widgets/plivan_text_field.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>
#include <exception>

namespace plivan {

namespace {

// An order can take the job only when it is not archived and its status is quote, confirmed or in
// production.
bool isOpen(const OrderEntity& order) {
  return !order.isArchived &&
         (order.status == QStringLiteral("quote") || order.status == QStringLiteral("confirmed") ||
          order.status == QStringLiteral("in_production"));
}

// Comparison key for matching the job's customer name to a customer: surrounding spaces dropped
// and lower-cased, so " Ayşe" and "ayşe" match.
QString folded(const QString& name) {
  return name.trimmed().toLower();
}

}  // namespace

AddToOrderDialog::AddToOrderDialog(const PrintJobEntity& job, SqliteDatabase& database, const Clock& clock,
                                   CustomerCreator createCustomer, QWidget* parent)
    : PlivanDialog(QStringLiteral("Baskıyı Siparişe Ekle"), QStringLiteral("kargo"), parent),
      job_(job),
      database_(database),
      clock_(clock),
      createCustomer_(std::move(createCustomer)) {
  setObjectName(QStringLiteral("addToOrderDialog"));
  setMinimumWidth(480);
  // Open orders keep the order the repository returns them in, and row i of the list is
  // openOrders_[i].
  for (OrderEntity& order : OrderRepository(database_, clock_).getAll(false)) {
    if (isOpen(order)) openOrders_.push_back(std::move(order));
  }
  customers_ = CustomerService(database_, clock_).getAllCustomers();

  auto* box = new QFrame(this);
  box->setObjectName(QStringLiteral("addToOrderJobBox"));
  box->setStyleSheet(
      QStringLiteral("#addToOrderJobBox { background: %1; border: 1px solid %2; border-radius: 10px; }")
          .arg(AppTheme::background().name(), AppTheme::border().name()));
  auto* boxColumn = new QVBoxLayout(box);
  auto* jobName = new QLabel(job_.jobName, box);
  jobName->setFont(AppTheme::titleFont(15, QFont::Bold));
  // Summary under the job name. For example, a gross price of 249.5 and 37.6 g give "249.50 TL •
  // 38 g filament".
  summary_ = QString::number(job_.sellingPriceGross, 'f', 2) + QStringLiteral(" TL • ") +
             QString::number(std::llround(job_.totalFilamentGrams)) + QStringLiteral(" g filament");
  auto* figures = new QLabel(summary_, box);
  figures->setFont(AppTheme::bodyFont(13));
  boxColumn->addWidget(jobName);
  boxColumn->addWidget(figures);
  bodyLayout()->addWidget(box);

  auto* choices = new QButtonGroup(this);
  existingChoice_ = new QRadioButton(QStringLiteral("Mevcut Bir Siparişe Ekle"), this);
  orderList_ = new QListWidget(this);
  orderList_->setAccessibleName(QStringLiteral("Açık siparişler"));
  orderList_->setMinimumHeight(140);
  for (int i = 0; i < static_cast<int>(openOrders_.size()); ++i) orderList_->addItem(orderLine(i));
  choices->addButton(existingChoice_);
  bodyLayout()->addWidget(existingChoice_);
  bodyLayout()->addWidget(orderList_);

  newChoice_ = new QRadioButton(QStringLiteral("Yeni Sipariş Oluşturarak Ekle"), this);
  choices->addButton(newChoice_);
  bodyLayout()->addWidget(newChoice_);
  newOrderBox_ = new QWidget(this);
  auto* newColumn = new QVBoxLayout(newOrderBox_);
  newColumn->setContentsMargins(24, 0, 0, 0);
  titleField_ = new PlivanTextField(QStringLiteral("Sipariş Başlığı *"), job_.jobName, newOrderBox_);
  titleField_->setHint(QStringLiteral("Sipariş adı..."));
  newColumn->addWidget(titleField_);
  customerChoice_ = new QComboBox(newOrderBox_);
  auto* captionRow = new QHBoxLayout;
  captionRow->addWidget(fieldLabel(QStringLiteral("Müşteri"), customerChoice_, newOrderBox_));
  captionRow->addStretch(1);
  newCustomerLink_ = new QPushButton(QStringLiteral("+ Yeni Müşteri"), newOrderBox_);
  newCustomerLink_->setFlat(true);
  newCustomerLink_->setCursor(Qt::PointingHandCursor);
  newCustomerLink_->setAccessibleName(QStringLiteral("+ Yeni Müşteri"));
  newCustomerLink_->setStyleSheet(QStringLiteral("QPushButton { color: %1; font-weight: 600; border: none; }")
                                      .arg(AppTheme::primary().name()));
  // The link is built either way but only shown when a customer creator was given.
  newCustomerLink_->setVisible(static_cast<bool>(createCustomer_));
  connect(newCustomerLink_, &QPushButton::clicked, this, [this] { addNewCustomer(); });
  captionRow->addWidget(newCustomerLink_);
  newColumn->addLayout(captionRow);
  customerChoice_->addItem(QStringLiteral("Müşterisiz (Serbest)"));
  // Index 0 is the no-customer entry, so customer i sits at combo index i + 1. The first customer
  // whose folded name matches the job's is preselected, and an empty or unmatched name leaves the
  // no-customer entry.
  int preselected = 0;
  const QString wanted = folded(job_.customerName.value_or(QString()));
  for (int i = 0; i < static_cast<int>(customers_.size()); ++i) {
    customerChoice_->addItem(customers_[i].name);
    if (preselected == 0 && !wanted.isEmpty() && folded(customers_[i].name) == wanted) preselected = i + 1;
  }
  customerChoice_->setCurrentIndex(preselected);
  newColumn->addWidget(customerChoice_);
  bodyLayout()->addWidget(newOrderBox_);

  // With no open orders, the existing-order choice and list stay hidden and the new-order form is
  // checked. Otherwise the first open order is selected.
  existingChoice_->setVisible(offersExistingOrders());
  orderList_->setVisible(offersExistingOrders());
  if (offersExistingOrders()) {
    existingChoice_->setChecked(true);
    orderList_->setCurrentRow(0);
  } else {
    newChoice_->setChecked(true);
  }
  // Checking one button unchecks the other, so refreshMode runs for both toggles. The direct call
  // sets the first layout.
  connect(existingChoice_, &QRadioButton::toggled, this, [this] { refreshMode(); });
  connect(newChoice_, &QRadioButton::toggled, this, [this] { refreshMode(); });
  refreshMode();

  PlivanDialog::addButton(QStringLiteral("İptal"), PlivanButtonType::secondary, QDialog::Rejected);
  confirmButton_ = addActionButton(
      QStringLiteral("Siparişe Ekle"), PlivanButtonType::primary, [this] { add(); }, QStringLiteral("kargo"));
  confirmButton_->setDefault(true);
}

bool AddToOrderDialog::isExistingMode() const {
  return offersExistingOrders() && existingChoice_->isChecked();
}

// Asking for existing mode without open orders falls back to the new-order choice.
void AddToOrderDialog::setExistingMode(bool existing) {
  (existing && offersExistingOrders() ? existingChoice_ : newChoice_)->setChecked(true);
}

void AddToOrderDialog::refreshMode() {
  const bool existing = isExistingMode();
  orderList_->setVisible(existing);
  newOrderBox_->setVisible(!existing);
  adjustSize();
}

std::optional<QString> AddToOrderDialog::selectedCustomerId() const {
  const int index = customerChoice_->currentIndex();
  // Index 0 and any out-of-range index give no customer. Otherwise the combo index is shifted back
  // by one into customers_.
  if (index <= 0 || index > static_cast<int>(customers_.size())) return std::nullopt;
  return customers_[static_cast<size_t>(index - 1)].id;
}

void AddToOrderDialog::selectCustomer(int customerIndex) {
  customerChoice_->setCurrentIndex(customerIndex + 1);
}

void AddToOrderDialog::selectOrder(int orderIndex) {
  orderList_->setCurrentRow(orderIndex);
}

QString AddToOrderDialog::orderLine(int orderIndex) const {
  // at throws for an index outside the open orders. A missing or empty customer name shows as
  // "Müşterisiz".
  const OrderEntity& order = openOrders_.at(static_cast<size_t>(orderIndex));
  const QString customer = order.customerName && !order.customerName->isEmpty()
                               ? *order.customerName
                               : QStringLiteral("Müşterisiz");
  return order.orderNumber + QStringLiteral(" - ") + order.title + QStringLiteral(" (") + customer +
         QStringLiteral(")");
}

QString AddToOrderDialog::summaryText() const {
  return summary_;
}

void AddToOrderDialog::addNewCustomer() {
  if (!createCustomer_) return;
  std::optional<CustomerEntity> created;
  try {
    // Errors thrown by the creator are shown at the bottom of the dialog and leave the choice
    // unchanged. A cancelled form changes nothing.
    created = createCustomer_(this);
  } catch (const std::exception& error) {
    showError(QString::fromUtf8(error.what()));
    return;
  }
  if (!created) return;
  // The new customer goes to the front of customers_ and to combo index 1 together, keeping combo
  // index i + 1 pointing at customers_[i], and becomes the selection.
  customers_.insert(customers_.begin(), *created);
  customerChoice_->insertItem(1, created->name);
  customerChoice_->setCurrentIndex(1);
}

void AddToOrderDialog::showError(const QString& message) {
  BottomMessage::showError(this, message);
}

bool AddToOrderDialog::add() {
  const double unitPrice = job_.sellingPriceGross;
  // The job's cost is gross price minus net profit, so 150 and 40 give a unit cost of 110. Either
  // path adds the job with quantity 1.
  const double unitCost = job_.sellingPriceGross - job_.netProfit;
  try {
    OrderService orders(database_, clock_);
    if (isExistingMode()) {
      const int row = orderList_->currentRow();
      // No selected row, as with an empty list, stops with a message and keeps the dialog open.
      if (row < 0 || row >= static_cast<int>(openOrders_.size())) {
        showError(QStringLiteral("Lütfen bir sipariş seçiniz."));
        return false;
      }
      orders.addOrderItem(job_.jobName, openOrders_[static_cast<size_t>(row)].id, 1, unitCost, unitPrice,
                          {.printJobId = job_.id});
    } else {
      const QString title = titleField_->text().trimmed();
      // The title is trimmed first, so a title of only spaces is rejected.
      if (title.isEmpty()) {
        showError(QStringLiteral("Sipariş başlığı boş olamaz."));
        return false;
      }
      // The service gives the item its id and order id.
      OrderItemEntity item =
          OrderItemEntity::make(clock_.now(), QString(), QString(), job_.jobName, 1, unitPrice, unitCost);
      item.printJobId = job_.id;
      orders.createOrder(selectedCustomerId(), {item}, title);
    }
  } catch (const std::exception& error) {
    showError(QString::fromUtf8(error.what()));
    return false;
  }
  accept();
  return true;
}

}  // namespace plivan
