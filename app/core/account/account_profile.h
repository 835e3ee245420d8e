#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace plivan {

// The signed-in account as the device keeps it inside the session.
struct AccountProfile {
  QString hesapId;
  QString eposta;  // trimmed, lower case
  QString kasaId;
  bool epostaDogrulandi = false;
  bool anahtarEmanetiVar = false;

  AccountProfile copyWith(std::optional<bool> epostaDogrulandi, std::optional<bool> anahtarEmanetiVar) const;
  nlohmann::ordered_json toJson() const;
  // Throws FormatError when a text field is missing or of another kind.
  static AccountProfile fromJson(const nlohmann::json& json);
  bool operator==(const AccountProfile&) const = default;
};

}  // namespace plivan
