/*
 * Declares the pricing card. Its widgets are created in the constructor, and sync refreshes all of
 * them from the CalculatorController. The accessors give direct access to each control. The
 * controller is held by reference.
 */
#pragma once

#include "ui/widgets/plivan_card.h"

class QLabel;
class QPushButton;
class QWidget;

namespace plivan {

class CalculatorController;
class PlivanSwitch;
class PlivanTextField;

// "Fiyatlandırma, KDV ve Pazaryeri": pricing mode with its target, VAT and marketplace rules.
class PricingCard : public PlivanCard {
  Q_OBJECT

 public:
  PricingCard(CalculatorController& controller, QWidget* parent = nullptr);
  void sync();

  QPushButton* markupButton() const { return markup_; }
  QPushButton* marginButton() const { return margin_; }
  QLabel* modeCaption() const { return modeCaption_; }
  PlivanTextField* targetField() const { return target_; }
  PlivanSwitch* vatSwitch() const { return vat_; }
  PlivanTextField* vatField() const { return vatPercent_; }
  PlivanSwitch* marketplaceSwitch() const { return marketplace_; }
  PlivanTextField* commissionField() const { return commission_; }
  PlivanTextField* fixedFeeField() const { return fixedFee_; }
  QPushButton* vatExcludedButton() const { return vatExcluded_; }
  QPushButton* vatIncludedButton() const { return vatIncluded_; }

 private:
  // Held by reference, not owned. It is used by every slot and by each sync.
  CalculatorController& controller_;
  QPushButton* markup_;
  QPushButton* margin_;
  QLabel* modeCaption_;
  PlivanTextField* target_;
  PlivanSwitch* vat_;
  PlivanTextField* vatPercent_;
  PlivanSwitch* marketplace_;
  // Container for the commission, fixed fee and base controls, so sync can hide them all at once.
  QWidget* marketplaceFields_;
  PlivanTextField* commission_;
  PlivanTextField* fixedFee_;
  QPushButton* vatExcluded_;
  QPushButton* vatIncluded_;
};

}  // namespace plivan
