/*
 * Turns the keygen and release command lines into calls on SigningKey and publishRelease, and
 * reports the outcome as text plus an exit code. Both commands parse their arguments against a
 * table of option rules and check every value before any file is read or written. Usage mistakes
 * print the message followed by the command's usage line. Any other exception prints only its
 * message. Both kinds of failure return the same refusal code, with results going to `out` and
 * refusals to `err`.
 */
#include "server/release/release_commands.h"

#include "server/release/release_publisher.h"
#include "server/release/signing_key.h"

#include <charconv>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>

#ifndef PLIVAN_RELEASE_DEFAULT_URL
#error "PLIVAN_RELEASE_DEFAULT_URL comes from the build's primary endpoint"
#endif

namespace plivan::server {

namespace {

// Exit code for every refusal, whether the command line or the work itself failed; success returns
// 0.
constexpr int kRefused = 2;

const char* const kKeygenUsage = "Kullanım: plivan-server keygen --out DOSYA";
const char* const kReleaseUsage =
    "Kullanım: plivan-server release --key DOSYA --package DOSYA --version X.Y.Z --code N "
    "--platform windows|linux --out KLASÖR [--url https://SUNUCU[:PORT]] [--note METİN]...";

// Thrown only for command-line mistakes, so the handlers can add the usage text; since it derives
// from std::runtime_error it must be caught before std::exception.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A required option still absent after parsing is an error, and a non-repeatable option given
// twice is an error.
struct OptionRule {
  bool required = false;
  bool repeatable = false;
};

using Options = std::map<std::string, std::vector<std::string>>;

// Every option takes one value; a value never starts with "--", so a forgotten value is not
// silently filled with the next option's name.
Options parseOptions(const std::vector<std::string>& args, const std::map<std::string, OptionRule>& rules) {
  Options options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& name = args[i];
    const auto rule = rules.find(name);
    if (rule == rules.end()) {
      // A name not in the table counts as an unknown option when it starts with "--", otherwise as
      // a stray argument; "foo" gives the second message.
      throw UsageError(name.rfind("--", 0) == 0 ? "Bilinmeyen seçenek: " + name
                                                : "Beklenmeyen argüman: " + name);
    }
    // An empty string is rejected too, so `--out ""` is refused like a missing value.
    if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0 || args[i + 1].empty()) {
      throw UsageError(name + " için bir değer gerekli.");
    }
    auto& values = options[name];
    // Repeatable options collect their values in command-line order, so two --note values become a
    // two-element vector.
    if (!values.empty() && !rule->second.repeatable) throw UsageError(name + " birden fazla verildi.");
    values.push_back(args[++i]);
  }
  // Required options are checked only after every argument is read, so an unknown option or a
  // missing value is reported before a missing option.
  for (const auto& [name, rule] : rules) {
    if (rule.required && !options.contains(name)) throw UsageError("Eksik seçenek: " + name);
  }
  return options;
}

// Precondition: `name` is present; std::map::at throws std::out_of_range otherwise, which would be
// reported without usage text. Callers use it only for required options or after contains().
const std::string& single(const Options& options, const std::string& name) {
  return options.at(name).front();
}

std::int64_t parseBuildCode(const std::string& text) {
  std::int64_t code = 0;
  // from_chars takes no leading '+' or whitespace and must consume the whole text: " 12" and "12a"
  // fail, "-5" parses but is below 1, and a value beyond int64 gives result_out_of_range.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), code);
  // The program compares its own build code modulo 1000, so a code of 1000 or more would be
  // offered forever, and 0 never.
  if (error != std::errc() || end != text.data() + text.size() || code < 1 || code > 999) {
    throw UsageError("Yapı kodu 1 ile 999 arasında bir tam sayı olmalı: " + text);
  }
  return code;
}

int refuse(std::ostream& err, const std::string& message, const char* usage = nullptr) {
  err << message << '\n';
  if (usage != nullptr) err << usage << '\n';
  return kRefused;
}

}  // namespace

int runKeygenCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  try {
    const Options options = parseOptions(args, {{"--out", {true, false}}});
    // The key is written before the public key is printed, so nothing reaches `out` when the file
    // exists or cannot be written.
    const SigningKey key = SigningKey::generate();
    key.writeNewFile(single(options, "--out"));
    out << key.publicKeyHex() << '\n';
    return 0;
  } catch (const UsageError& e) {
    return refuse(err, e.what(), kKeygenUsage);
  } catch (const std::exception& e) {
    return refuse(err, e.what());
  }
}

int runReleaseCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  try {
    const Options options = parseOptions(args, {{"--key", {true, false}},
                                                {"--package", {true, false}},
                                                {"--version", {true, false}},
                                                {"--code", {true, false}},
                                                {"--platform", {true, false}},
                                                {"--out", {true, false}},
                                                {"--url", {false, false}},
                                                {"--note", {false, true}}});
    ReleaseRequest request;
    request.version = single(options, "--version");
    // Checks run in a fixed order (version, code, platform, URL), so the first failing one decides
    // the message.
    if (!isReleaseVersion(request.version)) {
      throw UsageError("Sürüm X.Y.Z biçiminde olmalı (ör. 1.4.0): " + request.version);
    }
    request.code = parseBuildCode(single(options, "--code"));
    request.platform = single(options, "--platform");
    if (request.platform != "windows" && request.platform != "linux") {
      throw UsageError("Platform windows ya da linux olmalı: " + request.platform);
    }
    request.package = single(options, "--package");
    request.outDir = single(options, "--out");
    // The build default goes through the same check, so a malformed build setting is refused here
    // instead of reaching publishRelease.
    request.baseUrl = options.contains("--url") ? single(options, "--url") : PLIVAN_RELEASE_DEFAULT_URL;
    if (!normalizedServerUrl(request.baseUrl)) {
      throw UsageError("Sunucu adresi https://SUNUCU[:PORT] biçiminde olmalı: " + request.baseUrl);
    }
    // Without --note, request.notes stays empty, which publishRelease takes as keeping the same
    // release's notes; any --note replaces them all.
    if (const auto notes = options.find("--note"); notes != options.end()) request.notes = notes->second;

    // The secret key file is read only after every argument has passed its check.
    const SigningKey key = SigningKey::load(single(options, "--key"));
    const PublishedRelease release = publishRelease(request, key);
    out << "Sürüm " << request.version << " (kod " << request.code << ") yayımlandı"
        << (release.mergedWithExisting ? ", aynı sürümün bildirimine eklendi" : "") << ".\n"
        << "Paket: " << release.packageFile.string() << " (" << release.size << " bayt)\n"
        << "SHA-256: " << release.sha256 << '\n'
        << "Adres: " << release.url << '\n'
        << "Ortak anahtar: " << key.publicKeyHex() << '\n';
    return 0;
  } catch (const UsageError& e) {
    return refuse(err, e.what(), kReleaseUsage);
  } catch (const std::exception& e) {
    return refuse(err, e.what());
  }
}

}  // namespace plivan::server
