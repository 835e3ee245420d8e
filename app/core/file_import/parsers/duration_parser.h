#pragma once

#include "core/file_import/parsers/parsed_duration.h"

#include <QString>

#include <optional>

namespace plivan {

// Reads duration texts such as "1d 2h 3m 4s", "01:30:00", "90:30" or plain seconds.
class DurationParser {
 public:
  static std::optional<ParsedDuration> parse(const QString& text);
};

}  // namespace plivan
