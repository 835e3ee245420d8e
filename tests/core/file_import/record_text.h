#pragma once

#include "core/file_import/models/imported_print_data.h"

#include <QStringList>

#include <string>
#include <utility>
#include <vector>

namespace plivan::test {

// The record's numbers as short texts, so one expectation can state them all.
inline std::string weightsText(const ImportedPrintData& r) {
  std::string text;
  for (const Decimal& w : r.filamentWeights()) text += (text.empty() ? "" : ",") + w.toStdString();
  return text;
}

inline std::string durationText(const ImportedPrintData& r) {
  return r.duration() ? r.duration()->toStdString() : "-";
}

inline long long secondsOf(const ImportedPrintData& r) {
  return r.estimatedSeconds().value_or(-1);
}

// A message in a table of cases, written as UTF-8 text or as a QString.
struct Text {
  Text(const char* text) : value(QString::fromUtf8(text)) {}  // NOLINT: tables read better without casts
  Text(QString text) : value(std::move(text)) {}              // NOLINT
  QString value;
};
using Texts = std::vector<Text>;

inline QStringList texts(const Texts& list) {
  QStringList out;
  for (const Text& t : list) out << t.value;
  return out;
}

}  // namespace plivan::test
