/*
 * Builds the one-line Turkish summary of a restore, one labelled count per field of ImportSummary.
 */
#include "data/services/import_summary.h"

namespace plivan {

QString ImportSummary::toString() const {
  // Each arg fills the lowest remaining placeholder, so the arg calls must keep the order of %1 to
  // %10; a new field needs a label and an arg in the same place.
  return QStringLiteral(
             "Yazıcılar: %1, Malzemeler: %2, Donanımlar: %3, Sarf Parçaları: %4, İşler: %5, Makaralar: %6, "
             "Stok Hareketleri: %7, Müşteriler: %8, Siparişler: %9, Sipariş Kalemleri: %10")
      .arg(printers)
      .arg(materials)
      .arg(hardwarePresets)
      .arg(consumables)
      .arg(printJobs)
      .arg(spools)
      .arg(stockMovements)
      .arg(customers)
      .arg(orders)
      .arg(orderItems);
}

}  // namespace plivan
