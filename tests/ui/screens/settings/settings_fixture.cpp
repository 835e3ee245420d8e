/*
 * Runs each settings test against a real database file and a private APPDATA folder, both inside
 * one temporary directory. Settings and printers are read and written through fresh repositories
 * over the shared `database_` and `clock_`. `controller()` builds one loaded `SettingsController`
 * on first use and records every message it asks for. The destructor drops that controller, then
 * stops `watcher_`, then puts APPDATA back.
 */
#include "settings_fixture.h"

#include "data/database/app_database.h"
#include "data/repositories/app_settings_repository.h"
#include "data/repositories/printer_repository.h"

#include <QDir>
#include <QFile>

namespace plivan::test {

// `savedAppData_` is read in the initializer list, before `qputenv` replaces APPDATA.
SettingsFixture::SettingsFixture() : savedAppData_(qgetenv("APPDATA")) {
  qputenv("APPDATA", dir_.filePath(QStringLiteral("appdata")).toUtf8());
  database_ = AppDatabase::openAt(dir_.filePath(QStringLiteral("plivan.db")), clock_);
}

SettingsFixture::~SettingsFixture() {
  // The controller holds references to `watcher_` and the database, so it is released before the
  // watch stops.
  controller_.reset();
  watcher_.stopWatching();
  // A null saved value means APPDATA was not set, so it is removed rather than set to an empty
  // string.
  if (savedAppData_.isNull()) {
    qunsetenv("APPDATA");
  } else {
    qputenv("APPDATA", savedAppData_);
  }
}

SettingsController& SettingsFixture::controller() {
  if (!controller_) {
    controller_ = std::make_unique<SettingsController>(*database_, clock_, watcher_);
    // The backup folder and the message connection are set before `load()`, so messages raised
    // while loading are also recorded.
    controller_->setBackupFolder(dir_.filePath(QStringLiteral("Belgeler")));
    QObject::connect(
        controller_.get(), &SettingsController::messageRequested,
        [this](SettingsMessageKind kind, const QString& text) { messages_.emplace_back(kind, text); });
    controller_->load();
  }
  return *controller_;
}

AppSettingsEntity SettingsFixture::storedSettings() {
  return AppSettingsRepository(*database_, clock_).getSettings();
}

void SettingsFixture::storeSettings(const AppSettingsEntity& settings) {
  AppSettingsRepository(*database_, clock_).saveSettings(settings);
}

void SettingsFixture::addPrinter(const QString& id, const QString& name) {
  PrinterEntity printer;
  printer.id = id;
  printer.name = name;
  printer.powerWatts = 120;
  printer.purchasePrice = 25000;
  printer.lifespanHours = 5000;
  printer.createdAt = printer.updatedAt = LocalDateTime(2025, 1, 2, 9, 30);
  PrinterRepository(*database_, clock_).insert(printer);
}

QStringList SettingsFixture::printerNames() {
  QStringList names;
  for (const PrinterEntity& printer : PrinterRepository(*database_, clock_).getAll()) names << printer.name;
  // Sorted, so the result does not depend on the order `getAll()` returns.
  names.sort();
  return names;
}

std::vector<Row> SettingsFixture::allRows() {
  std::vector<Row> rows;
  for (const QString& table : database_->tableNames()) {
    for (Row& row : database_->rawQuery(
             QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(SqliteDatabase::quoteIdentifier(table)))) {
      // The table name is added to each row, so equal rows from different tables still compare as
      // different.
      row.set(QStringLiteral("__table"), table);
      rows.push_back(std::move(row));
    }
  }
  return rows;
}

QByteArray SettingsFixture::configFile() const {
  QFile file(
      QDir(dir_.filePath(QStringLiteral("appdata"))).filePath(QStringLiteral("plivan_slicer_watch.json")));
  // A missing or unreadable file gives an empty array.
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString SettingsFixture::writeFile(const QString& name, const QByteArray& bytes) {
  const QString path = dir_.filePath(name);
  QFile file(path);
  // A failed open is recorded as a test failure, but the path is still returned.
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
  return path;
}

std::pair<SettingsMessageKind, QString> SettingsFixture::lastMessage() const {
  if (messages_.empty()) return {SettingsMessageKind::warning, QString()};
  return messages_.back();
}

}  // namespace plivan::test
