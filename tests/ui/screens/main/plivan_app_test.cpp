#include "ui/screens/main/plivan_app.h"

#include "data/database/app_database.h"
#include "data/database/database_seeder.h"
#include "ui/screens/calculator/calculator_screen.h"

#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace plivan {
namespace {

class PlivanAppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.isValid());
    qputenv("PLIVAN_DB_PATH", folder_.filePath(QStringLiteral("plivan.db")).toUtf8());
    AppDatabase::resetForTesting();
    DatabaseSeeder::seedIfEmpty(AppDatabase::instance().database(), AppDatabase::instance().clock());
  }
  void TearDown() override { AppDatabase::resetForTesting(); }

  QTemporaryDir folder_;
};

TEST_F(PlivanAppTest, WindowHostsTheCalculatorAndKeepsItAcrossVisits) {
  int checks = 0;
  PlivanApp window([&] { ++checks; });
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Plivan"));
  EXPECT_EQ(window.size(), QSize(1280, 720));
  EXPECT_EQ(window.pos(), QPoint(10, 10));
  window.show();
  MainLayout* layout = window.mainLayout();
  const QPointer<CalculatorScreen> calculator = qobject_cast<CalculatorScreen*>(layout->currentScreen());
  ASSERT_FALSE(calculator.isNull());
  for (int index : {2, 3, 5, 0}) layout->setCurrentIndex(index);
  EXPECT_EQ(layout->currentScreen(), calculator.data());
  QTRY_COMPARE(checks, 1);
  EXPECT_FALSE(layout->updateBannerSlot()->isVisible());
  EXPECT_FALSE(layout->slicerBannerSlot()->isVisible());
}

}  // namespace
}  // namespace plivan
