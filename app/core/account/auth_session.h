#pragma once

#include "core/account/account_profile.h"

#include <QString>

#include <optional>

namespace plivan {

// The account session kept in the secure key store.
struct AuthSession {
  AccountProfile profile;
  QString sessionToken;
  qint64 savedAt = 0;  // ms since the epoch
  std::optional<QString> serverUrl;

  AuthSession copyWith(std::optional<AccountProfile> newProfile,
                       std::optional<QString> newServerUrl = {}) const;
  QString toJsonText() const;
  // Absent when the text is not a readable session.
  static std::optional<AuthSession> fromJsonText(const QString& text);
  bool operator==(const AuthSession&) const = default;
};

}  // namespace plivan
