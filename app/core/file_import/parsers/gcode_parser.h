#pragma once

#include "core/file_import/models/imported_print_data.h"

#include <QString>

#include <qcoro/qcorotask.h>

namespace plivan {

// Reads the slicer's estimates from the comment lines of plain G-code.
class GcodeParser {
 public:
  // Files up to this size are read whole; larger ones only by their head and tail.
  static constexpr qint64 kWholeReadLimit = 524288;
  static constexpr qint64 kChunkSize = 262144;

  static QCoro::Task<ImportedPrintData> parseFile(QString path);
  // The same as parseFile, without the coroutine frame.
  static ImportedPrintData parseFileNow(const QString& path);
  static ImportedPrintData parseContent(const QString& text, const QString& fileName);
  static ImportedPrintData parseChunks(const QString& head, const QString& tail, const QString& fileName);
};

}  // namespace plivan
