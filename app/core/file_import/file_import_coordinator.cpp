/*
 * Picks a reader by file extension first and by content sniffing second, and turns its own
 * failures, such as empty, missing or unreadable files, into empty records carrying a warning.
 */
#include "core/file_import/file_import_coordinator.h"

#include "core/file_import/import_format_registry.h"

#include <QFile>
#include <QFileInfo>

#include <optional>
#include <utility>

namespace plivan {

ImportedPrintData FileImportCoordinator::parseBytes(const QByteArray& bytes, const QString& fileName) {
  if (bytes.isEmpty()) return ImportedPrintData::empty(fileName, QStringLiteral("Dosya boş."));
  // The extension wins over content, so a .gcode file holding a ZIP is still read as G-code.
  if (const ImportFileFormat* format = ImportFormatRegistry::forFileName(fileName)) {
    return format->readBytes(bytes, fileName);
  }
  // Formats try their sniff in sniffOrder; the first that claims the bytes returns its already
  // parsed record.
  for (const ImportFileFormat* format : ImportFormatRegistry::formatsInSniffOrder()) {
    if (std::optional<ImportedPrintData> record = format->sniff(bytes, fileName)) return *std::move(record);
  }
  return ImportedPrintData::empty(fileName,
                                  QStringLiteral("Desteklenmeyen veya tanımlanamayan dosya biçimi."));
}

ImportedPrintData FileImportCoordinator::parseFileNow(const QString& path) {
  const QFileInfo info(path);
  // A path ending in a slash has no file name, so the whole path is used as the name.
  const QString fileName = info.fileName().isEmpty() ? path : info.fileName();
  if (!info.exists()) return ImportedPrintData::empty(fileName, QStringLiteral("Dosya bulunamadı: ") + path);
  if (const ImportFileFormat* format = ImportFormatRegistry::forFileName(fileName)) {
    return format->readFile(path);
  }
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    return ImportedPrintData::empty(fileName, QStringLiteral("Dosya okunamadı: ") + file.errorString());
  }
  const QByteArray bytes = file.readAll();
  // readAll reports no failure of its own, so the device error is checked after it.
  if (file.error() != QFileDevice::NoError) {
    return ImportedPrintData::empty(fileName, QStringLiteral("Dosya okunamadı: ") + file.errorString());
  }
  return parseBytes(bytes, fileName);
}

QCoro::Task<ImportedPrintData> FileImportCoordinator::parseFile(QString path) {
  // Nothing is awaited: the whole parse runs on the calling thread before the task completes.
  co_return parseFileNow(path);
}

}  // namespace plivan
