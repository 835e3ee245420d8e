#pragma once

#include "core/order/order_report_data.h"
#include "data/models/order_entity.h"
#include "data/models/print_job_entity.h"

#include <QString>

#include <vector>

namespace plivan {

// CSV text for spreadsheets set to Turkish: BOM, ";" between fields, CR LF between rows.
// Text cells that a spreadsheet would read as a formula get a leading single quote.
class CsvExportService {
 public:
  static QString exportJobsToCsv(const std::vector<PrintJobEntity>& jobs);
  static QString exportOrdersToCsv(const std::vector<OrderEntity>& orders);
  static QString exportCustomerFinancialSummaryToCsv(const std::vector<CustomerFinancialSummary>& customers);
};

}  // namespace plivan
