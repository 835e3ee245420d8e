#pragma once

#include "base/crypto/ed25519.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace plivan {

// The checks of the update chain of trust: the publisher's Ed25519 signature over the manifest,
// the host allow-list of download addresses and the SHA-256 digest of a downloaded package.
// This is the program's one Ed25519 verifier.
class UpdateVerifier {
 public:
  // Uses the publisher key of the current update environment.
  UpdateVerifier();
  // 64 hex digits; white space is ignored. A key that is malformed, or not a point of the
  // curve's prime-order group (the all-zero placeholder among them), verifies nothing.
  explicit UpdateVerifier(const QString& publicKeyHex);

  // False when the build carries no usable publisher key: updates are then switched off.
  bool hasUsableKey() const { return publicKey_.has_value(); }

  bool verifyManifestSignature(const QByteArray& manifest, const QString& signature) const;
  bool isAllowedUrl(const QString& address) const;
  bool verifyFileSha256(const QString& path, const QString& expected) const;

  static bool isOfficialUpdateUrl(const QString& address);
  static bool verifyFile(const QString& path, const QString& expected);
  // The lower-case hex SHA-256 of `bytes` equals `expected` (lower-cased, trimmed); an empty
  // expectation never matches.
  static bool matchesSha256(const QByteArray& bytes, const QString& expected);

 private:
  std::optional<crypto::Ed25519PublicKey> publicKey_;  // absent when the configured key is unusable
};

}  // namespace plivan
