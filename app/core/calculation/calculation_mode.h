#pragma once

#include "base/money/decimal.h"
#include "base/money/money_utils.h"

#include <QString>

#include <memory>

namespace plivan {

// How the selling price follows from the cost. Exactly two kinds exist; the engine refuses
// any other subclass.
class CalculationMode {
 public:
  virtual ~CalculationMode() = default;
  const Decimal& ratio() const { return ratio_; }
  // The kind's class name, as the engine reports an unknown kind.
  virtual QString kindName() const = 0;

  static std::shared_ptr<const CalculationMode> reverseMargin(const MoneyUtils::AnyValue& percent);
  static std::shared_ptr<const CalculationMode> reverseMarkup(const MoneyUtils::AnyValue& percent);

 protected:
  explicit CalculationMode(Decimal ratio) : ratio_(std::move(ratio)) {}

 private:
  Decimal ratio_;
};

// ratio = the target profit margin, a share of the net selling price.
class ReverseMarginMode final : public CalculationMode {
 public:
  explicit ReverseMarginMode(Decimal ratio) : CalculationMode(std::move(ratio)) {}
  QString kindName() const override { return QStringLiteral("ReverseMarginMode"); }
};

// ratio = the markup on the risk-inclusive cost.
class ReverseMarkupMode final : public CalculationMode {
 public:
  explicit ReverseMarkupMode(Decimal ratio) : CalculationMode(std::move(ratio)) {}
  QString kindName() const override { return QStringLiteral("ReverseMarkupMode"); }
};

}  // namespace plivan
