#include "test_crypto.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>
#include <stdexcept>

namespace plivan::test {

namespace {

// key_ is held as void*; this casts it back to the OpenSSL key type.
EVP_PKEY* asKey(void* key) {
  return static_cast<EVP_PKEY*>(key);
}

QByteArray bioBytes(BIO* bio) {
  char* data = nullptr;
  const long size = BIO_get_mem_data(bio, &data);
  // data points into the BIO's buffer; the QByteArray copies it before the BIO is freed.
  return QByteArray(data, static_cast<qsizetype>(size));
}

void require(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(what);
}

}  // namespace

// Key generation returns null on failure, and the constructor then throws.
TestSigningKey::TestSigningKey() : key_(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519")) {
  require(key_ != nullptr, "Ed25519 key generation failed");
}

TestSigningKey::~TestSigningKey() {
  EVP_PKEY_free(asKey(key_));
}

QString TestSigningKey::publicKeyHex() const {
  // An Ed25519 public key is 32 bytes, so the hex string has 64 characters.
  unsigned char raw[32];
  size_t size = sizeof raw;
  require(EVP_PKEY_get_raw_public_key(asKey(key_), raw, &size) == 1, "public key export failed");
  return QString::fromLatin1(
      QByteArray(reinterpret_cast<const char*>(raw), static_cast<qsizetype>(size)).toHex());
}

QString TestSigningKey::signBase64(const QByteArray& message) const {
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  // No digest is given, because Ed25519 signs the whole message in one EVP_DigestSign call rather
  // than hashing it in parts.
  require(EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, asKey(key_)) == 1, "sign init failed");
  // An Ed25519 signature is 64 bytes.
  unsigned char signature[64];
  size_t size = sizeof signature;
  require(
      EVP_DigestSign(ctx.get(), signature, &size, reinterpret_cast<const unsigned char*>(message.constData()),
                     static_cast<size_t>(message.size())) == 1,
      "signing failed");
  return QString::fromLatin1(
      QByteArray(reinterpret_cast<const char*>(signature), static_cast<qsizetype>(size)).toBase64());
}

TestTlsIdentity TestTlsIdentity::generate() {
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"),
                                                          &EVP_PKEY_free);
  require(key != nullptr, "TLS key generation failed");
  std::unique_ptr<X509, decltype(&X509_free)> cert(X509_new(), &X509_free);
  // Version value 2 means X.509 v3, which the extensions below require.
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
  // The certificate is valid from one hour ago until one day from now.
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 86400);
  X509_set_pubkey(cert.get(), key.get());
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"),
                             -1, -1, 0);
  // Issuer equals subject, making the certificate self-signed.
  X509_set_issuer_name(cert.get(), name);
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, cert.get(), cert.get(), nullptr, nullptr, 0);
  const std::pair<int, const char*> extensions[] = {{NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost"},
                                                    {NID_basic_constraints, "critical,CA:TRUE"}};
  for (const auto& [nid, value] : extensions) {
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    require(extension != nullptr, "certificate extension failed");
    X509_add_ext(cert.get(), extension, -1);
    // X509_add_ext keeps its own copy, so the local extension is freed.
    X509_EXTENSION_free(extension);
  }
  require(X509_sign(cert.get(), key.get(), EVP_sha256()) > 0, "certificate signing failed");

  std::unique_ptr<BIO, decltype(&BIO_free)> certPem(BIO_new(BIO_s_mem()), &BIO_free);
  std::unique_ptr<BIO, decltype(&BIO_free)> keyPem(BIO_new(BIO_s_mem()), &BIO_free);
  PEM_write_bio_X509(certPem.get(), cert.get());
  // The private key is written unencrypted, so QSslKey can read it without a passphrase.
  PEM_write_bio_PrivateKey(keyPem.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr);
  TestTlsIdentity identity;
  identity.certificate = QSslCertificate(bioBytes(certPem.get()), QSsl::Pem);
  identity.key = QSslKey(bioBytes(keyPem.get()), QSsl::Ec, QSsl::Pem);
  require(!identity.certificate.isNull() && !identity.key.isNull(), "PEM conversion failed");
  return identity;
}

}  // namespace plivan::test
