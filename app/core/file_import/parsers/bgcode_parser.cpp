/*
 * Reads the Prusa binary G-code container. It checks the "GCDE" start, walks the blocks with
 * BlockReader, and keeps the first intact print-metadata block and the first intact uncompressed
 * G-code or slicer-metadata block. Print metadata is inflated if needed, rewritten as "; key =
 * value" lines and passed through GcodeParser. It wins when it yields a weight or a duration;
 * otherwise the text block is parsed the same way. Each result is relabelled as binary G-code, and
 * a failed checksum on a block that would have been used puts the damage warning first.
 */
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
const QString kDamagedBlock = QStringLiteral("Dosya bozuk: blok sağlama toplamı tutmuyor.");

enum BlockType : uint16_t { kGcode = 1, kSlicerMetadata = 2, kPrintMetadata = 4, kThumbnail = 5 };
enum Compression : uint16_t { kNone = 0, kDeflate = 1 };

// Print metadata is a few kilobytes; anything declaring more is not inflated beyond this.
constexpr uLong kMaxInflatedMetadata = 16u * 1024 * 1024;

// Views point into the caller's byte array, so a Block is valid only while that array lives.
struct Block {
  uint16_t type = 0;
  uint16_t compression = 0;
  uint32_t uncompressedSize = 0;
  QByteArrayView data;
  // Header, parameters and data: what the block's CRC32 covers.
  QByteArrayView checked;
  std::optional<uint32_t> storedCrc;  // present when the file declares CRC32

  // Computed on demand: only the blocks whose content is used need it.
  bool intact() const {
    return !storedCrc || crc32_z(0, reinterpret_cast<const Bytef*>(checked.data()),
                                 static_cast<z_size_t>(checked.size())) == *storedCrc;
  }
};

// Builds a little-endian integer byte by byte, so the result does not depend on the host or on
// alignment. For example, bytes 0x34 0x12 read as uint16_t give 0x1234.
template <typename T>
T readLe(const char* p) {
  T value = 0;
  for (size_t i = 0; i < sizeof(T); ++i) value |= static_cast<T>(static_cast<uint8_t>(p[i])) << (8 * i);
  return value;
}

// Walks the blocks; stops at the first one that would run past the end.
class BlockReader {
 public:
  // The file header is 10 bytes. A 16-bit value of 1 at offset 8 means each block is followed by a
  // 4-byte CRC32. Shorter input puts the offset at the end, so next() finds no block.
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
    // Fewer than 8 bytes left means there is no room for a block header.
    if (size - offset_ < 8 || offset_ > size) return std::nullopt;
    Block block;
    block.type = readLe<uint16_t>(base + offset_);
    block.compression = readLe<uint16_t>(base + offset_ + 2);
    block.uncompressedSize = readLe<uint32_t>(base + offset_ + 4);
    // After the 8-byte header come a 4-byte compressed size (only when compressed), then
    // parameters (6 bytes for thumbnails, 2 otherwise), then data, then the checksum. For an
    // uncompressed 100-byte block with CRC, checked covers 8 + 2 + 100 = 110 bytes and the next
    // block starts 114 bytes on.
    uint64_t pos = offset_ + 8;
    uint64_t dataSize = block.uncompressedSize;
    if (block.compression != kNone) {
      if (size - pos < 4) return std::nullopt;
      dataSize = readLe<uint32_t>(base + pos);
      pos += 4;
    }
    pos += block.type == kThumbnail ? 6 : 2;
    // Each declared length is checked against the bytes left before a view is made. A truncated or
    // oversized block ends the walk instead of reading past the array.
    if (pos > size || size - pos < dataSize) return std::nullopt;
    block.data = QByteArrayView(base + pos, static_cast<qsizetype>(dataSize));
    pos += dataSize;
    if (size - pos < checksumSize_) return std::nullopt;
    block.checked = QByteArrayView(base + offset_, static_cast<qsizetype>(pos - offset_));
    if (checksumSize_ != 0) block.storedCrc = readLe<uint32_t>(base + pos);
    offset_ = pos + checksumSize_;
    return block;
  }

 private:
  const QByteArray& bytes_;
  uint64_t offset_ = 0;
  uint64_t checksumSize_ = 0;
};

// Inflates in a single call into a buffer sized to the declared size, capped at 16 MiB. If the
// stream does not end within that room, the result is nothing rather than cut-off text. The buffer
// is then trimmed to the bytes actually produced.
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
    // A line with no '=', or one that starts with it, is dropped. "a=1" becomes "; a = 1", with
    // both sides trimmed.
    if (eq <= 0) continue;
    text += QStringLiteral("; ");
    text += line.left(eq).trimmed();
    text += QStringLiteral(" = ");
    text += line.mid(eq + 1).trimmed();
    text += QLatin1Char('\n');
  }
  return text;
}

// The record with the damage named first: the user must not price a damaged file unawares.
ImportedPrintData withDamageWarning(const ImportedPrintData& r) {
  // copyWith cannot touch warnings, so the record is rebuilt from every getter. The getters must
  // be listed in Fields' member order.
  ImportedPrintData::Fields fields{
      r.fileName(),          r.format(),           r.slicerName(),      r.sourceLabel(),
      r.verificationLevel(), r.totalWeightGrams(), r.filamentWeights(), r.duration(),
      r.estimatedSeconds(),  r.warnings(),         r.rawMetadata()};
  fields.warnings.prepend(kDamagedBlock);
  return ImportedPrintData(std::move(fields));
}

ImportedPrintData asBinaryRecord(const ImportedPrintData& parsed) {
  // Keeps any slicer name the G-code reader found and falls back to kBinarySlicer only when it
  // found none.
  return parsed.copyWith({.format = SlicerFormat::prusaBgcode,
                          .slicerName = std::optional<QString>(parsed.slicerName().value_or(kBinarySlicer))});
}

std::optional<ImportedPrintData> fromPrintMetadata(const Block& block, const QString& fileName) {
  std::optional<QByteArray> raw;
  // A compression code other than none or deflate leaves raw empty. The block then gives nothing
  // and recordFrom tries the text block.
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

// The blocks whose content is used: the first print metadata and the first stored text block.
struct UsedBlocks {
  std::optional<Block> printMetadata;
  std::optional<Block> textBlock;
  bool sawCompressedText = false;
  bool damaged = false;  // a block that would have been used failed its checksum
};

UsedBlocks findUsedBlocks(const QByteArray& bytes) {
  UsedBlocks used;
  BlockReader reader(bytes);
  while (auto block = reader.next()) {
    const bool isText = block->type == kGcode || block->type == kSlicerMetadata;
    // A block is wanted only if it would fill a slot that is still empty. Compressed text is never
    // wanted, so its checksum is not computed and it only sets sawCompressedText.
    const bool wanted = (block->type == kPrintMetadata && !used.printMetadata) ||
                        (isText && block->compression == kNone && !used.textBlock);
    // A damaged block gives nothing; a later intact one of its kind may still serve.
    if (wanted && !block->intact()) {
      used.damaged = true;
      continue;
    }
    if (block->type == kPrintMetadata && !used.printMetadata) used.printMetadata = block;
    if (isText) {
      if (block->compression != kNone) {
        used.sawCompressedText = true;
      } else if (!used.textBlock) {
        used.textBlock = block;
      }
    }
    // Once both slots are filled, later blocks are not examined, damaged or not.
    if (used.printMetadata && used.textBlock) break;
  }
  return used;
}

ImportedPrintData recordFrom(const UsedBlocks& used, const QString& fileName) {
  if (used.printMetadata) {
    if (auto record = fromPrintMetadata(*used.printMetadata, fileName)) return *record;
  }
  const QString text = used.textBlock ? QString::fromUtf8(used.textBlock->data.toByteArray()) : QString();
  // Without uncompressed text, the message tells apart a file whose text blocks are all compressed
  // from one with no usable block at all.
  if (text.isEmpty()) {
    if (used.sawCompressedText) {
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

}  // namespace

ImportedPrintData BgcodeParser::parseBytes(const QByteArray& bytes, const QString& fileName) {
  // An 8- or 9-byte file with the signature passes these checks but yields no blocks, so it ends
  // in the no-metadata record.
  if (bytes.size() < 8) {
    return ImportedPrintData::empty(fileName, QStringLiteral("Geçersiz veya çok kısa ikili G-code dosyası."),
                                    SlicerFormat::prusaBgcode);
  }
  if (!bytes.startsWith("GCDE")) {
    return ImportedPrintData::empty(
        fileName, QStringLiteral("Dosya geçerli bir Prusa Binary G-Code (GCDE) imzası taşımıyor."),
        SlicerFormat::prusaBgcode);
  }
  const UsedBlocks used = findUsedBlocks(bytes);
  const ImportedPrintData record = recordFrom(used, fileName);
  // The damage flag is applied whichever block the record came from, so an intact fallback still
  // carries the warning.
  return used.damaged ? withDamageWarning(record) : record;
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
  // Does the whole read on the calling thread before completing.
  co_return parseFileNow(path);
}

}  // namespace plivan
