#pragma once

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>

namespace plivan {

// (fraction 0..1, received bytes, total bytes); called only when the length is known.
using UpdateProgressCallback = std::function<void(double fraction, qint64 received, qint64 total)>;

// A downloaded package whose digest matched: `bytes` are the very bytes that were checked, read
// back through the handle that wrote the file, so what is unpacked is what was verified.
struct VerifiedPackage {
  QString path;
  QByteArray bytes;
};

// Streams a release package straight into a file through the network client and keeps it only
// when its digest matches. A package may take long on a slow line, so the download has no short
// time limit for the whole: it is abandoned when nothing arrives for the update environment's
// stall limit, or when it is still running after kTimeLimit, or when it grows past the package cap.
class UpdateDownloader {
 public:
  // Two hours: enough for a package at its cap of 150 MiB on a line of about 175 kbit/s.
  static constexpr std::chrono::hours kTimeLimit{2};

  // Throws FormatError (address not allowed), UpdateHttpError (status other than 200, or the
  // transfer broke off or stalled), NetworkError (package over its cap), UpdateFileSystemError,
  // StateError (digest).
  QCoro::Task<VerifiedPackage> downloadVerifiedPackage(QString path, QString expectedSha256,
                                                       UpdateProgressCallback progress, QString address);
  // The same, returning only the path of the verified file.
  QCoro::Task<QString> downloadWithVerification(QString path, QString expectedSha256,
                                                UpdateProgressCallback progress, QString address);
};

}  // namespace plivan
