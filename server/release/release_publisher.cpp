/*
 * Publishes one platform's package into a served folder and writes the signed manifest that points
 * at it. publishRelease validates the request, copyAndHash streams the package into the folder
 * while hashing it, sameReleaseManifest decides whether an existing manifest is extended, and
 * writeWhole puts each text file in place. Every file goes through OutputFile, which writes under
 * a hidden sibling name and renames it over the target only after fsync, so no final name ever
 * holds a partly written file. The package is committed before the manifest, and the manifest
 * before its signature.
 */
#include "server/release/release_publisher.h"

#include <sodium.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plivan::server {

namespace {

using Json = nlohmann::ordered_json;

// Fixed names in the output folder; publishRelease refuses a package called either of them.
const char* const kManifestName = "surum.json";
const char* const kSignatureName = "surum.json.sig";

// Texts here are appended piece by piece: g++ 12 at -O3 warns falsely (-Wrestrict) about a short
// literal + std::string.
std::string quoted(const std::filesystem::path& file) {
  std::string text = "\"";
  text += file.string();
  text += '"';
  return text;
}

// Unreserved characters stay, everything else is percent-encoded, so the address passes the
// program's strict URL parser whatever the package is called.
std::string percentEncoded(const std::string& name) {
  // A space (0x20) becomes "%20"; in the default C locale each byte of a multi-byte character is
  // encoded on its own.
  static const char* const digits = "0123456789ABCDEF";
  std::string out;
  for (const unsigned char c : name) {
    if (std::isalnum(c) != 0 || c == '-' || c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += digits[c >> 4];
      out += digits[c & 0x0F];
    }
  }
  return out;
}

// Owns a file being written under a temporary name; destroying it before commitAs removes the
// file, so an exception anywhere in a write sequence leaves nothing behind.
class OutputFile {
 public:
  explicit OutputFile(std::filesystem::path path) : path_(std::move(path)) {
    // O_TRUNC discards an aside file left by an earlier failed run; O_NOFOLLOW refuses a symbolic
    // link at that name.
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd_ < 0) fail();
  }
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile() {
    if (fd_ >= 0) {
      ::close(fd_);
      ::unlink(path_.c_str());  // never finished: leave nothing half-written behind
    }
  }

  void write(const char* data, std::size_t size) {
    while (size > 0) {
      const ssize_t written = ::write(fd_, data, size);
      // A write interrupted by a signal is retried, and a short write continues with the bytes
      // that remain.
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) fail();
      data += written;
      size -= static_cast<std::size_t>(written);
    }
  }
  // Flushes to disk and gives the file its final name in one step.
  void commitAs(const std::filesystem::path& target) {
    if (::fsync(fd_) != 0) fail();
    // fd_ becomes -1 before close, so the destructor neither closes again nor unlinks; cleanup on
    // failure happens explicitly below.
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0 || ::rename(path_.c_str(), target.c_str()) != 0) {
      // errno is saved first because unlink may overwrite it.
      const int error = errno;
      ::unlink(path_.c_str());
      throw ReleaseError("Dosya yazılamadı: " + quoted(target) + " (" + std::strerror(error) + ").");
    }
  }

 private:
  [[noreturn]] void fail() const {
    throw ReleaseError("Dosya yazılamadı: " + quoted(path_) + " (" + std::strerror(errno) + ").");
  }

  std::filesystem::path path_;
  int fd_ = -1;
};

// "/srv/out/surum.json" gives "/srv/out/.surum.json.yaziliyor"; staying in the target's folder
// keeps the rename within one filesystem.
std::filesystem::path asideName(const std::filesystem::path& target) {
  std::string name = ".";
  name += target.filename().string();
  name += ".yaziliyor";
  return target.parent_path() / name;
}

// The previous target stays as it was until the final rename replaces it.
void writeWhole(const std::filesystem::path& target, const std::string& content) {
  OutputFile file(asideName(target));
  file.write(content.data(), content.size());
  file.commitAs(target);
}

struct PackageDigest {
  std::string sha256;
  std::uint64_t size = 0;
};

// Reads the package once: hashes it and, unless it already is the served copy, writes the copy.
PackageDigest copyAndHash(const std::filesystem::path& package, const std::filesystem::path& target) {
  std::ifstream in(package, std::ios::binary);
  if (!in) throw ReleaseError("Paket dosyası okunamadı: " + quoted(package) + ".");
  std::error_code same;
  // With the error_code overload, a target that does not exist yet reports an error instead of
  // throwing and counts as not in place; only an existing identical file skips the copy and is
  // just hashed.
  const bool inPlace = std::filesystem::equivalent(package, target, same) && !same;
  std::optional<OutputFile> copy;
  if (!inPlace) copy.emplace(asideName(target));

  crypto_hash_sha256_state state;
  crypto_hash_sha256_init(&state);
  std::vector<char> buffer(1 << 16);
  PackageDigest digest;
  // The same 64 KiB blocks feed both the hash and the copy, so the published digest describes
  // exactly the bytes copied.
  while (in) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    const auto got = static_cast<std::size_t>(in.gcount());
    if (got == 0) break;
    digest.size += got;
    // The size is counted again while reading because the file may have grown since publishRelease
    // checked file_size.
    if (digest.size > kMaxPackageBytes) {
      throw ReleaseError("Paket dosyası okunurken büyüdü ve sınırı aştı: " + quoted(package) + ".");
    }
    crypto_hash_sha256_update(&state, reinterpret_cast<const unsigned char*>(buffer.data()), got);
    if (copy) copy->write(buffer.data(), got);
  }
  // eof or fail alone just ends the loop; only bad() marks a read error.
  if (in.bad()) throw ReleaseError("Paket dosyası okunamadı: " + quoted(package) + ".");
  std::array<unsigned char, crypto_hash_sha256_BYTES> hash{};
  crypto_hash_sha256_final(&state, hash.data());
  digest.sha256 = toHex(hash.data(), hash.size());
  // The copy is renamed into place only after the whole package is hashed, so a failure keeps the
  // previously served package.
  if (copy) copy->commitAs(target);
  return digest;
}

std::optional<std::string> readSmallFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

// The manifest already published in the folder, when it is this release signed by this key:
// only then are its other packages kept.
std::optional<Json> sameReleaseManifest(const ReleaseRequest& request, const SigningKey& key) {
  const auto manifest = readSmallFile(request.outDir / kManifestName);
  const auto signatureText = readSmallFile(request.outDir / kSignatureName);
  // A missing file, undecodable or wrongly sized signature, or a signature not made by this key
  // means no reuse, and the manifest is rebuilt.
  if (!manifest || !signatureText) return std::nullopt;
  SigningKey::Signature signature{};
  std::size_t length = 0;
  // Whitespace, such as the newline written after the signature, is skipped while decoding.
  if (sodium_base642bin(signature.data(), signature.size(), signatureText->data(), signatureText->size(),
                        " \t\r\n", &length, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      length != signature.size() || !verifyEd25519(*manifest, signature, key.publicKeyHex())) {
    return std::nullopt;
  }
  // Parsing without exceptions yields a discarded value on malformed text, which then fails the
  // object check.
  Json json = Json::parse(*manifest, nullptr, false);
  if (!json.is_object()) return std::nullopt;
  const auto surum = json.find("surum");
  const auto kod = json.find("kod");
  if (surum == json.end() || !surum->is_string() || surum->get<std::string>() != request.version) {
    return std::nullopt;
  }
  // Version and code must both match, so the same version with a different code starts a new
  // manifest.
  if (kod == json.end() || !kod->is_number_integer() || kod->get<std::int64_t>() != request.code) {
    return std::nullopt;
  }
  return json;
}

}  // namespace

bool isReleaseVersion(const std::string& text) {
  // Each part is 0 or up to six digits with no leading zero: "1.4.0" matches, "1.04.0" and "1.4"
  // do not.
  static const std::regex shape(R"((0|[1-9][0-9]{0,5})\.(0|[1-9][0-9]{0,5})\.(0|[1-9][0-9]{0,5}))");
  return std::regex_match(text, shape);
}

std::optional<std::string> normalizedServerUrl(const std::string& text) {
  // A DNS name or an IPv4 address, or an IPv6 address in brackets; then an optional port.
  static const std::regex shape(
      R"(https://([A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?(?:\.[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?)*|\[[0-9A-Fa-f:.]+\])(?::([0-9]{1,5}))?/*)",
      std::regex::icase);
  std::smatch match;
  if (!std::regex_match(text, match, shape)) return std::nullopt;
  std::string host = match[1].str();
  for (char& c : host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::string url = "https://" + host;
  if (match[2].matched) {
    const int port = std::stoi(match[2].str());
    if (port < 1 || port > 65535) return std::nullopt;
    if (port != 443) url += ":" + std::to_string(port);
  }
  return url;
}

PublishedRelease publishRelease(const ReleaseRequest& request, const SigningKey& key) {
  if (sodium_init() < 0) throw ReleaseError("Şifreleme kitaplığı (libsodium) başlatılamadı.");
  // Normalized again so publishRelease does not depend on its caller having checked the address.
  const auto baseUrl = normalizedServerUrl(request.baseUrl);
  if (!baseUrl) {
    throw ReleaseError("Sunucu adresi https://SUNUCU[:PORT] biçiminde olmalı: " + request.baseUrl);
  }

  std::error_code error;
  const auto status = std::filesystem::status(request.package, error);
  if (error || !std::filesystem::is_regular_file(status)) {
    throw ReleaseError("Paket dosyası bulunamadı ya da okunamıyor: " + quoted(request.package) + ".");
  }
  const std::uint64_t size = std::filesystem::file_size(request.package, error);
  if (error) throw ReleaseError("Paket dosyası okunamadı: " + quoted(request.package) + ".");
  // An empty package is refused; one of exactly kMaxPackageBytes (150 MiB) is still accepted.
  if (size == 0) throw ReleaseError("Paket dosyası boş: " + quoted(request.package) + ".");
  if (size > kMaxPackageBytes) {
    throw ReleaseError("Paket dosyası " + std::to_string(size) + " bayt; program en çok " +
                       std::to_string(kMaxPackageBytes) +
                       " baytlık paket indirir: " + quoted(request.package) + ".");
  }
  const std::string name = request.package.filename().string();
  if (name == kManifestName || name == kSignatureName) {
    throw ReleaseError("Paket dosyasının adı \"" + name + "\" olamaz: bu ad sürüm bildirimine ayrılmış.");
  }

  std::filesystem::create_directories(request.outDir, error);
  // is_directory confirms the folder exists even when nothing had to be created.
  if (error || !std::filesystem::is_directory(request.outDir)) {
    throw ReleaseError("Çıktı klasörü oluşturulamadı: " + quoted(request.outDir) + ".");
  }

  PublishedRelease published;
  published.packageFile = request.outDir / name;
  // The package is in place before any manifest names it, so a published manifest never points to
  // a file that is not there yet.
  const PackageDigest digest = copyAndHash(request.package, published.packageFile);
  published.sha256 = digest.sha256;
  published.size = digest.size;
  published.url = *baseUrl + "/indir/" + percentEncoded(name);

  Json manifest;
  // A reused manifest keeps its other platform entries and its notes; a fresh one starts with an
  // empty notes array.
  if (auto existing = sameReleaseManifest(request, key)) {
    manifest = std::move(*existing);
    published.mergedWithExisting = true;
  } else {
    manifest["surum"] = request.version;
    manifest["kod"] = request.code;
    manifest["notlar"] = Json::array();
  }
  // Given notes replace the whole list, and this platform's entry replaces any earlier one for the
  // same platform.
  if (request.notes) manifest["notlar"] = *request.notes;
  manifest[request.platform] =
      Json{{"url", published.url}, {"sha256", published.sha256}, {"boyut", published.size}};

  // The signature covers exactly these bytes; the server hands them out unchanged.
  const std::string bytes = manifest.dump(2) + "\n";
  // The new signature is checked against the public key before anything is written, so one that
  // would fail verification is never published.
  const SigningKey::Signature signature = key.sign(bytes);
  if (!verifyEd25519(bytes, signature, key.publicKeyHex())) {
    throw ReleaseError("İmza doğrulanamadı; sürüm yayımlanmadı.");
  }
  // Manifest first, then signature; each file appears complete because of the aside rename.
  writeWhole(request.outDir / kManifestName, bytes);
  writeWhole(request.outDir / kSignatureName, toBase64(signature.data(), signature.size()) + "\n");
  return published;
}

}  // namespace plivan::server
