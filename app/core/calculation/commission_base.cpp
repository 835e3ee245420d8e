/*
 * Converts the enum to its stored name and reads that name back. The qualified display text is
 * built from the same name, so the two texts always agree.
 */
#include "core/calculation/commission_base.h"

namespace plivan {

QString commissionBaseName(CommissionBase base) {
  return base == CommissionBase::vatIncluded ? QStringLiteral("vatIncluded") : QStringLiteral("vatExcluded");
}

CommissionBase commissionBaseFromName(const QString& name) {
  return name == QLatin1String("vatIncluded") ? CommissionBase::vatIncluded : CommissionBase::vatExcluded;
}

QString commissionBaseText(CommissionBase base) {
  return QStringLiteral("CommissionBase.") + commissionBaseName(base);
}

}  // namespace plivan
