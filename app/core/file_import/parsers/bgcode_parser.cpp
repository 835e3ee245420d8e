#include "core/file_import/parsers/bgcode_parser.h"

#include "core/file_import/parsers/gcode_parser.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <optional>

namespace plivan {

namespace {

const QString kBinarySlicer = QStringLiteral("PrusaSlicer (İkili)");

enum BlockType : uint16_t { kGcode = 1, kSlicerMetadata = 2, kPrintMetadata = 4, kThumbnail = 5 };
enum Compression : uint16_t { kNone = 0, kDeflate = 1 };

// Print metadata is a few kilobytes; anything declaring more is not inflated beyond this.
constexpr uLong kMaxInflatedMetadata = 16u * 1024 * 1024;

struct Block {
  uint16_t type = 0;
  uint16_t compression = 0;
  uint32_t uncompressedSize = 0;
  QByteArrayView data;
};

template <typename T>
T readLe(const char* p) {
  T value = 0;
  for (size_t i = 0; i < sizeof(T); ++i) value |= static_cast<T>(static_cast<uint8_t>(p[i])) << (8 * i);
  return value;
}

// Walks the blocks; stops at the first one that would run past the end.
class BlockReader {
 public:
  explicit BlockReader(const QByteArray& bytes) : bytes_(bytes) {
    if (bytes.size() >= 10) {
      checksumSize_ = readLe<uint16_t>(bytes.constData() + 8) == 1 ? 4 : 0;
      offset_ = 10;
    } else {
      offset_ = static_cast<uint64_t>(bytes.size());
    }
  }

  std::optional<Block> next() {
    const uint64_t size = static_cast<uint64_t>(bytes_.size());
    const char* base = bytes_.constData();
    if (size - offset_ < 8 || offset_ > size) return std::nullopt;
    Block block;
    block.type = readLe<uint16_t>(base + offset_);
    block.compression = readLe<uint16_t>(base + offset_ + 2);
    block.uncompressedSize = readLe<uint32_t>(base + offset_ + 4);
    uint64_t pos = offset_ + 8;
    uint64_t dataSize = block.uncompressedSize;
    if (block.compression != kNone) {
      if (size - pos < 4) return std::nullopt;
      dataSize = readLe<uint32_t>(base + pos);
      pos += 4;
    }
    pos += block.type == kThumbnail ? 6 : 2;
    if (pos > size || size - pos < dataSize) return std::nullopt;
    block.data = QByteArrayView(base + pos, static_cast<qsizetype>(dataSize));
    pos += dataSize;
    if (size - pos < checksumSize_) return std::nullopt;
    offset_ = pos + checksumSize_;
    return block;
  }

 private:
  const QByteArray& bytes_;
  uint64_t offset_ = 0;
  uint64_t checksumSize_ = 0;
};

std::optional<QByteArray> inflateZlib(QByteArrayView data, uint32_t declaredSize) {
  const uLong limit = std::min<uLong>(declaredSize, kMaxInflatedMetadata);
  QByteArray out(static_cast<qsizetype>(limit), Qt::Uninitialized);
  z_stream stream;
  std::memset(&stream, 0, sizeof stream);
  if (inflateInit(&stream) != Z_OK) return std::nullopt;
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(limit);
  const int result = inflate(&stream, Z_FINISH);
  const uLong produced = stream.total_out;
  inflateEnd(&stream);
  if (result != Z_STREAM_END) return std::nullopt;
  out.truncate(static_cast<qsizetype>(produced));
  return out;
}

// "key=value" lines become the comment lines the G-code reader understands.
QString asCommentLines(const QString& metadata) {
  QString text;
  for (const QStringView line : QStringView(metadata).split(QLatin1Char('\n'))) {
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq <= 0) continue;
    text += QStringLiteral("; ");
    text += line.left(eq).trimmed();
    text += QStringLiteral(" = ");
    text += line.mid(eq + 1).trimmed();
    text += QLatin1Char('\n');
  }
  return text;
}

ImportedPrintData asBinaryRecord(const ImportedPrintData& parsed) {
  return parsed.copyWith({.format = SlicerFormat::prusaBgcode,
                          .slicerName = std::optional<QString>(parsed.slicerName().value_or(kBinarySlicer))});
}

std::optional<ImportedPrintData> fromPrintMetadata(const Block& block, const QString& fileName) {
  std::optional<QByteArray> raw;
  if (block.compression == kNone) {
    raw = block.data.toByteArray();
  } else if (block.compression == kDeflate) {
    raw = inflateZlib(block.data, block.uncompressedSize);
  }
  if (!raw || raw->isEmpty()) return std::nullopt;
  const ImportedPrintData parsed =
      GcodeParser::parseContent(asCommentLines(QString::fromUtf8(*raw)), fileName);
  if (!parsed.hasWeight() && !parsed.duration()) return std::nullopt;
  return asBinaryRecord(parsed);
}

}  // namespace

ImportedPrintData BgcodeParser::parseBytes(const QByteArray& bytes, const QString& fileName) {
  if (bytes.size() < 8) {
    return ImportedPrintData::empty(fileName, QStringLiteral("Geçersiz veya çok kısa ikili G-code dosyası."),
                                    SlicerFormat::prusaBgcode);
  }
  if (!bytes.startsWith("GCDE")) {
    return ImportedPrintData::empty(
        fileName, QStringLiteral("Dosya geçerli bir Prusa Binary G-Code (GCDE) imzası taşımıyor."),
        SlicerFormat::prusaBgcode);
  }
  BlockReader reader(bytes);
  std::optional<Block> printMetadata;
  std::optional<Block> textBlock;
  bool sawCompressedText = false;
  while (auto block = reader.next()) {
    if (block->type == kPrintMetadata && !printMetadata) printMetadata = block;
    if (block->type == kGcode || block->type == kSlicerMetadata) {
      if (block->compression != kNone) {
        sawCompressedText = true;
      } else if (!textBlock) {
        textBlock = block;
      }
    }
    if (printMetadata && textBlock) break;
  }
  if (printMetadata) {
    if (auto record = fromPrintMetadata(*printMetadata, fileName)) return *record;
  }
  const QString text = textBlock ? QString::fromUtf8(textBlock->data.toByteArray()) : QString();
  if (text.isEmpty()) {
    if (sawCompressedText) {
      return ImportedPrintData::empty(
          fileName,
          QStringLiteral("Sıkıştırılmış ikili g-code blokları henüz desteklenmiyor; "
                         "lütfen standart .gcode olarak dışa aktarın."),
          SlicerFormat::prusaBgcode, kBinarySlicer);
    }
    return ImportedPrintData::empty(
        fileName, QStringLiteral("İkili G-code dosyasında okunabilir metadata bloğu bulunamadı."),
        SlicerFormat::prusaBgcode);
  }
  return asBinaryRecord(GcodeParser::parseContent(text, fileName));
}

ImportedPrintData BgcodeParser::parseFileNow(const QString& path) {
  const QFileInfo info(path);
  const QString fileName = info.fileName().isEmpty() ? path : info.fileName();
  if (!info.exists()) {
    return ImportedPrintData::empty(fileName, QStringLiteral("Dosya bulunamadı: ") + path,
                                    SlicerFormat::prusaBgcode);
  }
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    return ImportedPrintData::empty(fileName, QStringLiteral("Dosya okunamadı: ") + file.errorString(),
                                    SlicerFormat::prusaBgcode);
  }
  return parseBytes(file.readAll(), fileName);
}

QCoro::Task<ImportedPrintData> BgcodeParser::parseFile(QString path) {
  co_return parseFileNow(path);
}

}  // namespace plivan
