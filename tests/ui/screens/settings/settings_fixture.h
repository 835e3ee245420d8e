#pragma once

#include "core/slicer_watch/slicer_watcher_service.h"
#include "data/database/row.h"
#include "data/database/sqlite_database.h"
#include "data/models/app_settings_entity.h"
#include "support/test_clock.h"
#include "ui/screens/settings/settings_controller.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <utility>
#include <vector>

// Readable failure output for Qt texts.
inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}

namespace plivan::test {

// A real database file and a private configuration folder (APPDATA) in a temp folder, a clock
// that stands still, the program's folder watch over it, and every message the screen asked for.
class SettingsFixture : public ::testing::Test {
 protected:
  SettingsFixture();
  ~SettingsFixture() override;

  // The controller over this database, loaded; messages are collected.
  SettingsController& controller();
  AppSettingsEntity storedSettings();
  void storeSettings(const AppSettingsEntity& settings);
  // A printer row, as the profiles screen would save it.
  void addPrinter(const QString& id, const QString& name);
  QStringList printerNames();
  // Every row of every table, to prove a failed restore wrote nothing.
  std::vector<Row> allRows();
  // The watch configuration file as written.
  QByteArray configFile() const;
  QString writeFile(const QString& name, const QByteArray& bytes);
  std::pair<SettingsMessageKind, QString> lastMessage() const;

  QTemporaryDir dir_;
  QByteArray savedAppData_;
  TestClock clock_;
  std::unique_ptr<SqliteDatabase> database_;
  SlicerWatcherService watcher_{clock_};
  std::unique_ptr<SettingsController> controller_;
  std::vector<std::pair<SettingsMessageKind, QString>> messages_;
};

}  // namespace plivan::test
