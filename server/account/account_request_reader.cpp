/*
 * Reads a JSON account request body and hands out fields in checked forms. Each reader returns the
 * value in its validated form, or an empty string after complain records a Turkish message; only
 * the first message is kept, so a handler may read every field and check once at the end. The
 * optional readers turn an absent or null key into nullopt and otherwise defer to the required
 * reader.
 */
#include "server/account/account_request_reader.h"

#include "server/http/text_trim.h"

#include <sodium.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace plivan::server {

namespace {

// from must not exceed the size; vaultId calls this only after checking the length is 37.
bool isLowerHex(const std::string& text, std::size_t from = 0) {
  return std::all_of(text.begin() + static_cast<std::ptrdiff_t>(from), text.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// The address also goes into mail headers and the SMTP envelope, so nothing that could end or
// bend a header line gets through.
bool isPlainAddress(const std::string& email) {
  if (email.empty() || email.size() > 254) return false;
  for (const char c : email) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte == 0x7f || std::strchr("<>()[]\\,;:\"", c) != nullptr) return false;
  }
  const auto at = email.find('@');
  if (at == std::string::npos || at == 0 || at > 64 || email.find('@', at + 1) != std::string::npos) {
    return false;
  }
  const std::string domain = email.substr(at + 1);
  const auto dot = domain.find('.');
  return dot != std::string::npos && dot != 0 && domain.back() != '.' &&
         domain.find("..") == std::string::npos;
}

}  // namespace

// An empty or whitespace-only body counts as an empty object, so each required field then reports
// itself missing; invalid JSON or a non-object such as an array gives nullopt.
std::optional<AccountRequestReader> AccountRequestReader::parse(const std::string& body) {
  if (trimmed(body).empty()) return AccountRequestReader(nlohmann::json::object());
  auto parsed = nlohmann::json::parse(body, nullptr, /*allow_exceptions=*/false);
  if (parsed.is_discarded() || !parsed.is_object()) return std::nullopt;
  return AccountRequestReader(std::move(parsed));
}

// A missing key and a non-string value get the same message; the pointer refers into object_ and
// stays valid while the reader lives.
const std::string* AccountRequestReader::text(const char* key) {
  const auto found = object_.find(key);
  if (found == object_.end() || !found->is_string()) {
    complain(std::string("\"") + key + "\" alanı eksik veya metin değil.");
    return nullptr;
  }
  return found->get_ptr<const std::string*>();
}

// Returns an empty string so readers can return complain(...) directly.
std::string AccountRequestReader::complain(const std::string& message) {
  if (!error_) error_ = message;
  return {};
}

std::string AccountRequestReader::email(const char* key) {
  const std::string* value = text(key);
  if (value == nullptr) return {};
  std::string email = trimmed(*value);
  std::transform(email.begin(), email.end(), email.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  if (!isPlainAddress(email)) return complain("Geçerli bir e-posta adresi gerekli.");
  return email;
}

// Unlike email and vaultId, no trimming is done and upper-case hex is refused.
std::string AccountRequestReader::hex64(const char* key) {
  const std::string* value = text(key);
  if (value == nullptr) return {};
  if (value->size() != 64 || !isLowerHex(*value)) {
    return complain(std::string("\"") + key + "\" 64 onaltılık karakter olmalıdır.");
  }
  return *value;
}

// 37 is the 5 bytes of "kasa_" plus 32 lower-case hex.
std::string AccountRequestReader::vaultId(const char* key) {
  const std::string* value = text(key);
  if (value == nullptr) return {};
  const std::string id = trimmed(*value);
  if (id.size() != 37 || id.rfind("kasa_", 0) != 0 || !isLowerHex(id, 5)) {
    return complain(std::string("\"") + key + "\" geçerli bir kasa kimliği değil.");
  }
  return id;
}

// The text is returned exactly as sent; parsing only checks it is a JSON object of at most 4096
// bytes.
std::string AccountRequestReader::wrappedKey(const char* key) {
  const std::string* value = text(key);
  if (value == nullptr) return {};
  if (value->empty() || value->size() > 4096) {
    return complain(std::string("\"") + key + "\" geçerli bir sarılı anahtar değil.");
  }
  const auto parsed = nlohmann::json::parse(*value, nullptr, /*allow_exceptions=*/false);
  if (parsed.is_discarded() || !parsed.is_object()) {
    return complain(std::string("\"") + key + "\" geçerli bir sarılı anahtar değil.");
  }
  return *value;
}

// The buffer is the size of the text, which always exceeds the decoded size. end must reach the
// last character, so trailing bytes are refused; 32 bytes means 44 padded characters. The decoded
// bytes are wiped and the trimmed text is returned, not the key.
std::string AccountRequestReader::escrowKey(const char* key) {
  const std::string* value = text(key);
  if (value == nullptr) return {};
  const std::string encoded = trimmed(*value);
  std::vector<unsigned char> bytes(encoded.size());
  std::size_t length = 0;
  const char* end = nullptr;
  const bool decoded = sodium_init() >= 0 &&
                       sodium_base642bin(bytes.data(), bytes.size(), encoded.data(), encoded.size(), nullptr,
                                         &length, &end, sodium_base64_VARIANT_ORIGINAL) == 0 &&
                       end == encoded.data() + encoded.size();
  sodium_memzero(bytes.data(), bytes.size());
  if (!decoded || length != 32) {
    return complain(std::string("\"") + key + "\" 32 baytlık bir anahtar olmalıdır (base64).");
  }
  return encoded;
}

// The 128-byte limit applies after trimming.
std::string AccountRequestReader::shortText(const char* key) {
  const std::string* value = text(key);
  if (value == nullptr) return {};
  std::string result = trimmed(*value);
  if (result.empty() || result.size() > 128) {
    return complain(std::string("\"") + key + "\" boş veya çok uzun.");
  }
  return result;
}

// Exact match only; surrounding spaces are not trimmed.
std::string AccountRequestReader::resetMode(const char* key) {
  const std::string* value = text(key);
  if (value == nullptr) return {};
  if (*value != "anahtar_korunur" && *value != "yeni_kasa") {
    return complain(std::string("\"") + key + "\" \"anahtar_korunur\" veya \"yeni_kasa\" olmalıdır.");
  }
  return *value;
}

// Null counts as absent; any other non-boolean records an error and also yields nullopt.
std::optional<bool> AccountRequestReader::optionalBool(const char* key) {
  const auto found = object_.find(key);
  if (found == object_.end() || found->is_null()) return std::nullopt;
  if (!found->is_boolean()) {
    complain(std::string("\"") + key + "\" doğru/yanlış değeri olmalıdır.");
    return std::nullopt;
  }
  return found->get<bool>();
}

// A present but invalid value yields an optional holding "" and records an error, so callers must
// check the error state, not only has_value.
std::optional<std::string> AccountRequestReader::optionalVaultId(const char* key) {
  const auto found = object_.find(key);
  if (found == object_.end() || found->is_null()) return std::nullopt;
  return vaultId(key);
}

std::optional<std::string> AccountRequestReader::optionalHex64(const char* key) {
  const auto found = object_.find(key);
  if (found == object_.end() || found->is_null()) return std::nullopt;
  return hex64(key);
}

std::optional<std::string> AccountRequestReader::optionalWrappedKey(const char* key) {
  const auto found = object_.find(key);
  if (found == object_.end() || found->is_null()) return std::nullopt;
  return wrappedKey(key);
}

}  // namespace plivan::server
