/*
 * Builds saved print jobs from a finished calculation and converts them to and from their
 * print_jobs rows. fromCalculation copies the job inputs from the CalculationSource and stores the
 * input map and the result snapshot as JSON texts. It takes the money figures unrounded from the
 * CalculationResult. resultSnapshot reads that JSON back into key/text pairs. fromMap and toMap
 * share the same column names.
 */
#include "data/models/print_job_entity.h"

#include "base/time/clock.h"
#include "core/calculation/calculation_result.h"
#include "core/calculation/calculation_snapshots.h"
#include "data/models/row_reader.h"

namespace plivan {

PrintJobEntity PrintJobEntity::fromCalculation(const CalculationSource& s, const Clock& clock) {
  const CalculationResult& result = s.result;
  // One clock read serves both the id and createdAt, so a job's id is the decimal epoch
  // microseconds of its own creation time.
  const long long micros = clock.epochMicroseconds();
  // Fields not set below keep their defaults: status stays completed, and notes stays empty.
  PrintJobEntity e;
  e.id = QString::number(micros);
  e.jobName = s.jobName;
  e.customerName = s.customerName;
  e.printerId = s.printerId;
  e.printerName = s.printerName;
  e.printTimeHours = s.printTimeHours;
  e.manualLaborHours = s.manualLaborHours;
  e.totalFilamentGrams = s.totalFilamentGrams;
  e.failureRate = s.failureRate;
  e.createdAt = LocalDateTime::fromEpochMicroseconds(micros);
  // The input map is dumped as JSON text, so the exact inputs the price came from are stored with
  // the job.
  e.inputSnapshotJson = QString::fromStdString(s.inputMap.dump());
  e.resultSnapshotJson = QString::fromStdString(CalculationSnapshots::resultSnapshotText(result));
  // Unrounded on purpose: reports sum these, the snapshot keeps the rounded texts.
  e.subtotal = result.breakdown.subtotal.toDouble();
  e.riskCost = result.breakdown.riskCost.toDouble();
  e.sellingPriceNet = result.netPrice.toDouble();
  e.sellingPriceGross = result.grossPrice.toDouble();
  e.netProfit = result.netProfit.toDouble();
  e.profitMarginPercent = result.profitMarginPercent.toDouble();
  e.markupPercent = result.markupPercent.toDouble();
  e.sourceFileName = s.sourceFileName;
  e.sourceType = s.sourceType;
  return e;
}

// Each item of the parsed snapshot becomes one key/text pair. A string value is taken without its
// quotes, and any other value as its JSON text, so the number 12.5 becomes the text 12.5.
QMap<QString, QString> PrintJobEntity::resultSnapshot() const {
  QMap<QString, QString> texts;
  const auto json = CalculationSnapshots::readSnapshot(resultSnapshotJson.toStdString());
  for (const auto& [key, value] : json.items()) {
    texts.insert(QString::fromStdString(key),
                 QString::fromStdString(value.is_string() ? value.get<std::string>() : value.dump()));
  }
  return texts;
}

// Every summary figure and both snapshot texts are required, so a row missing any of them throws
// FormatError instead of yielding zeros. Only customer, printer id, notes and the source fields
// may be null, and a null status falls back to completed.
PrintJobEntity PrintJobEntity::fromMap(const Row& row) {
  const RowReader r(row, "print_jobs");
  PrintJobEntity e;
  e.id = r.requiredText("id");
  e.jobName = r.requiredText("job_name");
  e.customerName = r.optionalText("customer_name");
  e.printerId = r.optionalText("printer_id");
  e.printerName = r.requiredText("printer_name");
  e.printTimeHours = r.requiredDouble("print_time_hours");
  e.manualLaborHours = r.requiredDouble("manual_labor_hours");
  e.totalFilamentGrams = r.requiredDouble("total_filament_grams");
  e.failureRate = r.requiredDouble("failure_rate");
  e.status = r.text("status", QStringLiteral("completed"));
  e.notes = r.optionalText("notes");
  e.createdAt = r.requiredDateTime("created_at");
  e.inputSnapshotJson = r.requiredText("input_snapshot_json");
  e.resultSnapshotJson = r.requiredText("result_snapshot_json");
  e.subtotal = r.requiredDouble("subtotal");
  e.riskCost = r.requiredDouble("risk_cost");
  e.sellingPriceNet = r.requiredDouble("selling_price_net");
  e.sellingPriceGross = r.requiredDouble("selling_price_gross");
  e.netProfit = r.requiredDouble("net_profit");
  e.profitMarginPercent = r.requiredDouble("profit_margin_percent");
  e.markupPercent = r.requiredDouble("markup_percent");
  e.sourceFileName = r.optionalText("source_file_name");
  e.sourceType = r.optionalText("source_type");
  return e;
}

// The column names are exactly those fromMap reads. A job has only a creation time, so no
// updated_at column is written.
Row PrintJobEntity::toMap() const {
  return Row{{QStringLiteral("id"), id},
             {QStringLiteral("job_name"), jobName},
             {QStringLiteral("customer_name"), Value::fromOptional(customerName)},
             {QStringLiteral("printer_id"), Value::fromOptional(printerId)},
             {QStringLiteral("printer_name"), printerName},
             {QStringLiteral("print_time_hours"), printTimeHours},
             {QStringLiteral("manual_labor_hours"), manualLaborHours},
             {QStringLiteral("total_filament_grams"), totalFilamentGrams},
             {QStringLiteral("failure_rate"), failureRate},
             {QStringLiteral("status"), status},
             {QStringLiteral("notes"), Value::fromOptional(notes)},
             {QStringLiteral("created_at"), createdAt.toString()},
             {QStringLiteral("input_snapshot_json"), inputSnapshotJson},
             {QStringLiteral("result_snapshot_json"), resultSnapshotJson},
             {QStringLiteral("subtotal"), subtotal},
             {QStringLiteral("risk_cost"), riskCost},
             {QStringLiteral("selling_price_net"), sellingPriceNet},
             {QStringLiteral("selling_price_gross"), sellingPriceGross},
             {QStringLiteral("net_profit"), netProfit},
             {QStringLiteral("profit_margin_percent"), profitMarginPercent},
             {QStringLiteral("markup_percent"), markupPercent},
             {QStringLiteral("source_file_name"), Value::fromOptional(sourceFileName)},
             {QStringLiteral("source_type"), Value::fromOptional(sourceType)}};
}

}  // namespace plivan
