/*
 * Implements the update chain checks: Ed25519 verification of the manifest bytes against a base64
 * signature, an https host and port allow-list built from the environment's two endpoints, and
 * SHA-256 comparison of a file or byte array with a hex digest. The key is decoded once when a
 * verifier is built. A verifier without a usable key rejects every signature.
 */
#include "core/update/update_verifier.h"

#include "base/crypto/crypto_primitives.h"
#include "core/update/update_environment.h"

#include <QFile>
#include <QRegularExpression>
#include <QUrl>

namespace plivan {

namespace {

// 64 hex digits, white space ignored; the key check itself is the wrapper's.
std::optional<crypto::Ed25519PublicKey> decodePublicKey(const QString& hex) {
  QString compact = hex;
  // All white space is removed so a key split over lines still decodes; exactly 64 hex digits,
  // that is 32 bytes, are then required.
  compact.remove(QRegularExpression(QStringLiteral("\\s")));
  static const QRegularExpression hexDigits(QStringLiteral("^[0-9A-Fa-f]{64}$"));
  if (!hexDigits.match(compact).hasMatch()) return std::nullopt;
  return crypto::Ed25519PublicKey::fromBytes(crypto::bytesOf(QByteArray::fromHex(compact.toLatin1())));
}

QString endpointHost(const QString& endpoint) {
  // An empty or unparsable endpoint gives an empty host, which never matches because
  // isOfficialUpdateUrl refuses empty hosts first.
  return QUrl(endpoint.trimmed()).host().toLower();
}

}  // namespace

UpdateVerifier::UpdateVerifier() : UpdateVerifier(UpdateEnvironment::current().publicKeyHex) {}

UpdateVerifier::UpdateVerifier(const QString& publicKeyHex) : publicKey_(decodePublicKey(publicKeyHex)) {}

bool UpdateVerifier::verifyManifestSignature(const QByteArray& manifest, const QString& signature) const {
  // Surrounding white space, such as a trailing newline in the .sig file, is dropped before
  // decoding; a signature that does not decode verifies nothing.
  const auto decoded = crypto::fromBase64(signature.trimmed());
  if (!decoded || !publicKey_) return false;
  return publicKey_->verify(crypto::bytesOf(manifest), crypto::bytesOf(*decoded));
}

bool UpdateVerifier::isAllowedUrl(const QString& address) const {
  return isOfficialUpdateUrl(address);
}

bool UpdateVerifier::isOfficialUpdateUrl(const QString& address) {
  const QUrl url(address.trimmed(), QUrl::StrictMode);
  if (!url.isValid() || url.scheme().toLower() != QLatin1String("https")) return false;
  const auto& environment = UpdateEnvironment::current();
  // An absent port is 443; an own server on another port names its port in every address.
  if (url.port(443) != environment.httpsPort) return false;
  const QString host = url.host().toLower();
  if (host.isEmpty()) return false;
  return host == endpointHost(environment.primaryEndpoint) ||
         host == endpointHost(environment.fallbackEndpoint);
}

bool UpdateVerifier::verifyFileSha256(const QString& path, const QString& expected) const {
  return verifyFile(path, expected);
}

bool UpdateVerifier::verifyFile(const QString& path, const QString& expected) {
  QFile file(path);
  if (!file.exists() || !file.open(QIODevice::ReadOnly)) return false;
  crypto::Sha256 hash;
  if (!hash.addData(file)) return false;  // reads the file in chunks
  // The expected digest is trimmed and lower-cased, so upper-case hex in the manifest still
  // matches; a file that cannot be opened or read never matches.
  return crypto::toHex(hash.result()) == expected.trimmed().toLower();
}

bool UpdateVerifier::matchesSha256(const QByteArray& bytes, const QString& expected) {
  return crypto::toHex(crypto::sha256(crypto::bytesOf(bytes))) == expected.trimmed().toLower();
}

}  // namespace plivan
