#pragma once

#include <QByteArray>
#include <QString>

namespace plivan {

// The checks of the update chain of trust: the publisher's Ed25519 signature over the manifest,
// the host allow-list of download addresses and the SHA-256 digest of a downloaded package.
class UpdateVerifier {
 public:
  // Uses the publisher key of the current update environment.
  UpdateVerifier();
  // 64 hex digits; white space is ignored. A malformed key verifies nothing.
  explicit UpdateVerifier(const QString& publicKeyHex);

  bool verifyManifestSignature(const QByteArray& manifest, const QString& signature) const;
  bool isAllowedUrl(const QString& address) const;
  bool verifyFileSha256(const QString& path, const QString& expected) const;

  static bool isOfficialUpdateUrl(const QString& address);
  static bool verifyFile(const QString& path, const QString& expected);

 private:
  QByteArray publicKey_;  // 32 raw bytes, or empty when the configured key is malformed
};

}  // namespace plivan
