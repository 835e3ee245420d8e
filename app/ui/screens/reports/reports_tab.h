#pragma once

#include "core/order/order_report_data.h"
#include "ui/screens/reports/reports_controller.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <vector>

class QGridLayout;
class QLabel;
class QProgressBar;
class QPushButton;

namespace plivan {

struct AppServices;
class SyncUpdateNotifier;
class ConsumptionList;
class DateRangeDialog;
class PlivanButton;
class PlivanCard;
class PlivanSwitch;
class StatusDistribution;
class TopCustomersList;
class TrendChart;

// "Raporlar": the period's figures of the workshop. The filter bar chooses the period and whether
// archived orders count and exports the period's orders and customer summaries as CSV; below stand
// four cards, the six-month trend, the status distribution, the top customers and the filament
// consumption. The report is computed off the UI thread and recomputed when orders, customers or
// stock change, here or through a sync.
class ReportsTab : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWideWidth = 900;
  static constexpr int kMediumWidth = 600;

  explicit ReportsTab(AppServices& services, QWidget* parent = nullptr);
  // Over any database file: the program's, or a sample one.
  ReportsTab(SqliteDatabase& database, const Clock& clock, SyncUpdateNotifier& syncNotifier,
             QWidget* parent = nullptr);

  ReportsController& controller() { return controller_; }
  QPushButton* periodChip(ReportPeriod period) const;
  PlivanSwitch* archivedSwitch() const { return archived_; }
  PlivanButton* ordersCsvButton() const { return ordersCsv_; }
  PlivanButton* customersCsvButton() const { return customersCsv_; }
  PlivanButton* retryButton() const { return retry_; }
  QString rangeText() const;
  // The custom-period picker while it is open.
  DateRangeDialog* rangeDialog() const { return rangeDialog_; }
  // What a person reads on each of the four cards: title, value, second line.
  std::vector<QStringList> cardTexts() const;
  // Cards per row at the current width.
  int cardColumns() const { return cardColumns_; }
  bool chartsSideBySide() const { return sideBySide_; }
  TrendChart* trendChart() const { return trend_; }
  QString trendEmptyText() const;
  StatusDistribution* statusDistribution() const { return status_; }
  QString statusHeadline() const;
  TopCustomersList* topCustomers() const { return customers_; }
  QString customersHeadline() const;
  ConsumptionList* consumption() const { return consumption_; }
  // "3 Düşük Stok", empty when no spool is low.
  QString lowStockBadge() const;
  bool isShowingLoading() const;
  bool isShowingError() const;
  bool isShowingReport() const;
  QString errorText() const;

  // The tables whose rows the report reads.
  static bool touchesReport(const QStringList& tables);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  struct CardView {
    QWidget* card;
    QLabel* title;
    QLabel* value;
    QLabel* detail;
    QWidget* accent;
  };
  QWidget* buildFilterBar();
  QWidget* buildReport();
  QWidget* buildError();
  CardView makeCard();
  void openRangePicker();
  void exportCsv(bool orders);
  void dataChanged();
  void refresh();
  void showReport(const OrderReportData& report);
  void relayout(int width);

  ReportsController controller_;
  std::vector<QPushButton*> chips_;
  QLabel* range_;
  PlivanSwitch* archived_;
  PlivanButton* ordersCsv_;
  PlivanButton* customersCsv_;
  QWidget* loading_;
  QProgressBar* progress_;
  QWidget* error_;
  QLabel* errorMessage_;
  PlivanButton* retry_;
  QWidget* report_;
  std::vector<CardView> cards_;
  QGridLayout* cardGrid_;
  QGridLayout* chartGrid_;
  PlivanCard* trendCard_;
  TrendChart* trend_;
  QLabel* trendEmpty_;
  PlivanCard* statusCard_;
  StatusDistribution* status_;
  PlivanCard* customersCard_;
  TopCustomersList* customers_;
  PlivanCard* consumptionCard_;
  ConsumptionList* consumption_;
  QLabel* lowStock_;
  DateRangeDialog* rangeDialog_ = nullptr;
  int cardColumns_ = 0;
  bool sideBySide_ = false;
  bool stale_ = false;
};

}  // namespace plivan
