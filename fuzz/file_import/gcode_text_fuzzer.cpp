// G-code text as a slicer or another program wrote it: the reader returns a record, never crashes or hangs.
#include "core/file_import/parsers/gcode_parser.h"

#include "import_fuzz_check.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  plivan::fuzz::checkRecord(
      plivan::GcodeParser::parseContent(QString::fromUtf8(bytes), QStringLiteral("f.gcode")));
  return 0;
}
