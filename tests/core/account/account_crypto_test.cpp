/*
 * Checks the account cryptography against independent references: the word list's hash and size,
 * recovery phrases converted both ways for fixed entropy vectors, Argon2id compared with the
 * reference argon2 library, and salt and secret derivation compared with values computed outside
 * the program. It also parses the master-key wrapping package and reopens it with libsodium's
 * AES-GCM. Each test calls the static AccountCrypto functions directly and compares hex or base64
 * text, so failures print readably. Failure cases catch one exception type and compare its message
 * exactly, so changing any user-facing text breaks these tests.
 */
#include "core/account/account_crypto.h"

#include "core/account/account_exception.h"
#include "core/account/bip39_word_list.h"
#include "core/sync/sync_crypto.h"
#include "support/run_task.h"

#include <argon2.h>
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>
#include <sodium.h>
#include <nlohmann/json.hpp>

namespace plivan {
namespace {

using crypto::SecretBytes;

// Turns a hex literal into raw bytes so test vectors can be written as text.
QByteArray hex(const char* text) {
  return QByteArray::fromHex(text);
}

TEST(Bip39WordListTest, MatchesThePublishedList) {
  // Hashing the raw text pins the exact bytes of the list, separators and line endings included,
  // not just the parsed words.
  const QByteArray raw = Bip39WordList::rawText();
  EXPECT_EQ(crypto::toHex(crypto::sha256(crypto::bytesOf(raw))),
            QStringLiteral("2f5eed53a4727b4bf8880d8f3f199efc90e58503646d9ff8eff3a2ed3b24dbda"));
  // ASSERT rather than EXPECT because the index checks below assume the full list; 2048 words
  // means each word carries 11 bits.
  ASSERT_EQ(Bip39WordList::words().size(), 2048);
  EXPECT_EQ(Bip39WordList::indexOf(QStringLiteral("abandon")), 0);
  EXPECT_EQ(Bip39WordList::indexOf(QStringLiteral("zoo")), 2047);
  // A word outside the list yields nullopt instead of an index.
  EXPECT_EQ(Bip39WordList::indexOf(QStringLiteral("plivan")), std::nullopt);
}

// Each case is 32 bytes of entropy: 256 bits plus 8 checksum bits make 264 bits, which is 24 words
// of 11 bits, so the last word also carries the checksum (as in "abandon … art").
TEST(RecoveryPhraseTest, PublishedVectorsBothWays) {
  struct Case {
    const char* entropy;
    const char* words;
  };
  const Case cases[] = {
      {"0000000000000000000000000000000000000000000000000000000000000000",
       "abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon "
       "abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon art"},
      {"7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f",
       "legal winner thank year wave sausage worth useful legal winner thank year wave sausage worth useful "
       "legal winner thank year wave sausage worth title"},
      {"8080808080808080808080808080808080808080808080808080808080808080",
       "letter advice cage absurd amount doctor acoustic avoid letter advice cage absurd amount doctor "
       "acoustic avoid letter advice cage absurd amount doctor acoustic bless"},
      {"ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff",
       "zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo vote"},
      {"68a79eaca2324873eacc50cb9c6eca8cc68ea5d936f98787c60c7ebc74e6ce7c",
       "hamster diagram private dutch cause delay private meat slide toddler razor book happy fancy gospel "
       "tennis maple dilemma loan word shrug inflict delay length"},
      {"9f6a2878b2520799a44ef18bc7df394e7061a224d2c33cd015b157d746869863",
       "panda eyebrow bullet gorilla call smoke muffin taste mesh discover soft ostrich alcohol speed nation "
       "flash devote level hobby quick inner drive ghost inside"},
  };
  // Each case is checked in both directions: entropy to phrase, then that phrase back to the same
  // entropy.
  for (const auto& c : cases) {
    const QByteArray entropy = hex(c.entropy);
    const auto made = AccountCrypto::recoveryPhraseFromEntropy(crypto::bytesOf(entropy));
    EXPECT_EQ(made.phrase, QString::fromLatin1(c.words));
    EXPECT_EQ(made.words.size(), 24);
    const auto parsed = AccountCrypto::parseAndValidateRecoveryPhrase(QString::fromLatin1(c.words));
    // Streaming the words names the failing case in the output.
    EXPECT_EQ(crypto::toQByteArray(parsed.entropy), entropy) << c.words;
  }
}

// Builds one valid phrase, then derives each broken variant from it so only one property differs
// per case.
TEST(RecoveryPhraseTest, MalformedPhrasesAreRejectedWithTheirMessage) {
  const QString valid =
      AccountCrypto::recoveryPhraseFromEntropy(crypto::bytesOf(hex("68a79eaca2324873eacc50cb9c6eca8cc68ea5d9"
                                                                   "36f98787c60c7ebc74e6ce7c")))
          .phrase;
  QStringList words = valid.split(QLatin1Char(' '));
  QStringList swapped = words;
  // Swapping the first two words keeps every word in the list but breaks the checksum, so this
  // case must reach the checksum message rather than the unknown-word one.
  swapped.swapItemsAt(0, 1);
  QStringList unknown = words;
  // The word is capitalised here but the expected message quotes it in lower case, so the parser
  // lowercases before lookup and reports the lowercased word.
  unknown[5] = QStringLiteral("Kedi");
  struct Case {
    QString text;
    QString message;
  };
  const QString count = QStringLiteral("Kurtarma anahtarı tam 24 kelimeden oluşmalıdır.");
  // 23 words, 25 words and empty text all give the same count message; an empty phrase is a count
  // error, not an unknown-word error.
  const Case cases[] = {
      {words.mid(0, 23).join(QLatin1Char(' ')), count},
      {valid + QStringLiteral(" zoo"), count},
      {QString(), count},
      {unknown.join(QLatin1Char(' ')), QStringLiteral("Geçersiz kelime: \"kedi\" (sözlükte bulunamadı).")},
      {swapped.join(QLatin1Char(' ')),
       QStringLiteral("Kurtarma anahtarı sağlama denetimi başarısız. Kelimeler eksik veya hatalı sırada.")},
  };
  for (const auto& c : cases) {
    try {
      AccountCrypto::parseAndValidateRecoveryPhrase(c.text);
      ADD_FAILURE() << "accepted: " << c.text.toStdString();
    } catch (const InvalidRecoveryPhraseException& e) {
      EXPECT_EQ(e.message(), c.message);
      // These exceptions carry no status code.
      EXPECT_FALSE(e.statusCode().has_value());
    }
  }
  // Layout and case do not matter.
  const QString messy = QStringLiteral("  ") + words.mid(0, 12).join(QStringLiteral(" \t ")).toUpper() +
                        QStringLiteral("\n\r\n") + words.mid(12).join(QStringLiteral("   ")) +
                        QStringLiteral("\t");
  // The messy input mixes leading spaces, tabs, runs of spaces, CR LF and upper case; the returned
  // phrase must equal the canonical single-space lower-case form.
  EXPECT_EQ(AccountCrypto::parseAndValidateRecoveryPhrase(messy).phrase, valid);
}

// Round trip with random entropy rather than a fixed vector.
TEST(RecoveryPhraseTest, GeneratedPhraseParsesBackToTheSameKeys) {
  const auto generated = AccountCrypto::generateRecoveryPhrase();
  const auto parsed = AccountCrypto::parseAndValidateRecoveryPhrase(generated.phrase);
  EXPECT_EQ(parsed.entropy, generated.entropy);
  // Keys derived from the generated and the parsed phrase must match, so derivation depends only
  // on the entropy.
  const auto a = AccountCrypto::deriveRecoveryKeys(generated);
  const auto b = AccountCrypto::deriveRecoveryKeys(parsed);
  EXPECT_EQ(a.sarmaAnahtari, b.sarmaAnahtari);
  EXPECT_EQ(a.kurtarmaGizlisi, b.kurtarmaGizlisi);
  // kurtarmaGizlisi is hex text: 64 characters stand for 32 bytes.
  EXPECT_EQ(a.kurtarmaGizlisi.size(), 64);

  // Expected values computed outside the program (Python hmac/hashlib HKDF).
  const QByteArray entropy = hex("68a79eaca2324873eacc50cb9c6eca8cc68ea5d936f98787c60c7ebc74e6ce7c");
  const auto known =
      AccountCrypto::deriveRecoveryKeys(AccountCrypto::recoveryPhraseFromEntropy(crypto::bytesOf(entropy)));
  EXPECT_EQ(known.kurtarmaGizlisi,
            QStringLiteral("a67d8efa59bca635b37e9cb214d84f6871b8063db3df40d467912e35005660cf"));
  EXPECT_EQ(crypto::toHex(known.sarmaAnahtari),
            QStringLiteral("eee89418982b67ca240dcb9d00d052a2385b81d42ebe6b77561e799ebc1cb440"));
  // The two derived values must differ, so the two derivations are kept apart.
  EXPECT_NE(crypto::toHex(a.sarmaAnahtari), a.kurtarmaGizlisi);
  // A second generated phrase differs; with 256 bits of entropy a repeat is not a realistic
  // outcome.
  EXPECT_NE(AccountCrypto::generateRecoveryPhrase().phrase, generated.phrase);
}

// libsodium's Argon2id must give exactly what the reference library gives.
TEST(Argon2Test, MatchesReferenceLibrary) {
  // A 16-byte salt, the only size the derivation accepts (see the next test).
  const QByteArray salt = hex("000102030405060708090a0b0c0d0e0f");
  struct Case {
    QByteArray password;
    Argon2Params params;
  };
  // Includes a non-ASCII password, taken as the source file's bytes, and an empty password with 8
  // KiB, the smallest memory Argon2 allows for one lane.
  const Case cases[] = {
      {QByteArray("parola"), {1024, 3, 1}},
      {QByteArray("Şifre 123 "), {4096, 2, 1}},
      {QByteArray(), {8, 1, 1}},
  };
  for (const auto& c : cases) {
    const auto ours = AccountCrypto::argon2id(crypto::bytesOf(c.password), crypto::bytesOf(salt), c.params);
    std::array<std::uint8_t, 32> reference{};
    // ASSERT stops the case if the reference library itself rejects the parameters, since the
    // comparison below would then be meaningless.
    ASSERT_EQ(argon2id_hash_raw(c.params.iterations, c.params.memoryKiB, c.params.parallelism,
                                c.password.constData(), static_cast<std::size_t>(c.password.size()),
                                salt.constData(), static_cast<std::size_t>(salt.size()), reference.data(),
                                reference.size()),
              ARGON2_OK);
    EXPECT_EQ(crypto::toHex(ours), crypto::toHex(reference));
  }
}

// Two lanes and salts of 15 or 17 bytes are refused, so parallelism must be 1 and the salt exactly
// 16 bytes; all share one StateError message.
TEST(Argon2Test, ParametersTheLibraryCannotServeAreRefused) {
  struct Case {
    const char* name;
    qsizetype saltSize;
    Argon2Params params;
  };
  const Case cases[] = {
      {"two lanes", 16, {1024, 3, 2}},
      {"salt of 15 bytes", 15, {1024, 3, 1}},
      {"salt of 17 bytes", 17, {1024, 3, 1}},
  };
  for (const auto& c : cases) {
    // Labels any failure with the case name, as the message alone is the same for all cases.
    SCOPED_TRACE(c.name);
    try {
      AccountCrypto::argon2id(crypto::bytesOf(QByteArray("parola")),
                              crypto::bytesOf(QByteArray(c.saltSize, 's')), c.params);
      ADD_FAILURE() << "derived";
    } catch (const StateError& e) {
      EXPECT_EQ(e.message(), QStringLiteral("Argon2id kullanılamıyor."));
    }
  }
}

// deriveSecrets is a coroutine; runTask waits for its result.
TEST(DeriveSecretsTest, EmailIsNormalisedPasswordIsNot) {
  const auto base = runTask(
      AccountCrypto::deriveSecrets(QStringLiteral("usta@atolye.com"), QStringLiteral("Guclu-Parola1")));
  // Expected values from the argon2 command-line tool and Python's HKDF.
  EXPECT_EQ(crypto::toHex(AccountCrypto::deriveDeterministicSalt(QStringLiteral("usta@atolye.com"))),
            QStringLiteral("79b223b0aed50b62347cbcd6fa03c8a9"));
  EXPECT_EQ(base.girisGizlisi,
            QStringLiteral("3732429cd2e3b23d032b0b0b849d368ba0aa9e7a20b519a694c89090985292e6"));
  EXPECT_EQ(crypto::toHex(base.sarmaAnahtari),
            QStringLiteral("7e6b9c79736b2ba8b3f485ea39076b79fa6739e361c99952cb12512e68a67c0c"));
  EXPECT_EQ(base.sarmaAnahtari.size(), 32u);
  EXPECT_NE(crypto::toHex(base.sarmaAnahtari), base.girisGizlisi);
  // The email is trimmed and case-folded before the salt is derived, so these two spellings give
  // the same salt.
  EXPECT_EQ(AccountCrypto::deriveDeterministicSalt(QStringLiteral("usta@atolye.com")),
            AccountCrypto::deriveDeterministicSalt(QStringLiteral("\t USTA@Atolye.COM  ")));
  const auto same = runTask(
      AccountCrypto::deriveSecrets(QStringLiteral("  USTA@Atolye.com "), QStringLiteral("Guclu-Parola1")));
  EXPECT_EQ(same.girisGizlisi, base.girisGizlisi);
  EXPECT_EQ(same.sarmaAnahtari, base.sarmaAnahtari);
  // A trailing space in the password changes both outputs: the password is used exactly as given.
  const auto spaced = runTask(
      AccountCrypto::deriveSecrets(QStringLiteral("usta@atolye.com"), QStringLiteral("Guclu-Parola1 ")));
  EXPECT_NE(spaced.girisGizlisi, base.girisGizlisi);
  EXPECT_NE(spaced.sarmaAnahtari, base.sarmaAnahtari);
}

// gtest builds a new fixture object for each test, so every test gets fresh random master and
// wrapping keys.
class KeyWrappingTest : public ::testing::Test {
 protected:
  const QString email = QStringLiteral("usta@atolye.com");
  const QString vaultId = QStringLiteral("kasa_00112233445566778899aabbccddeeff");
  const SecretBytes masterKey = crypto::randomBytes(32);
  const SecretBytes wrappingKey = crypto::randomBytes(32);

  // Passes only if unwrapping throws KeyWrappingException with exactly this message; a successful
  // unwrap is reported as a failure.
  void expectUnwrapFails(const QString& mail, const QString& vault, const QString& package,
                         const SecretBytes& key, const QString& message) {
    try {
      AccountCrypto::unwrapMasterKey(mail, vault, package, key);
      ADD_FAILURE() << "opened: " << package.toStdString();
    } catch (const KeyWrappingException& e) {
      EXPECT_EQ(e.message(), message) << package.toStdString();
    }
  }
};

// ordered_json keeps the key order of the text, so the order check below is meaningful.
TEST_F(KeyWrappingTest, PackageRoundTripsAndHasTheWireForm) {
  const QString package = AccountCrypto::wrapMasterKey(email, masterKey, vaultId, wrappingKey);
  // The prefix pins "v" as the first key, its value 1 and the absence of whitespace.
  EXPECT_TRUE(package.startsWith(QStringLiteral("{\"v\":1,\"iv\":\""))) << package.toStdString();
  const auto json = nlohmann::ordered_json::parse(package.toStdString());
  std::vector<std::string> keys;
  for (const auto& item : json.items()) keys.push_back(item.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"v", "iv", "ct", "mac"}));
  // 12 bytes is the AES-GCM nonce size and 16 bytes the tag size.
  EXPECT_EQ(QByteArray::fromBase64(QByteArray::fromStdString(json["iv"].get<std::string>())).size(), 12);
  EXPECT_EQ(QByteArray::fromBase64(QByteArray::fromStdString(json["mac"].get<std::string>())).size(), 16);
  EXPECT_EQ(AccountCrypto::unwrapMasterKey(email, vaultId, package, wrappingKey), masterKey);
  // Wrapping the same key twice gives different packages because each wrap draws a fresh nonce.
  EXPECT_NE(AccountCrypto::wrapMasterKey(email, masterKey, vaultId, wrappingKey), package);  // fresh nonce

  // A package without "v" opens like one with it.
  auto withoutVersion = json;
  // Erasing "v" checks that a missing version is read as the current one.
  withoutVersion.erase("v");
  EXPECT_EQ(AccountCrypto::unwrapMasterKey(email, vaultId, QString::fromStdString(withoutVersion.dump()),
                                           wrappingKey),
            masterKey);
}

// Opens a program-made package with libsodium's AES-GCM and the binding text written out here.
TEST_F(KeyWrappingTest, OpensWithAnIndependentAesGcm) {
  // libsodium's AES-GCM works only with hardware AES support, so the test is skipped without it.
  if (sodium_init() < 0 || crypto_aead_aes256gcm_is_available() == 0) GTEST_SKIP() << "no AES-NI";
  const QString package = AccountCrypto::wrapMasterKey(email, masterKey, vaultId, wrappingKey);
  const auto json = nlohmann::json::parse(package.toStdString());
  const QByteArray iv = QByteArray::fromBase64(QByteArray::fromStdString(json["iv"].get<std::string>()));
  // libsodium expects the tag appended to the ciphertext, so "ct" and "mac" are concatenated.
  const QByteArray sealed = QByteArray::fromBase64(QByteArray::fromStdString(json["ct"].get<std::string>())) +
                            QByteArray::fromBase64(QByteArray::fromStdString(json["mac"].get<std::string>()));
  // The associated data is the prefix, the email and the vault id joined by colons; any change to
  // how the program builds this text makes the decrypt below fail.
  const QByteArray ad = "plivan_vault_key_wrapping_v1:usta@atolye.com:kasa_00112233445566778899aabbccddeeff";
  std::array<unsigned char, 32> opened{};
  unsigned long long openedLength = 0;
  // No nsec is passed, as libsodium's AEAD API requires; 0 means the tag verified.
  ASSERT_EQ(
      crypto_aead_aes256gcm_decrypt(
          opened.data(), &openedLength, nullptr, reinterpret_cast<const unsigned char*>(sealed.constData()),
          static_cast<unsigned long long>(sealed.size()),
          reinterpret_cast<const unsigned char*>(ad.constData()), static_cast<unsigned long long>(ad.size()),
          reinterpret_cast<const unsigned char*>(iv.constData()), wrappingKey.data()),
      0);
  EXPECT_EQ(crypto::toHex(opened), crypto::toHex(masterKey));
}

// Every case below shares one message, so a wrong email, vault, key, non-JSON text, a JSON array,
// bad base64 or missing fields all look the same to the caller.
TEST_F(KeyWrappingTest, WrongBindingKeyOrFormIsRejected) {
  const QString failed = QStringLiteral("Kasa anahtarı çözülemedi. Şifre hatalı olabilir.");
  const QString package = AccountCrypto::wrapMasterKey(email, masterKey, vaultId, wrappingKey);
  auto badBase64 = nlohmann::ordered_json::parse(package.toStdString());
  // "@@@@" is not valid base64, so decoding the ciphertext fails.
  badBase64["ct"] = "@@@@";
  struct Case {
    QString email, vault, package;
    SecretBytes key;
  };
  const Case cases[] = {
      {QStringLiteral("baska@atolye.com"), vaultId, package, wrappingKey},
      {email, QStringLiteral("kasa_ffffffffffffffffffffffffffffffff"), package, wrappingKey},
      {email, vaultId, package, crypto::randomBytes(32)},
      {email, vaultId, QStringLiteral("{not json"), wrappingKey},
      {email, vaultId, QStringLiteral("[1,2]"), wrappingKey},
      {email, vaultId, QString::fromStdString(badBase64.dump()), wrappingKey},
      {email, vaultId, QStringLiteral("{\"v\":1}"), wrappingKey},
  };
  for (const auto& c : cases) expectUnwrapFails(c.email, c.vault, c.package, c.key, failed);

  // A package that opens but holds a key of another size.
  const SecretBytes shortKey = crypto::randomBytes(31);
  const auto nonce = crypto::randomBytes(12);
  // Same binding text as the independent check above, built from the fixture values.
  const QByteArray ad = "plivan_vault_key_wrapping_v1:" + email.toUtf8() + ':' + vaultId.toUtf8();
  const auto sealed = crypto::aes256GcmEncrypt(wrappingKey, nonce, crypto::bytesOf(ad), shortKey);
  nlohmann::ordered_json odd{{"v", 1},
                             {"iv", crypto::toBase64(nonce).toStdString()},
                             {"ct", sealed.ciphertext.toBase64().toStdString()},
                             {"mac", sealed.tag.toBase64().toStdString()}};
  expectUnwrapFails(email, vaultId, QString::fromStdString(odd.dump()), wrappingKey,
                    QStringLiteral("Çözülen anahtar boyutu hatalı."));

  // Wrapping refuses master keys one byte short or long with ArgumentError.
  for (const std::size_t size : {31U, 33U}) {
    try {
      AccountCrypto::wrapMasterKey(email, crypto::randomBytes(size), vaultId, wrappingKey);
      ADD_FAILURE() << size;
    } catch (const ArgumentError& e) {
      EXPECT_EQ(e.message(), QStringLiteral("Ana anahtar tam 32 bayt (256-bit) olmalıdır."));
    }
  }
}

// Length alone does not decide: nine characters with four classes are weak, twelve characters of
// lower case plus digits are medium, the same length with Turkish letters mixed in is strong, and
// twelve Turkish lower-case letters alone are weak.
TEST(PasswordStrengthTest, RatesByLengthAndClasses) {
  struct Case {
    const char16_t* password;
    PasswordStrength expected;
  };
  const Case cases[] = {
      {u"Ab1!Ab1!A", PasswordStrength::weak},      {u"abcdefghij", PasswordStrength::weak},
      {u"abcdefgh12", PasswordStrength::medium},   {u"Abcdefgh12", PasswordStrength::medium},
      {u"Abcdefgh123", PasswordStrength::medium},  {u"Abcdefghi123", PasswordStrength::strong},
      {u"abcdefghi123", PasswordStrength::medium}, {u"şüğıöçşüğıöç", PasswordStrength::weak},
      {u"abcşüğıöç12", PasswordStrength::medium},  {u"abcşüğıöç123", PasswordStrength::strong},
  };
  // char16_t literals with fromUtf16 keep the Turkish letters independent of the source encoding.
  for (const auto& c : cases) {
    EXPECT_EQ(AccountCrypto::checkStrength(QString::fromUtf16(c.password)), c.expected)
        << QString::fromUtf16(c.password).toStdString();
  }
}

}  // namespace
}  // namespace plivan
