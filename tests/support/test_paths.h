#pragma once

#include <QString>

namespace plivan::test {

// Folder of the checked-in test files.
inline QString fixturesDir() {
  return QStringLiteral(PLIVAN_FIXTURES_DIR);
}
inline QString fixturePath(const QString& name) {
  return fixturesDir() + QLatin1Char('/') + name;
}
// The plivan-cli built with this tree.
inline QString cliPath() {
  return QStringLiteral(PLIVAN_CLI_PATH);
}

}  // namespace plivan::test
