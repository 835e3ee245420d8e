#pragma once

#include "core/file_import/models/imported_print_data.h"

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

namespace plivan {

// The single entry of the import: chooses the reader by name or content and always returns a
// record; failures come back as records whose first warning says what went wrong.
class FileImportCoordinator {
 public:
  static QCoro::Task<ImportedPrintData> parseFile(QString path);
  static ImportedPrintData parseFileNow(const QString& path);
  static ImportedPrintData parseBytes(const QByteArray& bytes, const QString& fileName);
};

}  // namespace plivan
