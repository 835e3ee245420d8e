/*
 * Builds the two customer proposal PDFs in memory: one for a priced print job and one for an order
 * with its items. renderPdf sets up an A4 portrait writer at 72 dpi, so painter units are points,
 * wraps it in a ProposalCanvas and hands that canvas to a drawing callback. Each generator draws
 * from top to bottom and threads a running y through the helpers. Each helper takes the y where it
 * starts and returns the y below what it drew, so the calls must run in order. The contact line is
 * pinned to the bottom of the printable area whatever the running y is, and no step starts a new
 * page.
 */
#include "ui/services/pdf_proposal_service.h"

#include "base/money/money_utils.h"
#include "core/calculation/print_job_converter.h"
#include "data/repositories/app_settings_repository.h"
#include "ui/services/proposal_canvas.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <functional>

namespace plivan {

namespace {

constexpr double kMarginPoints = 36;
// Gap between a box's border and its content. Box heights add it twice, once above the content and
// once below.
constexpr double kBoxPadding = 14;
// Vertical gap a section leaves below itself before the next one starts.
constexpr double kSectionGap = 18;
const QColor kJobBoxBackground{0xF9, 0xFA, 0xFB};
const QColor kJobTableHeader{0xF3, 0xF4, 0xF6};
const QColor kTotalRowBackground{0xE6, 0xF2, 0xF1};
const QColor kOrderBoxBackground{0xF8, 0xFA, 0xFC};
const QColor kOrderTableHeader{0xF1, 0xF5, 0xF9};

// Returns an empty string for an unset optional and the trimmed value otherwise, so a setting made
// only of blanks counts as empty.
QString trimmed(const std::optional<QString>& value) {
  return value ? value->trimmed() : QString();
}

// Always two decimals plus a " TL" suffix. Digit grouping and the decimal mark are left to
// MoneyUtils::formatNumber.
QString money(double amount) {
  return MoneyUtils::formatNumber(amount, 2) + QStringLiteral(" TL");
}

// Keeps only the date as day.month.year and drops the time of day.
QString dateText(const LocalDateTime& time) {
  return time.date().toString(QStringLiteral("dd.MM.yyyy"));
}

// The callback draws on a canvas whose origin is the top-left of the area inside the margins. The
// returned bytes are the finished PDF.
QByteArray renderPdf(const QString& title, const ProposalFonts& fonts,
                     const std::function<void(ProposalCanvas&)>& draw) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  // The buffer must be open for writing before the writer starts putting PDF output into it.
  buffer.open(QIODevice::WriteOnly);
  QPdfWriter writer(&buffer);
  // Because one painter unit is one point, every size in the helpers is in points.
  writer.setResolution(72);  // one painter unit is one point
  writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                   QMarginsF(kMarginPoints, kMarginPoints, kMarginPoints, kMarginPoints),
                                   QPageLayout::Point));
  writer.setTitle(title);
  writer.setCreator(QStringLiteral("Plivan"));
  // The canvas gets the printable area in points, so helpers lay out from 0 to width and never add
  // the margins themselves.
  const QRectF area = writer.pageLayout().paintRect(QPageLayout::Point);
  QPainter painter(&writer);
  painter.setRenderHint(QPainter::Antialiasing);
  ProposalCanvas canvas(painter, fonts, area.width(), area.height());
  draw(canvas);
  // Ending the painter finishes the PDF output into the buffer, so bytes is read only after this
  // call.
  painter.end();
  return bytes;
}

// Right-hand header column. The number font is passed in because the order document makes it bold
// and the job document does not.
struct HeaderRight {
  QString date;
  QString number;
  QFont numberFont;
};

// Workshop name and subtitle on the left, date and number on the right; returns the y below the rule.
double drawHeader(ProposalCanvas& canvas, const AppSettingsEntity& settings, const QString& subtitle,
                  const HeaderRight& right) {
  const QString business = trimmed(settings.businessName);
  // With no business name the fallback word is drawn larger, at 24 pt with 1.5 pt tracking, than a
  // real name, which gets 20 pt with 0.5 pt tracking.
  const QFont nameFont = business.isEmpty() ? canvas.font(ProposalFace::bold, 24, 1.5)
                                            : canvas.font(ProposalFace::bold, 20, 0.5);
  // The left column is 1.3 halves (65%) of the width. The right column is 0.7 halves (35%) and
  // starts where the left one ends: at 523.3 wide both meet at x ≈ 340.1.
  const double half = canvas.width() / 2;
  double left = canvas.text({0, 0, half * 1.3, 0}, nameFont, ProposalCanvas::kAccent,
                            business.isEmpty() ? QStringLiteral("PLIVAN") : business);
  // left adds the name height, a 4 pt gap and the wrapped subtitle height, which gives the bottom
  // of the left column.
  left += 4 + canvas.text({0, left + 4, half * 1.3, 0}, canvas.font(ProposalFace::regular, 11),
                          ProposalCanvas::kMuted, subtitle);
  const double rightX = canvas.width() - half * 0.7;
  // The date starts 4 pt down so it sits a little below the top of the name. rightY holds the
  // date's height.
  double rightY = canvas.text({rightX, 4, half * 0.7, 0}, canvas.font(ProposalFace::regular, 10),
                              ProposalCanvas::kMuted, QStringLiteral("Tarih: ") + right.date, Qt::AlignRight);
  // The number is drawn 8 pt below the date. rightY then grows by that number's height plus 4.
  rightY += 4 + canvas.text({rightX, rightY + 8, half * 0.7, 0}, right.numberFont, ProposalCanvas::kText,
                            right.number, Qt::AlignRight);
  // The rule goes 12 pt below whichever column is taller. The returned y leaves another 16 pt
  // under the rule.
  const double ruleY = std::max(left, rightY + 4) + 12;
  canvas.rule(ruleY);
  return ruleY + 16;
}

double sectionTitle(ProposalCanvas& canvas, double y, const QString& title) {
  // Returns the y after the bold title plus an 8 pt gap before the content.
  return y +
         canvas.text({0, y, canvas.width(), 0}, canvas.font(ProposalFace::bold, 11), ProposalCanvas::kText,
                     title) +
         8;
}

void drawContactLine(ProposalCanvas& canvas, const AppSettingsEntity& settings) {
  // Uses the same joined business text that the public contactLine builds.
  const QString line = PdfProposalService::contactLine(settings);
  // With no name, phone or e-mail set, nothing is drawn.
  if (line.isEmpty()) return;
  const QFont font = canvas.font(ProposalFace::regular, 8.5);
  const double height = canvas.textHeight(font, line, canvas.width());
  // Its top is the canvas height minus the wrapped height of the line, so it ends exactly at the
  // bottom of the printable area whatever was drawn above it.
  canvas.text({0, canvas.height() - height, canvas.width(), 0}, font, ProposalCanvas::kMuted, line,
              Qt::AlignHCenter);
}

// --- job proposal ---

double drawJobParties(ProposalCanvas& canvas, double y, const PrintJobEntity& job) {
  // Draws a two-column box with the customer on the left and the job name right-aligned on the
  // right. A blank customer name shows a generic salutation instead.
  const QString customer = trimmed(job.customerName);
  // Half of the width inside the padding: (523.3 - 28) / 2 ≈ 247.6 points per column.
  const double inner = (canvas.width() - 2 * kBoxPadding) / 2;
  const QFont label = canvas.font(ProposalFace::bold, 9);
  const QFont value = canvas.font(ProposalFace::bold, 13);
  const QString customerText = customer.isEmpty() ? QStringLiteral("Sayın Müşteri") : customer;
  // Labels are a single line, so one "M" gives their height. The added 4 is the gap before the
  // value.
  const double labelHeight = canvas.textHeight(label, QStringLiteral("M"), inner) + 4;
  // Heights are measured at the same inner - 8 wrap width the values are drawn with, so the box
  // fits the taller of the two wrapped values.
  const double height = 2 * kBoxPadding + labelHeight +
                        std::max(canvas.textHeight(value, customerText, inner - 8),
                                 canvas.textHeight(value, job.jobName, inner - 8));
  canvas.box({0, y, canvas.width(), height}, kJobBoxBackground, true);
  const double top = y + kBoxPadding;
  // The right column runs from padding + inner + 8 to width - padding. That leaves 16 pt between
  // the columns and ends at the same inset as the left.
  const double rightX = kBoxPadding + inner + 8;
  canvas.text({kBoxPadding, top, inner - 8, 0}, label, ProposalCanvas::kMuted,
              QStringLiteral("MÜŞTERİ / FİRMA"));
  canvas.text({kBoxPadding, top + labelHeight, inner - 8, 0}, value, ProposalCanvas::kText, customerText);
  canvas.text({rightX, top, inner - 8, 0}, label, ProposalCanvas::kMuted, QStringLiteral("İŞ / PROJE TANIMI"),
              Qt::AlignRight);
  canvas.text({rightX, top + labelHeight, inner - 8, 0}, value, ProposalCanvas::kText, job.jobName,
              Qt::AlignRight);
  // Returns the y below the box plus the section gap.
  return y + height + kSectionGap;
}

ProposalTable jobDetailsTable(const PrintJobEntity& job) {
  // Two equal columns, both left-aligned, with the shared job table header colour.
  ProposalTable table{{1, 1},
                      {Qt::AlignLeft, Qt::AlignLeft},
                      {QStringLiteral("Parametre"), QStringLiteral("Değer / Detay")},
                      kJobTableHeader,
                      {}};
  // Appends a row with no background. The name cell uses the default regular face; only the value
  // face varies.
  const auto row = [&table](const QString& name, const QString& value, ProposalFace face) {
    table.rows.push_back({{{name}, {value, face}}, std::nullopt});
  };
  row(QStringLiteral("Kullanılan Yazıcı"), job.printerName, ProposalFace::regular);
  // Grams are shown with one decimal; hours at 144 and 147 use two. These numeric values use the
  // mono face.
  row(QStringLiteral("Toplam Filament Miktarı"),
      MoneyUtils::formatNumber(job.totalFilamentGrams, 1) + QStringLiteral(" gram"), ProposalFace::mono);
  row(QStringLiteral("Baskı Süresi"),
      MoneyUtils::formatNumber(job.printTimeHours, 2) + QStringLiteral(" saat"), ProposalFace::mono);
  // A labour row appears only for a positive number of hours. Zero is left out.
  if (job.manualLaborHours > 0) {
    row(QStringLiteral("Hazırlık ve Son İşlem Süresi"),
        MoneyUtils::formatNumber(job.manualLaborHours, 2) + QStringLiteral(" saat"), ProposalFace::mono);
  }
  // The notes row needs notes that are set and non-empty. The text is not trimmed here, so it
  // prints as stored.
  if (job.notes && !job.notes->isEmpty())
    row(QStringLiteral("Üretim Notu"), *job.notes, ProposalFace::regular);
  return table;
}

ProposalTable jobPricingTable(const PrintJobEntity& job) {
  // Widths are 2:1, so about 348.9 and 174.4 points. Amounts are right-aligned in the narrow
  // column.
  ProposalTable table{{2, 1},
                      {Qt::AlignLeft, Qt::AlignRight},
                      {QStringLiteral("Kalem Açıklaması"), QStringLiteral("Tutar (TL)")},
                      kJobTableHeader,
                      {}};
  // Net and gross come from the job's own fields, while VAT is read from the result snapshot.
  table.rows.push_back({{{QStringLiteral("3D Baskı ve İmalat Hizmeti (Net)")},
                         {money(job.sellingPriceNet), ProposalFace::mono}},
                        std::nullopt});
  // The snapshot maps keys to strings, and VAT is found under the "vatAmount" key.
  const auto snapshot = PrintJobConverter::resultSnapshot(job);
  const auto vat = snapshot.constFind(QStringLiteral("vatAmount"));
  // The VAT row is skipped when the key is missing or its string is exactly "0.00", "0" or "0,00".
  // The comparison is on text, before MoneyUtils::parseDouble parses it.
  if (vat != snapshot.cend() && *vat != QStringLiteral("0.00") && *vat != QStringLiteral("0") &&
      *vat != QStringLiteral("0,00")) {
    table.rows.push_back({{{QStringLiteral("Katma Değer Vergisi (KDV)")},
                           {money(MoneyUtils::parseDouble(*vat)), ProposalFace::mono}},
                          std::nullopt});
  }
  // The total row is bold with the amount in the accent colour, on its own tinted row background.
  table.rows.push_back({{{QStringLiteral("GENEL TOPLAM (Ödenecek Tutar)"), ProposalFace::bold},
                         {money(job.sellingPriceGross), ProposalFace::bold, ProposalCanvas::kAccent}},
                        kTotalRowBackground});
  return table;
}

double drawTerms(ProposalCanvas& canvas, double y, const AppSettingsEntity& settings) {
  const QString business = trimmed(settings.businessName);
  // The third term names the business, or a fixed workshop title when the business name is blank.
  const QString terms = QStringLiteral(
                            "1. Bu teklif hazırlandığı tarihten itibaren 15 gün geçerlidir.\n"
                            "2. İmalat onayından sonra 3D baskı sürecine başlanacaktır.\n"
                            "3. Bu teklif belgesi ") +
                        (business.isEmpty() ? QStringLiteral("Plivan 3D İmalat Sistemleri") : business) +
                        QStringLiteral(" tarafından hazırlanmıştır.");
  const double inner = canvas.width() - 2 * kBoxPadding;
  const QFont title = canvas.font(ProposalFace::bold, 9);
  const QFont body = canvas.font(ProposalFace::regular, 9);
  const QString heading = QStringLiteral("TEKLİF ŞARTLARI VE BİLGİLENDİRME");
  // The heading's wrapped height plus a 6 pt gap before the body.
  const double titleHeight = canvas.textHeight(title, heading, inner) + 6;
  const double height = 2 * kBoxPadding + titleHeight + canvas.textHeight(body, terms, inner);
  // A rounded outline with no fill.
  canvas.box({0, y, canvas.width(), height}, std::nullopt, true);
  canvas.text({kBoxPadding, y + kBoxPadding, inner, 0}, title, ProposalCanvas::kMuted, heading);
  canvas.text({kBoxPadding, y + kBoxPadding + titleHeight, inner, 0}, body, ProposalCanvas::kMuted, terms);
  // Returns the bottom of the box without a section gap. Both callers ignore this result, since
  // the terms are the last body section.
  return y + height;
}

QString jobNumber(const QString& id) {
  // Uses the last 8 characters of the id. QString::right returns the whole string when it is
  // shorter, so an id of "abc" shows "#abc".
  return QStringLiteral("Teklif No: #") + id.right(8);
}

// --- order proposal ---

QString orderCustomerName(const OrderWithItems& order) {
  // A linked customer record's non-empty name wins, then the free-text name on the order, then a
  // fixed "no customer" label.
  if (order.customer && !order.customer->name.isEmpty()) return order.customer->name;
  if (order.order.customerName && !order.order.customerName->isEmpty()) return *order.order.customerName;
  return QStringLiteral("Müşterisiz (Serbest)");
}

double drawOrderParties(ProposalCanvas& canvas, double y, const OrderWithItems& order) {
  struct Line {
    QString text;
    QFont font;
    QColor color;
  };
  // The title line and customer line are always present. Phone and e-mail lines are added only for
  // a linked customer whose value is not blank.
  std::vector<Line> lines{{QStringLiteral("Sipariş: ") + order.order.title,
                           canvas.font(ProposalFace::bold, 13), ProposalCanvas::kText},
                          {QStringLiteral("Müşteri: ") + orderCustomerName(order),
                           canvas.font(ProposalFace::regular, 11), ProposalCanvas::kMuted}};
  if (order.customer && !trimmed(order.customer->phone).isEmpty()) {
    // The blank check uses the trimmed value, but the untrimmed stored phone is what gets printed.
    lines.push_back({QStringLiteral("Tel: ") + *order.customer->phone,
                     canvas.font(ProposalFace::regular, 9.5), ProposalCanvas::kText});
  }
  if (order.customer && !trimmed(order.customer->email).isEmpty()) {
    lines.push_back({QStringLiteral("E-posta: ") + *order.customer->email,
                     canvas.font(ProposalFace::regular, 9.5), ProposalCanvas::kText});
  }
  // The text lines take 65% of the width inside the padding. The delivery date uses the other 35%
  // at the right.
  const double leftWidth = (canvas.width() - 2 * kBoxPadding) * 0.65;
  double leftHeight = 0;
  // Each line counts its wrapped height plus a 4 pt gap, matching the drawing loop below.
  for (const Line& line : lines) leftHeight += canvas.textHeight(line.font, line.text, leftWidth) + 4;
  // Subtracting 4 drops the gap after the last line. The content height never goes below 34 pt.
  const double height = 2 * kBoxPadding + std::max(leftHeight - 4, 34.0);
  // Square corners, unlike the rounded job box.
  canvas.box({0, y, canvas.width(), height}, kOrderBoxBackground, false);
  double lineY = y + kBoxPadding;
  for (const Line& line : lines) {
    lineY += canvas.text({kBoxPadding, lineY, leftWidth, 0}, line.font, line.color, line.text) + 4;
  }
  // The delivery date column appears only when a date is set. The box height above is measured
  // from the left lines alone.
  if (order.order.deliveryDate) {
    const double rightWidth = (canvas.width() - 2 * kBoxPadding) * 0.35;
    const double x = canvas.width() - kBoxPadding - rightWidth;
    const double labelHeight =
        canvas.text({x, y + kBoxPadding, rightWidth, 0}, canvas.font(ProposalFace::regular, 9),
                    ProposalCanvas::kMuted, QStringLiteral("Hedef Teslimat"), Qt::AlignRight);
    // The date value sits 4 pt below the label, using the label's drawn height.
    canvas.text({x, y + kBoxPadding + labelHeight + 4, rightWidth, 0}, canvas.font(ProposalFace::bold, 11),
                ProposalCanvas::kText, dateText(*order.order.deliveryDate), Qt::AlignRight);
  }
  return y + height + kSectionGap;
}

ProposalTable orderItemsTable(const OrderWithItems& order) {
  // Five columns in the ratio 1:4:1.5:2:2, out of 10.5. On 523.3 points the description column
  // gets about 199.3.
  ProposalTable table{{1, 4, 1.5, 2, 2},
                      {Qt::AlignLeft, Qt::AlignLeft, Qt::AlignRight, Qt::AlignRight, Qt::AlignRight},
                      {QStringLiteral("No"), QStringLiteral("Açıklama / Kalem"), QStringLiteral("Adet"),
                       QStringLiteral("Birim Fiyat"), QStringLiteral("Tutar (TL)")},
                      kOrderTableHeader,
                      {}};
  // Numbering is 1-based because the pre-increment happens before each use.
  int position = 0;
  for (const OrderItemEntity& item : order.items) {
    // Only the line total is bold. Quantity uses QString::number, so a non-integer quantity shows
    // its decimals.
    table.rows.push_back({{{QString::number(++position)},
                           {item.description},
                           {QString::number(item.quantity)},
                           {money(item.unitPrice)},
                           {money(item.totalPrice), ProposalFace::bold}},
                          std::nullopt});
  }
  return table;
}

// Draws a fixed 220 pt wide box against the right edge, with right-aligned amounts and labels on
// the left.
double drawOrderTotals(ProposalCanvas& canvas, double y, const OrderEntity& order) {
  struct Line {
    QString label;
    QFont labelFont;
    QString value;
    QFont valueFont;
    QColor valueColor;
  };
  const QFont plain = canvas.font(ProposalFace::regular, 11);
  const QFont bold = canvas.font(ProposalFace::bold, 11);
  std::vector<Line> lines{{QStringLiteral("Toplam Tutar:"), bold, money(order.totalPrice),
                           canvas.font(ProposalFace::bold, 13), ProposalCanvas::kAccent}};
  // Paid and remaining lines appear only when some payment is recorded. The remainder comes from
  // OrderEntity::remainingPayment.
  if (order.paidAmount > 0) {
    lines.push_back(
        {QStringLiteral("Alınan Ödeme:"), plain, money(order.paidAmount), plain, ProposalCanvas::kText});
    lines.push_back(
        {QStringLiteral("Kalan Tutar:"), bold, money(order.remainingPayment()), bold, ProposalCanvas::kText});
  }
  constexpr double kWidth = 220;
  constexpr double kPad = 12;
  // Starts at 2 * 12 - 6 because every line adds its height plus 6, and the last 6 cancels. One 16
  // pt line gives 18 + 22 = 40 = 12 + 16 + 12.
  double height = 2 * kPad - 6;
  // Each line's height follows its value font, not its label font.
  for (const Line& line : lines) height += canvas.textHeight(line.valueFont, line.value, kWidth) + 6;
  const double x = canvas.width() - kWidth;
  canvas.box({x, y, kWidth, height}, kOrderBoxBackground, true);
  double lineY = y + kPad;
  for (const Line& line : lines) {
    const double lineHeight = canvas.textHeight(line.valueFont, line.value, kWidth);
    const double labelHeight = canvas.textHeight(line.labelFont, line.label, kWidth);
    // The label is centred vertically against the value. A 17 pt value and a 14 pt label shift the
    // label down by 1.5 pt.
    canvas.text({x + kPad, lineY + (lineHeight - labelHeight) / 2, kWidth - 2 * kPad, 0}, line.labelFont,
                ProposalCanvas::kText, line.label);
    canvas.text({x + kPad, lineY, kWidth - 2 * kPad, 0}, line.valueFont, line.valueColor, line.value,
                Qt::AlignRight);
    // The advance matches the height sum at 289, so the last line ends kPad above the box bottom.
    lineY += lineHeight + 6;
  }
  return y + height + kSectionGap;
}

void drawOrderNotes(ProposalCanvas& canvas, double y, const OrderEntity& order) {
  // Drawn without a box and only when the notes hold something besides blanks. Nothing is
  // returned, because the notes are the last body element.
  if (!order.notes || order.notes->trimmed().isEmpty()) return;
  y += canvas.text({0, y, canvas.width(), 0}, canvas.font(ProposalFace::bold, 10), ProposalCanvas::kText,
                   QStringLiteral("Notlar / Şartlar:")) +
       4;
  canvas.text({0, y, canvas.width(), 0}, canvas.font(ProposalFace::regular, 9.5), ProposalCanvas::kMuted,
              *order.notes);
}

// Replaces characters one for one, so the length never changes. Whitespace, slashes, backslashes,
// the reserved characters : * ? " < > | and control characters all become "_".
QString safeFileNamePart(QString text) {
  for (QChar& c : text) {
    if (c.isSpace() || c == u'/' || c == u'\\' || c == u':' || c == u'*' || c == u'?' || c == u'"' ||
        c == u'<' || c == u'>' || c == u'|' || c.category() == QChar::Other_Control) {
      c = u'_';
    }
  }
  // A name of dots alone would name a folder.
  if (!text.isEmpty() && text.count(u'.') == text.size()) text.fill(u'_');
  return text;
}

}  // namespace

// fontFolder_ is kept and passed to ProposalFonts::load each time a PDF is built.
PdfProposalService::PdfProposalService(QString fontFolder) : fontFolder_(std::move(fontFolder)) {}

QByteArray PdfProposalService::generateProposalPdf(const PrintJobEntity& job,
                                                   const AppSettingsEntity& settings) const {
  // The PDF title is the same string as the suggested file name. Fonts come from the per-folder
  // cache, so only the first build loads the files.
  return renderPdf(jobFileName(job), ProposalFonts::load(fontFolder_), [&](ProposalCanvas& canvas) {
    // The proposal number uses the regular mono face. The order version at 350 makes it bold.
    QFont numberFont = canvas.font(ProposalFace::mono, 10);
    double y = drawHeader(canvas, settings, QStringLiteral("3D Baskı ve İmalat Teklif Formu"),
                          {dateText(job.createdAt), jobNumber(job.id), numberFont});
    y = drawJobParties(canvas, y, job);
    y = sectionTitle(canvas, y, QStringLiteral("ÜRETİM VE BASKI DETAYLARI"));
    // canvas.table returns the y below its last row, and the section gap is added to that.
    y = canvas.table(y, jobDetailsTable(job)) + kSectionGap;
    y = sectionTitle(canvas, y, QStringLiteral("FİYATLANDIRMA DÖKÜMÜ"));
    y = canvas.table(y, jobPricingTable(job)) + kSectionGap;
    // The terms close the body. The contact line is placed at the page bottom on its own, not
    // after the terms.
    drawTerms(canvas, y, settings);
    drawContactLine(canvas, settings);
  });
}

QByteArray PdfProposalService::generateOrderProposalPdf(const OrderWithItems& order,
                                                        const AppSettingsEntity& settings) const {
  // Same order of layout as the job proposal, but with order parties, an item table and totals
  // instead of detail and pricing tables.
  return renderPdf(orderFileName(order), ProposalFonts::load(fontFolder_), [&](ProposalCanvas& canvas) {
    QFont numberFont = canvas.font(ProposalFace::mono, 10);
    numberFont.setBold(true);
    double y = drawHeader(canvas, settings, QStringLiteral("3D Baskı ve İmalat Sipariş Teklifi"),
                          {dateText(order.order.orderDate),
                           QStringLiteral("Sipariş No: ") + order.order.orderNumber, numberFont});
    y = drawOrderParties(canvas, y, order);
    // The item table starts right under the parties box, with no section title.
    y = canvas.table(y, orderItemsTable(order)) + kSectionGap;
    y = drawOrderTotals(canvas, y, order.order);
    // The notes start below the totals box and section gap.
    drawOrderNotes(canvas, y, order.order);
    drawContactLine(canvas, settings);
  });
}

QByteArray PdfProposalService::generateOrderProposalPdf(const OrderWithItems& order,
                                                        AppSettingsRepository stored) const {
  // Reads the settings from the repository at the moment of the call and then delegates to the
  // overload above.
  return generateOrderProposalPdf(order, stored.getSettings());
}

QString PdfProposalService::jobFileName(const PrintJobEntity& job) {
  // A job named "Vazo 2/A" gives "Teklif_Vazo_2_A.pdf". An empty name gives "Teklif_.pdf".
  return QStringLiteral("Teklif_") + safeFileNamePart(job.jobName) + QStringLiteral(".pdf");
}

QString PdfProposalService::orderFileName(const OrderWithItems& order) {
  // Same rule applied to the order number, so "S/12" becomes "Teklif_S_12.pdf".
  return QStringLiteral("Teklif_") + safeFileNamePart(order.order.orderNumber) + QStringLiteral(".pdf");
}

QString PdfProposalService::contactLine(const AppSettingsEntity& settings) {
  QStringList parts;
  // Each part is trimmed and left out when blank. With all three blank the result is an empty
  // string, which drawContactLine treats as nothing to draw.
  if (const QString name = trimmed(settings.businessName); !name.isEmpty()) parts << name;
  if (const QString phone = trimmed(settings.businessPhone); !phone.isEmpty())
    parts << QStringLiteral("Tel: ") + phone;
  if (const QString email = trimmed(settings.businessEmail); !email.isEmpty()) parts << email;
  // With only a name and an e-mail set, the result is the name, the bullet separator and the
  // e-mail, with no "Tel:" part.
  return parts.join(QStringLiteral("   •   "));
}

}  // namespace plivan
