#pragma once

#include "base/money/decimal.h"

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>
#include <vector>

namespace plivan {

// Kind of source a record was read from.
enum class SlicerFormat {
  unknown,
  prusaGcode,
  bambuOrcaGcode,
  curaGcode,
  prusaBgcode,
  bambu3mf,
  flashprintGx,
  stl
};

// How the weight of a record was obtained.
enum class PrintDataSourceLabel { slicerEstimate, calculatedFromLength, roughEstimate, none };

// How far the reader of a format is trusted.
enum class SlicerVerificationLevel { realSampleVerified, specBasedUnverified, notSupported };

QString slicerFormatName(SlicerFormat format);
QString printDataSourceLabelName(PrintDataSourceLabel label);
QString printDataSourceLabelText(PrintDataSourceLabel label);
QString slicerVerificationLevelName(SlicerVerificationLevel level);
QString slicerVerificationLevelText(SlicerVerificationLevel level);

// The normalised, immutable result of reading any slicer or model file.
class ImportedPrintData {
 public:
  struct Fields {
    QString fileName;
    SlicerFormat format = SlicerFormat::unknown;
    std::optional<QString> slicerName;
    PrintDataSourceLabel sourceLabel = PrintDataSourceLabel::none;
    SlicerVerificationLevel verificationLevel = SlicerVerificationLevel::specBasedUnverified;
    Decimal totalWeightGrams;
    std::vector<Decimal> filamentWeights;
    std::optional<Decimal> duration;  // hours
    std::optional<long long> estimatedSeconds;
    QStringList warnings;
    nlohmann::ordered_json rawMetadata = nlohmann::ordered_json::object();
  };

  // The fields that copyWith may replace; an unset member keeps the current value.
  struct Changes {
    std::optional<SlicerFormat> format = std::nullopt;
    std::optional<std::optional<QString>> slicerName = std::nullopt;
    std::optional<Decimal> totalWeightGrams = std::nullopt;
    std::optional<std::vector<Decimal>> filamentWeights = std::nullopt;
    std::optional<nlohmann::ordered_json> rawMetadata = std::nullopt;
  };

  ImportedPrintData() = default;  // needed by awaiting helpers; equal to a record of default Fields
  explicit ImportedPrintData(Fields fields);

  // The failure record: nothing read, the message as the only warning.
  static ImportedPrintData empty(const QString& fileName, const QString& message,
                                 SlicerFormat format = SlicerFormat::unknown,
                                 std::optional<QString> slicerName = std::nullopt);

  ImportedPrintData copyWith(const Changes& changes) const;

  const QString& fileName() const { return f_.fileName; }
  SlicerFormat format() const { return f_.format; }
  const std::optional<QString>& slicerName() const { return f_.slicerName; }
  PrintDataSourceLabel sourceLabel() const { return f_.sourceLabel; }
  SlicerVerificationLevel verificationLevel() const { return f_.verificationLevel; }
  const Decimal& totalWeightGrams() const { return f_.totalWeightGrams; }
  const std::vector<Decimal>& filamentWeights() const { return f_.filamentWeights; }
  const std::optional<Decimal>& duration() const { return f_.duration; }
  const std::optional<long long>& estimatedSeconds() const { return f_.estimatedSeconds; }
  const QStringList& warnings() const { return f_.warnings; }
  const nlohmann::ordered_json& rawMetadata() const { return f_.rawMetadata; }

  bool hasWeight() const { return f_.totalWeightGrams.sign() > 0; }
  bool hasDuration() const { return f_.duration.has_value() && f_.duration->sign() > 0; }
  bool isMultiFilament() const { return f_.filamentWeights.size() > 1; }

 private:
  Fields f_;
};

}  // namespace plivan
