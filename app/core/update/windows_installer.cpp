/*
 * Installs a verified Windows update. downloadAndApply makes a private work folder, downloads the
 * package with its SHA-256 checked and extracts it. It then writes a PowerShell updater script
 * into the folder, starts it detached and exits the program. Extraction reads the whole zip into
 * memory through libzip and checks every entry name before writing: parent references, absolute
 * names and names resolving outside the canonical target throw FormatError and stop at that entry.
 * On other systems the same preparation runs and then UnsupportedError is thrown.
 */
#include "core/update/windows_installer.h"

#include "base/errors.h"
#include "core/update/update_errors.h"
#include "core/update/update_work_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#ifdef Q_OS_WIN
#include <QProcess>
#endif
#include <QRegularExpression>

#include <qcoro/qcorotimer.h>
#include <zip.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace plivan {

Q_LOGGING_CATEGORY(lcWindowsInstaller, "plivan.update.installer")

namespace {

using ZipPtr = std::unique_ptr<zip_t, decltype(&zip_discard)>;
using ZipFilePtr = std::unique_ptr<zip_file_t, decltype(&zip_fclose)>;

// Throws with the reason and the offending entry name; it never returns.
[[noreturn]] void unsafe(const char* reason, const QString& name) {
  throw FormatError(QStringLiteral("Güvensiz zip yolu tespit edildi (%1): ").arg(QString::fromUtf8(reason)) +
                    name);
}

// Catches slash and backslash roots and drive-letter names such as "C:x" even where QDir would not
// call them absolute.
bool isAbsoluteName(const QString& name) {
  static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
  return name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\')) ||
         QDir::isAbsolutePath(name) || drive.match(name).hasMatch();
}

// A component-wise prefix test, so "/tmp/ab" is not inside "/tmp/a" as a plain string prefix would
// claim; empty root components are skipped.
bool isInside(const std::filesystem::path& path, const std::filesystem::path& root) {
  auto rootPart = root.begin();
  auto pathPart = path.begin();
  for (; rootPart != root.end(); ++rootPart, ++pathPart) {
    if (rootPart->empty()) continue;  // the trailing separator of a folder path
    if (pathPart == path.end() || *pathPart != *rootPart) return false;
  }
  return true;
}

// The three refusals, in the order the messages are checked.
std::filesystem::path checkedDestination(const QString& name, const std::filesystem::path& canonicalTarget) {
  // Example: "a/../../x" splits into a, .., .., x and is refused before any path is built, while
  // "a..b" is one component and passes this test.
  static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
  if (name.split(separators).contains(QStringLiteral(".."))) unsafe("üst dizin referansı", name);
  if (isAbsoluteName(name)) unsafe("mutlak yol", name);
  std::error_code error;
  // weakly_canonical resolves links in the part of the path that already exists and folds dot
  // components, so the containment test sees where the entry would really land.
  const auto destination = std::filesystem::weakly_canonical(
      canonicalTarget / std::filesystem::path(name.toStdU16String()), error);
  if (error || !isInside(destination, canonicalTarget)) unsafe("hedef dışına çıkma", name);
  return destination;
}

void writeEntry(zip_t* archive, zip_uint64_t index, const QString& name,
                const std::filesystem::path& destination) {
  const QString path = QString::fromStdU16String(destination.u16string());
  // Parent folders are made here because an entry's folder entry may be absent or come after it in
  // the archive.
  if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
    throw UpdateFileSystemError(QStringLiteral("Klasör oluşturulamadı: %1").arg(path));
  }
  ZipFilePtr entry(zip_fopen_index(archive, index, 0), &zip_fclose);
  if (!entry) throw FormatError(QStringLiteral("Zip girdisi okunamadı: %1").arg(name));
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    throw UpdateFileSystemError(QStringLiteral("Dosya yazılamadı: %1").arg(path));
  }
  // Copies in 64 KiB chunks; a short write throws a file-system error and a negative zip_fread
  // result throws a format error.
  char buffer[64 * 1024];
  zip_int64_t read = 0;
  while ((read = zip_fread(entry.get(), buffer, sizeof buffer)) > 0) {
    if (file.write(buffer, read) != read)
      throw UpdateFileSystemError(QStringLiteral("Dosya yazılamadı: %1").arg(path));
  }
  if (read < 0) throw FormatError(QStringLiteral("Zip girdisi okunamadı: %1").arg(name));
}

ZipPtr openArchive(const QByteArray& bytes, const QString& zipPath) {
  zip_error_t error;
  zip_error_init(&error);
  // Flag 0 means libzip borrows the buffer and never frees it, so bytes must outlive the archive;
  // extractZipBytes keeps both in one scope.
  zip_source_t* source =
      zip_source_buffer_create(bytes.constData(), static_cast<zip_uint64_t>(bytes.size()), 0, &error);
  // Once the archive is open it owns the source; only when opening fails is the source freed here.
  zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
  zip_error_fini(&error);
  if (!archive) {
    if (source) zip_source_free(source);
    throw FormatError(QStringLiteral("Güncelleme paketi geçerli bir zip dosyası değil: %1").arg(zipPath));
  }
  // zip_discard closes the archive without writing anything back, which suits a read-only archive.
  return ZipPtr(archive, &zip_discard);
}

}  // namespace

QString WindowsInstaller::workFolderFor(const QString& surum) {
  // "surum" becomes part of a folder name that is deleted recursively: it must not name a path.
  static const QRegularExpression plain(QStringLiteral("^[0-9A-Za-z][0-9A-Za-z._+-]*$"));
  if (!plain.match(surum).hasMatch() || surum.contains(QStringLiteral(".."))) {
    throw FormatError(QStringLiteral("Geçersiz sürüm adı: %1").arg(surum));
  }
  return QDir(QDir::tempPath()).filePath(QStringLiteral("plivan_update_") + surum);
}

QCoro::Task<void> WindowsInstaller::extractZip(QString zipPath, QString targetFolder) {
  // The whole file is read into memory and handed to extractZipBytes; this coroutine never
  // suspends.
  if (!QFileInfo(zipPath).isFile()) {
    throw UpdateFileSystemError(QStringLiteral("Zip dosyası bulunamadı: %1").arg(zipPath));
  }
  QFile file(zipPath);
  if (!file.open(QIODevice::ReadOnly)) {
    throw UpdateFileSystemError(QStringLiteral("Zip dosyası okunamadı: %1").arg(zipPath));
  }
  const QByteArray bytes = file.readAll();
  file.close();
  extractZipBytes(bytes, zipPath, targetFolder);
  co_return;
}

void WindowsInstaller::extractZipBytes(const QByteArray& zipBytes, const QString& zipName,
                                       const QString& targetFolder) {
  // The target must exist before std::filesystem::canonical can resolve it.
  if (!QDir().mkpath(targetFolder)) {
    throw UpdateFileSystemError(QStringLiteral("Klasör oluşturulamadı: %1").arg(targetFolder));
  }
  const ZipPtr archive = openArchive(zipBytes, zipName);
  std::error_code error;
  const auto canonicalTarget =
      std::filesystem::canonical(std::filesystem::path(targetFolder.toStdU16String()), error);
  if (error) throw UpdateFileSystemError(QStringLiteral("Klasör bulunamadı: %1").arg(targetFolder));

  const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const auto index = static_cast<zip_uint64_t>(i);
    // ZIP_FL_ENC_GUESS has libzip return the name as UTF-8 whatever its stored encoding; entries
    // with no name or an empty name are skipped.
    const char* rawName = zip_get_name(archive.get(), index, ZIP_FL_ENC_GUESS);
    if (rawName == nullptr || *rawName == '\0') continue;
    const QString name = QString::fromUtf8(rawName);
    const auto destination = checkedDestination(name, canonicalTarget);
    // A name ending in a separator is a folder entry and is only created.
    if (name.endsWith(QLatin1Char('/')) || name.endsWith(QLatin1Char('\\'))) {
      if (!QDir().mkpath(QString::fromStdU16String(destination.u16string()))) {
        throw UpdateFileSystemError(QStringLiteral("Klasör oluşturulamadı: %1").arg(name));
      }
    } else {
      writeEntry(archive.get(), index, name, destination);
    }
  }
}

QCoro::Task<void> WindowsInstaller::downloadAndApply(UpdateProgressCallback progress, UpdateInfo info) {
  // A fresh private folder per update: a fixed name in the shared temporary folder could be
  // planted beforehand (as a link to somewhere else) by another user.
  UpdateWorkFolder work(info.manifest.surum);
  const VerifiedPackage package = co_await downloader_.downloadVerifiedPackage(
      work.filePath(QStringLiteral("update.zip")), info.artifact.sha256, std::move(progress),
      info.artifact.url);
  const QString extracted = work.filePath(QStringLiteral("extracted"));
  extractZipBytes(package.bytes, package.path, extracted);

  const QFileInfo executable(QCoreApplication::applicationFilePath());
  // The script receives the program folder, a backup folder inside the work folder, the
  // executable's name, the extracted folder and this process's id, with native separators.
  const QString script = generateUpdateScript(
      QDir::toNativeSeparators(executable.absolutePath()),
      QDir::toNativeSeparators(work.filePath(QStringLiteral("backup"))), executable.fileName(),
      QDir::toNativeSeparators(extracted), QCoreApplication::applicationPid());
  const QString scriptPath = work.filePath(QStringLiteral("updater.ps1"));
  QFile scriptFile(scriptPath);
  // NewOnly fails if updater.ps1 already exists instead of overwriting it; the script is written
  // as UTF-8 with a byte order mark.
  if (!scriptFile.open(QIODevice::WriteOnly | QIODevice::NewOnly) ||
      scriptFile.write(encodeUtf8WithBom(script)) < 0 || !scriptFile.flush()) {
    throw UpdateFileSystemError(QStringLiteral("Güncelleme betiği yazılamadı: %1").arg(scriptPath));
  }
  scriptFile.close();

#ifdef Q_OS_WIN
  // cmd.exe parses its own command line, so it is given verbatim rather than re-quoted by Qt.
  QProcess starter;
  starter.setProgram(QStringLiteral("cmd.exe"));
  // The empty "" after start is the window title, so the quoted script path is not taken as the
  // title.
  starter.setNativeArguments(QStringLiteral("/c start \"\" /min powershell.exe -NoProfile -NonInteractive "
                                            "-WindowStyle Hidden -ExecutionPolicy Bypass -File \"%1\"")
                                 .arg(QDir::toNativeSeparators(scriptPath)));
  if (!starter.startDetached()) {
    throw UpdateFileSystemError(QStringLiteral("Güncelleme betiği başlatılamadı: %1").arg(scriptPath));
  }
  work.keep();  // the script runs from it and cleans up after itself
  qCInfo(lcWindowsInstaller) << "updater started, ending the program";
  // std::exit does not return and does not unwind this coroutine's locals, which is why keep() is
  // set beforehand.
  co_await QCoro::sleepFor(std::chrono::milliseconds{300});
  std::exit(0);
#else
  // Because of keep(), the prepared folder stays in the temporary folder after the throw below.
  work.keep();  // prepared as on Windows, and left for inspection
  qCInfo(lcWindowsInstaller) << "package verified and prepared in" << work.path();
  throw UnsupportedError(
      QStringLiteral("Güncelleme indirildi ve doğrulandı, ancak kurulum yalnızca Windows'ta yapılabilir."));
#endif
}

}  // namespace plivan
