// Walks what a screen reader sees in every window and dialog of the program and fails on a control
// it would announce without a name.
#include "base/time/system_clock.h"
#include "core/app_services.h"
#include "data/database/database_seeder.h"
#include "support/accessibility_audit.h"
#include "support/test_paths.h"
#include "ui/dialogs/printer_form/printer_form_dialog.h"
#include "ui/screens/calculator/calculator_controller.h"
#include "ui/screens/calculator/calculator_screen.h"
#include "ui/screens/calculator/how_calculated_dialog.h"
#include "ui/screens/calculator/stock_warning_dialog.h"
#include "ui/screens/main/main_layout.h"
#include "ui/screens/main/plivan_app.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <optional>

namespace plivan {
namespace {

class AccessibilityTest : public ::testing::Test {
 protected:
  // Sets PLIVAN_DB_PATH to a file in the temporary folder before AppServices is built, so the
  // services open that file and not a shared one. The seeder then fills the database only when it
  // is empty.
  void SetUp() override {
    ASSERT_TRUE(folder_.isValid());
    qputenv("PLIVAN_DB_PATH", folder_.filePath(QStringLiteral("plivan.db")).toUtf8());
    services_.emplace(clock_);
    DatabaseSeeder::seedIfEmpty(services_->database.database(), clock_);
  }
  // AppServices is destroyed here, while the temporary folder that holds its database file still
  // exists.
  void TearDown() override { services_.reset(); }

  // Shows `root` and waits 50 ms so layouts and the accessibility tree can settle before the walk.
  // On failure, the message gives `where` and then every unnamed control, joined with "; ".
  static void expectAllNamed(QWidget* root, const QString& where) {
    root->show();
    QTest::qWait(50);
    int checked = 0;
    const QStringList unnamed = test::unnamedControls(root, &checked);
    // The count of checked controls must be positive, so a walk that reached no control cannot
    // pass just because nothing was found unnamed.
    EXPECT_GT(checked, 0) << where.toStdString();
    EXPECT_TRUE(unnamed.isEmpty()) << where.toStdString() << ": "
                                   << unnamed.join(QStringLiteral("; ")).toStdString();
  }

  QTemporaryDir folder_;
  SystemClock clock_;
  // This is an optional so the services can be built in SetUp after the environment variable is
  // set, and torn down early in TearDown.
  std::optional<AppServices> services_;
};

// The walk itself: it must see an unnamed field and an icon-only button, and accept a named one.
TEST_F(AccessibilityTest, TheWalkFindsUnnamedControls) {
  // Widgets created with new are reparented to `page` by the layout, so the page owns and deletes
  // them.
  QWidget page;
  auto* column = new QVBoxLayout(&page);
  auto* field = new QLineEdit;
  // A button with an icon and empty text has nothing a screen reader could announce, so it counts
  // as unnamed.
  auto* iconOnly = new QPushButton(QIcon(QStringLiteral(":/assets/plivan/ikonlar/kaydet.svg")), QString());
  auto* named = new QLineEdit;
  named->setAccessibleName(QStringLiteral("Malzeme Adı"));
  column->addWidget(field);
  column->addWidget(iconOnly);
  column->addWidget(named);
  page.show();
  // Two controls are expected: the plain field and the icon-only button. The third field has an
  // accessible name. The second call only builds the failure message.
  EXPECT_EQ(test::unnamedControls(&page).size(), 2) << test::unnamedControls(&page).join(u';').toStdString();
  iconOnly->setAccessibleName(QStringLiteral("Kaydet"));
  field->setAccessibleName(QStringLiteral("İş Adı"));
  // Once both controls get names, the same walk must report none.
  EXPECT_EQ(test::unnamedControls(&page).size(), 0) << test::unnamedControls(&page).join(u';').toStdString();
}

TEST_F(AccessibilityTest, EveryDestinationOfTheWindowNamesItsControls) {
  PlivanApp window(*services_, [] {});
  window.show();
  // Goes through destination indices 0 to 5, showing each one in turn. Each destination's label
  // tags its failures.
  for (int index = 0; index < 6; ++index) {
    window.mainLayout()->setCurrentIndex(index);
    expectAllNamed(&window, MainLayout::destinations()[static_cast<size_t>(index)].label);
  }
  // A width of 700 is used so the walk also covers the bottom-bar variant of the layout.
  window.resize(700, 1000);  // the narrow layout with its bottom bar
  window.mainLayout()->setCurrentIndex(0);
  expectAllNamed(&window, QStringLiteral("700 px"));
}

TEST_F(AccessibilityTest, TheCalculatorWithAnImportAndItsDialogsNameTheirControls) {
  PlivanApp window(*services_, [] {});
  window.show();
  // The calculator is expected to be the screen shown at start-up.
  auto* calculator = qobject_cast<CalculatorScreen*>(window.mainLayout()->currentScreen());
  ASSERT_NE(calculator, nullptr);
  const QString file = folder_.filePath(QStringLiteral("kutu.gcode"));
  // The fixture is copied into the temporary folder so the import works on a throwaway copy.
  ASSERT_TRUE(QFile::copy(test::fixturePath(QStringLiteral("calculator/two_extruder.gcode")), file));
  services_->sharedFiles.importFile(file);
  // Importing finishes asynchronously, so the test waits up to 5000 ms for the controller to hold
  // a pending import before walking the import card.
  ASSERT_TRUE(QTest::qWaitFor([&] { return calculator->controller().pendingImport().has_value(); }, 5000));
  expectAllNamed(&window, QStringLiteral("import card"));

  const CalculatorController& controller = calculator->controller();
  // Both dialogs below are built from the last calculation, so its input and result must both be
  // present.
  ASSERT_TRUE(controller.lastInput() && controller.lastResult());
  HowCalculatedDialog explanation(*controller.lastInput(), *controller.lastResult(), &window);
  expectAllNamed(&explanation, QStringLiteral("explanation"));
  StockWarningDialog stock({QStringLiteral("PLA Beyaz için yetersiz stok!")}, &window);
  expectAllNamed(&stock, QStringLiteral("stock warning"));
}

TEST_F(AccessibilityTest, ThePrinterFormNamesItsControlsInBothModes) {
  // No printer is passed, so the form opens for adding. The save callback finishes at once because
  // only the controls are inspected.
  PrinterFormDialog form(
      std::nullopt, [](PrinterEntity) -> QCoro::Task<void> { co_return; }, services_->printerCatalog, clock_);
  // The same dialog instance is switched between catalog and custom mode, so each mode's controls
  // are walked in turn.
  for (PrinterFormDialog::Mode mode : {PrinterFormDialog::Mode::catalog, PrinterFormDialog::Mode::custom}) {
    form.setMode(mode);
    expectAllNamed(&form, mode == PrinterFormDialog::Mode::catalog ? QStringLiteral("catalog")
                                                                   : QStringLiteral("custom"));
  }
}

}  // namespace
}  // namespace plivan
