/*
 * Builds CSV documents for jobs, orders and per-customer summaries in one shape: a BOM, a header
 * row, then one row per entity, with fields joined by ";" and rows by CR LF and no row end after
 * the last row. User text goes through text(), which puts a leading apostrophe before formula
 * characters and then applies quoting. Numbers are fixed-decimal with "." as the separator, NaN is
 * spelled out, and dates are yyyy-MM-dd. Order statuses are written as their labels, and a job's
 * status is written as stored.
 */
#include "core/order/csv_export_service.h"

#include "core/order/order_status.h"

#include <QStringList>

#include <cmath>

namespace plivan {
namespace {

const QString kRowEnd = QStringLiteral("\r\n");

QString quoted(const QString& field) {
  // Quoting is needed for the separator, line breaks, quotes, and leading or trailing spaces that
  // a spreadsheet would otherwise trim. Inner quotes are doubled, so say "hi" becomes "say ""hi"""
  // inside outer quotes.
  const bool needsQuotes = field.contains(QLatin1Char(';')) || field.contains(QLatin1Char('\n')) ||
                           field.contains(QLatin1Char('\r')) || field.contains(QLatin1Char('"')) ||
                           field.startsWith(QLatin1Char(' ')) || field.endsWith(QLatin1Char(' '));
  if (!needsQuotes) return field;
  QString inner = field;
  inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  return QLatin1Char('"') + inner + QLatin1Char('"');
}

// A cell from user text. Spreadsheets run cells starting with these characters as formulas,
// so such text is kept as text with the apostrophe they themselves use for that.
QString text(const QString& value) {
  // For example, =SUM(A1) becomes '=SUM(A1), and a value typed as text such as -5 becomes '-5. The
  // result then goes through quoted like any other text.
  static const QString kTriggers = QStringLiteral("=+-@\t\r");
  if (!value.isEmpty() && kTriggers.contains(value.front())) return quoted(QLatin1Char('\'') + value);
  return quoted(value);
}

QString text(const std::optional<QString>& value) {
  // An absent value writes an empty cell.
  return text(value.value_or(QString()));
}

QString number(double value, int decimals) {
  // NaN is written as the word NaN, while infinities are left to QString::number.
  if (std::isnan(value)) return QStringLiteral("NaN");
  // The 'f' format keeps fixed decimals and never uses exponent form: 1234.5 with 2 decimals gives
  // 1234.50.
  return QString::number(value, 'f', decimals);
}

QString row(const QStringList& fields) {
  // Fields arrive already quoted, so joining them needs no escaping.
  return fields.join(QLatin1Char(';'));
}

QString document(const QStringList& header, const QStringList& rows) {
  // Encoded as UTF-8, the leading U+FEFF becomes the byte-order mark that spreadsheets use to pick
  // the encoding. Each row is prefixed with the row end, so the last row has none after it.
  QString out = QChar(0xFEFF) + row(header);
  for (const QString& r : rows) out += kRowEnd + r;
  return out;
}

QString day(const LocalDateTime& time) {
  // This gives only the date part; the job export adds hours and minutes itself.
  return time.date().toString(QStringLiteral("yyyy-MM-dd"));
}

}  // namespace

QString CsvExportService::exportJobsToCsv(const std::vector<PrintJobEntity>& jobs) {
  static const QStringList header{QStringLiteral("Tarih"),
                                  QStringLiteral("İş Adı"),
                                  QStringLiteral("Müşteri"),
                                  QStringLiteral("Yazıcı"),
                                  QStringLiteral("Baskı Süresi (saat)"),
                                  QStringLiteral("Elle İşçilik (saat)"),
                                  QStringLiteral("Filament (g)"),
                                  QStringLiteral("Hata Payı (%)"),
                                  QStringLiteral("Ara Toplam (TL)"),
                                  QStringLiteral("Maliyet / Risk Dahil (TL)"),
                                  QStringLiteral("KDV Hariç Satış (TL)"),
                                  QStringLiteral("KDV Dahil Satış (TL)"),
                                  QStringLiteral("Net Kâr (TL)"),
                                  QStringLiteral("Kâr Marjı (%)"),
                                  QStringLiteral("Markup (%)"),
                                  QStringLiteral("Durum"),
                                  QStringLiteral("Notlar")};
  QStringList rows;
  rows.reserve(static_cast<qsizetype>(jobs.size()));
  for (const PrintJobEntity& job : jobs) {
    const LocalDateTime& t = job.createdAt;
    // Hours and minutes are zero-padded to two digits, so hour 9 and minute 5 give " 09:05" after
    // the day.
    const QString when = day(t) + QStringLiteral(" %1:%2")
                                      .arg(t.hour(), 2, 10, QLatin1Char('0'))
                                      .arg(t.minute(), 2, 10, QLatin1Char('0'));
    // failureRate is a fraction written as a percent, so 0.05 gives 5.0. The field order must
    // match the header.
    rows << row({when, text(job.jobName), text(job.customerName), text(job.printerName),
                 number(job.printTimeHours, 2), number(job.manualLaborHours, 2),
                 number(job.totalFilamentGrams, 1), number(job.failureRate * 100.0, 1),
                 number(job.subtotal, 2), number(job.riskCost, 2), number(job.sellingPriceNet, 2),
                 number(job.sellingPriceGross, 2), number(job.netProfit, 2),
                 number(job.profitMarginPercent, 1), number(job.markupPercent, 1), text(job.status),
                 text(job.notes)});
  }
  return document(header, rows);
}

QString CsvExportService::exportOrdersToCsv(const std::vector<OrderEntity>& orders) {
  static const QStringList header{QStringLiteral("Sipariş No"),
                                  QStringLiteral("Sipariş Başlığı"),
                                  QStringLiteral("Müşteri"),
                                  QStringLiteral("Durum"),
                                  QStringLiteral("Ödeme Durumu"),
                                  QStringLiteral("Toplam Tutar (TL)"),
                                  QStringLiteral("Toplam Maliyet (TL)"),
                                  QStringLiteral("Tahsil Edilen (TL)"),
                                  QStringLiteral("Kalan Bakiye (TL)"),
                                  QStringLiteral("Net Kâr (TL)"),
                                  QStringLiteral("Sipariş Tarihi"),
                                  QStringLiteral("Teslim Tarihi"),
                                  QStringLiteral("Arşiv"),
                                  QStringLiteral("Notlar")};
  QStringList rows;
  rows.reserve(static_cast<qsizetype>(orders.size()));
  for (const OrderEntity& order : orders) {
    // Net profit is recomputed as totalPrice minus totalCost, and an order with no delivery date
    // leaves that cell empty. The archive flag is a fixed Evet or Hayır, so it bypasses text().
    rows << row({text(order.orderNumber), text(order.title), text(order.customerName),
                 text(OrderStatus::getLabel(order.status)),
                 text(PaymentStatus::getLabel(order.paymentStatus)), number(order.totalPrice, 2),
                 number(order.totalCost, 2), number(order.paidAmount, 2), number(order.remainingPayment(), 2),
                 number(order.totalPrice - order.totalCost, 2), day(order.orderDate),
                 order.deliveryDate ? day(*order.deliveryDate) : QString(),
                 order.isArchived ? QStringLiteral("Evet") : QStringLiteral("Hayır"), text(order.notes)});
  }
  return document(header, rows);
}

QString CsvExportService::exportCustomerFinancialSummaryToCsv(
    const std::vector<CustomerFinancialSummary>& customers) {
  static const QStringList header{QStringLiteral("Müşteri Adı"), QStringLiteral("Sipariş Sayısı"),
                                  QStringLiteral("Toplam Ciro (TL)"), QStringLiteral("Net Kâr (TL)"),
                                  QStringLiteral("Bekleyen Alacak (TL)")};
  QStringList rows;
  rows.reserve(static_cast<qsizetype>(customers.size()));
  for (const CustomerFinancialSummary& c : customers) {
    // orderCount is an integer and is written without decimals.
    rows << row({text(c.customerName), QString::number(c.orderCount), number(c.revenue, 2),
                 number(c.profit, 2), number(c.receivable, 2)});
  }
  return document(header, rows);
}

}  // namespace plivan
