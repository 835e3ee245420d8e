/*
 * Tests AccountRequestReader, which parses a request body and returns normalised field values.
 * Each typed reader returns an empty string or nullopt when a value is malformed or of the wrong
 * type, and also marks the whole reader as not ok(). The tests build bodies with nlohmann::json,
 * read them through the typed accessors, and check both the returned value and ok().
 */
#include "server/account/account_request_reader.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace plivan::server {
namespace {

// This expects the body to parse and hands back the reader, so the field tests below need not
// repeat that check.
AccountRequestReader reader(const nlohmann::json& body) {
  auto parsed = AccountRequestReader::parse(body.dump());
  EXPECT_TRUE(parsed.has_value());
  return *parsed;
}

// A body that is empty or only whitespace counts as a request, just like "{}". Arrays, bare
// strings, null, truncated objects and trailing text after an object are all refused.
TEST(AccountRequestReaderTest, OnlyAnEmptyBodyOrAnObjectIsARequest) {
  EXPECT_TRUE(AccountRequestReader::parse("").has_value());
  EXPECT_TRUE(AccountRequestReader::parse(" \r\n").has_value());
  EXPECT_TRUE(AccountRequestReader::parse("{}").has_value());
  for (const char* body : {"[]", "\"eposta\"", "{", "null", "{\"a\":1}x"}) {
    EXPECT_FALSE(AccountRequestReader::parse(body).has_value()) << body;
  }
}

TEST(AccountRequestReaderTest, AddressesAreTrimmedLoweredAndKeptFreeOfHeaderCharacters) {
  struct Case {
    nlohmann::json given;
    std::string expected;  // empty: refused
  };
  // The local part is accepted at 64 characters and refused at 65. Non-string values and anything
  // with spaces, angle brackets, CR/LF, doubled at-signs or empty domain labels are refused. The
  // expected value is empty for every refused case.
  const Case cases[] = {
      {" Usta@Atolye.COM.tr\t", "usta@atolye.com.tr"},
      {"a.b+etiket@alt.atolye.tr", "a.b+etiket@alt.atolye.tr"},
      {"usta@atolye", ""},
      {"@atolye.com", ""},
      {"usta@@atolye.com", ""},
      {"us ta@atolye.com", ""},
      {"usta@atolye.com\r\nBcc: a@b.c", ""},
      {"Usta <usta@atolye.com>", ""},
      {"usta@.atolye.com", ""},
      {"usta@atolye..com", ""},
      {"usta@atolye.com.", ""},
      {std::string(65, 'u') + "@atolye.com", ""},
      {std::string(64, 'u') + "@atolye.com", std::string(64, 'u') + "@atolye.com"},
      {42, ""},
      {nullptr, ""},
  };
  for (const Case& c : cases) {
    AccountRequestReader in = reader(nlohmann::json{{"eposta", c.given}});
    const std::string email = in.email("eposta");
    EXPECT_EQ(email, c.expected) << c.given.dump();
    // A refused address both reads as empty and turns ok() false, so callers can read all fields
    // first and check ok() once.
    EXPECT_EQ(in.ok(), !c.expected.empty()) << c.given.dump();
  }
}

TEST(AccountRequestReaderTest, KeysAndIdentifiersHaveTheClientsExactForms) {
  AccountRequestReader in = reader(nlohmann::json{
      {"gizli", std::string(64, 'f')},
      {"kasa", " kasa_0123456789abcdef0123456789abcdef "},
      {"anahtar", "QUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUE="},
      {"sarili", R"({"v":1,"iv":"x","ct":"y","mac":"z"})"},
      {"onay", true},
  });
  EXPECT_EQ(in.hex64("gizli"), std::string(64, 'f'));
  // Surrounding spaces are trimmed from the vault identifier as well. The "kasa_" prefix is
  // followed by exactly 32 lower-case hex characters.
  EXPECT_EQ(in.vaultId("kasa"), "kasa_0123456789abcdef0123456789abcdef");
  EXPECT_EQ(in.escrowKey("anahtar"), "QUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUE=");
  EXPECT_EQ(in.wrappedKey("sarili"), R"({"v":1,"iv":"x","ct":"y","mac":"z"})");
  EXPECT_EQ(in.optionalBool("onay"), true);
  // A missing optional boolean reads as nullopt and does not affect ok().
  EXPECT_EQ(in.optionalBool("yok"), std::nullopt);
  EXPECT_TRUE(in.ok());

  struct Case {
    const char* what;
    nlohmann::json value;
    // A pointer to a reader member lets one loop drive each string-returning accessor with the
    // same checks.
    std::string (AccountRequestReader::*read)(const char*);
  };
  const Case refused[] = {
      {"63 hex", std::string(63, 'f'), &AccountRequestReader::hex64},
      {"upper-case hex", std::string(64, 'F'), &AccountRequestReader::hex64},
      {"vault without prefix", std::string(37, 'a'), &AccountRequestReader::vaultId},
      {"vault of 31 hex", "kasa_" + std::string(31, 'a'), &AccountRequestReader::vaultId},
      {"31-byte key", "QUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQQ==", &AccountRequestReader::escrowKey},
      {"33-byte key", "QUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFB", &AccountRequestReader::escrowKey},
      {"url-safe key", "__FBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUE=", &AccountRequestReader::escrowKey},
      {"wrapped key not JSON", "v1:abc", &AccountRequestReader::wrappedKey},
      {"wrapped key too long", "{\"ct\":\"" + std::string(4100, 'x') + "\"}",
       &AccountRequestReader::wrappedKey},
      {"code of spaces", "   ", &AccountRequestReader::shortText},
      {"unknown mode", "hepsini_sil", &AccountRequestReader::resetMode},
  };
  for (const Case& c : refused) {
    AccountRequestReader one = reader(nlohmann::json{{"alan", c.value}});
    EXPECT_EQ((one.*c.read)("alan"), "") << c.what;
    EXPECT_FALSE(one.ok()) << c.what;
  }
  // The string "true" is not a boolean. Unlike a missing key, a value of the wrong type yields
  // nullopt and also makes the reader not ok().
  AccountRequestReader notBool = reader(nlohmann::json{{"onay", "true"}});
  EXPECT_EQ(notBool.optionalBool("onay"), std::nullopt);
  EXPECT_FALSE(notBool.ok());
}

}  // namespace
}  // namespace plivan::server
