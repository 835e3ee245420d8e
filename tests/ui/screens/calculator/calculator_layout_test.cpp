// The calculator in the real window under the program's own look (fonts, style sheet and the
// application-wide control behaviour), where widths, label styles and the mouse wheel show.

#include "base/time/system_clock.h"
#include "core/app_services.h"
#include "data/database/database_seeder.h"
#include "ui/screens/calculator/breakdown_card.h"
#include "ui/screens/calculator/calculator_controller.h"
#include "ui/screens/calculator/calculator_screen.h"
#include "ui/screens/calculator/filament_card.h"
#include "ui/screens/calculator/filament_row_widget.h"
#include "ui/screens/calculator/hardware_card.h"
#include "ui/screens/calculator/job_info_card.h"
#include "ui/screens/calculator/result_card.h"
#include "ui/screens/calculator/summary_card.h"
#include "ui/screens/main/plivan_app.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/plivan_button.h"
#include "ui/widgets/plivan_text_field.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace plivan {
namespace {

using namespace Qt::StringLiterals;

// Each test gets a fresh example database in its own folder and a fresh set of program services,
// and builds its own window from those services.
class CalculatorLayoutTest : public ::testing::Test {
 protected:
  // Applied once for the whole suite to the running QApplication, so the plain Qt controls of the
  // value-control wheel test also run under it.
  static void SetUpTestSuite() { AppTheme::lightTheme(*qobject_cast<QApplication*>(qApp)); }

  // The program's objects over a fresh example database, as start-up builds them.
  void SetUp() override {
    ASSERT_TRUE(folder_.isValid());
    // Set before the services are built, so it is already in the environment when AppServices is
    // constructed on the next line.
    qputenv("PLIVAN_DB_PATH", folder_.filePath(u"plivan.db"_s).toUtf8());
    services_.emplace(clock_);
    // Fills the new database with the example data only when it is empty; the wheel test relies on
    // it, e.g. at least two printers in the drop-down.
    DatabaseSeeder::seedIfEmpty(services_->database.database(), clock_);
  }
  // Ends the services explicitly while the folder holding their database file still exists.
  void TearDown() override { services_.reset(); }

  static void settle() {
    // Three rounds: deleting or laying out widgets in one round can post further events, which the
    // next round delivers.
    for (int i = 0; i < 3; ++i) {
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      QCoreApplication::processEvents();
    }
  }

  static CalculatorScreen* calculatorOf(PlivanApp& window) {
    // Null when the current screen is not the calculator; each test asserts against that.
    return qobject_cast<CalculatorScreen*>(window.mainLayout()->currentScreen());
  }

  // A wheel notch over the middle of `widget`, sent the way the window would deliver it.
  static bool wheelOver(QWidget* widget, int notches) {
    const QPointF at = QRectF(widget->rect()).center();
    // 120 units of angle delta make one notch in Qt; a negative count turns the wheel towards the
    // user, which moves a scroll area's bar to larger values.
    QWheelEvent wheel(at, widget->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(widget, &wheel);
    // True when the receiver took the wheel, false when it let it pass on.
    return wheel.isAccepted();
  }

  QTemporaryDir folder_;
  SystemClock clock_;
  std::optional<AppServices> services_;
};

// What is cut off on the right of `widget`: its rectangle must lie within every ancestor up to
// `top` (a scroll area clips whatever its content is wider than), and a label's words and a
// button's label must fit its width. Empty when the widget shows whole.
std::string cutOff(QWidget* widget, QWidget* top) {
  // Class name, object name and text property together identify the widget in a failure message.
  const std::string name = widget->metaObject()->className() + std::string(" ") +
                           widget->objectName().toStdString() + " \"" +
                           widget->property("text").toString().toStdString() + "\"";
  // Checked against each ancestor in turn, nearest first, so the report names the first container
  // that clips it.
  for (QWidget* ancestor = widget->parentWidget(); ancestor != nullptr; ancestor = ancestor->parentWidget()) {
    const QPoint origin = widget->mapTo(ancestor, QPoint(0, 0));
    // A negative origin, e.g. content shifted left, counts as cut off just as a right edge beyond
    // the ancestor's width does.
    if (origin.x() < 0 || origin.x() + widget->width() > ancestor->width()) {
      return name + " runs past the right edge of " + ancestor->metaObject()->className() + " (" +
             std::to_string(origin.x() + widget->width()) + " > " + std::to_string(ancestor->width()) + ")";
    }
    // The check includes top itself and stops there; containers above it are not examined.
    if (ancestor == top) break;
  }
  if (auto* label = qobject_cast<QLabel*>(widget)) {
    const QFontMetrics metrics(label->font());
    // Width left for the text: e.g. a contents width of 200 with margin 4 and indent 0 leaves 192.
    const int room = label->contentsRect().width() - 2 * label->margin() - 2 * label->indent();
    // A wrapping label can break between any words, so only a single word wider than the room is
    // cut; a non-wrapping label must fit each of its lines.
    const QStringList pieces = label->wordWrap()
                                   ? label->text().split(QRegularExpression(u"\\s+"_s), Qt::SkipEmptyParts)
                                   : label->text().split(u'\n');
    for (const QString& piece : pieces) {
      if (metrics.horizontalAdvance(piece) > room) return name + " cuts \"" + piece.toStdString() + "\"";
    }
  }
  if (auto* button = qobject_cast<QPushButton*>(widget)) {
    // A push button narrower than its size hint cannot show its whole label.
    if (button->width() < button->sizeHint().width()) return name + " is narrower than its label";
  }
  return {};
}

TEST_F(CalculatorLayoutTest, EveryWideWidthShowsTheActionsTheResultsAndTheRows) {
  // The empty callback is passed where the window takes one; nothing in these tests reacts to it.
  PlivanApp window(*services_, [] {});
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  CalculatorScreen* calculator = calculatorOf(window);
  ASSERT_NE(calculator, nullptr);
  calculator->controller().addFilamentRow();  // two rows bring "Satırı Sil"
  // A hardware row as well, so its card is measured with content in it.
  calculator->controller().addHardwareRow();
  settle();
  // Up and back down: minimum widths of the two-column layout must not linger in one column.
  for (const int width : {860, 960, 1024, 1100, 1280, 1024, 860}) {
    SCOPED_TRACE(width);
    // The height stays 720 so only the width changes between rounds.
    window.resize(width, 720);
    settle();
    // Every width in the list, 860 included, is expected to keep the two-column layout.
    ASSERT_TRUE(window.mainLayout()->isWide());

    // Each action is offered once, by its labelled button or by its icon.
    const struct {
      PlivanButton* button;
      const char* icon;
    } actions[] = {{calculator->importButton(), "importIconButton"},
                   {calculator->proposalButton(), "proposalIconButton"},
                   {calculator->saveButton(), "saveIconButton"}};
    for (const auto& action : actions) {
      auto* icon = calculator->findChild<QToolButton*>(QString::fromUtf8(action.icon));
      ASSERT_NE(icon, nullptr) << action.icon;
      const bool labelled = action.button->isVisibleTo(calculator);
      // Exactly one of the pair is visible: the two visibilities must differ.
      EXPECT_NE(labelled, icon->isVisibleTo(calculator)) << action.icon;
      QWidget* shown = labelled ? static_cast<QWidget*>(action.button) : icon;
      EXPECT_EQ(cutOff(shown, calculator), "");
      // Whichever form is shown must still have an accessible name, whether from its label or, for
      // the icon, from elsewhere.
      EXPECT_FALSE(QAccessible::queryAccessibleInterface(shown)->text(QAccessible::Name).isEmpty());
    }

    // Controls of the form that must stay visible and whole at every width.
    std::vector<QWidget*> mustShow = {
        calculator->filamentCard()->addButton(), calculator->hardwareCard()->addButton(),
        calculator->jobCard()->printerBox(), calculator->breakdownCard()->explainButton(),
        calculator->breakdownCard()->bufferLine()};
    // Each filament row adds its material and spool lists, its remove button and the boxes of its
    // two fields.
    for (FilamentRowWidget* row : calculator->filamentCard()->rows()) {
      mustShow.insert(mustShow.end(), {row->materialBox(), row->spoolBox(), row->removeButton(),
                                       row->gramsField()->box(), row->priceField()->box()});
    }
    // The result card and the summary card stand in for each other; the test checks whichever is
    // visible and requires the summary when the result card is hidden.
    if (calculator->resultCard()->isVisibleTo(calculator)) {
      ResultCard* result = calculator->resultCard();
      mustShow.insert(mustShow.end(),
                      {result->priceTitle(), result->grossPrice(), result->riskCost(), result->netProfit(),
                       result->margin(), result->costPerGram(), result->piecesPerKg()});
    } else {
      SummaryCard* summary = calculator->summaryCard();
      ASSERT_TRUE(summary->isVisibleTo(calculator));
      mustShow.insert(mustShow.end(),
                      {summary->title(), summary->profit(), summary->grossPrice(), summary->costLine()});
    }
    // The breakdown legend has labels found by object name, so their count follows whatever the
    // breakdown currently lists.
    for (const char* name : {"legendLabel", "legendShare", "legendAmount"}) {
      for (QLabel* label : calculator->breakdownCard()->findChildren<QLabel*>(QString::fromUtf8(name))) {
        mustShow.push_back(label);
      }
    }
    for (QWidget* widget : mustShow) {
      // A null means an accessor returned nothing, which ends the round before the widget is used.
      ASSERT_NE(widget, nullptr);
      EXPECT_TRUE(widget->isVisibleTo(calculator)) << widget->objectName().toStdString();
      EXPECT_EQ(cutOff(widget, calculator), "");
    }
  }
}

TEST_F(CalculatorLayoutTest, TheWheelOverAnUnfocusedDropDownScrollsTheForm) {
  PlivanApp window(*services_, [] {});
  // 560 pixels high is low enough that the form needs a vertical scroll bar, which the test
  // asserts below.
  window.resize(1280, 560);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // The window must be active for setFocus to give the line edit real keyboard focus.
  window.activateWindow();
  CalculatorScreen* calculator = calculatorOf(window);
  ASSERT_NE(calculator, nullptr);
  settle();
  QComboBox* printers = calculator->jobCard()->printerBox();
  ASSERT_GE(printers->count(), 2);
  const int chosen = printers->currentIndex();
  // Kept to check that the controller's choice, not only the box index, is left alone by the
  // wheel.
  const QString printerId = calculator->controller().selectedPrinter()->id;
  QScrollArea* form = nullptr;
  // Climbs from the printer box to the nearest enclosing scroll area, the one that should receive
  // the wheel.
  for (QWidget* up = printers->parentWidget(); up != nullptr && form == nullptr; up = up->parentWidget()) {
    form = qobject_cast<QScrollArea*>(up);
  }
  ASSERT_NE(form, nullptr);
  QScrollBar* bar = form->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 0);
  // Focus goes elsewhere, so the drop-down starts unfocused.
  calculator->jobCard()->jobNameField()->lineEdit()->setFocus();
  ASSERT_FALSE(printers->hasFocus());
  // A wheel that passes over a drop-down must not hand it focus first (Qt's wheel focus).
  EXPECT_NE(printers->focusPolicy() & Qt::WheelFocus, Qt::WheelFocus);

  const int top = bar->value();
  // One notch down over the box: its index and the selected printer stay, while the form scrolls.
  wheelOver(printers, -1);
  EXPECT_EQ(printers->currentIndex(), chosen);
  EXPECT_EQ(calculator->controller().selectedPrinter()->id, printerId);
  EXPECT_GT(bar->value(), top);

  // With the keyboard focus the drop-down takes the wheel, and the page stays.
  bar->setValue(0);
  // With focus, the same notch moves to the next printer and the bar, reset to 0, stays there.
  printers->setFocus();
  ASSERT_TRUE(printers->hasFocus());
  wheelOver(printers, -1);
  EXPECT_EQ(printers->currentIndex(), chosen + 1);
  EXPECT_NE(calculator->controller().selectedPrinter()->id, printerId);
  EXPECT_EQ(bar->value(), 0);
}

TEST_F(CalculatorLayoutTest, TheWheelPassesOverEveryUnfocusedValueControl) {
  // Plain Qt controls in a page of their own, so only the application-wide behaviour set up by the
  // suite's theme decides where the wheel goes.
  QWidget page;
  auto* column = new QVBoxLayout(&page);
  auto* other = new QLineEdit;
  column->addWidget(other);
  auto* scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  auto* content = new QWidget;
  auto* fields = new QVBoxLayout(content);
  auto* combo = new QComboBox;
  combo->addItems({u"bir"_s, u"iki"_s, u"üç"_s});
  auto* spin = new QSpinBox;
  spin->setRange(0, 100);
  spin->setValue(50);
  auto* slider = new QSlider(Qt::Horizontal);
  slider->setRange(0, 100);
  slider->setValue(50);
  fields->addWidget(combo);
  fields->addWidget(spin);
  fields->addWidget(slider);
  // The tall spacing makes the content much taller than the 300-pixel page, so the area can
  // scroll.
  fields->addSpacing(2000);
  scroll->setWidget(content);
  column->addWidget(scroll);
  page.resize(400, 300);
  page.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
  page.activateWindow();
  // The line edit outside the scroll area holds focus, leaving all three controls unfocused.
  other->setFocus();

  const struct {
    QWidget* control;
    QWidget* target;  // where the pointer is: a spin box's text is its own child
    // Reads the control's current value, compared before and after the notch.
    std::function<int()> value;
  } cases[] = {
      {combo, combo,
       [&] {
         return combo->currentIndex();
       }},
      {spin, spin->findChild<QLineEdit*>(),
       [&] {
         return spin->value();
       }},
      {slider, slider,
       [&] {
         return slider->value();
       }},
  };
  for (const auto& item : cases) {
    SCOPED_TRACE(item.control->metaObject()->className());
    ASSERT_NE(item.target, nullptr);
    // Each case starts from the top, so any scrolling it causes shows as a value above 0.
    scroll->verticalScrollBar()->setValue(0);
    const int before = item.value();
    wheelOver(item.target, -1);
    // The value must not move; the notch belongs to the scroll area instead.
    EXPECT_EQ(item.value(), before);
    EXPECT_GT(scroll->verticalScrollBar()->value(), 0);
  }
}

// Every field caption of the form reads alike: small and bold, as the text fields' own labels.
TEST_F(CalculatorLayoutTest, FieldCaptionsShareOneStyle) {
  PlivanApp window(*services_, [] {});
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  CalculatorScreen* calculator = calculatorOf(window);
  ASSERT_NE(calculator, nullptr);
  settle();
  // Returns the first label under the calculator whose text matches exactly, or null when none
  // does.
  const auto caption = [&](const QString& text) -> QLabel* {
    for (QLabel* label : calculator->findChildren<QLabel*>()) {
      if (label->text() == text) return label;
    }
    return nullptr;
  };
  // The job name caption is the reference the other captions are compared with.
  QLabel* reference = caption(u"İş / Model Adı"_s);
  ASSERT_NE(reference, nullptr);
  for (const QString& text : {u"Yazıcı Seçimi"_s, u"Makara (Stok)"_s, u"Miktar (gram)"_s}) {
    SCOPED_TRACE(text.toStdString());
    QLabel* label = caption(text);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->font().pixelSize(), reference->font().pixelSize());
    EXPECT_EQ(label->font().weight(), reference->font().weight());
    // Colour is compared through the palette's window-text role, the role a QLabel paints its text
    // with.
    EXPECT_EQ(label->palette().color(QPalette::WindowText), reference->palette().color(QPalette::WindowText));
  }
}

}  // namespace
}  // namespace plivan
