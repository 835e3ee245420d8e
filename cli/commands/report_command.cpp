/*
 * Implements the `report` command. It parses the period options, asks OrderReportService for a
 * report over the application database and clock, and writes the result as one JSON object.
 * reportJson flattens the report struct: nested lists become arrays of objects, and status maps
 * become objects. runReport keeps usage errors, meaning unparsed or leftover arguments, apart from
 * PlivanError failures raised while generating, which become rejections. The command adds itself
 * to the registry during static initialisation.
 */
#include "cli_command.h"
#include "cli_json.h"
#include "report_arguments.h"

#include "base/errors.h"
#include "core/app_services.h"
#include "core/order/order_report_service.h"

#include <nlohmann/json.hpp>

namespace plivan::cli {

namespace {

const char* const kHelp = R"(plivan-cli report [--period this-month|last-month|this-year|custom]
                  [--from yyyy-MM-dd --to yyyy-MM-dd] [--no-archived]

Seçilen dönemin sipariş raporunu (Raporlar sekmesindeki rakamlar) tek satır JSON olarak yazar.
Varsayılan dönem this-month'tur; --from ve --to yalnızca custom ile geçerlidir (eksik başlangıç
ayın ilk günü, eksik bitiş bugündür). --no-archived arşivlenmiş siparişleri dışarıda bırakır.

Anahtarlar sırasıyla: periodStart, periodEnd, deliveredRevenue, deliveredCost, deliveredProfit,
deliveredCount, pipelineRevenue, pipelineCount, quoteTotal, quoteCount, cancelledPrepayments,
totalCollected, outstandingReceivables, statusCounts, statusTotals (durum sırasıyla nesneler),
monthlyTrends, topCustomers, materialConsumption, lowStockSpools, periodOrders (sipariş kimlikleri).

Veritabanı PLIVAN_DB_PATH'ten okunur.

Çıkış kodları: 0 yazıldı; 2 reddedildi (ileti stderr'in son satırında); 1 kullanım hatası.
)";

// QString::toStdString encodes as UTF-8, so non-ASCII characters in names reach the JSON intact.
std::string utf8(const QString& text) {
  return text.toStdString();
}

// ordered_json keeps keys in insertion order, so the output follows the key order listed in the
// help text.
nlohmann::ordered_json reportJson(const OrderReportData& r) {
  nlohmann::ordered_json json = nlohmann::ordered_json::object();
  json["periodStart"] = utf8(r.periodStart.toString());
  json["periodEnd"] = utf8(r.periodEnd.toString());
  json["deliveredRevenue"] = r.deliveredRevenue;
  json["deliveredCost"] = r.deliveredCost;
  json["deliveredProfit"] = r.deliveredProfit;
  json["deliveredCount"] = r.deliveredCount;
  json["pipelineRevenue"] = r.pipelineRevenue;
  json["pipelineCount"] = r.pipelineCount;
  json["quoteTotal"] = r.quoteTotal;
  json["quoteCount"] = r.quoteCount;
  json["cancelledPrepayments"] = r.cancelledPrepayments;
  json["totalCollected"] = r.totalCollected;
  json["outstandingReceivables"] = r.outstandingReceivables;
  // An empty object is assigned first, so the key is present as {} even when the report has no
  // statuses. Entries follow the iteration order of the report's container.
  auto& counts = json["statusCounts"] = nlohmann::ordered_json::object();
  for (const auto& [status, count] : r.statusCounts) counts[utf8(status)] = count;
  auto& totals = json["statusTotals"] = nlohmann::ordered_json::object();
  for (const auto& [status, total] : r.statusTotals) totals[utf8(status)] = total;
  // Each month becomes a small object. An empty trend list still yields an empty array rather than
  // a missing key.
  auto& trends = json["monthlyTrends"] = nlohmann::ordered_json::array();
  for (const auto& t : r.monthlyTrends) {
    trends.push_back({{"label", utf8(t.label)},
                      {"revenue", t.revenue},
                      {"profit", t.profit},
                      {"deliveredCount", t.deliveredCount}});
  }
  auto& customers = json["topCustomers"] = nlohmann::ordered_json::array();
  for (const auto& c : r.topCustomers) {
    customers.push_back({{"customerName", utf8(c.customerName)},
                         {"orderCount", c.orderCount},
                         {"revenue", c.revenue},
                         {"profit", c.profit},
                         {"receivable", c.receivable}});
  }
  auto& consumption = json["materialConsumption"] = nlohmann::ordered_json::array();
  for (const auto& m : r.materialConsumption) {
    consumption.push_back(
        {{"spoolName", utf8(m.spoolName)}, {"materialName", utf8(m.materialName)}, {"grams", m.grams}});
  }
  auto& low = json["lowStockSpools"] = nlohmann::ordered_json::array();
  for (const auto& s : r.lowStockSpools) {
    // Low-stock entries mix spool fields with the computed remaining grams, so a script can
    // compare remainingGrams with lowStockThresholdGrams itself.
    low.push_back({{"id", utf8(s.spool.id)},
                   {"name", utf8(s.spool.displayName())},
                   {"materialId", utf8(s.spool.materialId)},
                   {"remainingGrams", s.remainingGrams},
                   {"lowStockThresholdGrams", s.spool.lowStockThresholdGrams}});
  }
  auto& orders = json["periodOrders"] = nlohmann::ordered_json::array();
  // Only order IDs are written, never whole orders.
  for (const auto& o : r.periodOrders) orders.push_back(utf8(o.id));
  return json;
}

// Usage errors are checked before any database access. An unknown option such as "--foo" lands in
// rest and is refused with the usage line.
int runReport(const QStringList& arguments, CliStreams& streams, AppServices& services) {
  const ReportArguments parsed = parseReportArguments(arguments);
  if (!parsed.error.isEmpty()) return usageError(streams, parsed.error);
  if (!parsed.rest.isEmpty()) {
    return usageError(streams, QStringLiteral("Kullanım: plivan-cli report [--period …] [--from … --to …] "
                                              "[--no-archived]"));
  }
  // Only PlivanError is caught here; any other exception propagates to the caller.
  try {
    OrderReportService service(services.database.database(), services.clock);
    writeJson(streams, reportJson(service.generateReport(parsed.options)));
    return kDone;
  } catch (const PlivanError& e) {
    return reject(streams, e.message());
  }
}

// Runs during static initialisation of this file, so the command is in the registry before main
// looks it up. The bool itself is never read.
[[maybe_unused]] const bool registered = CliCommandRegistry::add(
    {QStringLiteral("report"), QStringLiteral("Bir dönemin sipariş raporunu JSON olarak yazar"),
     QString::fromUtf8(kHelp), &runReport});

}  // namespace

}  // namespace plivan::cli
