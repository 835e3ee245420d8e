/*
 * Implements the `spools` command: lists spools with their remaining stock as one JSON array,
 * taken from StockService over the application database and clock. The argument list must be empty
 * or exactly "--archived"; anything else is a usage error. A PlivanError from the service becomes
 * a rejection.
 */
#include "cli_command.h"
#include "cli_json.h"

#include "base/errors.h"
#include "core/app_services.h"
#include "core/stock/stock_service.h"
#include "data/models/spool_status.h"

#include <nlohmann/json.hpp>

namespace plivan::cli {

namespace {

const char* const kHelp = R"(plivan-cli spools [--archived]

Makaraları, en yeni önce, kalan gramları (stok hareketlerinin toplamı) ve düşük stok işaretiyle
tek satır JSON dizisi olarak yazar. --archived arşivlenmiş makaraları da listeler.

Her öğe: id, materialId, name (etiket ya da null), displayName, status, initialWeightGrams,
lowStockThresholdGrams, remainingGrams, isLowStock.

Çıkış kodları: 0 yazıldı; 2 reddedildi (ileti stderr'in son satırında); 1 kullanım hatası.
)";

int runSpools(const QStringList& arguments, CliStreams& streams, AppServices& services) {
  // Whole lists are compared, so "--archived" must be the only argument; "--archived --archived"
  // or "--archived x" fails.
  const bool archived = arguments == QStringList{QStringLiteral("--archived")};
  if (!arguments.isEmpty() && !archived) {
    return usageError(streams, QStringLiteral("Kullanım: plivan-cli spools [--archived]"));
  }
  try {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const SpoolWithStock& s :
         StockService(services.database.database(), services.clock).getAllSpoolsWithStock(archived)) {
      // A spool without its own name gives JSON null for name, while displayName is written as its
      // own field. isLowStock comes from SpoolWithStock rather than from this command.
      list.push_back({{"id", s.spool.id.toStdString()},
                      {"materialId", s.spool.materialId.toStdString()},
                      {"name", s.spool.name ? nlohmann::ordered_json(s.spool.name->toStdString()) : nullptr},
                      {"displayName", s.spool.displayName().toStdString()},
                      {"status", spoolStatusText(s.spool.status).toStdString()},
                      {"initialWeightGrams", s.spool.initialWeightGrams},
                      {"lowStockThresholdGrams", s.spool.lowStockThresholdGrams},
                      {"remainingGrams", s.remainingGrams},
                      {"isLowStock", s.isLowStock()}});
    }
    writeJson(streams, list);
    return kDone;
  } catch (const PlivanError& e) {
    return reject(streams, e.message());
  }
}

[[maybe_unused]] const bool registered = CliCommandRegistry::add(
    {QStringLiteral("spools"), QStringLiteral("Makaraları kalan stoklarıyla JSON olarak yazar"),
     QString::fromUtf8(kHelp), &runSpools});

}  // namespace

}  // namespace plivan::cli
