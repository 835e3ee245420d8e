/*
 * Starts the built command-line program as a child process and checks how the update command
 * handles arguments and what its help prints. Each run waits up to 30 seconds. The tests look at
 * the exit code and at standard output and standard error separately, so a usage message sent to
 * the wrong stream also fails.
 */
#include "support/test_paths.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace plivan {
namespace {

// Only the argument handling: a real check would leave loopback for the built-in endpoints.
TEST(UpdateCliTest, RefusesWrongArguments) {
  // A missing subcommand, an unknown subcommand, an unknown flag, and an extra argument after
  // --force.
  const QStringList cases[] = {
      {QStringLiteral("update")},
      {QStringLiteral("update"), QStringLiteral("install")},
      {QStringLiteral("update"), QStringLiteral("check"), QStringLiteral("--zorla")},
      {QStringLiteral("update"), QStringLiteral("check"), QStringLiteral("--force"), QStringLiteral("x")},
  };
  for (const QStringList& arguments : cases) {
    SCOPED_TRACE(arguments.join(QLatin1Char(' ')).toStdString());
    QProcess cli;
    cli.start(test::cliPath(), arguments);
    // ASSERT ends the test if the process fails to start or runs past 30 seconds.
    ASSERT_TRUE(cli.waitForFinished(30000));
    EXPECT_EQ(cli.exitCode(), 1);
    EXPECT_TRUE(cli.readAllStandardOutput().isEmpty());
    // trimmed() makes a trailing newline after the usage line irrelevant.
    EXPECT_EQ(cli.readAllStandardError().trimmed(),
              QByteArray("Kullanım: plivan-cli update check [--force]"));
  }
}

TEST(UpdateCliTest, HelpDescribesTheOutput) {
  QProcess cli;
  cli.start(test::cliPath(), {QStringLiteral("help"), QStringLiteral("update")});
  ASSERT_TRUE(cli.waitForFinished(30000));
  EXPECT_EQ(cli.exitCode(), 0);
  // The help text need only mention the "statusMessage" key of the JSON it describes.
  EXPECT_TRUE(cli.readAllStandardOutput().contains("\"statusMessage\""));
}

}  // namespace
}  // namespace plivan
