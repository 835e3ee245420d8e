#include "core/update/safe_removal.h"

#include <QFile>
#include <QtGlobal>

#ifdef Q_OS_UNIX
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>
#else
#include <filesystem>
#include <system_error>
#endif

namespace plivan {

#ifdef Q_OS_UNIX

namespace {

bool removeContents(int folder);

// One entry of an open folder: a link or file is unlinked; only a real folder is entered.
bool removeEntry(int parent, const char* name) {
  if (unlinkat(parent, name, 0) == 0 || errno == ENOENT) return true;
  if (errno != EISDIR && errno != EPERM) return false;  // EPERM: what some systems give for a folder
  const int child = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (child < 0) {
    if (errno == ELOOP || errno == ENOTDIR) return unlinkat(parent, name, 0) == 0;  // swapped for a link
    return errno == ENOENT;
  }
  const bool emptied = removeContents(child);
  return (unlinkat(parent, name, AT_REMOVEDIR) == 0 || errno == ENOENT) && emptied;
}

// Takes ownership of `folder`.
bool removeContents(int folder) {
  DIR* listing = fdopendir(folder);
  if (listing == nullptr) {
    close(folder);
    return false;
  }
  // Names first: removing entries while reading the listing may skip some.
  std::vector<std::string> names;
  while (const dirent* entry = readdir(listing)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  bool removed = true;
  for (const std::string& name : names) removed = removeEntry(dirfd(listing), name.c_str()) && removed;
  closedir(listing);
  return removed;
}

}  // namespace

bool removeTreeWithoutFollowingLinks(const QString& path) {
  if (path.isEmpty()) return false;
  const QByteArray native = QFile::encodeName(path);
  struct stat info {};
  if (lstat(native.constData(), &info) != 0) return errno == ENOENT;
  if (!S_ISDIR(info.st_mode)) return unlink(native.constData()) == 0 || errno == ENOENT;
  const int folder = open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (folder < 0) {
    // Swapped for a link (or a file) since lstat: remove that instead of entering it.
    return (errno == ELOOP || errno == ENOTDIR) && unlink(native.constData()) == 0;
  }
  const bool emptied = removeContents(folder);
  return (rmdir(native.constData()) == 0 || errno == ENOENT) && emptied;
}

#else

// std::filesystem::remove_all removes links (and junctions) themselves, never their targets.
bool removeTreeWithoutFollowingLinks(const QString& path) {
  if (path.isEmpty()) return false;
  std::error_code error;
  std::filesystem::remove_all(std::filesystem::path(path.toStdWString()), error);
  return !error;
}

#endif

}  // namespace plivan
