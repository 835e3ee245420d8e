/*
 * Computes the volume and bounding box of an STL mesh and estimates filament weight as density
 * times volume in cm³ times a 0.2 infill ratio. parseFileNow tries three ways in turn: streaming a
 * binary file whose length matches its declared triangle count, streaming an ASCII file that its
 * first 512 bytes identify, and otherwise reading the whole file and letting parseBytes choose
 * binary or ASCII through isBinaryStl. Every path feeds a MeshAccumulator, and recordFor turns its
 * result into an ImportedPrintData record, or into a failure record when no triangle was read or
 * the weight is not finite.
 */
#include "core/file_import/parsers/stl_parser.h"

#include "core/file_import/parsers/fixed_decimal.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace plivan {

namespace {

constexpr double kInfillRatio = 0.2;
constexpr double kOversizeMm = 1000;

// Assembles a little-endian float bit by bit; memcpy moves the bits into the float without
// breaking aliasing rules.
float readFloat(const char* p) {
  uint32_t bits = 0;
  for (int i = 0; i < 4; ++i) bits |= static_cast<uint32_t>(static_cast<uint8_t>(p[i])) << (8 * i);
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// Running volume sum and bounding box; a NaN coordinate makes its bound NaN for good.
struct MeshAccumulator {
  double sum = 0;
  long long triangles = 0;
  double min[3] = {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
                   std::numeric_limits<double>::infinity()};
  double max[3] = {-std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                   -std::numeric_limits<double>::infinity()};

  bool nan[3] = {false, false, false};

  // Plain min/max keep this loop branch-free; NaN is tracked on the side.
  void add(const double* a, const double* b, const double* c) {
    // Adds a·(b×c), six times the signed volume of the tetrahedron that the triangle forms with
    // the origin. Over a closed mesh these sum to six times the volume, with a sign set by the
    // winding, hence fabs and /6 in result. Example: (1,0,0), (0,1,0), (0,0,1) adds 1.
    sum += a[0] * (b[1] * c[2] - b[2] * c[1]) + a[1] * (b[2] * c[0] - b[0] * c[2]) +
           a[2] * (b[0] * c[1] - b[1] * c[0]);
    for (int axis = 0; axis < 3; ++axis) {
      // With a NaN argument, std::min and std::max give a result that depends on argument order,
      // so the nan flag overrides the bound in extent instead.
      min[axis] = std::min(min[axis], std::min(a[axis], std::min(b[axis], c[axis])));
      max[axis] = std::max(max[axis], std::max(a[axis], std::max(b[axis], c[axis])));
      nan[axis] = nan[axis] || std::isnan(a[axis]) || std::isnan(b[axis]) || std::isnan(c[axis]);
    }
    ++triangles;
  }

  void addBinary(const char* p, unsigned long long count) {
    // Each binary record is 50 bytes: a 12-byte normal that is ignored, nine floats from offset
    // 12, and a 2-byte attribute. The caller must supply count × 50 readable bytes.
    for (unsigned long long t = 0; t < count; ++t, p += 50) {
      double v[9];
      for (int i = 0; i < 9; ++i) v[i] = static_cast<double>(readFloat(p + 12 + 4 * i));
      add(v, v + 3, v + 6);
    }
  }

  double extent(int axis) const {
    return nan[axis] ? std::numeric_limits<double>::quiet_NaN() : max[axis] - min[axis];
  }

  std::optional<StlGeometryResult> result() const {
    // A mesh with no triangles yields nothing, which recordFor reports as a failure.
    if (triangles == 0) return std::nullopt;
    StlGeometryResult r;
    r.volumeMm3 = std::fabs(sum) / 6;
    r.volumeCm3 = r.volumeMm3 / 1000;
    r.triangleCount = triangles;
    r.widthMm = extent(0);
    r.depthMm = extent(1);
    r.heightMm = extent(2);
    // Any axis over 1000 mm sets the flag; a NaN extent compares false and never does.
    r.isOversized = r.widthMm > kOversizeMm || r.depthMm > kOversizeMm || r.heightMm > kOversizeMm;
    return r;
  }
};

// The count is the little-endian value at bytes 80..83, after the 80-byte header; the caller must
// supply at least 84 bytes.
uint32_t declaredCount(QByteArrayView bytes) {
  uint32_t count = 0;
  for (int i = 0; i < 4; ++i) count |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[80 + i])) << (8 * i);
  return count;
}

// Newline is left out because line splitting handles it; header trimming adds '\n' on its own.
bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// A number as the ASCII form writes it; anything else counts as 0.
double parseNumber(const char* begin, const char* end) {
  // std::from_chars does not accept a leading '+', so it is skipped first. The whole token must
  // parse, so "1,5" or "2x" becomes 0.
  if (begin != end && *begin == '+') ++begin;
  double value = 0;
  const auto [ptr, error] = std::from_chars(begin, end, value);
  if (error != std::errc() || ptr != end) return 0;
  return value;
}

// Reads "vertex x y z" (with optional further parts) from one trimmed line; false when the line
// has fewer than four parts.
bool readVertex(const char* p, const char* end, double* out) {
  while (p < end && !isSpace(*p)) ++p;  // the keyword itself
  // Only the first three tokens after the keyword are kept; any further ones are ignored.
  const char* parts[3][2];
  int found = 0;
  while (p < end && found < 3) {
    while (p < end && isSpace(*p)) ++p;
    if (p == end) break;
    const char* start = p;
    while (p < end && !isSpace(*p)) ++p;
    parts[found][0] = start;
    parts[found][1] = p;
    ++found;
  }
  if (found < 3) return false;
  for (int i = 0; i < 3; ++i) out[i] = parseNumber(parts[i][0], parts[i][1]);
  return true;
}

// Collects "vertex" lines into triangles; fed in pieces, it keeps nothing but its state.
struct AsciiReader {
  MeshAccumulator mesh;
  double vertices[9] = {};
  int collected = 0;

  void line(const char* b, const char* e) {
    while (b < e && isSpace(*b)) ++b;
    while (e > b && isSpace(e[-1])) --e;
    // A trailing '\r' has already been trimmed. Every three accepted vertex lines form one
    // triangle in order, whatever facet they sit in; all other lines are ignored.
    if (e - b >= 6 && std::memcmp(b, "vertex", 6) == 0 && readVertex(b, e, vertices + 3 * collected)) {
      if (++collected == 3) {
        mesh.add(vertices, vertices + 3, vertices + 6);
        collected = 0;
      }
    }
  }

  // Reads the complete lines and returns where the unfinished last one starts; with `last`
  // the text ends here and that line counts too.
  const char* feed(const char* p, const char* end, bool last) {
    while (p < end) {
      // Lines are split at '\n' only.
      const char* lineEnd = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
      if (lineEnd == nullptr) {
        if (!last) return p;
        lineEnd = end;
      }
      line(p, lineEnd);
      // For the final line of the last piece lineEnd is end, so p moves past end and the loop
      // stops.
      p = lineEnd + 1;
    }
    return end;
  }
};

// Reads until `size` bytes are in or the file ends; the count read.
qint64 readFully(QFile& file, char* buffer, qint64 size) {
  qint64 done = 0;
  while (done < size) {
    // QFile::read returns 0 at end of file and -1 on error; both stop the loop with what was read
    // so far.
    const qint64 n = file.read(buffer + done, size - done);
    if (n <= 0) break;
    done += n;
  }
  return done;
}

}  // namespace

std::optional<ImportedPrintData> StlParser::readExactBinary(QFile& file, const QString& fileName) {
  const qint64 size = file.size();
  // 84 bytes are the 80-byte header plus the 4-byte triangle count.
  if (size < 84) return std::nullopt;
  char header[84];
  if (readFully(file, header, 84) != 84) return std::nullopt;
  const uint32_t count = declaredCount(QByteArrayView(header, 84));
  // The 64-bit product cannot overflow even at the largest count. On a mismatch the file position
  // is left at 84, which is why readLeadingSolidAscii seeks back to 0.
  if (size != 84 + 50 * static_cast<qint64>(count)) return std::nullopt;
  constexpr qint64 kChunkTriangles = 16384;
  // 16384 triangles of 50 bytes each make an 819200-byte buffer.
  std::vector<char> chunk(static_cast<size_t>(kChunkTriangles * 50));
  MeshAccumulator mesh;
  for (qint64 left = count; left > 0;) {
    const qint64 want = std::min(left, kChunkTriangles);
    // Integer division drops a partial last record.
    const qint64 got = readFully(file, chunk.data(), want * 50) / 50;
    mesh.addBinary(chunk.data(), static_cast<unsigned long long>(got));
    if (got < want) break;  // shrank while we read: keep what was whole, as for a cut file
    left -= got;
  }
  return recordFor(mesh.result(), true, fileName);
}

bool StlParser::isBinaryStl(QByteArrayView bytes) {
  if (bytes.size() < 84) return false;
  // A length that matches the count decides binary even when the header starts with "solid".
  // Otherwise "solid" with no NUL in the first 512 bytes means ASCII, and any other file is binary
  // only if it holds a NUL anywhere. Example: "solid" with a wrong length and a NUL at byte 600 is
  // binary.
  if (static_cast<unsigned long long>(bytes.size()) == 84ULL + 50ULL * declaredCount(bytes)) return true;
  QByteArrayView header = bytes.first(80);
  qsizetype start = 0;
  while (start < header.size() && (isSpace(header[start]) || header[start] == '\n')) ++start;
  const bool solid = header.sliced(start).startsWith("solid");
  const bool zeroInHead = bytes.first(std::min<qsizetype>(512, bytes.size())).contains('\0');
  if (solid && !zeroInHead) return false;
  return bytes.contains('\0');
}

std::optional<StlGeometryResult> StlParser::readBinary(QByteArrayView bytes) {
  MeshAccumulator mesh;
  if (bytes.size() < 84) return std::nullopt;
  const uint32_t count = declaredCount(bytes);
  // A count larger than the complete records present is clipped, and leftover trailing bytes are
  // ignored.
  const unsigned long long available = static_cast<unsigned long long>(bytes.size() - 84) / 50;
  const unsigned long long n = std::min<unsigned long long>(count, available);
  mesh.addBinary(bytes.data() + 84, n);
  return mesh.result();
}

std::optional<StlGeometryResult> StlParser::readAscii(QByteArrayView bytes) {
  AsciiReader reader;
  // last is true, so a final line without a newline is still read.
  reader.feed(bytes.data(), bytes.data() + bytes.size(), true);
  return reader.mesh.result();
}

std::optional<ImportedPrintData> StlParser::readLeadingSolidAscii(QFile& file, const QString& fileName) {
  const qint64 size = file.size();
  // Files of 83 bytes or less are left to parseBytes, which reports them as too short.
  if (size <= 83 || !file.seek(0)) return std::nullopt;
  char head[512];
  const qint64 headSize = readFully(file, head, std::min<qint64>(size, 512));
  // Decided by the first bytes alone: a count that matches the length was handled before.
  if (headSize < 84 || isBinaryStl(QByteArrayView(head, headSize)) ||
      size == 84 + 50 * static_cast<qint64>(declaredCount(QByteArrayView(head, headSize)))) {
    return std::nullopt;
  }
  QByteArrayView header(head, 80);
  qsizetype start = 0;
  while (start < header.size() && (isSpace(header[start]) || header[start] == '\n')) ++start;
  // The same rule isBinaryStl applies for ASCII: "solid" after leading whitespace and no NUL in
  // the first 512 bytes.
  if (!header.sliced(start).startsWith("solid") || QByteArrayView(head, headSize).contains('\0'))
    return std::nullopt;
  if (!file.seek(0)) return std::nullopt;
  AsciiReader reader;
  constexpr qint64 kChunk = 1 << 20;
  std::vector<char> buffer(static_cast<size_t>(kChunk));
  qint64 kept = 0;
  bool skipping = false;  // inside a line longer than the buffer, which cannot be a vertex line
  for (;;) {
    // The front of the buffer holds the kept bytes of an unfinished line, and the read fills only
    // the space after them.
    const qint64 got = readFully(file, buffer.data() + kept, kChunk - kept);
    // A short read means the file has ended or failed, so this pass treats its last line as
    // complete.
    const bool last = got < kChunk - kept;
    const char* begin = buffer.data();
    const char* end = buffer.data() + kept + got;
    // Bytes are dropped up to the next newline. With none in the whole buffer, kept is still 0, so
    // the next read refills the buffer completely.
    if (skipping) {
      const char* newline =
          static_cast<const char*>(std::memchr(begin, '\n', static_cast<size_t>(end - begin)));
      if (newline == nullptr) {
        if (last) break;
        continue;
      }
      begin = newline + 1;
      skipping = false;
    }
    const char* rest = reader.feed(begin, end, last);
    if (last) break;
    // When the unfinished line fills the whole 1 MiB buffer it is dropped and skipped to its end,
    // since it cannot be a vertex line.
    kept = end - rest;
    if (kept == kChunk) {
      kept = 0;
      skipping = true;
      continue;
    }
    // memmove, because the unfinished tail and the front of the buffer may overlap.
    std::memmove(buffer.data(), rest, static_cast<size_t>(kept));
  }
  return recordFor(reader.mesh.result(), false, fileName);
}

ImportedPrintData StlParser::parseBytes(QByteArrayView bytes, const QString& fileName) {
  // 83 bytes or fewer cannot hold a binary header and count.
  if (bytes.size() <= 83) {
    return ImportedPrintData::empty(fileName, QStringLiteral("Bozuk veya çok kısa STL dosyası."),
                                    SlicerFormat::stl);
  }
  const bool binary = isBinaryStl(bytes);
  return recordFor(binary ? readBinary(bytes) : readAscii(bytes), binary, fileName);
}

ImportedPrintData StlParser::recordFor(const std::optional<StlGeometryResult>& geometry, bool binary,
                                       const QString& fileName) {
  if (!geometry) {
    return ImportedPrintData::empty(
        fileName, QStringLiteral("STL dosyasında geçerli üçgen geometrisi bulunamadı."), SlicerFormat::stl);
  }
  // fixedDecimal gives nothing for a non-finite volume, which is reported as a failure. Example:
  // 10 cm³ at 0.2 infill is 2 cm³ of material, times the density.
  const std::optional<Decimal> weight = fixedDecimal(kAssumedDensity * geometry->volumeCm3 * kInfillRatio, 2);
  if (!weight) {
    return ImportedPrintData::empty(fileName,
                                    QStringLiteral("STL dosyası çözümlenemedi: hacim sonlu bir sayı değil."),
                                    SlicerFormat::stl);
  }
  ImportedPrintData::Fields f;
  f.fileName = fileName;
  f.format = SlicerFormat::stl;
  f.sourceLabel = PrintDataSourceLabel::roughEstimate;
  f.verificationLevel = SlicerVerificationLevel::specBasedUnverified;
  f.totalWeightGrams = *weight;
  // The list only names filaments that used material; a model too small to weigh has none.
  if (weight->sign() > 0) f.filamentWeights = {*weight};
  f.warnings << QStringLiteral(
      "Süreyi dilimleyiciden girmeniz gerekir (STL dosyasında dilimleme ve süre bilgisi yer almaz).");
  // The warning gives the sizes rounded to whole millimetres.
  if (geometry->isOversized) {
    f.warnings
        << QStringLiteral(
               "Model boyutları 1 metreden büyük (%1x%2x%3 mm). Birimin milimetre olduğunu doğrulayın.")
               .arg(QString::number(geometry->widthMm, 'f', 0), QString::number(geometry->depthMm, 'f', 0),
                    QString::number(geometry->heightMm, 'f', 0));
  }
  f.rawMetadata = {{"volumeCm3", geometry->volumeCm3},
                   {"volumeMm3", geometry->volumeMm3},
                   {"triangleCount", geometry->triangleCount},
                   {"widthMm", geometry->widthMm},
                   {"depthMm", geometry->depthMm},
                   {"heightMm", geometry->heightMm},
                   {"isBinary", binary},
                   {"density", kAssumedDensity},
                   {"infillRatio", kInfillRatio}};
  return ImportedPrintData(std::move(f));
}

ImportedPrintData StlParser::parseFileNow(const QString& path) {
  const QFileInfo info(path);
  // When the path has no file-name part, the whole path is used as the name.
  const QString fileName = info.fileName().isEmpty() ? path : info.fileName();
  if (!info.exists()) {
    return ImportedPrintData::empty(fileName, QStringLiteral("Dosya bulunamadı: ") + path, SlicerFormat::stl);
  }
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    return ImportedPrintData::empty(fileName, QStringLiteral("Dosya okunamadı: ") + file.errorString(),
                                    SlicerFormat::stl);
  }
  // The usual binary file (its length matches its triangle count) streams through one small
  // buffer at memory speed. Reads, not a mapping: a file that shrinks meanwhile must not bring
  // the program down.
  if (auto streamed = readExactBinary(file, fileName)) return *streamed;
  if (auto streamed = readLeadingSolidAscii(file, fileName)) return *streamed;
  // Earlier attempts moved the read position, so the fallback reads the whole file from the start
  // into memory.
  file.seek(0);
  const QByteArray bytes = file.readAll();
  // Any read error discards the bytes and returns a failure record.
  if (file.error() != QFileDevice::NoError) {
    return ImportedPrintData::empty(fileName, QStringLiteral("Dosya okunamadı: ") + file.errorString(),
                                    SlicerFormat::stl);
  }
  return parseBytes(bytes, fileName);
}

QCoro::Task<ImportedPrintData> StlParser::parseFile(QString path) {
  // No await happens, so the parse runs synchronously when the task starts.
  co_return parseFileNow(path);
}

}  // namespace plivan
