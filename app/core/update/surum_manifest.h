#pragma once

#include "core/update/artifact_info.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace plivan {

// The release manifest "surum.json". Only ever built from bytes whose signature verified.
struct SurumManifest {
  QString surum = QStringLiteral("1.0.0");
  qint64 kod = 0;
  QStringList notlar;
  ArtifactInfo windows;
  // "linux", optional: where a Linux package can be fetched. Older readers ignore the key.
  ArtifactInfo linuxArtifact;
  std::vector<std::pair<QString, ArtifactInfo>> android;  // in manifest order

  // Parses UTF-8 JSON; malformed JSON or a key of the wrong kind throws FormatError.
  static SurumManifest fromBytes(const QByteArray& bytes);

  bool operator==(const SurumManifest&) const = default;
};

}  // namespace plivan
