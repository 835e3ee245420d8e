/*
 * Tests SHA-256, HKDF-SHA256, AES-256-GCM, AES-256-CBC with PKCS#7 padding, Base64, random bytes
 * and wiping. The checks use published vectors, Qt's own SHA-256, and tables of bad inputs. In
 * each bad-input table, every row changes one thing from a known-good value, so each row fails for
 * its own reason. Results are compared as lower-case hex text through toHex and hexOf, so a
 * failure prints both values readably.
 */
#include "base/crypto/crypto_primitives.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace plivan::crypto {
namespace {

// Qt's fromHex skips characters that are not hex digits instead of failing, so a typo here
// shortens the bytes rather than stopping the test.
QByteArray hex(const char* text) {
  return QByteArray::fromHex(text);
}

// Used where the code under test gives a QByteArray rather than the byte type that toHex takes.
QString hexOf(const QByteArray& bytes) {
  return QString::fromLatin1(bytes.toHex());
}

TEST(Sha256Test, PublishedVectorsWholeAndInPieces) {
  struct Case {
    QByteArray message;
    const char* digest;
  };
  // The third message is 56 bytes. With the 0x80 byte and the 8-byte length, it no longer fits one
  // 64-byte block, so the padding spills into a second block.
  const Case cases[] = {
      {QByteArray(), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {QByteArray("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {QByteArray("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message.toStdString());
    EXPECT_EQ(toHex(sha256(bytesOf(c.message))), QString::fromLatin1(c.digest));
    // Every split point gives the digest of the whole.
    for (qsizetype cut = 0; cut <= c.message.size(); ++cut) {
      // cut runs from 0 to the size inclusive, so the first and last splits feed one empty piece.
      // For "abc" that gives four hashes: ""+"abc", "a"+"bc", "ab"+"c" and "abc"+"". Each uses a
      // fresh Sha256.
      Sha256 hash;
      hash.addData(bytesOf(c.message.left(cut)));
      hash.addData(bytesOf(c.message.mid(cut)));
      EXPECT_EQ(toHex(hash.result()), QString::fromLatin1(c.digest)) << cut;
    }
  }
}

// Files around the size of one read, against Qt's own SHA-256.
TEST(Sha256Test, FileReadInChunksMatchesQtDigest) {
  // QTemporaryDir deletes the folder and its file when it goes out of scope.
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  // The sizes bracket 65536 from both sides. 200000 spans several such lengths with a remainder,
  // and 0 hashes an empty file.
  for (const qsizetype size : {0, 65535, 65536, 65537, 200000}) {
    SCOPED_TRACE(size);
    QByteArray content(size, Qt::Uninitialized);
    // The pattern repeats every 251 bytes, which is prime, so it never lines up with power-of-two
    // chunk boundaries. For example, i=0 gives 7 and i=1 gives 38.
    for (qsizetype i = 0; i < size; ++i) content[i] = static_cast<char>((i * 31 + 7) % 251);
    QFile file(folder.filePath(QStringLiteral("paket.bin")));
    // Truncate is needed because the same file name is reused and an earlier, larger size would
    // otherwise leave bytes behind.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(content), size);
    // Closing flushes the write. Reopening read-only starts reading from offset 0.
    file.close();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    Sha256 hash;
    ASSERT_TRUE(hash.addData(file));
    EXPECT_EQ(toHex(hash.result()), hexOf(QCryptographicHash::hash(content, QCryptographicHash::Sha256)));
  }
}

// Both a QBuffer never opened and one opened only for writing must make addData report false.
TEST(Sha256Test, UnreadableDeviceIsRefused) {
  QBuffer closed;
  Sha256 hash;
  EXPECT_FALSE(hash.addData(closed));
  QBuffer writeOnly;
  ASSERT_TRUE(writeOnly.open(QIODevice::WriteOnly));
  EXPECT_FALSE(hash.addData(writeOnly));
}

// The lengths 42 and 82 are not multiples of 32, so the last HKDF block is cut: 42 = 32 + 10 and
// 82 = 2×32 + 18. The third case uses an empty salt and empty info.
TEST(HkdfTest, Rfc5869Sha256Vectors) {
  struct Case {
    QByteArray ikm, salt, info;
    std::size_t length;
    const char* okm;
  };
  const Case cases[] = {
      {QByteArray(22, '\x0b'), hex("000102030405060708090a0b0c"), hex("f0f1f2f3f4f5f6f7f8f9"), 42,
       "3cb25f25faacd57a90434f64d0362f2a2d2d0a90cf1a5a4c5db02d56ecc4c5bf34007208d5b887185865"},
      {hex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f202122232425262728292a2b2c2d2e2f"
           "303132333435363738393a3b3c3d3e3f404142434445464748494a4b4c4d4e4f"),
       hex("606162636465666768696a6b6c6d6e6f707172737475767778797a7b7c7d7e7f808182838485868788898a8b8c8d8e8f"
           "909192939495969798999a9b9c9d9e9fa0a1a2a3a4a5a6a7a8a9aaabacadaeaf"),
       hex("b0b1b2b3b4b5b6b7b8b9babbbcbdbebfc0c1c2c3c4c5c6c7c8c9cacbcccdcecfd0d1d2d3d4d5d6d7d8d9dadbdcdddedf"
           "e0e1e2e3e4e5e6e7e8e9eaebecedeeeff0f1f2f3f4f5f6f7f8f9fafbfcfdfeff"),
       82,
       "b11e398dc80327a1c8e7f78c596a49344f012eda2d4efad8a050cc4c19afa97c59045a99cac7827271cb41c65e590e09da327"
       "5600c"
       "2f09b8367793a9aca3db71cc30c58179ec3e87c14c01d5c1f3434f1d87"},
      {QByteArray(22, '\x0b'), QByteArray(), QByteArray(), 42,
       "8da4e775a563c18f715f802a063c5a31b8a11f5c5ee1879ec3454e5f3c738d2d9d201395faa4b61a96c8"},
  };
  for (const auto& c : cases) {
    // The info view takes its length from size(), not from a terminating zero, so zero bytes
    // inside the info would still count.
    const auto okm = hkdfSha256(bytesOf(c.ikm), bytesOf(c.salt),
                                std::string_view(c.info.constData(), c.info.size()), c.length);
    EXPECT_EQ(toHex(okm), QString::fromLatin1(c.okm));
  }
}

// Test case 16 of McGrew and Viega's GCM paper: AES-256, 96-bit IV, associated data.
class AesGcmTest : public ::testing::Test {
 protected:
  const QByteArray key = hex("feffe9928665731c6d6a8f9467308308feffe9928665731c6d6a8f9467308308");
  const QByteArray nonce = hex("cafebabefacedbaddecaf888");
  const QByteArray associated = hex("feedfacedeadbeeffeedfacedeadbeefabaddad2");
  // The plain text is 60 bytes, three whole blocks plus 12. The cipher text has the same length
  // because GCM adds no padding and keeps the tag apart.
  const QByteArray plain =
      hex("d9313225f88406e5a55909c5aff5269a86a7a9531534f7da2e4c303d8a318a721c3c0c95956809532fcf0e2449a6b525b1"
          "6aedf5"
          "aa0de657ba637b39");
  const QByteArray cipher =
      hex("522dc1f099567d07f47f37a32a84427d643a8cdcbfe5c0c97598a2bd2555d1aa8cb08e48590dbb3da7b08b1056828838c5"
          "f61e63"
          "93ba7a0abcc9f662");
  // A full 16-byte tag. The table below shows that a 15-byte one is refused.
  const QByteArray tag = hex("76fc6ece0f4e1768cddf8853bb2d551b");
};

// Encrypting must give both the published cipher text and tag, and decrypting them must return the
// plain text.
TEST_F(AesGcmTest, PublishedVectorBothWays) {
  const auto sealed = aes256GcmEncrypt(bytesOf(key), bytesOf(nonce), bytesOf(associated), bytesOf(plain));
  EXPECT_EQ(hexOf(sealed.ciphertext), hexOf(cipher));
  EXPECT_EQ(hexOf(sealed.tag), hexOf(tag));
  const auto opened =
      aes256GcmDecrypt(bytesOf(key), bytesOf(nonce), bytesOf(associated), bytesOf(cipher), bytesOf(tag));
  ASSERT_TRUE(opened);
  EXPECT_EQ(toQByteArray(*opened), plain);
}

TEST_F(AesGcmTest, AnythingChangedDoesNotOpen) {
  // The lambda takes the array by value, so each call flips the lowest bit of one byte in a copy
  // and leaves the fixture's value unchanged.
  const auto flipped = [](QByteArray bytes, qsizetype at) {
    bytes[at] = static_cast<char>(bytes[at] ^ 0x01);
    return bytes;
  };
  struct Case {
    const char* name;
    QByteArray key, nonce, associated, cipher, tag;
  };
  // "no associated data" drops all 20 bytes rather than changing one. "tag of 15 bytes" checks
  // that a shortened tag is refused, not checked as a shorter tag.
  const Case cases[] = {
      {"cipher text", key, nonce, associated, flipped(cipher, 10), tag},
      {"tag", key, nonce, associated, cipher, flipped(tag, 15)},
      {"associated data", key, nonce, flipped(associated, 0), cipher, tag},
      {"no associated data", key, nonce, QByteArray(), cipher, tag},
      {"nonce", key, flipped(nonce, 11), associated, cipher, tag},
      {"key", flipped(key, 31), nonce, associated, cipher, tag},
      {"tag of 15 bytes", key, nonce, associated, cipher, tag.left(15)},
      {"cipher text cut short", key, nonce, associated, cipher.chopped(1), tag},
      {"no nonce", key, QByteArray(), associated, cipher, tag},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(aes256GcmDecrypt(bytesOf(c.key), bytesOf(c.nonce), bytesOf(c.associated), bytesOf(c.cipher),
                                  bytesOf(c.tag)));
  }
}

TEST_F(AesGcmTest, KeyOfAnotherSizeIsAnError) {
  for (const qsizetype size : {31, 33}) {
    SCOPED_TRACE(size);
    try {
      // size - 31 is 0 for 31 and 2 for 33, so the keys are 31 bytes and 31 + 2 = 33 bytes. Either
      // size must throw CryptoError before anything is returned.
      aes256GcmEncrypt(bytesOf(key.left(31) + QByteArray(size - 31, 'k')), bytesOf(nonce), {},
                       bytesOf(plain));
      ADD_FAILURE() << "encrypted";
    } catch (const CryptoError& e) {
      // The message text is compared exactly, so rewording it in the library breaks this test.
      EXPECT_EQ(e.message(), QStringLiteral("Şifreleme işlemi başarısız: AES-GCM"));
    }
  }
}

// NIST SP 800-38A, F.2.5 (CBC-AES256.Encrypt): four whole blocks, so PKCS#7 adds one block of 0x10.
class AesCbcTest : public ::testing::Test {
 protected:
  const QByteArray key = hex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
  const QByteArray iv = hex("000102030405060708090a0b0c0d0e0f");
  const QByteArray plain =
      hex("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e5130c81c46a35ce411e5fbc1191a0a52eff6"
          "9f2445"
          "df4f9b17ad2b417be66c3710");
  const QByteArray nistCipher =
      hex("f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d39f23369a9d9bacfa530e26304231461b2"
          "eb05e2"
          "c39be9fcda6c19078c6a9d1b");
};

TEST_F(AesCbcTest, PublishedVectorWithItsPaddingBlock) {
  const QByteArray cipher = aes256CbcEncrypt(bytesOf(key), bytesOf(iv), bytesOf(plain));
  // The 64 bytes of plain text gain one full padding block: 64 + 16 = 80.
  ASSERT_EQ(cipher.size(), 80);
  EXPECT_EQ(hexOf(cipher.left(64)), hexOf(nistCipher));
  // The padding block is the last cipher block XOR sixteen 0x10 bytes, encrypted.
  EXPECT_EQ(hexOf(cipher.mid(64)), QStringLiteral("3f461796d6b0d6b2e0c2a72b4d80e644"));
  // Decrypting removes that padding block and gives back the 64 plain bytes.
  const auto opened = aes256CbcDecrypt(bytesOf(key), bytesOf(iv), bytesOf(cipher));
  ASSERT_TRUE(opened);
  EXPECT_EQ(toQByteArray(*opened), plain);
}

TEST_F(AesCbcTest, PaddingFillsTheLastBlock) {
  // The cipher size is (n / 16 + 1) × 16. So 0 → 16 (sixteen 0x10 bytes), 15 → 16 (one 0x01), 16 →
  // 32 and 17 → 32.
  const std::pair<qsizetype, qsizetype> cases[] = {{0, 16}, {15, 16}, {16, 32}, {17, 32}};
  for (const auto& [plainSize, cipherSize] : cases) {
    SCOPED_TRACE(plainSize);
    const QByteArray text = plain.left(plainSize);
    const QByteArray cipher = aes256CbcEncrypt(bytesOf(key), bytesOf(iv), bytesOf(text));
    EXPECT_EQ(cipher.size(), cipherSize);
    const auto opened = aes256CbcDecrypt(bytesOf(key), bytesOf(iv), bytesOf(cipher));
    ASSERT_TRUE(opened);
    EXPECT_EQ(toQByteArray(*opened), text);
  }
}

TEST_F(AesCbcTest, WhatDoesNotDecryptIsAbsent) {
  // One block holding 15 bytes and the padding byte 0x01; changing the IV's last byte changes
  // exactly that padding byte.
  const QByteArray oneBlock = aes256CbcEncrypt(bytesOf(key), bytesOf(iv), bytesOf(plain.left(15)));
  // In CBC, the first plain block is the decrypted block XOR the IV, so XOR-ing the IV's last byte
  // changes the padding byte the same way. 0x01^0x01 gives 0, 0x01^0x02 gives 3, and 0x01^0x10
  // gives 17.
  const auto withLastIvByte = [this](char x) {
    QByteArray changed = iv;
    changed[15] = static_cast<char>(changed[15] ^ x);
    return changed;
  };
  struct Case {
    const char* name;
    QByteArray key, iv, cipher;
  };
  // A padding value of 3 claims the two plain bytes before it as padding too, so the check must
  // look at every byte the value claims. The key row shows that decrypting reports a wrong key
  // size as an empty result, whereas encrypting throws (next test).
  const Case cases[] = {
      {"padding byte 0", key, withLastIvByte(0x01), oneBlock},
      {"padding byte 3 over plain text", key, withLastIvByte(0x02), oneBlock},
      {"padding byte 17", key, withLastIvByte(0x10), oneBlock},
      {"cipher text of 15 bytes", key, iv, oneBlock.left(15)},
      {"cipher text of 17 bytes", key, iv, oneBlock + 'x'},
      {"no cipher text", key, iv, QByteArray()},
      {"IV of 15 bytes", key, iv.left(15), oneBlock},
      {"IV of 17 bytes", key, iv + 'x', oneBlock},
      {"key of 31 bytes", key.left(31), iv, oneBlock},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(aes256CbcDecrypt(bytesOf(c.key), bytesOf(c.iv), bytesOf(c.cipher)));
  }
  // The unchanged block still opens: the rows above fail for their own reason.
  EXPECT_TRUE(aes256CbcDecrypt(bytesOf(key), bytesOf(iv), bytesOf(oneBlock)));
}

TEST_F(AesCbcTest, KeyOrIvOfAnotherSizeIsAnError) {
  const std::pair<QByteArray, QByteArray> cases[] = {
      {key.left(31), iv}, {key + 'k', iv}, {key, iv.left(15)}, {key, iv + 'i'}};
  for (const auto& [useKey, useIv] : cases) {
    // Encrypting must throw for a key of 31 or 33 bytes and for an IV of 15 or 17 bytes.
    EXPECT_THROW(aes256CbcEncrypt(bytesOf(useKey), bytesOf(useIv), bytesOf(plain)), CryptoError);
  }
}

// Each alphabet refuses the other's characters ('+/' against '-_'). Both refuse a space, '@', a
// non-ASCII letter and '=' before the end. Empty text decodes to empty bytes, not to nothing. The
// QByteArrayView overload, fed the UTF-8 bytes, must agree with the QString one.
TEST(Base64Test, DecodingIsStrict) {
  struct Case {
    QString text;
    std::optional<QByteArray> standard;
    std::optional<QByteArray> url;
  };
  const Case cases[] = {
      {QString(), QByteArray(), QByteArray()},
      {QStringLiteral("+/8="), hex("fbff"), std::nullopt},
      {QStringLiteral("-_8="), std::nullopt, hex("fbff")},
      {QStringLiteral("YWJj"), QByteArray("abc"), QByteArray("abc")},
      {QStringLiteral("YW Jj"), std::nullopt, std::nullopt},
      {QStringLiteral("YWJj@"), std::nullopt, std::nullopt},
      {QStringLiteral("YWJjö"), std::nullopt, std::nullopt},
      {QStringLiteral("Y=Jj"), std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    EXPECT_EQ(fromBase64(c.text), c.standard);
    EXPECT_EQ(fromBase64(QByteArrayView(c.text.toUtf8())), c.standard);
    EXPECT_EQ(fromBase64Url(c.text), c.url);
  }
  // The standard encoder keeps the '=' padding, the URL encoder drops it, and toHex writes lower
  // case even for upper-case input.
  EXPECT_EQ(toBase64(bytesOf(hex("fbff"))), QStringLiteral("+/8="));
  EXPECT_EQ(toBase64UrlNoPadding(bytesOf(hex("fbff"))), QStringLiteral("-_8"));
  EXPECT_EQ(toHex(bytesOf(hex("00ABff"))), QStringLiteral("00abff"));
}

TEST(RandomBytesTest, GivesTheCountAskedForFreshEachTime) {
  for (const std::size_t count : {0U, 1U, 12U, 32U}) {
    EXPECT_EQ(randomBytes(count).size(), count);
  }
  // Two 32-byte draws are equal with chance 2^-256, so a failure here means the bytes are not
  // fresh.
  EXPECT_NE(randomBytes(32), randomBytes(32));
}

TEST(WipeTest, SharedArrayIsLetGoNotOverwritten) {
  const QByteArray original("gizli anahtar");
  QByteArray shared = original;
  // shared points at the same data as original through Qt's implicit sharing. wipe must empty only
  // shared and leave the other owner's bytes as they are.
  wipe(shared);
  EXPECT_TRUE(shared.isEmpty());
  EXPECT_EQ(original, QByteArray("gizli anahtar"));

  SecretBytes secret(bytesOf(std::string_view("0123456789")));
  secret.truncate(4);
  EXPECT_EQ(toQByteArray(secret), QByteArray("0123"));
  // Truncating to a larger size than the current 4 bytes leaves the size at 4.
  secret.truncate(8);  // never grows
  EXPECT_EQ(secret.size(), 4U);
}

}  // namespace
}  // namespace plivan::crypto
