/*
 * Maps each spool status to its stored text and back. Active is the fallback in both directions,
 * and text made by spoolStatusText always reads back to the same status.
 */
#include "data/models/spool_status.h"

namespace plivan {

QString spoolStatusText(SpoolStatus status) {
  switch (status) {
    case SpoolStatus::finished:
      return QStringLiteral("finished");
    case SpoolStatus::archived:
      return QStringLiteral("archived");
    case SpoolStatus::active:
      // Breaks out to share the fallback return after the switch.
      break;
  }
  return QStringLiteral("active");
}

SpoolStatus spoolStatusFromText(const QString& text) {
  if (text == QStringLiteral("finished")) return SpoolStatus::finished;
  if (text == QStringLiteral("archived")) return SpoolStatus::archived;
  return SpoolStatus::active;
}

}  // namespace plivan
