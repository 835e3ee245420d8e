/*
 * Serves the saved-jobs list in windows. count reads the table total, and page runs one fixed
 * query of card columns, newest first with LIMIT and OFFSET, turning each row into a summary by
 * column position.
 */
#include "data/repositories/print_job_summary_query.h"

namespace plivan {

namespace {

// summaryFrom reads these columns by index in this exact order, so adding or moving a column means
// changing both places together.
const QString kPageQuery = QStringLiteral(
    "SELECT id, job_name, customer_name, printer_name, source_file_name, created_at, print_time_hours, "
    "total_filament_grams, selling_price_gross, net_profit, profit_margin_percent FROM print_jobs "
    "ORDER BY created_at DESC LIMIT ? OFFSET ?");

PrintJobSummary summaryFrom(const Row& row) {
  PrintJobSummary job;
  job.id = row.value(0).toText();
  job.jobName = row.value(1).toText();
  job.customerName = row.value(2).toText();
  job.printerName = row.value(3).toText();
  job.sourceFileName = row.value(4).toText();
  // An unparsable or empty created_at falls back to a default LocalDateTime instead of failing the
  // whole page.
  job.createdAt = LocalDateTime::tryParse(row.value(5).toText()).value_or(LocalDateTime());
  job.printTimeHours = row.value(6).toDouble();
  job.totalFilamentGrams = row.value(7).toDouble();
  job.sellingPriceGross = row.value(8).toDouble();
  job.netProfit = row.value(9).toDouble();
  job.profitMarginPercent = row.value(10).toDouble();
  return job;
}

}  // namespace

long long PrintJobSummaryQuery::count() {
  const auto rows = database_.rawQuery(QStringLiteral("SELECT COUNT(*) FROM print_jobs"));
  return rows.empty() ? 0 : rows.front().value(0).toInt();
}

std::vector<PrintJobSummary> PrintJobSummaryQuery::page(int limit, int offset) {
  std::vector<PrintJobSummary> jobs;
  jobs.reserve(static_cast<size_t>(limit));
  database_.rawQueryEach(kPageQuery, {limit, offset},
                         [&jobs](const Row& row) { jobs.push_back(summaryFrom(row)); });
  return jobs;
}

}  // namespace plivan
