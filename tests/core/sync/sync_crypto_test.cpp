/*
 * Checks how SyncCrypto turns a 32-byte master key into the vault ID, auth token and record
 * encryption key, whether the key is given as bytes or as URL-safe Base64 text. It compares the
 * results with fixed expected values and checks that keys of the wrong size or alphabet are
 * rejected. It also pins hashAuthToken to SHA-256 in lowercase hex.
 */
#include "core/sync/sync_crypto.h"

#include "base/errors.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace plivan {
namespace {

TEST(SyncCryptoTest, TextAndByteFormsDeriveTheSameCredentials) {
  const auto key = crypto::randomBytes(32);
  const auto fromBytes = SyncCrypto::deriveCredentials(crypto::ByteView(key));
  // 32 bytes in unpadded Base64 take 43 characters, because 256 bits at 6 bits per character is
  // 42.67, rounded up.
  EXPECT_EQ(fromBytes.masterKeyText.size(), 43);
  EXPECT_FALSE(fromBytes.masterKeyText.contains(QLatin1Char('=')));
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^kasa_[0-9a-f]{32}$")).match(fromBytes.vaultId).hasMatch());
  EXPECT_TRUE(
      QRegularExpression(QStringLiteral("^[A-Za-z0-9_-]{43}$")).match(fromBytes.authToken).hasMatch());
  EXPECT_EQ(fromBytes.encryptionKey.size(), 32u);
  EXPECT_NE(fromBytes.encryptionKey, fromBytes.masterKey);

  const QString text = fromBytes.masterKeyText;
  // Each text form must derive what the bytes derived: bare, with a trailing '=', and wrapped in
  // whitespace. masterKeyText keeps the trimmed form, so a trailing '=' survives in it.
  for (const QString& form :
       {text, text + QStringLiteral("="), QStringLiteral(" \t") + text + QStringLiteral("\n")}) {
    const auto c = SyncCrypto::deriveCredentials(form);
    EXPECT_EQ(c.masterKey, key);
    EXPECT_EQ(c.vaultId, fromBytes.vaultId);
    EXPECT_EQ(c.authToken, fromBytes.authToken);
    EXPECT_EQ(c.encryptionKey, fromBytes.encryptionKey);
    EXPECT_EQ(c.masterKeyText, form.trimmed());
  }
  // Two fresh generations give different vault IDs, so generateCredentials draws a new key each
  // call.
  EXPECT_NE(SyncCrypto::generateCredentials().vaultId, SyncCrypto::generateCredentials().vaultId);
}

// Expected values computed outside the program (Python hmac/hashlib HKDF), so the labels can
// never drift unnoticed.
TEST(SyncCryptoTest, KnownKeyGivesKnownCredentials) {
  const auto c = SyncCrypto::deriveCredentials(QStringLiteral("AAOUQcKWAjlOICtPVF3QEyQEBmHSUZHGCWpkAhzeDp3"));
  EXPECT_EQ(crypto::toHex(c.masterKey),
            QStringLiteral("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f"));
  EXPECT_EQ(c.vaultId, QStringLiteral("kasa_30dba5571722d4afc3c17338646a1d69"));
  EXPECT_EQ(c.authToken, QStringLiteral("1O9YpnAsmBnRk_CdXrRFbgyBEShWT98d4KFovI13yse"));
  EXPECT_EQ(crypto::toHex(c.encryptionKey),
            QStringLiteral("6f801ab68615860782c46f6c9ed27c7d937ca6937f2e9ab5ee2eeb95a69647b6"));
}

TEST(SyncCryptoTest, KeysOfOtherSizesOrFormsAreRejected) {
  const QString message = QStringLiteral("Ana anahtar tam 32 bayt (256-bit) olmalıdır.");
  // Sizes 0, 31 and 33 fail with the same size message whether they are passed as bytes or as
  // their Base64 text.
  for (const std::size_t size : {0U, 31U, 33U}) {
    const auto key = crypto::randomBytes(size);
    try {
      SyncCrypto::deriveCredentials(crypto::ByteView(key));
      ADD_FAILURE() << size;
    } catch (const ArgumentError& e) {
      EXPECT_EQ(e.message(), message);
    }
    try {
      SyncCrypto::deriveCredentials(crypto::toBase64UrlNoPadding(key));
      ADD_FAILURE() << size;
    } catch (const ArgumentError& e) {
      EXPECT_EQ(e.message(), message);
    }
  }
  // Text outside the URL-safe alphabet is refused, including text with the '+' and '/' characters,
  // and so is empty text.
  for (const char* text : {"not a key!", "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh+/", ""}) {
    EXPECT_THROW(SyncCrypto::deriveCredentials(QString::fromLatin1(text)), ArgumentError) << text;
  }
}

TEST(SyncCryptoTest, HashAuthTokenIsSha256Hex) {
  EXPECT_EQ(SyncCrypto::hashAuthToken(QStringLiteral("abc")),
            QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
}

}  // namespace
}  // namespace plivan
