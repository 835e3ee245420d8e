#pragma once

#include <QString>

namespace plivan {

enum class SpoolStatus { active, finished, archived };

QString spoolStatusText(SpoolStatus status);
// Any text that is not a known status reads as active.
SpoolStatus spoolStatusFromText(const QString& text);

}  // namespace plivan
