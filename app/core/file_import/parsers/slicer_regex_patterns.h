/*
 * Declares shared compiled patterns in four groups: slicer header lines that identify the slicer,
 * estimated print time lines, filament weight or length lines, and the day, hour, minute, second
 * and colon parts of a duration text.
 */
#pragma once

#include "core/file_import/models/imported_print_data.h"

#include <QRegularExpression>
#include <QString>

#include <vector>

namespace plivan {

// The fixed comment-line patterns of the slicers we read. Compiled once per process.
class SlicerRegexPatterns {
 public:
  // Ties one header pattern to the slicer name and format that a match assigns.
  struct SlicerHeader {
    // Not owned; it refers to a pattern held elsewhere, so it must outlive the list.
    const QRegularExpression* pattern;
    QString slicerName;
    SlicerFormat format;
  };

  static const QRegularExpression& prusaHeader();
  static const QRegularExpression& superSlicerHeader();
  static const QRegularExpression& orcaSlicerHeader();
  static const QRegularExpression& qidiHeader();
  static const QRegularExpression& elegooHeader();
  static const QRegularExpression& anycubicHeader();
  static const QRegularExpression& snapmakerHeader();
  static const QRegularExpression& flashprintHeader();
  static const QRegularExpression& crealityPrintHeader();
  static const QRegularExpression& bambuStudioHeader();
  static const QRegularExpression& curaHeader();
  // The headers in the order in which they are tried, with what each one sets.
  static const std::vector<SlicerHeader>& slicerHeaders();

  // Patterns for the lines that carry the total estimated print time.
  static const QRegularExpression& prusaEstimatedTimeNormal();
  static const QRegularExpression& bambuTotalEstimatedTime();
  static const QRegularExpression& curaTimeSeconds();
  static const QRegularExpression& prusaEstimatedTimeFallback();

  // Patterns for the lines that carry filament use as grams, or as a length in the last pattern.
  static const QRegularExpression& prusaTotalFilamentGrams();
  static const QRegularExpression& prusaFilamentUsedGrams();
  static const QRegularExpression& bambuTotalWeightGrams();
  static const QRegularExpression& curaFilamentUsedLength();

  // Patterns for the separate unit parts of a duration text, and for its colon-separated form.
  static const QRegularExpression& durationDays();
  static const QRegularExpression& durationHours();
  static const QRegularExpression& durationMinutes();
  static const QRegularExpression& durationSeconds();
  static const QRegularExpression& durationColonFormat();
};

}  // namespace plivan
