#include "base/network/network_client.h"

#include "base/network/network_error.h"
#include "plivan_build_config.h"
#include "support/loopback_http.h"
#include "support/run_task.h"

#include <QTcpServer>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>

namespace plivan {
namespace {

using test::ScriptedHttpServer;
using Delivery = ScriptedHttpServer::Delivery;

QUrl url(const QString& text) {
  return QUrl(text);
}

NetworkRequest get(const QString& address, AnswerKind kind = AnswerKind::Json) {
  NetworkRequest request;
  request.url = QUrl(address);
  request.kind = kind;
  request.timeLimit = std::chrono::milliseconds(2000);
  return request;
}

// The failure a request ends in, or nothing when it brought back an answer.
std::optional<NetworkError::Kind> failureOf(const NetworkClient& client, NetworkRequest request) {
  try {
    test::runTask(client.send(std::move(request)));
    return std::nullopt;
  } catch (const NetworkError& e) {
    return e.kind();
  }
}

TEST(NetworkPolicyTest, OnlyTheConfiguredEndpoints) {
  const QString primary = url(QString::fromUtf8(build::kPrimaryEndpoint)).host();
  const QString fallback = url(QString::fromUtf8(build::kFallbackEndpoint)).host();
  const NetworkPolicy shipped = NetworkPolicy::serviceEndpoints();
  const NetworkPolicy loopback({url(QStringLiteral("http://127.0.0.1:5000")),
                                url(QStringLiteral("http://example.com")),
                                url(QStringLiteral("https://example.org"))});
  struct Case {
    const NetworkPolicy* policy;
    QString address;
    bool allowed;
  };
  const Case cases[] = {
      {&shipped, QStringLiteral("https://") + primary + QStringLiteral("/v1/hesap/giris"), true},
      {&shipped, QStringLiteral("https://") + fallback + QStringLiteral(":443/v1/kasa"), true},
      {&shipped, QStringLiteral("HTTPS://") + primary.toUpper() + QStringLiteral("/indir/surum.json"), true},
      {&shipped, QStringLiteral("http://") + primary + QStringLiteral("/v1/kasa"), false},
      {&shipped, QStringLiteral("https://") + primary + QStringLiteral(":8443/v1/kasa"), false},
      {&shipped, QStringLiteral("https://") + primary + QStringLiteral(".evil.example/v1"), false},
      {&shipped, QStringLiteral("https://user@") + primary + QStringLiteral("/v1"), false},
      {&shipped, QStringLiteral("https://evil.example/") + primary, false},
      {&shipped, QStringLiteral("http://127.0.0.1:5000/v1"), false},
      {&loopback, QStringLiteral("http://127.0.0.1:5000/v1/kasa?x=1"), true},
      {&loopback, QStringLiteral("http://127.0.0.1:5001/v1/kasa"), false},
      {&loopback, QStringLiteral("https://127.0.0.1:5000/v1/kasa"), false},
      {&loopback, QStringLiteral("http://example.com/v1"), false},  // clear text only on loopback
      {&loopback, QStringLiteral("https://example.org/v1"), true},
      {&loopback, QStringLiteral("not a url"), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.policy->allows(url(c.address)), c.allowed) << c.address.toStdString();
  }
  EXPECT_TRUE(loopback.including(url(QStringLiteral("http://127.0.0.1:5001")))
                  .allows(url(QStringLiteral("http://127.0.0.1:5001/x"))));
}

class NetworkClientTest : public ::testing::Test {
 protected:
  QNetworkAccessManager manager;
  ScriptedHttpServer service;
  NetworkClient client{&manager, NetworkPolicy({url(service.baseUrl())})};
};

TEST_F(NetworkClientTest, AnAddressOutsideTheListIsNeverContacted) {
  ScriptedHttpServer other;
  other.setDefaultAnswer({200, "{}", {}});
  try {
    test::runTask(client.send(get(other.baseUrl() + QStringLiteral("/v1/kasa"))));
    ADD_FAILURE() << "sent";
  } catch (const NetworkError& e) {
    EXPECT_EQ(e.kind(), NetworkError::Kind::NotAllowed);
    EXPECT_EQ(e.message(), QStringLiteral("İzin verilmeyen sunucu adresi: ") + other.baseUrl() +
                               QStringLiteral("/v1/kasa"));
  }
  EXPECT_TRUE(other.requests().isEmpty());
}

// A redirect comes back as the answer it is; the address it names never sees the request.
TEST_F(NetworkClientTest, RedirectsAreNeverFollowed) {
  ScriptedHttpServer elsewhere;
  elsewhere.setDefaultAnswer({200, "{}", {}});
  for (const int status : {301, 302, 303, 307, 308}) {
    SCOPED_TRACE(status);
    service.queue("/v1/kayitlar",
                  {status, "{}", {{"Location", elsewhere.baseUrl().toUtf8() + "/v1/kayitlar"}}});
    NetworkRequest request = get(service.baseUrl() + QStringLiteral("/v1/kayitlar"));
    request.method = "PUT";
    request.headers = {{"Authorization", "Bearer gizli"}};
    request.body = R"({"kayitlar":[]})";
    const NetworkAnswer answer = test::runTask(client.send(request));
    EXPECT_EQ(answer.status, status);
    EXPECT_EQ(answer.header("location"), elsewhere.baseUrl().toUtf8() + "/v1/kayitlar");
    EXPECT_EQ(service.requests().last().headers.value("authorization"), QByteArray("Bearer gizli"));
  }
  EXPECT_TRUE(elsewhere.requests().isEmpty());
}

// Each kind of answer has its cap: at the cap it passes, one byte over it fails, whether the
// length is declared or the body comes in chunks without one.
TEST_F(NetworkClientTest, AnswersAreCappedPerKind) {
  struct Kind {
    AnswerKind kind;
    qsizetype cap;
    QString message;
  };
  const Kind kinds[] = {
      {AnswerKind::Json, qsizetype{1} << 20,
       QStringLiteral("Sunucu yanıtı çok büyük (en çok 1 MB kabul edilir).")},
      {AnswerKind::SyncPage, qsizetype{16} << 20,
       QStringLiteral("Sunucudan gelen eşitleme sayfası çok büyük (en çok 16 MB kabul edilir).")},
      {AnswerKind::UpdateManifest, qsizetype{256} << 10,
       QStringLiteral("Sunucudan gelen sürüm bilgisi çok büyük (en çok 256 KB kabul edilir).")},
  };
  for (const Kind& k : kinds) {
    EXPECT_EQ(answerSizeCap(k.kind), k.cap);
    for (const Delivery delivery : {Delivery::Whole, Delivery::Chunked}) {
      for (const qsizetype size : {k.cap, k.cap + 1}) {
        SCOPED_TRACE(std::to_string(size) + (delivery == Delivery::Whole ? " declared" : " in chunks"));
        service.queue("/veri", {200, QByteArray(size, 'v'), {}, delivery});
        try {
          NetworkRequest request = get(service.baseUrl() + QStringLiteral("/veri"), k.kind);
          request.timeLimit = std::chrono::seconds(60);  // 16 MiB through a loaded test machine
          const NetworkAnswer answer = test::runTask(client.send(request));
          EXPECT_EQ(size, k.cap);
          EXPECT_EQ(answer.body.size(), size);
        } catch (const NetworkError& e) {
          EXPECT_EQ(size, k.cap + 1);
          EXPECT_EQ(e.kind(), NetworkError::Kind::TooLarge);
          EXPECT_EQ(e.message(), k.message);
          EXPECT_FALSE(e.isTransportFailure());
        }
      }
    }
  }
}

// An answer that does not arrive whole and in time is a transport failure, never a short body.
TEST_F(NetworkClientTest, AnAnswerMustArriveWholeWithinTheLimit) {
  quint16 closedPort = 0;
  {
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    closedPort = closed.serverPort();
  }
  const QString closedBase = QStringLiteral("http://127.0.0.1:%1").arg(closedPort);
  const NetworkClient wider{&manager, client.policy().including(url(closedBase))};
  const QByteArray body(120, 'a');
  struct Case {
    const char* what;
    std::optional<ScriptedHttpServer::Answer> answer;  // nothing: no server listens
    std::optional<NetworkError::Kind> failure;
  };
  const Case cases[] = {
      {"whole", ScriptedHttpServer::Answer{200, body, {}, Delivery::Whole}, std::nullopt},
      {"in chunks", ScriptedHttpServer::Answer{200, body, {}, Delivery::Chunked}, std::nullopt},
      {"shorter than declared", ScriptedHttpServer::Answer{200, body, {}, Delivery::ShortBody},
       NetworkError::Kind::BrokenOff},
      {"error status cut short", ScriptedHttpServer::Answer{500, body, {}, Delivery::ShortBody},
       NetworkError::Kind::BrokenOff},
      {"stalls after the headers", ScriptedHttpServer::Answer{200, body, {}, Delivery::StallAfterHeaders},
       NetworkError::Kind::TimedOut},
      {"trickles past the limit", ScriptedHttpServer::Answer{200, body, {}, Delivery::Trickle},
       NetworkError::Kind::TimedOut},
      {"nobody listening", std::nullopt, NetworkError::Kind::Unreachable},
  };
  int row = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A path per row: Qt may send a request again after a broken answer, and that repeat must
    // not take the next row's answer.
    const QByteArray path = "/v1/degisiklikler/" + QByteArray::number(row++);
    if (c.answer) service.queue(path, *c.answer);
    NetworkRequest request =
        get((c.answer ? service.baseUrl() : closedBase) + QString::fromLatin1(path), AnswerKind::SyncPage);
    request.timeLimit = std::chrono::milliseconds(500);
    EXPECT_EQ(failureOf(wider, request), c.failure);
  }
  try {
    NetworkRequest request = get(service.baseUrl() + QStringLiteral("/kesik"));
    request.timeLimit = std::chrono::milliseconds(500);
    service.queue("/kesik", {200, body, {}, Delivery::ShortBody});
    test::runTask(client.send(request));
    ADD_FAILURE();
  } catch (const NetworkError& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Sunucu yanıtı yarıda kesildi."));
    EXPECT_TRUE(e.isTransportFailure());
  }
}

// What a streamed request handed to its sink.
struct Streamed {
  QList<QByteArray> chunks;
  QList<std::pair<qint64, qint64>> progress;  // (received, total)
  QByteArray whole() const { return chunks.join(); }
  BodySink sink() {
    return {[this](const QByteArray& chunk) { chunks.append(chunk); },
            [this](qint64 received, qint64 total) {
              progress.append({received, total});
            }};
  }
};

NetworkRequest download(const QString& address, std::optional<qint64> cap = std::nullopt) {
  NetworkRequest request = get(address, AnswerKind::UpdatePackage);
  request.timeLimit = std::chrono::seconds(60);
  request.stallLimit = std::chrono::seconds(10);
  request.sizeCap = cap;
  return request;
}

// The body goes to the sink piece by piece as it comes, with the progress after each piece; the
// answer comes back without it.
TEST_F(NetworkClientTest, AStreamedBodyGoesToTheSinkAsItArrives) {
  QByteArray large(1 << 20, Qt::Uninitialized);
  for (qsizetype i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 31 + i / 7);
  struct Case {
    const char* what;
    QByteArray body;
    Delivery delivery;
    bool declared;
  };
  const Case cases[] = {
      {"declared", large, Delivery::Whole, true},
      {"in chunks", large, Delivery::Chunked, false},
      {"byte by byte", QByteArray("PK\x03\x04 yavaş gelen paket"), Delivery::Trickle, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    service.queue("/indir/paket.zip", {200, c.body, {{"Content-Type", "application/zip"}}, c.delivery});
    Streamed streamed;
    const NetworkAnswer answer = test::runTask(
        client.stream(download(service.baseUrl() + QStringLiteral("/indir/paket.zip")), streamed.sink()));
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.header("content-type"), QByteArray("application/zip"));
    EXPECT_TRUE(answer.body.isEmpty());
    EXPECT_EQ(streamed.whole(), c.body);
    EXPECT_GT(streamed.chunks.size(), c.delivery == Delivery::Trickle ? 1 : 0);
    ASSERT_EQ(streamed.progress.size(), streamed.chunks.size());
    qint64 received = 0;
    for (qsizetype i = 0; i < streamed.chunks.size(); ++i) {
      received += streamed.chunks[i].size();
      EXPECT_EQ(streamed.progress[i], std::make_pair(received, c.declared ? c.body.size() : qint64{0}));
    }
  }
}

// A package has its own cap of 150 MiB; a request may ask for a tighter one but never a looser one.
// At the cap the body passes, one byte over it fails, declared or in chunks.
TEST_F(NetworkClientTest, AStreamedBodyIsCapped) {
  EXPECT_EQ(answerSizeCap(AnswerKind::UpdatePackage), qint64{157286400});
  struct Case {
    AnswerKind kind;
    std::optional<qint64> cap;
    qsizetype limit;
    std::string message;
  };
  const Case cases[] = {
      {AnswerKind::UpdatePackage, 1000, 1000,
       "Sunucudan gelen güncelleme paketi çok büyük (en çok 1000 bayt kabul edilir)."},
      {AnswerKind::UpdatePackage, qint64{64} << 10, qsizetype{64} << 10,
       "Sunucudan gelen güncelleme paketi çok büyük (en çok 64 KB kabul edilir)."},
      {AnswerKind::Json, qint64{4} << 20, qsizetype{1} << 20,
       "Sunucu yanıtı çok büyük (en çok 1 MB kabul edilir)."},
  };
  int row = 0;
  for (const Case& c : cases) {
    for (const Delivery delivery : {Delivery::Whole, Delivery::Chunked}) {
      for (const qsizetype size : {c.limit, c.limit + 1}) {
        SCOPED_TRACE(std::to_string(size) + (delivery == Delivery::Whole ? " declared" : " in chunks"));
        const QByteArray path = "/indir/" + QByteArray::number(row++);
        service.queue(path, {200, QByteArray(size, 'p'), {}, delivery});
        NetworkRequest request = download(service.baseUrl() + QString::fromLatin1(path), c.cap);
        request.kind = c.kind;
        Streamed streamed;
        try {
          test::runTask(client.stream(request, streamed.sink()));
          EXPECT_EQ(size, c.limit);
          EXPECT_EQ(streamed.whole().size(), size);
        } catch (const NetworkError& e) {
          EXPECT_EQ(size, c.limit + 1);
          EXPECT_EQ(e.kind(), NetworkError::Kind::TooLarge);
          EXPECT_EQ(e.message().toStdString(), c.message);
          EXPECT_LE(streamed.whole().size(), c.limit) << "nothing past the cap reaches the sink";
        }
      }
    }
  }
}

// A stream may take long while it keeps moving; it fails once it stalls, runs past its time limit
// or ends before its declared length.
TEST_F(NetworkClientTest, AStreamMustKeepMovingAndArriveWhole) {
  QTcpServer silent;  // takes the connection and never answers
  ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
  const QString silentBase = QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort());
  const NetworkClient wider{&manager, client.policy().including(url(silentBase))};
  const QByteArray body(80, 'b');  // trickled, it takes two seconds
  const std::string stalled = "Aktarım durdu: sunucu bir süredir veri göndermiyor.";
  struct Case {
    const char* what;
    std::optional<ScriptedHttpServer::Answer> answer;  // nothing: the silent server
    std::chrono::milliseconds timeLimit;
    std::optional<std::pair<NetworkError::Kind, std::string>> failure;
  };
  const Case cases[] = {
      {"trickles, never idle as long as the stall limit",
       ScriptedHttpServer::Answer{200, body, {}, Delivery::Trickle}, std::chrono::seconds(30), std::nullopt},
      {"trickles past the time limit", ScriptedHttpServer::Answer{200, body, {}, Delivery::Trickle},
       std::chrono::milliseconds(500),
       std::pair{NetworkError::Kind::TimedOut,
                 std::string("Aktarım izin verilen süre içinde tamamlanmadı.")}},
      {"stalls after the headers", ScriptedHttpServer::Answer{200, body, {}, Delivery::StallAfterHeaders},
       std::chrono::seconds(30), std::pair{NetworkError::Kind::TimedOut, stalled}},
      {"never answers", std::nullopt, std::chrono::seconds(30),
       std::pair{NetworkError::Kind::TimedOut, stalled}},
      {"shorter than declared", ScriptedHttpServer::Answer{200, body, {}, Delivery::ShortBody},
       std::chrono::seconds(30),
       std::pair{NetworkError::Kind::BrokenOff, std::string("Sunucu yanıtı yarıda kesildi.")}},
  };
  int row = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QByteArray path = "/indir/" + QByteArray::number(row++);
    if (c.answer) service.queue(path, *c.answer);
    NetworkRequest request =
        download((c.answer ? service.baseUrl() : silentBase) + QString::fromLatin1(path));
    request.timeLimit = c.timeLimit;
    request.stallLimit = std::chrono::milliseconds(1000);  // the scripted stall lasts four seconds
    Streamed streamed;
    try {
      test::runTask(wider.stream(request, streamed.sink()));
      EXPECT_FALSE(c.failure);
      EXPECT_EQ(streamed.whole(), body);
    } catch (const NetworkError& e) {
      ASSERT_TRUE(c.failure) << e.message().toStdString();
      EXPECT_EQ(e.kind(), c.failure->first);
      EXPECT_EQ(e.message().toStdString(), c.failure->second);
      EXPECT_TRUE(e.isTransportFailure());
    }
  }
}

// Only a 2xx body is streamed. Of any other status, redirects included, the head comes back and
// the body is never read, however large; the address a redirect names never sees the request.
TEST_F(NetworkClientTest, AStreamOfAnotherStatusStopsAtItsHead) {
  ScriptedHttpServer elsewhere;
  elsewhere.setDefaultAnswer({200, "paket", {}});
  const QByteArray location = elsewhere.baseUrl().toUtf8() + "/indir/paket.zip";
  const ScriptedHttpServer::Answer answers[] = {
      {302, {}, {{"Location", location}}},
      {307, {}, {{"Location", location}}},
      {404, QByteArray(5000, 'y'), {}},
      {503, QByteArray(5000, 'm'), {}, Delivery::Chunked},
  };
  for (const ScriptedHttpServer::Answer& queued : answers) {
    SCOPED_TRACE(queued.status);
    service.queue("/indir/paket.zip", queued);
    Streamed streamed;
    const NetworkAnswer answer = test::runTask(client.stream(
        download(service.baseUrl() + QStringLiteral("/indir/paket.zip"), 1000), streamed.sink()));
    EXPECT_EQ(answer.status, queued.status);
    EXPECT_TRUE(answer.body.isEmpty());
    EXPECT_TRUE(streamed.chunks.isEmpty());
    EXPECT_TRUE(streamed.progress.isEmpty());
    EXPECT_EQ(answer.header("location"), queued.status < 400 ? location : QByteArray());
  }
  EXPECT_TRUE(elsewhere.requests().isEmpty());
}

// A sink that cannot take a chunk (a full disk) stops the transfer; its own failure comes back.
TEST_F(NetworkClientTest, WhatTheSinkThrowsStopsTheStream) {
  service.queue("/indir/paket.zip", {200, QByteArray(2 << 20, 'd'), {}, Delivery::Chunked});
  int writes = 0;
  BodySink sink;
  sink.write = [&writes](const QByteArray&) {
    ++writes;
    throw std::runtime_error("disk dolu");
  };
  try {
    test::runTask(client.stream(download(service.baseUrl() + QStringLiteral("/indir/paket.zip")), sink));
    ADD_FAILURE() << "the stream went on";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "disk dolu");
  }
  EXPECT_EQ(writes, 1);
}

}  // namespace
}  // namespace plivan
