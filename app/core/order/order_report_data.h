/*
 * Plain value types for the order report: the resolved period bounds, the period's sums and
 * counts, per-status tallies, six monthly delivered-order trends, customer and material rankings,
 * low-stock spools and the period's raw orders. OrderReportService::generateReport fills them.
 */
#pragma once

#include "base/time/local_date_time.h"
#include "core/stock/spool_with_stock.h"
#include "data/models/order_entity.h"

#include <QString>

#include <utility>
#include <vector>

namespace plivan {

// For custom, a missing start falls back to the first of the current month, and a missing end
// falls back to today.
enum class ReportPeriod { thisMonth, lastMonth, thisYear, custom };

// The label of the period's filter chip.
QString reportPeriodLabel(ReportPeriod period);

struct ReportDateRange {
  LocalDateTime start;
  // Inclusive upper bound, set late on the last day of the range.
  LocalDateTime end;
};

struct CustomerFinancialSummary {
  QString customerName;
  int orderCount = 0;
  double revenue = 0.0;
  double profit = 0.0;
  // Unpaid remainder, clamped at zero per order, over confirmed, in-production and delivered
  // orders only.
  double receivable = 0.0;
};

struct MaterialConsumptionSummary {
  QString spoolName;
  QString materialName;
  double grams = 0.0;
};

struct MonthlyFinancialTrend {
  QString label;
  double revenue = 0.0;
  double profit = 0.0;
  int deliveredCount = 0;
};

struct OrderReportData {
  LocalDateTime periodStart;
  LocalDateTime periodEnd;
  // The delivered figures cover only delivered orders. The pipeline figures cover confirmed and
  // in-production orders.
  double deliveredRevenue = 0.0;
  double deliveredCost = 0.0;
  double deliveredProfit = 0.0;
  int deliveredCount = 0;
  double pipelineRevenue = 0.0;
  int pipelineCount = 0;
  double quoteTotal = 0.0;
  int quoteCount = 0;
  // Paid amounts of cancelled orders. Cancelled orders add nothing to totalCollected.
  double cancelledPrepayments = 0.0;
  double totalCollected = 0.0;
  double outstandingReceivables = 0.0;
  // In workflow order, then any unknown status in the order it was met.
  std::vector<std::pair<QString, int>> statusCounts;
  std::vector<std::pair<QString, double>> statusTotals;
  std::vector<MonthlyFinancialTrend> monthlyTrends;  // six months, oldest first
  // Sorted by revenue, highest first. Ties keep the order in which each customer was first met.
  std::vector<CustomerFinancialSummary> topCustomers;
  // Net grams per spool (used minus returned), largest first.
  std::vector<MaterialConsumptionSummary> materialConsumption;
  std::vector<SpoolWithStock> lowStockSpools;
  std::vector<OrderEntity> periodOrders;
};

}  // namespace plivan
