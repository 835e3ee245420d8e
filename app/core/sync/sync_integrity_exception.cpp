/*
 * Builds the integrity message around the record ID, keeps the ID for callers, and prefixes the
 * class name in toString.
 */
#include "core/sync/sync_integrity_exception.h"

namespace plivan {

SyncIntegrityException::SyncIntegrityException(const QString& recordId)
    : PlivanError(QStringLiteral("Kayıt bütünlüğü doğrulanamadı (ID: ") + recordId +
                  QStringLiteral("). Veri kurcalanmış veya bozulmuş olabilir.")),
      recordId_(recordId) {}

QString SyncIntegrityException::toString() const {
  return QStringLiteral("SyncIntegrityException: ") + message();
}

}  // namespace plivan
