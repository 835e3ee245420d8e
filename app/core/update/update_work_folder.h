#pragma once

#include <QString>
#include <QTemporaryDir>

namespace plivan {

// The private folder of one update: made fresh in the temporary folder with a name nobody can
// guess ahead ("plivan_update_" + version + "_" + random) and readable by the owner only. It is
// removed (never following a link) when it goes away, unless it was handed over with keep().
class UpdateWorkFolder {
 public:
  // Throws FormatError when "surum" names a path, UpdateFileSystemError when no folder can be made.
  explicit UpdateWorkFolder(const QString& surum);
  ~UpdateWorkFolder();
  UpdateWorkFolder(const UpdateWorkFolder&) = delete;
  UpdateWorkFolder& operator=(const UpdateWorkFolder&) = delete;

  QString path() const { return folder_.path(); }
  QString filePath(const QString& name) const { return folder_.filePath(name); }
  // From now on the folder belongs to whoever runs the update (the updater script).
  void keep() { kept_ = true; }

 private:
  QTemporaryDir folder_;
  bool kept_ = false;
};

}  // namespace plivan
