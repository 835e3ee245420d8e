#include "core/update/update_downloader.h"

#include "base/errors.h"
#include "base/network/network_client.h"
#include "base/network/network_error.h"
#include "core/update/update_environment.h"
#include "core/update/update_errors.h"
#include "core/update/update_network.h"
#include "core/update/update_verifier.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace plivan {

namespace {

void openForWriting(QFile& file) {
  if (file.isOpen()) return;
  // Read back later through this same handle (see downloadVerifiedPackage).
  if (!file.open(QIODevice::ReadWrite | QIODevice::Truncate)) {
    throw UpdateFileSystemError(QStringLiteral("İndirme dosyası oluşturulamadı: %1").arg(file.fileName()));
  }
}

void removeFile(QFile& file) {
  file.close();
  QFile::remove(file.fileName());
}

// Packages come only from the update hosts on the update port, as the allow-list says; the
// client holds to the same list, whatever the caller checked before.
NetworkPolicy packagePolicy(const UpdateEnvironment& environment) {
  QList<QUrl> origins;
  for (const QString& endpoint : {environment.primaryEndpoint, environment.fallbackEndpoint}) {
    if (endpoint.trimmed().isEmpty()) continue;
    QUrl origin;
    origin.setScheme(QStringLiteral("https"));
    origin.setHost(QUrl(endpoint.trimmed()).host());
    origin.setPort(environment.httpsPort);
    origins.append(origin);
  }
  return NetworkPolicy(origins);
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

  const auto& environment = UpdateEnvironment::current();
  const NetworkClient client(NetworkClient::sharedAccessManager(), packagePolicy(environment));
  NetworkRequest request;
  request.url = QUrl(address.trimmed());
  request.timeLimit = kTimeLimit;
  request.stallLimit = environment.downloadStallLimit;
  request.kind = AnswerKind::UpdatePackage;
  request.sizeCap = environment.packageSizeCap;
  request.tls = updateTls();
  // Each chunk goes to the file as it arrives, so the package is never held in memory as a whole;
  // the file is made only once a 200 answer brings it.
  QFile file(path);
  BodySink sink;
  sink.write = [&file](const QByteArray& chunk) {
    openForWriting(file);
    if (file.write(chunk) != chunk.size()) {
      throw UpdateFileSystemError(QStringLiteral("İndirilen dosya yazılamadı: %1").arg(file.errorString()));
    }
  };
  sink.progress = [&progress](qint64 received, qint64 total) {
    if (total > 0 && progress) {
      progress(std::clamp(static_cast<double>(received) / static_cast<double>(total), 0.0, 1.0), received,
               total);
    }
  };
  try {
    const NetworkAnswer answer = co_await client.stream(std::move(request), std::move(sink));
    if (answer.status != 200) {
      throw UpdateHttpError(
          QStringLiteral("Sunucu indirme isteğine yanıt vermedi (HTTP %1)").arg(answer.status));
    }
    openForWriting(file);  // a 200 with an empty body still makes its file
  } catch (const NetworkError& e) {
    removeFile(file);
    if (!e.isTransportFailure()) throw;
    throw UpdateHttpError(QStringLiteral("İndirme sırasında bağlantı hatası: %1").arg(e.message()));
  } catch (...) {
    removeFile(file);
    throw;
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
