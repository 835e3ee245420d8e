#pragma once

#include "base/time/clock.h"
#include "core/order/order_report_data.h"
#include "core/stock/stock_service.h"
#include "data/database/sqlite_database.h"
#include "data/repositories/material_repository.h"
#include "data/repositories/order_repository.h"
#include "data/repositories/spool_repository.h"
#include "data/repositories/stock_movement_repository.h"

#include <QDate>

#include <optional>

namespace plivan {

// Period figures for the reports tab, computed in one pass over the period's orders.
class OrderReportService {
 public:
  OrderReportService(SqliteDatabase& database, const Clock& clock)
      : clock_(clock),
        orders_(database, clock),
        movements_(database, clock),
        spools_(database, clock),
        materials_(database, clock),
        stock_(database, clock) {}

  struct Options {
    ReportPeriod period = ReportPeriod::thisMonth;
    std::optional<QDate> customStart{};
    std::optional<QDate> customEnd{};
    bool includeArchived = true;
    // The day the periods are measured from; the clock's today when not given.
    std::optional<QDate> today{};
  };
  OrderReportData generateReport(const Options& options);

  // The periods are measured from `today`.
  static ReportDateRange resolvePeriodDates(ReportPeriod period, std::optional<QDate> customStart,
                                            std::optional<QDate> customEnd, QDate today);

 private:
  std::vector<MaterialConsumptionSummary> materialConsumption(const ReportDateRange& range);
  std::vector<MonthlyFinancialTrend> monthlyTrends(const LocalDateTime& periodEnd, bool includeArchived);

  const Clock& clock_;
  OrderRepository orders_;
  StockMovementRepository movements_;
  SpoolRepository spools_;
  MaterialRepository materials_;
  StockService stock_;
};

}  // namespace plivan
