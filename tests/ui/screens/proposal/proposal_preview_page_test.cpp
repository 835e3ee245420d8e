/*
 * Opens proposal previews for a print job and for an order over a real settings database in a
 * temporary folder. Each test waits for the generated PDF to load, then checks the header, the
 * suggested file name, the page count and what saving or printing writes. Previews open on a
 * shared 1000×700 context widget and take its size. Saved files are read back as text to tell
 * whether the business name came from stored or passed-in settings. When the settings table is
 * missing, both openers return null and leave an error message instead.
 */
#include "ui/screens/proposal/proposal_preview_page.h"

#include "base/time/system_clock.h"
#include "data/database/app_database.h"
#include "data/repositories/app_settings_repository.h"
#include "ui/services/pdf_test_tools.h"
#include "ui/widgets/bottom_message.h"

#include <QDir>
#include <QFile>
#include <QPdfDocument>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

// Qt 6.4's QScroller drops the gesture recognizer it made for QPdfView's viewport without freeing
// it (48 bytes per view); the leak checker is told about this one library leak only.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:QScroller::grabGesture\n";
}

namespace plivan {
namespace {

using namespace Qt::StringLiterals;

// A minimal job: only the name fields and the two prices are set, which is enough for a one-page
// document.
PrintJobEntity job() {
  PrintJobEntity entity;
  entity.id = u"1741170000123456"_s;
  entity.jobName = u"Masa Lambası Gövdesi"_s;
  entity.printerName = u"Yazıcı"_s;
  entity.sellingPriceNet = 100;
  entity.sellingPriceGross = 120;
  return entity;
}

// A real database file in a temp folder holds the settings the previews read.
class ProposalPreviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.isValid());
    // The database file lives under folder_, so QTemporaryDir removes it along with the folder
    // when the test ends.
    database_ = AppDatabase::openAt(folder_.filePath(u"plivan.db"_s), clock_);
    AppSettingsEntity settings;
    settings.businessName = u"Kayıtlı Atölye"_s;
    // This stored business name is what the job preview must print when no settings are passed in.
    stored().saveSettings(settings);
    context_.resize(1000, 700);
  }
  // A fresh repository over the same database on every call.
  AppSettingsRepository stored() { return AppSettingsRepository(*database_, clock_); }
  static bool waitReady(ProposalPreviewPage* page) {
    // The document is polled because it is not yet ready when the opener returns; the wait is
    // capped at five seconds.
    return QTest::qWaitFor([page] { return page->document()->status() == QPdfDocument::Status::Ready; },
                           5000);
  }

  // Declared first so it is destroyed last, after the database inside it has been released.
  QTemporaryDir folder_;
  SystemClock clock_;
  std::unique_ptr<SqliteDatabase> database_;
  QWidget context_;
};

TEST_F(ProposalPreviewTest, JobPreviewShowsTheGeneratedDocumentAndSavesIt) {
  ProposalPreviewPage* page = openProposalPreview(&context_, stored(), job());
  ASSERT_TRUE(waitReady(page));
  EXPECT_EQ(page->headerText(), u"Teklif Önizleme: Masa Lambası Gövdesi"_s);
  EXPECT_EQ(page->fileName(), u"Teklif_Masa_Lambası_Gövdesi.pdf"_s);
  EXPECT_EQ(page->document()->pageCount(), 1);
  EXPECT_TRUE(page->isVisible());
  EXPECT_EQ(page->size(), context_.size());

  QString suggested;
  const QString target = folder_.filePath(u"kopya.pdf"_s);
  // The chooser replaces the file dialog: it records the suggested path and returns the target to
  // write to.
  page->setSavePathChooser([&](QWidget*, const QString& path) {
    suggested = path;
    return target;
  });
  page->save();
  // Only the file name at the end of the suggestion is checked, not its folder.
  EXPECT_TRUE(suggested.endsWith(u"/Teklif_Masa_Lambası_Gövdesi.pdf"_s)) << suggested.toStdString();
  QFile saved(target);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  const QString text = test::pdfText(saved.readAll());
  EXPECT_TRUE(text.contains(u"Masa Lambası Gövdesi"_s));
  EXPECT_TRUE(text.contains(u"Kayıtlı Atölye"_s)) << "settings were not read from the database";
  page->close();
}

TEST_F(ProposalPreviewTest, CancelledSaveWritesNothing) {
  AppSettingsEntity given;
  given.businessName = u"Verilen Atölye"_s;
  // Settings passed in take the place of the stored ones, so the saved text must carry the given
  // name.
  ProposalPreviewPage* page = openProposalPreview(&context_, stored(), job(), given);
  ASSERT_TRUE(waitReady(page));
  // An empty path counts as a cancelled save, so no PDF may appear in the folder.
  page->setSavePathChooser([](QWidget*, const QString&) { return QString(); });
  page->save();
  EXPECT_EQ(QDir(folder_.path()).entryList(QDir::Files).filter(u".pdf"_s), QStringList());

  const QString target = folder_.filePath(u"verilen.pdf"_s);
  ASSERT_TRUE(page->saveTo(target));
  QFile saved(target);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  EXPECT_TRUE(test::pdfText(saved.readAll()).contains(u"Verilen Atölye"_s));
  // saveTo reports false when the target's folders do not exist.
  EXPECT_FALSE(page->saveTo(folder_.filePath(u"yok/olmayan/klasor.pdf"_s)));
  page->close();
}

TEST_F(ProposalPreviewTest, OrderPreviewIsTitledByTheOrderNumberAndPrintsOnePage) {
  OrderWithItems order;
  order.order.orderNumber = u"SIP-20260305-0007"_s;
  order.order.title = u"Raf"_s;
  order.items.push_back(OrderItemEntity::make(LocalDateTime(2026, 3, 5), u"i"_s, u"o"_s, u"Konsol"_s, 2, 10));
  ProposalPreviewPage* page = openOrderProposalPreview(&context_, stored(), order);
  ASSERT_TRUE(waitReady(page));
  EXPECT_EQ(page->headerText(), u"Teklif Önizleme: SIP-20260305-0007"_s);
  EXPECT_EQ(page->fileName(), u"Teklif_SIP-20260305-0007.pdf"_s);

  const QString printed = folder_.filePath(u"yazdir.pdf"_s);
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(printed);
  printer.setFullPage(true);
  ASSERT_TRUE(page->printTo(printer));
  QFile file(printed);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QString info = test::pdfInfo(file.readAll());
  // The Pages line of pdfInfo must read exactly 1.
  EXPECT_TRUE(info.contains(QRegularExpression(u"Pages:\\s+1\\n"_s))) << info.toStdString();
  page->close();
}

TEST_F(ProposalPreviewTest, UnreadableSettingsLeaveABottomMessageInsteadOfAPage) {
  // Without this table the settings cannot be read, which makes both openers fail.
  database_->execute(u"DROP TABLE app_settings"_s);

  context_.show();
  OrderWithItems order;
  order.order.orderNumber = u"SIP-1"_s;
  // Fails before any page is made and leaves its error, prefixed "Hata: ", in a bottom message on
  // the context.
  EXPECT_EQ(openOrderProposalPreview(&context_, stored(), order), nullptr);
  const BottomMessage* message = BottomMessage::current(&context_);
  ASSERT_NE(message, nullptr);
  EXPECT_TRUE(message->text().startsWith(u"Hata: "_s)) << message->text().toStdString();
  // The job preview fails the same way over the same missing table.
  EXPECT_EQ(openProposalPreview(&context_, stored(), job()), nullptr);
}

}  // namespace
}  // namespace plivan
