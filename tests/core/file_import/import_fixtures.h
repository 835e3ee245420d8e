#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace plivan::test {

using Vec3 = std::array<float, 3>;
using Triangle = std::array<Vec3, 3>;

// The 12 triangles of an axis-aligned cube, outward winding.
std::vector<Triangle> cube(float side, Vec3 origin = {0, 0, 0});
std::vector<Triangle> reversed(std::vector<Triangle> triangles);

QByteArray binaryStl(const std::vector<Triangle>& triangles, const QByteArray& header = QByteArray(80, ' '),
                     long long declaredCount = -1);
QByteArray asciiStl(const std::vector<Triangle>& triangles);

struct BgcodeBlock {
  quint16 type;
  quint16 compression;  // 0 stored, 1 deflate (the data is compressed here), other values kept as given
  QByteArray data;      // uncompressed content
};
// A binary G-code file with the given blocks; checksumType 1 appends a CRC32 to each block.
QByteArray bgcode(const std::vector<BgcodeBlock>& blocks, quint16 checksumType = 1);

QByteArray gxHeader(quint32 seconds, quint32 length1, quint32 length2,
                    const QByteArray& magic = "xgcode 1.0");

// A ZIP written by libzip, entries deflated, in the given order.
QByteArray zipArchive(const std::vector<std::pair<std::string, QByteArray>>& entries);
// Rewrites the uncompressed size that the central directory declares for every entry.
QByteArray withDeclaredSizes(QByteArray zip, quint32 size);

// Writes bytes to dir/name and returns the path.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes);

}  // namespace plivan::test
