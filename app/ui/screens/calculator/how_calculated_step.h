#pragma once

#include <QString>

namespace plivan {

// One tile of the explanation: the engine step with the figures that went in and the amount
// that came out.
struct HowCalculatedStep {
  int number = 0;
  QString title;
  QString amount;
  QString formula;
  QString note;  // empty: no note
};

}  // namespace plivan
