#pragma once

#include "ui/widgets/plivan_dialog.h"

#include <QString>

#include <functional>
#include <optional>

namespace plivan {

class PlivanButton;
class PlivanTextField;

// "JSON Yedeği Geri Yükle": the path of the backup file (typed or chosen with "Gözat…") and the
// password of a protected one. It closes only with a path; the screen restores the file.
class BackupRestoreDialog : public PlivanDialog {
  Q_OBJECT

 public:
  // The file chooser: the chosen path, or nothing when the person cancelled.
  using FileChooser = std::function<std::optional<QString>(QWidget* parent, const QString& startPath)>;
  // The system's open-file dialog, showing .json files.
  static std::optional<QString> systemFileChooser(QWidget* parent, const QString& startPath);

  // `path` fills the path field (the last export of this run, or empty).
  BackupRestoreDialog(const QString& path, FileChooser chooser, QWidget* parent = nullptr);

  PlivanTextField* pathField() const { return path_; }
  PlivanTextField* passwordField() const { return password_; }
  PlivanButton* browseButton() const { return browse_; }
  PlivanButton* cancelButton() const { return cancel_; }
  PlivanButton* importButton() const { return import_; }
  QString path() const;
  QString password() const;
  void forgetPassword();

 private:
  void browse();
  void tryImport();

  FileChooser chooser_;
  PlivanTextField* path_;
  PlivanButton* browse_;
  PlivanTextField* password_;
  PlivanButton* cancel_;
  PlivanButton* import_;
};

}  // namespace plivan
