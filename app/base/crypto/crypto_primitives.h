#pragma once

#include "base/crypto/crypto_error.h"
#include "base/crypto/secret_bytes.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

class QIODevice;

// The program's one set of wrappers over OpenSSL: random bytes, SHA-256, HKDF-SHA256, AES-256
// in GCM and CBC mode, and the hex and base64 forms of bytes. Argon2id and Ed25519 are in their
// own headers. Library failures throw CryptoError; data that does not open answers absent.
namespace plivan::crypto {

// From the operating system's cryptographically secure source.
SecretBytes randomBytes(std::size_t count);

std::array<std::uint8_t, 32> sha256(ByteView data);

// SHA-256 over data given piece by piece, such as a file read in chunks.
class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  void addData(ByteView data);
  // Reads the device to its end; false when it could not be read to the end.
  bool addData(QIODevice& device);
  // The digest of everything added; the object is done with afterwards.
  std::array<std::uint8_t, 32> result();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// HKDF (RFC 5869) with HMAC-SHA-256.
SecretBytes hkdfSha256(ByteView inputKey, ByteView salt, std::string_view info, std::size_t length = 32);

// AES-256-GCM with a 16-byte tag. The key must be 32 bytes and the nonce not empty.
struct GcmSealed {
  QByteArray ciphertext;
  QByteArray tag;  // 16 bytes
};
GcmSealed aes256GcmEncrypt(ByteView key, ByteView nonce, ByteView associatedData, ByteView plaintext);
// Absent when the tag does not match (wrong key, nonce, data or associated data).
std::optional<SecretBytes> aes256GcmDecrypt(ByteView key, ByteView nonce, ByteView associatedData,
                                            ByteView ciphertext, ByteView tag);

// AES-256-CBC with PKCS#7 padding. The key must be 32 bytes and the IV 16.
QByteArray aes256CbcEncrypt(ByteView key, ByteView iv, ByteView plaintext);
// Absent when the sizes are wrong or the padding does not check out (wrong key, damaged data).
std::optional<SecretBytes> aes256CbcDecrypt(ByteView key, ByteView iv, ByteView ciphertext);

// Lower-case, two digits per byte.
QString toHex(ByteView bytes);

// Standard base64 with padding and URL-safe base64 without padding.
QString toBase64(ByteView bytes);
QString toBase64UrlNoPadding(ByteView bytes);
// Strict decoding; absent on any character outside the alphabet.
std::optional<QByteArray> fromBase64(QByteArrayView text);
std::optional<QByteArray> fromBase64(const QString& text);
std::optional<QByteArray> fromBase64Url(const QString& text);

// Frees what the library keeps for the calling thread. A pool thread that used these wrappers
// calls it when its task ends: pool threads are detached, and one still ending while the process
// exits would never free that state.
void releaseThreadState();

}  // namespace plivan::crypto
