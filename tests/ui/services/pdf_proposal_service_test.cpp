/*
 * Checks the PDF proposals that PdfProposalService renders for a single print job and for an order
 * with items, by pulling the text out of the produced bytes and looking for the expected Turkish
 * labels, numbers and fallbacks. pricedJob and fullOrder build fully filled inputs that individual
 * tests then strip down, and workshop builds the business settings that feed the header, the
 * closing clause and the contact line. collapsedBlanks squeezes runs of whitespace, so each
 * expectation is written with single spaces even where the layout spaces columns apart. Static
 * helpers for the contact line and file names are tested directly, and the font tests inspect
 * which font files end up embedded.
 */
#include "ui/services/pdf_proposal_service.h"

#include "pdf_test_tools.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace plivan {
namespace {

using namespace Qt::StringLiterals;
using test::collapsedBlanks;
using test::pdfText;

// Only the name, phone and email of the settings are filled; passing nullopt, empty or blank
// strings lets tests reach each way a contact value can be missing.
AppSettingsEntity workshop(std::optional<QString> name, std::optional<QString> phone,
                           std::optional<QString> email) {
  AppSettingsEntity settings;
  settings.businessName = std::move(name);
  settings.businessPhone = std::move(phone);
  settings.businessEmail = std::move(email);
  return settings;
}

// Every optional field is set so the full proposal shows each row. The expectations elsewhere read
// 123.45 grams as "123,5 gram" (one decimal, comma) and 2.5 hours as "2,50 saat" (two decimals).
PrintJobEntity pricedJob() {
  PrintJobEntity job;
  job.id = u"1741170000123456"_s;
  job.jobName = u"Masa Lambası Gövdesi"_s;
  job.customerName = u"Deniz Yılmaz"_s;
  job.printerName = u"Bambu Lab P1S"_s;
  job.printTimeHours = 2.5;
  job.manualLaborHours = 0.75;
  job.totalFilamentGrams = 123.45;
  job.notes = u"Mat siyah PLA, %20 dolgu"_s;
  job.createdAt = LocalDateTime(2026, 3, 5, 14, 30);
  // The snapshot holds prices as decimal text; the KDV row is taken from its vatAmount, so the
  // snapshot must be valid JSON for that row to appear.
  job.resultSnapshotJson = uR"({"netPrice":"200.00","vatAmount":"40.00"})"_s;
  job.sellingPriceNet = 200.0;
  job.sellingPriceGross = 240.0;
  return job;
}

class PdfProposalServiceTest : public ::testing::Test {
 protected:
  // Fonts of a folder that does not exist: the standard-font fallback.
  PdfProposalService service_{u"/nonexistent/plivan/fonts"_s};
};

TEST_F(PdfProposalServiceTest, JobProposalCarriesEveryTextOfAFullJob) {
  // The business name carries surrounding blanks, and the header expectation holds it without
  // them, so the name is trimmed before it is printed.
  const QByteArray pdf = service_.generateProposalPdf(
      pricedJob(), workshop(u" Usta Atölye "_s, u"0555 111 22 33"_s, u"usta@ornek.com"_s));
  const QString text = collapsedBlanks(pdfText(pdf));
  for (const QString& expected : {u"Usta Atölye"_s,
                                  u"3D Baskı ve İmalat Teklif Formu"_s,
                                  u"Tarih: 05.03.2026"_s,
                                  u"Teklif No: #00123456"_s,
                                  u"MÜŞTERİ / FİRMA"_s,
                                  u"Deniz Yılmaz"_s,
                                  u"İŞ / PROJE TANIMI"_s,
                                  u"Masa Lambası Gövdesi"_s,
                                  u"ÜRETİM VE BASKI DETAYLARI"_s,
                                  u"Parametre"_s,
                                  u"Değer / Detay"_s,
                                  u"Kullanılan Yazıcı Bambu Lab P1S"_s,
                                  u"Toplam Filament Miktarı 123,5 gram"_s,
                                  u"Baskı Süresi 2,50 saat"_s,
                                  u"Hazırlık ve Son İşlem Süresi 0,75 saat"_s,
                                  u"Üretim Notu Mat siyah PLA, %20 dolgu"_s,
                                  u"FİYATLANDIRMA DÖKÜMÜ"_s,
                                  u"Kalem Açıklaması"_s,
                                  u"Tutar (TL)"_s,
                                  u"3D Baskı ve İmalat Hizmeti (Net) 200,00 TL"_s,
                                  u"Katma Değer Vergisi (KDV) 40,00 TL"_s,
                                  u"GENEL TOPLAM (Ödenecek Tutar) 240,00 TL"_s,
                                  u"TEKLİF ŞARTLARI VE BİLGİLENDİRME"_s,
                                  u"1. Bu teklif hazırlandığı tarihten itibaren 15 gün geçerlidir."_s,
                                  u"2. İmalat onayından sonra 3D baskı sürecine başlanacaktır."_s,
                                  u"3. Bu teklif belgesi Usta Atölye tarafından hazırlanmıştır."_s,
                                  u"Usta Atölye • Tel: 0555 111 22 33 • usta@ornek.com"_s}) {
    EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n--- in ---\n" << text.toStdString();
  }
  // With a business name and a customer given, neither the built-in PLIVAN header nor the generic
  // "Sayın Müşteri" greeting may appear.
  EXPECT_FALSE(text.contains(u"PLIVAN"_s));
  EXPECT_FALSE(text.contains(u"Sayın Müşteri"_s));

  const QString info = test::pdfInfo(pdf);
  // The whole proposal must fit on a single A4 page of 595 x 842 points.
  EXPECT_TRUE(info.contains(QRegularExpression(u"Pages:\\s+1\\n"_s))) << info.toStdString();
  EXPECT_TRUE(info.contains(u"Page size:       595 x 842 pts (A4)"_s)) << info.toStdString();
}

// Each optional part is emptied here: a blank customer, zero labor hours, no notes, a zero VAT in
// comma form, no business name, an empty phone and a blank email.
TEST_F(PdfProposalServiceTest, BareJobLeavesOutTheOptionalRowsAndTheContactLine) {
  PrintJobEntity job = pricedJob();
  job.id = u"abc123"_s;
  job.customerName = u"  "_s;
  job.manualLaborHours = 0;
  job.notes.reset();
  job.resultSnapshotJson = uR"({"vatAmount":"0,00"})"_s;
  const QString text =
      collapsedBlanks(pdfText(service_.generateProposalPdf(job, workshop(std::nullopt, u""_s, u" "_s))));

  // Without a business name the PLIVAN header and a fixed preparer name in clause 3 stand in; the
  // blank customer becomes "Sayın Müşteri".
  for (const QString& expected :
       {u"PLIVAN"_s, u"Teklif No: #abc123"_s, u"Sayın Müşteri"_s,
        u"3. Bu teklif belgesi Plivan 3D İmalat Sistemleri tarafından hazırlanmıştır."_s}) {
    EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n--- in ---\n" << text.toStdString();
  }
  for (const QString& absent :
       {u"Katma Değer"_s, u"Hazırlık ve Son İşlem"_s, u"Üretim Notu"_s, u"Tel:"_s, u"•"_s}) {
    EXPECT_FALSE(text.contains(absent)) << absent.toStdString();
  }
}

TEST_F(PdfProposalServiceTest, KdvRowFollowsTheFrozenVatText) {
  struct Case {
    QString snapshot;
    QString row;  // empty: no KDV row
  };
  // Zero written as "0.00", "0" or "0,00", a missing vatAmount and text that is not JSON all drop
  // the row; 1234.5 prints as "1234,50" with two decimals, a comma and no thousands separator, and
  // 0.01 is the smallest amount that still shows.
  const Case cases[] = {
      {uR"({"vatAmount":"0.00"})"_s, {}},
      {uR"({"vatAmount":"0"})"_s, {}},
      {uR"({"vatAmount":"0,00"})"_s, {}},
      {uR"({"netPrice":"10.00"})"_s, {}},
      {u"not json"_s, {}},
      {uR"({"vatAmount":"1234.5"})"_s, u"Katma Değer Vergisi (KDV) 1234,50 TL"_s},
      {uR"({"vatAmount":"0.01"})"_s, u"Katma Değer Vergisi (KDV) 0,01 TL"_s},
  };
  for (const Case& c : cases) {
    PrintJobEntity job = pricedJob();
    job.resultSnapshotJson = c.snapshot;
    // All-empty settings keep the contact line out, so "KDV" can only come from the VAT row.
    const QString text = collapsedBlanks(pdfText(service_.generateProposalPdf(job, workshop({}, {}, {}))));
    if (c.row.isEmpty()) {
      EXPECT_FALSE(text.contains(u"KDV"_s)) << c.snapshot.toStdString();
    } else {
      EXPECT_TRUE(text.contains(c.row)) << c.snapshot.toStdString() << "\n" << text.toStdString();
    }
  }
}

TEST(PdfProposalContactLine, JoinsTheValuesThatAreSet) {
  struct Case {
    AppSettingsEntity settings;
    QString line;
  };
  // Values are trimmed and blank ones skipped, and the rest are joined by a bullet padded with
  // three spaces on each side; a phone gets the "Tel: " prefix, and with nothing set the result is
  // a null QString.
  const Case cases[] = {
      {workshop(u"Atölye"_s, u"0212"_s, u"a@b.c"_s), u"Atölye   •   Tel: 0212   •   a@b.c"_s},
      {workshop(std::nullopt, u" 0212 "_s, u"a@b.c"_s), u"Tel: 0212   •   a@b.c"_s},
      {workshop(u" "_s, std::nullopt, u"a@b.c"_s), u"a@b.c"_s},
      {workshop(std::nullopt, std::nullopt, std::nullopt), QString()},
  };
  for (const Case& c : cases) EXPECT_EQ(PdfProposalService::contactLine(c.settings), c.line);
}

TEST(PdfProposalFileName, BlanksBecomeUnderscoresAndPathsStayInTheFolder) {
  // Each blank, slash, backslash, colon, pipe and question mark becomes its own underscore ("a  b"
  // gives "a__b"), while dots stay, so "../../etc/passwd" turns into a single file name with no
  // folder separators left.
  const std::pair<QString, QString> cases[] = {
      {u"Masa Lambası v2"_s, u"Teklif_Masa_Lambası_v2.pdf"_s},
      {u"a  b"_s, u"Teklif_a__b.pdf"_s},
      {u"../../etc/passwd"_s, u"Teklif_.._.._etc_passwd.pdf"_s},
      {u"C:\\x|y?"_s, u"Teklif_C__x_y_.pdf"_s},
  };
  for (const auto& [name, file] : cases) {
    PrintJobEntity job;
    job.jobName = name;
    EXPECT_EQ(PdfProposalService::jobFileName(job), file);
  }
  OrderWithItems order;
  order.order.orderNumber = u"SIP-20260305-0007"_s;
  // Order file names use the order number as it is, since the dashes in it are kept.
  EXPECT_EQ(PdfProposalService::orderFileName(order), u"Teklif_SIP-20260305-0007.pdf"_s);
}

// The items add up to 4 x 100 + 3 x 50 = 550, which matches totalPrice; paidAmount 200 leaves 350
// outstanding. The linked customer record is meant to override the order's own customerName "Eski
// Ad".
OrderWithItems fullOrder() {
  OrderWithItems order;
  order.order.orderNumber = u"SIP-20260305-0007"_s;
  order.order.title = u"Raf Konsolları"_s;
  order.order.customerName = u"Eski Ad"_s;
  order.order.orderDate = LocalDateTime(2026, 3, 5, 9, 0);
  order.order.deliveryDate = LocalDateTime(2026, 3, 12);
  order.order.totalPrice = 550;
  order.order.paidAmount = 200;
  order.order.notes = u"Kargo alıcı ödemeli."_s;
  order.items.push_back(
      OrderItemEntity::make(order.order.orderDate, u"i1"_s, u"o"_s, u"Konsol sağ"_s, 4, 100));
  order.items.push_back(OrderItemEntity::make(order.order.orderDate, u"i2"_s, u"o"_s, u"Vida seti"_s, 3, 50));
  CustomerEntity customer;
  customer.name = u"Ayşe Kaya"_s;
  customer.phone = u"0532 000 00 00"_s;
  customer.email = u"ayse@ornek.com"_s;
  order.customer = customer;
  return order;
}

TEST_F(PdfProposalServiceTest, OrderProposalListsItemsTotalsAndPayments) {
  const QString text = collapsedBlanks(
      pdfText(service_.generateOrderProposalPdf(fullOrder(), workshop(u"Usta Atölye"_s, {}, {}))));
  for (const QString& expected :
       {u"Usta Atölye"_s, u"3D Baskı ve İmalat Sipariş Teklifi"_s, u"Tarih: 05.03.2026"_s,
        u"Sipariş No: SIP-20260305-0007"_s, u"Sipariş: Raf Konsolları"_s, u"Müşteri: Ayşe Kaya"_s,
        u"Tel: 0532 000 00 00"_s, u"E-posta: ayse@ornek.com"_s, u"Hedef Teslimat"_s, u"12.03.2026"_s,
        u"No Açıklama / Kalem Adet Birim Fiyat Tutar (TL)"_s, u"1 Konsol sağ 4 100,00 TL 400,00 TL"_s,
        u"2 Vida seti 3 50,00 TL 150,00 TL"_s, u"Toplam Tutar: 550,00 TL"_s, u"Alınan Ödeme: 200,00 TL"_s,
        u"Kalan Tutar: 350,00 TL"_s, u"Notlar / Şartlar:"_s, u"Kargo alıcı ödemeli."_s}) {
    EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n--- in ---\n" << text.toStdString();
  }
  // Order proposals carry neither the job proposal's terms section nor a VAT row, and the linked
  // customer's name replaces the order's stored name.
  for (const QString& absent : {u"TEKLİF ŞARTLARI"_s, u"KDV"_s, u"Eski Ad"_s}) {
    EXPECT_FALSE(text.contains(absent)) << absent.toStdString();
  }
}

// With no customer record, the order's customerName is used, and once that is gone too the label
// "Müşterisiz (Serbest)" is printed. A paid amount of zero hides both the payment and the
// remaining-amount rows.
TEST_F(PdfProposalServiceTest, UnpaidOrderWithoutCustomerShowsOnlyTheTotal) {
  OrderWithItems order = fullOrder();
  order.customer.reset();
  order.order.paidAmount = 0;
  order.order.deliveryDate.reset();
  order.order.notes.reset();
  QString text = collapsedBlanks(pdfText(service_.generateOrderProposalPdf(order, workshop({}, {}, {}))));
  EXPECT_TRUE(text.contains(u"Müşteri: Eski Ad"_s)) << text.toStdString();
  EXPECT_TRUE(text.contains(u"Toplam Tutar: 550,00 TL"_s));
  EXPECT_TRUE(text.contains(u"PLIVAN"_s));
  for (const QString& absent :
       {u"Alınan Ödeme"_s, u"Kalan Tutar"_s, u"Hedef Teslimat"_s, u"Notlar"_s, u"Tel:"_s}) {
    EXPECT_FALSE(text.contains(absent)) << absent.toStdString();
  }

  order.order.customerName.reset();
  text = collapsedBlanks(pdfText(service_.generateOrderProposalPdf(order, workshop({}, {}, {}))));
  EXPECT_TRUE(text.contains(u"Müşteri: Müşterisiz (Serbest)"_s)) << text.toStdString();
}

// The three faces come from the folder's files and are embedded; without them the standard
// families are used, embedded as well.
TEST(PdfProposalFonts, FilesOfTheFolderAreEmbedded) {
  // DejaVu system fonts are copied under the file names the service looks for, so the embedded
  // font names show which file each face came from; the test needs those system files to be
  // present and stops otherwise.
  QTemporaryDir folder;
  const QString system = u"/usr/share/fonts/truetype/dejavu/"_s;
  ASSERT_TRUE(QFile::copy(system + u"DejaVuSerif.ttf"_s, folder.filePath(u"PlusJakartaSans-Medium.ttf"_s)));
  ASSERT_TRUE(
      QFile::copy(system + u"DejaVuSerif-Bold.ttf"_s, folder.filePath(u"PlusJakartaSans-Bold.ttf"_s)));
  ASSERT_TRUE(QFile::copy(system + u"DejaVuSansMono.ttf"_s, folder.filePath(u"DMMono-Regular.ttf"_s)));

  const QStringList fonts = test::embeddedFonts(test::pdfFonts(
      PdfProposalService(folder.path()).generateProposalPdf(pricedJob(), workshop(u"Atölye"_s, {}, {}))));
  // The embedded list is compared in sorted order and holds exactly the three copied faces.
  EXPECT_EQ(fonts, (QStringList{u"DejaVuSansMono"_s, u"DejaVuSerif"_s, u"DejaVuSerif-Bold"_s}));

  // A folder that does not exist leads to three embedded standard faces, and none of them may be a
  // Serif face, which shows the copied DejaVu files were not picked up.
  const QStringList fallback =
      test::embeddedFonts(test::pdfFonts(PdfProposalService(folder.filePath(u"missing"_s))
                                             .generateProposalPdf(pricedJob(), workshop({}, {}, {}))));
  EXPECT_EQ(fallback.size(), 3) << fallback.join(u' ').toStdString();
  EXPECT_FALSE(fallback.join(u' ').contains(u"Serif"_s)) << fallback.join(u' ').toStdString();
}

TEST(PdfProposalFonts, ShippedFontsAreEmbedded) {
  // The default constructor uses the shipped font folder, whose three files must be embedded under
  // their own names.
  const QString fonts =
      test::pdfFonts(PdfProposalService().generateOrderProposalPdf(fullOrder(), workshop({}, {}, {})));
  EXPECT_EQ(test::embeddedFonts(fonts),
            (QStringList{u"DMMono-Regular"_s, u"PlusJakartaSans-Bold"_s, u"PlusJakartaSans-Medium"_s}))
      << fonts.toStdString();
}

}  // namespace
}  // namespace plivan
