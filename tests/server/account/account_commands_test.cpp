/*
 * Tests the command-line verification step, which works on a SqliteStore directly and does not use
 * the routes or a mailer. On success it writes one line to the out stream, leaves err empty and
 * returns 0. On a refusal it writes one line to err, leaves out empty and returns 2.
 */
#include "server/account/account_commands.h"

#include "account_fixture.h"

#include <sstream>

namespace plivan::server::test {
namespace {

class AccountVerifyCommandTest : public AccountFixture {};

TEST_F(AccountVerifyCommandTest, MarksTheAddressVerifiedWithoutAMailAndRefusesAnUnknownOne) {
  // Routes are rebuilt without a mailer, so registration sends no code and the address could not
  // be verified any other way.
  routes_ = makeRoutes(nullptr, {});  // a server without SMTP
  registerAccount("usta@atolye.com.tr", 'a');
  ASSERT_EQ(login("usta@atolye.com.tr", hex64('a')).body.at("eposta_dogrulandi"), false);

  std::ostringstream out;
  std::ostringstream err;
  // The address is trimmed and lower-cased before the lookup, so the padded mixed-case input finds
  // the account registered in lower case. The printed confirmation shows the normalised form.
  EXPECT_EQ(runAccountVerifyCommand(*store_, "  Usta@Atolye.com.tr ", out, err), 0);
  EXPECT_EQ(out.str(), "E-posta adresi doğrulandı: usta@atolye.com.tr\n");
  EXPECT_EQ(err.str(), "");
  EXPECT_EQ(login("usta@atolye.com.tr", hex64('a')).body.at("eposta_dogrulandi"), true);

  struct Case {
    const char* email;
    const char* message;
  };
  // Both an unknown address and an address made only of spaces return 2, but each has its own
  // message. The blank one is refused before any lookup can report a missing account.
  for (const Case& c :
       {Case{"kimse@atolye.com.tr", "Bu e-posta adresiyle kayıtlı bir hesap yok: kimse@atolye.com.tr\n"},
        Case{"   ", "Bir e-posta adresi verilmelidir.\n"}}) {
    std::ostringstream refusedOut;
    std::ostringstream refusedErr;
    EXPECT_EQ(runAccountVerifyCommand(*store_, c.email, refusedOut, refusedErr), 2) << c.email;
    EXPECT_EQ(refusedOut.str(), "");
    EXPECT_EQ(refusedErr.str(), c.message);
  }
}

TEST_F(AccountVerifyCommandTest, WorksOnADatabaseTheServiceNeverOpened) {
  // The routes are dropped so that only the separately opened store below takes part.
  routes_.reset();
  const auto otherFile = folder_ / "bos.sqlite";
  // This store opens a second file that the routes never touched. The command still runs and
  // reports the missing account instead of failing on the empty database.
  SqliteStore fresh(otherFile);
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(runAccountVerifyCommand(fresh, "usta@atolye.com.tr", out, err), 2);
  EXPECT_EQ(err.str(), "Bu e-posta adresiyle kayıtlı bir hesap yok: usta@atolye.com.tr\n");
}

}  // namespace
}  // namespace plivan::server::test
