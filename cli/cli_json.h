#pragma once

#include "cli_command.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace plivan::cli {

// Reads all of FILE, or standard input for "-"; nothing when the file cannot be read
// (the reason goes to `error`).
std::optional<std::string> readInput(const QString& source, CliStreams& streams, QString& error);

// Parses text as JSON; nothing and a Turkish reason when it is not valid JSON.
std::optional<nlohmann::ordered_json> parseJson(const std::string& text, QString& error);

// Writes JSON as one UTF-8 line on stdout.
void writeJson(CliStreams& streams, const nlohmann::ordered_json& json);

}  // namespace plivan::cli
