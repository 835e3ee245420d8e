/*
 * Writes a ZIP archive with libzip from name and data pairs, creating the file or truncating an
 * existing one. A name ending in '/' becomes a folder entry; any other name becomes a file entry
 * backed by its data buffer. If any step fails, the archive is discarded and a runtime_error is
 * thrown, so a test never goes on with a half-built package.
 */
#include "test_zip.h"

#include <zip.h>

#include <stdexcept>

namespace plivan::test {

void writeZip(const QString& path, const std::vector<std::pair<std::string, QByteArray>>& entries) {
  int error = 0;
  // ZIP_TRUNCATE replaces an existing file at the path instead of adding to it. libzip's error
  // code is not passed on.
  zip_t* archive = zip_open(path.toLocal8Bit().constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!archive) throw std::runtime_error("cannot create test zip");
  for (const auto& [name, data] : entries) {
    zip_int64_t index = -1;
    if (!name.empty() && name.back() == '/') {
      index = zip_dir_add(archive, name.c_str(), ZIP_FL_ENC_UTF_8);
    } else {
      // The buffer is not copied, and libzip only reads it during zip_close. That works here
      // because the caller's entries stay alive for the whole call.
      zip_source_t* source =
          zip_source_buffer(archive, data.constData(), static_cast<zip_uint64_t>(data.size()), 0);
      // With ZIP_FL_OVERWRITE, a repeated name replaces the earlier entry instead of failing.
      index = source ? zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) : -1;
      // On success the archive owns the source. On failure it stays with the caller, so it is
      // freed here.
      if (index < 0 && source) zip_source_free(source);
    }
    if (index < 0) {
      // Discarding drops the unfinished archive without writing anything.
      zip_discard(archive);
      throw std::runtime_error("cannot add test zip entry " + name);
    }
  }
  // The entries are only compressed and written to disk here, so a write failure shows up at this
  // call.
  if (zip_close(archive) != 0) throw std::runtime_error("cannot write test zip");
}

}  // namespace plivan::test
