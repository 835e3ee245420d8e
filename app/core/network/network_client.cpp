/*
 * Sends one HTTP request under the client's policy and turns the reply into either a whole
 * NetworkAnswer or a thrown NetworkError. send checks the address and builds a request with manual
 * redirects and cookies. The reply's signals then feed a shared Transfer, which applies the size
 * cap and keeps the first failure, and a single-shot timer fails that transfer when the time limit
 * runs out. Once the reply finishes, a recorded failure wins, then a missing status (no answer at
 * all), then a broken-off or short body; only after these checks is the answer built.
 */
#include "core/network/network_client.h"

#include "core/network/network_error.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>
#include <QTimer>

#include <qcoro/qcoronetworkreply.h>

#include <memory>

namespace plivan {

Q_LOGGING_CATEGORY(lcNetwork, "plivan.network")

namespace {

// Each kind of answer has its own message naming its cap, and Json falls through to the general
// one.
NetworkError tooLarge(AnswerKind kind) {
  switch (kind) {
    case AnswerKind::SyncPage:
      return NetworkError(
          NetworkError::Kind::TooLarge,
          QStringLiteral("Sunucudan gelen eşitleme sayfası çok büyük (en çok 16 MB kabul edilir)."));
    case AnswerKind::UpdateManifest:
      return NetworkError(
          NetworkError::Kind::TooLarge,
          QStringLiteral("Sunucudan gelen sürüm bilgisi çok büyük (en çok 256 KB kabul edilir)."));
    case AnswerKind::Json:
      break;
  }
  return NetworkError(NetworkError::Kind::TooLarge,
                      QStringLiteral("Sunucu yanıtı çok büyük (en çok 1 MB kabul edilir)."));
}

NetworkError timedOut() {
  return NetworkError(NetworkError::Kind::TimedOut,
                      QStringLiteral("İstek zaman aşımına uğradı. Sunucu yanıt vermiyor."));
}

NetworkError brokenOff() {
  return NetworkError(NetworkError::Kind::BrokenOff, QStringLiteral("Sunucu yanıtı yarıda kesildi."));
}

// A request that got no answer at all.
NetworkError unanswered(QNetworkReply::NetworkError error, const QString& description) {
  // Connection and proxy failures all become Unreachable, so the user is told to check the
  // connection; a timeout shares timedOut's message, and anything else keeps Qt's own description.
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
  // Qt numbers its network-layer errors from 1 and its proxy errors from 101, all below
  // ContentAccessDenied at 201. The content and server errors from 201 up follow HTTP statuses, so
  // ProtocolFailure is the only one of them added.
  return (error > QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied) ||
         error == QNetworkReply::ProtocolFailure;
}

// What the reply's signals gather while the request runs. Shared with the handlers so that a
// late signal never reaches a finished coroutine's frame.
struct Transfer {
  qint64 cap = 0;
  AnswerKind kind = AnswerKind::Json;
  QByteArray body;
  std::optional<NetworkError> failure;

  // Aborting emits finished at once, which would resume the coroutine inside a signal handler.
  void fail(QNetworkReply* reply, NetworkError error) {
    // Only the first failure is kept, so a timeout that comes after an oversize body still reports
    // the size.
    if (failure) return;
    failure = std::move(error);
    QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
  }
  void checkDeclaredLength(QNetworkReply* reply) {
    bool ok = false;
    const qint64 declared = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&ok);
    // A declared length even one byte over the cap fails before any body is read. An absent or
    // unparsable header leaves the check to read.
    if (ok && declared > cap) fail(reply, tooLarge(kind));
  }
  void read(QNetworkReply* reply) {
    // After a failure, later chunks are ignored, so the body stays empty once it has been too
    // large.
    if (failure) return;
    body += reply->readAll();
    if (body.size() > cap) {
      // The body is dropped at once, so an oversize answer holds no memory while the abort waits
      // in the queue.
      body.clear();
      fail(reply, tooLarge(kind));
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
  // Every parameter is scanned, so the last charset wins when there are two, and surrounding
  // quotes are stripped: text/html; charset="UTF-8" yields UTF-8.
  for (const QByteArray& part : contentType.split(';')) {
    const int equals = static_cast<int>(part.indexOf('='));
    if (equals < 0 || part.left(equals).trimmed().toLower() != "charset") continue;
    charset = part.mid(equals + 1).trimmed();
    if (charset.size() >= 2 && charset.startsWith('"') && charset.endsWith('"'))
      charset = charset.mid(1, charset.size() - 2);
  }
  // A missing charset means ISO-8859-1, and a name Qt cannot decode also falls back to Latin-1, so
  // some decoder is always used.
  QStringDecoder decoder(charset.isEmpty() ? "ISO-8859-1" : charset.constData());
  if (!decoder.isValid()) decoder = QStringDecoder(QStringDecoder::Latin1);
  return decoder.decode(body);
}

NetworkClient::NetworkClient(QNetworkAccessManager* manager, NetworkPolicy policy)
    : manager_(manager), policy_(std::move(policy)) {}

QNetworkAccessManager* NetworkClient::sharedAccessManager() {
  // Parented to the application so it goes before the event loop does; made again if a later
  // application object needs one.
  static QPointer<QNetworkAccessManager> shared;
  if (!shared) shared = new QNetworkAccessManager(QCoreApplication::instance());
  return shared;
}

QCoro::Task<NetworkAnswer> NetworkClient::send(NetworkRequest request) const {
  // The policy check comes first, so a refused address never opens a connection. The logged and
  // thrown address drops its user info and query.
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
  // Manual cookie control keeps the access manager's cookie jar out of both sending and saving.
  outgoing.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
  outgoing.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
  for (const auto& [name, value] : request.headers) outgoing.setRawHeader(name, value);
  if (request.tls) outgoing.setSslConfiguration(*request.tls);
  // The unique_ptr owns the reply, so it is released on every exit, thrown errors included.
  std::unique_ptr<QNetworkReply, ReplyDeleter> reply(
      manager_->sendCustomRequest(outgoing, request.method, request.body));

  // The Transfer is shared with the handlers, which are tied to the reply and can outlive this
  // frame.
  auto transfer = std::make_shared<Transfer>();
  transfer->cap = answerSizeCap(request.kind);
  transfer->kind = request.kind;
  QNetworkReply* raw = reply.get();
  QObject::connect(raw, &QNetworkReply::metaDataChanged, raw,
                   [transfer, raw] { transfer->checkDeclaredLength(raw); });
  QObject::connect(raw, &QNetworkReply::readyRead, raw, [transfer, raw] { transfer->read(raw); });
  // One timer covers the whole exchange. It is started once and is never reset by incoming data,
  // so a slow trickle still times out.
  QTimer limit;
  limit.setSingleShot(true);
  QObject::connect(&limit, &QTimer::timeout, raw, [transfer, raw] { transfer->fail(raw, timedOut()); });
  limit.start(request.timeLimit);
  // A reply that has already finished has emitted its finished signal, so awaiting it is skipped.
  if (!raw->isFinished()) co_await raw;
  limit.stop();

  // A last chunk can still be unread when the reply finishes; this read collects it and applies
  // the cap once more.
  transfer->read(raw);
  // A recorded failure (cap or time limit) wins over whatever error the queued abort left on the
  // reply.
  if (transfer->failure) {
    qCInfo(lcNetwork) << request.method << request.url.path() << "failed:" << transfer->failure->message();
    throw *transfer->failure;
  }
  const QVariant status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  // No status attribute means no HTTP answer arrived at all.
  if (!status.isValid()) {
    qCInfo(lcNetwork) << request.method << request.url.path() << "unanswered:" << raw->errorString();
    throw unanswered(raw->error(), raw->errorString());
  }
  bool declared = false;
  const qint64 length = raw->header(QNetworkRequest::ContentLengthHeader).toLongLong(&declared);
  const QByteArray encoding = raw->rawHeader("Content-Encoding").trimmed().toLower();
  // A decoded body has another length than the one declared for the encoded one.
  const bool shortBody =
      declared && (encoding.isEmpty() || encoding == "identity") && transfer->body.size() < length;
  // For example, Content-Length 1000 with an unencoded body of 600 bytes counts as broken off,
  // while a gzip body is not compared with its declared length.
  if (brokeOffAfterStatus(raw->error()) || shortBody) {
    qCInfo(lcNetwork) << request.method << request.url.path() << "broke off:" << raw->errorString();
    throw brokenOff();
  }

  NetworkAnswer answer;
  answer.status = status.toInt();
  answer.body = std::move(transfer->body);
  // All headers are copied in arrival order with duplicates kept, which is what header() relies on
  // for its first match.
  for (const auto& [name, value] : raw->rawHeaderPairs()) answer.headers.append({name, value});
  co_return answer;
}

}  // namespace plivan
