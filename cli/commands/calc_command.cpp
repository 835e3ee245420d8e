/*
 * Implements `calc`. It reads one JSON object from a file or stdin, turns it into calculation
 * input, runs the engine and prints the result snapshot as a single JSON line. Each stage can
 * fail: reading, JSON parsing, then input building or calculation. Every failure exits with
 * kRejected and a message on stderr. The shared services are not used.
 */
#include "cli_command.h"
#include "cli_json.h"

#include "base/errors.h"
#include "core/calculation/calculation_engine.h"
#include "core/calculation/calculation_input_json.h"
#include "core/calculation/calculation_snapshots.h"

namespace plivan::cli {

namespace {

const char* const kHelp = R"(plivan-cli calc [DOSYA|-]

Bir baskı işinin fiyatını hesaplar. DOSYA'dan (ya da "-" veya hiçbir şey verilmezse standart
girdiden) bir JSON nesnesi okur ve sonuç anlık görüntüsünü (22 anahtar, sabit sırada) tek satır
JSON olarak standart çıktıya yazar.

Her sayı bir JSON sayısı ya da metin olabilir; ikisi de ekrandaki alanlar gibi okunur ("3,5"
geçerlidir). İsteğe bağlı anahtarlar yazılmayabilir ya da null olabilir.

  filaments              [{"weightGrams", "pricePerKg"}]        (boş liste olabilir)
  printTimeHours, printerPowerWatts, electricityPricePerKwh
  hourlyDepreciation, printerPurchasePrice, printerLifespanHours,
  annualMaintenanceCost, annualWorkingHours                       (isteğe bağlı)
  hardwareItems          [{"name", "quantity", "unitPrice"}]     (boş liste olabilir)
  manualLaborHours, laborRate
  machineSupervisionRate                                          (isteğe bağlı, varsayılan 0)
  packagingAndShippingCost
  failureRatePercent
  vat                    {"enabled", "ratePercent"}
  marketplace            {"enabled", "commissionPercent", "fixedFee",
                          "commissionBase": "vatExcluded"|"vatIncluded", "commissionVatIsCost"}
  mode                   {"kind": "margin"|"markup", "percent"}

Çıkış kodları: 0 hesaplandı; 2 girdi reddedildi (sistemin iletisi stderr'in son satırında:
bir değerin kurulamaması, doğrulamanın ilk iletisi, geçersiz JSON ya da eksik anahtar);
1 kullanım hatası.
)";

int runCalc(const QStringList& arguments, CliStreams& streams, AppServices& /*services*/) {
  // Zero or one argument is accepted; anything more is a usage error.
  if (arguments.size() > 1) {
    return usageError(streams, QStringLiteral("Kullanım: plivan-cli calc [DOSYA|-]"));
  }
  QString error;
  // With no argument the source is "-", so `calc` and `calc -` both read standard input.
  const auto text = readInput(arguments.isEmpty() ? QStringLiteral("-") : arguments.first(), streams, error);
  if (!text) return reject(streams, error);
  const auto json = parseJson(*text, error);
  if (!json) return reject(streams, error);
  try {
    // Input building and calculation share one try. A JSON syntax error was already rejected
    // above, so only PlivanError from these two calls lands here.
    const CalculationResult result = CalculationEngine::calculate(CalculationInputJson::fromJson(*json));
    // The snapshot goes out through writeJson, so its key order is kept on one line.
    writeJson(streams, CalculationSnapshots::resultSnapshot(result));
    return kDone;
  } catch (const PlivanError& e) {
    return reject(streams, e.message());
  }
}

[[maybe_unused]] const bool registered = CliCommandRegistry::add(
    {QStringLiteral("calc"), QStringLiteral("Bir baskı işinin fiyatını JSON girdiden hesaplar"),
     QString::fromUtf8(kHelp), &runCalc});

}  // namespace

}  // namespace plivan::cli
