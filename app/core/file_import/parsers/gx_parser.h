#pragma once

#include "core/file_import/models/imported_print_data.h"

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

namespace plivan {

// Reads the print time and the two extruders' filament lengths from a FlashForge .gx header.
class GxParser {
 public:
  static constexpr qint64 kMaxFileSize = 157286400;
  static constexpr qint64 kHeaderReadSize = 256;

  static QCoro::Task<ImportedPrintData> parseFile(QString path);
  static ImportedPrintData parseFileNow(const QString& path);
  static ImportedPrintData parseBytes(const QByteArray& bytes, const QString& fileName);
};

}  // namespace plivan
