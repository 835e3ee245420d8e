#pragma once

#include "core/app_services.h"
#include "data/database/value.h"
#include "support/test_clock.h"
#include "ui/screens/profiles/profiles_screen.h"

#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>

class QLineEdit;

// Readable failure output for Qt texts.
inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}

namespace plivan {
class PlivanTextField;
class ProfileTab;
}  // namespace plivan

namespace plivan::test {

// The program's objects over a fresh, seeded database file in a private folder, on a clock the
// test moves, and the profiles screen over them with a plain widget as its spool tab.
class ProfilesFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  ProfilesScreen& screen(int width = 1280, int height = 800);
  SqliteDatabase& database() { return services_->database.database(); }
  // The titles of a card tab's rows, top to bottom.
  QStringList titles(int tab);
  // Replaces the field's text key by key, as a person types.
  static void type(PlivanTextField* field, const QString& text);
  // Lets queued change notices and deferred deletions run.
  static void settle();
  // The value of a column of one stored row; nothing when there is no such row.
  std::optional<Value> column(const QString& table, const QString& id, const QString& name);
  long long count(const QString& table);

  QTemporaryDir folder_;
  TestClock clock_;
  std::optional<AppServices> services_;
  QWidget* spoolTab_ = nullptr;
  std::unique_ptr<ProfilesScreen> screen_;
};

}  // namespace plivan::test
