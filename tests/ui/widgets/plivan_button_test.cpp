/*
 * Exercises PlivanButton's busy lock, its colour, height and width per kind, and PlivanSwitch's
 * change signal. For the switch, the signal fires on a click, on a caption click or on an
 * accessibility toggle, but not on setValue.
 */
#include "ui/widgets/plivan_button.h"

#include "ui/widgets/plivan_switch.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace plivan {
namespace {

TEST(PlivanButtonTest, BusyButtonCannotBePressedTwice) {
  PlivanButton button(QStringLiteral("Kaydet"), PlivanButtonType::primary, QStringLiteral("kaydet"));
  int runs = 0;
  // The action marks the button busy on its first run, so the second mouse click, the Space key
  // and click() must all be swallowed.
  button.setAction([&] {
    ++runs;
    button.setBusy(true);  // the save starts and the button waits for it
  });
  button.show();
  QTest::mouseClick(&button, Qt::LeftButton);
  QTest::mouseClick(&button, Qt::LeftButton);
  QTest::keyClick(&button, Qt::Key_Space);
  button.click();
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(button.isBusy());

  // Clearing busy makes the button respond again, so one more click runs the action a second time.
  button.setBusy(false);
  QTest::mouseClick(&button, Qt::LeftButton);
  EXPECT_EQ(runs, 2);
}

TEST(PlivanButtonTest, KindsHeightAndFullWidth) {
  struct Case {
    PlivanButtonType type;
    const char* kind;
    QRgb label;
  };
  // Expected label colours are full-alpha ARGB, compared against rgba().
  const Case cases[] = {{PlivanButtonType::primary, "primary", 0xFFFFFFFF},
                        {PlivanButtonType::secondary, "secondary", 0xFF1F2933},
                        {PlivanButtonType::danger, "danger", 0xFFDC2626}};
  for (const Case& c : cases) {
    QWidget row;
    auto* layout = new QHBoxLayout(&row);
    auto* button = new PlivanButton(QStringLiteral("Sil"), c.type, QStringLiteral("sil"));
    layout->addWidget(button);
    row.resize(600, 80);
    row.show();
    EXPECT_EQ(button->property("kind").toString(), QLatin1String(c.kind));
    EXPECT_EQ(button->labelColor().rgba(), c.label);
    // Height is a fixed 44 for every kind.
    EXPECT_EQ(button->height(), 44);
    EXPECT_LT(button->width(), 300);
    button->setFullWidth(true);
    // Pending events are processed before the layout is forced, so the full-width change is
    // applied before the width is read.
    QTest::qWait(0);
    layout->activate();
    // In a 600-wide row the normal button stays under 300 wide and the full-width one grows past
    // 500.
    EXPECT_GT(button->width(), 500);
  }
}

TEST(PlivanSwitchTest, ClickingReportsTheNewValueAndSetValueStaysSilent) {
  PlivanSwitch control(QStringLiteral("Klasör izleme"), QStringLiteral("Yeni dosyaları öner"));
  QSignalSpy spy(&control, &PlivanSwitch::changed);
  control.resize(320, 60);
  control.show();
  // setValue changes the state without emitting changed.
  control.setValue(true);
  EXPECT_EQ(spy.count(), 0);
  // Clicking the track flips true to false, and the signal carries the new value, false.
  QTest::mouseClick(control.track(), Qt::LeftButton);
  ASSERT_EQ(spy.count(), 1);
  EXPECT_FALSE(spy.at(0).at(0).toBool());
  EXPECT_FALSE(control.value());
  // A click on the caption also toggles, back to true, with a second signal.
  QTest::mouseClick(&control, Qt::LeftButton, {}, QPoint(10, 10));  // on the caption
  EXPECT_TRUE(control.value());
  EXPECT_EQ(spy.count(), 2);
}

// A screen reader's toggle action flips the switch without a click; the owner must hear it.
TEST(PlivanSwitchTest, TheAccessibilityToggleActionReportsTheChange) {
  PlivanSwitch control(QStringLiteral("KDV Dahil"));
  QSignalSpy spy(&control, &PlivanSwitch::changed);
  control.show();
  // The track's accessible interface must offer an action interface for a screen reader to toggle
  // it.
  QAccessibleInterface* track = QAccessible::queryAccessibleInterface(control.track());
  ASSERT_NE(track, nullptr);
  ASSERT_NE(track->actionInterface(), nullptr);
  track->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
  ASSERT_EQ(spy.count(), 1);
  EXPECT_TRUE(spy.at(0).at(0).toBool());
  EXPECT_TRUE(control.value());
}

}  // namespace
}  // namespace plivan
