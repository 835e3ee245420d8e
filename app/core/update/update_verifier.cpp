#include "core/update/update_verifier.h"

#include "core/update/update_environment.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRegularExpression>
#include <QUrl>

#include <sodium.h>

namespace plivan {

namespace {

// A key is usable only when libsodium accepts it as a canonical point of the prime-order group:
// small-order keys such as the all-zero placeholder let anyone forge signatures.
QByteArray decodePublicKey(const QString& hex) {
  QString compact = hex;
  compact.remove(QRegularExpression(QStringLiteral("\\s")));
  static const QRegularExpression hexDigits(QStringLiteral("^[0-9A-Fa-f]{64}$"));
  if (!hexDigits.match(compact).hasMatch()) return {};
  const QByteArray key = QByteArray::fromHex(compact.toLatin1());
  static_assert(crypto_sign_PUBLICKEYBYTES == 32 && crypto_core_ed25519_BYTES == 32);
  if (sodium_init() < 0) return {};
  if (crypto_core_ed25519_is_valid_point(reinterpret_cast<const unsigned char*>(key.constData())) != 1) {
    return {};
  }
  return key;
}

// libsodium also refuses non-canonical encodings and a small-order R, which OpenSSL accepts.
bool ed25519Verify(const QByteArray& key, const QByteArray& message, const QByteArray& signature) {
  if (key.size() != crypto_sign_PUBLICKEYBYTES || signature.size() != crypto_sign_BYTES) return false;
  return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.constData()),
                                     reinterpret_cast<const unsigned char*>(message.constData()),
                                     static_cast<unsigned long long>(message.size()),
                                     reinterpret_cast<const unsigned char*>(key.constData())) == 0;
}

QString endpointHost(const QString& endpoint) {
  return QUrl(endpoint.trimmed()).host().toLower();
}

}  // namespace

UpdateVerifier::UpdateVerifier() : UpdateVerifier(UpdateEnvironment::current().publicKeyHex) {}

UpdateVerifier::UpdateVerifier(const QString& publicKeyHex) : publicKey_(decodePublicKey(publicKeyHex)) {}

bool UpdateVerifier::verifyManifestSignature(const QByteArray& manifest, const QString& signature) const {
  const auto decoded =
      QByteArray::fromBase64Encoding(signature.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) return false;
  return ed25519Verify(publicKey_, manifest, *decoded);
}

bool UpdateVerifier::isAllowedUrl(const QString& address) const {
  return isOfficialUpdateUrl(address);
}

bool UpdateVerifier::isOfficialUpdateUrl(const QString& address) {
  const QUrl url(address.trimmed(), QUrl::StrictMode);
  if (!url.isValid() || url.scheme().toLower() != QLatin1String("https")) return false;
  const auto& environment = UpdateEnvironment::current();
  if (url.port() != -1 && url.port() != environment.httpsPort) return false;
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
  QCryptographicHash hash(QCryptographicHash::Sha256);
  if (!hash.addData(&file)) return false;  // reads the file in chunks
  const QString actual = QString::fromLatin1(hash.result().toHex()).trimmed();
  return actual == expected.trimmed().toLower();
}

bool UpdateVerifier::matchesSha256(const QByteArray& bytes, const QString& expected) {
  const QByteArray actual = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
  return QString::fromLatin1(actual) == expected.trimmed().toLower();
}

}  // namespace plivan
