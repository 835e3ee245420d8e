// 3MF archives (ZIP directory, entry names and sizes, summary XML, embedded G-code): the reader returns a
// record, never crashes or hangs.
#include "core/file_import/parsers/three_mf_parser.h"

#include "import_fuzz_check.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  plivan::fuzz::checkRecord(plivan::ThreeMfParser::parseBytes(bytes, QStringLiteral("f.3mf")));
  return 0;
}
