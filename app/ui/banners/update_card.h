#pragma once

#include "core/update/update_info.h"
#include "ui/banners/banner_frame.h"

#include <functional>

class QProgressBar;

namespace plivan {

class UpdateManager;

// The update banner: the release found, its notes, and what the download is doing right now.
// Rebuilt on every change of the manager's progress state. A release that is only announced (a
// Linux desktop updates through its package manager) shows its notes and the package address the
// manifest names, if any, with nothing to download.
class UpdateCard : public BannerFrame {
  Q_OBJECT

 public:
  static constexpr int kStackBelowWidth = 500;

  // Shows the progress of `manager`.
  UpdateCard(UpdateInfo info, std::function<void()> onUpdateNow, std::function<void()> onLater,
             UpdateManager& manager, QWidget* parent = nullptr);

  // "0 B" below 1, MB with one decimal above 1048575 bytes, otherwise KB with one decimal.
  static QString formatBytes(qint64 bytes);

  bool notesShown() const { return notesShown_; }
  QString stateText() const { return stateText_; }
  QProgressBar* progressBar() const { return progress_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void rebuild();
  void addHeader(bool failed);
  void addNotes();
  void addStateContent();
  void addAnnouncement();
  bool announceOnly() const { return info_.delivery == UpdateDelivery::announce; }
  void addNoticeBox(const QString& text, const QColor& color, const QString& iconName);

  UpdateInfo info_;
  std::function<void()> onUpdateNow_;
  std::function<void()> onLater_;
  UpdateManager& manager_;
  bool notesShown_ = false;
  bool builtStacked_ = false;
  QString stateText_;
  QProgressBar* progress_ = nullptr;
};

}  // namespace plivan
