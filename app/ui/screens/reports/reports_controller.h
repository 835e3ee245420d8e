#pragma once

#include "base/time/clock.h"
#include "core/order/order_report_data.h"
#include "core/order/order_report_service.h"
#include "data/database/sqlite_database.h"

#include <QColor>
#include <QDate>
#include <QFutureWatcher>
#include <QObject>
#include <QString>

#include <optional>
#include <vector>

namespace plivan {

// The state of the reports tab without its widgets: the filters, the loaded report and the two
// CSV exports. A report is computed off the UI thread over a reading connection of its own, so the
// window stays responsive while a year of orders is summed.
class ReportsController : public QObject {
  Q_OBJECT

 public:
  // The first day the date-range picker offers, and its last.
  static QDate firstPickableDay() { return QDate(2020, 1, 1); }
  static QDate lastPickableDay() { return QDate(2035, 1, 1); }

  ReportsController(SqliteDatabase& database, const Clock& clock, QObject* parent = nullptr);
  ~ReportsController() override;

  ReportPeriod period() const { return period_; }
  std::optional<QDate> customStart() const { return customStart_; }
  std::optional<QDate> customEnd() const { return customEnd_; }
  bool includeArchived() const { return includeArchived_; }

  // Selects a period other than the custom one and reloads.
  void selectPeriod(ReportPeriod period);
  // The chosen days become the custom range, the custom period is selected and the report reloads.
  void setCustomRange(const QDate& start, const QDate& end);
  void setIncludeArchived(bool include);
  // The range the date-range picker opens with: the custom days, else the first of this month to today.
  QDate pickerStart() const;
  QDate pickerEnd() const;

  // Computes the report for the current filters. A quiet reload (the data changed underneath)
  // keeps the shown report until the new one is ready; otherwise only the loading state shows.
  void reload(bool quiet = false);
  bool isLoading() const { return loading_; }
  const std::optional<OrderReportData>& report() const { return report_; }
  // The message of the last load that failed; empty after a successful one.
  const QString& error() const { return error_; }
  // The range the tab names: the loaded report's, else the one the filters resolve to.
  ReportDateRange shownRange() const;

  struct ExportOutcome {
    bool written = false;
    bool failed = false;
    QString message{};
    QString path{};
  };
  ExportOutcome exportOrdersCsv() const;
  ExportOutcome exportCustomersCsv() const;
  // Where the CSV files go: the documents folder unless a test points elsewhere.
  void setExportFolder(const QString& folder) { exportFolder_ = folder; }
  QString exportFolder() const;

 signals:
  // Loading started or ended, a report arrived or a load failed.
  void changed();

 private:
  struct Outcome {
    std::optional<OrderReportData> report;
    QString error;
  };
  static Outcome compute(const QString& path, const Clock& clock, const OrderReportService::Options& options);
  Outcome computeHere(const OrderReportService::Options& options);
  void start();
  void onComputed();
  void finish(Outcome outcome);
  ExportOutcome writeCsv(const QString& prefix, const QString& text, const QString& savedMessage) const;

  SqliteDatabase& database_;
  const Clock& clock_;
  ReportPeriod period_ = ReportPeriod::thisMonth;
  std::optional<QDate> customStart_;
  std::optional<QDate> customEnd_;
  bool includeArchived_ = true;
  std::optional<OrderReportData> report_;
  QString error_;
  bool loading_ = false;
  bool running_ = false;
  bool pending_ = false;
  QFutureWatcher<Outcome>* watcher_;
  QString exportFolder_;
};

// The figures of a report as the tab writes them.
namespace report_text {

// "1234,50 TL"
QString money(double value);
// "1234,50"
QString amount(double value);
QString day(const LocalDateTime& time);

struct SummaryCard {
  QString title;
  QString value;
  QString detail;
  QColor accent;
};
std::vector<SummaryCard> summaryCards(const OrderReportData& report);

}  // namespace report_text

}  // namespace plivan
