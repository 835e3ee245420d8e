/*
 * Writes the two snapshot texts a saved job keeps and reads them back. inputSnapshot stores the
 * typed field texts unchanged, trimming only the job and customer names. resultSnapshot stores
 * each figure as fixed-point text. The Text variants dump these objects compactly, and
 * readSnapshot reads such text back without ever throwing.
 */
#include "core/calculation/calculation_snapshots.h"

namespace plivan {

namespace {

// Money amounts are written with two places, while percentages and pieces per kg get one. Both are
// stored as text, so no floating-point number enters the JSON.
std::string amount(const Decimal& value) {
  return value.toFixed(2);
}
std::string oneDecimal(const Decimal& value) {
  return value.toFixed(1);
}

}  // namespace

nlohmann::ordered_json CalculationSnapshots::inputSnapshot(const InputSnapshotFields& fields) {
  nlohmann::ordered_json json = nlohmann::ordered_json::object();
  json["jobName"] = fields.jobName.trimmed().toStdString();
  json["customerName"] = fields.customerName.trimmed().toStdString();
  // Only an empty name is replaced; a name made of spaces is kept, unlike the trimmed job and
  // customer names.
  json["printerName"] =
      fields.printerName.isEmpty() ? std::string("Bilinmeyen Yazıcı") : fields.printerName.toStdString();
  json["printTimeHours"] = fields.printTimeHours.toStdString();
  json["manualLaborHours"] = fields.manualLaborHours.toStdString();
  json["electricityPrice"] = fields.electricityPrice.toStdString();
  json["laborRate"] = fields.laborRate.toStdString();
  json["failureRate"] = fields.failureRate.toStdString();
  json["isMarkup"] = fields.isMarkup;
  json["targetProfit"] = fields.targetProfit.toStdString();
  json["isVat"] = fields.isVat;
  json["isMarketplace"] = fields.isMarketplace;
  return json;
}

// ordered_json keeps insertion order, so the text lists keys in exactly this sequence. Every cost
// item is written here, including those itemsMap would hide at zero.
nlohmann::ordered_json CalculationSnapshots::resultSnapshot(const CalculationResult& result) {
  const CostBreakdown& b = result.breakdown;
  nlohmann::ordered_json json = nlohmann::ordered_json::object();
  json["subtotal"] = amount(b.subtotal);
  json["riskCost"] = amount(b.riskCost);
  json["materialCost"] = amount(b.materialCost);
  json["electricityCost"] = amount(b.electricityCost);
  json["depreciationCost"] = amount(b.depreciationCost);
  json["consumablesCost"] = amount(b.consumablesCost);
  json["laborCost"] = amount(b.laborCost);
  json["machineSupervisionCost"] = amount(b.machineSupervisionCost);
  json["overheadCost"] = amount(b.overheadCost);
  json["hardwareCost"] = amount(b.hardwareCost);
  json["packagingAndShippingCost"] = amount(b.packagingAndShippingCost);
  json["netPrice"] = amount(result.netPrice);
  json["grossPrice"] = amount(result.grossPrice);
  json["vatAmount"] = amount(result.vatAmount);
  json["commissionAmount"] = amount(result.commissionAmount);
  json["netProfit"] = amount(result.netProfit);
  json["profitMarginPercent"] = oneDecimal(result.profitMarginPercent);
  json["markupPercent"] = oneDecimal(result.markupPercent);
  json["costPerGram"] = amount(result.costPerGram);
  json["piecesPerKgFilament"] = oneDecimal(result.piecesPerKgFilament);
  json["highestCostItemName"] = b.highestCostItemName.toStdString();
  json["highestCostItemAmount"] = amount(b.highestCostItemAmount);
  return json;
}

std::string CalculationSnapshots::inputSnapshotText(const InputSnapshotFields& fields) {
  return inputSnapshot(fields).dump();
}

std::string CalculationSnapshots::resultSnapshotText(const CalculationResult& result) {
  return resultSnapshot(result).dump();
}

nlohmann::ordered_json CalculationSnapshots::readSnapshot(const std::string& text) {
  // With exceptions turned off, bad text comes back marked as discarded instead of throwing. Valid
  // JSON that is an array or a scalar is also replaced by an empty object.
  nlohmann::ordered_json json = nlohmann::ordered_json::parse(text, nullptr, false);
  if (json.is_discarded() || !json.is_object()) {
    return nlohmann::ordered_json::object();
  }
  return json;
}

}  // namespace plivan
