#include "core/update/update_downloader.h"

#include "base/errors.h"
#include "core/update/update_errors.h"
#include "core/update/update_network.h"
#include "core/update/update_verifier.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkReply>

#include <qcoro/qcoronetworkreply.h>

#include <algorithm>
#include <memory>
#include <optional>

namespace plivan {

namespace {

// Writes each chunk as it arrives, so the package is never held in memory as a whole.
class StreamingSink {
 public:
  StreamingSink(QNetworkReply& reply, QFile& file, UpdateProgressCallback progress)
      : reply_(reply), file_(file), progress_(std::move(progress)) {}

  void onReadyRead() {
    if (failure_) return;
    if (!statusChecked() || !openFile()) return;
    const QByteArray chunk = reply_.readAll();
    if (chunk.isEmpty()) return;
    if (file_.write(chunk) != chunk.size()) {
      fail(std::make_exception_ptr(
          UpdateFileSystemError(QStringLiteral("İndirilen dosya yazılamadı: %1").arg(file_.errorString()))));
      return;
    }
    received_ += chunk.size();
    const qint64 total = reply_.header(QNetworkRequest::ContentLengthHeader).toLongLong();
    if (total > 0 && progress_) {
      progress_(std::clamp(static_cast<double>(received_) / static_cast<double>(total), 0.0, 1.0), received_,
                total);
    }
  }

  // Called when the reply has finished: the failure to pass on, if any.
  std::exception_ptr finish() {
    onReadyRead();  // a 200 with an empty body still has to be checked and its file made
    if (failure_) return failure_;
    if (reply_.error() != QNetworkReply::NoError) {
      return std::make_exception_ptr(
          UpdateHttpError(QStringLiteral("İndirme sırasında bağlantı hatası: %1").arg(reply_.errorString())));
    }
    return nullptr;
  }

 private:
  bool statusChecked() {
    const QVariant status = reply_.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) return false;  // no answer yet (or none at all; finish() reports it)
    if (status.toInt() != 200) {
      fail(std::make_exception_ptr(UpdateHttpError(
          QStringLiteral("Sunucu indirme isteğine yanıt vermedi (HTTP %1)").arg(status.toInt()))));
      return false;
    }
    return true;
  }

  bool openFile() {
    if (file_.isOpen()) return true;
    // Read back later through this same handle (see downloadVerifiedPackage).
    if (file_.open(QIODevice::ReadWrite | QIODevice::Truncate)) return true;
    fail(std::make_exception_ptr(
        UpdateFileSystemError(QStringLiteral("İndirme dosyası oluşturulamadı: %1").arg(file_.fileName()))));
    return false;
  }

  // Aborting emits finished at once, which would resume the download inside this handler.
  void fail(std::exception_ptr failure) {
    failure_ = std::move(failure);
    QMetaObject::invokeMethod(&reply_, &QNetworkReply::abort, Qt::QueuedConnection);
  }

  QNetworkReply& reply_;
  QFile& file_;
  UpdateProgressCallback progress_;
  qint64 received_ = 0;
  std::exception_ptr failure_;
};

constexpr qint64 kReadBufferBytes = 512 * 1024;

// The download resumes from the reply's own finished signal; it must outlive that emission.
struct ReplyDeleter {
  void operator()(QNetworkReply* reply) const { reply->deleteLater(); }
};

void removeFile(QFile& file) {
  file.close();
  QFile::remove(file.fileName());
}

}  // namespace

QCoro::Task<VerifiedPackage> UpdateDownloader::downloadVerifiedPackage(QString path, QString expectedSha256,
                                                                       UpdateProgressCallback progress,
                                                                       QString address) {
  if (!UpdateVerifier::isOfficialUpdateUrl(address)) {
    throw FormatError(QStringLiteral("Güncelleme URL adresi resmi sunucu ile eşleşmiyor: ") + address);
  }
  if (QFileInfo::exists(path) && !QFile::remove(path)) {
    throw UpdateFileSystemError(QStringLiteral("Eski indirme dosyası silinemedi: %1").arg(path));
  }
  if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
    throw UpdateFileSystemError(QStringLiteral("İndirme klasörü oluşturulamadı: %1").arg(path));
  }

  std::unique_ptr<QNetworkReply, ReplyDeleter> reply(
      network_.get(makeUpdateRequest(QUrl(address.trimmed()), std::chrono::milliseconds{0})));
  reply->setReadBufferSize(kReadBufferBytes);  // bounds what waits in memory for the file
  QFile file(path);
  StreamingSink sink(*reply, file, std::move(progress));
  QObject::connect(reply.get(), &QNetworkReply::readyRead, reply.get(), [&sink] { sink.onReadyRead(); });
  co_await reply.get();
  if (const auto failure = sink.finish()) {
    removeFile(file);
    std::rethrow_exception(failure);
  }
  // The digest is taken over what this handle reads back, and those bytes are what the caller
  // unpacks: the path is never opened again, so the file cannot be swapped after the check.
  const bool rewound = file.flush() && file.seek(0);
  QByteArray bytes = rewound ? file.readAll() : QByteArray();
  if (!rewound || bytes.size() != file.size()) {
    removeFile(file);
    throw UpdateFileSystemError(QStringLiteral("İndirilen dosya yazılamadı: %1").arg(path));
  }
  file.close();
  if (!UpdateVerifier::matchesSha256(bytes, expectedSha256)) {
    QFile::remove(path);
    throw StateError(QStringLiteral(
        "İndirilen dosyanın SHA-256 özeti sunucu manifestiyle uyuşmuyor! Dosya güvenlik nedeniyle silindi."));
  }
  co_return VerifiedPackage{path, std::move(bytes)};
}

QCoro::Task<QString> UpdateDownloader::downloadWithVerification(QString path, QString expectedSha256,
                                                                UpdateProgressCallback progress,
                                                                QString address) {
  const VerifiedPackage package = co_await downloadVerifiedPackage(std::move(path), std::move(expectedSha256),
                                                                   std::move(progress), std::move(address));
  co_return package.path;
}

}  // namespace plivan
