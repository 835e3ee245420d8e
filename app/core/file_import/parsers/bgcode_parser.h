#pragma once

#include "core/file_import/models/imported_print_data.h"

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

namespace plivan {

// Reads Prusa binary G-code ("GCDE"): the statistics of its print-metadata block, or else the
// first uncompressed G-code or slicer-metadata block, through the G-code reader. When the file
// declares CRC32, a block whose checksum fails is not read and the record says the file is damaged.
class BgcodeParser {
 public:
  static QCoro::Task<ImportedPrintData> parseFile(QString path);
  static ImportedPrintData parseFileNow(const QString& path);
  static ImportedPrintData parseBytes(const QByteArray& bytes, const QString& fileName);
};

}  // namespace plivan
