/*
 * Tests AccountClientService against local HTTP servers. AccountTestServer replies with canned
 * answers queued per path and records every request. ScriptedHttpServer can also send bodies
 * whole, chunked, trickled, stalled or cut short. test::runTask drives each coroutine task to its
 * result and lets its exception reach the test's catch. The tests cover each endpoint's wire form,
 * the mapping of error answers to AccountException subclasses and to user text through
 * accountErrorText, base URL normalisation and the endpoint restriction, transport failures,
 * refused redirects, the time limit, and a 1 MiB answer cap.
 */
#include "core/account/account_client_service.h"

#include "account_test_server.h"
#include "core/account/account_exception.h"
#include "plivan_build_config.h"
#include "support/loopback_http.h"
#include "support/run_task.h"

#include <QNetworkAccessManager>

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <typeindex>

// Readable failure output for Qt text.
inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}

namespace plivan {
namespace {

using test::AccountTestServer;
using test::CannedAnswer;

QString q(const char* text) {
  return QString::fromUtf8(text);
}

// Members are built in declaration order, so the server and the network manager already exist when
// the client's initialiser reads baseUrl() and takes &network.
class AccountClientServiceTest : public ::testing::Test {
 protected:
  AccountTestServer server;
  QNetworkAccessManager network;
  AccountClientService client{server.baseUrl(), &network};
};

// Each operation sends exactly its wire form: method, path, bearer token and body keys in order.
TEST_F(AccountClientServiceTest, EveryEndpointSendsItsWireForm) {
  using Call = std::function<void(const AccountClientService&)>;
  struct Case {
    const char* method;
    const char* path;
    CannedAnswer answer;
    Call call;
    const char* token;  // expected bearer, nullptr when none
    const char* body;   // expected JSON text, "" for an empty body
  };
  // The smallest valid JSON answer, for calls whose result the test does not read.
  const QByteArray ok = "{}";
  const Case cases[] = {
      {"POST",
       "/v1/hesap/kayit",
       {201, R"({"hesap_id":"h","oturum_belirteci":"t"})", {}},
       [](auto& c) {
         // The email is trimmed and lowercased, and the vault id and digest are trimmed. The body
         // keys follow a fixed order, with the device name added last.
         test::runTask(c.registerAccount(q(" Usta@X.com "), q("gs"), q(" kasa_1 "), q("w"), q(" oz ")));
       },
       nullptr,
       R"({"eposta":"usta@x.com","giris_gizlisi":"gs","kasa_id":"kasa_1","sarili_anahtar":"w","kasa_belirtec_ozeti":"oz","cihaz_adi":"Plivan İstemcisi"})"},
      {"POST",
       "/v1/hesap/kayit",
       {201, "{}", {}},
       [](auto& c) {
         // The optional sixth argument adds the recovery-wrapped key, placed between the wrapped
         // key and the digest.
         test::runTask(c.registerAccount(q("a@b.c"), q("gs"), q("k"), q("w"), q("oz"), q("ks")));
       },
       nullptr,
       R"({"eposta":"a@b.c","giris_gizlisi":"gs","kasa_id":"k","sarili_anahtar":"w","kurtarma_sarili":"ks","kasa_belirtec_ozeti":"oz","cihaz_adi":"Plivan İstemcisi"})"},
      {"POST",
       "/v1/hesap/giris",
       {200, ok, {}},
       [](auto& c) { test::runTask(c.login(q("A@B.C"), q("gs"))); },
       nullptr,
       R"({"eposta":"a@b.c","giris_gizlisi":"gs","cihaz_adi":"Plivan İstemcisi"})"},
      {"POST",
       "/v1/hesap/eposta-dogrulama-iste",
       {200, ok, {}},
       [](auto& c) { test::runTask(c.requestEmailVerification(q("tok"))); },
       "tok",
       ""},
      {"POST",
       "/v1/hesap/eposta-dogrula",
       {200, ok, {}},
       [](auto& c) { test::runTask(c.verifyEmail(q(" 123456 "), q("tok"))); },
       "tok",
       R"({"kod":"123456"})"},
      {"POST",
       "/v1/hesap/sifre-sifirla-iste",
       {200, ok, {}},
       [](auto& c) { test::runTask(c.requestPasswordReset(q(" A@B.C"))); },
       nullptr,
       R"({"eposta":"a@b.c"})"},
      {"POST",
       "/v1/hesap/sifre-sifirla-dogrula",
       {200, R"({"sifirlama_belirteci":"r"})", {}},
       [](auto& c) {
         // Email and code are both trimmed; an answer without kasa_id yields nullopt.
         const auto answer = test::runTask(c.verifyPasswordResetCode(q("A@B.C "), q(" 654321")));
         EXPECT_EQ(answer.token, q("r"));
         EXPECT_EQ(answer.kasaId, std::nullopt);
       },
       nullptr,
       R"({"eposta":"a@b.c","kod":"654321"})"},
      {"POST",
       "/v1/hesap/sifre-sifirla-anahtar",
       {200, R"({"anahtar":"AA==","kasa_id":null})", {}},
       [](auto& c) {
         // An explicit JSON null for kasa_id also yields nullopt, and the reset token is trimmed.
         const auto answer = test::runTask(c.getKeyEscrowForReset(q(" r ")));
         ASSERT_TRUE(answer.has_value());
         EXPECT_EQ(answer->anahtar, q("AA=="));
         EXPECT_EQ(answer->kasaId, std::nullopt);
       },
       nullptr,
       R"({"sifirlama_belirteci":"r"})"},
      {"POST",
       "/v1/hesap/kurtarma-hazirla",
       {200, R"({"kasa_id":"k","kurtarma_sarili":"ks"})", {}},
       [](auto& c) {
         const auto answer = test::runTask(c.prepareRecovery(q("A@B.C")));
         EXPECT_EQ(answer.kasaId, q("k"));
         EXPECT_EQ(answer.kurtarmaSarili, q("ks"));
       },
       nullptr,
       R"({"eposta":"a@b.c"})"},
      {"POST",
       "/v1/hesap/sifre-sifirla-uygula",
       {200, ok, {}},
       [](auto& c) { test::runTask(c.applyPasswordReset(q(" r "), q("yg"), q("yw"), q("anahtar_korunur"))); },
       nullptr,
       R"({"sifirlama_belirteci":"r","yeni_giris_gizlisi":"yg","yeni_sarili_anahtar":"yw","mod":"anahtar_korunur"})"},
      {"POST",
       "/v1/hesap/sifre-sifirla-uygula",
       {200, ok, {}},
       [](auto& c) {
         // With the flag true and a new vault id and digest, three extra keys follow the mode,
         // with the id and digest trimmed.
         test::runTask(
             c.applyPasswordReset(q("r"), q("yg"), q("yw"), q("yeni_kasa"), true, q(" k2 "), q(" o2 ")));
       },
       nullptr,
       R"({"sifirlama_belirteci":"r","yeni_giris_gizlisi":"yg","yeni_sarili_anahtar":"yw","mod":"yeni_kasa","eski_veriyi_sil":true,"yeni_kasa_id":"k2","yeni_kasa_belirtec_ozeti":"o2"})"},
      {"POST",
       "/v1/hesap/sifre-degistir",
       {200, ok, {}},
       [](auto& c) { test::runTask(c.changePassword(q("eg"), q("tok"), q("yg"), q("yw"))); },
       "tok",
       R"({"eski_giris_gizlisi":"eg","yeni_giris_gizlisi":"yg","yeni_sarili_anahtar":"yw"})"},
      {"POST",
       "/v1/hesap/kurtarma-ayarla",
       {200, ok, {}},
       [](auto& c) { test::runTask(c.setRecovery(q("ks"), q("kg"), q("tok"))); },
       "tok",
       R"({"kurtarma_sarili":"ks","kurtarma_gizlisi":"kg"})"},
      {"POST",
       "/v1/hesap/anahtar-emaneti",
       {200, ok, {}},
       [](auto& c) { test::runTask(c.uploadKeyEscrow(q(" AAAA= "), q("tok"))); },
       "tok",
       R"({"anahtar":"AAAA="})"},
      {"DELETE",
       "/v1/hesap/anahtar-emaneti",
       {200, ok, {}},
       [](auto& c) { test::runTask(c.deleteKeyEscrow(q("tok"))); },
       "tok",
       ""},
      {"POST",
       "/v1/hesap/cikis",
       {200, ok, {}},
       [](auto& c) { test::runTask(c.logout(q("tok"))); },
       "tok",
       ""},
      {"DELETE",
       "/v1/hesap",
       {200, ok, {}},
       [](auto& c) { test::runTask(c.deleteAccount(q("gs"), q("tok"))); },
       "tok",
       R"({"giris_gizlisi":"gs"})"},
  };
  // Each case queues its answer first and then reads back the last request recorded, because the
  // server keeps every request across cases.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    server.queueAnswer(q(c.path), c.answer);
    ASSERT_NO_THROW(c.call(client));
    const auto& request = server.requests().back();
    EXPECT_EQ(request.method, QByteArray(c.method));
    EXPECT_EQ(request.path, q(c.path));
    // The JSON content type is sent even for requests with an empty body.
    EXPECT_EQ(request.headers.value("content-type"), QByteArray("application/json; charset=utf-8"));
    EXPECT_EQ(request.headers.value("accept"), QByteArray("application/json"));
    // value() returns an empty QByteArray for a missing header, which is what a case with no token
    // expects.
    EXPECT_EQ(request.headers.value("authorization"),
              c.token != nullptr ? QByteArray("Bearer ") + c.token : QByteArray());
    EXPECT_EQ(request.body, QByteArray(c.body));
  }
}

// The answer step: error code before status, message fallbacks, retry-after and the user text.
TEST_F(AccountClientServiceTest, ErrorAnswersRaiseTheirExceptionAndText) {
  struct Case {
    int status;
    QByteArray body;
    QList<std::pair<QByteArray, QByteArray>> headers;
    // type_index records the exact dynamic type, so the catch by base reference can still tell the
    // subclasses apart.
    std::type_index type;
    QString message;
    // Empty for answers recognised by their error code, which carry no status code.
    std::optional<int> statusCode;
    QString userText;
  };
  const QString rejected = q("Sunucu işlemi reddetti (%1).");
  const QString other = q("İşlem sırasında bir hata oluştu: ");
  // A known "hata" code picks its subclass whatever the status. An unknown code falls back to the
  // status (401 gives invalid credentials) and keeps the code as the message. "mesaj" wins over
  // "hata" as the message. A numeric Retry-After is shown as is, while a date form falls back to
  // 60 s. The sinir_asildi code on a 400 becomes a 429 with 60 s, ignoring the header. A 200 or an
  // HTML 500 gives the base class with the generic rejected text.
  const Case cases[] = {
      {200,
       R"({"hesap_id":"h"})",
       {},
       typeid(AccountException),
       rejected.arg(200),
       200,
       other + rejected.arg(200)},
      {401,
       R"({"hata":"kod_bloke"})",
       {},
       typeid(CodeBlockedException),
       q("kod_bloke"),
       std::nullopt,
       q("Çok fazla hatalı deneme (5 kez) nedeniyle bu kod iptal edildi. Lütfen yeni bir kod isteyin.")},
      {401,
       R"({"hata":"bilinmeyen"})",
       {},
       typeid(InvalidCredentialsException),
       q("bilinmeyen"),
       401,
       q("E-posta veya şifre hatalı.")},
      {401,
       R"({"mesaj":"Yanlış"})",
       {},
       typeid(InvalidCredentialsException),
       q("Yanlış"),
       401,
       q("E-posta veya şifre hatalı.")},
      {404,
       "",
       {},
       typeid(AccountNotFoundException),
       rejected.arg(404),
       404,
       q("Hesap bulunamadı veya kurtarma bilgileri eşleşmedi.")},
      {409,
       R"({"hata":"x","mesaj":"Var"})",
       {},
       typeid(EmailAlreadyInUseException),
       q("Var"),
       409,
       q("Bu e-posta adresiyle zaten kayıtlı bir hesap var. Lütfen giriş yapın.")},
      {429,
       "{}",
       {{"Retry-After", "30"}},
       typeid(RateLimitExceededException),
       rejected.arg(429),
       429,
       q("Çok fazla istek yapıldı. Lütfen 30 saniye bekleyin.")},
      {429,
       "{}",
       {{"Retry-After", "Wed, 21 Oct 2026 07:28:00 GMT"}},
       typeid(RateLimitExceededException),
       rejected.arg(429),
       429,
       q("Çok fazla istek yapıldı. Lütfen 60 saniye bekleyin.")},
      {400,
       R"({"hata":"sinir_asildi"})",
       {{"Retry-After", "30"}},
       typeid(RateLimitExceededException),
       q("sinir_asildi"),
       429,
       q("Çok fazla istek yapıldı. Lütfen 60 saniye bekleyin.")},
      {400,
       R"({"hata":"gecersiz_kod","kalan_deneme":3})",
       {},
       typeid(InvalidVerificationCodeException),
       q("gecersiz_kod"),
       std::nullopt,
       q("Girdiğiniz 6 haneli kod hatalı. Lütfen kontrol edip tekrar deneyin.")},
      {410,
       R"({"hata":"kod_zamani_doldu","mesaj":"Süre doldu"})",
       {},
       typeid(CodeExpiredException),
       q("Süre doldu"),
       std::nullopt,
       q("Kodun 10 dakikalık süresi dolmuş. Lütfen yeni bir kod isteyin.")},
      {400,
       R"({"hata":"kod_kullanilmis"})",
       {},
       typeid(CodeAlreadyUsedException),
       q("kod_kullanilmis"),
       std::nullopt,
       q("Bu doğrulama kodu daha önce kullanılmış. Lütfen yeni bir kod isteyin.")},
      {404,
       R"({"hata":"kod_bulunamadi"})",
       {},
       typeid(CodeNotFoundException),
       q("kod_bulunamadi"),
       std::nullopt,
       q("Geçerli bir doğrulama kodu bulunamadı. Lütfen yeni bir kod isteyin.")},
      {503,
       R"({"hata":"eposta_kapali"})",
       {},
       typeid(EmailServiceUnavailableException),
       q("eposta_kapali"),
       std::nullopt,
       q("E-posta servisi şu anda kullanılamıyor. Lütfen daha sonra tekrar deneyin.")},
      {400,
       R"({"hata":"gecersiz_istek"})",
       {},
       typeid(InvalidRequestException),
       q("gecersiz_istek"),
       std::nullopt,
       other + q("gecersiz_istek")},
      {400,
       R"({"hata":"gecersiz_belirtec"})",
       {},
       typeid(InvalidResetTokenException),
       q("gecersiz_belirtec"),
       std::nullopt,
       q("Şifre sıfırlama oturumunuzun süresi dolmuş veya geçersiz. Lütfen sıfırlama işlemini baştan "
         "başlatın.")},
      {400,
       R"({"hata":"onay_gerekli"})",
       {},
       typeid(ConfirmationRequiredException),
       q("onay_gerekli"),
       std::nullopt,
       q("Eski verilerin silinmesi ve yeni kasa açılması için onay gereklidir.")},
      {503,
       R"({"hata":"emanet_kapali"})",
       {},
       typeid(KeyEscrowUnavailableException),
       q("emanet_kapali"),
       std::nullopt,
       other + q("emanet_kapali")},
      {404,
       R"({"hata":"emanet_yok"})",
       {},
       typeid(KeyEscrowNotFoundException),
       q("emanet_yok"),
       std::nullopt,
       other + q("emanet_yok")},
      {409,
       R"({"hata":"kasa_kimligi_uyusmazligi"})",
       {},
       typeid(VaultIdMismatchException),
       q("kasa_kimligi_uyusmazligi"),
       std::nullopt,
       other + q("kasa_kimligi_uyusmazligi")},
      {500,
       "<html><body>Hata</body></html>",
       {{"Content-Type", "text/html"}},
       typeid(AccountException),
       rejected.arg(500),
       500,
       other + rejected.arg(500)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body.toStdString() + " " + std::to_string(c.status));
    // Registration expects 201, every other call 200.
    server.queueAnswer(q("/v1/hesap/kayit"), CannedAnswer{c.status, c.body, c.headers});
    try {
      test::runTask(client.registerAccount(q("a@b.c"), q("gs"), q("k"), q("w"), q("o")));
      ADD_FAILURE() << "no exception";
    } catch (const AccountException& e) {
      // The dynamic type must match exactly; a subclass of the expected type would fail.
      EXPECT_EQ(std::type_index(typeid(e)), c.type);
      EXPECT_EQ(e.message(), c.message);
      EXPECT_EQ(e.statusCode(), c.statusCode);
      // Codes without their own user text get the generic prefix followed by the exception's
      // message.
      EXPECT_EQ(accountErrorText(e), c.userText);
    }
  }
}

// Only emanet_yok, emanet_kapali and a bare 404 mean no escrow is held and give nullopt; other
// errors, such as a bad reset token or a 500, still throw.
TEST_F(AccountClientServiceTest, KeyEscrowForResetIsAbsentWhenTheServiceHasNone) {
  struct Case {
    int status;
    QByteArray body;
    bool throws;
  };
  const Case cases[] = {
      {404, R"({"hata":"emanet_yok"})", false},
      {503, R"({"hata":"emanet_kapali"})", false},
      {404, "{}", false},
      {400, R"({"hata":"gecersiz_belirtec"})", true},
      {500, "{}", true},
  };
  for (const auto& c : cases) {
    server.queueAnswer(q("/v1/hesap/sifre-sifirla-anahtar"), CannedAnswer{c.status, c.body, {}});
    if (c.throws) {
      EXPECT_THROW(test::runTask(client.getKeyEscrowForReset(q("r"))), AccountException)
          << c.body.toStdString();
    } else {
      EXPECT_EQ(test::runTask(client.getKeyEscrowForReset(q("r"))), std::nullopt) << c.body.toStdString();
    }
  }
}

TEST_F(AccountClientServiceTest, MissingRequiredAnswerKeyIsATypeError) {
  // kasa_id is a number rather than a string and kurtarma_sarili is absent, so reading the answer
  // fails with a FormatError, not an AccountException.
  server.queueAnswer(q("/v1/hesap/kurtarma-hazirla"), CannedAnswer{200, R"({"kasa_id":7})", {}});
  try {
    test::runTask(client.prepareRecovery(q("a@b.c")));
    ADD_FAILURE();
  } catch (const FormatError& e) {
    // accountErrorText also accepts a FormatError and gives it the generic prefix.
    EXPECT_TRUE(accountErrorText(e).startsWith(q("İşlem sırasında bir hata oluştu: ")));
  }
}

TEST_F(AccountClientServiceTest, BaseUrlIsNormalisedAndCustomOnlyForTests) {
  // Surrounding spaces and every trailing slash are removed, but the path part /api is kept.
  EXPECT_EQ(AccountClientService::normalizeBaseUrl(q("  https://x.test/api/// ")), q("https://x.test/api"));
  AccountClientService slashes(server.baseUrl() + q("///"), &network);
  server.queueAnswer(q("/v1/hesap/cikis"), CannedAnswer{200, "{}", {}});
  test::runTask(slashes.logout(q("tok")));
  EXPECT_EQ(server.requests().back().path, q("/v1/hesap/cikis"));

  const QString primary = AccountClientService::normalizeBaseUrl(q(build::kPrimaryEndpoint));
  // The default and blank addresses fall back to the build's primary endpoint, normalised the same
  // way.
  EXPECT_EQ(AccountClientService().baseUrl(), primary);
  EXPECT_EQ(AccountClientService(q("   ")).baseUrl(), primary);
  EXPECT_EQ(AccountClientService(server.baseUrl()).baseUrl(), primary);  // no test flag: ignored
  // With the third argument true, the given address is kept even without a network manager.
  EXPECT_EQ(AccountClientService(server.baseUrl(), nullptr, true).baseUrl(), server.baseUrl());
  // withBaseUrl normalises the new address and keeps the same HTTP client.
  const auto other = client.withBaseUrl(q("http://127.0.0.2:1/"));
  EXPECT_EQ(other.baseUrl(), q("http://127.0.0.2:1"));
  EXPECT_EQ(other.httpClient(), client.httpClient());
  EXPECT_EQ(AccountClientService().httpClient(), AccountClientService::sharedHttpClient());
}

TEST_F(AccountClientServiceTest, TransportFailuresBecomeNetworkExceptions) {
  // Taking the port of a server that is then destroyed gives a port with nothing listening, so the
  // connection is refused.
  quint16 closedPort = 0;
  {
    AccountTestServer gone;
    closedPort = gone.port();
  }
  AccountTestServer silent;
  silent.setSilent(true);
  AccountClientService refused(q("http://127.0.0.1:%1").arg(closedPort), &network);
  AccountClientService hanging(silent.baseUrl(), &network);
  // The silent server accepts the request but never answers, so a 300 ms limit ends the call with
  // a timeout.
  hanging.setTimeLimitForTesting(std::chrono::milliseconds(300));
  // An unsupported scheme fails with the generic connection-error prefix followed by detail.
  AccountClientService odd(q("gopher://127.0.0.1:1"), &network);
  struct Case {
    const AccountClientService* service;
    QString message;
  };
  const Case cases[] = {
      {&refused, q("Sunucuya erişilemiyor. İnternet bağlantınızı kontrol edin.")},
      {&hanging, q("İstek zaman aşımına uğradı. Sunucu yanıt vermiyor.")},
      {&odd, q("Bağlantı hatası: ")},
  };
  for (const auto& c : cases) {
    try {
      test::runTask(c.service->login(q("a@b.c"), q("gs")));
      ADD_FAILURE() << c.message.toStdString();
    } catch (const NetworkException& e) {
      EXPECT_TRUE(e.message().startsWith(c.message)) << e.message().toStdString();
      EXPECT_EQ(e.statusCode(), std::nullopt);
      // Each transport failure gets the same user text and no status code.
      EXPECT_EQ(accountErrorText(e), q("Sunucuya bağlanılamadı. Lütfen internet bağlantınızı kontrol edin."));
    }
  }
  EXPECT_EQ(silent.requests().size(), 1);  // the request did reach the silent server
  // Without setTimeLimitForTesting the limit is 10 seconds.
  EXPECT_EQ(AccountClientService::kTimeLimit, std::chrono::seconds(10));
}

// A JSON object of exactly `size` bytes.
QByteArray jsonOfSize(qsizetype size) {
  const QByteArray open = R"({"hesap_id":")";
  const QByteArray close = R"("})";
  // The framing is 13 bytes before the value and 2 after, so the value holds size − 15 bytes; size
  // must be at least 15.
  return open + QByteArray(size - open.size() - close.size(), 'x') + close;
}

// A redirect is a refused answer: neither the bearer token nor the body with the login secrets
// reaches the address it names.
TEST(AccountClientTransportTest, RedirectsAreNeverFollowed) {
  using test::ScriptedHttpServer;
  QNetworkAccessManager network;
  for (const int status : {301, 302, 307, 308}) {
    SCOPED_TRACE(status);
    ScriptedHttpServer service;
    ScriptedHttpServer elsewhere;
    // The other server would answer any request with success and record it, so a followed redirect
    // would show up in its request list.
    elsewhere.setDefaultAnswer({200, "{}", {}});
    service.queue(
        "/v1/hesap/sifre-degistir",
        {status, "", {{"Location", (elsewhere.baseUrl() + q("/v1/hesap/sifre-degistir")).toUtf8()}}});
    AccountClientService client(service.baseUrl(), &network);
    try {
      test::runTask(client.changePassword(q("eski"), q("tok"), q("yeni"), q("sarili")));
      ADD_FAILURE() << "no exception";
    } catch (const AccountException& e) {
      EXPECT_EQ(std::type_index(typeid(e)), std::type_index(typeid(AccountException)));
      EXPECT_EQ(e.message(), q("Sunucu işlemi reddetti (%1).").arg(status));
      EXPECT_EQ(e.statusCode(), status);
    }
    // Exactly one request reaches the first server with the token, and none reaches the address
    // named in Location.
    ASSERT_EQ(service.requests().size(), 1);
    EXPECT_EQ(service.requests()[0].headers.value("authorization"), QByteArray("Bearer tok"));
    EXPECT_TRUE(elsewhere.requests().isEmpty());
  }
}

// The shipped client reaches only the service endpoints: an address from anywhere else (a stored
// session, say) gets no request, so no token or secret either.
TEST(AccountClientTransportTest, TheShippedClientReachesOnlyTheServiceEndpoints) {
  test::ScriptedHttpServer elsewhere;
  elsewhere.setDefaultAnswer({200, R"({"hesap_id":"h"})", {}});
  // The default-constructed client keeps the stray address, but the request is refused before
  // anything is sent, and the message names the full URL.
  const AccountClientService stray = AccountClientService().withBaseUrl(elsewhere.baseUrl());
  try {
    test::runTask(stray.login(q("a@b.c"), q("gs")));
    ADD_FAILURE() << "sent";
  } catch (const NetworkException& e) {
    EXPECT_EQ(e.message(), q("Bağlantı hatası: İzin verilmeyen sunucu adresi: ") + elsewhere.baseUrl() +
                               q("/v1/hesap/giris"));
  }
  EXPECT_TRUE(elsewhere.requests().isEmpty());
}

// The time limit covers the whole answer, and an answer that breaks off is a network failure,
// never a shorter body taken as whole.
TEST(AccountClientTransportTest, AnAnswerMustArriveWholeInTime) {
  using test::ScriptedHttpServer;
  using Delivery = ScriptedHttpServer::Delivery;
  const QByteArray body = R"({"hesap_id":"h","kasa_id":"k","oturum_belirteci":"t","sarili_anahtar":"w"})";
  struct Case {
    const char* what;
    Delivery delivery;
    QString message;
  };
  // Stalling and trickling both time out even though the headers arrive promptly, because the
  // limit covers the whole body. A body shorter than its declared length is a connection error,
  // not a truncated success.
  const Case cases[] = {
      {"stalls after the headers", Delivery::StallAfterHeaders,
       q("İstek zaman aşımına uğradı. Sunucu yanıt vermiyor.")},
      {"trickles", Delivery::Trickle, q("İstek zaman aşımına uğradı. Sunucu yanıt vermiyor.")},
      {"shorter than declared", Delivery::ShortBody, q("Bağlantı hatası: Sunucu yanıtı yarıda kesildi.")},
  };
  QNetworkAccessManager network;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedHttpServer service;
    service.queue("/v1/hesap/giris", {200, body, {{"Content-Type", "application/json"}}, c.delivery});
    AccountClientService client(service.baseUrl(), &network);
    // A short limit, so the stall and trickle cases end quickly.
    client.setTimeLimitForTesting(std::chrono::milliseconds(400));
    try {
      const auto answer = test::runTask(client.login(q("a@b.c"), q("gs")));
      ADD_FAILURE() << "accepted " << answer.dump();
    } catch (const NetworkException& e) {
      EXPECT_EQ(e.message(), c.message);
      EXPECT_EQ(e.statusCode(), std::nullopt);
    }
  }
}

// Account answers are capped at 1 MiB, whether the size is declared or the body comes in chunks.
TEST(AccountClientTransportTest, AnswersAreCappedInSize) {
  using test::ScriptedHttpServer;
  using Delivery = ScriptedHttpServer::Delivery;
  // 1 MiB is 1048576 bytes.
  constexpr qsizetype kCap = qsizetype{1} << 20;
  struct Case {
    qsizetype size;
    Delivery delivery;
    bool accepted;
  };
  // Exactly the cap is accepted and one byte more is rejected, whether the length is declared up
  // front or the body arrives in chunks.
  const Case cases[] = {
      {kCap, Delivery::Whole, true},
      {kCap + 1, Delivery::Whole, false},
      {kCap, Delivery::Chunked, true},
      {kCap + 1, Delivery::Chunked, false},
  };
  QNetworkAccessManager network;
  ScriptedHttpServer service;
  // One server and client serve all cases, with a fresh answer queued each time.
  AccountClientService client(service.baseUrl(), &network);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.size) + (c.delivery == Delivery::Whole ? " declared" : " in chunks"));
    service.queue("/v1/hesap/giris", {200, jsonOfSize(c.size), {}, c.delivery});
    try {
      const auto answer = test::runTask(client.login(q("a@b.c"), q("gs")));
      EXPECT_TRUE(c.accepted);
      // The value length is size − 15, such as 1048561 for an answer of exactly 1 MiB.
      EXPECT_EQ(answer.at("hesap_id").get<std::string>().size(), static_cast<std::size_t>(c.size - 15));
    } catch (const AccountException& e) {
      EXPECT_FALSE(c.accepted) << e.message().toStdString();
      EXPECT_EQ(e.message(), q("Sunucu yanıtı çok büyük (en çok 1 MB kabul edilir)."));
      EXPECT_EQ(accountErrorText(e),
                q("İşlem sırasında bir hata oluştu: Sunucu yanıtı çok büyük (en çok 1 MB kabul edilir)."));
    }
  }
}

}  // namespace
}  // namespace plivan
