/*
 * Builds the weighing dialog: the spool's name, its current balance, a grams field prefilled with
 * that balance, a live difference box and an optional note. Each text change of the grams field
 * reruns refreshDifference, which subtracts the copied spool's remaining grams from weighedGrams.
 * save emits saved with the parsed grams and the trimmed note, then accepts. The dialog writes
 * nothing itself; whoever connects to saved does the booking.
 */
#include "ui/screens/spools/weighing_dialog.h"

#include "base/money/money_utils.h"
#include "ui/screens/spools/spool_texts.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/plivan_text_field.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace plivan {

WeighingDialog::WeighingDialog(const SpoolWithStock& spool, QWidget* parent)
    : PlivanDialog(QStringLiteral("Tartımla Stok Düzelt"), QStringLiteral("agirlik"), parent), spool_(spool) {
  setObjectName(QStringLiteral("weighingDialog"));
  namespace t = spool_texts;
  auto* name = new QLabel(spool_.spool.displayName());
  name->setObjectName(QStringLiteral("weighingSpoolName"));
  name->setFont(AppTheme::bodyFont(15, QFont::Bold));
  balance_ = new QLabel(QStringLiteral("Sistemdeki Mevcut Bakiye: ") +
                        t::pointNumber(spool_.remainingGrams, 1) + QStringLiteral(" g"));
  balance_->setObjectName(QStringLiteral("weighingBalance"));
  balance_->setStyleSheet(QStringLiteral("color: #616E7C;"));
  bodyLayout()->addWidget(name);
  bodyLayout()->addWidget(balance_);

  PlivanTextField::Options gramsOptions;
  gramsOptions.hint = QStringLiteral("Örn: 850");
  gramsOptions.suffix = QStringLiteral("g");
  gramsOptions.numeric = true;
  // Prefilled with whole grams, so a balance of 120.4 g shows "120". Read back as 120, the box
  // then opens at "-0.4 g" in red, not at zero.
  grams_ = new PlivanTextField(QStringLiteral("Terazideki Kalan Net Gramaj (g)"),
                               t::pointNumber(spool_.remainingGrams, 0), gramsOptions);
  bodyLayout()->addWidget(grams_);

  auto* box = new QFrame;
  box->setObjectName(QStringLiteral("weighingDifferenceBox"));
  box->setStyleSheet(
      QStringLiteral("QFrame#weighingDifferenceBox { background: white; border: 1px solid #E3E7EC; "
                     "border-radius: 10px; }"));
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(14, 10, 14, 10);
  auto* caption = new QLabel(QStringLiteral("Stok Değişimi:"));
  caption->setFont(AppTheme::bodyFont(14, QFont::DemiBold));
  difference_ = new QLabel;
  difference_->setObjectName(QStringLiteral("weighingDifference"));
  difference_->setFont(AppTheme::monoFont(15, QFont::Bold));
  row->addWidget(caption);
  row->addStretch(1);
  row->addWidget(difference_);
  bodyLayout()->addWidget(box);

  PlivanTextField::Options noteOptions;
  noteOptions.hint = QStringLiteral("Örn: Spool tartımı, fire düşümü vb.");
  note_ = new PlivanTextField(QStringLiteral("Düzeltme Nedeni / Açıklama (İsteğe Bağlı)"),
                              QStringLiteral("Terazi tartımı ile hassas düzeltme"), noteOptions);
  bodyLayout()->addWidget(note_);

  addButton(QStringLiteral("İptal"), PlivanButtonType::secondary, QDialog::Rejected);
  PlivanButton* save = addActionButton(
      QStringLiteral("Düzeltmeyi Kaydet"), PlivanButtonType::primary, [this] { this->save(); },
      QStringLiteral("kaydet"));
  save->setDefault(true);
  // Every change counts, typed or set, so the box never shows a stale difference.
  connect(grams_->lineEdit(), &QLineEdit::textChanged, this, &WeighingDialog::refreshDifference);
  // The field got its text before this connection existed, so the box is filled once by hand.
  refreshDifference();
  grams_->lineEdit()->setFocus();
  // Selecting the prefilled value lets the first keystroke replace it.
  grams_->lineEdit()->selectAll();
}

double WeighingDialog::weighedGrams() const {
  // An unreadable entry falls back to the balance, so difference() is 0 and saving hands on the
  // unchanged balance.
  return MoneyUtils::parseDouble(grams_->text(), spool_.remainingGrams);
}

void WeighingDialog::refreshDifference() {
  const double change = difference();
  difference_->setText(spool_texts::differenceText(change));
  // Positive is green, negative red, and exactly zero the plain text colour.
  const QColor color = change > 0 ? AppTheme::success() : change < 0 ? AppTheme::error() : AppTheme::text();
  difference_->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
  // The value is put into the accessible name, so a screen reader speaks the number, not just the
  // caption.
  difference_->setAccessibleName(QStringLiteral("Stok Değişimi: ") + difference_->text());
}

void WeighingDialog::save() {
  // The signal fires before accept() closes the dialog, so receivers can still read its fields.
  emit saved(weighedGrams(), note_->text().trimmed());
  accept();
}

}  // namespace plivan
