/*
 * Implements `export`. Period options are parsed first by parseReportArguments, and the remaining
 * words must name one kind and give --out. The CSV text comes from CsvExportService: jobs from the
 * job repository, orders and customers from one generated report. It is written through QSaveFile,
 * and the absolute path is printed.
 */
#include "cli_command.h"
#include "report_arguments.h"

#include "base/errors.h"
#include "core/app_services.h"
#include "core/order/csv_export_service.h"
#include "core/order/order_report_service.h"
#include "data/repositories/print_job_repository.h"

#include <QFileInfo>
#include <QSaveFile>

#include <ostream>

namespace plivan::cli {

namespace {

const char* const kHelp = R"(plivan-cli export jobs|orders|customers [--period …] [--from … --to …]
                  [--no-archived] --out DOSYA

Bir CSV dosyası yazar (UTF-8, BOM ile; alanlar ";" ile, satırlar CR LF ile ayrılır) ve dosyanın
yolunu standart çıktıya yazar.
  jobs       tüm baskı işleri, en yeni önce (dönem seçenekleri kullanılmaz)
  orders     seçilen dönemin raporundaki siparişler, rapordaki sırayla
  customers  seçilen dönemin raporundaki müşteri özetleri
Dönem seçenekleri "plivan-cli report" ile aynıdır. "=", "+", "-", "@", sekme ya da satır başıyla
başlayan metin hücrelerinin önüne, hesap tablosunun formül olarak çalıştırmaması için tek tırnak
konur.

Çıkış kodları: 0 yazıldı; 2 reddedildi (ileti stderr'in son satırında); 1 kullanım hatası.
)";

const QString kUsage =
    QStringLiteral("Kullanım: plivan-cli export jobs|orders|customers [--period …] --out DOSYA");

// Jobs skip the report and ignore the period options. Any kind other than jobs or orders falls
// through to the customer summary, and runExport passes only these three words.
QString csvFor(AppServices& services, const QString& kind, const OrderReportService::Options& options) {
  SqliteDatabase& database = services.database.database();
  const Clock& clock = services.clock;
  if (kind == QStringLiteral("jobs"))
    return CsvExportService::exportJobsToCsv(PrintJobRepository(database, clock).getAll());
  const OrderReportData report = OrderReportService(database, clock).generateReport(options);
  if (kind == QStringLiteral("orders")) return CsvExportService::exportOrdersToCsv(report.periodOrders);
  return CsvExportService::exportCustomerFinancialSummaryToCsv(report.topCustomers);
}

int runExport(const QStringList& arguments, CliStreams& streams, AppServices& services) {
  // Period options are consumed here; `rest` holds every word parseReportArguments did not take.
  ReportArguments parsed = parseReportArguments(arguments);
  if (!parsed.error.isEmpty()) return usageError(streams, parsed.error);
  QString kind;
  QString out;
  // --out takes the next word, and a repeated --out keeps the last one. Only the first kind word
  // is accepted. For example, "orders jobs --out a.csv" fails on "jobs", and a trailing --out with
  // no value also fails.
  for (qsizetype i = 0; i < parsed.rest.size(); ++i) {
    const QString& arg = parsed.rest[i];
    if (arg == QStringLiteral("--out") && i + 1 < parsed.rest.size()) {
      out = parsed.rest[++i];
    } else if (kind.isEmpty() && (arg == QStringLiteral("jobs") || arg == QStringLiteral("orders") ||
                                  arg == QStringLiteral("customers"))) {
      kind = arg;
    } else {
      return usageError(streams, kUsage);
    }
  }
  if (kind.isEmpty() || out.isEmpty()) return usageError(streams, kUsage);
  try {
    const QByteArray bytes = csvFor(services, kind, parsed.options).toUtf8();
    QSaveFile file(out);
    // A write that returns fewer bytes than requested counts as failure. Without commit the
    // existing file stays unchanged.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
      return reject(streams, QStringLiteral("CSV aktarma hatası: ") + file.errorString());
    }
    // A relative --out is resolved against the current working directory before it is printed.
    streams.out << QFileInfo(out).absoluteFilePath().toStdString() << '\n';
    return kDone;
  } catch (const PlivanError& e) {
    return reject(streams, e.message());
  }
}

[[maybe_unused]] const bool registered =
    CliCommandRegistry::add({QStringLiteral("export"),
                             QStringLiteral("Baskı işlerini, siparişleri ya da müşteri özetini CSV'ye yazar"),
                             QString::fromUtf8(kHelp), &runExport});

}  // namespace

}  // namespace plivan::cli
