/*
 * Carries out order rules on the repositories. It creates orders with their items and a day-scoped
 * order number, adds, updates and removes items, records payments and moves orders through the
 * status workflow. Money is computed as exact decimals and stored as rounded doubles. Each item
 * change is followed by recalculateOrderTotals, which re-sums the stored item totals and
 * re-derives the payment status. Cancelling can return the stock used by linked print jobs before
 * the new status is saved.
 */
#include "core/order/order_service.h"

#include "base/errors.h"
#include "base/record_id.h"
#include "core/order/money_rounding.h"
#include "core/order/order_status.h"

#include <set>

namespace plivan {
namespace {

const QString kSuffixAlphabet = QStringLiteral("0123456789ABCDEFGHJKLMNPQRSTUVWXYZ");

// Trims the text, and turns empty or whitespace-only text into nullopt.
std::optional<QString> trimmedOrNone(const std::optional<QString>& text) {
  if (!text) return std::nullopt;
  QString trimmed = text->trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  return trimmed;
}

QString dayKey(const LocalDateTime& time) {
  return time.date().toString(QStringLiteral("yyyyMMdd"));
}

QString notFound(const QString& orderId) {
  return QStringLiteral("Sipariş bulunamadı: ") + orderId;
}

}  // namespace

OrderWithItems OrderService::createOrder(const std::optional<QString>& customerId,
                                         std::vector<OrderItemEntity> items, const QString& title,
                                         const OrderOptions& options) {
  const QString trimmedTitle = title.trimmed();
  // The title is checked before anything is generated or written.
  if (trimmedTitle.isEmpty()) throw ArgumentError(QStringLiteral("Sipariş başlığı boş olamaz."));
  const LocalDateTime now = clock_.now();
  const LocalDateTime orderDate = options.orderDate.value_or(now);
  std::optional<CustomerEntity> customer;
  // If the lookup finds nothing, customerId is still stored but customerName is nullopt.
  if (customerId) customer = customers_.getById(*customerId);

  OrderEntity order;
  order.orderNumber = generateOrderNumber(orderDate);
  order.id = makeRecordId(clock_, QStringLiteral("ord"));
  Decimal totalPrice;
  Decimal totalCost;
  for (OrderItemEntity& item : items) {
    // Keeps ids the caller already set, and fills only empty ones.
    if (item.id.isEmpty()) item.id = makeRecordId(clock_, QStringLiteral("item"));
    item.orderId = order.id;
    // Item totals here keep the exact product's double. Only the order totals below are rounded.
    // For example, unit 10.005 × 3 stores 30.015 on the item.
    const Decimal price = money::exact(item.unitPrice) * Decimal::fromInteger(item.quantity);
    const Decimal cost = Decimal::fromInteger(item.quantity) * money::exact(item.unitCost);
    item.totalPrice = price.toDouble();
    item.totalCost = cost.toDouble();
    totalPrice += price;
    totalCost += cost;
  }
  order.customerId = customerId;
  order.customerName = customer ? std::optional<QString>(customer->name) : std::nullopt;
  order.title = trimmedTitle;
  order.status = OrderStatus::quote;
  order.paymentStatus = PaymentStatus::unpaid;
  order.totalPrice = money::rounded(totalPrice);
  order.totalCost = money::rounded(totalCost);
  order.paidAmount = 0;
  order.orderDate = orderDate;
  order.deliveryDate = options.deliveryDate;
  order.notes = trimmedOrNone(options.notes);
  order.isArchived = false;
  order.createdAt = now;
  order.updatedAt = now;
  // The order row is written before its items. An empty item list skips the batch insert.
  orders_.insert(order);
  if (!items.empty()) items_.insertBatch(items);
  return {order, std::move(items), customer};
}

QString OrderService::generateOrderNumber(const LocalDateTime& orderDate) {
  // The format is "SIP-", the day as yyyyMMdd, "-", a sequence of at least two digits, then two
  // random characters. For example, 3 orders already dated that day give sequence "04".
  const QString dayPrefix = QStringLiteral("SIP-") + dayKey(orderDate) + QLatin1Char('-');
  const DayOrderNumbers known = orders_.orderNumbersOfDay(orderDate.date(), dayPrefix);
  const QString prefix =
      dayPrefix + QStringLiteral("%1").arg(known.datedThatDay + 1, 2, 10, QLatin1Char('0'));
  QString candidate;
  // Redraws the suffix until it differs from every number known for that day. The number is
  // reserved only once the order is inserted.
  do {
    candidate = prefix;
    for (int i = 0; i < 2; ++i) candidate += kSuffixAlphabet.at(randomBelow(kSuffixAlphabet.size()));
  } while (known.numbers.contains(candidate));
  return candidate;
}

OrderItemEntity OrderService::addOrderItem(const QString& description, const QString& orderId,
                                           long long quantity, double unitCost, double unitPrice,
                                           const ItemOptions& options) {
  requireOrder(orderId);
  // Order existence is checked first, so a missing order reports not-found even when the quantity
  // is also bad.
  if (quantity < 1) throw ArgumentError(QStringLiteral("Kalem adedi 0 veya negatif olamaz."));
  // The print job's riskCost replaces the cost only when the caller passes exactly 0 and the job
  // exists.
  if (options.printJobId && unitCost == 0.0) {
    if (const auto job = printJobs_.getById(*options.printJobId)) unitCost = job->riskCost;
  }
  OrderItemEntity item;
  item.id = makeRecordId(clock_, QStringLiteral("item"));
  item.createdAt = item.updatedAt = clock_.now();
  item.orderId = orderId;
  item.printJobId = options.printJobId;
  item.description = description.trimmed();
  item.quantity = quantity;
  item.unitPrice = unitPrice;
  item.unitCost = unitCost;
  // Unlike createOrder, each item total is rounded to two decimals from the exact decimal product.
  item.totalPrice = money::roundedProduct(unitPrice, quantity);
  item.totalCost = money::roundedProduct(unitCost, quantity);
  item.notes = trimmedOrNone(options.notes);
  items_.insert(item);
  recalculateOrderTotals(orderId);
  return item;
}

void OrderService::updateOrderItem(const QString& orderId, const OrderItemEntity& item) {
  // Totals are recomputed from the unit fields, and any totals in the incoming item are ignored.
  OrderItemEntity stored = item;
  stored.totalPrice = money::roundedProduct(item.unitPrice, item.quantity);
  stored.totalCost = money::roundedProduct(item.unitCost, item.quantity);
  items_.update(stored);
  recalculateOrderTotals(orderId);
}

void OrderService::removeOrderItem(const QString& orderId, const QString& itemId) {
  items_.remove(itemId);
  recalculateOrderTotals(orderId);
}

void OrderService::recalculateOrderTotals(const QString& orderId) {
  const auto order = orders_.getById(orderId);
  // A missing order is skipped silently, leaving the item changes in place.
  if (!order) return;
  Decimal price;
  Decimal cost;
  for (const OrderItemEntity& item : items_.getByOrderId(orderId)) {
    price += money::exact(item.totalPrice);
    cost += money::exact(item.totalCost);
  }
  const double totalPrice = money::rounded(price);
  // The payment status is re-derived because a new total can pass above or below what is already
  // paid.
  orders_.update(order->copyWith({.paymentStatus = PaymentStatus::derive(totalPrice, order->paidAmount),
                                  .totalPrice = totalPrice,
                                  .totalCost = money::rounded(cost)}));
}

OrderEntity OrderService::recordPayment(const QString& orderId, double amount) {
  // Written as !(amount > 0), so NaN is rejected along with zero and negatives.
  if (!(amount > 0)) throw ArgumentError(QStringLiteral("Ödeme tutarı 0'dan büyük olmalıdır."));
  const OrderEntity order = requireOrder(orderId);
  // Summed as exact decimals: paid 0.1 plus amount 0.2 gives exactly 0.3 instead of
  // 0.30000000000000004.
  const double paid = money::rounded(money::exact(order.paidAmount) + money::exact(amount));
  const OrderEntity updated =
      order.copyWith({.paymentStatus = PaymentStatus::derive(order.totalPrice, paid), .paidAmount = paid});
  orders_.update(updated);
  return updated;
}

OrderEntity OrderService::updateOrderStatus(const QString& orderId, const QString& newStatus,
                                            bool returnStockOnCancel) {
  const OrderEntity order = requireOrder(orderId);
  if (!OrderStatus::canTransition(order.status, newStatus)) {
    throw InvalidOrderStateTransitionException(order.status, newStatus);
  }
  if (newStatus == OrderStatus::cancelled && returnStockOnCancel) {
    // The set makes a print job shared by several items return its stock once. Returns run before
    // the status is saved, so a throw there leaves the status unchanged.
    std::set<QString> returned;
    for (const OrderItemEntity& item : items_.getByOrderId(orderId)) {
      if (!item.printJobId || !returned.insert(*item.printJobId).second) continue;
      stock_.returnPrintJobUsage(*item.printJobId, QStringLiteral("Sipariş iptali: ") + order.orderNumber);
    }
  }
  const OrderEntity updated = order.copyWith({.status = newStatus});
  orders_.update(updated);
  return updated;
}

std::optional<OrderWithItems> OrderService::getOrderWithItems(const QString& orderId) {
  auto order = orders_.getById(orderId);
  if (!order) return std::nullopt;
  std::optional<CustomerEntity> customer;
  if (order->customerId) customer = customers_.getById(*order->customerId);
  return OrderWithItems{*order, items_.getByOrderId(orderId), customer};
}

double OrderService::calculateFreeItemUnitCost(bool kdvEnabled, double directUnitCost, double unitPrice,
                                               double kdvRate) {
  // The direct cost is returned unchanged when KDV is off or the rate or price is not positive,
  // NaN included.
  if (!kdvEnabled || !(kdvRate > 0) || !(unitPrice > 0)) return directUnitCost;
  const Decimal price = money::exact(unitPrice);
  // The net price is price / (1 + rate), rounded half-up to two places. With price 120 and rate
  // 0.2, net is 100, so 20 is added to the direct cost.
  const Decimal net =
      MoneyUtils::roundHalfUp(price.toFraction() / (Fraction(1, 1) + money::exact(kdvRate).toFraction()), 2);
  return money::rounded(money::exact(directUnitCost) + (price - net));
}

OrderEntity OrderService::requireOrder(const QString& orderId) {
  auto order = orders_.getById(orderId);
  if (!order) throw ArgumentError(notFound(orderId));
  return *order;
}

}  // namespace plivan
