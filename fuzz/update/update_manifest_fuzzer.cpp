// Bytes served as "surum.json": signature checking must simply answer, and reading (which the
// program does only after a signature verified) must either succeed or fail with a
// PlivanError, never crash, hang or leak.
#include "base/errors.h"
#include "core/update/surum_manifest.h"
#include "core/update/update_service.h"
#include "core/update/update_verifier.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  // The Ed25519 base point: a usable key, so every input reaches the signature check itself.
  static const plivan::UpdateVerifier verifier(
      QStringLiteral("5866666666666666666666666666666666666666666666666666666666666666"));
  (void)verifier.verifyManifestSignature(bytes, QString::fromLatin1(bytes.left(88)));
  try {
    const plivan::SurumManifest manifest = plivan::SurumManifest::fromBytes(bytes);
    for (const auto platform : {plivan::UpdatePlatform::windows, plivan::UpdatePlatform::android,
                                plivan::UpdatePlatform::linuxDesktop}) {
      (void)plivan::UpdateService::chooseArtifact(manifest, platform, QStringLiteral("x86_64"));
    }
    (void)plivan::UpdateVerifier::isOfficialUpdateUrl(manifest.windows.url);
  } catch (const plivan::PlivanError&) {
  }
  return 0;
}
