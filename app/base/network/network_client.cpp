#include "base/network/network_client.h"

#include "base/network/network_error.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>
#include <QTimer>

#include <qcoro/qcoronetworkreply.h>

#include <algorithm>
#include <exception>
#include <limits>
#include <memory>

namespace plivan {

Q_LOGGING_CATEGORY(lcNetwork, "plivan.network")

namespace {

// Asks Qt to stop reading from the network while this much of a streamed body waits for the sink.
// Qt takes it as a hint only; the sink takes each chunk as soon as it is announced.
constexpr qint64 kStreamBufferBytes = 512 * 1024;

QString capText(qint64 cap) {
  if (cap % (qint64{1} << 20) == 0) return QStringLiteral("%1 MB").arg(cap >> 20);
  if (cap % (qint64{1} << 10) == 0) return QStringLiteral("%1 KB").arg(cap >> 10);
  return QStringLiteral("%1 bayt").arg(cap);
}

NetworkError tooLarge(AnswerKind kind, qint64 cap) {
  QString what = QStringLiteral("Sunucu yanıtı");
  switch (kind) {
    case AnswerKind::SyncPage:
      what = QStringLiteral("Sunucudan gelen eşitleme sayfası");
      break;
    case AnswerKind::UpdateManifest:
      what = QStringLiteral("Sunucudan gelen sürüm bilgisi");
      break;
    case AnswerKind::UpdatePackage:
      what = QStringLiteral("Sunucudan gelen güncelleme paketi");
      break;
    case AnswerKind::Json:
      break;
  }
  return NetworkError(NetworkError::Kind::TooLarge,
                      QStringLiteral("%1 çok büyük (en çok %2 kabul edilir).").arg(what, capText(cap)));
}

NetworkError timedOut() {
  return NetworkError(NetworkError::Kind::TimedOut,
                      QStringLiteral("İstek zaman aşımına uğradı. Sunucu yanıt vermiyor."));
}

// A streamed body that was still coming when its generous time limit ran out.
NetworkError overTime() {
  return NetworkError(NetworkError::Kind::TimedOut,
                      QStringLiteral("Aktarım izin verilen süre içinde tamamlanmadı."));
}

NetworkError stalled() {
  return NetworkError(NetworkError::Kind::TimedOut,
                      QStringLiteral("Aktarım durdu: sunucu bir süredir veri göndermiyor."));
}

NetworkError brokenOff() {
  return NetworkError(NetworkError::Kind::BrokenOff, QStringLiteral("Sunucu yanıtı yarıda kesildi."));
}

// A request that got no answer at all.
NetworkError unanswered(QNetworkReply::NetworkError error, const QString& description) {
  switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
      return NetworkError(NetworkError::Kind::Unreachable,
                          QStringLiteral("Sunucuya erişilemiyor. İnternet bağlantınızı kontrol edin."));
    case QNetworkReply::TimeoutError:
      return timedOut();
    default:
      return NetworkError(NetworkError::Kind::Failed, description);
  }
}

// Errors that, after a status line arrived, mean the connection failed before the answer's end.
// Errors from the status itself (404, 500, ...) are answers, not failures.
bool brokeOffAfterStatus(QNetworkReply::NetworkError error) {
  return (error > QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied) ||
         error == QNetworkReply::ProtocolFailure;
}

// The declared length of the body as it is read. A decoded body has another length than the one
// declared for the encoded one, so then none is known.
std::optional<qint64> declaredLength(const QNetworkReply& reply) {
  bool declared = false;
  const qint64 length = reply.header(QNetworkRequest::ContentLengthHeader).toLongLong(&declared);
  const QByteArray encoding = reply.rawHeader("Content-Encoding").trimmed().toLower();
  if (!declared || !(encoding.isEmpty() || encoding == "identity")) return std::nullopt;
  return length;
}

// What the reply's signals gather while the request runs. Shared with the handlers so that a
// late signal never reaches a finished coroutine's frame.
struct Transfer {
  qint64 cap = 0;
  AnswerKind kind = AnswerKind::Json;
  std::optional<BodySink> sink;  // nothing: the body is kept for the answer
  QByteArray body;
  qint64 received = 0;
  qint64 total = 0;  // the declared length, 0 when unknown
  bool headChecked = false;
  bool headOnly = false;  // a streamed answer whose status is not 2xx: its body is not read
  std::exception_ptr failure;
  QPointer<QTimer> stall;

  // Aborting emits finished at once, which would resume the coroutine inside a signal handler.
  static void stop(QNetworkReply* reply) {
    QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
  }
  void fail(QNetworkReply* reply, std::exception_ptr error) {
    if (failure || headOnly) return;
    failure = std::move(error);
    stop(reply);
  }
  void fail(QNetworkReply* reply, const NetworkError& error) { fail(reply, std::make_exception_ptr(error)); }
  // Something moved: the stall limit counts again from now.
  void alive() {
    if (stall) stall->start();
  }
  void onHead(QNetworkReply* reply) {
    alive();
    if (!failure && !headOnly) checkHead(reply);
  }
  // Once the head has come: whether the body is to be read. A streamed body goes on to the sink
  // only for a 2xx status, and a body that is not read cannot be too large.
  bool checkHead(QNetworkReply* reply) {
    if (headChecked) return true;
    if (sink) {
      const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
      if (!status.isValid()) return false;
      if (status.toInt() < 200 || status.toInt() >= 300) {
        headOnly = true;
        stop(reply);
        return false;
      }
    }
    headChecked = true;
    bool ok = false;
    const qint64 declared = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&ok);
    if (ok && declared > cap) {
      fail(reply, tooLarge(kind, cap));
      return false;
    }
    total = declaredLength(*reply).value_or(0);
    return true;
  }
  void read(QNetworkReply* reply) {
    alive();
    if (failure || headOnly || !checkHead(reply)) return;
    const QByteArray chunk = reply->readAll();
    if (chunk.isEmpty()) return;
    received += chunk.size();
    if (received > cap) {
      body.clear();
      return fail(reply, tooLarge(kind, cap));
    }
    if (!sink) {
      body += chunk;
      return;
    }
    try {
      sink->write(chunk);
      if (sink->progress) sink->progress(received, total);
    } catch (...) {
      fail(reply, std::current_exception());
    }
  }
};

struct ReplyDeleter {
  void operator()(QNetworkReply* reply) const { reply->deleteLater(); }
};

}  // namespace

QByteArray NetworkAnswer::header(const QByteArray& name) const {
  for (const auto& [key, value] : headers) {
    if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
  }
  return {};
}

QString NetworkAnswer::text() const {
  return decodeText(body, header("Content-Type"));
}

QString decodeText(const QByteArray& body, const QByteArray& contentType) {
  QByteArray charset;
  for (const QByteArray& part : contentType.split(';')) {
    const int equals = static_cast<int>(part.indexOf('='));
    if (equals < 0 || part.left(equals).trimmed().toLower() != "charset") continue;
    charset = part.mid(equals + 1).trimmed();
    if (charset.size() >= 2 && charset.startsWith('"') && charset.endsWith('"'))
      charset = charset.mid(1, charset.size() - 2);
  }
  QStringDecoder decoder(charset.isEmpty() ? "ISO-8859-1" : charset.constData());
  if (!decoder.isValid()) decoder = QStringDecoder(QStringDecoder::Latin1);
  return decoder.decode(body);
}

NetworkClient::NetworkClient(QNetworkAccessManager* manager, NetworkPolicy policy)
    : manager_(manager), policy_(std::move(policy)) {}

QNetworkAccessManager* NetworkClient::sharedAccessManager() {
  // Parented to the application so it goes before the event loop does; made again if a later
  // application object needs one. It goes first thing as the application ends: its HTTP thread
  // closes the pooled TLS connections, which must happen while the TLS backend is still loaded.
  static QPointer<QNetworkAccessManager> shared;
  if (!shared) {
    shared = new QNetworkAccessManager(QCoreApplication::instance());
    qAddPostRoutine([] { delete shared; });
  }
  return shared;
}

QCoro::Task<NetworkAnswer> NetworkClient::send(NetworkRequest request) const {
  return run(std::move(request), std::nullopt);
}

QCoro::Task<NetworkAnswer> NetworkClient::stream(NetworkRequest request, BodySink sink) const {
  return run(std::move(request), std::move(sink));
}

QCoro::Task<NetworkAnswer> NetworkClient::run(NetworkRequest request, std::optional<BodySink> sink) const {
  if (!policy_.allows(request.url)) {
    qCWarning(lcNetwork) << "refused address"
                         << request.url.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery);
    throw NetworkError(NetworkError::Kind::NotAllowed,
                       QStringLiteral("İzin verilmeyen sunucu adresi: ") +
                           request.url.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery));
  }
  if (!manager_) throw NetworkError(NetworkError::Kind::Failed, QStringLiteral("HTTP istemcisi yok."));

  QNetworkRequest outgoing(request.url);
  outgoing.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  outgoing.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
  outgoing.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
  for (const auto& [name, value] : request.headers) outgoing.setRawHeader(name, value);
  if (request.tls) outgoing.setSslConfiguration(*request.tls);
  std::unique_ptr<QNetworkReply, ReplyDeleter> reply(
      manager_->sendCustomRequest(outgoing, request.method, request.body));
  const bool streamed = sink.has_value();
  if (streamed) reply->setReadBufferSize(kStreamBufferBytes);

  auto transfer = std::make_shared<Transfer>();
  transfer->cap =
      std::min(answerSizeCap(request.kind), request.sizeCap.value_or(std::numeric_limits<qint64>::max()));
  transfer->kind = request.kind;
  transfer->sink = std::move(sink);
  QNetworkReply* raw = reply.get();
  QObject::connect(raw, &QNetworkReply::metaDataChanged, raw, [transfer, raw] { transfer->onHead(raw); });
  QObject::connect(raw, &QNetworkReply::readyRead, raw, [transfer, raw] { transfer->read(raw); });
  for (const auto signal : {&QNetworkReply::encrypted, &QNetworkReply::requestSent})
    QObject::connect(raw, signal, raw, [transfer] { transfer->alive(); });
  QObject::connect(raw, &QNetworkReply::uploadProgress, raw, [transfer] { transfer->alive(); });
  QTimer limit;
  limit.setSingleShot(true);
  QObject::connect(&limit, &QTimer::timeout, raw,
                   [transfer, raw, streamed] { transfer->fail(raw, streamed ? overTime() : timedOut()); });
  limit.start(request.timeLimit);
  QTimer stall;
  stall.setSingleShot(true);
  if (request.stallLimit.count() > 0) {
    QObject::connect(&stall, &QTimer::timeout, raw, [transfer, raw] { transfer->fail(raw, stalled()); });
    stall.setInterval(request.stallLimit);
    transfer->stall = &stall;
    stall.start();
  }
  if (!raw->isFinished()) co_await raw;
  limit.stop();
  stall.stop();
  transfer->stall = nullptr;

  transfer->read(raw);
  transfer->sink.reset();  // what it refers to may go with the caller
  if (transfer->failure) {
    try {
      std::rethrow_exception(transfer->failure);
    } catch (const NetworkError& e) {
      qCInfo(lcNetwork) << request.method << request.url.path() << "failed:" << e.message();
      throw;
    }
  }
  const QVariant status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  if (!status.isValid()) {
    qCInfo(lcNetwork) << request.method << request.url.path() << "unanswered:" << raw->errorString();
    throw unanswered(raw->error(), raw->errorString());
  }
  if (!transfer->headOnly) {
    const auto length = declaredLength(*raw);
    if (brokeOffAfterStatus(raw->error()) || (length && transfer->received < *length)) {
      qCInfo(lcNetwork) << request.method << request.url.path() << "broke off:" << raw->errorString();
      throw brokenOff();
    }
  }

  NetworkAnswer answer;
  answer.status = status.toInt();
  if (!streamed) answer.body = std::move(transfer->body);
  for (const auto& [name, value] : raw->rawHeaderPairs()) answer.headers.append({name, value});
  co_return answer;
}

}  // namespace plivan
