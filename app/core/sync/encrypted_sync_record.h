#pragma once

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

namespace plivan {

// One row on the wire: the sync columns in the clear, the whole row sealed in `sifreliVeri`.
struct EncryptedSyncRecord {
  QString id;
  QString tur;
  long long guncellemeZamani = 0;
  QString cihazId;
  long long silindi = 0;
  QString sifreliVeri;

  // Keys in wire order: id, tur, guncelleme_zamani, cihaz_id, silindi, sifreli_veri.
  nlohmann::ordered_json toJson() const;
  // Numbers are truncated to integers; a missing or null cihaz_id reads as "", silindi as 0.
  // FormatError when a required key is missing or a value is of the wrong kind.
  static EncryptedSyncRecord fromJson(const nlohmann::json& object);

  // "id|tur|guncelleme_zamani|silindi" as UTF-8: binds the clear fields to the ciphertext.
  QByteArray associatedData() const;
  static QByteArray associatedData(const QString& id, const QString& tur, long long guncellemeZamani,
                                   long long silindi);

  bool operator==(const EncryptedSyncRecord& other) const = default;
};

}  // namespace plivan
