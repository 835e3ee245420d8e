// Bytes served as "surum.json": signature checking must simply answer, and reading (which the
// program does only after a signature verified) must either succeed or fail with a
// PlivanError, never crash, hang or leak.
#include "core/errors.h"
#include "core/update/surum_manifest.h"
#include "core/update/update_service.h"
#include "core/update/update_verifier.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  static const plivan::UpdateVerifier verifier(QString(64, QLatin1Char('a')));
  (void)verifier.verifyManifestSignature(bytes, QString::fromLatin1(bytes.left(88)));
  try {
    const plivan::SurumManifest manifest = plivan::SurumManifest::fromBytes(bytes);
    (void)plivan::UpdateService::chooseArtifact(manifest, false, QStringLiteral("x86_64"));
    (void)plivan::UpdateVerifier::isOfficialUpdateUrl(manifest.windows.url);
  } catch (const plivan::PlivanError&) {
  }
  return 0;
}
