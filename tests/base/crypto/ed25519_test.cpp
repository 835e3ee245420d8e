/*
 * Checks the Ed25519 public key. Published vectors must verify. Any single change to the message,
 * R, S, the length or the key must fail. A signature whose S has L added must be refused.
 * fromBytes must accept only 32-byte encodings of points in the prime-order group.
 */
#include "base/crypto/ed25519.h"

#include <QByteArray>

#include <gtest/gtest.h>

namespace plivan::crypto {
namespace {

QByteArray hex(const char* text) {
  return QByteArray::fromHex(text);
}

// RFC 8032, section 7.1, tests 1 to 3.
struct Vector {
  const char* publicKey;
  const char* message;
  const char* signature;
};
// The three messages are empty, one byte and two bytes long.
constexpr Vector kVectors[] = {
    {"d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a", "",
     "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b46bd25bf5f"
     "0595"
     "bbe24655141438e7a100b"},
    {"3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c", "72",
     "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da085ac1e43e15996e458f3613d0f11d8c387b2ea"
     "eb43"
     "02aeeb00d291612bb0c00"},
    {"fc51cd8e6218a1a38da47ed00230f0580816ed13ba3303ac5deb911548908025", "af82",
     "6291d657deec24024827e69c3abe01a30ce548a284743a445e3680d7db5ac3ac18ff9b538d16f290ae67f760984dc6594a7c15e"
     "9716"
     "ed28dc027beceea1ec40a"},
};

// S + L, with L the order of the prime-order group: the same scalar, written in a form a strict
// verifier refuses (little-endian 256-bit addition).
QByteArray withUnreducedS(QByteArray signature) {
  // L is written little-endian, lowest byte first, as the S half of a signature is.
  const QByteArray order = hex("edd3f55c1a631258d69cf7a2def9de1400000000000000000000000000000010");
  // Bytewise addition with carry: for example, 0xf0 + 0xed = 0x1dd stores 0xdd and carries 1. S <
  // L < 2^253, so S + L fits in 256 bits and no final carry is lost.
  int carry = 0;
  // S is bytes 32 to 63 of the 64-byte signature; R is the first 32.
  for (int i = 0; i < 32; ++i) {
    const int sum =
        static_cast<std::uint8_t>(signature[32 + i]) + static_cast<std::uint8_t>(order[i]) + carry;
    signature[32 + i] = static_cast<char>(sum & 0xff);
    carry = sum >> 8;
  }
  return signature;
}

TEST(Ed25519Test, PublishedVectorsVerify) {
  for (const auto& v : kVectors) {
    SCOPED_TRACE(v.publicKey);
    const auto key = Ed25519PublicKey::fromBytes(bytesOf(hex(v.publicKey)));
    ASSERT_TRUE(key);
    EXPECT_TRUE(key->verify(bytesOf(hex(v.message)), bytesOf(hex(v.signature))));
  }
}

TEST(Ed25519Test, AnythingChangedDoesNotVerify) {
  const auto key = Ed25519PublicKey::fromBytes(bytesOf(hex(kVectors[1].publicKey)));
  const auto otherKey = Ed25519PublicKey::fromBytes(bytesOf(hex(kVectors[2].publicKey)));
  ASSERT_TRUE(key && otherKey);
  const QByteArray message = hex(kVectors[1].message);
  const QByteArray signature = hex(kVectors[1].signature);
  QByteArray flippedR = signature;
  flippedR[0] = static_cast<char>(flippedR[0] ^ 0x01);
  QByteArray flippedS = signature;
  // Byte 40 lies inside S, while byte 0 lies inside R.
  flippedS[40] = static_cast<char>(flippedS[40] ^ 0x01);
  struct Case {
    const char* name;
    QByteArray message, signature;
  };
  // Adding a trailing zero byte to the message must count as a different message. The 63- and
  // 65-byte rows check the signature length on its own.
  const Case cases[] = {
      {"other message", hex("73"), signature},   {"message with a byte more", message + '\0', signature},
      {"no message", QByteArray(), signature},   {"R changed", message, flippedR},
      {"S changed", message, flippedS},          {"S not reduced", message, withUnreducedS(signature)},
      {"63 bytes", message, signature.left(63)}, {"65 bytes", message, signature + '\0'},
      {"no signature", message, QByteArray()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(key->verify(bytesOf(c.message), bytesOf(c.signature)));
  }
  // A signature that verifies under its own key must fail under a different valid key.
  EXPECT_FALSE(otherKey->verify(bytesOf(message), bytesOf(signature)));
}

// Keys outside the prime-order group would let signatures be forged without the secret key.
TEST(Ed25519Test, OnlyCanonicalPrimeOrderKeysAreAccepted) {
  struct Case {
    const char* name;
    QByteArray key;
    bool accepted;
  };
  const Case cases[] = {
      {"RFC 8032 test 1", hex(kVectors[0].publicKey), true},
      {"the base point", hex("5866666666666666666666666666666666666666666666666666666666666666"), true},
      {"all zero", QByteArray(32, '\0'), false},
      {"identity", hex("0100000000000000000000000000000000000000000000000000000000000000"), false},
      {"order eight", hex("26e8958fc2b227b045c3f489f2ef98f0d5dfac05d3c63339b13802886d53fc05"), false},
      {"identity written with y = p + 1",
       hex("eeffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f"), false},
      {"y = 2 is not on the curve", hex("0200000000000000000000000000000000000000000000000000000000000000"),
       false},
      {"31 bytes", hex(kVectors[0].publicKey).left(31), false},
      {"33 bytes", hex(kVectors[0].publicKey) + '\0', false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Ed25519PublicKey::fromBytes(bytesOf(c.key)).has_value(), c.accepted);
  }
}

}  // namespace
}  // namespace plivan::crypto
