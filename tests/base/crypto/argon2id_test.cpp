/*
 * Checks the argon2id wrapper against libargon2 itself, run with one lane, over several passwords,
 * iteration counts, memory sizes and output lengths, including an empty password. It also checks
 * that only a 16-byte salt gives a result. Both outputs are compared as hex text, so a mismatch
 * prints readably.
 */
#include "base/crypto/argon2id.h"

#include "base/crypto/crypto_primitives.h"

#include <argon2.h>
#include <gtest/gtest.h>

#include <vector>

namespace plivan::crypto {
namespace {

// The reference library (libargon2) as the oracle; one lane, as libsodium computes.
QString reference(const QByteArray& password, const QByteArray& salt, std::uint32_t iterations,
                  std::uint32_t memoryKiB, std::size_t length) {
  std::vector<std::uint8_t> out(length);
  // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
  // returning void, and this helper returns the hex text.
  EXPECT_EQ(argon2id_hash_raw(iterations, memoryKiB, 1, password.constData(),
                              static_cast<std::size_t>(password.size()), salt.constData(),
                              static_cast<std::size_t>(salt.size()), out.data(), out.size()),
            ARGON2_OK);
  return toHex(out);
}

TEST(Argon2idTest, MatchesTheReferenceLibrary) {
  ASSERT_TRUE(argon2idAvailable());
  const QByteArray salt = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f");
  struct Case {
    QByteArray password;
    std::uint32_t iterations, memoryKiB;
    std::size_t length;
  };
  // Output lengths of 16, 32 and 64 bytes and memory from 8 to 4096 KiB are covered.
  const Case cases[] = {
      {QByteArray("parola"), 3, 1024, 32},
      {QByteArray("Şifre 123 "), 2, 4096, 16},
      {QByteArray("uzun çıktı"), 1, 64, 64},
      {QByteArray(), 1, 8, 32},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.password.toStdString());
    const auto ours = argon2id(bytesOf(c.password), bytesOf(salt), c.iterations, c.memoryKiB, c.length);
    ASSERT_TRUE(ours);
    EXPECT_EQ(toHex(*ours), reference(c.password, salt, c.iterations, c.memoryKiB, c.length));
  }
}

TEST(Argon2idTest, SaltMustBeSixteenBytes) {
  // 15 and 17 sit on either side of the one accepted length, and 0 covers an empty salt.
  for (const qsizetype size : {0, 15, 16, 17}) {
    SCOPED_TRACE(size);
    const QByteArray salt(size, 's');
    EXPECT_EQ(argon2id(bytesOf(QByteArray("parola")), bytesOf(salt), 1, 64).has_value(), size == 16);
  }
}

}  // namespace
}  // namespace plivan::crypto
