// Unnamed content, sniffed by the coordinator and handed to any reader: the reader returns a record, never
// crashes or hangs.
#include "core/file_import/file_import_coordinator.h"

#include "import_fuzz_check.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  plivan::fuzz::checkRecord(plivan::FileImportCoordinator::parseBytes(bytes, QString()));
  return 0;
}
