/*
 * Holds the release signing key and moves it between memory and a PEM file. generate and load both
 * end with the seed, public key and libsodium secret key filled in. writeNewFile stores only the
 * seed as an unencrypted PKCS#8 PEM file, and load reads such a file back through OpenSSL before
 * libsodium derives the rest from the seed. Secret bytes are wiped with sodium_memzero in the
 * destructor, in a moved-from object and in the file buffer. verifyEd25519, toBase64 and toHex are
 * free helpers that need no key.
 */
#include "server/release/signing_key.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <sodium.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plivan::server {

namespace {

// A PEM Ed25519 key is far smaller than this, so a larger file is refused before being read.
constexpr std::size_t kMaxKeyFileBytes = 64 * 1024;

// Lets unique_ptr free OpenSSL objects with their own free functions on every exit path.
struct BioFree {
  void operator()(BIO* bio) const { BIO_free(bio); }
};
struct PkeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
using BioPtr = std::unique_ptr<BIO, BioFree>;
using PkeyPtr = std::unique_ptr<EVP_PKEY, PkeyFree>;

// Called before any libsodium use; sodium_init may be called repeatedly.
void requireSodium() {
  if (sodium_init() < 0) throw SigningKeyError("Şifreleme kitaplığı (libsodium) başlatılamadı.");
}

std::string quoted(const std::filesystem::path& file) {
  return "\"" + file.string() + "\"";
}

// An encrypted key file would ask for a password; releases are made by scripts, so it is refused.
int noPassword(char* /*buffer*/, int /*size*/, int /*writing*/, void* /*context*/) {
  // Returning -1 makes the PEM read fail instead of prompting for a password.
  return -1;
}

// Closes the descriptor on scope exit; release() hands it back so the caller can close it and
// check the result.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

// The whole file, wiped by the caller; refuses what is not a private key file of ours to read.
std::vector<char> readKeyFile(const std::filesystem::path& file) {
  FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
  if (fd.get() < 0) {
    throw SigningKeyError("Anahtar dosyası okunamadı: " + quoted(file) + " (" + std::strerror(errno) + ").");
  }
  struct stat info {};
  // fstat on the open descriptor checks the very file that will be read, whatever the name points
  // to later.
  if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
    throw SigningKeyError("Anahtar dosyası sıradan bir dosya değil: " + quoted(file) + ".");
  }
  // Any group or other permission bit is refused, for example mode 0640 or 0604.
  if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
    throw SigningKeyError("Anahtar dosyasına sahibinden başkası da erişebiliyor: " + quoted(file) +
                          ". Gizli anahtarı okuyan herkes sürüm imzalayabilir; izinleri daraltın "
                          "(chmod 600).");
  }
  // An empty file or one above kMaxKeyFileBytes is reported as not holding a key.
  if (info.st_size <= 0 || static_cast<std::size_t>(info.st_size) > kMaxKeyFileBytes) {
    throw SigningKeyError("Anahtar dosyası bir Ed25519 gizli anahtarı içermiyor: " + quoted(file) + ".");
  }
  // The buffer is sized from fstat; the loop fails if the file ends before that many bytes.
  std::vector<char> content(static_cast<std::size_t>(info.st_size));
  std::size_t done = 0;
  while (done < content.size()) {
    const ssize_t got = ::read(fd.get(), content.data() + done, content.size() - done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      // The partly read buffer is wiped before the exception discards it.
      sodium_memzero(content.data(), content.size());
      throw SigningKeyError("Anahtar dosyası okunamadı: " + quoted(file) + ".");
    }
    done += static_cast<std::size_t>(got);
  }
  return content;
}

void writeAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0)
      throw SigningKeyError(std::string("Anahtar dosyası yazılamadı (") + std::strerror(errno) + ").");
    data += written;
    size -= static_cast<std::size_t>(written);
  }
}

}  // namespace

SigningKey SigningKey::generate() {
  requireSodium();
  SigningKey key;
  crypto_sign_keypair(key.publicKey_.data(), key.secretKey_.data());
  // The seed is kept because both writeNewFile and load work from the 32-byte seed alone.
  crypto_sign_ed25519_sk_to_seed(key.seed_.data(), key.secretKey_.data());
  return key;
}

SigningKey SigningKey::load(const std::filesystem::path& file) {
  requireSodium();
  std::vector<char> content = readKeyFile(file);
  // The memory BIO reads `content` in place, so it is freed before the buffer is wiped.
  BioPtr bio(BIO_new_mem_buf(content.data(), static_cast<int>(content.size())));
  PkeyPtr pkey(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, &noPassword, nullptr) : nullptr);
  bio.reset();
  sodium_memzero(content.data(), content.size());
  // The error queue is emptied whatever the outcome, so later OpenSSL calls do not see errors left
  // by this parse.
  ERR_clear_error();
  // Only Ed25519 passes; an RSA or EC PEM key parses but is refused here.
  if (!pkey || EVP_PKEY_get_id(pkey.get()) != EVP_PKEY_ED25519) {
    throw SigningKeyError("Anahtar dosyası bir Ed25519 gizli anahtarı içermiyor: " + quoted(file) +
                          " (parolasız PEM \"PRIVATE KEY\" bekleniyor).");
  }
  SigningKey key;
  std::size_t length = key.seed_.size();
  // The raw private key of an Ed25519 EVP_PKEY is its 32-byte seed; any other length is refused.
  if (EVP_PKEY_get_raw_private_key(pkey.get(), key.seed_.data(), &length) != 1 ||
      length != key.seed_.size()) {
    ERR_clear_error();
    throw SigningKeyError("Anahtar dosyası bir Ed25519 gizli anahtarı içermiyor: " + quoted(file) + ".");
  }
  key.deriveFromSeed();
  return key;
}

// The arrays are copied, then the source's seed and secret key are wiped; its public key stays as
// is.
SigningKey::SigningKey(SigningKey&& other) noexcept
    : seed_(other.seed_), publicKey_(other.publicKey_), secretKey_(other.secretKey_) {
  sodium_memzero(other.seed_.data(), other.seed_.size());
  sodium_memzero(other.secretKey_.data(), other.secretKey_.size());
}

SigningKey::~SigningKey() {
  sodium_memzero(seed_.data(), seed_.size());
  sodium_memzero(secretKey_.data(), secretKey_.size());
}

void SigningKey::deriveFromSeed() {
  // The same seed always gives the same key pair, so a loaded key signs exactly as the generated
  // one did.
  crypto_sign_seed_keypair(publicKey_.data(), secretKey_.data(), seed_.data());
}

void SigningKey::writeNewFile(const std::filesystem::path& file) const {
  // Only the seed goes into the PEM; load derives the public and secret keys from it again.
  PkeyPtr pkey(EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, seed_.data(), seed_.size()));
  // The secure-memory BIO clears its buffer when freed.
  BioPtr bio(BIO_new(BIO_s_secmem()));
  if (!pkey || !bio ||
      PEM_write_bio_PrivateKey(bio.get(), pkey.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1) {
    ERR_clear_error();
    throw SigningKeyError("Anahtar PEM biçimine dönüştürülemedi.");
  }
  char* pem = nullptr;
  // `pem` points into the BIO's own buffer and is valid only while `bio` lives, which is until
  // this function returns.
  const long pemSize = BIO_get_mem_data(bio.get(), &pem);
  if (pemSize <= 0 || pem == nullptr) throw SigningKeyError("Anahtar PEM biçimine dönüştürülemedi.");

  // O_EXCL: an existing key is never overwritten, whatever raced us to the name.
  FileDescriptor fd(::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (fd.get() < 0) {
    if (errno == EEXIST) {
      throw SigningKeyError("Dosya zaten var, üzerine yazılmaz: " + quoted(file) + ".");
    }
    throw SigningKeyError("Anahtar dosyası oluşturulamadı: " + quoted(file) + " (" + std::strerror(errno) +
                          ").");
  }
  try {
    // fchmod sets exactly 0600 whatever umask applied at open.
    if (::fchmod(fd.get(), 0600) != 0) throw SigningKeyError("Anahtar dosyasının izinleri ayarlanamadı.");
    writeAll(fd.get(), pem, static_cast<std::size_t>(pemSize));
    if (::fsync(fd.get()) != 0) throw SigningKeyError("Anahtar dosyası diske yazılamadı.");
    // release() before close keeps the destructor from closing twice; a failing close still counts
    // as a failed write.
    if (::close(fd.release()) != 0) throw SigningKeyError("Anahtar dosyası diske yazılamadı.");
  } catch (...) {
    ::unlink(file.c_str());
    throw;
  }
}

std::string SigningKey::publicKeyHex() const {
  return toHex(publicKey_.data(), publicKey_.size());
}

SigningKey::Signature SigningKey::sign(std::string_view message) const {
  Signature signature{};
  crypto_sign_detached(signature.data(), nullptr, reinterpret_cast<const unsigned char*>(message.data()),
                       message.size(), secretKey_.data());
  return signature;
}

bool verifyEd25519(std::string_view message, const SigningKey::Signature& signature,
                   std::string_view publicKeyHex) {
  // Returns false instead of throwing, so callers treat an uninitialized library as a failed
  // verification.
  if (sodium_init() < 0) return false;
  std::array<std::uint8_t, crypto_sign_PUBLICKEYBYTES> publicKey{};
  std::size_t length = 0;
  const char* end = nullptr;
  // The hex text must be exactly 64 characters decoding to 32 bytes; anything else is a failed
  // verification, not an error.
  if (publicKeyHex.size() != 2 * publicKey.size() ||
      sodium_hex2bin(publicKey.data(), publicKey.size(), publicKeyHex.data(), publicKeyHex.size(), nullptr,
                     &length, &end) != 0 ||
      length != publicKey.size()) {
    return false;
  }
  return crypto_sign_verify_detached(signature.data(), reinterpret_cast<const unsigned char*>(message.data()),
                                     message.size(), publicKey.data()) == 0;
}

std::string toBase64(const std::uint8_t* bytes, std::size_t size) {
  const int variant = sodium_base64_VARIANT_ORIGINAL;
  // encoded_len counts the terminating NUL, which is trimmed after encoding; 64 signature bytes
  // give 88 characters.
  std::string text(sodium_base64_encoded_len(size, variant), '\0');
  sodium_bin2base64(text.data(), text.size(), bytes, size, variant);
  text.resize(std::strlen(text.c_str()));
  return text;
}

std::string toHex(const std::uint8_t* bytes, std::size_t size) {
  // One extra byte holds the NUL sodium_bin2hex writes, dropped afterwards; 32 bytes give 64 hex
  // digits.
  std::string text(2 * size + 1, '\0');
  sodium_bin2hex(text.data(), text.size(), bytes, size);
  text.resize(2 * size);
  return text;
}

}  // namespace plivan::server
