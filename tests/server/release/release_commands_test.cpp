#include "server/release/release_commands.h"
#include "server/release/release_publisher.h"

// The program's own reader and verifier of releases: what they accept is what counts.
#include "core/update/surum_manifest.h"
#include "core/update/update_verifier.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <sodium.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include <sys/stat.h>

namespace plivan::server {
namespace {

namespace fs = std::filesystem;

struct CommandRun {
  int exitCode = -1;
  std::string out;
  std::string err;
};

std::string readFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

void writeFile(const fs::path& file, const std::string& content) {
  std::ofstream(file, std::ios::binary) << content;
}

std::string randomBytes(std::size_t size) {
  std::mt19937 generator(42);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(generator());
  return bytes;
}

// SHA-256 by OpenSSL, not by the libsodium code under test.
std::string opensslSha256(const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
  static const char* const hex = "0123456789abcdef";
  std::string text;
  for (unsigned int i = 0; i < length; ++i) {
    text += hex[digest[i] >> 4];
    text += hex[digest[i] & 0x0F];
  }
  return text;
}

bool libsodiumVerifies(const std::string& manifest, const std::string& signatureFile,
                       const std::string& publicKeyHex) {
  unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
  unsigned char signature[crypto_sign_BYTES];
  std::size_t keyLength = 0;
  std::size_t signatureLength = 0;
  if (sodium_hex2bin(publicKey, sizeof publicKey, publicKeyHex.data(), publicKeyHex.size(), nullptr,
                     &keyLength, nullptr) != 0 ||
      sodium_base642bin(signature, sizeof signature, signatureFile.data(), signatureFile.size(), "\n",
                        &signatureLength, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0) {
    return false;
  }
  return keyLength == sizeof publicKey && signatureLength == sizeof signature &&
         crypto_sign_verify_detached(signature, reinterpret_cast<const unsigned char*>(manifest.data()),
                                     manifest.size(), publicKey) == 0;
}

class ReleaseCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_GE(sodium_init(), 0);
    folder_ = fs::temp_directory_path() / ("plivan-release-" + std::to_string(std::random_device{}()));
    fs::create_directories(folder_);
    key_ = folder_ / "yayinci.pem";
    out_ = folder_ / "indir";
    package_ = folder_ / "Plivan-1.4.0-windows.zip";
    packageBytes_ = randomBytes(100'000);
    writeFile(package_, packageBytes_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  static CommandRun keygen(const std::vector<std::string>& args) {
    std::ostringstream out;
    std::ostringstream err;
    CommandRun run;
    run.exitCode = runKeygenCommand(args, out, err);
    run.out = out.str();
    run.err = err.str();
    return run;
  }
  static CommandRun release(const std::vector<std::string>& args) {
    std::ostringstream out;
    std::ostringstream err;
    CommandRun run;
    run.exitCode = runReleaseCommand(args, out, err);
    run.out = out.str();
    run.err = err.str();
    return run;
  }

  // keygen into key_; the printed public key.
  std::string makeKey() {
    const CommandRun run = keygen({"--out", key_.string()});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return run.out.substr(0, run.out.find('\n'));
  }

  std::vector<std::string> releaseArgs() const {
    return {"--key",      key_.string(),
            "--package",  package_.string(),
            "--version",  "1.4.0",
            "--code",     "6",
            "--platform", "windows",
            "--out",      out_.string(),
            "--url",      "https://Guncelleme.Example:8443/"};
  }

  fs::path folder_;
  fs::path key_;
  fs::path out_;
  fs::path package_;
  std::string packageBytes_;
};

TEST_F(ReleaseCommandTest, KeygenThenReleaseGivesAManifestTheProgramVerifiesAndReads) {
  const std::string publicKey = makeKey();
  ASSERT_EQ(publicKey.size(), 64u);
  EXPECT_EQ(publicKey.find_first_not_of("0123456789abcdef"), std::string::npos);
  struct stat info {};
  ASSERT_EQ(::stat(key_.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  std::vector<std::string> args = releaseArgs();
  args.insert(args.end(), {"--note", "Stok ekranı hızlandı", "--note", "PDF düzeltmesi"});
  const CommandRun run = release(args);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(run.err.empty());
  EXPECT_NE(run.out.find(publicKey), std::string::npos);

  EXPECT_EQ(readFile(out_ / "Plivan-1.4.0-windows.zip"), packageBytes_);
  const std::string manifest = readFile(out_ / "surum.json");
  const std::string signature = readFile(out_ / "surum.json.sig");
  const auto json = nlohmann::json::parse(manifest);
  EXPECT_EQ(json["surum"], "1.4.0");
  EXPECT_EQ(json["kod"], 6);
  EXPECT_EQ(json["notlar"], nlohmann::json({"Stok ekranı hızlandı", "PDF düzeltmesi"}));
  EXPECT_EQ(json["windows"]["url"], "https://guncelleme.example:8443/indir/Plivan-1.4.0-windows.zip");
  EXPECT_EQ(json["windows"]["sha256"], opensslSha256(packageBytes_));
  EXPECT_EQ(json["windows"]["boyut"], packageBytes_.size());
  EXPECT_FALSE(json.contains("linux"));

  EXPECT_TRUE(libsodiumVerifies(manifest, signature, publicKey));
  const UpdateVerifier verifier(QString::fromStdString(publicKey));
  const QByteArray manifestBytes = QByteArray::fromStdString(manifest);
  EXPECT_TRUE(verifier.verifyManifestSignature(manifestBytes, QString::fromStdString(signature)));
  QByteArray altered = manifestBytes;
  altered[altered.indexOf("1.4.0")] = '2';
  EXPECT_FALSE(verifier.verifyManifestSignature(altered, QString::fromStdString(signature)));

  const SurumManifest read = SurumManifest::fromBytes(manifestBytes);
  EXPECT_EQ(read.surum, QStringLiteral("1.4.0"));
  EXPECT_EQ(read.kod, 6);
  EXPECT_EQ(read.notlar,
            QStringList({QStringLiteral("Stok ekranı hızlandı"), QStringLiteral("PDF düzeltmesi")}));
  EXPECT_TRUE(UpdateVerifier::verifyFile(QString::fromStdString((out_ / "Plivan-1.4.0-windows.zip").string()),
                                         read.windows.sha256));
}

TEST_F(ReleaseCommandTest, TheKeyFileIsAStandardEd25519PrivateKeyOfThePrintedPublicKey) {
  const std::string publicKey = makeKey();
  FILE* file = std::fopen(key_.c_str(), "r");
  ASSERT_NE(file, nullptr);
  EVP_PKEY* pkey = PEM_read_PrivateKey(file, nullptr, nullptr, nullptr);
  std::fclose(file);
  ASSERT_NE(pkey, nullptr);
  EXPECT_EQ(EVP_PKEY_get_id(pkey), EVP_PKEY_ED25519);
  unsigned char raw[32];
  std::size_t length = sizeof raw;
  ASSERT_EQ(EVP_PKEY_get_raw_public_key(pkey, raw, &length), 1);
  EVP_PKEY_free(pkey);
  EXPECT_EQ(toHex(raw, length), publicKey);
}

TEST_F(ReleaseCommandTest, KeygenNeverReplacesAnExistingFile) {
  writeFile(key_, "önceki anahtar");
  const CommandRun run = keygen({"--out", key_.string()});
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_TRUE(run.out.empty());
  EXPECT_NE(run.err.find("zaten var"), std::string::npos) << run.err;
  EXPECT_EQ(readFile(key_), "önceki anahtar");

  for (const std::vector<std::string>& args : {std::vector<std::string>{},
                                               {"--out"},
                                               {"--cikti", "x"},
                                               {"--out", (folder_ / "yok" / "k.pem").string()}}) {
    const CommandRun refused = keygen(args);
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_FALSE(refused.err.empty());
    EXPECT_TRUE(refused.out.empty());
  }
}

TEST_F(ReleaseCommandTest, RefusedInputsExitTwoAndPublishNothing) {
  makeKey();
  const fs::path emptyPackage = folder_ / "bos.zip";
  writeFile(emptyPackage, "");
  const fs::path openKey = folder_ / "acik.pem";
  fs::copy_file(key_, openKey);
  fs::permissions(openKey, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  const fs::path garbageKey = folder_ / "bozuk.pem";
  writeFile(garbageKey, "-----BEGIN PRIVATE KEY-----\nAAAA\n-----END PRIVATE KEY-----\n");
  fs::permissions(garbageKey, fs::perms::owner_read | fs::perms::owner_write);
  // A valid PEM private key of another kind (X25519) is still not a signing key.
  const fs::path otherKind = folder_ / "x25519.pem";
  {
    unsigned char raw[32] = {1, 2, 3};
    EVP_PKEY* pkey = EVP_PKEY_new_raw_private_key(EVP_PKEY_X25519, nullptr, raw, sizeof raw);
    FILE* file = std::fopen(otherKind.c_str(), "w");
    PEM_write_PrivateKey(file, pkey, nullptr, nullptr, 0, nullptr, nullptr);
    std::fclose(file);
    EVP_PKEY_free(pkey);
    fs::permissions(otherKind, fs::perms::owner_read | fs::perms::owner_write);
  }

  struct Case {
    const char* label;
    std::string option;  // replaced (or removed when `value` is empty and `remove`)
    std::string value;
    std::string expected;  // part of the message
    bool remove = false;
  };
  const Case cases[] = {
      {"missing key", "--key", "", "Eksik seçenek: --key", true},
      {"missing out", "--out", "", "Eksik seçenek: --out", true},
      {"two-part version", "--version", "1.4", "Sürüm X.Y.Z"},
      {"leading zero", "--version", "1.04.0", "Sürüm X.Y.Z"},
      {"code zero", "--code", "0", "Yapı kodu 1 ile 999"},
      {"code 1000", "--code", "1000", "Yapı kodu 1 ile 999"},
      {"code not a number", "--code", "6a", "Yapı kodu 1 ile 999"},
      {"platform", "--platform", "android", "windows ya da linux"},
      {"package missing", "--package", (folder_ / "yok.zip").string(), "Paket dosyası bulunamadı"},
      {"package empty", "--package", emptyPackage.string(), "Paket dosyası boş"},
      {"key missing", "--key", (folder_ / "yok.pem").string(), "Anahtar dosyası okunamadı"},
      {"key readable by group", "--key", openKey.string(), "sahibinden başkası"},
      {"key not a key", "--key", garbageKey.string(), "Ed25519 gizli anahtarı içermiyor"},
      {"key of another kind", "--key", otherKind.string(), "Ed25519 gizli anahtarı içermiyor"},
      {"plain http", "--url", "http://guncelleme.example", "https://SUNUCU[:PORT]"},
      {"path in address", "--url", "https://guncelleme.example/plivan", "https://SUNUCU[:PORT]"},
      {"port out of range", "--url", "https://guncelleme.example:70000", "https://SUNUCU[:PORT]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::vector<std::string> args = releaseArgs();
    const auto at = std::find(args.begin(), args.end(), c.option);
    ASSERT_NE(at, args.end());
    if (c.remove) {
      args.erase(at, at + 2);
    } else {
      *(at + 1) = c.value;
    }
    const CommandRun run = release(args);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find(c.expected), std::string::npos) << run.err;
    EXPECT_TRUE(run.out.empty());
    EXPECT_FALSE(fs::exists(out_ / "surum.json"));
    EXPECT_FALSE(fs::exists(out_ / "surum.json.sig"));
  }

  const std::vector<std::vector<std::string>> malformed = {
      {"--bilinmeyen", "x"},
      {"--version", "1.4.1"},  // given twice
      {"--note"},              // no value at the end
      {"fazlalik"},
  };
  for (const auto& extra : malformed) {
    std::vector<std::string> args = releaseArgs();
    args.insert(args.end(), extra.begin(), extra.end());
    const CommandRun run = release(args);
    EXPECT_EQ(run.exitCode, 2) << extra.front();
    EXPECT_NE(run.err.find("Kullanım: plivan-server release"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(out_ / "surum.json"));
  }
}

TEST_F(ReleaseCommandTest, BuildCodesAtTheEdgesOfTheRangeAreTaken) {
  makeKey();
  for (const char* code : {"1", "999"}) {
    std::vector<std::string> args = releaseArgs();
    *(std::find(args.begin(), args.end(), "--code") + 1) = code;
    const CommandRun run = release(args);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(nlohmann::json::parse(readFile(out_ / "surum.json"))["kod"], std::stoi(code));
  }
}

// The program refuses larger downloads, so the command refuses to publish them.
TEST_F(ReleaseCommandTest, PackageSizeCapIsThePrograms) {
  makeKey();
  for (const auto& [size, accepted] :
       {std::pair{kMaxPackageBytes, true}, std::pair{kMaxPackageBytes + 1, false}}) {
    SCOPED_TRACE(size);
    fs::remove_all(out_);
    { std::ofstream sparse(package_, std::ios::binary | std::ios::trunc); }
    fs::resize_file(package_, size);
    const CommandRun run = release(releaseArgs());
    EXPECT_EQ(run.exitCode, accepted ? 0 : 2) << run.err;
    EXPECT_EQ(fs::exists(out_ / "surum.json"), accepted);
    if (accepted) {
      EXPECT_EQ(nlohmann::json::parse(readFile(out_ / "surum.json"))["windows"]["boyut"], size);
      EXPECT_EQ(fs::file_size(out_ / package_.filename()), size);
    } else {
      EXPECT_NE(run.err.find(std::to_string(kMaxPackageBytes)), std::string::npos) << run.err;
    }
  }
}

TEST_F(ReleaseCommandTest, SecondPlatformOfTheSameReleaseJoinsItsManifest) {
  const std::string publicKey = makeKey();
  ASSERT_EQ(release(releaseArgs()).exitCode, 0);
  const fs::path linuxPackage = folder_ / "plivan_1.4.0_amd64.deb";
  writeFile(linuxPackage, "deb paketi");
  std::vector<std::string> args = releaseArgs();
  *(std::find(args.begin(), args.end(), "--platform") + 1) = "linux";
  *(std::find(args.begin(), args.end(), "--package") + 1) = linuxPackage.string();
  const CommandRun run = release(args);
  ASSERT_EQ(run.exitCode, 0) << run.err;

  std::string manifest = readFile(out_ / "surum.json");
  EXPECT_TRUE(libsodiumVerifies(manifest, readFile(out_ / "surum.json.sig"), publicKey));
  auto json = nlohmann::json::parse(manifest);
  EXPECT_EQ(json["windows"]["sha256"], opensslSha256(packageBytes_));
  EXPECT_EQ(json["linux"]["sha256"], opensslSha256("deb paketi"));
  EXPECT_EQ(json["linux"]["url"], "https://guncelleme.example:8443/indir/plivan_1.4.0_amd64.deb");
  const SurumManifest read = SurumManifest::fromBytes(QByteArray::fromStdString(manifest));
  EXPECT_EQ(read.linuxArtifact.sha256, QString::fromStdString(opensslSha256("deb paketi")));

  // A new release starts a new manifest: the old Windows package is no longer offered.
  args = releaseArgs();
  *(std::find(args.begin(), args.end(), "--platform") + 1) = "linux";
  *(std::find(args.begin(), args.end(), "--package") + 1) = linuxPackage.string();
  *(std::find(args.begin(), args.end(), "--version") + 1) = "1.5.0";
  *(std::find(args.begin(), args.end(), "--code") + 1) = "7";
  ASSERT_EQ(release(args).exitCode, 0);
  json = nlohmann::json::parse(readFile(out_ / "surum.json"));
  EXPECT_EQ(json["surum"], "1.5.0");
  EXPECT_FALSE(json.contains("windows"));
  EXPECT_TRUE(json.contains("linux"));
}

// A manifest in the folder signed by someone else is never carried into ours.
TEST_F(ReleaseCommandTest, AManifestOfAnotherKeyIsReplacedNotMerged) {
  makeKey();
  fs::create_directories(out_);
  const std::string foreign =
      R"({"surum":"1.4.0","kod":6,"linux":{"url":"https://baska.example/x","sha256":"00"}})";
  writeFile(out_ / "surum.json", foreign);
  writeFile(out_ / "surum.json.sig", std::string(88, 'A'));
  ASSERT_EQ(release(releaseArgs()).exitCode, 0);
  const auto json = nlohmann::json::parse(readFile(out_ / "surum.json"));
  EXPECT_FALSE(json.contains("linux"));
  EXPECT_TRUE(json.contains("windows"));
}

TEST_F(ReleaseCommandTest, PackageNamesAreEncodedIntoAnAddressTheProgramParses) {
  makeKey();
  const fs::path named = folder_ / "Plivan Kurulum 1.4 (ş).zip";
  writeFile(named, "paket");
  std::vector<std::string> args = releaseArgs();
  *(std::find(args.begin(), args.end(), "--package") + 1) = named.string();
  ASSERT_EQ(release(args).exitCode, 0);
  const auto json = nlohmann::json::parse(readFile(out_ / "surum.json"));
  const std::string url = json["windows"]["url"];
  EXPECT_EQ(url, "https://guncelleme.example:8443/indir/Plivan%20Kurulum%201.4%20%28%C5%9F%29.zip");
  const QUrl parsed(QString::fromStdString(url), QUrl::StrictMode);
  ASSERT_TRUE(parsed.isValid());
  EXPECT_EQ(parsed.fileName(), QStringLiteral("Plivan Kurulum 1.4 (ş).zip"));
  EXPECT_EQ(readFile(out_ / "Plivan Kurulum 1.4 (ş).zip"), "paket");
}

TEST_F(ReleaseCommandTest, APackageAlreadyInTheOutputFolderIsPublishedInPlace) {
  makeKey();
  fs::create_directories(out_);
  const fs::path inPlace = out_ / "Plivan-1.4.0-windows.zip";
  writeFile(inPlace, packageBytes_);
  std::vector<std::string> args = releaseArgs();
  *(std::find(args.begin(), args.end(), "--package") + 1) = inPlace.string();
  ASSERT_EQ(release(args).exitCode, 0);
  EXPECT_EQ(readFile(inPlace), packageBytes_);
  EXPECT_EQ(nlohmann::json::parse(readFile(out_ / "surum.json"))["windows"]["sha256"],
            opensslSha256(packageBytes_));
}

TEST(ReleaseAddressTest, OnlyAnHttpsOriginIsAServerAddress) {
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"https://guncelleme.example", "https://guncelleme.example"},
      {"https://Guncelleme.Example:8443//", "https://guncelleme.example:8443"},
      {"HTTPS://host:443", "https://host"},
      {"https://127.0.0.1:9443", "https://127.0.0.1:9443"},
      {"https://[::1]:9443", "https://[::1]:9443"},
      {"https://host:65535", "https://host:65535"},
      {"https://host:65536", std::nullopt},
      {"https://host:0", std::nullopt},
      {"http://host", std::nullopt},
      {"https://host/yol", std::nullopt},
      {"https://user@host", std::nullopt},
      {"https://", std::nullopt},
      {"host:8443", std::nullopt},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(normalizedServerUrl(text), expected) << text;
  }
}

}  // namespace
}  // namespace plivan::server
