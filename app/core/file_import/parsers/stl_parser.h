#pragma once

#include "core/file_import/models/imported_print_data.h"
#include "core/file_import/parsers/stl_geometry_result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace plivan {

// Reads ASCII and binary STL meshes and estimates their filament weight from the volume.
class StlParser {
 public:
  static QCoro::Task<ImportedPrintData> parseFile(QString path);
  static ImportedPrintData parseFileNow(const QString& path);
  static ImportedPrintData parseBytes(QByteArrayView bytes, const QString& fileName);

  static bool isBinaryStl(QByteArrayView bytes);
  // Nothing when the mesh holds no complete triangle.
  static std::optional<StlGeometryResult> readBinary(QByteArrayView bytes);
  static std::optional<StlGeometryResult> readAscii(QByteArrayView bytes);

 private:
  static ImportedPrintData recordFor(const std::optional<StlGeometryResult>& geometry, bool binary,
                                     const QString& fileName);
  // Streams a binary file whose length matches its count; nothing for any other file.
  static std::optional<ImportedPrintData> readExactBinary(QFile& file, const QString& fileName);
  // Streams a file that its first 512 bytes already show to be ASCII; nothing for any other file.
  static std::optional<ImportedPrintData> readLeadingSolidAscii(QFile& file, const QString& fileName);
};

}  // namespace plivan
