#pragma once

#include <QString>

namespace plivan {

// The price a marketplace charges its commission on: the net or the gross selling price.
enum class CommissionBase { vatExcluded, vatIncluded };

// The stored name ("vatExcluded", "vatIncluded").
QString commissionBaseName(CommissionBase base);
// Any stored text other than "vatIncluded" reads as vatExcluded.
CommissionBase commissionBaseFromName(const QString& name);
// "CommissionBase.vatIncluded"
QString commissionBaseText(CommissionBase base);

}  // namespace plivan
