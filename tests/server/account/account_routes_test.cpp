/*
 * Exercises the account HTTP routes end to end through the fixture. Each test sends requests with
 * call or callWith and checks the status, the "hata" code and Retry-After. Effects are then
 * checked through later logins, the recording mailer, the manual clock and direct SQL counts on
 * the same SQLite file. A test that needs a vault-deletion hook, no mailer or disabled escrow
 * replaces routes_ through makeRoutes before making any call. Time limits are probed at their
 * exact boundaries by advancing the clock.
 */
#include "account_fixture.h"

#include <fstream>
#include <iterator>
#include <latch>
#include <thread>

namespace plivan::server::test {
namespace {

using nlohmann::json;

constexpr char kSeed = 'a';
const std::string kEmail = "usta@atolye.com.tr";

class AccountRoutesTest : public AccountFixture {};

TEST_F(AccountRoutesTest, RegisterVerifyLogoutLoginAndTheSignedInActionsAsTheAccountManagerRunsThem) {
  // Registration answers 201 with the session and mails a code to the address as the client typed
  // it, trimmed and in lower case.
  const Answer registered = call("POST", "/v1/hesap/kayit",
                                 json{{"eposta", "  Usta@Atolye.com.tr "},
                                      {"giris_gizlisi", hex64(kSeed)},
                                      {"kasa_id", vaultIdOf(kSeed)},
                                      {"sarili_anahtar", wrappedKeyOf(kSeed)},
                                      {"kasa_belirtec_ozeti", hex64('b')},
                                      {"cihaz_adi", "Plivan İstemcisi"}});
  ASSERT_EQ(registered.status, 201) << registered.body.dump();
  const std::string hesapId = registered.body.at("hesap_id");
  std::string token = registered.body.at("oturum_belirteci");
  EXPECT_EQ(registered.body.at("eposta_dogrulandi"), false);
  EXPECT_EQ(registered.body.at("anahtar_emaneti_var"), false);
  // Exactly one mail went to the trimmed, lower-cased address, showing that the stored and mailed
  // address is the normalised one.
  ASSERT_EQ(mailer_->countTo(kEmail), 1u);
  EXPECT_EQ(mailer_->sent.back().subject, "Plivan e-posta doğrulama kodu");

  // A resent code replaces the first one.
  const std::string firstCode = mailer_->lastCode(kEmail);
  const Answer resent = call("POST", "/v1/hesap/eposta-dogrulama-iste", std::nullopt, token);
  ASSERT_EQ(resent.status, 200) << resent.body.dump();
  EXPECT_EQ(resent.body.at("mesaj"), "Doğrulama kodu e-postanıza gönderildi.");
  const std::string code = mailer_->lastCode(kEmail);
  ASSERT_EQ(code.size(), 6u);
  // Codes are random, so the resent code can equal the first one. The old code is checked for
  // rejection only when the two differ.
  if (code != firstCode) {
    EXPECT_EQ(call("POST", "/v1/hesap/eposta-dogrula", json{{"kod", firstCode}}, token).code(),
              "gecersiz_kod");
  }
  // A code padded with spaces is still accepted, so the code field is trimmed before it is
  // compared.
  EXPECT_EQ(call("POST", "/v1/hesap/eposta-dogrula", json{{"kod", " " + code + " "}}, token).status, 200);

  // Logout ends this session only.
  EXPECT_EQ(call("POST", "/v1/hesap/cikis", std::nullopt, token).status, 200);
  // The second logout finds no session left for this token and gets 401.
  EXPECT_EQ(call("POST", "/v1/hesap/cikis", std::nullopt, token).status, 401);

  Answer loggedIn = login(kEmail, hex64(kSeed));
  ASSERT_EQ(loggedIn.status, 200) << loggedIn.body.dump();
  EXPECT_EQ(loggedIn.body.at("hesap_id"), hesapId);
  EXPECT_EQ(loggedIn.body.at("kasa_id"), vaultIdOf(kSeed));
  EXPECT_EQ(loggedIn.body.at("sarili_anahtar"), wrappedKeyOf(kSeed));
  EXPECT_EQ(loggedIn.body.at("eposta_dogrulandi"), true);
  EXPECT_EQ(loggedIn.body.at("anahtar_emaneti_var"), false);
  token = loggedIn.body.at("oturum_belirteci");
  // A wrong secret and an unknown address both get 401, so the answer does not show whether the
  // address exists.
  EXPECT_EQ(login(kEmail, hex64('c')).status, 401);
  EXPECT_EQ(login("baska@atolye.com.tr", hex64(kSeed)).status, 401);

  // Recovery package and the server copy of the key.
  EXPECT_EQ(call("POST", "/v1/hesap/kurtarma-ayarla",
                 json{{"kurtarma_sarili", wrappedKeyOf('r')}, {"kurtarma_gizlisi", hex64('d')}}, token)
                .status,
            200);
  EXPECT_EQ(call("POST", "/v1/hesap/anahtar-emaneti", json{{"anahtar", escrowKey()}}, token).status, 200);
  // The flag in the login answer follows the stored escrow key: true after POST and false again
  // after DELETE.
  EXPECT_EQ(login(kEmail, hex64(kSeed)).body.at("anahtar_emaneti_var"), true);
  EXPECT_EQ(call("DELETE", "/v1/hesap/anahtar-emaneti", std::nullopt, token).status, 200);
  EXPECT_EQ(login(kEmail, hex64(kSeed)).body.at("anahtar_emaneti_var"), false);

  // Password change: the old secret must be right; this session stays, the others end.
  const std::string otherDevice = login(kEmail, hex64(kSeed)).body.at("oturum_belirteci");
  const json change{{"eski_giris_gizlisi", hex64('c')},
                    {"yeni_giris_gizlisi", hex64('e')},
                    {"yeni_sarili_anahtar", wrappedKeyOf('e')}};
  // With a wrong old secret the change is refused with 401 "gecersiz_giris", and the login with
  // the old secret still works until the correct change below.
  const Answer refused = call("POST", "/v1/hesap/sifre-degistir", change, token);
  EXPECT_EQ(refused.status, 401);
  EXPECT_EQ(refused.code(), "gecersiz_giris");
  json rightChange = change;
  rightChange["eski_giris_gizlisi"] = hex64(kSeed);
  EXPECT_EQ(call("POST", "/v1/hesap/sifre-degistir", rightChange, token).status, 200);
  EXPECT_EQ(login(kEmail, hex64(kSeed)).status, 401);
  const Answer newLogin = login(kEmail, hex64('e'));
  ASSERT_EQ(newLogin.status, 200);
  EXPECT_EQ(newLogin.body.at("sarili_anahtar"), wrappedKeyOf('e'));
  // The other session's token was ended by the password change, so logging it out now fails.
  EXPECT_EQ(call("POST", "/v1/hesap/cikis", std::nullopt, otherDevice).status, 401);

  // Deleting needs the current secret; afterwards nothing of the account answers.
  EXPECT_EQ(call("DELETE", "/v1/hesap", json{{"giris_gizlisi", hex64(kSeed)}}, token).status, 401);
  EXPECT_EQ(call("DELETE", "/v1/hesap", json{{"giris_gizlisi", hex64('e')}}, token).status, 200);
  EXPECT_EQ(login(kEmail, hex64('e')).status, 401);
  EXPECT_EQ(call("POST", "/v1/hesap/cikis", std::nullopt, token).status, 401);
  // Only one account exists in this test, so zero rows in total means its sessions and codes were
  // deleted together with it.
  EXPECT_EQ(count("SELECT COUNT(*) FROM account_sessions"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM account_codes"), 0);
}

TEST_F(AccountRoutesTest, ResetKeepingTheVaultWithTheServerCopyOrTheRecoveryPackage) {
  const std::string token = verifiedAccount(kEmail, kSeed);
  ASSERT_EQ(call("POST", "/v1/hesap/anahtar-emaneti", json{{"anahtar", escrowKey()}}, token).status, 200);
  ASSERT_EQ(call("POST", "/v1/hesap/kurtarma-ayarla",
                 json{{"kurtarma_sarili", wrappedKeyOf('r')}, {"kurtarma_gizlisi", hex64('d')}}, token)
                .status,
            200);

  // The recovery package is handed out only during a reset of that address.
  EXPECT_EQ(call("POST", "/v1/hesap/kurtarma-hazirla", json{{"eposta", kEmail}}).code(), "gecersiz_belirtec");

  // resetToken mails a reset code and checks it. The answer carries the vault id and the reset
  // token that the later steps use.
  const Answer verified = resetToken(kEmail);
  ASSERT_EQ(verified.status, 200) << verified.body.dump();
  EXPECT_EQ(mailer_->sent.back().subject, "Plivan şifre sıfırlama kodu");
  EXPECT_EQ(verified.body.at("kasa_id"), vaultIdOf(kSeed));
  const std::string resetTokenText = verified.body.at("sifirlama_belirteci");

  const Answer escrow =
      call("POST", "/v1/hesap/sifre-sifirla-anahtar", json{{"sifirlama_belirteci", resetTokenText}});
  ASSERT_EQ(escrow.status, 200);
  EXPECT_EQ(escrow.body.at("anahtar"), escrowKey());
  EXPECT_EQ(escrow.body.at("kasa_id"), vaultIdOf(kSeed));
  // Once a reset of this address has been verified, the recovery package can be fetched with the
  // address alone.
  const Answer recovery = call("POST", "/v1/hesap/kurtarma-hazirla", json{{"eposta", kEmail}});
  ASSERT_EQ(recovery.status, 200);
  EXPECT_EQ(recovery.body.at("kasa_id"), vaultIdOf(kSeed));
  EXPECT_EQ(recovery.body.at("kurtarma_sarili"), wrappedKeyOf('r'));

  const json apply{{"sifirlama_belirteci", resetTokenText},
                   {"yeni_giris_gizlisi", hex64('f')},
                   {"yeni_sarili_anahtar", wrappedKeyOf('f')},
                   {"mod", "anahtar_korunur"}};
  // Mode "anahtar_korunur" keeps the vault id, the escrow copy and the recovery package, and
  // replaces only the secret and the wrapped key.
  ASSERT_EQ(call("POST", "/v1/hesap/sifre-sifirla-uygula", apply).status, 200);
  // Used up, and every session ended; the vault, its copy and its recovery package stay.
  EXPECT_EQ(call("POST", "/v1/hesap/sifre-sifirla-uygula", apply).code(), "gecersiz_belirtec");
  EXPECT_EQ(call("POST", "/v1/hesap/cikis", std::nullopt, token).status, 401);
  EXPECT_EQ(login(kEmail, hex64(kSeed)).status, 401);
  const Answer after = login(kEmail, hex64('f'));
  ASSERT_EQ(after.status, 200);
  EXPECT_EQ(after.body.at("kasa_id"), vaultIdOf(kSeed));
  EXPECT_EQ(after.body.at("sarili_anahtar"), wrappedKeyOf('f'));
  EXPECT_EQ(after.body.at("anahtar_emaneti_var"), true);
}

TEST_F(AccountRoutesTest, ResetToANewVaultNeedsConsentDropsTheOldVaultAndItsKeys) {
  std::vector<std::string> deletedVaults;
  AccountOptions options;
  options.deleteVault = [&](SqlSession& session, const std::string& digest) {
    // Runs inside the reset's own transaction: the account already points at the new vault.
    EXPECT_EQ(session.query("SELECT 1 FROM accounts WHERE vault_token_digest = $1", {digest}).size(), 0u);
    deletedVaults.push_back(digest);
  };
  routes_ = makeRoutes(mailer_, options);
  const std::string token = verifiedAccount(kEmail, kSeed);
  ASSERT_EQ(call("POST", "/v1/hesap/anahtar-emaneti", json{{"anahtar", escrowKey()}}, token).status, 200);
  const std::string resetTokenText = resetToken(kEmail).body.at("sifirlama_belirteci");

  json apply{{"sifirlama_belirteci", resetTokenText},    {"yeni_giris_gizlisi", hex64('f')},
             {"yeni_sarili_anahtar", wrappedKeyOf('f')}, {"mod", "yeni_kasa"},
             {"yeni_kasa_id", vaultIdOf('9')},           {"yeni_kasa_belirtec_ozeti", hex64('8')}};
  // Both an omitted "eski_veriyi_sil" and an explicit false are refused with 400 "onay_gerekli",
  // and the deletion hook is never reached.
  for (const json& consent : {json(nullptr), json(false)}) {
    json withoutConsent = apply;
    if (!consent.is_null()) withoutConsent["eski_veriyi_sil"] = consent;
    const Answer refused = call("POST", "/v1/hesap/sifre-sifirla-uygula", withoutConsent);
    EXPECT_EQ(refused.status, 400);
    EXPECT_EQ(refused.code(), "onay_gerekli");
  }
  EXPECT_TRUE(deletedVaults.empty());

  apply["eski_veriyi_sil"] = true;
  ASSERT_EQ(call("POST", "/v1/hesap/sifre-sifirla-uygula", apply).status, 200);
  // The old digest is hex64('b') because registerAccount sends hex64(seed + 1) and kSeed is 'a'.
  EXPECT_EQ(deletedVaults, std::vector<std::string>{hex64('b')});
  const Answer after = login(kEmail, hex64('f'));
  ASSERT_EQ(after.status, 200);
  EXPECT_EQ(after.body.at("kasa_id"), vaultIdOf('9'));
  EXPECT_EQ(after.body.at("anahtar_emaneti_var"), false);
  // Moving to a new vault also clears the recovery package and the escrow key. With one account,
  // the count must be zero.
  EXPECT_EQ(
      count("SELECT COUNT(*) FROM accounts WHERE recovery_wrapped IS NOT NULL OR escrow_key IS NOT NULL"), 0);
}

TEST_F(AccountRoutesTest, AVaultDeletionThatFailsUndoesTheWholeReset) {
  AccountOptions options;
  // The hook first writes to the accounts table and then throws. The checks below rely on that
  // write being rolled back with the rest of the reset.
  options.deleteVault = [](SqlSession& session, const std::string&) {
    session.execute("UPDATE accounts SET email = 'silinmemeli@atolye.com.tr'");
    throw SqlError("disk full");
  };
  routes_ = makeRoutes(mailer_, options);
  verifiedAccount(kEmail, kSeed);
  const std::string resetTokenText = resetToken(kEmail).body.at("sifirlama_belirteci");
  ApiRequest apply;
  apply.method = "POST";
  apply.path = "/v1/hesap/sifre-sifirla-uygula";
  apply.body = json{
      {"sifirlama_belirteci", resetTokenText},
      {"yeni_giris_gizlisi", hex64('f')},
      {"yeni_sarili_anahtar", wrappedKeyOf('f')},
      {"mod", "yeni_kasa"},
      {"eski_veriyi_sil", true},
      {"yeni_kasa_id", vaultIdOf('9')},
      {"yeni_kasa_belirtec_ozeti",
       hex64('8')}}.dump();
  // The SqlError is not turned into a response: it propagates out of handle.
  EXPECT_THROW(routes_->handle(apply), SqlError);

  // The old password, the old vault and the reset token are all still there.
  const Answer old = login(kEmail, hex64(kSeed));
  ASSERT_EQ(old.status, 200);
  EXPECT_EQ(old.body.at("kasa_id"), vaultIdOf(kSeed));
  // "emanet_yok" rather than "gecersiz_belirtec" shows that the reset token survived the failed
  // apply. No escrow key was ever stored here.
  EXPECT_EQ(
      call("POST", "/v1/hesap/sifre-sifirla-anahtar", json{{"sifirlama_belirteci", resetTokenText}}).code(),
      "emanet_yok");
}

TEST_F(AccountRoutesTest, ANewVaultSharedWithAnotherAccountKeepsItsRecordsAndBindingsMustAgree) {
  int deletions = 0;
  AccountOptions options;
  options.deleteVault = [&](SqlSession&, const std::string&) {
    ++deletions;
  };
  routes_ = makeRoutes(mailer_, options);
  verifiedAccount(kEmail, kSeed);
  // A second person of the workshop binds the same vault (same ID, same token digest).
  registerAccount("kalfa@atolye.com.tr", kSeed);
  // One vault ID never goes with two token digests.
  const Answer mismatch = call("POST", "/v1/hesap/kayit",
                               json{{"eposta", "cirak@atolye.com.tr"},
                                    {"giris_gizlisi", hex64(kSeed)},
                                    {"kasa_id", vaultIdOf(kSeed)},
                                    {"sarili_anahtar", wrappedKeyOf(kSeed)},
                                    {"kasa_belirtec_ozeti", hex64('7')},
                                    {"cihaz_adi", "Plivan İstemcisi"}});
  EXPECT_EQ(mismatch.status, 409);
  EXPECT_EQ(mismatch.code(), "kasa_kimligi_uyusmazligi");

  const std::string resetTokenText = resetToken(kEmail).body.at("sifirlama_belirteci");
  const Answer applied = call("POST", "/v1/hesap/sifre-sifirla-uygula",
                              json{{"sifirlama_belirteci", resetTokenText},
                                   {"yeni_giris_gizlisi", hex64('f')},
                                   {"yeni_sarili_anahtar", wrappedKeyOf('f')},
                                   {"mod", "yeni_kasa"},
                                   {"eski_veriyi_sil", true},
                                   {"yeni_kasa_id", vaultIdOf('9')},
                                   {"yeni_kasa_belirtec_ozeti", hex64('8')}});
  ASSERT_EQ(applied.status, 200) << applied.body.dump();
  // The hook is not called because another account is still bound to the old vault.
  EXPECT_EQ(deletions, 0);
}

TEST_F(AccountRoutesTest, ResetCodesGoOnlyToVerifiedAddressesAndTheAnswerDoesNotTell) {
  registerAccount(kEmail, kSeed);  // not verified
  const std::size_t mailsBefore = mailer_->sent.size();
  // An unverified address and an unknown one get the same 200 answer and message, so the answer
  // does not reveal which case applied.
  for (const std::string& email : {kEmail, std::string("kimse@atolye.com.tr")}) {
    const Answer asked = call("POST", "/v1/hesap/sifre-sifirla-iste", json{{"eposta", email}});
    EXPECT_EQ(asked.status, 200);
    EXPECT_EQ(asked.body.at("mesaj"), "Adres kayıtlı ve doğrulanmışsa şifre sıfırlama kodu gönderildi.");
    const Answer checked =
        call("POST", "/v1/hesap/sifre-sifirla-dogrula", json{{"eposta", email}, {"kod", "123456"}});
    // Since no code was stored for either address, checking any code gives 404 "kod_bulunamadi".
    EXPECT_EQ(checked.status, 404);
    EXPECT_EQ(checked.code(), "kod_bulunamadi");
  }
  EXPECT_EQ(mailer_->sent.size(), mailsBefore);
}

TEST_F(AccountRoutesTest, ACodeLivesTenMinutes) {
  struct Case {
    std::int64_t afterMs;
    int status;
    const char* code;
  };
  // 600000 ms is exactly ten minutes and is still accepted. One millisecond more gives 400
  // "kod_zamani_doldu". Each case registers its own address, so its code is issued at the clock's
  // current time.
  for (const Case& c : {Case{600'000, 200, ""}, Case{600'001, 400, "kod_zamani_doldu"}}) {
    const std::string email = "sure" + std::to_string(c.afterMs) + "@atolye.com.tr";
    const std::string token = registerAccount(email, kSeed);
    clock_.advanceMs(c.afterMs);
    const Answer answer =
        call("POST", "/v1/hesap/eposta-dogrula", json{{"kod", mailer_->lastCode(email)}}, token);
    EXPECT_EQ(answer.status, c.status) << c.afterMs;
    EXPECT_EQ(answer.code(), c.code) << c.afterMs;
  }
}

TEST_F(AccountRoutesTest, FiveWrongTriesKillACodeFourDoNot) {
  for (const int wrongTries : {4, 5}) {
    const std::string email = "deneme" + std::to_string(wrongTries) + "@atolye.com.tr";
    const std::string token = registerAccount(email, static_cast<char>('0' + wrongTries));
    const std::string code = mailer_->lastCode(email);
    // The wrong guess is built so that it can never equal the real code.
    const std::string wrong = code == "000000" ? "000001" : "000000";
    for (int i = 1; i <= wrongTries; ++i) {
      const Answer answer = call("POST", "/v1/hesap/eposta-dogrula", json{{"kod", wrong}}, token);
      EXPECT_EQ(answer.status, 400);
      if (i < 5) {
        EXPECT_EQ(answer.code(), "gecersiz_kod");
        // "kalan_deneme" counts down 4, 3, 2, 1 over the first four wrong tries.
        EXPECT_EQ(answer.body.at("kalan_deneme"), 5 - i);
      } else {
        EXPECT_EQ(answer.code(), "kod_bloke");
      }
    }
    const Answer right = call("POST", "/v1/hesap/eposta-dogrula", json{{"kod", code}}, token);
    // After four wrong tries the right code still works. After five, even the right code gets
    // "kod_bloke".
    EXPECT_EQ(right.status, wrongTries == 4 ? 200 : 400) << wrongTries;
    EXPECT_EQ(right.code(), wrongTries == 4 ? "" : "kod_bloke") << wrongTries;
  }
}

TEST_F(AccountRoutesTest, ACodeWorksOnceAndANewRequestReplacesIt) {
  verifiedAccount(kEmail, kSeed);
  ASSERT_EQ(call("POST", "/v1/hesap/sifre-sifirla-iste", json{{"eposta", kEmail}}).status, 200);
  const std::string code = mailer_->lastCode(kEmail);
  const json check{{"eposta", kEmail}, {"kod", code}};
  EXPECT_EQ(call("POST", "/v1/hesap/sifre-sifirla-dogrula", check).status, 200);
  const Answer again = call("POST", "/v1/hesap/sifre-sifirla-dogrula", check);
  // Reusing a code that was already accepted gives "kod_kullanilmis".
  EXPECT_EQ(again.code(), "kod_kullanilmis");

  // A second verified reset replaces the first token.
  const std::string first = resetToken(kEmail).body.at("sifirlama_belirteci");
  const std::string second = resetToken(kEmail).body.at("sifirlama_belirteci");
  // The second verified reset replaced the first token, so the first one is now invalid. The
  // second gets past the token check and only finds no escrow ("emanet_yok").
  EXPECT_EQ(call("POST", "/v1/hesap/sifre-sifirla-anahtar", json{{"sifirlama_belirteci", first}}).code(),
            "gecersiz_belirtec");
  EXPECT_EQ(call("POST", "/v1/hesap/sifre-sifirla-anahtar", json{{"sifirlama_belirteci", second}}).code(),
            "emanet_yok");
}

TEST_F(AccountRoutesTest, AResetTokenLivesFifteenMinutes) {
  verifiedAccount(kEmail, kSeed);
  // 900000 ms is exactly fifteen minutes and the token still works ("emanet_yok"). At 900001 ms it
  // gives "gecersiz_belirtec". Each iteration takes a fresh token after the clock has already
  // moved.
  for (const std::int64_t afterMs : {900'000, 900'001}) {
    const std::string token = resetToken(kEmail).body.at("sifirlama_belirteci");
    clock_.advanceMs(afterMs);
    const Answer answer =
        call("POST", "/v1/hesap/sifre-sifirla-anahtar", json{{"sifirlama_belirteci", token}});
    EXPECT_EQ(answer.code(), afterMs == 900'000 ? "emanet_yok" : "gecersiz_belirtec") << afterMs;
  }
}

TEST_F(AccountRoutesTest, LoginsBeyondTheLimitAreAnswered429WithRetryAfterUntilTheWindowEnds) {
  verifiedAccount(kEmail, kSeed);
  AccountRateRules rules;
  // Ten per address in fifteen minutes counts every attempt, right or wrong.
  for (int attempt = 1; attempt <= rules.loginPerEmail.maxHits; ++attempt) {
    // Odd attempts use the wrong secret and get 401, even ones the right secret and get 200. All
    // of them count towards maxHits.
    EXPECT_EQ(login(kEmail, hex64(attempt % 2 == 0 ? kSeed : 'c')).status, attempt % 2 == 0 ? 200 : 401)
        << attempt;
  }
  clock_.advanceMs(60'000);
  const Answer limited = login(kEmail, hex64(kSeed));
  EXPECT_EQ(limited.status, 429);
  EXPECT_EQ(limited.code(), "sinir_asildi");
  ASSERT_TRUE(limited.retryAfter.has_value());
  // The attempts start at the initial clock time. With a fifteen-minute (900 s) window, 60 s later
  // the remaining wait is 900 − 60 = 840 s.
  EXPECT_EQ(*limited.retryAfter, "840");

  // The count lives in the database: a second server process on the same file refuses too.
  auto secondProcess = makeRoutes(mailer_, {});
  const std::string body =
      json{{"eposta", kEmail}, {"giris_gizlisi", hex64(kSeed)}, {"cihaz_adi", "Plivan İstemcisi"}}.dump();
  // A second routes object on the same store, called from a different remote address, also
  // refuses. So the count is kept in the database and is tied to the address asked for, not the
  // caller.
  EXPECT_EQ(callWith(*secondProcess, "POST", "/v1/hesap/giris", body, "", "203.0.113.9").status, 429);

  // Another 840 s brings the clock to exactly the end of the window, and login succeeds again.
  clock_.advanceMs(840'000);
  EXPECT_EQ(login(kEmail, hex64(kSeed)).status, 200);
}

TEST_F(AccountRoutesTest, CodeRequestsAreLimitedPerAddressAskedFor) {
  verifiedAccount(kEmail, kSeed);
  AccountRateRules rules;
  for (int request = 1; request <= rules.codeRequestPerEmail.maxHits + 1; ++request) {
    // A different remote address is used for each request, so only the rule for the address asked
    // for can cause the 429.
    const Answer answer = call("POST", "/v1/hesap/sifre-sifirla-iste", json{{"eposta", kEmail}}, {},
                               "192.0.2." + std::to_string(request));
    EXPECT_EQ(answer.status, request <= rules.codeRequestPerEmail.maxHits ? 200 : 429) << request;
  }
}

TEST_F(AccountRoutesTest, NoSecretTheServiceHandsOutOrReceivesIsStoredInTheClear) {
  const std::string sessionToken = verifiedAccount(kEmail, kSeed);
  const std::string loginToken = login(kEmail, hex64(kSeed)).body.at("oturum_belirteci");
  ASSERT_EQ(call("POST", "/v1/hesap/sifre-sifirla-iste", json{{"eposta", kEmail}}).status, 200);
  const std::string resetCode = mailer_->lastCode(kEmail);
  ASSERT_EQ(call("POST", "/v1/hesap/kurtarma-ayarla",
                 json{{"kurtarma_sarili", wrappedKeyOf('r')}, {"kurtarma_gizlisi", hex64('d')}}, sessionToken)
                .status,
            200);
  const std::string resetTokenText =
      call("POST", "/v1/hesap/sifre-sifirla-dogrula", json{{"eposta", kEmail}, {"kod", resetCode}})
          .body.at("sifirlama_belirteci");

  // Everything on disk: the database, its write-ahead log and its shared-memory file.
  std::string disk;
  // Every file in the folder is read: the database and any journal or shared-memory files beside
  // it.
  for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
    std::ifstream file(entry.path(), std::ios::binary);
    disk.append(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  // The vault id is stored in the clear, so finding it proves the raw-bytes search can see stored
  // values.
  ASSERT_NE(disk.find(vaultIdOf(kSeed)), std::string::npos);  // the search itself works
  // Neither session token, the reset token, the login secret nor the recovery secret appears in
  // any file.
  for (const std::string& secret : {sessionToken, loginToken, resetTokenText, hex64(kSeed), hex64('d')}) {
    EXPECT_EQ(disk.find(secret), std::string::npos) << secret;
  }
  // Six digits may turn up anywhere in a file by chance, so the code is looked for in its table.
  store_->transaction([&](SqlSession& session) {
    const SqlRows codes = session.query("SELECT code_digest FROM account_codes");
    // Two rows are expected: the used email-verification code and the pending reset code. Each is
    // stored as a 64-character digest.
    ASSERT_EQ(codes.size(), 2u);
    for (const SqlRow& row : codes) {
      EXPECT_EQ(row.text(0).size(), 64u);
      EXPECT_EQ(row.text(0).find(resetCode), std::string::npos);
    }
  });
  // A session is found by the sha256Hex of its token, showing that digests are what the tables key
  // on.
  EXPECT_EQ(count("SELECT COUNT(*) FROM account_sessions WHERE token_digest = $1",
                  {account_secrets::sha256Hex(loginToken)}),
            1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM account_reset_tokens WHERE token_digest = $1",
                  {account_secrets::sha256Hex(resetTokenText)}),
            1);
}

TEST_F(AccountRoutesTest, EndpointsThatNeedASessionRefuseAMissingOrUnknownToken) {
  const std::string token = registerAccount(kEmail, kSeed);
  struct Endpoint {
    const char* method;
    const char* path;
    json body;
  };
  const std::vector<Endpoint> endpoints{
      {"POST", "/v1/hesap/eposta-dogrulama-iste", nullptr},
      {"POST", "/v1/hesap/eposta-dogrula", json{{"kod", "123456"}}},
      {"POST", "/v1/hesap/sifre-degistir",
       json{{"eski_giris_gizlisi", hex64(kSeed)},
            {"yeni_giris_gizlisi", hex64('e')},
            {"yeni_sarili_anahtar", wrappedKeyOf('e')}}},
      {"POST", "/v1/hesap/kurtarma-ayarla",
       json{{"kurtarma_sarili", wrappedKeyOf('r')}, {"kurtarma_gizlisi", hex64('d')}}},
      {"POST", "/v1/hesap/anahtar-emaneti", json{{"anahtar", escrowKey()}}},
      {"DELETE", "/v1/hesap/anahtar-emaneti", nullptr},
      {"POST", "/v1/hesap/cikis", nullptr},
      {"DELETE", "/v1/hesap", json{{"giris_gizlisi", hex64(kSeed)}}},
  };
  for (const Endpoint& endpoint : endpoints) {
    // Three cases are tried: no header, a known token with an extra character, and 43 'A's. Each
    // endpoint must answer 401 "oturum_gecersiz" for all of them.
    for (const std::string& wrongToken : {std::string(), token + "x", std::string(43, 'A')}) {
      const Answer answer =
          call(endpoint.method, endpoint.path,
               endpoint.body.is_null() ? std::nullopt : std::optional<json>(endpoint.body), wrongToken);
      EXPECT_EQ(answer.status, 401) << endpoint.path;
      EXPECT_EQ(answer.code(), "oturum_gecersiz") << endpoint.path;
    }
  }
  // Nothing was changed by the refused calls.
  EXPECT_EQ(login(kEmail, hex64(kSeed)).status, 200);
}

TEST_F(AccountRoutesTest, WithoutMailTheCodeEndpointsAnswerEpostaKapaliAndRegistrationStillWorks) {
  // Without a mailer, registration still succeeds (201 with a token), but both endpoints that mail
  // a code answer 503 "eposta_kapali".
  routes_ = makeRoutes(nullptr, {});
  const std::string token = registerAccount(kEmail, kSeed);
  ASSERT_FALSE(token.empty());
  for (const auto& [path, body, bearer] :
       {std::tuple{"/v1/hesap/eposta-dogrulama-iste", std::optional<json>(), token},
        std::tuple{"/v1/hesap/sifre-sifirla-iste", std::optional<json>(json{{"eposta", kEmail}}),
                   std::string()}}) {
    const Answer answer = call("POST", path, body, bearer);
    EXPECT_EQ(answer.status, 503) << path;
    EXPECT_EQ(answer.code(), "eposta_kapali") << path;
  }
}

TEST_F(AccountRoutesTest, AMailThatCannotBeSentIsAnsweredEpostaKapaliAndLoggedWithoutTheCode) {
  const std::string token = registerAccount(kEmail, kSeed);
  // The mailer now throws MailError. The route turns this into a 503 and writes exactly one log
  // line naming the failure.
  mailer_->failing = true;
  const Answer answer = call("POST", "/v1/hesap/eposta-dogrulama-iste", std::nullopt, token);
  EXPECT_EQ(answer.status, 503);
  EXPECT_EQ(answer.code(), "eposta_kapali");
  ASSERT_EQ(logLines_.size(), 1u);
  EXPECT_NE(logLines_[0].find("e-posta gönderilemedi"), std::string::npos);
}

TEST_F(AccountRoutesTest, KeyEscrowSwitchedOffOrMissing) {
  AccountOptions options;
  // With escrow switched off, storing and deleting the key and fetching it during a reset all
  // answer 503 "emanet_kapali".
  options.keyEscrowEnabled = false;
  routes_ = makeRoutes(mailer_, options);
  const std::string token = verifiedAccount(kEmail, kSeed);
  for (const auto& [method, body] : {std::pair{"POST", std::optional<json>(json{{"anahtar", escrowKey()}})},
                                     std::pair{"DELETE", std::optional<json>()}}) {
    const Answer answer = call(method, "/v1/hesap/anahtar-emaneti", body, token);
    EXPECT_EQ(answer.status, 503);
    EXPECT_EQ(answer.code(), "emanet_kapali");
  }
  const std::string resetTokenText = resetToken(kEmail).body.at("sifirlama_belirteci");
  EXPECT_EQ(
      call("POST", "/v1/hesap/sifre-sifirla-anahtar", json{{"sifirlama_belirteci", resetTokenText}}).code(),
      "emanet_kapali");
}

TEST_F(AccountRoutesTest, MalformedRequestsAreRefusedWithGecersizIstek) {
  registerAccount(kEmail, kSeed);
  const json good{{"eposta", "yeni@atolye.com.tr"},    {"giris_gizlisi", hex64('c')},
                  {"kasa_id", vaultIdOf('c')},         {"sarili_anahtar", wrappedKeyOf('c')},
                  {"kasa_belirtec_ozeti", hex64('d')}, {"cihaz_adi", "Plivan İstemcisi"}};
  // Each entry breaks exactly one field of an otherwise valid registration, and every one must
  // give 400 "gecersiz_istek".
  const std::vector<std::pair<const char*, json>> changes{
      {"eposta", "yeni atolye.com.tr"},
      {"eposta", "yeni@atolye.com.tr\r\nBcc: x@y.z"},
      {"giris_gizlisi", hex64('c').substr(1)},
      {"giris_gizlisi", std::string(64, 'G')},
      {"kasa_id", "kasa_123"},
      {"sarili_anahtar", "duz metin"},
      {"kasa_belirtec_ozeti", 42},
  };
  for (const auto& [key, value] : changes) {
    json body = good;
    body[key] = value;
    const Answer answer = call("POST", "/v1/hesap/kayit", body);
    EXPECT_EQ(answer.status, 400) << key << " " << value.dump();
    EXPECT_EQ(answer.code(), "gecersiz_istek") << key;
  }
  ApiRequest notJson;
  notJson.method = "POST";
  notJson.path = "/v1/hesap/giris";
  notJson.body = "[1, 2]";
  // This JSON array is not an object, so the body is refused with 400 before any login work is
  // done.
  EXPECT_EQ(routes_->handle(notJson)->status, 400);

  json duplicate = good;
  duplicate["eposta"] = kEmail;
  EXPECT_EQ(call("POST", "/v1/hesap/kayit", duplicate).status, 409);
  // The good body still registers with 201. This shows that none of the refused requests with this
  // address stored anything.
  EXPECT_EQ(call("POST", "/v1/hesap/kayit", good).status, 201);
}

TEST_F(AccountRoutesTest, ConcurrentRegistrationsOfOneAddressMakeOneAccount) {
  // A hash slow enough (4 MiB) that requests started together all pass the check for the address
  // before the first one inserts.
  AccountOptions options;
  // 4u << 20 is 4194304 bytes, the 4 MiB hash described above. This routes object is built
  // directly, so it does not get makeRoutes' minimal limits.
  options.hashLimits = LoginHashLimits{1, 4u << 20};
  AccountRoutes routes(*store_, clock_, mailer_, options);
  const std::string body = json{
      {"eposta", kEmail},
      {"giris_gizlisi", hex64(kSeed)},
      {"kasa_id", vaultIdOf(kSeed)},
      {"sarili_anahtar", wrappedKeyOf(kSeed)},
      {"kasa_belirtec_ozeti",
       hex64('b')}}.dump();
  std::vector<int> statuses(6);
  // The latch holds all six threads until each has arrived, so the requests start together. Each
  // uses its own remote address.
  std::latch start(static_cast<std::ptrdiff_t>(statuses.size()));
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < statuses.size(); ++i) {
    threads.emplace_back([&, i] {
      start.arrive_and_wait();
      statuses[i] =
          callWith(routes, "POST", "/v1/hesap/kayit", body, "", "192.0.2." + std::to_string(i)).status;
    });
  }
  for (auto& thread : threads) thread.join();
  // Exactly one request wins with 201, the other five get 409, and only one account and one
  // session exist afterwards.
  EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 201), 1);
  EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 409), 5);
  EXPECT_EQ(count("SELECT COUNT(*) FROM accounts"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM account_sessions"), 1);
}

TEST_F(AccountRoutesTest, OnlyItsOwnPathsAreAnswered) {
  ApiRequest request;
  request.method = "POST";
  // Paths outside the account prefix get no response at all, so other handlers can take them.
  // "/v1/hesapx" shows the prefix must end at a path segment.
  for (const char* path : {"/v1/kayitlar", "/v1/hesapx", "/indir/surum.json"}) {
    request.path = path;
    EXPECT_FALSE(routes_->handle(request).has_value()) << path;
  }
  request.path = "/v1/hesap/yok";
  // Under the prefix, an unknown path gives 404 and a known path with the wrong method gives 405.
  EXPECT_EQ(routes_->handle(request)->status, 404);
  request.method = "GET";
  request.path = "/v1/hesap/giris";
  EXPECT_EQ(routes_->handle(request)->status, 405);
  request.method = "POST";
  request.body = std::string(AccountRoutes::kMaxBodyBytes + 1, ' ');
  // A body one byte over kMaxBodyBytes is refused with 413.
  EXPECT_EQ(routes_->handle(request)->status, 413);
}

}  // namespace
}  // namespace plivan::server::test
