/*
 * Builds and tears down the environment the profile-screen tests share: program services over a
 * seeded database file in a temporary folder, driven by a test clock. The screen is created lazily
 * on the first screen() call and shown, with a plain widget as its spool tab. Helpers type into
 * fields key by key, flush queued and deferred events, and read single stored values. TearDown
 * destroys the screen before the services it was built over.
 */
#include "profiles_fixture.h"

#include "data/database/database_seeder.h"
#include "ui/screens/profiles/profile_card_model.h"
#include "ui/screens/profiles/profile_tab.h"
#include "ui/widgets/plivan_text_field.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

namespace plivan::test {

void ProfilesFixture::SetUp() {
  ASSERT_TRUE(folder_.isValid());
  qputenv("PLIVAN_DB_PATH", folder_.filePath(QStringLiteral("plivan.db")).toUtf8());
  services_.emplace(clock_);
  DatabaseSeeder::seedIfEmpty(services_->database.database(), clock_);
  clock_.advance(std::chrono::seconds(1));
  settle();
}

void ProfilesFixture::TearDown() {
  // The screen was built over *services_, so it goes first; settle runs its deferred deletions
  // before the services are destroyed.
  screen_.reset();
  settle();
  services_.reset();
}

ProfilesScreen& ProfilesFixture::screen(int width, int height) {
  if (!screen_) {
    spoolTab_ = new QWidget();
    spoolTab_->setObjectName(QStringLiteral("spoolTab"));
    screen_ = std::make_unique<ProfilesScreen>(*services_, spoolTab_);
    screen_->resize(width, height);
    screen_->show();
    // Waits until the window is actually exposed so later key and mouse events reach its widgets.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(screen_.get()));
  }
  return *screen_;
}

QStringList ProfilesFixture::titles(int tab) {
  QStringList result;
  for (const ProfileCard& card : screen().tab(tab)->model()->cards()) result << card.title;
  return result;
}

void ProfilesFixture::type(PlivanTextField* field, const QString& text) {
  QLineEdit* edit = field->lineEdit();
  edit->setFocus();
  edit->selectAll();
  // Select-all plus Backspace removes the old text, so an empty text argument leaves the field
  // empty.
  QTest::keyClick(edit, Qt::Key_Backspace);
  for (const QChar character : text) {
    // Each character goes in as a key event carrying its text, so the field's key filter sees it,
    // unlike setText.
    QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(character), Qt::NoModifier);
  }
}

void ProfilesFixture::settle() {
  QCoreApplication::processEvents();
  // Objects released with deleteLater are not deleted by processEvents outside an event loop, so
  // deferred deletes are sent explicitly, and a last pass handles what those deletions post.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
}

std::optional<Value> ProfilesFixture::column(const QString& table, const QString& id, const QString& name) {
  const auto rows = database().rawQuery(
      QStringLiteral("SELECT %1 FROM %2 WHERE id = ?")
          .arg(SqliteDatabase::quoteIdentifier(name), SqliteDatabase::quoteIdentifier(table)),
      {Value(id)});
  if (rows.empty()) return std::nullopt;
  return rows.front().value(name);
}

long long ProfilesFixture::count(const QString& table) {
  return database().rowCount(table);
}

}  // namespace plivan::test
