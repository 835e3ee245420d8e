#pragma once

#include <QNetworkAccessManager>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>

namespace plivan {

// (fraction 0..1, received bytes, total bytes); called only when the length is known.
using UpdateProgressCallback = std::function<void(double fraction, qint64 received, qint64 total)>;

// Streams a release package straight into a file and keeps it only when its digest matches.
class UpdateDownloader {
 public:
  // Returns the path of the verified file. Throws FormatError (address not allowed),
  // UpdateHttpError (status other than 200), UpdateFileSystemError, StateError (digest).
  QCoro::Task<QString> downloadWithVerification(QString path, QString expectedSha256,
                                                UpdateProgressCallback progress, QString address);

 private:
  QNetworkAccessManager network_;
};

}  // namespace plivan
