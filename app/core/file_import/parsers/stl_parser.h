#pragma once

#include "core/file_import/models/imported_print_data.h"
#include "core/file_import/parsers/stl_geometry_result.h"

#include <QByteArray>
#include <QByteArrayView>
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
};

}  // namespace plivan
