/*
 * Builds the report figures. It resolves a period to inclusive day bounds, loads the period's
 * orders once and folds each order into status tallies, cancelled prepayments, collected and
 * receivable sums, delivered, pipeline and quote totals, and per-customer groups. Report-level
 * sums are re-rounded to two decimals after every addition, while customer-group sums are rounded
 * once at the end. Material consumption comes from per-spool movement sums over the same range.
 * Low-stock spools come from the stock service. The six monthly trends come from delivered totals
 * per calendar month, ending at the period's end month.
 */
#include "core/order/order_report_service.h"

#include "core/order/order_status.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace plivan {
namespace {

// The reports keep their running sums in binary floating point, rounded to kuruş after every
// addition (std::round rounds halves away from zero).
double round2(double value) {
  // For example, 0.125 becomes 12.5, which rounds to 13 and gives 0.13; -0.125 gives -0.13.
  return std::round(value * 100.0) / 100.0;
}
// Re-rounding each step keeps the sum at two decimals. For example, 0.1 + 0.2 is
// 0.30000000000000004 in binary and is stored as 0.3.
void addRounded(double& sum, double value) {
  sum = round2(sum + value);
}

LocalDateTime startOfDay(const QDate& day) {
  return LocalDateTime(day.year(), day.month(), day.day());
}
LocalDateTime endOfDay(const QDate& day) {
  // End bound late on the same day, so a range using it includes that whole day.
  return LocalDateTime(day.year(), day.month(), day.day(), 23, 59, 59, 999000);
}
ReportDateRange wholeMonth(const QDate& anyDay) {
  const QDate first(anyDay.year(), anyDay.month(), 1);
  // The last day is the first plus daysInMonth - 1. For a 30-day month that is the 1st plus 29
  // days, the 30th.
  return {startOfDay(first), endOfDay(first.addDays(first.daysInMonth() - 1))};
}

QString monthLabel(const QDate& month) {
  static const char* const kNames[] = {"Oca", "Şub", "Mar", "Nis", "May", "Haz",
                                       "Tem", "Ağu", "Eyl", "Eki", "Kas", "Ara"};
  // month() is 1-based, so month 3 picks index 2, "Mar", followed by a space and the year.
  return QString::fromUtf8(kNames[month.month() - 1]) + QLatin1Char(' ') + QString::number(month.year());
}

// key is the customer id, else the order's customer name, else a fixed placeholder. displayName
// takes the last non-empty name seen for that key.
struct CustomerGroup {
  QString key{};
  QString displayName{};
  int orderCount = 0;
  double revenue = 0.0;
  double profit = 0.0;
  double receivable = 0.0;
};

// Linear search. A missing key is appended with a value-initialised V, so unknown statuses land
// after the seeded workflow ones. The returned reference is valid only until the next insert into
// the list.
template <typename V>
V& entry(std::vector<std::pair<QString, V>>& list, const QString& key) {
  auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.first == key; });
  if (it == list.end()) it = list.insert(list.end(), {key, V{}});
  return it->second;
}

// Quote and cancelled orders are excluded. Only these three statuses feed the customer revenue,
// profit and receivable figures.
bool isOpenOrDelivered(const QString& status) {
  return status == OrderStatus::delivered || status == OrderStatus::confirmed ||
         status == OrderStatus::inProduction;
}

}  // namespace

QString reportPeriodLabel(ReportPeriod period) {
  switch (period) {
    case ReportPeriod::thisMonth:
      return QStringLiteral("Bu Ay");
    case ReportPeriod::lastMonth:
      return QStringLiteral("Geçen Ay");
    case ReportPeriod::thisYear:
      return QStringLiteral("Bu Yıl");
    case ReportPeriod::custom:
      return QStringLiteral("Özel Tarih");
  }
  // Reached only for a value outside the listed enumerators; it yields an empty label.
  return {};
}

ReportDateRange OrderReportService::resolvePeriodDates(ReportPeriod period, std::optional<QDate> customStart,
                                                       std::optional<QDate> customEnd, QDate today) {
  const QDate now = today;
  const QDate firstOfMonth(now.year(), now.month(), 1);
  switch (period) {
    case ReportPeriod::thisMonth:
      return wholeMonth(now);
    case ReportPeriod::lastMonth:
      // Stepping back from the 1st depends only on the month. wholeMonth then uses just its year
      // and month.
      return wholeMonth(firstOfMonth.addMonths(-1));
    case ReportPeriod::thisYear:
      return {startOfDay(QDate(now.year(), 1, 1)), endOfDay(QDate(now.year(), 12, 31))};
    case ReportPeriod::custom:
      // Bounds are taken as given, each widened to a whole day.
      return {startOfDay(customStart.value_or(firstOfMonth)), endOfDay(customEnd.value_or(now))};
  }
  return wholeMonth(now);
}

OrderReportData OrderReportService::generateReport(const Options& options) {
  // options.today, when set, replaces the clock's date for every period calculation.
  const ReportDateRange range = resolvePeriodDates(options.period, options.customStart, options.customEnd,
                                                   options.today.value_or(clock_.today()));
  OrderReportData report;
  report.periodStart = range.start;
  report.periodEnd = range.end;
  report.periodOrders = orders_.getOrdersBetween(range.start, range.end, options.includeArchived);
  // Seeding every known status with zero keeps all of them listed in workflow order, even with no
  // orders.
  for (const QString& status : OrderStatus::values()) {
    report.statusCounts.emplace_back(status, 0);
    report.statusTotals.emplace_back(status, 0.0);
  }

  std::vector<CustomerGroup> groups;
  QHash<QString, qsizetype> groupIndex;
  for (const OrderEntity& order : report.periodOrders) {
    // Cancelled orders are counted and totalled by status here, before the continue skips every
    // later figure.
    entry(report.statusCounts, order.status) += 1;
    addRounded(entry(report.statusTotals, order.status), order.totalPrice);
    if (order.status == OrderStatus::cancelled) {
      // Only a positive paid amount is added. A cancelled order never reaches the customer groups.
      if (order.paidAmount > 0) addRounded(report.cancelledPrepayments, order.paidAmount);
      continue;
    }
    const QString name = order.customerName.value_or(QString());
    // Precedence: an order with a customer id groups by that id. Without an id, it groups by a
    // non-empty name. With neither, it goes to the shared placeholder group.
    const QString key = order.customerId  ? *order.customerId
                        : !name.isEmpty() ? name
                                          : QStringLiteral("Müşterisiz");
    // groupIndex maps a key to its slot in groups, so groups keeps first-met order for the stable
    // sort below.
    auto found = groupIndex.constFind(key);
    if (found == groupIndex.constEnd()) {
      found = groupIndex.insert(key, static_cast<qsizetype>(groups.size()));
      groups.push_back({.key = key});
    }
    CustomerGroup& group = groups[static_cast<size_t>(*found)];
    // A later non-empty name overwrites the earlier one for the same key.
    if (!name.isEmpty()) group.displayName = name;
    group.orderCount += 1;
    // Payments on quote orders are counted too. Only cancelled orders are left out.
    addRounded(report.totalCollected, order.paidAmount);

    // Overpayment clamps to zero: total 100 and paid 120 give 0, not -20.
    const double receivable = std::max(0.0, order.totalPrice - order.paidAmount);
    if (isOpenOrDelivered(order.status)) {
      // Group sums accumulate unrounded and are rounded once when copied into topCustomers.
      group.revenue += order.totalPrice;
      group.profit += order.totalPrice - order.totalCost;
      group.receivable += receivable;
      addRounded(report.outstandingReceivables, receivable);
    }
    if (order.status == OrderStatus::delivered) {
      addRounded(report.deliveredRevenue, order.totalPrice);
      addRounded(report.deliveredCost, order.totalCost);
      report.deliveredCount += 1;
    } else if (order.status == OrderStatus::confirmed || order.status == OrderStatus::inProduction) {
      addRounded(report.pipelineRevenue, order.totalPrice);
      report.pipelineCount += 1;
    } else if (order.status == OrderStatus::quote) {
      addRounded(report.quoteTotal, order.totalPrice);
      report.quoteCount += 1;
    }
  }
  // Profit comes from the two already-rounded sums, not from per-order differences.
  report.deliveredProfit = round2(report.deliveredRevenue - report.deliveredCost);

  for (const CustomerGroup& group : groups) {
    report.topCustomers.push_back({group.displayName.isEmpty() ? group.key : group.displayName,
                                   group.orderCount, round2(group.revenue), round2(group.profit),
                                   round2(group.receivable)});
  }
  // A stable sort keeps first-met order among customers with equal revenue.
  std::stable_sort(report.topCustomers.begin(), report.topCustomers.end(),
                   [](const auto& a, const auto& b) { return a.revenue > b.revenue; });

  report.materialConsumption = materialConsumption(range);
  for (SpoolWithStock& spool : stock_.getAllSpoolsWithStock(false)) {
    if (spool.isLowStock()) report.lowStockSpools.push_back(std::move(spool));
  }
  // Trends end at the month of the period's end, not at today's month.
  report.monthlyTrends = monthlyTrends(range.end, options.includeArchived);
  return report;
}

std::vector<MaterialConsumptionSummary> OrderReportService::materialConsumption(
    const ReportDateRange& range) {
  struct Balance {
    double used = 0.0;
    double returned = 0.0;
  };
  // Per spool, summed by the store: the first-usage and first-seen times give the order in which
  // a pass over the movements, oldest first, would have met the spools.
  const auto spools = movements_.getSpoolConsumptionBetween(range.start, range.end);
  // firstSeen holds the store's timestamp text. It is compared as text, so it orders correctly
  // only if that format sorts chronologically.
  struct Met {
    bool hasUsage;
    QString firstSeen;
    QString spoolId;
  };
  std::vector<Met> order;
  QHash<QString, Balance> balances;
  for (const SpoolConsumption& spool : spools) {
    balances.insert(spool.spoolId, {spool.usedGrams, spool.returnedGrams});
    const bool hasUsage = spool.firstUsageAt.has_value();
    order.push_back({hasUsage, hasUsage ? *spool.firstUsageAt : spool.firstMovementAt, spool.spoolId});
  }
  // Spools with usage come before spools without. Within each group, earlier firstSeen comes
  // first. Ties keep the store's order.
  std::stable_sort(order.begin(), order.end(), [](const Met& a, const Met& b) {
    if (a.hasUsage != b.hasUsage) return a.hasUsage;
    return a.firstSeen < b.firstSeen;
  });
  QStringList usageOrder;  // spools with usage first, each group in the order first met
  for (const Met& met : order) usageOrder << met.spoolId;

  QHash<QString, QString> materialNames;
  // Maps a material id to its name. An id missing here falls back to the id itself below.
  for (const MaterialEntity& material : materials_.getAll()) materialNames.insert(material.id, material.name);

  std::vector<MaterialConsumptionSummary> result;
  for (const QString& spoolId : usageOrder) {
    const Balance balance = balances.value(spoolId);
    const double net = round2(balance.used - balance.returned);
    // Net is already rounded to two decimals, so it must be at least 0.01 to show. For example, 5
    // g used and 5 g returned gives 0 and is skipped.
    if (net <= 0.001) continue;
    const auto spool = spools_.getById(spoolId);
    SpoolEntity named;
    named.id = spoolId;
    QString materialName;
    if (spool) {
      // When the spool is gone, named keeps only the id, so shortId still labels it and the
      // material falls back to the placeholder.
      named = *spool;
      materialName = materialNames.value(spool->materialId, spool->materialId);
    }
    const QString label = named.name.value_or(QString());
    const QString spoolName = label.isEmpty() ? QStringLiteral("Makara #") + named.shortId() : label;
    if (materialName.isEmpty()) materialName = QStringLiteral("Bilinmeyen Malzeme");
    result.push_back({spoolName, materialName, net});
  }
  // Final order is by grams, highest first. Equal grams keep the usage order built above.
  std::stable_sort(result.begin(), result.end(),
                   [](const auto& a, const auto& b) { return a.grams > b.grams; });
  return result;
}

std::vector<MonthlyFinancialTrend> OrderReportService::monthlyTrends(const LocalDateTime& periodEnd,
                                                                     bool includeArchived) {
  const QDate endMonth(periodEnd.year(), periodEnd.month(), 1);
  std::vector<MonthlyFinancialTrend> trends;
  // n runs 5 down to 0. For an end month M this gives M-5 through M, oldest first.
  for (int n = 5; n >= 0; --n) {
    const QDate month = endMonth.addMonths(-n);
    const ReportDateRange range = wholeMonth(month);
    MonthlyFinancialTrend trend{.label = monthLabel(month)};
    // Summed in the list order, so the sums come out as over whole records.
    for (const OrderTotals& order :
         orders_.getDeliveredTotalsBetween(range.start, range.end, includeArchived)) {
      trend.deliveredCount += 1;
      trend.revenue += order.totalPrice;
      trend.profit += order.totalPrice - order.totalCost;
    }
    // The month's sums are rounded only once, after the loop.
    trend.revenue = round2(trend.revenue);
    trend.profit = round2(trend.profit);
    trends.push_back(trend);
  }
  return trends;
}

}  // namespace plivan
