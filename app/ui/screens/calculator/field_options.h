#pragma once

#include "ui/widgets/plivan_text_field.h"

#include <QString>

namespace plivan::field_options {

// A numeric box ([0-9.,] only) with an optional unit, hint and help line.
inline PlivanTextField::Options numeric(const QString& suffix = {}, const QString& hint = {},
                                        const QString& help = {}) {
  PlivanTextField::Options options;
  options.suffix = suffix;
  options.hint = hint;
  options.help = help;
  options.numeric = true;
  return options;
}

inline PlivanTextField::Options withHint(const QString& hint) {
  PlivanTextField::Options options;
  options.hint = hint;
  return options;
}

}  // namespace plivan::field_options
