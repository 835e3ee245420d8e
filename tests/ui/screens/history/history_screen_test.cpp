/*
 * Drives the history screen as a user would, on a shown window over the fixture's database: tests
 * store jobs, click cards and their action buttons, press keys and accessibility actions, and then
 * check the list model, the open dialog, the bottom message and the files in the export folder.
 * The screen is built lazily by screen(), so jobs stored before the first call are part of its
 * first load. Later writes must reach it through the database change hook, the sync notifier or
 * the retry button. settle() flushes deferred deletes and queued events so that closed dialogs are
 * gone before openDialog() is checked.
 */
#include "ui/screens/history/history_screen.h"

#include "core/order/order_service.h"
#include "core/stock/stock_service.h"
#include "data/database/app_database.h"
#include "data/database/database_schema.h"
#include "data/repositories/order_repository.h"
#include "data/repositories/print_job_repository.h"
#include "history_fixture.h"
#include "ui/screens/history/add_to_order_dialog.h"
#include "ui/screens/history/history_details_dialog.h"
#include "ui/screens/history/history_job_model.h"
#include "ui/screens/proposal/proposal_preview_page.h"
#include "ui/services/pdf_test_tools.h"

#include <QPdfSelection>
#include "ui/widgets/bottom_message.h"
#include "ui/widgets/plivan_button.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QDir>
#include <QFile>
#include <QPdfDocument>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

// The proposal preview's QPdfView makes Qt 6.4's QScroller leak its gesture recognizer; the leak
// checker is told about this one library leak only.
extern "C" const char* __lsan_default_suppressions() {
  // Each line of this string is one suppression rule for LeakSanitizer, matched against the stack
  // of a leaked allocation.
  return "leak:QScroller::grabGesture\n";
}

namespace plivan {
namespace {

using namespace Qt::StringLiterals;
using Action = HistoryCardDelegate::Action;

class HistoryScreenTest : public test::HistoryFixture {
 protected:
  void TearDown() override {
    // The last proposal page is read from the screen, so it has to be deleted before the screen is
    // reset.
    if (screen_ && screen_->lastProposal()) delete screen_->lastProposal();
    screen_.reset();
  }

  // Width and height apply only on the first call, which builds, sizes and shows the screen; later
  // calls return it unchanged.
  HistoryScreen& screen(int width = 1100, int height = 760) {
    if (!screen_) {
      screen_ = std::make_unique<HistoryScreen>(
          *database_, clock_, syncNotifier_,
          HistoryScreen::Options{.documentsFolder = exportDir(), .createCustomer = {}});
      screen_->resize(width, height);
      screen_->show();
      EXPECT_TRUE(QTest::qWaitForWindowExposed(screen_.get()));
    }
    return *screen_;
  }

  // The folder is only a path inside the temporary folder, and no test creates it beforehand, so
  // an export has to make it.
  QString exportDir() const { return dir_.filePath(u"Belgeler"_s); }

  QString bottomMessage() {
    BottomMessage* message = BottomMessage::current(screen_.get());
    // Gives empty text when no message is showing, so tests can wait for one to appear.
    return message ? message->text() : QString();
  }

  QStringList shownNames() {
    QStringList names;
    HistoryJobModel* model = screen().model();
    for (int row = 0; row < model->rowCount(); ++row) names << model->index(row).data().toString();
    return names;
  }

  void clickCard(int row) {
    HistoryListView* list = screen().listView();
    const QRect rect = list->visualRect(screen().model()->index(row));
    // The point is 30 pixels in from the card's left edge at its vertical middle, so the click
    // lands on the card itself and opens its details.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(rect.left() + 30, rect.center().y()));
  }

  void clickAction(int row, Action action) {
    HistoryListView* list = screen().listView();
    const QRect rect = list->visualRect(screen().model()->index(row));
    // The delegate's own button geometry is used, so the click follows whichever wide or stacked
    // layout the card has at the moment.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      HistoryCardDelegate::buttonRect(rect, action).center());
  }

  static PlivanButton* buttonNamed(QWidget* parent, const QString& text) {
    for (PlivanButton* button : parent->findChildren<PlivanButton*>()) {
      if (button->text() == text) return button;
    }
    ADD_FAILURE() << "no button " << text.toStdString();
    return nullptr;
  }

  static void settle() {
    // processEvents alone does not run deleteLater requests, so deferred deletes are sent first
    // and closed dialogs are destroyed before the next check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
  }

  std::unique_ptr<HistoryScreen> screen_;
};

TEST_F(HistoryScreenTest, ListsJobsNewestFirstWithTitleAndExportAction) {
  store(makeJob(u"1"_s, u"Eski"_s, LocalDateTime(2025, 1, 1, 8, 0)));
  store(makeJob(u"2"_s, u"Yeni"_s, LocalDateTime(2025, 3, 1, 8, 0)));
  store(makeJob(u"3"_s, u"Orta"_s, LocalDateTime(2025, 2, 1, 8, 0)));
  HistoryScreen& s = screen();
  EXPECT_EQ(s.state(), HistoryScreen::State::list);
  EXPECT_EQ(shownNames(), (QStringList{u"Yeni"_s, u"Orta"_s, u"Eski"_s}));
  EXPECT_EQ(s.findChild<QLabel*>(u"historyTitle"_s)->text(), u"Baskı Geçmişi"_s);
  EXPECT_EQ(s.exportButton()->text(), u"CSV Dışa Aktar"_s);
  EXPECT_EQ(s.exportButton()->iconName(), u"disa-aktar"_s);
  EXPECT_EQ(s.model()->index(0).data(Qt::AccessibleTextRole).toString(),
            u"Yeni, 01.03.2025 08:00 • Bambu Lab P1S • 2,5 sa • 43 g, 120,00 TL, +25,00 TL Kâr (%25)"_s);
}

TEST_F(HistoryScreenTest, CardsAreOneRowFromSixHundredPixelsAndStackedBelow) {
  store(makeJob(u"1"_s, u"Vazo"_s, LocalDateTime(2025, 1, 1, 8, 0)));
  HistoryListView* list = screen().listView();
  struct Case {
    int width;
    int height;
  };
  // 600 and 599 bracket the switch: from 600 pixels upward a card is one wide row, and below that
  // it uses the taller stacked layout.
  for (const Case c :
       {Case{600, HistoryCardDelegate::kWideHeight}, Case{599, HistoryCardDelegate::kNarrowHeight},
        Case{900, HistoryCardDelegate::kWideHeight}, Case{360, HistoryCardDelegate::kNarrowHeight}}) {
    list->setFixedWidth(c.width);
    settle();
    // Checks that the viewport really took the width, so the height check tests that width.
    ASSERT_EQ(list->viewport()->width(), c.width);
    EXPECT_EQ(list->visualRect(screen().model()->index(0)).height(), c.height) << c.width;
  }
}

TEST_F(HistoryScreenTest, StackedCardButtonsDoTheirActions) {
  store(makeJob(u"1"_s, u"Vazo"_s, LocalDateTime(2025, 1, 1, 8, 0)));
  store(makeJob(u"2"_s, u"Kapak"_s, LocalDateTime(2025, 1, 2, 8, 0)));
  screen().listView()->setFixedWidth(420);
  settle();
  ASSERT_EQ(screen().listView()->visualRect(screen().model()->index(1)).height(),
            HistoryCardDelegate::kNarrowHeight);
  // Row 1 is the older job, because the list is newest first.
  clickAction(1, Action::remove);
  EXPECT_EQ(bottomMessage(), u"Vazo silindi."_s);
  EXPECT_EQ(shownNames(), QStringList{u"Kapak"_s});
  clickAction(0, Action::addToOrder);
  EXPECT_NE(qobject_cast<AddToOrderDialog*>(screen().openDialog()), nullptr);
}

// A screen reader's "press" does what a click does.
TEST_F(HistoryScreenTest, AccessibilityNamesAndPressesReachTheActions) {
  // The table is dropped before the screen exists, so the first load fails and the screen starts
  // in the error state.
  database_->execute(u"DROP TABLE print_jobs"_s);
  HistoryScreen& s = screen();
  EXPECT_EQ(s.listView()->accessibleName(), u"Baskı Geçmişi"_s);
  EXPECT_EQ(s.exportButton()->accessibleName(), u"CSV Dışa Aktar"_s);
  ASSERT_EQ(s.state(), HistoryScreen::State::error);
  {
    // Mended on another connection, so only the retry can bring the list back.
    auto other = AppDatabase::openAt(dir_.filePath(u"plivan.db"_s), clock_);
    other->execute(DatabaseSchema::createStatement(u"print_jobs"_s));
    PrintJobRepository(*other, clock_).insert(makeJob(u"1"_s, u"Vazo"_s, LocalDateTime(2025, 1, 1, 8, 0)));
  }
  // Running events here shows that no change notice from the other connection revives the list.
  settle();
  ASSERT_EQ(s.state(), HistoryScreen::State::error);
  QAccessibleInterface* retry = QAccessible::queryAccessibleInterface(s.retryButton());
  ASSERT_NE(retry, nullptr);
  EXPECT_EQ(retry->text(QAccessible::Name), u"Tekrar Dene"_s);
  // The state changes only once the animated click lands, which is why the next line waits instead
  // of checking at once.
  retry->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  // Qt presses a button through accessibility with an animated click.
  EXPECT_TRUE(QTest::qWaitFor([&] { return s.state() == HistoryScreen::State::list; }, 2000));

  QAccessibleInterface* exporter = QAccessible::queryAccessibleInterface(s.exportButton());
  // Export reads the reloaded list, and its success message is awaited the same way.
  exporter->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_TRUE(QTest::qWaitFor([&] { return !bottomMessage().isEmpty(); }, 2000));
  EXPECT_TRUE(bottomMessage().startsWith(u"CSV dosyası kaydedildi:"_s)) << bottomMessage().toStdString();
  const QModelIndex card = s.model()->index(0);
  EXPECT_TRUE(card.data(Qt::AccessibleTextRole).toString().startsWith(u"Vazo, "_s));
}

TEST_F(HistoryScreenTest, AnEmptyHistorySaysHowToAddJobs) {
  HistoryScreen& s = screen();
  // With no jobs stored before the first load, the screen is in the empty state, not the list.
  EXPECT_EQ(s.state(), HistoryScreen::State::empty);
  QStringList texts;
  for (QLabel* label : s.findChild<QWidget*>(u"historyEmpty"_s)->findChildren<QLabel*>())
    texts << label->text();
  EXPECT_TRUE(texts.contains(u"Kayıtlı İş Bulunamadı"_s));
  EXPECT_TRUE(texts.contains(
      u"Hesap makinesinde yaptığınız hesaplamaları \"Kaydet\" butonuyla buraya ekleyebilirsiniz."_s));
}

TEST_F(HistoryScreenTest, ClickingACardOpensItsFrozenDetails) {
  PrintJobEntity job = makeJob(u"1"_s, u"Vazo"_s, LocalDateTime(2025, 1, 1, 8, 0));
  job.customerName = u"Ayşe"_s;
  store(job);
  clickCard(0);
  auto* dialog = qobject_cast<HistoryDetailsDialog*>(screen().openDialog());
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->title(), u"Vazo (Dondurulmuş Hesap)"_s);
  EXPECT_EQ(dialog->width(), HistoryDetailsDialog::kWidth);
  // The VAT row comes from the snapshot's VAT text, which makeJob fills with its default.
  EXPECT_TRUE(dialog->shownRows().contains(u"  • KDV: 20,00 TL"_s));
  EXPECT_TRUE(dialog->shownRows().contains(u"Net Kâr: 25,00 TL"_s));
  buttonNamed(dialog, u"Kapat"_s)->click();
  settle();
  EXPECT_EQ(screen().openDialog(), nullptr);
}

TEST_F(HistoryScreenTest, DeletingGivesTheFilamentBackToTheSpool) {
  const QString spool = addSpool(1000);
  store(makeJob(u"1"_s, u"Vazo"_s, LocalDateTime(2025, 1, 1, 8, 0)));
  store(makeJob(u"2"_s, u"Kapak"_s, LocalDateTime(2025, 1, 2, 8, 0)));
  // Taking 42.5 g from the 1000 g spool leaves 957.5 g.
  StockService(*database_, clock_).recordPrintJobUsage(u"Vazo"_s, u"1"_s, {{spool, 42.5}});
  ASSERT_DOUBLE_EQ(remaining(spool), 957.5);

  ASSERT_EQ(shownNames(), (QStringList{u"Kapak"_s, u"Vazo"_s}));
  clickAction(1, Action::remove);
  EXPECT_EQ(screen().openDialog(), nullptr) << "the button must not open the card";
  // The message rounds the 42.5 returned grams to 43, while the spool gets the exact amount back
  // and reaches 1000 again.
  EXPECT_EQ(bottomMessage(), u"Vazo silindi. 43 g makaraya iade edildi."_s);
  EXPECT_DOUBLE_EQ(remaining(spool), 1000.0);
  EXPECT_FALSE(PrintJobRepository(*database_, clock_).getById(u"1"_s).has_value());
  EXPECT_EQ(shownNames(), QStringList{u"Kapak"_s});
  // The row stays gone after queued events run, so the database change caused by the delete does
  // not bring it back.
  settle();
  EXPECT_EQ(shownNames(), QStringList{u"Kapak"_s});

  // A job that took nothing from a spool; the list is then empty.
  clickAction(0, Action::remove);
  EXPECT_EQ(bottomMessage(), u"Kapak silindi."_s);
  // Deleting the last job switches the screen to the empty state, and the spool is untouched
  // because this job used none.
  EXPECT_EQ(screen().state(), HistoryScreen::State::empty);
  EXPECT_DOUBLE_EQ(remaining(spool), 1000.0);
}

TEST_F(HistoryScreenTest, KeyboardOpensAndDeletesTheCurrentCard) {
  store(makeJob(u"1"_s, u"Vazo"_s, LocalDateTime(2025, 1, 1, 8, 0)));
  store(makeJob(u"2"_s, u"Kapak"_s, LocalDateTime(2025, 1, 2, 8, 0)));
  HistoryListView* list = screen().listView();
  list->setFocus();
  // Row 1 is the older job, so Return opens its details.
  list->setCurrentIndex(screen().model()->index(1));
  QTest::keyClick(list, Qt::Key_Return);
  auto* dialog = qobject_cast<HistoryDetailsDialog*>(screen().openDialog());
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->title(), u"Vazo (Dondurulmuş Hesap)"_s);
  // Rejecting closes the dialog, and settle removes it before Delete is pressed.
  dialog->reject();
  settle();
  list->setCurrentIndex(screen().model()->index(0));
  // Delete removes the current row, which is the newer job, and leaves the older one.
  QTest::keyClick(list, Qt::Key_Delete);
  EXPECT_EQ(shownNames(), QStringList{u"Vazo"_s});
}

TEST_F(HistoryScreenTest, CsvExportWritesTheListNewestFirstAndReplacesTheSameMinute) {
  store(makeJob(u"1"_s, u"Vazo; büyük"_s, LocalDateTime(2025, 1, 1, 8, 0)));
  store(makeJob(u"2"_s, u"Kapak"_s, LocalDateTime(2025, 1, 2, 9, 30)));
  HistoryScreen& s = screen();
  s.exportButton()->click();
  // The name takes the clock's date and minute, without seconds.
  const QString path = QDir(exportDir()).filePath(u"Plivan_Gecmis_20250314_1005.csv"_s);
  EXPECT_EQ(bottomMessage(), u"CSV dosyası kaydedildi:\n"_s + path);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  file.close();
  // The file opens with the UTF-8 byte order mark, which is skipped before splitting.
  ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
  const QStringList lines = QString::fromUtf8(bytes.mid(3)).split(u"\r\n"_s);
  // Lines are joined by CRLF with no break after the last one: a header plus one line per job,
  // newest first.
  ASSERT_EQ(lines.size(), 3);
  EXPECT_TRUE(lines[0].startsWith(u"Tarih;İş Adı;Müşteri;Yazıcı;"_s)) << lines[0].toStdString();
  // Numbers use a decimal point with fixed places: hours with two, grams with one, and the failure
  // rate 0.05 as the percentage 5.0.
  EXPECT_TRUE(lines[1].startsWith(u"2025-01-02 09:30;Kapak;;Bambu Lab P1S;2.50;0.25;42.5;5.0;"_s))
      << lines[1].toStdString();
  // A name that contains the semicolon separator is written in quotes.
  EXPECT_TRUE(lines[2].startsWith(u"2025-01-01 08:00;\"Vazo; büyük\";"_s)) << lines[2].toStdString();

  // Later in the same minute: the file of that name is replaced.
  store(makeJob(u"3"_s, u"Dişli"_s, LocalDateTime(2025, 1, 3, 8, 0)));
  // The clock started thirty seconds into the minute, so twenty more seconds stay inside it and
  // produce the same file name.
  clock_.advance(std::chrono::seconds(20));
  s.exportButton()->click();
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // Three jobs now give four lines, and the folder still holds only that one file.
  EXPECT_EQ(QString::fromUtf8(file.readAll()).split(u"\r\n"_s).size(), 4);
  EXPECT_EQ(QDir(exportDir()).entryList(QDir::Files), QStringList{u"Plivan_Gecmis_20250314_1005.csv"_s});
}

TEST_F(HistoryScreenTest, CsvExportWithoutJobsWritesNothing) {
  screen().exportButton()->click();
  EXPECT_EQ(bottomMessage(), u"Dışa aktarılacak kayıtlı iş bulunamadı."_s);
  // With nothing to export, the folder is not even created.
  EXPECT_FALSE(QDir(exportDir()).exists());
}

TEST_F(HistoryScreenTest, CsvExportFailureSaysWhy) {
  store(makeJob(u"1"_s, u"Vazo"_s, LocalDateTime(2025, 1, 1, 8, 0)));
  // A plain file where the folder should be: it cannot become a folder.
  QFile blocker(exportDir());
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  // On failure exportCsv returns no value and shows a message of the error kind.
  EXPECT_FALSE(screen().exportCsv().has_value());
  EXPECT_TRUE(bottomMessage().startsWith(u"CSV aktarma hatası: "_s)) << bottomMessage().toStdString();
  EXPECT_EQ(BottomMessage::current(screen_.get())->kind(), BottomMessage::Kind::error);
}

TEST_F(HistoryScreenTest, ProposalOfAStoredJobIsARealOnePagePdf) {
  // The last eight digits of the id become the proposal number checked below.
  PrintJobEntity job = makeJob(u"1741170000123456"_s, u"Masa Lambası"_s, LocalDateTime(2025, 1, 1, 8, 0));
  job.customerName = u"Deniz Atölye"_s;
  store(job);
  clickAction(0, Action::proposal);
  // The proposal action opens a preview page, not the card's details dialog.
  EXPECT_EQ(screen().openDialog(), nullptr) << "the button must not open the card";
  ProposalPreviewPage* page = screen().lastProposal();
  ASSERT_NE(page, nullptr);
  // Spaces in the job name become underscores in the file name.
  EXPECT_EQ(page->fileName(), u"Teklif_Masa_Lambası.pdf"_s);
  // The PDF loads asynchronously, so the test waits up to five seconds for the document to be
  // ready.
  ASSERT_TRUE(
      QTest::qWaitFor([page] { return page->document()->status() == QPdfDocument::Status::Ready; }, 5000));
  EXPECT_EQ(page->document()->pageCount(), 1);
  // Runs of blanks in the extracted text are collapsed before matching.
  const QString text = test::collapsedBlanks(page->document()->getAllText(0).text());
  EXPECT_TRUE(text.contains(u"Deniz Atölye"_s)) << text.toStdString();
  EXPECT_TRUE(text.contains(u"Teklif No: #00123456"_s)) << text.toStdString();
}

TEST_F(HistoryScreenTest, DetailsButtonsCloseTheDialogThenGoOn) {
  store(makeJob(u"1"_s, u"Vazo"_s, LocalDateTime(2025, 1, 1, 8, 0)));
  clickCard(0);
  auto* details = qobject_cast<HistoryDetailsDialog*>(screen().openDialog());
  ASSERT_NE(details, nullptr);
  buttonNamed(details, u"Teklif PDF"_s)->click();
  // Each details button closes the dialog before its action runs, so afterwards no dialog is left
  // open here.
  settle();
  EXPECT_NE(screen().lastProposal(), nullptr);
  EXPECT_EQ(screen().openDialog(), nullptr);

  clickCard(0);
  details = qobject_cast<HistoryDetailsDialog*>(screen().openDialog());
  ASSERT_NE(details, nullptr);
  buttonNamed(details, u"Siparişe Ekle"_s)->click();
  settle();
  // The order dialog takes the place of the details dialog as the open one.
  auto* addDialog = qobject_cast<AddToOrderDialog*>(screen().openDialog());
  ASSERT_NE(addDialog, nullptr);
  EXPECT_EQ(addDialog->title(), u"Baskıyı Siparişe Ekle"_s);
}

TEST_F(HistoryScreenTest, AddingFromTheCardMakesAnOrderAndSaysSo) {
  store(makeJob(u"1"_s, u"Vazo"_s, LocalDateTime(2025, 1, 1, 8, 0)));
  clickAction(0, Action::addToOrder);
  auto* dialog = qobject_cast<AddToOrderDialog*>(screen().openDialog());
  ASSERT_NE(dialog, nullptr) << bottomMessage().toStdString();
  // The dialog starts outside existing-order mode, so confirming creates a new order.
  EXPECT_FALSE(dialog->isExistingMode());
  dialog->confirmButton()->click();
  settle();
  EXPECT_EQ(bottomMessage(), u"Vazo siparişe eklendi."_s);
  const auto orders = OrderRepository(*database_, clock_).getAll(true);
  ASSERT_EQ(orders.size(), 1U);
  EXPECT_EQ(orders[0].title, u"Vazo"_s);
  // The order's total is the job's gross price, 120 from makeJob's default.
  EXPECT_DOUBLE_EQ(orders[0].totalPrice, 120.0);
}

TEST_F(HistoryScreenTest, AJobSavedElsewhereAppearsWithoutRestart) {
  HistoryScreen& s = screen();
  ASSERT_EQ(s.state(), HistoryScreen::State::empty);
  // The job is stored on the screen's own connection after the first load, and the wait allows the
  // change to arrive through the event loop.
  store(makeJob(u"1"_s, u"Hesaptan"_s, LocalDateTime(2025, 1, 1, 8, 0)));
  ASSERT_TRUE(QTest::qWaitFor([&] { return s.state() == HistoryScreen::State::list; }, 2000));
  EXPECT_EQ(shownNames(), QStringList{u"Hesaptan"_s});
  // A write to other tables leaves the list alone.
  addSpool(500);
  settle();
  EXPECT_EQ(shownNames(), QStringList{u"Hesaptan"_s});
}

TEST_F(HistoryScreenTest, ASyncAnnouncementReloadsRowsWrittenOnAnotherConnection) {
  HistoryScreen& s = screen();
  {
    // Another connection's writes are not seen by this one's change hook: only the sync notice.
    auto other = AppDatabase::openAt(dir_.filePath(u"plivan.db"_s), clock_);
    PrintJobRepository(*other, clock_)
        .insert(makeJob(u"9"_s, u"Eşitlenen"_s, LocalDateTime(2025, 1, 1, 8, 0)));
  }
  settle();
  // The list is still empty after events run: the other connection's insert goes unseen until the
  // notifier fires.
  EXPECT_EQ(s.state(), HistoryScreen::State::empty);
  syncNotifier_.notify();
  // The names are checked right after notify with no wait, so the reload it triggers is
  // synchronous.
  EXPECT_EQ(shownNames(), QStringList{u"Eşitlenen"_s});
}

TEST_F(HistoryScreenTest, ALoadErrorShowsTheMessageAndRetries) {
  database_->execute(u"DROP TABLE print_jobs"_s);
  HistoryScreen& s = screen();
  EXPECT_EQ(s.state(), HistoryScreen::State::error);
  // The error text names the missing table.
  EXPECT_TRUE(s.errorText().contains(u"print_jobs"_s)) << s.errorText().toStdString();
  EXPECT_EQ(s.retryButton()->text(), u"Tekrar Dene"_s);
  EXPECT_TRUE(s.retryButton()->isVisible());

  s.retryButton()->click();
  // Retrying while the table is still missing keeps the error state.
  EXPECT_EQ(s.state(), HistoryScreen::State::error);

  // The table is rebuilt and a job stored before the retry, and that retry loads the list.
  database_->execute(DatabaseSchema::createStatement(u"print_jobs"_s));
  store(makeJob(u"1"_s, u"Vazo"_s, LocalDateTime(2025, 1, 1, 8, 0)));
  s.retryButton()->click();
  EXPECT_EQ(s.state(), HistoryScreen::State::list);
  EXPECT_EQ(shownNames(), QStringList{u"Vazo"_s});
}

TEST_F(HistoryScreenTest, ScrollingThroughManyJobsKeepsOnlyAFewPagesInMemory) {
  storeMany(3000);
  HistoryScreen& s = screen(1000, 700);
  // The row count covers all 3000 jobs, while only the cached pages hold data.
  EXPECT_EQ(s.model()->rowCount(), 3000);
  QScrollBar* bar = s.listView()->verticalScrollBar();
  // Stepping through one page at a time to the end, the cache never grows past its page limit.
  for (int value = 0; value <= bar->maximum(); value += bar->pageStep()) {
    bar->setValue(value);
    QCoreApplication::processEvents();
    ASSERT_LE(s.model()->cachedRowCount(), HistoryJobModel::kPageSize * HistoryJobModel::kMaxCachedPages);
  }
  // A typed letter does not make the list read every job to find a name.
  s.listView()->setFocus();
  // Counting page reads shows the keyboard search costs at most one more read, not a pass over
  // every page.
  const int reads = s.model()->pageReads();
  QTest::keyClick(s.listView(), Qt::Key_Z);  // no job name starts with it
  EXPECT_LE(s.model()->pageReads(), reads + 1);
  bar->setValue(bar->maximum());
  QCoreApplication::processEvents();
  // A point 20 pixels above the bottom edge of the viewport picks the last visible row.
  const QModelIndex last = s.listView()->indexAt(QPoint(40, s.listView()->viewport()->height() - 20));
  // At the bottom the oldest job shows, row 2999, whose name carries its index.
  EXPECT_EQ(last.row(), 2999);
  EXPECT_EQ(last.data().toString(), u"Baskı 2999"_s);
}

}  // namespace
}  // namespace plivan
