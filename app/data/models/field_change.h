#pragma once

#include <optional>

namespace plivan {

// copyWith helpers: a given change replaces the field, an absent one keeps it.
template <typename T>
void applyChange(T& field, const std::optional<T>& change) {
  if (change) field = *change;
}
template <typename T>
void applyChange(std::optional<T>& field, const std::optional<T>& change) {
  if (change) field = change;
}

}  // namespace plivan
