/*
 * Keeps the reports tab's filters and its last loaded report, and computes a new report whenever
 * they change. reload marks the tab as loading, emits changed and starts a computation, unless one
 * is already running; in that case it only sets pending_. When the running computation finishes
 * with pending_ set, its result is dropped and start runs again with the newest filters. File
 * databases are summed on a worker thread through a second, read-only connection, and other
 * databases are summed at once on the shared connection; finish stores the report or the error,
 * and the CSV exports read only a finished report.
 */
#include "ui/screens/reports/reports_controller.h"

#include "base/money/money_utils.h"
#include "core/order/csv_export_service.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>

namespace plivan {

Q_LOGGING_CATEGORY(lcReports, "plivan.ui.reports")

namespace {

// True only for a plain file path that a second connection can open on the worker thread.
// ":memory:" and "file:" URIs are computed on the shared connection instead, since a new
// ":memory:" connection opens a new, empty database.
bool isFile(const QString& path) {
  return !path.isEmpty() && path != QStringLiteral(":memory:") && !path.startsWith(QStringLiteral("file:"));
}

}  // namespace

ReportsController::ReportsController(SqliteDatabase& database, const Clock& clock, QObject* parent)
    : QObject(parent), database_(database), clock_(clock), watcher_(new QFutureWatcher<Outcome>(this)) {
  // The watcher lives on this object's thread, so onComputed runs there and can touch members
  // without locking.
  connect(watcher_, &QFutureWatcher<Outcome>::finished, this, &ReportsController::onComputed);
}

ReportsController::~ReportsController() {
  // The worker reads through objects that hold the clock; it must be done before the clock goes.
  if (running_) watcher_->waitForFinished();
}

void ReportsController::selectPeriod(ReportPeriod period) {
  // The custom period is entered only through setCustomRange, which brings the days it needs, so a
  // custom request here is ignored.
  if (period == ReportPeriod::custom) return;
  period_ = period;
  reload();
}

void ReportsController::setCustomRange(const QDate& start, const QDate& end) {
  customStart_ = start;
  customEnd_ = end;
  period_ = ReportPeriod::custom;
  reload();
}

void ReportsController::setIncludeArchived(bool include) {
  includeArchived_ = include;
  reload();
}

QDate ReportsController::pickerStart() const {
  const QDate today = clock_.today();
  return customStart_.value_or(QDate(today.year(), today.month(), 1));
}

QDate ReportsController::pickerEnd() const {
  return customEnd_.value_or(clock_.today());
}

ReportDateRange ReportsController::shownRange() const {
  if (report_ && !loading_) return {report_->periodStart, report_->periodEnd};
  return OrderReportService::resolvePeriodDates(period_, customStart_, customEnd_, clock_.today());
}

void ReportsController::reload(bool quiet) {
  // A quiet reload with a report already shown leaves loading_ false, so the old figures stay
  // visible until finish replaces them.
  if (!quiet || !report_) loading_ = true;
  emit changed();
  if (running_) {
    // One computation at a time; the newest filters are read when the running one ends.
    pending_ = true;
    return;
  }
  start();
}

void ReportsController::start() {
  // The filters and today are copied into options now; changes made while the worker runs never
  // reach it and only set pending_.
  const OrderReportService::Options options{.period = period_,
                                            .customStart = customStart_,
                                            .customEnd = customEnd_,
                                            .includeArchived = includeArchived_,
                                            .today = clock_.today()};
  pending_ = false;
  const QString path = database_.path();
  // Computed synchronously: finish runs before start returns, running_ stays false and no watcher
  // result follows.
  if (!isFile(path)) {
    finish(computeHere(options));
    return;
  }
  running_ = true;
  // The worker gets a pointer to the clock, not a copy; the destructor's wait keeps the clock
  // alive until the worker returns.
  const Clock* clock = &clock_;
  watcher_->setFuture(QtConcurrent::run([path, clock, options] { return compute(path, *clock, options); }));
}

void ReportsController::onComputed() {
  running_ = false;
  if (pending_) {
    // The filters or the data changed meanwhile: this result is already old.
    QMetaObject::invokeMethod(this, &ReportsController::start, Qt::QueuedConnection);
    return;
  }
  finish(watcher_->future().takeResult());
}

ReportsController::Outcome ReportsController::compute(const QString& path, const Clock& clock,
                                                      const OrderReportService::Options& options) {
  try {
    // A connection of this thread's own; it only reads and waits briefly for a writer's commit.
    const auto reader = SqliteDatabase::open(path);
    // query_only makes any write on this connection fail, and busy_timeout waits up to 5000 ms for
    // a lock. A negative cache_size is in KiB, so -32768 gives a 32 MiB page cache.
    reader->rawQuery(QStringLiteral("PRAGMA query_only = 1"));
    reader->rawQuery(QStringLiteral("PRAGMA busy_timeout = 5000"));
    reader->rawQuery(QStringLiteral("PRAGMA cache_size = -32768"));
    return {OrderReportService(*reader, clock).generateReport(options), {}};
  } catch (const std::exception& failure) {
    // Any std::exception, whether from opening the file or from the report query, becomes the
    // error text with no report.
    return {std::nullopt, QString::fromUtf8(failure.what())};
  }
}

ReportsController::Outcome ReportsController::computeHere(const OrderReportService::Options& options) {
  try {
    return {OrderReportService(database_, clock_).generateReport(options), {}};
  } catch (const std::exception& failure) {
    return {std::nullopt, QString::fromUtf8(failure.what())};
  }
}

void ReportsController::finish(Outcome outcome) {
  loading_ = false;
  if (outcome.report) {
    report_ = std::move(outcome.report);
    error_.clear();
  } else {
    qCWarning(lcReports) << "Report failed:" << outcome.error;
    // A failed load drops the previous report, so the tab shows the error card rather than older
    // figures.
    report_.reset();
    error_ = outcome.error;
  }
  emit changed();
}

QString ReportsController::exportFolder() const {
  if (!exportFolder_.isEmpty()) return exportFolder_;
  return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

ReportsController::ExportOutcome ReportsController::exportOrdersCsv() const {
  // While another period loads, the report at hand is not the one the filters name.
  if (loading_ || !report_ || report_->periodOrders.empty()) {
    // An outcome with neither written nor failed set is shown by the tab as a warning.
    return {.message = QStringLiteral("Dışa aktarılacak sipariş bulunamadı.")};
  }
  return writeCsv(QStringLiteral("Plivan_Siparisler_"),
                  CsvExportService::exportOrdersToCsv(report_->periodOrders),
                  QStringLiteral("Siparişler CSV dosyası kaydedildi:\n"));
}

ReportsController::ExportOutcome ReportsController::exportCustomersCsv() const {
  if (loading_ || !report_ || report_->topCustomers.empty()) {
    return {.message = QStringLiteral("Dışa aktarılacak müşteri verisi bulunamadı.")};
  }
  return writeCsv(QStringLiteral("Plivan_Musteri_Ozeti_"),
                  CsvExportService::exportCustomerFinancialSummaryToCsv(report_->topCustomers),
                  QStringLiteral("Müşteri Özeti CSV dosyası kaydedildi:\n"));
}

ReportsController::ExportOutcome ReportsController::writeCsv(const QString& prefix, const QString& text,
                                                             const QString& savedMessage) const {
  const QString folder = exportFolder();
  // The name is stamped to the minute with "yyyyMMdd_HHmm". A second export of the same kind
  // within that minute gets the same name, and Truncate overwrites the first file.
  const QString name =
      prefix + clock_.currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmm")) + QStringLiteral(".csv");
  const QString path = folder + QLatin1Char('/') + name;
  // The text carries its own byte-order mark; it is written as it is, without a second one.
  QFile file(path);
  const QByteArray bytes = text.toUtf8();
  // The checks run in order: the folder is made first, so a failed mkpath leaves the file
  // unopened. A short write or a failed flush also counts as a failure.
  if (!QDir().mkpath(folder) || !file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      file.write(bytes) != bytes.size() || !file.flush()) {
    // When the file reports no error of its own, as after a failed mkpath, the message names only
    // the path that could not be written.
    const QString reason = file.errorString().isEmpty() || file.error() == QFileDevice::NoError
                               ? QStringLiteral("%1 yazılamadı").arg(path)
                               : file.errorString();
    return {.failed = true, .message = QStringLiteral("CSV aktarma hatası: ") + reason};
  }
  file.close();
  return {.written = true, .message = savedMessage + path, .path = path};
}

namespace report_text {

QString amount(double value) {
  return MoneyUtils::formatNumber(value);
}

QString money(double value) {
  return amount(value) + QStringLiteral(" TL");
}

QString day(const LocalDateTime& time) {
  return time.date().toString(QStringLiteral("dd.MM.yyyy"));
}

std::vector<SummaryCard> summaryCards(const OrderReportData& r) {
  // Cancelled prepayments are named only when there are any; otherwise the detail gives the
  // outstanding receivables alone.
  const QString collectedDetail =
      r.cancelledPrepayments > 0
          ? QStringLiteral("Alacak: %1 TL • İptal Ön Ödemesi: %2 TL")
                .arg(amount(r.outstandingReceivables), amount(r.cancelledPrepayments))
          : QStringLiteral("Bekleyen Alacak: %1 TL").arg(amount(r.outstandingReceivables));
  // Four cards in a fixed order, which the tab fills by index. The profit accent turns red only
  // below zero. The collected accent is blue while receivables are outstanding and green when none
  // are.
  return {
      {QStringLiteral("Gerçekleşen Ciro"), money(r.deliveredRevenue),
       QStringLiteral("%1 teslim edilmiş sipariş (KDV Dahil)").arg(r.deliveredCount),
       QColor(0x0F, 0x76, 0x6E)},
      {QStringLiteral("Gerçekleşen Net Kâr"), money(r.deliveredProfit),
       QStringLiteral("Maliyet ve kesintiler: %1 TL (KDV, komisyon, risk dahil)")
           .arg(amount(r.deliveredCost)),
       r.deliveredProfit < 0 ? QColor(0xDC, 0x26, 0x26) : QColor(0x15, 0x80, 0x3D)},
      {QStringLiteral("Bekleyen / Üretimde"), money(r.pipelineRevenue),
       QStringLiteral("%1 onaylı/baskıda • Teklif: %2 TL (%3)")
           .arg(r.pipelineCount)
           .arg(amount(r.quoteTotal))
           .arg(r.quoteCount),
       QColor(0xD9, 0x77, 0x06)},
      {QStringLiteral("Tahsil Edilen"), money(r.totalCollected), collectedDetail,
       r.outstandingReceivables > 0 ? QColor(0x25, 0x63, 0xEB) : QColor(0x15, 0x80, 0x3D)},
  };
}

}  // namespace report_text

}  // namespace plivan
