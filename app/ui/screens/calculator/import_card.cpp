/*
 * Shows one of two panels for file import: a pending slicer record with its figures and
 * Apply/Cancel buttons, or a single line naming the file the current values came from. The
 * constructor builds both panels once and then calls sync. sync reads the controller's
 * pendingImport and importSource on each call, chooses which panel is visible and refills the
 * labels. The buttons and the infill field only forward to the controller, so the card changes
 * only on a later sync. The static text helpers turn a record into the strings sync shows.
 */
#include "ui/screens/calculator/import_card.h"

#include "base/money/money_utils.h"
#include "ui/screens/calculator/calculator_controller.h"
#include "ui/screens/calculator/field_options.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/plivan_button.h"
#include "ui/widgets/plivan_icon.h"
#include "ui/widgets/plivan_text_field.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace plivan {

namespace {

// Default font is bodyFont(13). Word wrap is on. The object name is taken from the C string as
// UTF-8.
QLabel* text(const char* name, const QFont& font = AppTheme::bodyFont(13)) {
  auto* label = new QLabel;
  label->setObjectName(QString::fromUtf8(name));
  label->setFont(font);
  label->setWordWrap(true);
  return label;
}

// Starts from text() and then turns wrapping off. The Maximum horizontal policy lets the pill
// shrink to its text instead of stretching across the row.
QLabel* badge(const char* name) {
  auto* label = text(name, AppTheme::bodyFont(11, QFont::DemiBold));
  label->setWordWrap(false);
  label->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
  label->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 9px; padding: 2px 8px;")
                           .arg(AppTheme::primarySoft().name(), AppTheme::primaryDark().name()));
  return label;
}

// A label with no object name and the muted text colour, used for fixed explanatory text that sync
// never rewrites.
QLabel* muted(const QString& content) {
  auto* label = new QLabel(content);
  label->setWordWrap(true);
  label->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::textMuted().name()));
  return label;
}

// Returns 0.0 when the key is absent or holds a non-number, so a missing value adds nothing to a
// sum and does not fail.
double metadataNumber(const ImportedPrintData& record, const char* key) {
  const auto& metadata = record.rawMetadata();
  const auto it = metadata.find(key);
  return it != metadata.end() && it->is_number() ? it->get<double>() : 0.0;
}

}  // namespace

// weightText and the weight title in sync both use this, so the "~" figure and the "(Tahmini)"
// title always appear together.
bool ImportCard::isApproximate(const ImportedPrintData& record) {
  return record.format() == SlicerFormat::flashprintGx ||
         record.sourceLabel() == PrintDataSourceLabel::calculatedFromLength;
}

QString ImportCard::weightText(const ImportedPrintData& record) {
  // Example: a two-filament record of 10.50 g and 2.25 g gives the total "12,75 g" followed by "
  // (10,50 + 2,25 g)". The per-filament part is added only when isMultiFilament() is true.
  QString figure = MoneyUtils::formatNumber(record.totalWeightGrams(), 2) + QStringLiteral(" g");
  if (record.isMultiFilament()) {
    QStringList parts;
    for (const Decimal& weight : record.filamentWeights()) parts << MoneyUtils::formatNumber(weight, 2);
    figure += QStringLiteral(" (") + parts.join(QStringLiteral(" + ")) + QStringLiteral(" g)");
  }
  // The approximate marks go around the whole figure, so a multi-filament estimate shows "~ ",
  // then the total and its breakdown, then " (yaklaşık)".
  return isApproximate(record) ? QStringLiteral("~ ") + figure + QStringLiteral(" (yaklaşık)") : figure;
}

QString ImportCard::durationText(const ImportedPrintData& record) {
  // When there is no duration, an STL file gets a message telling the user to enter the time from
  // the slicer; every other format gets the generic "Belirtilmedi".
  if (!record.hasDuration()) {
    return record.format() == SlicerFormat::stl ? QStringLiteral("Süre yok (Dilimleyiciden girilmelidir)")
                                                : QStringLiteral("Belirtilmedi");
  }
  // Uses estimatedSeconds when present; otherwise converts duration() hours to seconds, truncating
  // at the cast. Example: 1.5 h with no seconds gives 5400.
  const long long seconds =
      record.estimatedSeconds().value_or(static_cast<long long>(record.duration()->toDouble() * 3600));
  // The hours figure always comes from duration(); seconds only feed the hour/minute split.
  // Example: 5430 s gives 1 sa and 5430 % 3600 = 1830, 1830 / 60 = 30 dk, and the leftover 30 s is
  // dropped.
  return QStringLiteral("%1 saat (%2 sa %3 dk)")
      .arg(MoneyUtils::formatNumber(*record.duration(), 2))
      .arg(seconds / 3600)
      .arg(seconds % 3600 / 60);
}

QString ImportCard::lengthText(const ImportedPrintData& record) {
  // Adds the lengths of both filament slots from the raw metadata. A slot that is absent counts as
  // 0, so a single-filament file is just slot 1. Example: 4500 + 0 mm gives "4,50 m (4500 mm)".
  const double millimetres =
      metadataNumber(record, "filamentLengthMm1") + metadataNumber(record, "filamentLengthMm2");
  return QStringLiteral("%1 m (%2 mm)")
      .arg(MoneyUtils::formatNumber(millimetres / 1000, 2), MoneyUtils::formatNumber(millimetres, 0));
}

QString ImportCard::sourceLine(const ImportSource& source) {
  // An empty sourceType falls back to "Dilimleyici", and an empty verificationText falls back to
  // "Doğrulandı".
  return QStringLiteral("Aktarılan dosya: %1 (%2) • %3 • Değerler elle düzenlenebilir.")
      .arg(source.fileName, source.sourceType.isEmpty() ? QStringLiteral("Dilimleyici") : source.sourceType,
           source.verificationText.isEmpty() ? QStringLiteral("Doğrulandı") : source.verificationText);
}

// The base card gets an empty title and icon. The pending panel goes above the source row.
ImportCard::ImportCard(CalculatorController& controller, QWidget* parent)
    : PlivanCard({}, {}, {}, parent), controller_(controller) {
  setObjectName(QStringLiteral("importCard"));
  // Both panels must exist before sync(), because sync writes into their labels and toggles their
  // visibility.
  pending_ = buildPending();
  addContent(pending_);
  sourceRow_ = buildSource();
  addContent(sourceRow_);
  sync();
}

// Builds the header, the badges, the figures, the .gx and STL boxes, the warning and the actions.
// Labels stay empty here; sync fills them.
QWidget* ImportCard::buildPending() {
  auto* box = new QWidget;
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(10);
  auto* header = new QHBoxLayout;
  header->setSpacing(10);
  header->addWidget(new PlivanIcon(QStringLiteral("ice-aktar"), 22, AppTheme::primary()));
  auto* names = new QVBoxLayout;
  names->setSpacing(2);
  fileName_ = text("importFileName", AppTheme::titleFont(15));
  slicer_ = text("importSlicer");
  slicer_->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::textMuted().name()));
  names->addWidget(fileName_);
  names->addWidget(slicer_);
  header->addLayout(names, 1);
  layout->addLayout(header);
  auto* badges = new QHBoxLayout;
  verification_ = badge("verificationBadge");
  sourceLabel_ = badge("sourceBadge");
  badges->addWidget(verification_);
  badges->addWidget(sourceLabel_);
  badges->addStretch(1);
  layout->addLayout(badges);

  // Titles sit on row 0 and values on row 1, with weight in column 0 and duration in column 1.
  auto* figures = new QGridLayout;
  figures->setHorizontalSpacing(16);
  weightTitle_ = text("weightTitle");
  weightTitle_->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::textMuted().name()));
  weight_ = text("importWeight", AppTheme::titleFont(16));
  auto* timeTitle = muted(QStringLiteral("Baskı Süresi"));
  duration_ = text("importDuration", AppTheme::titleFont(16));
  figures->addWidget(weightTitle_, 0, 0);
  figures->addWidget(weight_, 1, 0);
  figures->addWidget(timeTitle, 0, 1);
  figures->addWidget(duration_, 1, 1);
  layout->addLayout(figures);

  // sync shows this box only for FlashPrint .gx records. The note states the diameter and density
  // assumed when weight is derived from length.
  gxBox_ = new QWidget;
  auto* gx = new QVBoxLayout(gxBox_);
  gx->setContentsMargins(0, 0, 0, 0);
  auto* lengthRow = new QHBoxLayout;
  lengthRow->addWidget(new QLabel(QStringLiteral("Dosyadan Okunan Filament Uzunluğu:")));
  length_ = text("importLength", AppTheme::bodyFont(13, QFont::DemiBold));
  lengthRow->addWidget(length_, 1);
  gx->addLayout(lengthRow);
  gx->addWidget(muted(QStringLiteral(
      "Gramaj, dosyadaki uzunluktan hesaplanan tahmindir (~ yaklaşık; Çap: 1.75 mm, Yoğunluk: 1.24 g/cm³ PLA "
      "varsayımı). Gerçek filamentinize göre gramajı uyguladıktan sonra dilediğiniz gibi "
      "düzenleyebilirsiniz.")));
  layout->addWidget(gxBox_);

  // sync shows this box only for STL records.
  stlBox_ = new QWidget;
  auto* stl = new QHBoxLayout(stlBox_);
  stl->setContentsMargins(0, 0, 0, 0);
  stl->addWidget(new QLabel(QStringLiteral("Doluluk Oranı:")));
  infill_ = new PlivanTextField({}, {}, field_options::numeric(QStringLiteral("%")));
  infill_->setObjectName(QStringLiteral("infillField"));
  infill_->setFixedWidth(110);
  infill_->lineEdit()->setAccessibleName(QStringLiteral("Doluluk Oranı"));
  stl->addWidget(infill_);
  stl->addWidget(muted(QStringLiteral("Doluluk değiştikçe gram canlı güncellenir.")), 1);
  layout->addWidget(stlBox_);
  // Each edit goes straight to the controller's stlInfill field; the card itself keeps no infill
  // value.
  connect(infill_, &PlivanTextField::changed, this,
          [this](const QString& value) { controller_.setText(CalculatorField::stlInfill, value); });

  // The warning colours are fixed, except the border, which uses the theme warning colour.
  warning_ = text("importWarning");
  warning_->setStyleSheet(QStringLiteral("background: #FEF3C7; color: #92400E; border: 1px solid %1; "
                                         "border-radius: 8px; padding: 8px;")
                              .arg(AppTheme::warning().name()));
  layout->addWidget(warning_);

  auto* actions = new QHBoxLayout;
  actions->addStretch(1);
  cancel_ = new PlivanButton(QStringLiteral("Vazgeç"), PlivanButtonType::secondary);
  cancel_->setObjectName(QStringLiteral("cancelImportButton"));
  // Neither button hides the card. The panel changes only when sync runs after the controller's
  // state changes.
  cancel_->setAction([this] { controller_.dropPendingImport(); });
  apply_ = new PlivanButton(QStringLiteral("Uygula"), PlivanButtonType::primary, QStringLiteral("onay"));
  apply_->setObjectName(QStringLiteral("applyImportButton"));
  apply_->setAction([this] { controller_.applyPendingImport(); });
  actions->addWidget(cancel_);
  actions->addWidget(apply_);
  layout->addLayout(actions);
  return box;
}

// The row after an import has been applied: a check icon, the sourceLine text and a close button
// that asks the controller to forget the source.
QWidget* ImportCard::buildSource() {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new PlivanIcon(QStringLiteral("onay"), 18, AppTheme::success()));
  source_ = text("importSourceLine");
  layout->addWidget(source_, 1);
  forget_ = new QToolButton;
  forget_->setObjectName(QStringLiteral("forgetSourceButton"));
  forget_->setIcon(PlivanIcon::icon(QStringLiteral("kapat"), 16, AppTheme::textMuted()));
  forget_->setToolTip(QStringLiteral("Kapat"));
  // The button shows only an icon, so it reuses the tooltip text as its accessible name.
  forget_->setAccessibleName(forget_->toolTip());
  forget_->setAutoRaise(true);
  connect(forget_, &QToolButton::clicked, this, [this] { controller_.forgetImportSource(); });
  layout->addWidget(forget_);
  return row;
}

// There are three states. With a pending record, only the pending panel shows. With no record but
// a source, only the source row shows. With neither, the whole card is hidden. When both exist,
// the pending record wins, but the source text is still refreshed.
void ImportCard::sync() {
  const auto& record = controller_.pendingImport();
  const auto& source = controller_.importSource();
  pending_->setVisible(record.has_value());
  sourceRow_->setVisible(!record && source);
  setVisible(record || source);
  if (source) source_->setText(sourceLine(*source));
  // Without a record, the pending labels keep their old text; the panel is hidden, so this is not
  // seen.
  if (!record) return;
  fileName_->setText(record->fileName());
  // When the file names no slicer, the format name in upper case is shown instead.
  slicer_->setText(record->slicerName().value_or(slicerFormatName(record->format()).toUpper()));
  verification_->setText(slicerVerificationLevelText(record->verificationLevel()));
  sourceLabel_->setText(printDataSourceLabelText(record->sourceLabel()));
  weightTitle_->setText(isApproximate(*record) ? QStringLiteral("Toplam Filament (Tahmini)")
                                               : QStringLiteral("Toplam Filament"));
  weight_->setText(weightText(*record));
  duration_->setText(durationText(*record));
  // An empty style sheet drops the warning colour once a record with a duration replaces one
  // without.
  duration_->setStyleSheet(
      record->hasDuration() ? QString() : QStringLiteral("color: %1;").arg(AppTheme::warning().name()));
  gxBox_->setVisible(record->format() == SlicerFormat::flashprintGx);
  // The length text is filled for every record, even when the .gx box that holds it is hidden.
  length_->setText(lengthText(*record));
  const bool stl = record->format() == SlicerFormat::stl;
  stlBox_->setVisible(stl);
  // The field is written only when it differs from the controller's text, so an unchanged value is
  // not reassigned while the user is editing.
  if (stl && infill_->text() != controller_.text(CalculatorField::stlInfill)) {
    infill_->setText(controller_.text(CalculatorField::stlInfill));
  }
  warning_->setVisible(!record->warnings().isEmpty());
  // Only the first warning is shown; any others are not displayed.
  if (!record->warnings().isEmpty()) warning_->setText(record->warnings().front());
}

}  // namespace plivan
