/*
 * Lists the five import formats with their extensions, content tests and readers, and derives name
 * lookup, sniff order and file-dialog texts from that one list. Lookup by name goes in list order;
 * sniffing goes by sniffOrder, from the strongest mark, the gx header, down to the weakest, plain
 * G-code text.
 */
#include "core/file_import/import_format_registry.h"

#include "core/file_import/parsers/bgcode_parser.h"
#include "core/file_import/parsers/gcode_parser.h"
#include "core/file_import/parsers/gx_parser.h"
#include "core/file_import/parsers/stl_parser.h"
#include "core/file_import/parsers/three_mf_parser.h"

#include <algorithm>
#include <exception>

namespace plivan {

namespace {

// Content tests, each also reading what it recognises so that no content is parsed twice.

std::optional<ImportedPrintData> sniffGx(const QByteArray& bytes, const QString& fileName) {
  // Content must begin with the ten bytes "xgcode 1.0".
  if (bytes.size() < 10 || !bytes.startsWith("xgcode 1.0")) return std::nullopt;
  return GxParser::parseBytes(bytes, fileName);
}

// Any ZIP is taken: the 3MF reader tells the user when it is not a sliced project.
std::optional<ImportedPrintData> sniffZip(const QByteArray& bytes, const QString& fileName) {
  // A ZIP local-file header; any archive is claimed, so later tests never see ZIP content.
  if (bytes.size() < 4 || !bytes.startsWith("PK\x03\x04")) return std::nullopt;
  return ThreeMfParser::parseBytes(bytes, fileName);
}

std::optional<ImportedPrintData> sniffBgcode(const QByteArray& bytes, const QString& fileName) {
  if (bytes.size() < 4 || !bytes.startsWith("GCDE")) return std::nullopt;
  return BgcodeParser::parseBytes(bytes, fileName);
}

// STL has no mark of its own: the content is STL when a mesh reads from it.
std::optional<ImportedPrintData> sniffStl(const QByteArray& bytes, const QString& fileName) {
  // Content under 84 bytes is never tried as STL.
  if (bytes.size() < 84) return std::nullopt;
  ImportedPrintData record = StlParser::parseBytes(bytes, fileName);
  // A record with warnings and no weight counts as not STL, and sniffing moves on to G-code.
  if (record.hasWeight() || record.warnings().isEmpty()) return record;
  return std::nullopt;
}

// The weakest mark, so it is tried last.
std::optional<ImportedPrintData> sniffGcode(const QByteArray& bytes, const QString& fileName) {
  // An exception from the G-code reader also ends in nullopt, so the content falls through to the
  // unsupported-format record.
  try {
    const QString text = QString::fromLatin1(bytes);
    // Any semicolon or "G0"/"G1" anywhere is enough, which is why this test runs last at
    // sniffOrder 5.
    if (text.contains(QLatin1Char(';')) || text.contains(QLatin1String("G1")) ||
        text.contains(QLatin1String("G0"))) {
      return GcodeParser::parseContent(text, fileName);
    }
  } catch (const std::exception&) {
    // Content that cannot be read as text is simply not G-code.
  }
  return std::nullopt;
}

ImportedPrintData readGcodeBytes(const QByteArray& bytes, const QString& fileName) {
  // Latin-1 maps every byte to a character, so no bytes are rejected here.
  return GcodeParser::parseContent(QString::fromLatin1(bytes), fileName);
}

ImportedPrintData readThreeMfBytes(const QByteArray& bytes, const QString& fileName) {
  return ThreeMfParser::parseBytes(bytes, fileName);
}

ImportedPrintData readStlBytes(const QByteArray& bytes, const QString& fileName) {
  return StlParser::parseBytes(bytes, fileName);
}

std::vector<ImportFileFormat> makeFormats() {
  // List order decides which format a name matches and the order of the dialog filters; only STL
  // sets slicerOutput to false here.
  return {
      {.name = QStringLiteral("G-code"),
       .extensions = {QStringLiteral("gcode")},
       .sniffOrder = 5,
       .sniff = &sniffGcode,
       .readFile = &GcodeParser::parseFileNow,
       .readBytes = &readGcodeBytes},
      {.name = QStringLiteral("3MF projesi"),
       .extensions = {QStringLiteral("3mf")},
       .sniffOrder = 2,
       .sniff = &sniffZip,
       .readFile = &ThreeMfParser::parseFileNow,
       .readBytes = &readThreeMfBytes},
      {.name = QStringLiteral("İkili G-code"),
       .extensions = {QStringLiteral("bgcode")},
       .sniffOrder = 3,
       .sniff = &sniffBgcode,
       .readFile = &BgcodeParser::parseFileNow,
       .readBytes = &BgcodeParser::parseBytes},
      {.name = QStringLiteral("FlashPrint"),
       .extensions = {QStringLiteral("gx")},
       .sniffOrder = 1,
       .sniff = &sniffGx,
       .readFile = &GxParser::parseFileNow,
       .readBytes = &GxParser::parseBytes},
      {.name = QStringLiteral("STL modeli"),
       .extensions = {QStringLiteral("stl")},
       .slicerOutput = false,
       .sniffOrder = 4,
       .sniff = &sniffStl,
       .readFile = &StlParser::parseFileNow,
       .readBytes = &readStlBytes},
  };
}

QStringList patternsOf(const ImportFileFormat& format) {
  QStringList patterns;
  // Gives patterns such as "*.gcode".
  for (const QString& extension : format.extensions) patterns << QStringLiteral("*.") + extension;
  return patterns;
}

}  // namespace

bool ImportFileFormat::matches(const QString& fileName) const {
  // Case-insensitive and bound to a dot: "PART.GCODE" matches gcode, a bare "gcode" does not;
  // extensions are expected in lower case.
  const QString lower = fileName.toLower();
  return std::any_of(extensions.begin(), extensions.end(),
                     [&](const QString& extension) { return lower.endsWith(QLatin1Char('.') + extension); });
}

const std::vector<ImportFileFormat>& ImportFormatRegistry::formats() {
  // Built once on first use; the pointers handed out below stay valid for the program's life.
  static const std::vector<ImportFileFormat> list = makeFormats();
  return list;
}

std::vector<const ImportFileFormat*> ImportFormatRegistry::formatsInSniffOrder() {
  std::vector<const ImportFileFormat*> ordered;
  for (const ImportFileFormat& format : formats()) ordered.push_back(&format);
  // std::sort is not stable, but the five sniffOrder values differ, so the order is fixed.
  std::sort(ordered.begin(), ordered.end(), [](const ImportFileFormat* a, const ImportFileFormat* b) {
    return a->sniffOrder < b->sniffOrder;
  });
  return ordered;
}

const ImportFileFormat* ImportFormatRegistry::forFileName(const QString& fileName) {
  for (const ImportFileFormat& format : formats()) {
    // Returns the first format in list order, or nullptr when no extension fits.
    if (format.matches(fileName)) return &format;
  }
  return nullptr;
}

bool ImportFormatRegistry::isImportable(const QString& path) {
  // Judges by the name only; the content is not read.
  return forFileName(path) != nullptr;
}

QString ImportFormatRegistry::fileDialogFilter() {
  QStringList all;
  QStringList filters;
  for (const ImportFileFormat& format : formats()) {
    all << patternsOf(format);
    filters << format.name + QStringLiteral(" (") + patternsOf(format).join(QLatin1Char(' ')) +
                   QLatin1Char(')');
  }
  // The combined filter comes first, as in "Dilimleyici dosyaları (*.gcode *.3mf *.bgcode *.gx
  // *.stl);;G-code (*.gcode);;...".
  filters.prepend(QStringLiteral("Dilimleyici dosyaları (") + all.join(QLatin1Char(' ')) + QLatin1Char(')'));
  return filters.join(QStringLiteral(";;"));
}

QString ImportFormatRegistry::extensionList() {
  QStringList endings;
  for (const ImportFileFormat& format : formats()) {
    for (const QString& extension : format.extensions) endings << QLatin1Char('.') + extension;
  }
  // The list holds five endings, so takeLast has one to take, giving ".gcode, .3mf, .bgcode, .gx
  // ve .stl".
  const QString last = endings.takeLast();
  return endings.isEmpty() ? last : endings.join(QStringLiteral(", ")) + QStringLiteral(" ve ") + last;
}

QString ImportFormatRegistry::unsupportedExtensionMessage() {
  return QStringLiteral("Yalnızca ") + extensionList() + QStringLiteral(" uzantılı dosyalar desteklenir.");
}

bool ImportFormatRegistry::isSlicerOutput(const QString& path) {
  const ImportFileFormat* format = forFileName(path);
  // False for an unknown extension as well as for STL.
  return format != nullptr && format->slicerOutput;
}

}  // namespace plivan
