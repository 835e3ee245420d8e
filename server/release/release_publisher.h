#pragma once

#include "server/release/signing_key.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace plivan::server {

// A release that cannot be published as asked; the message is Turkish and meant for the operator.
class ReleaseError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The program takes no package larger than this (its download cap), so none is published.
inline constexpr std::uint64_t kMaxPackageBytes = std::uint64_t{150} << 20;

struct ReleaseRequest {
  std::filesystem::path package;
  std::string version;    // X.Y.Z
  std::int64_t code = 0;  // the build code, 1..999
  std::string platform;   // "windows" or "linux": the manifest key of the package
  std::filesystem::path outDir;
  std::string baseUrl;  // https://HOST[:PORT], the address the programs reach this server at
  std::optional<std::vector<std::string>> notes;  // absent: keep the notes of the same release
};

struct PublishedRelease {
  std::filesystem::path packageFile;  // the copy in the output folder
  std::string url;
  std::string sha256;
  std::uint64_t size = 0;
  bool mergedWithExisting = false;  // the manifest already named this release (another platform)
};

// "X.Y.Z", each part a decimal number without leading zeros.
bool isReleaseVersion(const std::string& text);
// The address form releases and the program's own-server setting share: https, a host and an
// optional port, nothing else; trailing "/" are dropped, scheme and host lower-cased, port 443
// left out. Nothing when the text is not such an address.
std::optional<std::string> normalizedServerUrl(const std::string& text);

// Copies the package into the output folder and writes "surum.json" (the manifest the program
// reads) and "surum.json.sig" (base64 of the Ed25519 signature over the manifest's exact bytes).
// A manifest already in the folder for the same version and code, signed by the same key, keeps
// its other packages, so one release can carry a Windows and a Linux package; any other manifest
// is replaced. Each file appears whole (written aside, then renamed). ReleaseError on refusal.
PublishedRelease publishRelease(const ReleaseRequest& request, const SigningKey& key);

}  // namespace plivan::server
