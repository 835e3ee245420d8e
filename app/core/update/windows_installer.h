#pragma once

#include "core/update/update_downloader.h"
#include "core/update/update_info.h"

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

namespace plivan {

// Applies a verified Windows package: extracts it in a work folder, writes an updater script
// that swaps the files after the program has ended (with backup and rollback) and hands over.
class WindowsInstaller {
 public:
  // On Windows a successful call ends the process; elsewhere it stops, after the package was
  // downloaded, verified and prepared, with an UnsupportedError.
  QCoro::Task<void> downloadAndApply(UpdateProgressCallback progress, UpdateInfo info);

  // Refuses (FormatError) any entry that could land outside the target folder.
  static QCoro::Task<void> extractZip(QString zipPath, QString targetFolder);
  // The same over a package already in memory (`zipName` names it in messages).
  static void extractZipBytes(const QByteArray& zipBytes, const QString& zipName,
                              const QString& targetFolder);

  static QString generateUpdateScript(const QString& installFolder, const QString& backupFolder,
                                      const QString& executableName, const QString& extractedFolder,
                                      qint64 processId);
  static QByteArray encodeUtf8WithBom(const QString& text);

  // The fixed part of a release's work folder name (the folder itself gets a random suffix, see
  // UpdateWorkFolder); FormatError when "surum" is not a plain folder name part.
  static QString workFolderFor(const QString& surum);

 private:
  UpdateDownloader downloader_;
};

}  // namespace plivan
