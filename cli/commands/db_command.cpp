/*
 * Implements `db`. It takes the database from the shared services, runs the seeder on it, and
 * prints the file path, the user version and the row count of each table as one JSON line. A
 * PlivanError at any step becomes kRejected.
 */
#include "cli_command.h"
#include "cli_json.h"

#include "base/errors.h"
#include "core/app_services.h"
#include "data/database/app_database.h"
#include "data/database/database_schema.h"
#include "data/database/database_seeder.h"

#include <nlohmann/json.hpp>

namespace plivan::cli {

namespace {

const char* const kHelp = R"(plivan-cli db

Veritabanını programın açılışta yaptığı gibi açar: konumu belirler (PLIVAN_DB_PATH, boşsa
belgeler klasöründeki "3d_tornela.db"), dosya yeniyse tabloları kurar, eskiyse önce yanına bir
kopya alıp şemayı günceller, ardından boş profil tablolarına örnek kayıtları ekler.

Standart çıktıya tek satır JSON yazar:
  path         veritabanı dosyasının yolu
  userVersion  dosyanın şema sürümü
  tables       her tablonun adı → satır sayısı, kuruluş sırasıyla

Çıkış kodları: 0 açıldı; 2 açılamadı (sistemin iletisi stderr'in son satırında);
1 kullanım hatası.
)";

// Tables follow DatabaseSchema's order, not the file's. A schema table missing from the file is
// skipped, and a table in the file but not in the schema is not listed.
nlohmann::ordered_json describe(SqliteDatabase& database) {
  // Starting from object() makes a database with none of the schema's tables print "tables": {}
  // rather than null.
  nlohmann::ordered_json tables = nlohmann::ordered_json::object();
  const QStringList present = database.tableNames();
  for (const QString& table : DatabaseSchema::tableNames()) {
    if (!present.contains(table)) continue;
    tables[table.toStdString()] = database.rowCount(table);
  }
  nlohmann::ordered_json json = nlohmann::ordered_json::object();
  json["path"] = database.path().toStdString();
  json["userVersion"] = database.userVersion();
  json["tables"] = std::move(tables);
  return json;
}

int runDb(const QStringList& arguments, CliStreams& streams, AppServices& services) {
  // The command takes no arguments, and any argument is a usage error.
  if (!arguments.isEmpty()) return usageError(streams, QStringLiteral("Kullanım: plivan-cli db"));
  try {
    SqliteDatabase& database = services.database.database();
    // Seeding runs before describe, so the printed counts include any rows it adds.
    DatabaseSeeder::seedIfEmpty(database, services.clock);
    writeJson(streams, describe(database));
    return kDone;
  } catch (const PlivanError& e) {
    return reject(streams, e.message());
  }
}

[[maybe_unused]] const bool registered = CliCommandRegistry::add(
    {QStringLiteral("db"), QStringLiteral("Veritabanını açar, gerekirse kurar ya da günceller ve özetler"),
     QString::fromUtf8(kHelp), &runDb});

}  // namespace

}  // namespace plivan::cli
