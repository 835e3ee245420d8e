#pragma once

#include <QString>
#include <QStringList>

#include <iosfwd>
#include <vector>

namespace plivan {
struct AppServices;
}  // namespace plivan

namespace plivan::cli {

enum ExitCode { kDone = 0, kUsageError = 1, kRejected = 2 };

struct CliStreams {
  std::istream& in;
  std::ostream& out;
  std::ostream& err;
};

// One `plivan-cli NAME ...` command. Commands register themselves from their own file; they run
// over the objects the command line's start-up built.
struct CliCommand {
  QString name;
  QString summary;  // one line for --help
  QString help;     // the whole text of `plivan-cli help NAME`
  int (*run)(const QStringList& arguments, CliStreams& streams, AppServices& services);
};

class CliCommandRegistry {
 public:
  static bool add(CliCommand command);
  static const std::vector<CliCommand>& all();
  static const CliCommand* find(const QString& name);
};

// Writes the message as the last line on stderr and returns kRejected.
int reject(CliStreams& streams, const QString& message);
// Writes the usage message and returns kUsageError.
int usageError(CliStreams& streams, const QString& message);

}  // namespace plivan::cli
