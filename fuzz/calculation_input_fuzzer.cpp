// Arbitrary JSON handed to `plivan-cli calc`: reading and pricing must either succeed or fail
// with a PlivanError, never crash, hang or leak.
#include "base/errors.h"
#include "core/calculation/calculation_engine.h"
#include "core/calculation/calculation_input_json.h"
#include "core/calculation/calculation_snapshots.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto json = nlohmann::ordered_json::parse(data, data + size, nullptr, false);
  if (json.is_discarded()) return 0;
  try {
    const auto result = plivan::CalculationEngine::calculate(plivan::CalculationInputJson::fromJson(json));
    (void)plivan::CalculationSnapshots::resultSnapshotText(result);
  } catch (const plivan::PlivanError&) {
  }
  return 0;
}
