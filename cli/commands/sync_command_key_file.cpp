/*
 * Reads, writes and removes the sync key file with POSIX calls, and refuses any file that is not
 * regular or that grants group or other permissions. read checks the already-open descriptor and
 * caps the size before reading. write checks an existing target, writes a private temporary in the
 * same folder, syncs it and renames it into place. remove ignores a missing file. Failures surface
 * as StateError with a short reason text, and Descriptor closes descriptors on every exit path.
 */
#include "sync_command_key_file.h"

#include "base/errors.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plivan::cli {

namespace {

// A key is 43 characters; anything much larger is not a key file.
constexpr qsizetype kMaxFileSize = 4096;

// Gives short texts for common errno values, with EACCES and EPERM sharing one text, and falls
// back to the C library's message for the rest.
QString reason(int error) {
  switch (error) {
    case ENOENT:
      return QStringLiteral("klasör ya da dosya yok");
    case EACCES:
    case EPERM:
      return QStringLiteral("erişim izni yok");
    case EISDIR:
      return QStringLiteral("bir klasör");
    default:
      return QString::fromLocal8Bit(std::strerror(error));
  }
}

[[noreturn]] void cannotRead(const QString& path, int error) {
  throw StateError(QStringLiteral("Anahtar dosyası okunamadı: %1 (%2)").arg(path, reason(error)));
}

[[noreturn]] void cannotWrite(const QString& path, int error) {
  throw StateError(QStringLiteral("Anahtar dosyası yazılamadı: %1 (%2)").arg(path, reason(error)));
}

// Refuses a file that is not a plain file or that anyone but its owner may read or write.
void checkPrivate(const QString& path, const struct stat& status) {
  if (!S_ISREG(status.st_mode)) {
    throw StateError(QStringLiteral("Anahtar dosyası sıradan bir dosya değil: %1").arg(path));
  }
  // Any group or other bit rejects the file; for example, mode 0640 leaves 040 here. The message
  // prints the mode as four octal digits, such as 0640.
  const mode_t others = status.st_mode & (S_IRWXG | S_IRWXO);
  if (others != 0) {
    throw StateError(
        QStringLiteral("Anahtar dosyasına sahibinden başkaları da erişebiliyor (izinler %1): %2. "
                       "Dosyayı yalnızca sahibi okuyup yazabilmeli: chmod 600 %2")
            .arg(QString::number(status.st_mode & 07777, 8).rightJustified(4, QLatin1Char('0')), path));
  }
}

// Owns one file descriptor and closes it when destroyed. release hands the descriptor back and
// stops the destructor from closing it, so the caller can close it and check the result.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

}  // namespace

std::optional<QString> SyncKeyFile::read() const {
  const QByteArray name = QFile::encodeName(path_);
  // Checked on the open file, so the file read is the file checked.
  Descriptor file(::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (file.get() < 0) {
    // A missing file means no key, not an error; any other open failure throws.
    if (errno == ENOENT) return std::nullopt;
    cannotRead(path_, errno);
  }
  struct stat status {};
  if (::fstat(file.get(), &status) != 0) cannotRead(path_, errno);
  checkPrivate(path_, status);
  // The size is checked first, and the buffer holds one byte more than the limit. Even a file that
  // grows after fstat can then yield at most 4097 bytes.
  if (status.st_size > kMaxFileSize) {
    throw StateError(
        QStringLiteral("Anahtar dosyası okunamadı: %1 (bir anahtar için fazla büyük)").arg(path_));
  }
  QByteArray content(kMaxFileSize + 1, Qt::Uninitialized);
  qsizetype size = 0;
  while (size < content.size()) {
    const ssize_t got = ::read(file.get(), content.data() + size, static_cast<size_t>(content.size() - size));
    // Interrupted reads are retried, and a zero-byte read ends the loop at end of file.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) cannotRead(path_, errno);
    if (got == 0) break;
    size += got;
  }
  content.resize(size);
  const QString key = QString::fromUtf8(content).trimmed();
  // A file holding only white space reads as no key, the same as a missing file.
  if (key.isEmpty()) return std::nullopt;
  return key;
}

void SyncKeyFile::write(const QString& key) const {
  const QByteArray name = QFile::encodeName(path_);
  struct stat existing {};
  // An existing target must already be private, so a file others can reach is refused rather than
  // silently replaced. Any stat failure other than ENOENT stops the write.
  if (::stat(name.constData(), &existing) == 0) {
    checkPrivate(path_, existing);
  } else if (errno != ENOENT) {
    cannotWrite(path_, errno);
  }
  // A private temporary beside the target, renamed over it: the key is never readable by others,
  // not even for a moment, and a reader never sees half a file.
  const QString folder = QFileInfo(path_).absolutePath();
  // The temporary sits in the target's folder, so rename stays within one file system. mkstemp
  // replaces the six X characters in place.
  QByteArray temporary = QFile::encodeName(QDir(folder).filePath(QStringLiteral(".plivan-anahtar-XXXXXX")));
  Descriptor file(::mkstemp(temporary.data()));  // created 0600
  if (file.get() < 0) cannotWrite(path_, errno);
  // discard unlinks the temporary before throwing, so a failed write leaves no stray copy of the
  // key, and the target is untouched until the rename.
  const auto discard = [&](int error) {
    ::unlink(temporary.constData());
    cannotWrite(path_, error);
  };
  // A trailing newline is added here; read trims it off again.
  const QByteArray content = key.toUtf8() + '\n';
  qsizetype written = 0;
  while (written < content.size()) {
    const ssize_t put =
        ::write(file.get(), content.constData() + written, static_cast<size_t>(content.size() - written));
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) discard(errno);
    written += put;
  }
  // fchmod sets the owner-only mode explicitly, and fsync pushes the key to disk before the rename
  // makes it visible.
  if (::fchmod(file.get(), S_IRUSR | S_IWUSR) != 0 || ::fsync(file.get()) != 0) discard(errno);
  // release comes before close, so the Descriptor destructor will not close the descriptor a
  // second time, while an error from close is still caught.
  if (::close(file.release()) != 0) discard(errno);
  if (::rename(temporary.constData(), name.constData()) != 0) discard(errno);
}

void SyncKeyFile::remove() const {
  const QByteArray name = QFile::encodeName(path_);
  // unlink on a missing file fails with ENOENT, which is ignored.
  if (::unlink(name.constData()) != 0 && errno != ENOENT) {
    throw StateError(QStringLiteral("Anahtar dosyası silinemedi: %1 (%2)").arg(path_, reason(errno)));
  }
}

}  // namespace plivan::cli
