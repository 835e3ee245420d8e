/*
 * Turns a session into compact JSON text for the secure store and back again. Parsing never
 * throws: unreadable text, a bad profile or a missing token all come back as an absent session.
 */
#include "core/account/auth_session.h"

#include "base/errors.h"

namespace plivan {

AuthSession AuthSession::copyWith(std::optional<AccountProfile> newProfile,
                                  std::optional<QString> newServerUrl) const {
  AuthSession copy = *this;
  if (newProfile) copy.profile = std::move(*newProfile);
  // An absent argument keeps the current address, so this method can replace the address but never
  // clear it.
  if (newServerUrl) copy.serverUrl = std::move(newServerUrl);
  return copy;
}

QString AuthSession::toJsonText() const {
  nlohmann::ordered_json json;
  json["profile"] = profile.toJson();
  json["session_token"] = sessionToken.toStdString();
  json["saved_at"] = savedAt;
  if (serverUrl) json["server_url"] = serverUrl->toStdString();
  return QString::fromStdString(json.dump());
}

std::optional<AuthSession> AuthSession::fromJsonText(const QString& text) {
  // With exceptions turned off, bad text parses to a discarded value, which is not an object and
  // so returns nullopt on the next line.
  const auto json = nlohmann::json::parse(text.toStdString(), nullptr, false);
  if (!json.is_object()) return std::nullopt;
  const auto profile = json.find("profile");
  const auto token = json.find("session_token");
  if (profile == json.end() || token == json.end() || !token->is_string()) return std::nullopt;
  AuthSession session;
  try {
    session.profile = AccountProfile::fromJson(*profile);
  } catch (const FormatError&) {
    return std::nullopt;
  }
  session.sessionToken = QString::fromStdString(token->get<std::string>());
  // A missing or non-integer saved_at leaves savedAt at 0, and the same rule leaves a bad
  // server_url absent.
  if (const auto saved = json.find("saved_at"); saved != json.end() && saved->is_number_integer()) {
    session.savedAt = saved->get<qint64>();
  }
  if (const auto url = json.find("server_url"); url != json.end() && url->is_string()) {
    session.serverUrl = QString::fromStdString(url->get<std::string>());
  }
  return session;
}

}  // namespace plivan
