/*
 * Wraps a QTemporaryDir made from the version-checked base name plus a random suffix and tightens
 * its permissions to the owner. The destructor removes the tree without following links unless
 * keep() was called. A failure during construction removes whatever was made and throws.
 */
#include "core/update/update_work_folder.h"

#include "core/update/safe_removal.h"
#include "core/update/update_errors.h"
#include "core/update/windows_installer.h"

#include <QFile>
#include <QLoggingCategory>

namespace plivan {

Q_LOGGING_CATEGORY(lcUpdateWorkFolder, "plivan.update.workfolder")

namespace {

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ExeOwner | QFileDevice::ReadUser |
                                                QFileDevice::WriteUser | QFileDevice::ExeUser;

}  // namespace

UpdateWorkFolder::UpdateWorkFolder(const QString& surum)
    : folder_(WindowsInstaller::workFolderFor(surum) + QStringLiteral("_XXXXXX")) {
  folder_.setAutoRemove(false);  // removed here, without following links
  // QTemporaryDir makes the folder with mode 0700 already; setting it again states the intent.
  if (!folder_.isValid() || !QFile::setPermissions(folder_.path(), kOwnerOnly)) {
    // The error text is taken before the partial folder is removed, so the message still describes
    // the original failure.
    const QString reason = folder_.errorString();
    if (folder_.isValid()) removeTreeWithoutFollowingLinks(folder_.path());
    throw UpdateFileSystemError(QStringLiteral("Güncelleme klasörü oluşturulamadı: %1").arg(reason));
  }
}

UpdateWorkFolder::~UpdateWorkFolder() {
  // Kept folders and folders never made are left alone; a failed removal is only logged, since the
  // destructor must not throw.
  if (kept_ || !folder_.isValid()) return;
  if (!removeTreeWithoutFollowingLinks(folder_.path())) {
    qCWarning(lcUpdateWorkFolder) << "could not remove" << folder_.path();
  }
}

}  // namespace plivan
