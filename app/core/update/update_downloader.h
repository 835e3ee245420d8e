#pragma once

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QString>

#include <qcoro/qcorotask.h>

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

// Streams a release package straight into a file and keeps it only when its digest matches.
class UpdateDownloader {
 public:
  // Throws FormatError (address not allowed), UpdateHttpError (status other than 200),
  // UpdateFileSystemError, StateError (digest).
  QCoro::Task<VerifiedPackage> downloadVerifiedPackage(QString path, QString expectedSha256,
                                                       UpdateProgressCallback progress, QString address);
  // The same, returning only the path of the verified file.
  QCoro::Task<QString> downloadWithVerification(QString path, QString expectedSha256,
                                                UpdateProgressCallback progress, QString address);

 private:
  QNetworkAccessManager network_;
};

}  // namespace plivan
