#pragma once

#include <QByteArray>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>

namespace plivan::test {

// An Ed25519 key pair standing in for the release publisher's.
class TestSigningKey {
 public:
  TestSigningKey();
  ~TestSigningKey();
  TestSigningKey(const TestSigningKey&) = delete;
  TestSigningKey& operator=(const TestSigningKey&) = delete;

  QString publicKeyHex() const;
  // Standard base64 of the 64-byte signature, as served in "surum.json.sig".
  QString signBase64(const QByteArray& message) const;

 private:
  void* key_;  // EVP_PKEY
};

// A freshly generated self-signed certificate for 127.0.0.1 and localhost, with its key.
struct TestTlsIdentity {
  QSslCertificate certificate;
  QSslKey key;
  static TestTlsIdentity generate();
};

}  // namespace plivan::test
