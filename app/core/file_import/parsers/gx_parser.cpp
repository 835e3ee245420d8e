/*
 * Reads the fixed binary header of a FlashPrint .gx file. It checks the "xgcode 1.0" magic, then
 * takes three little-endian 32-bit values at offsets 28, 32 and 36: the print time in seconds and
 * two filament lengths. Each length is turned into grams from the assumed filament cross-section
 * and density, and the time into hours rounded to four places. parseFileNow checks that the file
 * exists, is not empty and is within the size limit, then reads at most kHeaderReadSize bytes for
 * parseBytes. parseFile only wraps parseFileNow in a coroutine.
 */
#include "core/file_import/parsers/gx_parser.h"

#include "base/money/money_utils.h"
#include "core/file_import/parsers/fixed_decimal.h"
#include "core/file_import/parsers/parsed_duration.h"

#include <QFile>
#include <QFileInfo>

#include <cstdint>

namespace plivan {

namespace {

const QString kFlashPrint = QStringLiteral("FlashPrint");

ImportedPrintData failure(const QString& fileName, const QString& message) {
  return ImportedPrintData::empty(fileName, message, SlicerFormat::flashprintGx, kFlashPrint);
}

// Little-endian read of four bytes; the caller must keep offset + 4 within the array, which the
// 40-byte check in parseBytes guarantees for offsets up to 36.
uint32_t readU32(const QByteArray& bytes, qsizetype offset) {
  uint32_t value = 0;
  for (int i = 0; i < 4; ++i) {
    value |= static_cast<uint32_t>(static_cast<uint8_t>(bytes.at(offset + i))) << (8 * i);
  }
  return value;
}

// Grams are length times cross-section, divided by 1000, times density, fixed to 2 places; a value
// that fixedDecimal rejects becomes zero, and a zero length returns zero at once.
Decimal gramsOf(uint32_t millimetres) {
  if (millimetres == 0) return Decimal();
  return fixedDecimal(millimetres * kFilamentCrossSectionMm2 / 1000 * kAssumedDensity, 2).value_or(Decimal());
}

}  // namespace

ImportedPrintData GxParser::parseBytes(const QByteArray& bytes, const QString& fileName) {
  // The three fields end at byte 39, so 40 bytes is the least that can be decoded.
  if (bytes.size() < 40) return failure(fileName, QStringLiteral("Geçersiz veya eksik .gx dosyası başlığı."));
  if (!bytes.startsWith("xgcode 1.0")) {
    return failure(fileName, QStringLiteral("Geçersiz .gx sihirli başlığı (Beklenen: xgcode 1.0)."));
  }
  const uint32_t seconds = readU32(bytes, 28);
  const uint32_t length1 = readU32(bytes, 32);
  const uint32_t length2 = readU32(bytes, 36);

  ImportedPrintData::Fields f;
  f.fileName = fileName;
  f.format = SlicerFormat::flashprintGx;
  f.slicerName = kFlashPrint;
  f.sourceLabel = PrintDataSourceLabel::calculatedFromLength;
  f.verificationLevel = SlicerVerificationLevel::specBasedUnverified;
  // Only an extruder whose weight comes out positive is listed, so an unused second extruder adds
  // neither an entry nor weight.
  for (const uint32_t length : {length1, length2}) {
    const Decimal grams = gramsOf(length);
    if (grams.sign() > 0) {
      f.filamentWeights.push_back(grams);
      f.totalWeightGrams += grams;
    }
  }
  if (seconds > 0) {
    // Hours are seconds over 3600, rounded half up to 4 places; for example 5400 s gives 1.5.
    f.duration = MoneyUtils::roundHalfUp(Fraction(static_cast<long long>(seconds), 3600), 4);
    f.estimatedSeconds = seconds;
  }
  if (f.totalWeightGrams.sign() == 0)
    f.warnings << QStringLiteral(".gx başlığında filament tüketimi 0 veya okunamadı.");
  if (seconds == 0) f.warnings << QStringLiteral(".gx başlığında baskı süresi 0 veya okunamadı.");
  // The raw header values are kept even when they are zero, next to the assumptions used for the
  // weight.
  f.rawMetadata = {{"filamentLengthMm1", length1},
                   {"filamentLengthMm2", length2},
                   {"printTimeSeconds", seconds},
                   {"assumedFilamentDiameterMm", 1.75},
                   {"assumedMaterialDensity", kAssumedDensity}};
  return ImportedPrintData(std::move(f));
}

ImportedPrintData GxParser::parseFileNow(const QString& path) {
  const QFileInfo info(path);
  const QString fileName = info.fileName().isEmpty() ? path : info.fileName();
  if (!info.exists()) return failure(fileName, QStringLiteral("Dosya bulunamadı: ") + path);
  if (info.size() == 0) return failure(fileName, QStringLiteral("Dosya boş."));
  if (info.size() > kMaxFileSize) {
    return failure(fileName, QStringLiteral("Dosya boyutu güvenlik sınırını aşıyor (Maks 150 MB)."));
  }
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    return failure(fileName, QStringLiteral(".gx dosyası okunurken hata: ") + file.errorString());
  }
  // Only the header is needed, so the rest of the file is never read.
  const QByteArray header = file.read(kHeaderReadSize);
  // A short read without an error still reaches parseBytes, which rejects anything under 40 bytes.
  if (header.isEmpty() && file.error() != QFileDevice::NoError) {
    return failure(fileName, QStringLiteral(".gx dosyası okunurken hata: ") + file.errorString());
  }
  return parseBytes(header, fileName);
}

QCoro::Task<ImportedPrintData> GxParser::parseFile(QString path) {
  // No await happens, so the whole parse runs synchronously when the task starts.
  co_return parseFileNow(path);
}

}  // namespace plivan
