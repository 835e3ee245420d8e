/*
 * Maps the sync service's HTTP requests onto SyncVaults and turns each outcome into a JSON
 * response. handle dispatches by path and method, and bodyLimit gives the body cap for the same
 * paths. Every route except vault opening takes its credentials from the bearer token and the
 * "x-kasa-id" header. The token is hashed with tokenDigest and only the digest goes to SyncVaults,
 * which compares it with the digest the device gave when it opened the vault.
 */
#include "server/sync/sync_routes.h"

#include <sodium.h>

#include <algorithm>
#include <cctype>
#include <charconv>

namespace plivan::server {

namespace {

using Json = nlohmann::ordered_json;

const std::size_t kMaxVaultIdBytes = 128;

ApiResponse badRequest(const std::string& message) {
  return ApiResponse::error(400, "gecersiz_istek", message);
}

ApiResponse notAllowed() {
  return ApiResponse::error(405, "yontem_desteklenmiyor", "Bu adres bu yöntemle kullanılamaz.");
}

// Only an unknown or removed vault gets 404; a wrong or missing token, or any other refusal, gets
// 401.
ApiResponse refused(SyncVaults::Access access) {
  if (access == SyncVaults::Access::unknownVault)
    return ApiResponse::error(404, "kasa_yok", "Kasa bulunamadı.");
  return ApiResponse::error(401, "yetkisiz", "Kasaya erişim reddedildi.");
}

ApiResponse jsonAnswer(int status, const Json& object) {
  ApiResponse response;
  response.status = status;
  // The replace handler puts U+FFFD in place of invalid UTF-8 instead of throwing from dump;
  // ordered_json keeps keys in insertion order.
  response.body = object.dump(-1, ' ', false, Json::error_handler_t::replace);
  return response;
}

// Exactly 64 characters of 0-9 and a-f, the length of a hex SHA-256; upper-case letters fail, so
// callers lower the text first.
bool isLowerHexDigest(const std::string& text) {
  return text.size() == 64 && std::all_of(text.begin(), text.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

// Every byte must lie strictly between space and 0x7f, so spaces, control bytes and non-ASCII
// bytes are refused.
bool isVaultId(const std::string& text) {
  return !text.empty() && text.size() <= kMaxVaultIdBytes &&
         std::all_of(text.begin(), text.end(), [](char c) { return c > ' ' && c < 0x7f; });
}

// The vault a request names and the digest of the token it carries; absent when either is missing.
struct Credentials {
  std::string vaultId;
  std::string digest;
};

std::optional<Credentials> credentialsOf(const ApiRequest& request) {
  const auto token = request.bearerToken();
  const auto vaultId = request.header("x-kasa-id");
  // An empty header counts as missing.
  if (!token || !vaultId || vaultId->empty()) return std::nullopt;
  return Credentials{*vaultId, SyncRoutes::tokenDigest(*token)};
}

std::optional<std::int64_t> whole(const std::optional<std::string>& text) {
  if (!text || text->empty()) return std::nullopt;
  std::int64_t value = 0;
  const char* end = text->data() + text->size();
  const auto [stop, error] = std::from_chars(text->data(), end, value);
  // The whole text must be a base-10 integer that fits int64: "12" passes, while "12a", " 12",
  // "+12" and "99999999999999999999" are refused.
  if (error != std::errc() || stop != end) return std::nullopt;
  return value;
}

Json recordJson(const SyncRecord& record) {
  Json json;
  json["id"] = record.id;
  json["tur"] = record.type;
  json["guncelleme_zamani"] = record.changedAt;
  json["cihaz_id"] = record.deviceId;
  json["silindi"] = record.deleted;
  json["sifreli_veri"] = record.ciphertext;
  return json;
}

}  // namespace

std::string SyncRoutes::tokenDigest(const std::string& token) {
  unsigned char digest[crypto_hash_sha256_BYTES];
  // sodium_bin2hex writes lower-case hex plus a terminating NUL, hence the 65-byte buffer (2 × 32
  // + 1).
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(token.data()), token.size());
  char hex[crypto_hash_sha256_BYTES * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
  return hex;
}

std::optional<std::size_t> SyncRoutes::bodyLimit(const std::string& method, const std::string& path) const {
  // A push is the only request allowed a large body; any other method on the three paths is held
  // to the small cap, and other paths get no cap from these routes.
  if (path == "/v1/kayitlar" && method == "PUT") return vaults_.limits().maxPushBytes;
  if (path == "/v1/kasa" || path == "/v1/kayitlar" || path == "/v1/degisiklikler")
    return vaults_.limits().maxSmallBodyBytes;
  return std::nullopt;
}

std::optional<ApiResponse> SyncRoutes::handle(const ApiRequest& request) {
  if (request.path == "/v1/kasa") {
    if (request.method == "POST") return openVault(request);
    if (request.method == "DELETE") return deleteVault(request);
    return notAllowed();
  }
  if (request.path == "/v1/kayitlar") return request.method == "PUT" ? push(request) : notAllowed();
  if (request.path == "/v1/degisiklikler") return request.method == "GET" ? changes(request) : notAllowed();
  // A path these routes do not own gives no response, while a known path with the wrong method
  // gets 405.
  return std::nullopt;
}

ApiResponse SyncRoutes::openVault(const ApiRequest& request) {
  // A body over the small cap is refused with 413 before it is parsed.
  if (request.body.size() > vaults_.limits().maxSmallBodyBytes)
    return ApiResponse::error(413, "istek_cok_buyuk", "İstek çok büyük.");
  const auto body = request.jsonObjectBody();
  if (!body) return badRequest("İstek gövdesi bir JSON nesnesi değil.");
  const auto vaultId = body->find("kasa_id");
  const auto digest = body->find("belirtec_ozeti");
  if (vaultId == body->end() || !vaultId->is_string() || !isVaultId(vaultId->get<std::string>()))
    return badRequest("\"kasa_id\" geçersiz.");
  if (digest == body->end() || !digest->is_string()) return badRequest("\"belirtec_ozeti\" geçersiz.");
  // The digest is lowered before validation, so upper-case hex is accepted and stored lower-case,
  // matching what tokenDigest produces.
  std::string lowered = digest->get<std::string>();
  std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (!isLowerHexDigest(lowered)) return badRequest("\"belirtec_ozeti\" geçersiz.");

  const std::string id = vaultId->get<std::string>();
  // A new or revived vault gets 201, a repeat open with the same digest 200, and a name held under
  // another digest falls through to 403.
  switch (vaults_.open(id, lowered)) {
    case SyncVaults::Opened::created:
      return jsonAnswer(201, Json{{"kasa_id", id}});
    case SyncVaults::Opened::existing:
      return jsonAnswer(200, Json{{"kasa_id", id}});
    case SyncVaults::Opened::refused:
      break;
  }
  return ApiResponse::error(403, "yetkisiz", "Bu kasa başka bir anahtara ait.");
}

ApiResponse SyncRoutes::deleteVault(const ApiRequest& request) {
  const auto credentials = credentialsOf(request);
  // Missing credentials are answered like a wrong token, with 401.
  if (!credentials) return refused(SyncVaults::Access::wrongToken);
  const auto access = vaults_.remove(credentials->vaultId, credentials->digest);
  if (access != SyncVaults::Access::granted) return refused(access);
  return jsonAnswer(200, Json::object());
}

ApiResponse SyncRoutes::push(const ApiRequest& request) {
  const auto credentials = credentialsOf(request);
  if (!credentials) return refused(SyncVaults::Access::wrongToken);
  // A stranger's body is not even read.
  if (const auto access = vaults_.access(credentials->vaultId, credentials->digest);
      access != SyncVaults::Access::granted)
    return refused(access);
  // Parse errors keep the status and code that readPushRequest chose, 400 or 413.
  PushRequest parsed = readPushRequest(request.body, vaults_.limits());
  if (const auto* error = std::get_if<PushRequestError>(&parsed))
    return ApiResponse::error(error->status, error->code, error->message);
  const auto& records = std::get<std::vector<SyncRecord>>(parsed);
  // push checks the credentials again inside its own transaction, so a vault removed since the
  // check above is still refused; "alinan" counts records received and "yeni" those that were
  // stored.
  const auto pushed = vaults_.push(credentials->vaultId, credentials->digest, records);
  if (pushed.access != SyncVaults::Access::granted) return refused(pushed.access);
  return jsonAnswer(200, Json{{"alinan", records.size()}, {"yeni", pushed.stored}});
}

ApiResponse SyncRoutes::changes(const ApiRequest& request) {
  const auto credentials = credentialsOf(request);
  if (!credentials) return refused(SyncVaults::Access::wrongToken);
  std::int64_t after = 0;
  // An absent "sonra" starts from 0; a present one must be a whole number of at least 0, so "-1"
  // or an empty value gets 400.
  if (request.queryValue("sonra")) {
    const auto value = whole(request.queryValue("sonra"));
    if (!value || *value < 0) return badRequest("\"sonra\" negatif olmayan bir tam sayı olmalı.");
    after = *value;
  }
  // A limit above maxPageRecords is not refused here; SyncVaults::changes clamps it, so with the
  // default caps "limit=500" reads at most 100.
  std::int64_t limit = vaults_.limits().maxPageRecords;
  if (request.queryValue("limit")) {
    const auto value = whole(request.queryValue("limit"));
    if (!value || *value < 1) return badRequest("\"limit\" pozitif bir tam sayı olmalı.");
    limit = *value;
  }
  const auto page = vaults_.changes(credentials->vaultId, credentials->digest, after, limit);
  if (page.access != SyncVaults::Access::granted) return refused(page.access);
  Json body;
  Json& list = body["kayitlar"] = Json::array();
  for (const SyncRecord& record : page.records) list.push_back(recordJson(record));
  // The cursor is the sequence of the last record sent, to be passed back as the next "sonra";
  // "kalan_var" says whether more records follow.
  body["yeni_imlec"] = page.cursor;
  body["kalan_var"] = page.more;
  return jsonAnswer(200, body);
}

}  // namespace plivan::server
