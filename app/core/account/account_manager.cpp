/*
 * Runs the account flows: registration, login, e-mail verification, password change, account
 * deletion, recovery phrase, server key escrow and password reset. Each flow combines
 * AccountCrypto derivations, an AccountClientService request and the key store, which holds the
 * vault master key and the serialized session. The in-memory session_ mirrors the stored one and
 * changes through saveSession only after the store write. reset_ is filled by kodDogrula and read
 * by sifreSifirlaAnahtarAl and sifreSifirlamaTamamla, so a code must be verified before those run.
 * Requests for a signed-in session go through effectiveClient, which limits where the session
 * token may be sent.
 */
#include "core/account/account_manager.h"

#include "core/account/account_exception.h"

namespace plivan {

namespace {

const QString kNoDeviceKey = QStringLiteral("Cihazda kasa anahtarı bulunamadı.");
const QString kEscrowPromptPrefix = QStringLiteral("kurtarma_kopyasi_soruldu_");

// A missing or non-string field raises FormatError naming the key, which ends the flow before the
// session is saved from the answer.
QString answerText(const nlohmann::json& answer, const char* key) {
  const auto it = answer.find(key);
  if (it == answer.end() || !it->is_string()) {
    throw FormatError(
        QStringLiteral("Sunucu yanıtında \"%1\" alanı eksik veya hatalı.").arg(QLatin1String(key)));
  }
  return QString::fromStdString(it->get<std::string>());
}

std::optional<QString> optionalAnswerText(const nlohmann::json& answer, const char* key) {
  const auto it = answer.find(key);
  if (it == answer.end() || !it->is_string()) return std::nullopt;
  return QString::fromStdString(it->get<std::string>());
}

// True only for a present JSON boolean true; a missing key, the string "true" and the number 1 all
// read as false.
bool answerFlag(const nlohmann::json& answer, const char* key) {
  const auto it = answer.find(key);
  return it != answer.end() && it->is_boolean() && it->get<bool>();
}

}  // namespace

AccountManager::AccountManager(const Clock& clock) : AccountManager(clock, ServiceEndpoints::current()) {}

// Without a fallback endpoint, the primary one serves as the fallback as well.
AccountManager::AccountManager(const Clock& clock, const ServiceEndpoints& endpoints)
    : AccountManager(clock, AccountClientService(endpoints),
                     endpoints.fallback.isEmpty() ? endpoints.primary : endpoints.fallback) {
  ownServer_ = endpoints.ownServer;
}

// The fallback is normalized here so effectiveClient can compare it as text against a normalized
// session URL.
AccountManager::AccountManager(const Clock& clock, AccountClientService defaultClient,
                               QString fallbackEndpoint)
    : defaultClient_(std::move(defaultClient)),
      fallbackEndpoint_(AccountClientService::normalizeBaseUrl(fallbackEndpoint)),
      clock_(clock) {}

const AuthSession& AccountManager::requireSession() const {
  if (!session_) throw InvalidCredentialsException(QStringLiteral("Oturum açık değil."), 401);
  return *session_;
}

// A stored session may only steer requests to one of the program's own endpoints: the session
// token must never be sent to an address that merely appears in a stored value.
AccountClientService AccountManager::effectiveClient() const {
  // Only one switch is possible: a session URL equal to the fallback endpoint and different from
  // the default client's base URL. Any other URL, known or unknown, gets the default client.
  if (!session_ || !session_->serverUrl) return defaultClient_;
  const QString url = AccountClientService::normalizeBaseUrl(*session_->serverUrl);
  if (url == defaultClient_.baseUrl() || url != fallbackEndpoint_) return defaultClient_;
  return defaultClient_.withBaseUrl(url);
}

QCoro::Task<std::optional<QString>> AccountManager::readMasterKey() {
  auto value = co_await keyStore_.readKey(kMasterKeyKey);
  // Empty or whitespace-only values count as no key, so cihazdaAnahtarVarMi and every flow needing
  // the device key treat them as missing.
  if (!value || value->trimmed().isEmpty()) co_return std::nullopt;
  co_return value;
}

QCoro::Task<void> AccountManager::storeKey(const SyncCredentials& credentials) {
  co_await keyStore_.writeKey(kMasterKeyKey, credentials.masterKeyText);
}

QCoro::Task<void> AccountManager::saveSession(AuthSession session) {
  // The store is written before session_ changes, so a failed write leaves the in-memory session
  // as it was.
  co_await keyStore_.writeKey(kSessionKey, session.toJsonText());
  session_ = std::move(session);
}

QCoro::Task<std::optional<AuthSession>> AccountManager::restoreSession() {
  const auto text = co_await keyStore_.readKey(kSessionKey);
  // Cleared before any check, so an empty or unreadable stored session also ends the in-memory
  // one; a session stored without a server URL is pinned to the fallback endpoint.
  session_.reset();
  if (!text || text->trimmed().isEmpty()) co_return std::nullopt;
  auto session = AuthSession::fromJsonText(*text);
  if (!session) co_return std::nullopt;
  if (!session->serverUrl) session->serverUrl = fallbackEndpoint_;
  session_ = std::move(session);
  co_return std::optional<AuthSession>(session_);  // a copy, see registerAccount
}

QCoro::Task<AuthSession> AccountManager::registerAccount(QString email, QString password) {
  SyncCredentials credentials;
  // An existing device master key is reused, keeping its vault id. Otherwise a new key is
  // generated and stored before any request, so it stays on the device even if registration then
  // fails.
  if (const auto stored = co_await readMasterKey()) {
    credentials = SyncCrypto::deriveCredentials(*stored);
  } else {
    credentials = SyncCrypto::generateCredentials();
    co_await storeKey(credentials);
  }
  const QString eposta = AccountCrypto::normalizeEmail(email);
  const auto secrets = co_await AccountCrypto::deriveSecrets(eposta, password);
  const QString wrapped =
      AccountCrypto::wrapMasterKey(eposta, credentials.masterKey, credentials.vaultId, secrets.sarmaAnahtari);
  // The service receives the login secret, the wrapped key and a hash of the auth token; the
  // password, wrapping key and raw master key are not in the request.
  const auto answer =
      co_await defaultClient_.registerAccount(eposta, secrets.girisGizlisi, credentials.vaultId, wrapped,
                                              SyncCrypto::hashAuthToken(credentials.authToken));
  const AccountProfile profile{answerText(answer, "hesap_id"), eposta, credentials.vaultId,
                               answerFlag(answer, "eposta_dogrulandi"),
                               answerFlag(answer, "anahtar_emaneti_var")};
  // Named first: g++ 12 destroys a braced temporary inside a co_await expression twice.
  AuthSession session{profile, answerText(answer, "oturum_belirteci"), now(), defaultClient_.baseUrl()};
  co_await saveSession(std::move(session));
  // anahtarEmanetiYukle needs the session just saved and, on success, saves it again with the
  // escrow flag set, so the result is read from session_ afterwards.
  try {
    co_await anahtarEmanetiYukle(credentials.masterKey);
  } catch (const std::exception&) {
    // The account works without a server copy; the user can turn it on later.
  }
  // A copy: QCoro 0.8 moves from an lvalue given to co_return.
  co_return AuthSession(*session_);
}

QCoro::Task<AuthSession> AccountManager::login(QString email, QString password) {
  const QString eposta = AccountCrypto::normalizeEmail(email);
  const auto secrets = co_await AccountCrypto::deriveSecrets(eposta, password);
  const auto answer = co_await defaultClient_.login(eposta, secrets.girisGizlisi);
  const QString kasaId = answerText(answer, "kasa_id");
  const AccountProfile profile{answerText(answer, "hesap_id"), eposta, kasaId,
                               answerFlag(answer, "eposta_dogrulandi"),
                               answerFlag(answer, "anahtar_emaneti_var")};
  const QString token = answerText(answer, "oturum_belirteci");
  // The key is unwrapped before anything is stored, so a failed unwrap raises KeyWrappingException
  // and leaves the device key and session untouched. On success the device key is replaced by the
  // one derived from the server's package.
  const auto masterKey = AccountCrypto::unwrapMasterKey(eposta, kasaId, answerText(answer, "sarili_anahtar"),
                                                        secrets.sarmaAnahtari);
  co_await storeKey(SyncCrypto::deriveCredentials(masterKey));
  AuthSession session{profile, token, now(), defaultClient_.baseUrl()};  // named: see registerAccount
  co_await saveSession(std::move(session));
  co_return AuthSession(*session_);  // a copy, see registerAccount
}

QCoro::Task<QString> AccountManager::epostaDogrulamaIste() {
  const auto& session = requireSession();
  const auto answer = co_await effectiveClient().requestEmailVerification(session.sessionToken);
  co_return optionalAnswerText(answer, "mesaj")
      .value_or(QStringLiteral("Doğrulama kodu e-postanıza gönderildi."));
}

QCoro::Task<void> AccountManager::epostaDogrula(QString code) {
  const auto session = requireSession();
  co_await effectiveClient().verifyEmail(code, session.sessionToken);
  // The local profile changes only after the service accepts the code; the first copyWith argument
  // marks the e-mail verified.
  co_await saveSession(session.copyWith(session.profile.copyWith(true, std::nullopt)));
}

QCoro::Task<void> AccountManager::logout() {
  if (session_) {
    try {
      co_await effectiveClient().logout(session_->sessionToken);
    } catch (const std::exception&) {
      // Signing out locally must work offline too.
    }
  }
  // The stored session is deleted even when the server call failed.
  co_await keyStore_.deleteKey(kSessionKey);
  session_.reset();
}

QCoro::Task<void> AccountManager::changePassword(QString newPassword, QString oldPassword) {
  const auto session = requireSession();
  const QString& eposta = session.profile.eposta;
  // The old password is derived first because its login secret authorizes the change. The device
  // master key is then rewrapped unchanged, with the same vault id, under the new wrapping key;
  // this costs two Argon2id runs in a row.
  const auto oldSecrets = co_await AccountCrypto::deriveSecrets(eposta, oldPassword);
  const auto stored = co_await readMasterKey();
  if (!stored) throw KeyWrappingException(kNoDeviceKey);
  const auto credentials = SyncCrypto::deriveCredentials(*stored);
  const auto newSecrets = co_await AccountCrypto::deriveSecrets(eposta, newPassword);
  const QString wrapped = AccountCrypto::wrapMasterKey(eposta, credentials.masterKey, session.profile.kasaId,
                                                       newSecrets.sarmaAnahtari);
  co_await effectiveClient().changePassword(oldSecrets.girisGizlisi, session.sessionToken,
                                            newSecrets.girisGizlisi, wrapped);
}

QCoro::Task<void> AccountManager::deleteAccount(QString password) {
  const auto session = requireSession();
  const auto secrets = co_await AccountCrypto::deriveSecrets(session.profile.eposta, password);
  // Local keys are removed only after the service confirms; if the request throws, the session and
  // master key stay on the device.
  co_await effectiveClient().deleteAccount(secrets.girisGizlisi, session.sessionToken);
  co_await keyStore_.deleteKey(kSessionKey);
  co_await keyStore_.deleteKey(kMasterKeyKey);
  session_.reset();
}

QCoro::Task<RecoveryPhrase> AccountManager::kurtarmaAnahtariOlustur() {
  const auto session = requireSession();
  const auto stored = co_await readMasterKey();
  if (!stored) throw KeyWrappingException(kNoDeviceKey);
  const auto credentials = SyncCrypto::deriveCredentials(*stored);
  // The phrase is returned only after the service has stored the package and proof; neither the
  // phrase nor its entropy is sent.
  auto phrase = AccountCrypto::generateRecoveryPhrase();
  const auto keys = AccountCrypto::deriveRecoveryKeys(phrase);
  const QString package = AccountCrypto::wrapMasterKey(session.profile.eposta, credentials.masterKey,
                                                       session.profile.kasaId, keys.sarmaAnahtari);
  co_await effectiveClient().setRecovery(package, keys.kurtarmaGizlisi, session.sessionToken);
  co_return phrase;
}

QCoro::Task<void> AccountManager::anahtarEmanetiYukle(std::optional<crypto::SecretBytes> keyBytes) {
  const auto session = requireSession();
  // With no bytes passed, the key is read from the device. Escrow turned off on the service,
  // recognized by type or by 'emanet_kapali' in the message, returns quietly without changing the
  // session flag; any other failure is rethrown.
  if (!keyBytes) {
    const auto stored = co_await readMasterKey();
    if (!stored) throw KeyWrappingException(kNoDeviceKey);
    keyBytes = SyncCrypto::deriveCredentials(*stored).masterKey;
  }
  try {
    co_await effectiveClient().uploadKeyEscrow(crypto::toBase64(*keyBytes), session.sessionToken);
  } catch (const AccountException& e) {
    // Escrow switched off on the service: the account simply has no server copy.
    if (dynamic_cast<const KeyEscrowUnavailableException*>(&e) != nullptr ||
        e.message().contains(QStringLiteral("emanet_kapali"))) {
      co_return;
    }
    throw;
  }
  co_await saveSession(session.copyWith(session.profile.copyWith(std::nullopt, true)));
}

QCoro::Task<void> AccountManager::anahtarEmanetiSil() {
  const auto session = requireSession();
  try {
    // An unavailable escrow counts as already deleted, so the flag is cleared in that case too;
    // other failures propagate and leave the flag as is.
    co_await effectiveClient().deleteKeyEscrow(session.sessionToken);
  } catch (const KeyEscrowUnavailableException&) {
  }
  co_await saveSession(session.copyWith(session.profile.copyWith(std::nullopt, false)));
}

QCoro::Task<bool> AccountManager::isRecoveryEscrowPromptShown(QString hesapId) {
  // One key per account id. Anything but the exact text "true", including no stored value, reads
  // as not shown.
  co_return (co_await keyStore_.readKey(kEscrowPromptPrefix + hesapId)) == QStringLiteral("true");
}

QCoro::Task<void> AccountManager::setRecoveryEscrowPromptShown(QString hesapId) {
  co_await keyStore_.writeKey(kEscrowPromptPrefix + hesapId, QStringLiteral("true"));
}

QCoro::Task<bool> AccountManager::cihazdaAnahtarVarMi() {
  co_return (co_await readMasterKey()).has_value();
}

QCoro::Task<QString> AccountManager::sifreSifirlamaBaslat(QString email) {
  const QString eposta = AccountCrypto::normalizeEmail(email);
  // reset_ is replaced only after the service accepts the request, so a failed request keeps any
  // earlier reset state.
  const auto answer = co_await effectiveClient().requestPasswordReset(eposta);
  reset_ = ResetState{};
  reset_.email = eposta;
  co_return optionalAnswerText(answer, "mesaj").value_or(QStringLiteral("Şifre sıfırlama kodu gönderildi."));
}

QCoro::Task<QString> AccountManager::kodDogrula(QString email, QString code) {
  const QString eposta = AccountCrypto::normalizeEmail(email);
  const auto answer = co_await effectiveClient().verifyPasswordResetCode(eposta, code);
  // Records the token, the verification time that starts the lifetime checked by
  // isResetTokenExpired, and the service's vault id, with no server key yet.
  reset_ = ResetState{answer.token, eposta, now(), answer.kasaId, std::nullopt};
  co_return answer.token;
}

bool AccountManager::isResetTokenExpired() const {
  // No verification time counts as expired; otherwise now() minus verifiedAt is compared with
  // kResetLifetimeMs.
  return !reset_.verifiedAt || now() - *reset_.verifiedAt > kResetLifetimeMs;
}

QCoro::Task<std::optional<crypto::SecretBytes>> AccountManager::sifreSifirlaAnahtarAl() {
  if (!reset_.token) throw InvalidResetTokenException(QStringLiteral("Sıfırlama belirteci bulunamadı."));
  // Cleared first so a key from an earlier attempt cannot outlive a failed one. Every failure,
  // thrown or a missing, undecodable or mismatched key, comes back as nullopt, so the caller only
  // learns that no server key is usable.
  reset_.serverKey.reset();
  try {
    const auto answer = co_await effectiveClient().getKeyEscrowForReset(*reset_.token);
    if (!answer || !answer->anahtar || answer->anahtar->isEmpty()) co_return std::nullopt;
    auto decoded = crypto::fromBase64(*answer->anahtar);
    if (!decoded) co_return std::nullopt;
    auto credentials = SyncCrypto::deriveCredentials(crypto::bytesOf(*decoded));
    crypto::wipe(*decoded);
    // The escrow answer's vault id wins over the one from code verification; with neither, no
    // check is made.
    const auto expected = answer->kasaId ? answer->kasaId : reset_.vaultId;
    if (expected && *expected != credentials.vaultId) co_return std::nullopt;
    reset_.serverKey = credentials.masterKey;
    co_return std::move(credentials.masterKey);
  } catch (const std::exception&) {
    co_return std::nullopt;
  }
}

QCoro::Task<SyncCredentials> AccountManager::resetCredentials(const ResetPasswordSource& source,
                                                              const QString& email) {
  // The device-key branch stores nothing, since the key already lives in the store.
  if (std::holds_alternative<CihazAnahtariSource>(source)) {
    const auto stored = co_await readMasterKey();
    if (!stored) throw KeyWrappingException(QStringLiteral("Cihazda kayıtlı kasa anahtarı bulunamadı."));
    co_return SyncCrypto::deriveCredentials(*stored);
  }
  if (const auto* escrow = std::get_if<SunucuEmanetiSource>(&source)) {
    // A key carried by the source wins over the one fetched by sifreSifirlaAnahtarAl.
    const auto& key = escrow->key ? escrow->key : reset_.serverKey;
    if (!key) throw KeyWrappingException(QStringLiteral("Sunucu kurtarma anahtarı bulunamadı."));
    auto credentials = SyncCrypto::deriveCredentials(crypto::ByteView(*key));
    if (reset_.vaultId && *reset_.vaultId != credentials.vaultId) {
      throw VaultIdMismatchException(QStringLiteral("Kasa kimliği uyuşmazlığı."));
    }
    co_await storeKey(credentials);
    co_return credentials;
  }
  if (const auto* words = std::get_if<KurtarmaKelimeleriSource>(&source)) {
    // The phrase is checked locally before prepareRecovery, so a mistyped phrase fails without a
    // request. A valid phrase that is not the account's fails at unwrap with KeyWrappingException.
    const auto phrase = AccountCrypto::parseAndValidateRecoveryPhrase(words->phrase);
    const auto package = co_await effectiveClient().prepareRecovery(email);
    const auto keys = AccountCrypto::deriveRecoveryKeys(phrase);
    auto credentials = SyncCrypto::deriveCredentials(
        AccountCrypto::unwrapMasterKey(email, package.kasaId, package.kurtarmaSarili, keys.sarmaAnahtari));
    co_await storeKey(credentials);
    co_return credentials;
  }
  // Any other source gets brand new credentials, stored before the service hears of them.
  auto credentials = SyncCrypto::generateCredentials();
  co_await storeKey(credentials);
  co_return credentials;
}

QCoro::Task<void> AccountManager::sifreSifirlamaTamamla(ResetPasswordSource source, QString newPassword) {
  if (!reset_.token || !reset_.email) {
    throw InvalidResetTokenException(
        QStringLiteral("Aktif bir sıfırlama işlemi bulunamadı. Lütfen yeni bir kod isteyin."));
  }
  if (isResetTokenExpired()) {
    // The expired token is dropped, so later attempts fail at once with the no-active-reset
    // message.
    reset_.token.reset();
    throw InvalidResetTokenException(
        QStringLiteral("Sıfırlama belirtecinin süresi dolmuş (15 dakika). Lütfen yeni bir kod isteyin."));
  }
  // Copied before the awaits below; reset_ is cleared only after the service applies the reset, so
  // a failed apply can be retried while the token is still valid.
  const QString email = *reset_.email;
  const QString token = *reset_.token;
  const auto credentials = co_await resetCredentials(source, email);
  const auto secrets = co_await AccountCrypto::deriveSecrets(email, newPassword);
  const QString wrapped =
      AccountCrypto::wrapMasterKey(email, credentials.masterKey, credentials.vaultId, secrets.sarmaAnahtari);
  // A new vault sends its vault id, the auth token hash and the user's confirmation; every other
  // source asks the service to keep the existing key.
  if (const auto* fresh = std::get_if<YeniKasaSource>(&source)) {
    co_await effectiveClient().applyPasswordReset(
        token, secrets.girisGizlisi, wrapped, QStringLiteral("yeni_kasa"), fresh->confirmed,
        credentials.vaultId, SyncCrypto::hashAuthToken(credentials.authToken));
  } else {
    co_await effectiveClient().applyPasswordReset(token, secrets.girisGizlisi, wrapped,
                                                  QStringLiteral("anahtar_korunur"));
  }
  reset_ = ResetState{};
  // Any session is dropped afterwards, so the user signs in again with the new password.
  co_await keyStore_.deleteKey(kSessionKey);
  session_.reset();
}

}  // namespace plivan
