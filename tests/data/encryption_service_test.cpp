/*
 * Checks the backup encryption against the openssl command-line tool, so the format is proven
 * readable and writable outside the app. keyFor derives the key independently of the service, and
 * opensslCbc runs AES-256-CBC with a raw hex key and IV. Tests decrypt an exported backup with
 * openssl, restore a file encrypted by openssl, and check fresh salts and IVs, blank passwords and
 * damaged objects. Every test is skipped when openssl is not on the PATH.
 */
#include "data/services/encryption_service.h"
#include "backup_test_support.h"
#include "base/errors.h"
#include "data/services/json_backup_service.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace plivan::test {
namespace {

using Json = nlohmann::ordered_json;

// The key rule written out independently: SHA-256 of password ":" salt text.
QByteArray keyFor(const QString& password, const std::string& saltText) {
  // The key is derived from the salt's base64 text as stored in the file, not from its decoded
  // bytes; SHA-256 gives the 32 bytes AES-256 needs.
  return QCryptographicHash::hash(password.toUtf8() + ':' + QByteArray::fromStdString(saltText),
                                  QCryptographicHash::Sha256);
}

// AES-256-CBC through the openssl command, the key given as hex; nothing when it fails.
std::optional<QByteArray> opensslCbc(bool encrypt, const QByteArray& key, const QByteArray& iv,
                                     const QByteArray& input) {
  QProcess process;
  // Passing -K and -iv in hex makes openssl use the key and IV as given, with no password
  // derivation of its own; its default padding applies.
  process.start(QStringLiteral("openssl"),
                {QStringLiteral("enc"), encrypt ? QStringLiteral("-e") : QStringLiteral("-d"),
                 QStringLiteral("-aes-256-cbc"), QStringLiteral("-K"), QString::fromLatin1(key.toHex()),
                 QStringLiteral("-iv"), QString::fromLatin1(iv.toHex())});
  // Returning no result when openssl cannot start lets the caller's ASSERT_TRUE report the
  // failure.
  if (!process.waitForStarted()) return std::nullopt;
  process.write(input);
  process.closeWriteChannel();
  process.waitForFinished();
  // A crash or a nonzero exit, such as a padding error while decrypting, also gives no result.
  if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) return std::nullopt;
  return process.readAllStandardOutput();
}

class EncryptionServiceTest : public DataTest {
 protected:
  void SetUp() override {
    // Skips the test when openssl is not found on the PATH.
    if (QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty())
      GTEST_SKIP() << "openssl missing";
  }
};

TEST_F(EncryptionServiceTest, ProtectedBackupOpensWithOpensslCli) {
  auto database = AppDatabase::openAt(filePath(), clock_);
  JsonBackupService(*database, clock_).importBackup(readBackupFixture("workshop.json"));
  // The protected export stores salt, iv and cipherText as base64 text.
  const Json file = Json::parse(JsonBackupService(*database, clock_).exportBackup(QStringLiteral("Şifre 1")));
  const auto plain = opensslCbc(false, keyFor(QStringLiteral("Şifre 1"), file["salt"]),
                                QByteArray::fromBase64(QByteArray::fromStdString(file["iv"])),
                                QByteArray::fromBase64(QByteArray::fromStdString(file["cipherText"])));
  ASSERT_TRUE(plain);
  const Json data = Json::parse(plain->toStdString());
  // The decrypted text must equal the compact dump of its own parse, so it contains no indentation
  // or extra spaces.
  EXPECT_EQ(plain->toStdString(), data.dump());  // compact JSON
  EXPECT_EQ(data["customers"][0]["name"], "Ayşe Yılmaz");
}

TEST_F(EncryptionServiceTest, BackupEncryptedByOpensslCliRestores) {
  // A fixed salt text and a 16-byte IV, the AES block size, make the file reproducible.
  const std::string saltText = "c2FsdHNhbHRzYWx0c2FsdA==";
  const QByteArray iv = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f");
  const Json data = Json::parse(readBackupFixture("workshop.json"))["data"];
  const auto cipher =
      opensslCbc(true, keyFor(QStringLiteral("eski"), saltText), iv, QByteArray::fromStdString(data.dump()));
  ASSERT_TRUE(cipher);
  // A wrapper built by hand in the same shape as an exported file; restoring it with the matching
  // password must bring back the fixture's single order item.
  const Json file{{"encrypted", true},
                  {"salt", saltText},
                  {"iv", iv.toBase64().toStdString()},
                  {"cipherText", cipher->toBase64().toStdString()},
                  {"version", 2},
                  {"app", "3d_tornela"},
                  {"exported_at", "2025-03-04T10:11:12.123"}};
  auto database = AppDatabase::openAt(filePath(), clock_);
  EXPECT_EQ(
      JsonBackupService(*database, clock_).importBackup(file.dump(2), QStringLiteral("eski")).orderItems, 1);
}

TEST_F(EncryptionServiceTest, FreshSaltAndIvAndBlankPasswords) {
  // Two encryptions of the same text with the same password must use different salts and IVs.
  const Json a = EncryptionService::encrypt("{}", QStringLiteral("p"));
  const Json b = EncryptionService::encrypt("{}", QStringLiteral("p"));
  EXPECT_NE(a["salt"], b["salt"]);
  EXPECT_NE(a["iv"], b["iv"]);
  EXPECT_EQ(EncryptionService::decrypt(b, QStringLiteral("p")), "{}");

  struct Case {
    bool encrypt;
    const char* password;
    const char* message;
  } cases[] = {
      {true, "", "Şifreleme parolası boş olamaz."},
      {true, " \t ", "Şifreleme parolası boş olamaz."},
      {false, "", "Şifre çözme parolası boş olamaz."},
      {false, "  ", "Şifre çözme parolası boş olamaz."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.password);
    try {
      if (c.encrypt) {
        EncryptionService::encrypt("{}", QString::fromUtf8(c.password));
      } else {
        EncryptionService::decrypt(a, QString::fromUtf8(c.password));
      }
      // Reached only if no exception was thrown; any exception other than ArgumentError escapes
      // and fails the test.
      ADD_FAILURE() << "accepted";
    } catch (const ArgumentError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

TEST_F(EncryptionServiceTest, DamagedObjectsFail) {
  const Json good = EncryptionService::encrypt("{\"a\":1}", QStringLiteral("p"));
  // Copies the good object with one key replaced, so each case changes exactly one thing.
  const auto with = [&good](const char* key, Json value) {
    Json copy = good;
    copy[key] = std::move(value);
    return copy;
  };
  // Invalid UTF-8 that decrypts correctly still fails.
  const QByteArray iv(16, '\x01');
  const auto invalidUtf8 =
      opensslCbc(true, keyFor(QStringLiteral("p"), good["salt"]), iv, QByteArray("\xff\xfe", 2));
  ASSERT_TRUE(invalidUtf8);
  struct Case {
    const char* name;
    Json object;
    const char* message;
  } cases[] = {
      {"iv missing",
       [&] {
         Json c = good;
         c.erase("iv");
         return c;
       }(),
       "Geçersiz şifrelenmiş yedek biçimi."},
      {"cipher not text", with("cipherText", 12), "Geçersiz şifrelenmiş yedek biçimi."},
      {"short iv", with("iv", "AAAA"), "Hatalı parola veya bozuk dosya."},
      {"cut cipher", with("cipherText", good["cipherText"].get<std::string>().substr(0, 20) + "=="),
       "Hatalı parola veya bozuk dosya."},
      {"other salt", with("salt", "AAAAAAAAAAAAAAAAAAAAAA=="), "Hatalı parola veya bozuk dosya."},
      {"invalid utf-8",
       [&] {
         Json c = with("iv", iv.toBase64().toStdString());
         c["cipherText"] = invalidUtf8->toBase64().toStdString();
         return c;
       }(),
       "Hatalı parola veya bozuk dosya."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      EncryptionService::decrypt(c.object, QStringLiteral("p"));
      ADD_FAILURE() << "accepted";
    } catch (const FormatError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

}  // namespace
}  // namespace plivan::test
