/*
 * Serves the account API under /v1/hesap: registration, login, e-mail verification, the password
 * reset steps, password change, the recovery package, the escrowed vault key, logout and account
 * deletion. handle matches the path and method, checks the body size and hands an
 * AccountRequestReader to one handler. Handlers work in short transactions through decide and
 * conclude, whose refusals still commit rate hits and counted code tries. The slow login hash runs
 * between two transactions, and the second one checks again what the first one found. Session
 * tokens, reset tokens and codes are stored only as SHA-256 digests; the plain value goes to the
 * client or by mail once.
 */
#include "server/account/account_routes.h"

#include "server/account/account_request_reader.h"
#include "server/account/account_schema.h"

#include <sodium.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <iostream>
#include <utility>

namespace plivan::server {

namespace {

using Json = nlohmann::json;
namespace secrets = account_secrets;

// Both purposes share account_codes and enter codeDigest, so a code issued for e-mail verification
// can never be consumed as a reset code, nor the reverse.
const char* const kPurposeEmail = "eposta";
const char* const kPurposeReset = "sifre";

ApiResponse ok(const Json& body = Json::object()) {
  return ApiResponse::json(200, body);
}

ApiResponse invalidRequest(const std::string& message) {
  return ApiResponse::error(400, "gecersiz_istek", message);
}

// The same number goes into the message and the Retry-After header; a wait of 30 gives
// "Retry-After: 30" and "… 30 saniye bekleyin."
ApiResponse tooManyRequests(std::int64_t retryAfterSeconds) {
  const std::string seconds = std::to_string(retryAfterSeconds);
  ApiResponse response = ApiResponse::error(
      429, "sinir_asildi", "Çok fazla istek yapıldı. Lütfen " + seconds + " saniye bekleyin.");
  response.headers.emplace_back("Retry-After", seconds);
  return response;
}

ApiResponse badSession() {
  return ApiResponse::error(401, "oturum_gecersiz",
                            "Oturum geçersiz veya kapanmış. Lütfen yeniden giriş yapın.");
}

// Used for an unknown address, a wrong secret and a password changed between two transactions
// alike, so the answer does not tell which happened.
ApiResponse badLogin() {
  return ApiResponse::error(401, "gecersiz_giris", "E-posta veya şifre hatalı.");
}

// Also answers prepareRecovery when the account has no live reset token, so an unknown address and
// an unproved one look the same.
ApiResponse badResetToken() {
  return ApiResponse::error(401, "gecersiz_belirtec", "Sıfırlama belirteci geçersiz veya süresi dolmuş.");
}

ApiResponse mailClosed() {
  return ApiResponse::error(503, "eposta_kapali", "E-posta servisi şu anda kullanılamıyor.");
}

ApiResponse escrowClosed() {
  return ApiResponse::error(503, "emanet_kapali", "Bu sunucu anahtar emaneti tutmuyor.");
}

ApiResponse emailInUse() {
  return ApiResponse::error(409, "eposta_kullanimda", "Bu e-posta adresiyle kayıtlı bir hesap var.");
}

ApiResponse vaultMismatch() {
  return ApiResponse::error(409, "kasa_kimligi_uyusmazligi",
                            "Kasa kimliği, kayıtlı kasanın belirteciyle uyuşmuyor.");
}

// The answer of one step of a request, or none when the request goes on to the next step.
using Answer = std::optional<ApiResponse>;

// Runs one step in a transaction that commits whatever it answers, so counted tries and rate hits
// stay when the request is refused.
Answer decide(SqlStore& store, const std::function<Answer(SqlSession&)>& step) {
  // The step runs inside the transaction callback; its answer is kept in result and read after the
  // transaction ends.
  Answer result;
  store.transaction([&](SqlSession& session) { result = step(session); });
  return result;
}

// The same for a last step, which always answers.
ApiResponse conclude(SqlStore& store, const std::function<Answer(SqlSession&)>& step) {
  // Precondition: the step must answer on every path, since an empty Answer here is dereferenced.
  return std::move(*decide(store, step));
}

// Field order follows kAccountColumns; the two optional fields are the nullable columns.
struct AccountRow {
  std::string id;
  std::string email;
  std::string loginHash;
  std::string vaultId;
  std::string vaultTokenDigest;
  std::string wrappedKey;
  std::optional<std::string> recoveryWrapped;
  std::optional<std::string> escrowKey;
  bool emailVerified = false;
};

// readAccount reads these by position 0 to 8, so the order here and there must change together.
const char* const kAccountColumns =
    "id, email, login_hash, vault_id, vault_token_digest, wrapped_key, recovery_wrapped, escrow_key, "
    "email_verified";

std::optional<std::string> optionalText(const SqlRow& row, std::size_t column) {
  if (row.isNull(column)) return std::nullopt;
  return row.text(column);
}

// Only the first row is read; email_verified is stored as an integer and any nonzero value reads
// as true.
std::optional<AccountRow> readAccount(const SqlRows& rows) {
  if (rows.empty()) return std::nullopt;
  const SqlRow& row = rows.front();
  return AccountRow{row.text(0), row.text(1),          row.text(2),          row.text(3),        row.text(4),
                    row.text(5), optionalText(row, 6), optionalText(row, 7), row.integer(8) != 0};
}

std::optional<AccountRow> accountByEmail(SqlSession& session, const std::string& email) {
  return readAccount(
      session.query(std::string("SELECT ") + kAccountColumns + " FROM accounts WHERE email = $1", {email}));
}

std::optional<AccountRow> accountById(SqlSession& session, const std::string& id) {
  return readAccount(
      session.query(std::string("SELECT ") + kAccountColumns + " FROM accounts WHERE id = $1", {id}));
}

struct SignedIn {
  AccountRow account;
  std::string tokenDigest;
};

// A token over 256 characters is refused before hashing. The lookup goes by digest, and a session
// whose account row is gone counts as signed out.
std::optional<SignedIn> signedIn(SqlSession& session, const ApiRequest& request) {
  const auto token = request.bearerToken();
  if (!token || token->size() > 256) return std::nullopt;
  const std::string digest = secrets::sha256Hex(*token);
  const SqlRows rows =
      session.query("SELECT account_id FROM account_sessions WHERE token_digest = $1", {digest});
  if (rows.empty()) return std::nullopt;
  auto account = accountById(session, rows[0].text(0));
  if (!account) return std::nullopt;
  return SignedIn{std::move(*account), digest};
}

// A new session; the token goes to the client once and only its digest stays.
std::string openSession(SqlSession& session, const std::string& accountId, std::int64_t nowMs) {
  const std::string token = secrets::randomToken();
  session.execute("INSERT INTO account_sessions (token_digest, account_id, created_ms) VALUES ($1, $2, $3)",
                  {secrets::sha256Hex(token), accountId, nowMs});
  return token;
}

// The digest binds the code to its account and purpose, so equal codes of two accounts differ.
std::string codeDigest(const std::string& accountId, const std::string& purpose, const std::string& code) {
  return secrets::sha256Hex(accountId + ":" + purpose + ":" + code);
}

// Replaces the account's code of this purpose (a new code restarts the tries) and returns it.
std::string issueCode(SqlSession& session, const std::string& accountId, const char* purpose,
                      std::int64_t nowMs) {
  // Deleting first keeps at most one code per account and purpose, so consumeCode reads a single
  // row.
  const std::string code = secrets::sixDigitCode();
  session.execute("DELETE FROM account_codes WHERE account_id = $1 AND purpose = $2", {accountId, purpose});
  session.execute(
      "INSERT INTO account_codes (account_id, purpose, code_digest, expires_ms, wrong_tries, used) "
      "VALUES ($1, $2, $3, $4, 0, 0)",
      {accountId, purpose, codeDigest(accountId, purpose, code), nowMs + AccountRoutes::kCodeLifetimeMs});
  return code;
}

// Checks a typed code. Absent when it was right (it is then used up); otherwise the answer. A wrong
// code counts a try, and the fifth wrong try kills the code.
std::optional<ApiResponse> consumeCode(SqlSession& session, const std::string& accountId, const char* purpose,
                                       const std::string& code, std::int64_t nowMs) {
  // The checks run in a fixed order: no code, already used, blocked, expired, then the digest. A
  // used code therefore answers "used" even after it expired, and a blocked one answers "blocked"
  // before "expired".
  const SqlRows rows = session.query(
      "SELECT code_digest, expires_ms, wrong_tries, used FROM account_codes "
      "WHERE account_id = $1 AND purpose = $2",
      {accountId, purpose});
  if (rows.empty()) {
    return ApiResponse::error(404, "kod_bulunamadi",
                              "Geçerli bir kod bulunamadı. Lütfen yeni bir kod isteyin.");
  }
  const SqlRow& row = rows[0];
  if (row.integer(3) != 0) {
    return ApiResponse::error(400, "kod_kullanilmis",
                              "Bu kod daha önce kullanılmış. Lütfen yeni bir kod isteyin.");
  }
  const std::int64_t wrongTries = row.integer(2);
  const auto blocked = [] {
    return ApiResponse::error(
        400, "kod_bloke", "Çok fazla hatalı deneme nedeniyle kod iptal edildi. Lütfen yeni bir kod isteyin.");
  };
  // The limit is checked before the expiry and before any comparison, so a blocked code never
  // matches again even when the right code is typed.
  if (wrongTries >= AccountRoutes::kCodeMaxWrongTries) return blocked();
  if (nowMs > row.integer(1)) {
    return ApiResponse::error(400, "kod_zamani_doldu",
                              "Kodun 10 dakikalık süresi dolmuş. Lütfen yeni bir kod isteyin.");
  }
  // The stored digest is compared with the digest of the typed code; the code itself is never
  // stored.
  if (!secrets::equalSecrets(row.text(0), codeDigest(accountId, purpose, code))) {
    // This increment is kept although the step refuses, because decide commits whatever the step
    // answers.
    session.execute(
        "UPDATE account_codes SET wrong_tries = wrong_tries + 1 WHERE account_id = $1 AND purpose = $2",
        {accountId, purpose});
    // With a limit of 5 and 3 stored tries, a wrong code stores 4 and answers kalan_deneme 1; with
    // 4 stored it stores 5 and answers as blocked.
    const std::int64_t left = AccountRoutes::kCodeMaxWrongTries - (wrongTries + 1);
    if (left <= 0) return blocked();
    return ApiResponse::json(
        400, Json{{"hata", "gecersiz_kod"}, {"mesaj", "Girilen kod hatalı."}, {"kalan_deneme", left}});
  }
  // The row is marked rather than deleted so a repeat answers "used" until purgeOld removes it a
  // day after expiry.
  session.execute("UPDATE account_codes SET used = 1 WHERE account_id = $1 AND purpose = $2",
                  {accountId, purpose});
  return std::nullopt;
}

// The account of a live reset token, if any.
std::optional<std::string> resetTokenAccount(SqlSession& session, const std::string& token,
                                             std::int64_t nowMs) {
  // A token at exactly its expiry millisecond still counts, because the comparison is >=.
  const SqlRows rows = session.query(
      "SELECT account_id FROM account_reset_tokens WHERE token_digest = $1 AND expires_ms >= $2",
      {secrets::sha256Hex(token), nowMs});
  if (rows.empty()) return std::nullopt;
  return rows[0].text(0);
}

// A vault ID and its token digest both follow from one master key, so across all accounts one ID
// never goes with two digests (nor one digest with two IDs).
bool vaultBindingConflicts(SqlSession& session, const std::string& vaultId, const std::string& tokenDigest,
                           const std::string& exceptAccountId) {
  // Registration passes "" as exceptAccountId, which excludes no row since account ids begin with
  // "hesap_". A reset passes the account's own id so its current binding is not counted against
  // itself.
  return !session
              .query(
                  "SELECT 1 FROM accounts WHERE id <> $3 AND ((vault_id = $1 AND vault_token_digest <> $2) "
                  "OR (vault_token_digest = $2 AND vault_id <> $1)) LIMIT 1",
                  {vaultId, tokenDigest, exceptAccountId})
              .empty();
}

// Removes what no longer counts: ended rate windows, reset tokens past their life, and codes a day
// after they expired (until then they still answer "used" or "expired").
void purgeOld(SqlSession& session, std::int64_t nowMs) {
  RateLimiter::purgeEnded(session, nowMs);
  session.execute("DELETE FROM account_reset_tokens WHERE expires_ms < $1", {nowMs});
  // 24 * 60 * 60'000 is 86,400,000 ms, so a code expiring at T is deleted by the first sweep after
  // T plus one day.
  session.execute("DELETE FROM account_codes WHERE expires_ms < $1", {nowMs - 24 * 60 * 60'000});
}

// Counts the request in every bucket; the answer names the longest wait of the buckets over limit.
std::optional<ApiResponse> overLimit(SqlSession& session,
                                     std::initializer_list<std::pair<std::string, RateRule>> buckets,
                                     std::int64_t nowMs) {
  // Now and then, and without any counter in memory, the tables are swept.
  if (randombytes_uniform(128) == 0) purgeOld(session, nowMs);
  // Every bucket is hit even after an earlier one is over its limit, so each count grows. If two
  // buckets answer 10 and 40 seconds, the answer asks for 40.
  std::optional<std::int64_t> wait;
  for (const auto& [bucket, rule] : buckets) {
    if (const auto seconds = RateLimiter::hit(session, bucket, rule, nowMs)) {
      wait = std::max(wait.value_or(0), *seconds);
    }
  }
  if (wait) return tooManyRequests(*wait);
  return std::nullopt;
}

// The three steps after a reset code (escrowed key, recovery package, new password) share one
// count per caller address.
Answer resetStepOverLimit(SqlSession& session, const ApiRequest& request, const AccountRateRules& rates,
                          std::int64_t nowMs) {
  // The bucket key holds only the caller's address, so the escrow, recovery and apply steps draw
  // on one shared count.
  return overLimit(session, {{"sifirla:adres:" + request.remoteAddress, rates.resetPerAddress}}, nowMs);
}

// Proves a signed-in user's password again (change password, delete account). Checked in this
// order: the session, a well-formed request, the account's tries, then the secret, whose slow hash
// runs outside any transaction. Sets user when signed in.
Answer provePassword(SqlStore& store, const LoginSecretHasher& hasher, const ApiRequest& request,
                     const AccountRequestReader& in, const std::string& secret, const RateRule& rule,
                     std::int64_t nowMs, std::optional<SignedIn>& user) {
  // The session is checked before the body, so a signed-out caller gets 401 even with a malformed
  // request. Tries are counted per account, which stops guessing the password from several
  // addresses.
  if (auto refused = decide(store, [&](SqlSession& session) -> Answer {
        user = signedIn(session, request);
        if (!user) return badSession();
        if (!in.ok()) return invalidRequest(in.error());
        return overLimit(session, {{"gizli:hesap:" + user->account.id, rule}}, nowMs);
      })) {
    return refused;
  }
  // user is set at this point, because decide answered nothing only after signedIn succeeded.
  if (!hasher.verify(user->account.loginHash, secret)) return badLogin();
  return std::nullopt;
}

// The last step after provePassword: runs while the same user is still signed in and the password is
// still the one the secret was checked against.
ApiResponse concludeProved(SqlStore& store, const ApiRequest& request, const SignedIn& proved,
                           const std::function<void(SqlSession&, const SignedIn&)>& work) {
  // The session is looked up again inside this transaction. If the login hash changed since it was
  // verified, for example by a parallel change, the work is refused.
  return conclude(store, [&](SqlSession& session) -> Answer {
    const auto current = signedIn(session, request);
    if (!current) return badSession();
    if (current->account.loginHash != proved.account.loginHash) return badLogin();
    work(session, *current);
    return ok();
  });
}

// anahtar_emaneti_var is true only when the escrow_key column is not null.
Json profileAnswer(const AccountRow& account, const std::string& sessionToken) {
  return Json{{"hesap_id", account.id},
              {"oturum_belirteci", sessionToken},
              {"eposta_dogrulandi", account.emailVerified},
              {"anahtar_emaneti_var", account.escrowKey.has_value()}};
}

}  // namespace

// hasher_ is built from the member options_, because the parameter has been moved from. This
// relies on options_ being declared before hasher_.
AccountRoutes::AccountRoutes(SqlStore& store, const ServerClock& clock, std::shared_ptr<Mailer> mailer,
                             AccountOptions options)
    : store_(store),
      clock_(clock),
      mailer_(std::move(mailer)),
      options_(std::move(options)),
      hasher_(options_.hashLimits) {
  // The account tables are migrated at construction, before any request reaches a handler.
  store_.migrate("account", accountMigrations());
}

std::optional<ApiResponse> AccountRoutes::handle(const ApiRequest& request) {
  static const std::string kRoot = "/v1/hesap";
  // "/v1/hesap" and anything under "/v1/hesap/" are claimed; "/v1/hesapx" returns nothing and is
  // left to other routes.
  if (request.path != kRoot && request.path.rfind(kRoot + "/", 0) != 0) return std::nullopt;

  using Handler = ApiResponse (AccountRoutes::*)(const ApiRequest&, AccountRequestReader&);
  struct Route {
    const char* method;
    const char* path;
    Handler handler;
  };
  static const Route kRoutes[] = {
      {"POST", "/v1/hesap/kayit", &AccountRoutes::registerAccount},
      {"POST", "/v1/hesap/giris", &AccountRoutes::login},
      {"POST", "/v1/hesap/eposta-dogrulama-iste", &AccountRoutes::requestEmailVerification},
      {"POST", "/v1/hesap/eposta-dogrula", &AccountRoutes::verifyEmail},
      {"POST", "/v1/hesap/sifre-sifirla-iste", &AccountRoutes::requestPasswordReset},
      {"POST", "/v1/hesap/sifre-sifirla-dogrula", &AccountRoutes::verifyPasswordResetCode},
      {"POST", "/v1/hesap/sifre-sifirla-anahtar", &AccountRoutes::keyEscrowForReset},
      {"POST", "/v1/hesap/kurtarma-hazirla", &AccountRoutes::prepareRecovery},
      {"POST", "/v1/hesap/sifre-sifirla-uygula", &AccountRoutes::applyPasswordReset},
      {"POST", "/v1/hesap/sifre-degistir", &AccountRoutes::changePassword},
      {"POST", "/v1/hesap/kurtarma-ayarla", &AccountRoutes::setRecovery},
      {"POST", "/v1/hesap/anahtar-emaneti", &AccountRoutes::uploadKeyEscrow},
      {"DELETE", "/v1/hesap/anahtar-emaneti", &AccountRoutes::deleteKeyEscrow},
      {"POST", "/v1/hesap/cikis", &AccountRoutes::logout},
      {"DELETE", "/v1/hesap", &AccountRoutes::deleteAccount},
  };

  // A path that matches with the wrong method answers 405 rather than 404. For example, GET
  // /v1/hesap/anahtar-emaneti is refused with 405 because POST and DELETE exist for it.
  bool knownPath = false;
  for (const Route& route : kRoutes) {
    if (request.path != route.path) continue;
    knownPath = true;
    if (request.method != route.method) continue;
    // The size is checked before parsing, so an oversized body is never parsed.
    if (request.body.size() > kMaxBodyBytes) {
      return ApiResponse::error(413, "gecersiz_istek", "İstek gövdesi çok büyük.");
    }
    auto in = AccountRequestReader::parse(request.body);
    // Parse refuses anything but a JSON object or an empty body, so no handler sees an array or a
    // scalar.
    if (!in) return invalidRequest("İstek gövdesi bir JSON nesnesi olmalıdır.");
    return (this->*route.handler)(request, *in);
  }
  if (knownPath) return ApiResponse::error(405, "gecersiz_istek", "Bu yol bu yöntemi kabul etmiyor.");
  return ApiResponse::error(404, "bulunamadi", "Böyle bir hesap işlemi yok.");
}

// All fields are read before one ok() check. The first transaction counts the address, rejects a
// taken address or a conflicting vault binding, and lets a refused request skip the slow hash.
ApiResponse AccountRoutes::registerAccount(const ApiRequest& request, AccountRequestReader& in) {
  const std::string email = in.email("eposta");
  const std::string loginSecret = in.hex64("giris_gizlisi");
  const std::string vaultId = in.vaultId("kasa_id");
  const std::string wrappedKey = in.wrappedKey("sarili_anahtar");
  const std::string tokenDigest = in.hex64("kasa_belirtec_ozeti");
  // Sent only by other clients; kept when it is well formed.
  const std::optional<std::string> recoveryWrapped = in.optionalWrappedKey("kurtarma_sarili");
  if (!in.ok()) return invalidRequest(in.error());
  const std::int64_t now = clock_.nowMs();

  if (auto refused = decide(store_, [&](SqlSession& session) -> Answer {
        if (auto limited = overLimit(
                session, {{"kayit:adres:" + request.remoteAddress, options_.rates.registerPerAddress}},
                now)) {
          return limited;
        }
        // This saves the hash for a taken address; the insert below still guards against a
        // registration racing this one.
        if (accountByEmail(session, email)) return emailInUse();
        if (vaultBindingConflicts(session, vaultId, tokenDigest, "")) return vaultMismatch();
        return std::nullopt;
      })) {
    return std::move(*refused);
  }

  // The slow hash runs outside any transaction, so other requests are not held up by it.
  const std::string loginHash = hasher_.hash(loginSecret);
  AccountRow account;
  std::string sessionToken;
  std::string code;
  if (auto refused = decide(store_, [&](SqlSession& session) -> Answer {
        // Checked again because another account may have bound this vault between the two
        // transactions.
        if (vaultBindingConflicts(session, vaultId, tokenDigest, "")) return vaultMismatch();
        account = AccountRow{"hesap_" + secrets::randomHex16(),
                             email,
                             loginHash,
                             vaultId,
                             tokenDigest,
                             wrappedKey,
                             recoveryWrapped,
                             std::nullopt,
                             false};
        // A request for the same address may have passed the check above meanwhile; the conflict
        // clause lets the transaction go on (PostgreSQL would end it at a failed insert).
        const std::int64_t inserted = session.execute(
            "INSERT INTO accounts (id, email, login_hash, vault_id, vault_token_digest, wrapped_key, "
            "recovery_wrapped, email_verified, created_ms) VALUES ($1, $2, $3, $4, $5, $6, $7, 0, $8) "
            "ON CONFLICT (email) DO NOTHING",
            {account.id, email, loginHash, vaultId, tokenDigest, wrappedKey,
             recoveryWrapped ? SqlValue(*recoveryWrapped) : SqlValue(std::monostate{}), now});
        // No row inserted means another account took the address after the first check.
        if (inserted == 0) return emailInUse();
        sessionToken = openSession(session, account.id, now);
        code = issueCode(session, account.id, kPurposeEmail, now);
        return std::nullopt;
      })) {
    return std::move(*refused);
  }

  // Without mail the account still exists; the address waits for a new code or the operator.
  if (mailer_) sendMail(verificationCodeMail(email, code));
  // The register answer omits kasa_id and sarili_anahtar, which the client has just sent.
  return ApiResponse::json(201, profileAnswer(account, sessionToken));
}

// Tries are counted per address asked for and per caller address before the account is looked up,
// so unknown addresses also use up the limit.
ApiResponse AccountRoutes::login(const ApiRequest& request, AccountRequestReader& in) {
  const std::string email = in.email("eposta");
  const std::string loginSecret = in.hex64("giris_gizlisi");
  if (!in.ok()) return invalidRequest(in.error());
  const std::int64_t now = clock_.nowMs();

  std::optional<AccountRow> account;
  if (auto refused = decide(store_, [&](SqlSession& session) -> Answer {
        if (auto limited =
                overLimit(session,
                          {{"giris:eposta:" + email, options_.rates.loginPerEmail},
                           {"giris:adres:" + request.remoteAddress, options_.rates.loginPerAddress}},
                          now)) {
          return limited;
        }
        account = accountByEmail(session, email);
        return std::nullopt;
      })) {
    return std::move(*refused);
  }
  // A missing account still goes through the hasher's verifyDummy and ends with the same badLogin
  // as a wrong secret.
  if (!account) {
    hasher_.verifyDummy(loginSecret);
    return badLogin();
  }
  if (!hasher_.verify(account->loginHash, loginSecret)) return badLogin();
  // A new hash for outdated parameters is computed here, outside the transaction, and stored below
  // only if the hash it replaces is unchanged.
  const std::optional<std::string> rehashed =
      hasher_.needsRehash(account->loginHash) ? std::optional(hasher_.hash(loginSecret)) : std::nullopt;

  std::string sessionToken;
  if (auto refused = decide(store_, [&](SqlSession& session) -> Answer {
        // The secret was checked against this hash; a password changed meanwhile voids the check.
        const auto current = accountById(session, account->id);
        if (!current || current->loginHash != account->loginHash) return badLogin();
        account = current;
        if (rehashed) {
          session.execute("UPDATE accounts SET login_hash = $2 WHERE id = $1", {account->id, *rehashed});
        }
        sessionToken = openSession(session, account->id, now);
        return std::nullopt;
      })) {
    return std::move(*refused);
  }

  // Login adds the vault ID and the wrapped key, which a new device needs to open the vault.
  Json answer = profileAnswer(*account, sessionToken);
  answer["kasa_id"] = account->vaultId;
  answer["sarili_anahtar"] = account->wrappedKey;
  return ok(answer);
}

// The body is not read. An already verified address answers 200 before the mailer and rate checks,
// so it sends no mail and uses no count.
ApiResponse AccountRoutes::requestEmailVerification(const ApiRequest& request, AccountRequestReader&) {
  const std::int64_t now = clock_.nowMs();
  std::string email;
  std::string code;
  if (auto refused = decide(store_, [&](SqlSession& session) -> Answer {
        const auto user = signedIn(session, request);
        if (!user) return badSession();
        if (user->account.emailVerified) return ok(Json{{"mesaj", "E-posta adresiniz zaten doğrulanmış."}});
        if (!mailer_) return mailClosed();
        email = user->account.email;
        if (auto limited =
                overLimit(session,
                          {{"kod:eposta:" + email, options_.rates.codeRequestPerEmail},
                           {"kod:adres:" + request.remoteAddress, options_.rates.codeRequestPerAddress}},
                          now)) {
          return limited;
        }
        code = issueCode(session, user->account.id, kPurposeEmail, now);
        return std::nullopt;
      })) {
    return std::move(*refused);
  }
  // The mail goes out after the commit. If it fails, the new code is stored anyway and has
  // replaced any earlier one.
  if (!sendMail(verificationCodeMail(email, code))) return mailClosed();
  return ok(Json{{"mesaj", "Doğrulama kodu e-postanıza gönderildi."}});
}

ApiResponse AccountRoutes::verifyEmail(const ApiRequest& request, AccountRequestReader& in) {
  const std::string code = in.shortText("kod");
  const std::int64_t now = clock_.nowMs();
  return conclude(store_, [&](SqlSession& session) -> Answer {
    const auto user = signedIn(session, request);
    if (!user) return badSession();
    // Verified meanwhile (another device, the operator): nothing is left to check.
    if (user->account.emailVerified) return ok();
    // A malformed code is refused only after the session and verified checks, so a verified user
    // gets 200 whatever was typed.
    if (!in.ok()) return invalidRequest(in.error());
    if (auto limited = overLimit(
            session, {{"kod-dene:adres:" + request.remoteAddress, options_.rates.codeCheckPerAddress}},
            now)) {
      return limited;
    }
    // A refusal here still commits, which keeps the counted wrong try.
    if (auto refused = consumeCode(session, user->account.id, kPurposeEmail, code, now)) return refused;
    session.execute("UPDATE accounts SET email_verified = 1 WHERE id = $1", {user->account.id});
    return ok();
  });
}

// Without a mailer the request is refused before anything is counted or issued.
ApiResponse AccountRoutes::requestPasswordReset(const ApiRequest& request, AccountRequestReader& in) {
  const std::string email = in.email("eposta");
  if (!in.ok()) return invalidRequest(in.error());
  if (!mailer_) return mailClosed();
  const std::int64_t now = clock_.nowMs();

  std::optional<std::string> code;
  if (auto refused = decide(store_, [&](SqlSession& session) -> Answer {
        code.reset();
        // Counted per address asked for, whether it has an account or not: the answer must not tell.
        if (auto limited =
                overLimit(session,
                          {{"kod:eposta:" + email, options_.rates.codeRequestPerEmail},
                           {"kod:adres:" + request.remoteAddress, options_.rates.codeRequestPerAddress}},
                          now)) {
          return limited;
        }
        const auto account = accountByEmail(session, email);
        // Only a confirmed address may receive the key to an account.
        if (account && account->emailVerified) code = issueCode(session, account->id, kPurposeReset, now);
        return std::nullopt;
      })) {
    return std::move(*refused);
  }
  // A mail failure answers 503, which is reached only for an address that has a verified account.
  if (code && !sendMail(passwordResetCodeMail(email, *code))) return mailClosed();
  return ok(Json{{"mesaj", "Adres kayıtlı ve doğrulanmışsa şifre sıfırlama kodu gönderildi."}});
}

ApiResponse AccountRoutes::verifyPasswordResetCode(const ApiRequest& request, AccountRequestReader& in) {
  const std::string email = in.email("eposta");
  const std::string code = in.shortText("kod");
  if (!in.ok()) return invalidRequest(in.error());
  const std::int64_t now = clock_.nowMs();

  // The per-address count is hit before the account lookup, so guessing codes for many addresses
  // draws on one count.
  return conclude(store_, [&](SqlSession& session) -> Answer {
    if (auto limited = overLimit(
            session, {{"kod-dene:adres:" + request.remoteAddress, options_.rates.codeCheckPerAddress}},
            now)) {
      return limited;
    }
    const auto account = accountByEmail(session, email);
    // An address without an account gets the same answer as one without a code.
    if (!account) {
      return ApiResponse::error(404, "kod_bulunamadi",
                                "Geçerli bir kod bulunamadı. Lütfen yeni bir kod isteyin.");
    }
    if (auto refused = consumeCode(session, account->id, kPurposeReset, code, now)) return refused;
    // One reset at a time: an older token of the account stops working.
    session.execute("DELETE FROM account_reset_tokens WHERE account_id = $1", {account->id});
    // Only the token's digest is stored; the plain token goes to the client once, together with
    // the vault ID.
    const std::string token = secrets::randomToken();
    session.execute(
        "INSERT INTO account_reset_tokens (token_digest, account_id, expires_ms) VALUES ($1, $2, $3)",
        {secrets::sha256Hex(token), account->id, now + kResetTokenLifetimeMs});
    return ok(Json{{"sifirlama_belirteci", token}, {"kasa_id", account->vaultId}});
  });
}

ApiResponse AccountRoutes::keyEscrowForReset(const ApiRequest& request, AccountRequestReader& in) {
  const std::string token = in.shortText("sifirlama_belirteci");
  if (!in.ok()) return invalidRequest(in.error());
  const std::int64_t now = clock_.nowMs();

  // The token is checked before the escrow setting, so an invalid token answers 401 even on a
  // server without escrow.
  return conclude(store_, [&](SqlSession& session) -> Answer {
    if (auto limited = resetStepOverLimit(session, request, options_.rates, now)) return limited;
    const auto accountId = resetTokenAccount(session, token, now);
    const auto account = accountId ? accountById(session, *accountId) : std::nullopt;
    if (!account) return badResetToken();
    if (!options_.keyEscrowEnabled) return escrowClosed();
    if (!account->escrowKey) {
      return ApiResponse::error(404, "emanet_yok", "Sunucuda bu hesabın anahtar kopyası yok.");
    }
    return ok(Json{{"anahtar", *account->escrowKey}, {"kasa_id", account->vaultId}});
  });
}

ApiResponse AccountRoutes::prepareRecovery(const ApiRequest& request, AccountRequestReader& in) {
  const std::string email = in.email("eposta");
  if (!in.ok()) return invalidRequest(in.error());
  const std::int64_t now = clock_.nowMs();

  // Any live reset token of the account is enough; the request names the address, not the token.
  return conclude(store_, [&](SqlSession& session) -> Answer {
    if (auto limited = resetStepOverLimit(session, request, options_.rates, now)) return limited;
    // The recovery package goes only to whoever just proved the address with a reset code.
    const auto account = accountByEmail(session, email);
    const bool resetLive =
        account &&
        !session
             .query("SELECT 1 FROM account_reset_tokens WHERE account_id = $1 AND expires_ms >= $2",
                    {account->id, now})
             .empty();
    if (!resetLive) return badResetToken();
    if (!account->recoveryWrapped) {
      return ApiResponse::error(404, "kurtarma_yok", "Bu hesap için kurtarma anahtarı oluşturulmamış.");
    }
    return ok(Json{{"kasa_id", account->vaultId}, {"kurtarma_sarili", *account->recoveryWrapped}});
  });
}

ApiResponse AccountRoutes::applyPasswordReset(const ApiRequest& request, AccountRequestReader& in) {
  const std::string token = in.shortText("sifirlama_belirteci");
  const std::string loginSecret = in.hex64("yeni_giris_gizlisi");
  const std::string wrappedKey = in.wrappedKey("yeni_sarili_anahtar");
  const std::string mode = in.resetMode("mod");
  const std::optional<bool> deleteOld = in.optionalBool("eski_veriyi_sil");
  std::optional<std::string> newVaultId = in.optionalVaultId("yeni_kasa_id");
  std::optional<std::string> newTokenDigest = in.optionalHex64("yeni_kasa_belirtec_ozeti");
  // An optional field that is present but malformed fails ok() here, like a required field.
  if (!in.ok()) return invalidRequest(in.error());
  const bool newVault = mode == "yeni_kasa";
  // A missing eski_veriyi_sil reads as absent, which is not true, so the new vault mode needs an
  // explicit true.
  if (newVault && deleteOld != true) {
    return ApiResponse::error(
        400, "onay_gerekli", "Yeni kasa için eski verilerin silinmesi onaylanmalıdır (\"eski_veriyi_sil\").");
  }
  if (newVault && (!newVaultId || !newTokenDigest)) {
    return invalidRequest("Yeni kasa için \"yeni_kasa_id\" ve \"yeni_kasa_belirtec_ozeti\" gereklidir.");
  }
  const std::int64_t now = clock_.nowMs();

  // The account of the live token, or the answer refusing the reset.
  std::optional<AccountRow> account;
  // Run once before the hash and once after it, each time reading the token and account afresh. In
  // the key-keeping mode the new token digest is ignored, and a vault ID that is sent must equal
  // the current one.
  const auto checks = [&](SqlSession& session) -> Answer {
    const auto accountId = resetTokenAccount(session, token, now);
    account = accountId ? accountById(session, *accountId) : std::nullopt;
    if (!account) return badResetToken();
    const bool conflicts = newVault
                               ? vaultBindingConflicts(session, *newVaultId, *newTokenDigest, account->id)
                               : newVaultId && *newVaultId != account->vaultId;
    if (conflicts) return vaultMismatch();
    return std::nullopt;
  };
  if (auto refused = decide(store_, [&](SqlSession& session) -> Answer {
        if (auto limited = resetStepOverLimit(session, request, options_.rates, now)) return limited;
        return checks(session);
      })) {
    return std::move(*refused);
  }

  // The new hash is computed between the two transactions. A token that expires or is replaced
  // meanwhile fails the second checks.
  const std::string loginHash = hasher_.hash(loginSecret);
  return conclude(store_, [&](SqlSession& session) -> Answer {
    if (auto refused = checks(session)) return refused;
    const std::string& id = account->id;
    session.execute("UPDATE accounts SET login_hash = $2, wrapped_key = $3 WHERE id = $1",
                    {id, loginHash, wrappedKey});
    if (newVault) {
      // The escrowed key and the recovery package open the old vault only; they go with it.
      session.execute(
          "UPDATE accounts SET vault_id = $2, vault_token_digest = $3, escrow_key = NULL, "
          "recovery_wrapped = NULL, recovery_secret_digest = NULL WHERE id = $1",
          {id, *newVaultId, *newTokenDigest});
      // account comes from checks in this transaction, before the update, so this is the old
      // vault's digest.
      const std::string& oldDigest = account->vaultTokenDigest;
      // Another account bound to the same vault keeps its data.
      const bool shared =
          !session.query("SELECT 1 FROM accounts WHERE vault_token_digest = $1 LIMIT 1", {oldDigest}).empty();
      // Nothing is deleted when the new digest equals the old one, when another account still uses
      // it, or when no deleteVault callback is set.
      if (options_.deleteVault && oldDigest != *newTokenDigest && !shared)
        options_.deleteVault(session, oldDigest);
    }
    // Every device signs in again with the new password; the reset is used up.
    session.execute("DELETE FROM account_sessions WHERE account_id = $1", {id});
    session.execute("DELETE FROM account_reset_tokens WHERE account_id = $1", {id});
    session.execute("DELETE FROM account_codes WHERE account_id = $1 AND purpose = $2", {id, kPurposeReset});
    return ok();
  });
}

ApiResponse AccountRoutes::changePassword(const ApiRequest& request, AccountRequestReader& in) {
  const std::string oldSecret = in.hex64("eski_giris_gizlisi");
  const std::string newSecret = in.hex64("yeni_giris_gizlisi");
  const std::string wrappedKey = in.wrappedKey("yeni_sarili_anahtar");
  std::optional<SignedIn> user;
  // The body's ok() check runs inside provePassword, after the session check.
  if (auto refused = provePassword(store_, hasher_, request, in, oldSecret,
                                   options_.rates.secretCheckPerAccount, clock_.nowMs(), user)) {
    return std::move(*refused);
  }
  // The new hash is computed outside any transaction; concludeProved refuses it if the password
  // changed meanwhile.
  const std::string loginHash = hasher_.hash(newSecret);
  return concludeProved(store_, request, *user, [&](SqlSession& session, const SignedIn& current) {
    session.execute("UPDATE accounts SET login_hash = $2, wrapped_key = $3 WHERE id = $1",
                    {current.account.id, loginHash, wrappedKey});
    // This device keeps its session; every other one signs in again with the new password.
    session.execute("DELETE FROM account_sessions WHERE account_id = $1 AND token_digest <> $2",
                    {current.account.id, current.tokenDigest});
  });
}

ApiResponse AccountRoutes::setRecovery(const ApiRequest& request, AccountRequestReader& in) {
  const std::string recoveryWrapped = in.wrappedKey("kurtarma_sarili");
  const std::string recoverySecret = in.hex64("kurtarma_gizlisi");
  // Only a session is required here, without a password proof. Only the SHA-256 digest of the
  // recovery secret is stored.
  return conclude(store_, [&](SqlSession& session) -> Answer {
    const auto user = signedIn(session, request);
    if (!user) return badSession();
    if (!in.ok()) return invalidRequest(in.error());
    session.execute("UPDATE accounts SET recovery_wrapped = $2, recovery_secret_digest = $3 WHERE id = $1",
                    {user->account.id, recoveryWrapped, secrets::sha256Hex(recoverySecret)});
    return ok();
  });
}

ApiResponse AccountRoutes::uploadKeyEscrow(const ApiRequest& request, AccountRequestReader& in) {
  const std::string key = in.escrowKey("anahtar");
  // The escrow setting is checked before the body, so a server without escrow answers 503 even to
  // a malformed key.
  return conclude(store_, [&](SqlSession& session) -> Answer {
    const auto user = signedIn(session, request);
    if (!user) return badSession();
    if (!options_.keyEscrowEnabled) return escrowClosed();
    if (!in.ok()) return invalidRequest(in.error());
    session.execute("UPDATE accounts SET escrow_key = $2 WHERE id = $1", {user->account.id, key});
    return ok();
  });
}

ApiResponse AccountRoutes::deleteKeyEscrow(const ApiRequest& request, AccountRequestReader&) {
  return conclude(store_, [&](SqlSession& session) -> Answer {
    const auto user = signedIn(session, request);
    if (!user) return badSession();
    // Clearing an escrowed key is refused while escrow is off, so the stored column stays as it is
    // until escrow is on again.
    if (!options_.keyEscrowEnabled) return escrowClosed();
    session.execute("UPDATE accounts SET escrow_key = NULL WHERE id = $1", {user->account.id});
    return ok();
  });
}

ApiResponse AccountRoutes::logout(const ApiRequest& request, AccountRequestReader&) {
  return conclude(store_, [&](SqlSession& session) -> Answer {
    const auto user = signedIn(session, request);
    if (!user) return badSession();
    // Only the presenting session ends; the account's other sessions stay.
    session.execute("DELETE FROM account_sessions WHERE token_digest = $1", {user->tokenDigest});
    return ok();
  });
}

ApiResponse AccountRoutes::deleteAccount(const ApiRequest& request, AccountRequestReader& in) {
  const std::string loginSecret = in.hex64("giris_gizlisi");
  std::optional<SignedIn> user;
  if (auto refused = provePassword(store_, hasher_, request, in, loginSecret,
                                   options_.rates.secretCheckPerAccount, clock_.nowMs(), user)) {
    return std::move(*refused);
  }
  // The password check and the deletion run in separate transactions, and concludeProved checks
  // the hash again before deleting.
  return concludeProved(store_, request, *user, [&](SqlSession& session, const SignedIn& current) {
    // Sessions, codes and reset tokens follow by cascade. The vault's sync records stay: devices
    // holding the sync key keep syncing without an account.
    session.execute("DELETE FROM accounts WHERE id = $1", {current.account.id});
  });
}

// Precondition: mailer_ is set. Every caller checks that first, because the call below
// dereferences it.
bool AccountRoutes::sendMail(const MailMessage& message) {
  try {
    mailer_->send(message);
    return true;
  } catch (const MailError& error) {
    // Both catch clauses log the same line; any other exception type passes on to the caller.
    log(std::string("hesap: e-posta gönderilemedi: ") + error.what());
  } catch (const std::exception& error) {
    log(std::string("hesap: e-posta gönderilemedi: ") + error.what());
  }
  return false;
}

// Lines go to the configured callback when one is set, otherwise to std::clog.
void AccountRoutes::log(const std::string& line) const {
  if (options_.log) {
    options_.log(line);
  } else {
    std::clog << line << '\n';
  }
}

}  // namespace plivan::server
