#include "data/database/app_database.h"

#include "base/errors.h"
#include "base/program_instance.h"
#include "base/time/local_date_time.h"
#include "data/database/database_migrations.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStandardPaths>

namespace plivan {

Q_LOGGING_CATEGORY(lcAppDatabase, "plivan.data.database")

AppDatabase& AppDatabase::instance() {
  return ProgramInstance<AppDatabase>::get();
}

SqliteDatabase& AppDatabase::database() {
  if (!database_) database_ = openAt(databasePath(), clock_);
  return *database_;
}

QString AppDatabase::databasePath() {
  const QString fromEnvironment = qEnvironmentVariable("PLIVAN_DB_PATH");
  if (!fromEnvironment.isEmpty()) return fromEnvironment;
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  QDir().mkpath(documents);
  return QDir(documents).filePath(QStringLiteral("3d_tornela.db"));
}

std::unique_ptr<SqliteDatabase> AppDatabase::openAt(const QString& path, const Clock& clock) {
  SqliteDatabase::checkLibrary();
  auto database = SqliteDatabase::open(path);
  // A larger page cache for this connection (not stored in the file): the year's orders and the
  // stock ledger are read and sorted in memory instead of through temporary files.
  database->execute(QStringLiteral("PRAGMA cache_size = -32768"));
  // Reports read the file through a connection of their own off the UI thread; a write that meets
  // one of their queries waits for it to end instead of failing with "database is locked".
  database->rawQuery(QStringLiteral("PRAGMA busy_timeout = 5000"));
  DatabaseMigrations::run(*database, clock);
  qCDebug(lcAppDatabase) << "Database open:" << path;
  return database;
}

std::optional<QString> AppDatabase::createPreUpgradeBackup(const QString& path, int oldVersion,
                                                           const Clock& clock) {
  if (!QFileInfo(path).isFile()) return std::nullopt;
  QString stamp = clock.now().toString();
  stamp.replace(QLatin1Char(':'), QLatin1Char('-')).replace(QLatin1Char('.'), QLatin1Char('-'));
  const QString copy = path + QStringLiteral(".backup-v%1-").arg(oldVersion) + stamp;
  if (!QFile::copy(path, copy)) {
    qCWarning(lcAppDatabase) << "Pre-upgrade copy failed:" << copy;
    return std::nullopt;
  }
  qCInfo(lcAppDatabase) << "Pre-upgrade copy:" << copy;
  return copy;
}

void AppDatabase::resetForTesting() {
  if (qEnvironmentVariable("PLIVAN_ISOLATED_TEST") != QStringLiteral("1")) {
    throw StateError(QStringLiteral("Veritabanı yalnızca test ortamında kapatılabilir"));
  }
  instance().database_.reset();
}

}  // namespace plivan
