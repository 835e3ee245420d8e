#pragma once

#include "core/file_import/models/imported_print_data.h"

#include <QByteArrayView>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

struct zip;

namespace plivan {

// Reads a sliced 3MF project: its slice summary, or else an embedded G-code file. Every entry
// is checked before anything is extracted, and extraction happens in memory only.
class ThreeMfParser {
 public:
  static constexpr qint64 kMaxFileSize = 157286400;
  static constexpr qint64 kMinArchiveSize = 22;
  static constexpr quint64 kMaxUncompressedTotal = 262144000;

  static QCoro::Task<ImportedPrintData> parseFile(QString path);
  static ImportedPrintData parseFileNow(const QString& path);
  static ImportedPrintData parseBytes(QByteArrayView bytes, const QString& fileName);
  // Nothing when the text is not well-formed XML.
  static std::optional<ImportedPrintData> parseSliceSummary(const QString& xml, const QString& fileName);

 private:
  // The safety pass over every entry, then the summary or the G-code entry.
  static ImportedPrintData parseArchive(zip* archive, const QString& fileName);
};

}  // namespace plivan
