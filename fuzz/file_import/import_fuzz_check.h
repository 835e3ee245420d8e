#pragma once

#include "core/file_import/models/imported_print_data.h"

#include <cstdlib>

namespace plivan::fuzz {

// What every record must hold whatever the input: no negative grams, weights listed only above 0,
// a time with its seconds, and at least one warning when nothing was read.
inline void checkRecord(const ImportedPrintData& r) {
  if (r.totalWeightGrams().sign() < 0) std::abort();
  for (const Decimal& w : r.filamentWeights()) {
    if (w.sign() <= 0) std::abort();
  }
  if (r.duration().has_value() != r.estimatedSeconds().has_value()) std::abort();
  if (r.estimatedSeconds() && *r.estimatedSeconds() < 0) std::abort();
  if (!r.hasWeight() && !r.duration() && r.warnings().isEmpty()) std::abort();
  (void)r.rawMetadata().dump();
}

}  // namespace plivan::fuzz
