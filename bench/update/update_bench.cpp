// Costs on the update path that grow with the package: the streamed SHA-256 of a downloaded
// file, and the signature check of a manifest.
#include "core/update/update_verifier.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <memory>

namespace {

void BM_VerifyFileSha256(benchmark::State& state) {
  QTemporaryDir temp;
  const QString path = temp.filePath(QStringLiteral("paket.zip"));
  const QByteArray block(1024 * 1024, 'p');
  QCryptographicHash hash(QCryptographicHash::Sha256);
  {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) state.SkipWithError("cannot write the package");
    for (int64_t i = 0; i < state.range(0); ++i) {
      file.write(block);
      hash.addData(block);
    }
  }
  const QString expected = QString::fromLatin1(hash.result().toHex());
  for (auto _ : state) {
    if (!plivan::UpdateVerifier::verifyFile(path, expected)) state.SkipWithError("digest differs");
  }
  state.SetBytesProcessed(state.iterations() * state.range(0) * block.size());
}
BENCHMARK(BM_VerifyFileSha256)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond);

void BM_VerifyManifestSignature(benchmark::State& state) {
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"),
                                                          &EVP_PKEY_free);
  unsigned char publicKey[32];
  size_t publicSize = sizeof publicKey;
  EVP_PKEY_get_raw_public_key(key.get(), publicKey, &publicSize);
  const QByteArray manifest(4096, '{');
  unsigned char signature[64];
  size_t signatureSize = sizeof signature;
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key.get());
  EVP_DigestSign(ctx.get(), signature, &signatureSize,
                 reinterpret_cast<const unsigned char*>(manifest.constData()),
                 static_cast<size_t>(manifest.size()));
  const plivan::UpdateVerifier verifier(
      QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(publicKey), 32).toHex()));
  const QString encoded = QString::fromLatin1(
      QByteArray(reinterpret_cast<const char*>(signature), static_cast<qsizetype>(signatureSize)).toBase64());
  for (auto _ : state) {
    if (!verifier.verifyManifestSignature(manifest, encoded)) state.SkipWithError("signature did not verify");
  }
}
BENCHMARK(BM_VerifyManifestSignature)->Unit(benchmark::kMicrosecond);

}  // namespace
