/*
 * Implements `import`. It hands one file path to FileImportCoordinator::parseFileNow and prints
 * the returned record as a single JSON line. Once the argument is accepted there is no failure
 * exit, and any problems appear only in the record's warnings.
 */
#include "cli_command.h"
#include "cli_json.h"

#include "core/file_import/file_import_coordinator.h"

#include <QStringList>

#include <nlohmann/json.hpp>

namespace plivan::cli {

namespace {

const char* const kHelp = R"(plivan-cli import DOSYA

Bir dilimleyici ya da model dosyasını okur (G-code, ikili G-code .bgcode, FlashPrint .gx, 3MF,
ASCII/ikili STL) ve içe aktarma kaydını tek satır JSON nesnesi olarak standart çıktıya yazar:

  fileName, format, slicerName (ya da null), sourceLabel, verificationLevel,
  totalWeightGrams (ondalık metin), filamentWeights (ondalık metinler),
  duration (saat, ondalık metin ya da null), estimatedSeconds (tamsayı ya da null),
  warnings (iletiler), rawMetadata (biçime özgü değerler)

Dosya okunamasa bile kayıt yazılır; nedeni warnings listesinin ilk iletisidir.

Çıkış kodları: 0 kayıt yazıldı; 1 kullanım hatası.
)";

// Keys are inserted in a fixed order that ordered_json keeps. Optional fields become JSON null
// when absent, and Decimal values are written as strings, not JSON numbers.
nlohmann::ordered_json recordJson(const ImportedPrintData& r) {
  nlohmann::ordered_json weights = nlohmann::ordered_json::array();
  for (const Decimal& w : r.filamentWeights()) weights.push_back(w.toStdString());
  nlohmann::ordered_json warnings = nlohmann::ordered_json::array();
  for (const QString& w : r.warnings()) warnings.push_back(w.toStdString());
  nlohmann::ordered_json json;
  json["fileName"] = r.fileName().toStdString();
  json["format"] = slicerFormatName(r.format()).toStdString();
  // Both ternary branches must share one type, so the present value is wrapped in ordered_json,
  // which nullptr also converts to.
  json["slicerName"] = r.slicerName() ? nlohmann::ordered_json(r.slicerName()->toStdString()) : nullptr;
  json["sourceLabel"] = printDataSourceLabelName(r.sourceLabel()).toStdString();
  json["verificationLevel"] = slicerVerificationLevelName(r.verificationLevel()).toStdString();
  json["totalWeightGrams"] = r.totalWeightGrams().toStdString();
  json["filamentWeights"] = std::move(weights);
  json["duration"] = r.duration() ? nlohmann::ordered_json(r.duration()->toStdString()) : nullptr;
  // Unlike the decimal fields, estimatedSeconds is written as a JSON number.
  json["estimatedSeconds"] = r.estimatedSeconds() ? nlohmann::ordered_json(*r.estimatedSeconds()) : nullptr;
  json["warnings"] = std::move(warnings);
  json["rawMetadata"] = r.rawMetadata();
  return json;
}

int runImport(const QStringList& arguments, CliStreams& streams, AppServices& /*services*/) {
  // Exactly one non-empty argument is required, so `import ""` is a usage error.
  if (arguments.size() != 1 || arguments.first().isEmpty()) {
    return usageError(streams, QStringLiteral("Kullanım: plivan-cli import DOSYA"));
  }
  // No try block and no status check: an accepted argument always exits with kDone.
  writeJson(streams, recordJson(FileImportCoordinator::parseFileNow(arguments.first())));
  return kDone;
}

[[maybe_unused]] const bool registered = CliCommandRegistry::add(
    {QStringLiteral("import"), QStringLiteral("Bir dilimleyici ya da model dosyasını okur"),
     QString::fromUtf8(kHelp), &runImport});

}  // namespace

}  // namespace plivan::cli
