/*
 * Input and output helpers shared by the commands. One reads a whole file or standard input, one
 * parses JSON and keeps key order, and one prints compact one-line JSON. Failures come back as an
 * empty optional plus a Turkish message in the `error` out-parameter.
 */
#include "cli_json.h"

#include <QFile>

#include <istream>
#include <iterator>
#include <ostream>

namespace plivan::cli {

std::optional<std::string> readInput(const QString& source, CliStreams& streams, QString& error) {
  if (source == QLatin1String("-")) {
    // Standard input is read to end of file with no failure path; an empty stdin yields an empty
    // string, which parseJson then rejects as invalid JSON.
    return std::string(std::istreambuf_iterator<char>(streams.in), std::istreambuf_iterator<char>());
  }
  QFile file(source);
  if (!file.open(QIODevice::ReadOnly)) {
    error = QStringLiteral("Dosya okunamadı: %1 (%2)").arg(source, file.errorString());
    return std::nullopt;
  }
  return file.readAll().toStdString();
}

std::optional<nlohmann::ordered_json> parseJson(const std::string& text, QString& error) {
  try {
    // ordered_json keeps object keys in the order the input gives them.
    return nlohmann::ordered_json::parse(text);
  } catch (const nlohmann::json::parse_error& e) {
    error = QStringLiteral("Geçersiz JSON: ") + QString::fromUtf8(e.what());
    return std::nullopt;
  }
}

void writeJson(CliStreams& streams, const nlohmann::ordered_json& json) {
  // An indent of -1 gives a single line, and ensure_ascii false leaves non-ASCII text as UTF-8.
  // The replace handler puts U+FFFD in place of invalid UTF-8 instead of throwing.
  streams.out << json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
}

}  // namespace plivan::cli
