#pragma once

#include <QString>

#include <optional>

namespace plivan {

// A slicer output the folder watch offers (or one it had to turn away, with the reason).
struct SlicerDetectedFile {
  QString filePath;
  QString fileName;
  qint64 size = 0;  // 0 when the file could not be read
  std::optional<QString> warningMessage;
  bool isError = false;

  bool hasWarning() const { return (warningMessage && !warningMessage->isEmpty()) || isError; }
  // "name.gcode (1.5 MB)": the size in MiB with one decimal.
  QString toString() const;

  bool operator==(const SlicerDetectedFile&) const = default;
};

}  // namespace plivan
