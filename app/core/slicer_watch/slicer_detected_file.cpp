/*
 * Formats a detected file as its name followed by its size in MiB.
 */
#include "core/slicer_watch/slicer_detected_file.h"

namespace plivan {

QString SlicerDetectedFile::toString() const {
  const double mebibytes = static_cast<double>(size) / 1048576.0;
  return fileName + QStringLiteral(" (") + QString::number(mebibytes, 'f', 1) + QStringLiteral(" MB)");
}

}  // namespace plivan
