/*
 * Builds importer test input as bytes: cube meshes, binary and ASCII STL, binary G-code blocks, a
 * header with a magic and three 32-bit fields, and ZIP archives, plus a helper that writes bytes
 * into a temporary directory. putU16 and putU32 write integers little-endian, and floats are
 * written by their IEEE bit pattern. Each builder returns the whole file as a QByteArray, so a
 * test can alter bytes before writing them.
 */
#include "import_fixtures.h"

#include <QFile>

#include <zip.h>
#include <zlib.h>

#include <cstring>
#include <stdexcept>

namespace plivan::test {

namespace {

void putU16(QByteArray& out, quint16 v) {
  out.append(static_cast<char>(v & 0xff));
  out.append(static_cast<char>(v >> 8));
}

void putU32(QByteArray& out, quint32 v) {
  for (int i = 0; i < 4; ++i) out.append(static_cast<char>((v >> (8 * i)) & 0xff));
}

void putFloat(QByteArray& out, float f) {
  quint32 bits;
  std::memcpy(&bits, &f, 4);
  putU32(out, bits);
}

// Compresses at zlib level 9 into a buffer of compressBound size, then truncates to the length
// that compress2 reports. The output is in zlib format, header included.
QByteArray deflated(const QByteArray& data) {
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  QByteArray out(static_cast<qsizetype>(size), '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.constData()),
            static_cast<uLong>(data.size()), 9);
  out.truncate(static_cast<qsizetype>(size));
  return out;
}

}  // namespace

// v scales unit coordinates by s and shifts them by o. Each face is two triangles whose order
// makes the normal point outward; for the bottom, (1,1,0) × (1,0,0) = (0,0,-1).
std::vector<Triangle> cube(float s, Vec3 o) {
  const auto v = [&](float x, float y, float z) {
    return Vec3{o[0] + x * s, o[1] + y * s, o[2] + z * s};
  };
  const Vec3 p000 = v(0, 0, 0), p100 = v(1, 0, 0), p110 = v(1, 1, 0), p010 = v(0, 1, 0);
  const Vec3 p001 = v(0, 0, 1), p101 = v(1, 0, 1), p111 = v(1, 1, 1), p011 = v(0, 1, 1);
  return {
      {p000, p110, p100}, {p000, p010, p110},  // bottom
      {p001, p101, p111}, {p001, p111, p011},  // top
      {p000, p100, p101}, {p000, p101, p001},  // front
      {p010, p111, p110}, {p010, p011, p111},  // back
      {p000, p001, p011}, {p000, p011, p010},  // left
      {p100, p110, p111}, {p100, p111, p101},  // right
  };
}

// Swapping the second and third vertices flips each triangle's winding, so outward normals point
// inward.
std::vector<Triangle> reversed(std::vector<Triangle> triangles) {
  for (Triangle& t : triangles) std::swap(t[1], t[2]);
  return triangles;
}

// Writes an 80-byte header (the given one cut or space-padded to 80) and a 32-bit count. Each
// triangle then takes 50 bytes: a zero normal, nine vertex floats and a zero attribute word. A
// negative declaredCount writes the real count, and any other value is written as given, so a test
// can declare a count that disagrees with the data.
QByteArray binaryStl(const std::vector<Triangle>& triangles, const QByteArray& header,
                     long long declaredCount) {
  QByteArray out = header.left(80).leftJustified(80, ' ');
  putU32(out,
         static_cast<quint32>(declaredCount < 0 ? static_cast<long long>(triangles.size()) : declaredCount));
  for (const Triangle& t : triangles) {
    for (int i = 0; i < 3; ++i) putFloat(out, 0);
    for (const Vec3& p : t) {
      for (float c : p) putFloat(out, c);
    }
    putU16(out, 0);
  }
  return out;
}

// Writes zero normals. QByteArray::number prints coordinates in its default shortest form, so 10
// appears as 10.
QByteArray asciiStl(const std::vector<Triangle>& triangles) {
  QByteArray out = "solid test\n";
  for (const Triangle& t : triangles) {
    out += "  facet normal 0 0 0\n    outer loop\n";
    for (const Vec3& p : t) {
      out += "      vertex " + QByteArray::number(p[0]) + ' ' + QByteArray::number(p[1]) + ' ' +
             QByteArray::number(p[2]) + '\n';
    }
    out += "    endloop\n  endfacet\n";
  }
  out += "endsolid test\n";
  return out;
}

// Writes GCDE, version 1 and the checksum type. Each block then gets its type, compression and
// uncompressed size. The compressed size follows only when compression is not 0. Next comes one
// parameter word (three for type 5), then the payload, and, when checksumType is 1, a CRC32 over
// that block's header, parameters and payload.
QByteArray bgcode(const std::vector<BgcodeBlock>& blocks, quint16 checksumType) {
  QByteArray out = "GCDE";
  putU32(out, 1);
  putU16(out, checksumType);
  for (const BgcodeBlock& b : blocks) {
    QByteArray block;
    putU16(block, b.type);
    putU16(block, b.compression);
    putU32(block, static_cast<quint32>(b.data.size()));
    QByteArray payload = b.data;
    if (b.compression == 1) payload = deflated(b.data);
    // For a compression other than 0 or 1, the payload stays uncompressed, so the compressed size
    // written equals the data size.
    if (b.compression != 0) putU32(block, static_cast<quint32>(payload.size()));
    if (b.type == 5) {
      putU16(block, 0);   // format
      putU16(block, 16);  // width
      putU16(block, 16);  // height
    } else {
      putU16(block, 0);  // encoding
    }
    block += payload;
    if (checksumType == 1) {
      putU32(block, static_cast<quint32>(crc32(0, reinterpret_cast<const Bytef*>(block.constData()),
                                               static_cast<uInt>(block.size()))));
    }
    out += block;
  }
  return out;
}

// Pads the magic with zeros to 16 bytes and zero-fills up to offset 28. Seconds, length1 and
// length2 go at offsets 28, 32 and 36, then zeros up to offset 58, then a short G-code tail. A
// magic longer than 28 bytes is kept whole, which shifts the three fields.
QByteArray gxHeader(quint32 seconds, quint32 length1, quint32 length2, const QByteArray& magic) {
  QByteArray out = magic.leftJustified(16, '\0');
  while (out.size() < 28) out.append('\0');
  putU32(out, seconds);
  putU32(out, length1);
  putU32(out, length2);
  while (out.size() < 58) out.append('\0');
  out += "\n;start gcode\nG28\n";
  return out;
}

// The archive is written into a growable memory source. zip_source_keep adds a reference so that
// source outlives zip_close, after which the bytes are read back: open, seek to the end for the
// size, seek to the start, read. With freep 0, the entry sources point at the caller's data, which
// stays alive until zip_close because entries is held for the whole call.
QByteArray zipArchive(const std::vector<std::pair<std::string, QByteArray>>& entries) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &error);
  zip_t* archive = zip_open_from_source(target, ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (archive == nullptr) throw std::runtime_error("zip_open_from_source");
  zip_source_keep(target);
  for (const auto& [name, data] : entries) {
    zip_source_t* source =
        zip_source_buffer(archive, data.constData(), static_cast<zip_uint64_t>(data.size()), 0);
    const zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) throw std::runtime_error(zip_strerror(archive));
    zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 9);
  }
  if (zip_close(archive) != 0) throw std::runtime_error("zip_close");
  zip_source_open(target);
  zip_source_seek(target, 0, SEEK_END);
  const zip_int64_t size = zip_source_tell(target);
  zip_source_seek(target, 0, SEEK_SET);
  QByteArray out(static_cast<qsizetype>(size), '\0');
  zip_source_read(target, out.data(), static_cast<zip_uint64_t>(size));
  zip_source_close(target);
  zip_source_free(target);
  return out;
}

// Every central-directory header starts with PK\x01\x02, and its uncompressed-size field lies 24
// bytes in. The loop overwrites that field little-endian in each header and leaves the local
// headers as they are.
QByteArray withDeclaredSizes(QByteArray zip, quint32 size) {
  for (qsizetype at = zip.indexOf("PK\x01\x02"); at >= 0; at = zip.indexOf("PK\x01\x02", at + 4)) {
    for (int i = 0; i < 4; ++i) zip[at + 24 + i] = static_cast<char>((size >> (8 * i)) & 0xff);
  }
  return zip;
}

// Throws when the file cannot be opened or fewer bytes than given are written.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
  const QString path = dir.filePath(name);
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
    throw std::runtime_error("cannot write fixture");
  }
  return path;
}

}  // namespace plivan::test
