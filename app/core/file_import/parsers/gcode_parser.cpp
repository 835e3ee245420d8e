/*
 * Reads slicer comment lines out of G-code text into an ImportedPrintData. commentLines keeps the
 * ';' lines, then readSlicer, readTime and readWeights fill a Reading in that order, and
 * parseContent turns it into a record with warnings for what is missing. The order matters because
 * the time and weight readers may overwrite the format, and they set a slicer name only when
 * readSlicer found none. Large files are read as a head chunk and a tail chunk joined by a
 * separator.
 */
#include "core/file_import/parsers/gcode_parser.h"

#include "core/file_import/parsers/duration_parser.h"
#include "core/file_import/parsers/fixed_decimal.h"
#include "core/file_import/parsers/slicer_regex_patterns.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpressionMatch>

#include <cmath>
#include <utility>
#include <vector>

namespace plivan {

namespace {

const SlicerFormat kDefaultFormat = SlicerFormat::prusaGcode;

std::vector<QString> commentLines(const QString& text) {
  std::vector<QString> lines;
  qsizetype start = 0;
  // Looping while start <= size also reaches a last line that has no final newline. Trimming drops
  // a trailing '\r', so CRLF text works.
  while (start <= text.size()) {
    qsizetype end = text.indexOf(QLatin1Char('\n'), start);
    if (end < 0) end = text.size();
    const QStringView line = QStringView(text).mid(start, end - start).trimmed();
    if (!line.isEmpty() && line.front() == QLatin1Char(';')) lines.push_back(line.toString());
    start = end + 1;
  }
  return lines;
}

// Zero, negative and unparsable values all give nothing.
std::optional<Decimal> positiveDecimal(QStringView text) {
  auto value = Decimal::tryParse(text.toLatin1().toStdString());
  if (value && value->sign() > 0) return value;
  return std::nullopt;
}

// Defaults to Prusa G-code and the slicer-estimate label; only the Cura length reader changes the
// label.
struct Reading {
  SlicerFormat format = kDefaultFormat;
  std::optional<QString> slicerName;
  std::optional<ParsedDuration> time;
  std::optional<Decimal> total;
  std::vector<Decimal> weights;
  PrintDataSourceLabel label = PrintDataSourceLabel::slicerEstimate;

  void setSlicerIfNone(const QString& name) {
    if (!slicerName) slicerName = name;
  }
};

// Each line is tested against the headers in list order. The first match sets both name and
// format, and later lines are not examined.
void readSlicer(const std::vector<QString>& lines, Reading& r) {
  for (const QString& line : lines) {
    for (const auto& header : SlicerRegexPatterns::slicerHeaders()) {
      if (header.pattern->match(line).hasMatch()) {
        r.slicerName = header.slicerName;
        r.format = header.format;
        return;
      }
    }
  }
}

void readTime(const std::vector<QString>& lines, Reading& r) {
  // The Prusa normal-mode estimate is taken from the last line that has one. Only if there is none
  // are the other forms searched from the top, where the first line matching any of them wins. A
  // match DurationParser cannot read is skipped.
  for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
    const auto m = SlicerRegexPatterns::prusaEstimatedTimeNormal().match(*it);
    if (m.hasMatch()) {
      if (auto parsed = DurationParser::parse(m.captured(1))) {
        r.time = parsed;
        return;
      }
    }
  }
  for (const QString& line : lines) {
    if (auto m = SlicerRegexPatterns::bambuTotalEstimatedTime().match(line); m.hasMatch()) {
      if (auto parsed = DurationParser::parse(m.captured(1))) {
        r.time = parsed;
        return;
      }
    }
    if (auto m = SlicerRegexPatterns::curaTimeSeconds().match(line); m.hasMatch()) {
      if (auto parsed = DurationParser::parse(m.captured(1))) {
        r.time = parsed;
        r.format = SlicerFormat::curaGcode;
        r.setSlicerIfNone(QStringLiteral("Cura"));
        return;
      }
    }
    if (auto m = SlicerRegexPatterns::prusaEstimatedTimeFallback().match(line); m.hasMatch()) {
      if (auto parsed = DurationParser::parse(m.captured(1))) {
        r.time = parsed;
        return;
      }
    }
  }
}

std::optional<Decimal> readPrusaTotal(const std::vector<QString>& lines) {
  // Searching from the end, the last positive total wins.
  for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
    const auto m = SlicerRegexPatterns::prusaTotalFilamentGrams().match(*it);
    if (m.hasMatch()) {
      if (auto value = positiveDecimal(m.capturedView(1))) return value;
    }
  }
  return std::nullopt;
}

std::vector<Decimal> readPerFilament(const std::vector<QString>& lines) {
  for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
    const auto m = SlicerRegexPatterns::prusaFilamentUsedGrams().match(*it);
    if (!m.hasMatch()) continue;
    std::vector<Decimal> values;
    // Pieces that are not positive are dropped, so "0, 12.5" gives one weight. A line with nothing
    // left is skipped in favour of an earlier one.
    for (const QStringView piece : m.capturedView(1).split(QLatin1Char(','))) {
      if (auto value = positiveDecimal(piece.trimmed())) values.push_back(*value);
    }
    if (!values.empty()) return values;
  }
  return {};
}

bool readBambuWeight(const std::vector<QString>& lines, Reading& r) {
  for (const QString& line : lines) {
    const auto m = SlicerRegexPatterns::bambuTotalWeightGrams().match(line);
    if (!m.hasMatch()) continue;
    if (auto value = positiveDecimal(m.capturedView(1))) {
      r.total = value;
      r.weights = {*value};
      r.format = SlicerFormat::bambuOrcaGcode;
      r.setSlicerIfNone(QStringLiteral("Bambu Studio"));
      return true;
    }
  }
  return false;
}

// The listed alternation "(m|mm)" always takes the single "m", so the millimetre unit is
// recognised by what follows the capture.
bool isMillimetres(const QRegularExpressionMatch& m, const QString& line) {
  if (m.capturedLength(2) == 0) return false;
  const QStringView unit = QStringView(line).mid(m.capturedStart(2), 2);
  return unit.compare(QLatin1String("mm"), Qt::CaseInsensitive) == 0;
}

void readCuraLength(const std::vector<QString>& lines, Reading& r) {
  for (const QString& line : lines) {
    const auto m = SlicerRegexPatterns::curaFilamentUsedLength().match(line);
    if (!m.hasMatch()) continue;
    bool ok = false;
    const double number = m.capturedView(1).toDouble(&ok);
    if (!ok || !(number > 0)) continue;
    // The length counts as metres unless the unit is mm. For example, 1 m is 1000 mm, and 1000 ×
    // 2.4053 mm² = 2405.3 mm³, which is 2.4053 cm³ × 1.24 ≈ 2.98 g.
    const double millimetres = isMillimetres(m, line) ? number : number * 1000;
    const auto grams = fixedDecimal(millimetres * M_PI * 0.875 * 0.875 / 1000 * kAssumedDensity, 2);
    if (grams && grams->sign() > 0) {
      r.total = grams;
      r.weights = {*grams};
      r.label = PrintDataSourceLabel::calculatedFromLength;
      r.format = SlicerFormat::curaGcode;
      r.setSlicerIfNone(QStringLiteral("Cura"));
    }
    // The first line with a positive number decides, even if its grams round to 0.00; later lines
    // are not tried.
    return;
  }
}

void readWeights(const std::vector<QString>& lines, Reading& r) {
  const std::optional<Decimal> prusaTotal = readPrusaTotal(lines);
  std::vector<Decimal> perFilament = readPerFilament(lines);
  // Priority order is: the per-filament list, then the Prusa total, then the Bambu weight, then
  // the Cura length. With a list, a stated total is kept if present; otherwise the list is summed,
  // so 10 and 5 give 15.
  if (!perFilament.empty()) {
    Decimal sum;
    for (const Decimal& value : perFilament) sum += value;
    r.total = prusaTotal ? *prusaTotal : sum;
    r.weights = std::move(perFilament);
    return;
  }
  if (prusaTotal) {
    r.total = prusaTotal;
    r.weights = {*prusaTotal};
    return;
  }
  if (readBambuWeight(lines, r)) return;
  readCuraLength(lines, r);
}

ImportedPrintData readFailure(const QString& fileName, const QString& error) {
  return ImportedPrintData::empty(fileName, QStringLiteral("G-code okuma hatası: ") + error, kDefaultFormat);
}

}  // namespace

ImportedPrintData GcodeParser::parseContent(const QString& text, const QString& fileName) {
  const std::vector<QString> lines = commentLines(text);
  Reading r;
  readSlicer(lines, r);
  readTime(lines, r);
  readWeights(lines, r);

  // Only the exact name "FlashPrint" triggers the not-supported level and the extra warning.
  const bool flashPrint = r.slicerName == QStringLiteral("FlashPrint");
  ImportedPrintData::Fields f;
  f.fileName = fileName;
  f.format = r.format;
  f.slicerName = r.slicerName;
  f.sourceLabel = r.label;
  f.verificationLevel =
      flashPrint ? SlicerVerificationLevel::notSupported : SlicerVerificationLevel::specBasedUnverified;
  if (r.total) f.totalWeightGrams = *r.total;
  f.filamentWeights = std::move(r.weights);
  if (r.time) {
    f.duration = r.time->hours;
    f.estimatedSeconds = r.time->seconds;
  }
  if (!r.total) f.warnings << QStringLiteral("G-code dosyasından filament ağırlığı okunamadı.");
  if (!r.time) f.warnings << QStringLiteral("G-code dosyasından baskı süresi okunamadı.");
  if (flashPrint) {
    f.warnings << QStringLiteral(
        "FlashPrint düz G-code çıktısında süre ve filament tüketim verisi saklamaz. Lütfen süre ve "
        "gramajı elle girin veya .gx formatında dışa aktarın.");
  }
  return ImportedPrintData(std::move(f));
}

ImportedPrintData GcodeParser::parseChunks(const QString& head, const QString& tail,
                                           const QString& fileName) {
  // The separator line does not start with ';', so it is never taken as a comment. It also keeps
  // the head's last partial line from merging with the tail's first.
  return parseContent(head + QStringLiteral("\n\n--- FOOTER_BOUNDARY ---\n\n") + tail, fileName);
}

ImportedPrintData GcodeParser::parseFileNow(const QString& path) {
  const QFileInfo info(path);
  const QString fileName = info.fileName().isEmpty() ? path : info.fileName();
  if (!info.exists()) {
    return ImportedPrintData::empty(fileName, QStringLiteral("Dosya bulunamadı: ") + path, kDefaultFormat);
  }
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return readFailure(fileName, file.errorString());
  const qint64 size = file.size();
  if (size == 0) return ImportedPrintData::empty(fileName, QStringLiteral("Dosya boş."), kDefaultFormat);
  // Files up to kWholeReadLimit are read whole. Larger ones are read only as their first and last
  // kChunkSize bytes. Any short read or failed seek gives the read-failure record.
  if (size <= kWholeReadLimit) {
    const QByteArray bytes = file.readAll();
    if (bytes.size() != size) return readFailure(fileName, file.errorString());
    return parseContent(QString::fromUtf8(bytes), fileName);
  }
  const QByteArray head = file.read(kChunkSize);
  if (head.size() != kChunkSize || !file.seek(size - kChunkSize))
    return readFailure(fileName, file.errorString());
  const QByteArray tail = file.read(kChunkSize);
  if (tail.size() != kChunkSize) return readFailure(fileName, file.errorString());
  return parseChunks(QString::fromUtf8(head), QString::fromUtf8(tail), fileName);
}

QCoro::Task<ImportedPrintData> GcodeParser::parseFile(QString path) {
  co_return parseFileNow(path);
}

}  // namespace plivan
