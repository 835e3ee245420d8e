#include "core/update/update_verifier.h"

#include "core/update/update_environment.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRegularExpression>
#include <QUrl>

#include <openssl/evp.h>

#include <memory>

namespace plivan {

namespace {

QByteArray decodePublicKey(const QString& hex) {
  QString compact = hex;
  compact.remove(QRegularExpression(QStringLiteral("\\s")));
  static const QRegularExpression hexDigits(QStringLiteral("^[0-9A-Fa-f]{64}$"));
  if (!hexDigits.match(compact).hasMatch()) return {};
  return QByteArray::fromHex(compact.toLatin1());
}

bool ed25519Verify(const QByteArray& key, const QByteArray& message, const QByteArray& signature) {
  if (key.size() != 32 || signature.size() != 64) return false;
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> pkey(
      EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                  reinterpret_cast<const unsigned char*>(key.constData()),
                                  static_cast<size_t>(key.size())),
      &EVP_PKEY_free);
  if (!pkey) return false;
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, pkey.get()) != 1) return false;
  return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
                          static_cast<size_t>(signature.size()),
                          reinterpret_cast<const unsigned char*>(message.constData()),
                          static_cast<size_t>(message.size())) == 1;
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

}  // namespace plivan
