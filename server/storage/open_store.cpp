#include "server/storage/open_store.h"

#include "server/storage/sqlite_store.h"

#if __has_include("server/storage/postgres_store.h")
#include "server/storage/postgres_store.h"
#define PLIVAN_SERVER_HAS_POSTGRES 1
#endif

#include <stdexcept>

namespace plivan::server {

std::unique_ptr<SqlStore> openStore(const std::filesystem::path& dataDir,
                                    const std::optional<std::string>& postgresUri) {
  if (postgresUri) {
#ifdef PLIVAN_SERVER_HAS_POSTGRES
    try {
      return std::make_unique<PostgresStore>(*postgresUri);
    } catch (const std::exception& e) {
      // The address may carry a password: only the library's reason is shown.
      throw std::runtime_error(std::string("PostgreSQL veritabanına bağlanılamadı: ") + e.what());
    }
#else
    throw std::runtime_error("PostgreSQL desteği bu derlemede yok");
#endif
  }
  std::error_code error;
  const bool created = std::filesystem::create_directories(dataDir, error);
  if (error)
    throw std::runtime_error("Veri klasörü oluşturulamadı: " + dataDir.string() + " (" + error.message() +
                             ")");
  // A folder made here holds the vaults: only the server's user reads it.
  if (created) std::filesystem::permissions(dataDir, std::filesystem::perms::owner_all, error);
  try {
    return std::make_unique<SqliteStore>(dataDir / kSqliteFileName);
  } catch (const SqlError& e) {
    throw std::runtime_error(std::string("Veri dosyası açılamadı: ") + e.what());
  }
}

}  // namespace plivan::server
