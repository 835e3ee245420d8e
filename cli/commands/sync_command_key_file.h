#pragma once

#include <QString>

#include <optional>
#include <utility>

namespace plivan::cli {

// A sync key kept in a file of the user's choosing (`plivan-cli sync --key-file`), for systems
// whose platform key store cannot keep it. Nobody but the owner may have any access to the file:
// anyone who can read it holds the vault, and anyone who can write it can swap in the key of a
// vault of their own and receive the workshop's data.
class SyncKeyFile {
 public:
  explicit SyncKeyFile(QString path) : path_(std::move(path)) {}
  const QString& path() const { return path_; }

  // The key text, trimmed; nothing when the file does not exist or holds only white space.
  // StateError when others have access to the file or it cannot be read.
  std::optional<QString> read() const;
  // Replaces the file with the key in one step, mode 0600. StateError when others have access to
  // an existing file or the file cannot be written.
  void write(const QString& key) const;
  // Removes the file; a missing file is no error.
  void remove() const;

 private:
  QString path_;
};

}  // namespace plivan::cli
