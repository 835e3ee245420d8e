// Opening a file with the program from the file manager: the file on the command line lands in
// the calculator's import card, and a file handed over by a second start does the same in the
// running window.
#include "base/time/system_clock.h"
#include "core/app_services.h"
#include "core/file_import/desktop_file_channel.h"
#include "core/platform/single_instance.h"
#include "data/database/database_seeder.h"
#include "support/test_paths.h"
#include "ui/screens/calculator/calculator_controller.h"
#include "ui/screens/calculator/calculator_screen.h"
#include "ui/screens/calculator/import_card.h"
#include "ui/screens/main/plivan_app.h"
#include "ui/widgets/bottom_message.h"

#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QtConcurrent>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace plivan {
namespace {

class DesktopIntakeTest : public ::testing::Test {
 protected:
  // Only the database path is set here. The services are built later in start(), because their
  // file channel depends on which file the test names.
  void SetUp() override {
    ASSERT_TRUE(folder_.isValid());
    qputenv("PLIVAN_DB_PATH", folder_.filePath(QStringLiteral("plivan.db")).toUtf8());
  }
  // The window is released first because it was built over `*services_`.
  void TearDown() override {
    window_.reset();
    services_.reset();
  }

  // The program as start-up builds it when `file` was named on its command line.
  CalculatorScreen& start(const QString& file) {
    // The channel is given the start-up file. Ownership then moves into AppServices, so `channel_`
    // keeps a non-owning pointer taken before the move.
    auto channel = std::make_unique<DesktopFileChannel>(SharedFileService::kChannelName, file);
    channel_ = channel.get();
    services_.emplace(clock_, std::move(channel));
    DatabaseSeeder::seedIfEmpty(services_->database.database(), clock_);
    window_ = std::make_unique<PlivanApp>(*services_, [] {});
    window_->show();
    // At start-up the calculator is expected to be the current screen, because the import card the
    // tests inspect lives there.
    auto* calculator = qobject_cast<CalculatorScreen*>(window_->mainLayout()->currentScreen());
    EXPECT_NE(calculator, nullptr);
    return *calculator;
  }
  // Each test copies the same fixture under its own name, and the import card shows that name.
  QString sample(const QString& name) {
    const QString path = folder_.filePath(name);
    EXPECT_TRUE(QFile::copy(test::fixturePath(QStringLiteral("calculator/two_extruder.gcode")), path));
    return path;
  }
  static void waitForImport(CalculatorScreen& calculator) {
    // The import completes asynchronously. The test allows 5000 ms for the controller to expose a
    // pending import.
    ASSERT_TRUE(QTest::qWaitFor([&] { return calculator.controller().pendingImport().has_value(); }, 5000));
  }

  QTemporaryDir folder_;
  SystemClock clock_;
  // This pointer is valid only while `services_` holds the channel that owns it.
  DesktopFileChannel* channel_ = nullptr;
  std::optional<AppServices> services_;
  std::unique_ptr<PlivanApp> window_;
};

TEST_F(DesktopIntakeTest, TheFileOnTheCommandLineOpensInTheImportCard) {
  CalculatorScreen& calculator = start(sample(QStringLiteral("kutu.gcode")));
  waitForImport(calculator);
  EXPECT_TRUE(calculator.importCard()->isVisible());
  EXPECT_EQ(calculator.importCard()->fileName()->text(), QStringLiteral("kutu.gcode"));
}

TEST_F(DesktopIntakeTest, ASecondStartHandsItsFileToTheRunningWindow) {
  // An empty path stands for a start with nothing on the command line.
  CalculatorScreen& calculator = start(QString());
  const QString socketName = folder_.filePath(QStringLiteral("plivan.sock"));
  // A listener on a socket inside the temporary folder takes the place of the running program.
  // Each path it receives goes to the channel, just as a delivered path would.
  SingleInstance running(socketName);
  ASSERT_TRUE(running.listen());
  QObject::connect(&running, &SingleInstance::activated,
                   [this](const QString& path) { channel_->deliver(path); });
  // Switches away from the first destination so the test can later check that an arriving file
  // brings the window back to index 0.
  window_->mainLayout()->setCurrentIndex(5);

  const QString file = sample(QStringLiteral("ikinci.gcode"));
  // handOff blocks, so it runs on a worker thread. Meanwhile, qWaitFor keeps the main event loop
  // turning so the listener can accept the connection.
  QFuture<bool> handed =
      QtConcurrent::run([socketName, file] { return SingleInstance::handOff(socketName, file); });
  ASSERT_TRUE(QTest::qWaitFor([&] { return handed.isFinished(); }, 10000));
  EXPECT_TRUE(handed.result());
  waitForImport(calculator);
  EXPECT_EQ(window_->mainLayout()->currentIndex(), 0);
  EXPECT_EQ(calculator.importCard()->fileName()->text(), QStringLiteral("ikinci.gcode"));
}

TEST_F(DesktopIntakeTest, AnUnreadableFileGivesTheImportsWarning) {
  // These bytes lack the expected signature, so the reader rejects the file while the program is
  // starting.
  const QString broken = folder_.filePath(QStringLiteral("bozuk.bgcode"));
  QFile file(broken);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("not a binary gcode file");
  file.close();
  CalculatorScreen& calculator = start(broken);
  // The reader's own words, in the window (the screen shows it while the window is being built).
  auto shown = [&] {
    // Returns the text of the first visible BottomMessage in the window, or an empty string if
    // none is showing.
    for (BottomMessage* message : window_->findChildren<BottomMessage*>()) {
      if (message->isVisible()) return message->text();
    }
    return QString();
  };
  ASSERT_TRUE(QTest::qWaitFor([&] { return !shown().isEmpty(); }, 5000));
  EXPECT_EQ(shown(), QStringLiteral("Dosya geçerli bir Prusa Binary G-Code (GCDE) imzası taşımıyor."));
  // A file that fails to read must leave no pending import behind.
  EXPECT_FALSE(calculator.controller().pendingImport().has_value());
}

}  // namespace
}  // namespace plivan
