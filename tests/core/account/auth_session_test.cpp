/*
 * Round-trip tests for AuthSession's stored JSON text. toJsonText must write the keys in a fixed
 * order, with the profile nested first, and fromJsonText must read that text back into an equal
 * value. Malformed or incomplete text must come back as std::nullopt rather than as a partly
 * filled session.
 */
#include "core/account/auth_session.h"

#include <gtest/gtest.h>

namespace plivan {
namespace {

// Turns a UTF-8 literal into a QString for the comparisons below.
QString q(const char* text) {
  return QString::fromUtf8(text);
}

TEST(AuthSessionTest, StoredFormKeepsKeyOrderAndReadsBack) {
  const AuthSession session{{q("hesap_1"), q("usta@atolye.com"), q("kasa_ab"), true, false},
                            q("tok"),
                            1700000000123,
                            q("https://api.plivan.app")};
  const QString text = session.toJsonText();
  EXPECT_EQ(text, q(R"({"profile":{"hesap_id":"hesap_1","eposta":"usta@atolye.com","kasa_id":"kasa_ab",)"
                    R"("eposta_dogrulandi":true,"anahtar_emaneti_var":false},"session_token":"tok",)"
                    R"("saved_at":1700000000123,"server_url":"https://api.plivan.app"})"));
  EXPECT_EQ(AuthSession::fromJsonText(text), session);

  AuthSession withoutUrl = session;
  // Resetting serverUrl must drop the key entirely rather than write a null, and the text must
  // still read back equal.
  withoutUrl.serverUrl.reset();
  EXPECT_FALSE(withoutUrl.toJsonText().contains(q("server_url")));
  EXPECT_EQ(AuthSession::fromJsonText(withoutUrl.toJsonText()), withoutUrl);

  // The profile copy gets std::nullopt first and true second; the test expects anahtarEmanetiVar
  // to become true and epostaDogrulandi to stay true as before, while the session copy replaces
  // serverUrl.
  const auto changed = session.copyWith(session.profile.copyWith(std::nullopt, true), q("https://x"));
  EXPECT_TRUE(changed.profile.anahtarEmanetiVar);
  EXPECT_TRUE(changed.profile.epostaDogrulandi);
  EXPECT_EQ(changed.serverUrl, q("https://x"));
}

TEST(AuthSessionTest, MissingOptionalFieldsAndUnreadableText) {
  // Only the three profile strings and session_token are present; the test expects both flags
  // false, savedAt 0 and serverUrl absent.
  const auto minimal = AuthSession::fromJsonText(
      q(R"({"profile":{"hesap_id":"h","eposta":"e","kasa_id":"k"},"session_token":"t"})"));
  ASSERT_TRUE(minimal.has_value());
  EXPECT_FALSE(minimal->profile.epostaDogrulandi);
  EXPECT_FALSE(minimal->profile.anahtarEmanetiVar);
  EXPECT_EQ(minimal->savedAt, 0);
  EXPECT_EQ(minimal->serverUrl, std::nullopt);
  // Each of these must be refused: empty text, broken JSON, a top-level array, no profile, a
  // profile without kasa_id, and a session_token that is not a string.
  for (const char* bad : {"", "{bozuk", "[]", R"({"session_token":"t"})",
                          R"({"profile":{"hesap_id":"h","eposta":"e"},"session_token":"t"})",
                          R"({"profile":{"hesap_id":"h","eposta":"e","kasa_id":"k"},"session_token":5})"}) {
    EXPECT_EQ(AuthSession::fromJsonText(q(bad)), std::nullopt) << bad;
  }
}

}  // namespace
}  // namespace plivan
