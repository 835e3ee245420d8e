/*
 * Turns the record enums into stable identifier names and Turkish display texts, and builds
 * records. empty() gives a failure record from a file name and a message, and copyWith() gives a
 * modified copy. Each record owns its Fields by value and has no setters, so a change always
 * produces a new record and never alters one already handed out.
 */
#include "core/file_import/models/imported_print_data.h"

#include <utility>

namespace plivan {

// Returns the enumerator's own spelling, for storage or logs. The return after the switch covers a
// value outside the listed enumerators, which the switch does not catch.
QString slicerFormatName(SlicerFormat format) {
  switch (format) {
    case SlicerFormat::unknown:
      return QStringLiteral("unknown");
    case SlicerFormat::prusaGcode:
      return QStringLiteral("prusaGcode");
    case SlicerFormat::bambuOrcaGcode:
      return QStringLiteral("bambuOrcaGcode");
    case SlicerFormat::curaGcode:
      return QStringLiteral("curaGcode");
    case SlicerFormat::prusaBgcode:
      return QStringLiteral("prusaBgcode");
    case SlicerFormat::bambu3mf:
      return QStringLiteral("bambu3mf");
    case SlicerFormat::flashprintGx:
      return QStringLiteral("flashprintGx");
    case SlicerFormat::stl:
      return QStringLiteral("stl");
  }
  return QStringLiteral("unknown");
}

QString printDataSourceLabelName(PrintDataSourceLabel label) {
  switch (label) {
    case PrintDataSourceLabel::slicerEstimate:
      return QStringLiteral("slicerEstimate");
    case PrintDataSourceLabel::calculatedFromLength:
      return QStringLiteral("calculatedFromLength");
    case PrintDataSourceLabel::roughEstimate:
      return QStringLiteral("roughEstimate");
    case PrintDataSourceLabel::none:
      return QStringLiteral("none");
  }
  return QStringLiteral("none");
}

// Gives the user-facing Turkish label for each source kind. An out-of-range value falls back to
// the same text as none.
QString printDataSourceLabelText(PrintDataSourceLabel label) {
  switch (label) {
    case PrintDataSourceLabel::slicerEstimate:
      return QStringLiteral("Dilimleyici tahmini");
    case PrintDataSourceLabel::calculatedFromLength:
      return QStringLiteral("Uzunluktan hesaplandı");
    case PrintDataSourceLabel::roughEstimate:
      return QStringLiteral("Kaba tahmin");
    case PrintDataSourceLabel::none:
      return QStringLiteral("Belirtilmedi");
  }
  return QStringLiteral("Belirtilmedi");
}

QString slicerVerificationLevelName(SlicerVerificationLevel level) {
  switch (level) {
    case SlicerVerificationLevel::realSampleVerified:
      return QStringLiteral("realSampleVerified");
    case SlicerVerificationLevel::specBasedUnverified:
      return QStringLiteral("specBasedUnverified");
    case SlicerVerificationLevel::notSupported:
      return QStringLiteral("notSupported");
  }
  return QStringLiteral("notSupported");
}

// Gives the user-facing Turkish text for each trust level. An out-of-range value falls back to the
// notSupported text.
QString slicerVerificationLevelText(SlicerVerificationLevel level) {
  switch (level) {
    case SlicerVerificationLevel::realSampleVerified:
      return QStringLiteral("Gerçek dosyayla doğrulandı");
    case SlicerVerificationLevel::specBasedUnverified:
      return QStringLiteral("Belgeye dayalı, gerçek dosyayla test edilmedi");
    case SlicerVerificationLevel::notSupported:
      return QStringLiteral("Desteklenmiyor");
  }
  return QStringLiteral("Desteklenmiyor");
}

ImportedPrintData::ImportedPrintData(Fields fields) : f_(std::move(fields)) {}

// No weight, duration or filament list is set, and the source label is none. The caller therefore
// gets the message as the only content. Format and slicer name are still kept, so the failure
// shows which reader produced it.
ImportedPrintData ImportedPrintData::empty(const QString& fileName, const QString& message,
                                           SlicerFormat format, std::optional<QString> slicerName) {
  Fields fields;
  fields.fileName = fileName;
  fields.format = format;
  fields.slicerName = std::move(slicerName);
  fields.sourceLabel = PrintDataSourceLabel::none;
  fields.verificationLevel = SlicerVerificationLevel::specBasedUnverified;
  fields.warnings = QStringList{message};
  return ImportedPrintData(std::move(fields));
}

// Starts from a full copy, so the source label, verification level, duration, seconds and warnings
// always carry over. Only members set in changes are replaced. slicerName is doubly optional:
// setting it to an empty std::optional<QString> clears the name, while leaving it unset keeps the
// old one.
ImportedPrintData ImportedPrintData::copyWith(const Changes& changes) const {
  Fields fields = f_;
  if (changes.format) fields.format = *changes.format;
  if (changes.slicerName) fields.slicerName = *changes.slicerName;
  if (changes.totalWeightGrams) fields.totalWeightGrams = *changes.totalWeightGrams;
  if (changes.filamentWeights) fields.filamentWeights = *changes.filamentWeights;
  if (changes.rawMetadata) fields.rawMetadata = *changes.rawMetadata;
  return ImportedPrintData(std::move(fields));
}

}  // namespace plivan
