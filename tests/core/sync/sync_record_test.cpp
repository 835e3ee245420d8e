/*
 * Pins the wire formats used by sync: the fixed order of SyncRecordType with each table and wire
 * name, and the key order and reading rules of EncryptedSyncRecord JSON. It also covers the
 * associated data that binds a record's id, tur, time and silindi to its ciphertext. The
 * SyncCrypto tests check the sealed layout (a 12-byte nonce, a 16-byte tag, then the ciphertext,
 * all in Base64), that any changed byte or field fails to open, and that libsodium's AES-256-GCM
 * opens what the program seals and the reverse. The last test fixes the text of
 * SyncIntegrityException.
 */
#include "base/errors.h"
#include "core/sync/encrypted_sync_record.h"
#include "core/sync/sync_crypto.h"
#include "core/sync/sync_integrity_exception.h"
#include "core/sync/sync_record_type.h"

#include <gtest/gtest.h>
#include <sodium.h>
#include <nlohmann/json.hpp>

#include <string>

namespace plivan {
namespace {

using Json = nlohmann::json;

std::string u8(const QString& text) {
  return text.toStdString();
}

// Runs call and returns the what() text of an Error it throws, or "<no error>" when it throws
// nothing, so a missing throw shows as a readable mismatch. Other exception types pass through.
template <typename Error, typename Call>
std::string messageOf(Call call) {
  try {
    call();
  } catch (const Error& e) {
    return e.what();
  }
  return "<no error>";
}

// Builds a 32-byte key of fill, fill+1 and so on, wrapping at 256 through the uint8 cast, so
// key(1) and key(2) differ in every byte.
crypto::SecretBytes key(std::uint8_t fill) {
  crypto::SecretBytes bytes(32);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes.data()[i] = static_cast<std::uint8_t>(fill + i);
  return bytes;
}

TEST(SyncRecordTypeTest, OrderTablesAndWireNames) {
  const std::pair<const char*, const char*> expected[] = {{"printers", "yazici"},
                                                          {"materials", "malzeme"},
                                                          {"hardware_presets", "donanim"},
                                                          {"consumables", "sarf"},
                                                          {"app_settings", "ayar"},
                                                          {"print_jobs", "gecmis"},
                                                          {"spools", "makara"},
                                                          {"stock_movements", "stok_hareketi"},
                                                          {"customers", "musteri"},
                                                          {"orders", "siparis"},
                                                          {"order_items", "siparis_kalemi"}};
  // values() is checked position by position, so inserting or moving a type breaks this test.
  ASSERT_EQ(SyncRecordType::values().size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const SyncRecordType type = SyncRecordType::values()[i];
    EXPECT_EQ(u8(type.tableName()), expected[i].first);
    EXPECT_EQ(u8(type.wireName()), expected[i].second);
    EXPECT_EQ(SyncRecordType::fromWireName(type.wireName()), type);
  }
  EXPECT_EQ(SyncRecordType::fromWireName(QStringLiteral("stok_hareketi")), SyncRecordType::stokHareketi);
}

TEST(SyncRecordTypeTest, UnknownWireNameIsRejected) {
  // Wire names match exactly: a capitalised name, the camelCase form, a table name, empty text and
  // a leading space all fail. The message repeats the name as given.
  for (const char* name : {"Yazici", "stokHareketi", "printers", "", " yazici"}) {
    EXPECT_EQ(messageOf<ArgumentError>([&] { SyncRecordType::fromWireName(QString::fromUtf8(name)); }),
              std::string("Bilinmeyen kayıt türü: ") + name);
  }
}

TEST(EncryptedSyncRecordTest, WritesKeysInWireOrder) {
  const EncryptedSyncRecord record{
      QStringLiteral("p1"),  QStringLiteral("yazici"), 42, QStringLiteral("device_1"), 0,
      QStringLiteral("QUJD")};
  EXPECT_EQ(
      record.toJson().dump(),
      R"({"id":"p1","tur":"yazici","guncelleme_zamani":42,"cihaz_id":"device_1","silindi":0,"sifreli_veri":"QUJD"})");
  EXPECT_EQ(EncryptedSyncRecord::fromJson(Json::parse(record.toJson().dump())), record);
  // associatedData joins id, tur, time and silindi with '|' and leaves out cihaz_id and
  // sifreli_veri.
  EXPECT_EQ(record.associatedData(), QByteArray("p1|yazici|42|0"));
}

TEST(EncryptedSyncRecordTest, ReadingRules) {
  struct Case {
    const char* json;
    long long time;
    const char* device;
    long long deleted;
  };
  // The time may arrive as a JSON real and is cut toward zero, so 42.9 becomes 42 and -7.5 becomes
  // -7. A missing or null cihaz_id reads as empty, a missing or null silindi reads as 0, and 1.0
  // reads as 1. 1734000000000 needs more than 32 bits and must read exactly.
  const Case cases[] = {
      {R"({"id":"a","tur":"sarf","guncelleme_zamani":42.0,"sifreli_veri":"x"})", 42, "", 0},
      {R"({"id":"a","tur":"sarf","guncelleme_zamani":42.9,"cihaz_id":null,"silindi":null,"sifreli_veri":"x"})",
       42, "", 0},
      {R"({"id":"a","tur":"sarf","guncelleme_zamani":-7.5,"cihaz_id":"d","silindi":1.0,"sifreli_veri":"x"})",
       -7, "d", 1},
      {R"({"id":"a","tur":"sarf","guncelleme_zamani":1734000000000,"silindi":1,"sifreli_veri":"x"})",
       1734000000000, "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    const auto record = EncryptedSyncRecord::fromJson(Json::parse(c.json));
    EXPECT_EQ(record.guncellemeZamani, c.time);
    EXPECT_EQ(u8(record.cihazId), c.device);
    EXPECT_EQ(record.silindi, c.deleted);
  }
}

TEST(EncryptedSyncRecordTest, UnreadableRecordsNameTheField) {
  // Each bad field is named in the message: id missing or not a string, and tur missing. The time
  // fails when missing, null, a string, 1e300, or above the signed 64-bit range. cihaz_id fails as
  // a number, silindi as a boolean even though 1.0 is accepted, and sifreli_veri when missing.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"tur":"sarf","guncelleme_zamani":1,"sifreli_veri":"x"})", "id"},
      {R"({"id":7,"tur":"sarf","guncelleme_zamani":1,"sifreli_veri":"x"})", "id"},
      {R"({"id":"a","guncelleme_zamani":1,"sifreli_veri":"x"})", "tur"},
      {R"({"id":"a","tur":"sarf","sifreli_veri":"x"})", "guncelleme_zamani"},
      {R"({"id":"a","tur":"sarf","guncelleme_zamani":null,"sifreli_veri":"x"})", "guncelleme_zamani"},
      {R"({"id":"a","tur":"sarf","guncelleme_zamani":"42","sifreli_veri":"x"})", "guncelleme_zamani"},
      {R"({"id":"a","tur":"sarf","guncelleme_zamani":1e300,"sifreli_veri":"x"})", "guncelleme_zamani"},
      {R"({"id":"a","tur":"sarf","guncelleme_zamani":18446744073709551615,"sifreli_veri":"x"})",
       "guncelleme_zamani"},
      {R"({"id":"a","tur":"sarf","guncelleme_zamani":1,"cihaz_id":5,"sifreli_veri":"x"})", "cihaz_id"},
      {R"({"id":"a","tur":"sarf","guncelleme_zamani":1,"silindi":true,"sifreli_veri":"x"})", "silindi"},
      {R"({"id":"a","tur":"sarf","guncelleme_zamani":1})", "sifreli_veri"},
  };
  for (const auto& [json, field] : cases) {
    EXPECT_EQ(messageOf<FormatError>([&] { EncryptedSyncRecord::fromJson(Json::parse(json)); }),
              std::string("Eşitleme kaydı okunamadı: \"") + field + "\" alanı eksik veya hatalı.")
        << json;
  }
  // A top-level array instead of an object is also a FormatError.
  EXPECT_THROW(EncryptedSyncRecord::fromJson(Json::array()), FormatError);
}

class RecordCryptoTest : public ::testing::Test {
 protected:
  const crypto::SecretBytes recordKey = key(1);
  // Associated data for record p1 of type yazici at time 42 with silindi 0, shared by every crypto
  // test here.
  const QByteArray ad =
      EncryptedSyncRecord::associatedData(QStringLiteral("p1"), QStringLiteral("yazici"), 42, 0);
};

TEST_F(RecordCryptoTest, RoundTripWithFreshNonce) {
  // The row holds multi-byte UTF-8 characters, so its byte length, not its QString length, sets
  // the sealed size checked below.
  const QString row = QStringLiteral(R"({"id":"p1","name":"Ender ğüşİöç ₺","power_watts":1000.0})");
  const QString first = SyncCrypto::encryptData(row, recordKey, ad);
  const QString second = SyncCrypto::encryptData(row, recordKey, ad);
  // A fresh random nonce per call makes two seals of the same row differ, yet both open.
  EXPECT_NE(first, second);
  EXPECT_EQ(SyncCrypto::decryptData(first, recordKey, ad), row);
  EXPECT_EQ(SyncCrypto::decryptData(second, recordKey, ad), row);
  // nonce ‖ tag ‖ ciphertext, as long as the UTF-8 plaintext.
  EXPECT_EQ(QByteArray::fromBase64(first.toLatin1()).size(), 28 + row.toUtf8().size());
}

TEST_F(RecordCryptoTest, EmptyPlaintextIsExactly28Bytes) {
  const QString sealed = SyncCrypto::encryptData(QString(), recordKey, ad);
  // An empty plaintext still carries the nonce and tag, so the sealed bytes are exactly 12 + 16.
  EXPECT_EQ(QByteArray::fromBase64(sealed.toLatin1()).size(), 28);
  EXPECT_EQ(SyncCrypto::decryptData(sealed, recordKey, ad), QString());
}

TEST_F(RecordCryptoTest, AnyChangeFailsToOpen) {
  const QString sealed = SyncCrypto::encryptData(QStringLiteral("{\"id\":\"p1\"}"), recordKey, ad);
  const QByteArray bytes = QByteArray::fromBase64(sealed.toLatin1());
  // Flips the lowest bit of one byte in a copy and re-encodes the copy as Base64.
  const auto flipped = [&](int index) {
    QByteArray copy = bytes;
    copy[index] = static_cast<char>(copy[index] ^ 0x01);
    return QString::fromLatin1(copy.toBase64());
  };
  struct Case {
    const char* what;
    QString data;
    QByteArray associated;
    crypto::SecretBytes useKey;
  };
  // Index 0 is in the nonce, 12 is the first tag byte and the last index is ciphertext. The other
  // cases keep the bytes but change one associated-data field or the key. Every case must give the
  // same verification message.
  const Case cases[] = {
      {"nonce byte", flipped(0), ad, recordKey},
      {"tag byte", flipped(12), ad, recordKey},
      {"ciphertext byte", flipped(static_cast<int>(bytes.size()) - 1), ad, recordKey},
      {"silindi 0 to 1", sealed,
       EncryptedSyncRecord::associatedData(QStringLiteral("p1"), QStringLiteral("yazici"), 42, 1), recordKey},
      {"time + 1", sealed,
       EncryptedSyncRecord::associatedData(QStringLiteral("p1"), QStringLiteral("yazici"), 43, 0), recordKey},
      {"other id", sealed,
       EncryptedSyncRecord::associatedData(QStringLiteral("p2"), QStringLiteral("yazici"), 42, 0), recordKey},
      {"other type", sealed,
       EncryptedSyncRecord::associatedData(QStringLiteral("p1"), QStringLiteral("sarf"), 42, 0), recordKey},
      {"other vault key", sealed, ad, key(2)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(messageOf<FormatError>([&] { SyncCrypto::decryptData(c.data, c.useKey, c.associated); }),
              "Şifreli veri doğrulanamadı.")
        << c.what;
  }
}

TEST_F(RecordCryptoTest, ShortOrMalformedDataIsAFormatError) {
  // 27 bytes is one short of the 28 that the nonce and tag need. That, empty text, a '!' outside
  // Base64 and non-Latin-1 letters each give the same format message, which differs from the
  // verification one.
  const QString shortData = QString::fromLatin1(QByteArray(27, 'a').toBase64());
  for (const QString& data :
       {shortData, QString(), QStringLiteral("bm90IGJhc2U2NA=!"), QStringLiteral("ÇÇÇÇ")}) {
    EXPECT_EQ(messageOf<FormatError>([&] { SyncCrypto::decryptData(data, recordKey, ad); }),
              "Şifreli veri formatı çok kısa veya geçersiz.")
        << u8(data);
  }
}

TEST_F(RecordCryptoTest, MalformedUtf8PlaintextIsRejected) {
  // encryptUtf8 seals raw bytes, so it can seal bytes that are not UTF-8. The record still
  // authenticates, and decryptData then refuses it with the UTF-8 message.
  const QString sealed = SyncCrypto::encryptUtf8("{\"a\":\"\xff\xfe\"}", recordKey, ad);
  EXPECT_EQ(messageOf<FormatError>([&] { SyncCrypto::decryptData(sealed, recordKey, ad); }),
            "Çözülen veri geçerli UTF-8 değil.");
}

// libsodium's AES-256-GCM is a separate implementation from OpenSSL's: what it opens, any
// conforming reader given the record key opens.
TEST_F(RecordCryptoTest, OpensWithAnIndependentAesGcm) {
  ASSERT_GE(sodium_init(), 0);
  // libsodium provides AES-256-GCM only where the CPU has hardware AES support, so the test is
  // skipped otherwise.
  if (crypto_aead_aes256gcm_is_available() == 0) GTEST_SKIP() << "no AES-NI: libsodium has no AES-GCM here";
  const std::string row = R"({"id":"p1","name":"Çatal ₺","power_watts":200.5})";
  const QByteArray sealed = QByteArray::fromBase64(SyncCrypto::encryptUtf8(row, recordKey, ad).toLatin1());
  // libsodium takes ciphertext ‖ tag; the record carries nonce ‖ tag ‖ ciphertext.
  const QByteArray nonce = sealed.left(12);
  // mid(28) is the ciphertext and mid(12, 16) is the tag, reordered into the ciphertext ‖ tag form
  // libsodium reads.
  const QByteArray combined = sealed.mid(28) + sealed.mid(12, 16);
  // The plaintext is as long as combined less the 16-byte tag.
  std::string plain(static_cast<std::size_t>(combined.size()) - 16, '\0');
  unsigned long long length = 0;
  ASSERT_EQ(crypto_aead_aes256gcm_decrypt(reinterpret_cast<unsigned char*>(plain.data()), &length, nullptr,
                                          reinterpret_cast<const unsigned char*>(combined.constData()),
                                          static_cast<unsigned long long>(combined.size()),
                                          reinterpret_cast<const unsigned char*>(ad.constData()),
                                          static_cast<unsigned long long>(ad.size()),
                                          reinterpret_cast<const unsigned char*>(nonce.constData()),
                                          recordKey.data()),
            0);
  EXPECT_EQ(plain.substr(0, length), row);

  // And the other way: a record sealed by libsodium opens in the program.
  const std::string message = R"({"id":"x"})";
  std::vector<unsigned char> out(message.size() + 16);
  std::array<unsigned char, 12> theirNonce{};
  randombytes_buf(theirNonce.data(), theirNonce.size());
  unsigned long long outLength = 0;
  crypto_aead_aes256gcm_encrypt(
      out.data(), &outLength, reinterpret_cast<const unsigned char*>(message.data()), message.size(),
      reinterpret_cast<const unsigned char*>(ad.constData()), static_cast<unsigned long long>(ad.size()),
      nullptr, theirNonce.data(), recordKey.data());
  // libsodium writes the ciphertext followed by the tag, so the tag starts at message.size(). The
  // packed record reorders this to nonce ‖ tag ‖ ciphertext.
  QByteArray packed(reinterpret_cast<const char*>(theirNonce.data()), 12);
  packed += QByteArray(reinterpret_cast<const char*>(out.data() + message.size()), 16);
  packed += QByteArray(reinterpret_cast<const char*>(out.data()), static_cast<qsizetype>(message.size()));
  EXPECT_EQ(SyncCrypto::decryptUtf8(QString::fromLatin1(packed.toBase64()), recordKey, ad), message);
}

TEST(SyncIntegrityExceptionTest, MessageAndTextForm) {
  const SyncIntegrityException error(QStringLiteral("sp_1"));
  // what() gives the message with the record ID inside, toString prefixes the class name and ": ",
  // and recordId returns the ID alone.
  EXPECT_STREQ(error.what(),
               "Kayıt bütünlüğü doğrulanamadı (ID: sp_1). Veri kurcalanmış veya bozulmuş olabilir.");
  EXPECT_EQ(u8(error.toString()),
            "SyncIntegrityException: Kayıt bütünlüğü doğrulanamadı (ID: sp_1). Veri kurcalanmış veya "
            "bozulmuş olabilir.");
  EXPECT_EQ(u8(error.recordId()), "sp_1");
}

}  // namespace
}  // namespace plivan
