/*
 * Builds the Turkish texts the history shows: dates as day.month.year hour:minute, the one-line
 * card summary, prices and profit badges, the header and label-value rows of a saved job's frozen
 * figures, the deletion messages and the CSV file name. Each number goes through
 * MoneyUtils::formatNumber with a fixed count of decimals per field, so every text shares one
 * number format. The detail rows read the VAT from the job's result snapshot through
 * PrintJobConverter and fall back to the gross-minus-net difference when the snapshot has none.
 */
#include "ui/screens/history/history_texts.h"

#include "base/money/money_utils.h"
#include "core/calculation/print_job_converter.h"
#include "ui/screens/history/history_job_model.h"

#include <cmath>

namespace plivan {

namespace {

QString number(double value, int decimals) {
  return MoneyUtils::formatNumber(value, decimals);
}

// Pads to two digits with zeros: 3 gives "03" and 14 stays "14"; wider values are not cut.
QString twoDigits(int value) {
  return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// "2,50 saat (2 sa 30 dk)": the minutes are the hours × 60 rounded to a whole minute.
QString printTime(double hours) {
  // Rounds to a whole minute before splitting, so 2.5 hours gives 150 minutes, "2 sa 30 dk". The
  // hours in front are formatted separately, with two decimals.
  const auto totalMinutes = static_cast<long long>(std::llround(hours * 60.0));
  return number(hours, 2) + QStringLiteral(" saat (") + QString::number(totalMinutes / 60) +
         QStringLiteral(" sa ") + QString::number(totalMinutes % 60) + QStringLiteral(" dk)");
}

}  // namespace

QString HistoryTexts::dateTime(const LocalDateTime& time) {
  return twoDigits(time.day()) + QLatin1Char('.') + twoDigits(time.month()) + QLatin1Char('.') +
         QString::number(time.year()) + QLatin1Char(' ') + twoDigits(time.hour()) + QLatin1Char(':') +
         twoDigits(time.minute());
}

// The card line keeps one decimal for the hours and none for the grams.
QString HistoryTexts::detailLine(const HistoryJobSummary& job) {
  return dateTime(job.createdAt) + QStringLiteral(" • ") + job.printerName + QStringLiteral(" • ") +
         number(job.printTimeHours, 1) + QStringLiteral(" sa • ") + number(job.totalFilamentGrams, 0) +
         QStringLiteral(" g");
}

QString HistoryTexts::price(double gross) {
  return number(gross, 2) + QStringLiteral(" TL");
}

// Differs from profitNarrow only by the word "Kâr". The margin is shown as a whole percent.
QString HistoryTexts::profitWide(double netProfit, double marginPercent) {
  return QStringLiteral("+") + number(netProfit, 2) + QStringLiteral(" TL Kâr (%") +
         number(marginPercent, 0) + QStringLiteral(")");
}

QString HistoryTexts::profitNarrow(double netProfit, double marginPercent) {
  return QStringLiteral("+") + number(netProfit, 2) + QStringLiteral(" TL (%") + number(marginPercent, 0) +
         QStringLiteral(")");
}

QString HistoryTexts::detailsTitle(const PrintJobEntity& job) {
  return job.jobName + QStringLiteral(" (Dondurulmuş Hesap)");
}

QStringList HistoryTexts::detailsHeader(const PrintJobEntity& job) {
  QStringList lines{QStringLiteral("Kayıt Tarihi: ") + dateTime(job.createdAt) +
                    QStringLiteral(" • Yazıcı: ") + job.printerName};
  // An optional that holds an empty name is treated like one that is not set.
  if (job.customerName && !job.customerName->isEmpty()) {
    lines << QStringLiteral("Müşteri: ") + *job.customerName;
  }
  if (job.sourceFileName && !job.sourceFileName->isEmpty()) {
    // The type falls back to "Dilimleyici" when it is missing or empty. A source type without a
    // file name adds no line.
    const QString type =
        job.sourceType && !job.sourceType->isEmpty() ? *job.sourceType : QStringLiteral("Dilimleyici");
    lines << QStringLiteral("Kaynak Dosya: ") + *job.sourceFileName + QStringLiteral(" (") + type +
                 QStringLiteral(")");
  }
  return lines;
}

double HistoryTexts::snapshotVatAmount(const PrintJobEntity& job) {
  // When the key is missing or its text does not parse, ok stays false and the result is 0.
  const QString text = PrintJobConverter::resultSnapshot(job).value(QStringLiteral("vatAmount"));
  bool ok = false;
  // Reads the decimal comma as a point, so "18,50" gives 18.5.
  const double amount = QString(text).replace(QLatin1Char(','), QLatin1Char('.')).trimmed().toDouble(&ok);
  // NaN and infinities also count as unreadable.
  return ok && std::isfinite(amount) ? amount : 0.0;
}

std::vector<HistoryDetailRow> HistoryTexts::detailRows(const PrintJobEntity& job) {
  const QString tl = QStringLiteral(" TL");
  std::vector<HistoryDetailRow> rows{
      {QStringLiteral("Baskı Süresi"), printTime(job.printTimeHours)},
      {QStringLiteral("Toplam Filament"), number(job.totalFilamentGrams, 2) + QStringLiteral(" gram")},
      {QStringLiteral("Elle İşçilik Süresi"), number(job.manualLaborHours, 2) + QStringLiteral(" saat")},
      {QStringLiteral("Hata Payı Oranı"), QStringLiteral("%") + number(job.failureRate * 100.0, 1)},
      {QStringLiteral("Ara Toplam"), number(job.subtotal, 2) + tl},
      {QStringLiteral("Toplam Maliyet (Risk Dahil)"), number(job.riskCost, 2) + tl, true},
  };
  // A VAT of 0.001 or less, including the 0 given for an unreadable value, counts as no snapshot
  // VAT.
  double vat = snapshotVatAmount(job);
  const bool noSnapshotVat = !(vat > 0.001);
  // Prices one kuruş apart (100.01 − 100 is a hair above 0.01 in binary) count as equal.
  if (noSnapshotVat && std::abs(job.sellingPriceGross - job.sellingPriceNet) <= 0.01 + 1e-9) {
    // Without VAT and with equal prices, a single bold row is shown.
    rows.push_back({QStringLiteral("Satış Fiyatı"), number(job.sellingPriceNet, 2) + tl, true});
  } else {
    // A snapshot VAT wins over the difference. Without one, gross 120 and net 100 give a VAT row
    // of 20. A snapshot VAT also produces the three rows when gross equals net.
    if (noSnapshotVat) vat = job.sellingPriceGross - job.sellingPriceNet;
    rows.push_back({QStringLiteral("Satış Fiyatı (KDV Dahil)"), number(job.sellingPriceGross, 2) + tl, true});
    rows.push_back({QStringLiteral("  • KDV Hariç"), number(job.sellingPriceNet, 2) + tl});
    rows.push_back({QStringLiteral("  • KDV"), number(vat, 2) + tl});
  }
  // The last flag makes the profit row use the success colour.
  rows.push_back({QStringLiteral("Net Kâr"), number(job.netProfit, 2) + tl, true, true});
  rows.push_back({QStringLiteral("Kâr Marjı"), QStringLiteral("%") + number(job.profitMarginPercent, 1)});
  rows.push_back({QStringLiteral("Markup"), QStringLiteral("%") + number(job.markupPercent, 1)});
  return rows;
}

QString HistoryTexts::deletedMessage(const QString& jobName, double returnedGrams) {
  // The test runs before rounding, so 0.4 g returned still adds the sentence, showing "0 g".
  if (returnedGrams > 0) {
    return jobName + QStringLiteral(" silindi. ") + number(returnedGrams, 0) +
           QStringLiteral(" g makaraya iade edildi.");
  }
  return jobName + QStringLiteral(" silindi.");
}

QString HistoryTexts::deleteNote(const QString& jobName) {
  return QStringLiteral("İş silindi: ") + jobName;
}

// Sorts by time: 5 March 2025 at 09:07 gives "Plivan_Gecmis_20250305_0907.csv". Two exports in the
// same minute get the same name.
QString HistoryTexts::csvFileName(const LocalDateTime& now) {
  return QStringLiteral("Plivan_Gecmis_") + QString::number(now.year()) + twoDigits(now.month()) +
         twoDigits(now.day()) + QLatin1Char('_') + twoDigits(now.hour()) + twoDigits(now.minute()) +
         QStringLiteral(".csv");
}

}  // namespace plivan
