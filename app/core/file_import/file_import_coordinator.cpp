#include "core/file_import/file_import_coordinator.h"

#include "core/file_import/parsers/bgcode_parser.h"
#include "core/file_import/parsers/gcode_parser.h"
#include "core/file_import/parsers/gx_parser.h"
#include "core/file_import/parsers/stl_parser.h"
#include "core/file_import/parsers/three_mf_parser.h"

#include <QFile>
#include <QFileInfo>

#include <exception>

namespace plivan {

namespace {

enum class Reader { none, threeMf, bgcode, stl, gcode, gx };

Reader readerByName(const QString& fileName) {
  const QString lower = fileName.toLower();
  if (lower.endsWith(QLatin1String(".3mf"))) return Reader::threeMf;
  if (lower.endsWith(QLatin1String(".bgcode"))) return Reader::bgcode;
  if (lower.endsWith(QLatin1String(".stl"))) return Reader::stl;
  if (lower.endsWith(QLatin1String(".gcode"))) return Reader::gcode;
  if (lower.endsWith(QLatin1String(".gx"))) return Reader::gx;
  return Reader::none;
}

ImportedPrintData unrecognised(const QString& fileName) {
  return ImportedPrintData::empty(fileName,
                                  QStringLiteral("Desteklenmeyen veya tanımlanamayan dosya biçimi."));
}

bool looksLikeGcode(const QString& text) {
  return text.contains(QLatin1Char(';')) || text.contains(QLatin1String("G1")) ||
         text.contains(QLatin1String("G0"));
}

ImportedPrintData sniff(const QByteArray& bytes, const QString& fileName) {
  if (bytes.size() >= 10 && bytes.startsWith("xgcode 1.0")) return GxParser::parseBytes(bytes, fileName);
  if (bytes.size() >= 4 && bytes.startsWith("PK\x03\x04")) return ThreeMfParser::parseBytes(bytes, fileName);
  if (bytes.size() >= 4 && bytes.startsWith("GCDE")) return BgcodeParser::parseBytes(bytes, fileName);
  if (bytes.size() >= 84) {
    ImportedPrintData stl = StlParser::parseBytes(bytes, fileName);
    if (stl.hasWeight() || stl.warnings().isEmpty()) return stl;
  }
  try {
    const QString text = QString::fromLatin1(bytes);
    if (looksLikeGcode(text)) return GcodeParser::parseContent(text, fileName);
  } catch (const std::exception&) {
    // Falls through to the unrecognised record, like any other content we cannot read.
  }
  return unrecognised(fileName);
}

}  // namespace

ImportedPrintData FileImportCoordinator::parseBytes(const QByteArray& bytes, const QString& fileName) {
  if (bytes.isEmpty()) return ImportedPrintData::empty(fileName, QStringLiteral("Dosya boş."));
  switch (readerByName(fileName)) {
    case Reader::threeMf:
      return ThreeMfParser::parseBytes(bytes, fileName);
    case Reader::bgcode:
      return BgcodeParser::parseBytes(bytes, fileName);
    case Reader::stl:
      return StlParser::parseBytes(bytes, fileName);
    case Reader::gcode:
      return GcodeParser::parseContent(QString::fromLatin1(bytes), fileName);
    case Reader::gx:
      return GxParser::parseBytes(bytes, fileName);
    case Reader::none:
      break;
  }
  return sniff(bytes, fileName);
}

ImportedPrintData FileImportCoordinator::parseFileNow(const QString& path) {
  const QFileInfo info(path);
  const QString fileName = info.fileName().isEmpty() ? path : info.fileName();
  if (!info.exists()) return ImportedPrintData::empty(fileName, QStringLiteral("Dosya bulunamadı: ") + path);
  switch (readerByName(fileName)) {
    case Reader::threeMf:
      return ThreeMfParser::parseFileNow(path);
    case Reader::bgcode:
      return BgcodeParser::parseFileNow(path);
    case Reader::stl:
      return StlParser::parseFileNow(path);
    case Reader::gcode:
      return GcodeParser::parseFileNow(path);
    case Reader::gx:
      return GxParser::parseFileNow(path);
    case Reader::none:
      break;
  }
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    return ImportedPrintData::empty(fileName, QStringLiteral("Dosya okunamadı: ") + file.errorString());
  }
  const QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) {
    return ImportedPrintData::empty(fileName, QStringLiteral("Dosya okunamadı: ") + file.errorString());
  }
  return parseBytes(bytes, fileName);
}

QCoro::Task<ImportedPrintData> FileImportCoordinator::parseFile(QString path) {
  co_return parseFileNow(path);
}

}  // namespace plivan
