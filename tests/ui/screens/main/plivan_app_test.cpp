/*
 * Builds the real PlivanApp window over a full AppServices bundle backed by a seeded database in a
 * temporary folder. The tests check the window's fixed title, size and position and its single
 * update check. They also check that the calculator screen stays one widget across visits and
 * follows the services' shared-file intake and sync notifier.
 */
#include "ui/screens/main/plivan_app.h"

#include "base/time/system_clock.h"
#include "core/app_services.h"
#include "data/database/database_seeder.h"
#include "ui/screens/calculator/calculator_controller.h"
#include "ui/screens/calculator/calculator_screen.h"

#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

namespace plivan {
namespace {

class PlivanAppTest : public ::testing::Test {
 protected:
  // The program's objects over a fresh example database, as start-up builds them.
  void SetUp() override {
    ASSERT_TRUE(folder_.isValid());
    // The database path variable is set before services_ is emplaced, so the services are built
    // against the temporary folder.
    qputenv("PLIVAN_DB_PATH", folder_.filePath(QStringLiteral("plivan.db")).toUtf8());
    services_.emplace(clock_);
    DatabaseSeeder::seedIfEmpty(services_->database.database(), clock_);
  }
  // Resetting the optional releases the services, and with them the database, while the temporary
  // folder still exists.
  void TearDown() override { services_.reset(); }

  QTemporaryDir folder_;
  SystemClock clock_;
  std::optional<AppServices> services_;
};

TEST_F(PlivanAppTest, WindowHostsTheCalculatorAndKeepsItAcrossVisits) {
  int checks = 0;
  PlivanApp window(*services_, [&] { ++checks; });
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Plivan"));
  EXPECT_EQ(window.size(), QSize(1280, 720));
  EXPECT_EQ(window.pos(), QPoint(10, 10));
  window.show();
  MainLayout* layout = window.mainLayout();
  const QPointer<CalculatorScreen> calculator = qobject_cast<CalculatorScreen*>(layout->currentScreen());
  ASSERT_FALSE(calculator.isNull());
  // After visits to other indexes the same CalculatorScreen is current again, and the update
  // callback has run exactly once.
  for (int index : {2, 3, 5, 0}) layout->setCurrentIndex(index);
  EXPECT_EQ(layout->currentScreen(), calculator.data());
  EXPECT_TRUE(QTest::qWaitFor([&] { return checks == 1; }));
  EXPECT_EQ(checks, 1);
  EXPECT_FALSE(layout->updateBannerSlot()->isVisible());
  EXPECT_FALSE(layout->slicerBannerSlot()->isVisible());
}

// The window works over the objects it is given: a file arriving on the program's intake brings
// the calculator forward, and the calculator reloads when the program's sync notifier fires.
TEST_F(PlivanAppTest, TheScreensHearTheProgramsOwnIntakeAndNotifier) {
  PlivanApp window(*services_, [] {});
  window.show();
  MainLayout* layout = window.mainLayout();
  auto* calculator = qobject_cast<CalculatorScreen*>(layout->currentScreen());
  ASSERT_NE(calculator, nullptr);
  layout->setCurrentIndex(5);
  // The file does not exist in the folder, yet importing it still brings the calculator forward.
  // The wait lets the controller finish its import attempt before the next step.
  services_->sharedFiles.importFile(folder_.filePath(QStringLiteral("yok.gcode")));
  EXPECT_EQ(layout->currentIndex(), 0);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !calculator->controller().isImporting(); }, 5000));

  // The field is edited away from its stored value, and the ASSERT rules out the stored value
  // already being "9". After notify() the stored value is back, which shows that the controller
  // reloads on the notifier.
  const QString stored = calculator->controller().text(CalculatorField::electricityPrice);
  calculator->controller().setText(CalculatorField::electricityPrice, QStringLiteral("9"));
  ASSERT_NE(calculator->controller().text(CalculatorField::electricityPrice), stored);
  services_->syncNotifier.notify();
  EXPECT_EQ(calculator->controller().text(CalculatorField::electricityPrice), stored);
}

}  // namespace
}  // namespace plivan
