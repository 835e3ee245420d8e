/*
 * Keeps one process-wide list of CLI commands, sorted by name. Each command file adds its entry
 * from a namespace-scope `registered` constant while static objects are being initialized, and
 * `all` and `find` read that list. The two exit helpers write one message line to stderr and
 * return the matching exit code.
 */
#include "cli_command.h"

#include <algorithm>
#include <ostream>

namespace plivan::cli {

namespace {

// A function-local static is built on first use, so the list exists before the first `add` call,
// whatever order the command files' static initializers run in.
std::vector<CliCommand>& commands() {
  static std::vector<CliCommand> list;
  return list;
}

}  // namespace

bool CliCommandRegistry::add(CliCommand command) {
  auto& list = commands();
  // lower_bound keeps the list sorted by name for --help; a duplicate name goes in front of the
  // entry already there, and both are kept.
  const auto position =
      std::lower_bound(list.begin(), list.end(), command.name,
                       [](const CliCommand& c, const QString& name) { return c.name < name; });
  list.insert(position, std::move(command));
  // Always true; the value exists only to initialize each file's `registered` constant.
  return true;
}

const std::vector<CliCommand>& CliCommandRegistry::all() {
  return commands();
}

const CliCommand* CliCommandRegistry::find(const QString& name) {
  for (const CliCommand& command : commands()) {
    // A linear scan returns the first match, which for a duplicate name is the entry added last.
    if (command.name == name) return &command;
  }
  return nullptr;
}

int reject(CliStreams& streams, const QString& message) {
  streams.err << message.toStdString() << '\n';
  return kRejected;
}

int usageError(CliStreams& streams, const QString& message) {
  streams.err << message.toStdString() << '\n';
  return kUsageError;
}

}  // namespace plivan::cli
