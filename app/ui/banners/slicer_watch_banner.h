#pragma once

#include "ui/banners/banner_frame.h"

namespace plivan {

class SharedFileService;
class SlicerWatcherService;

// Offers the slicer output the folder watch detected, or says why it cannot be imported. It shows
// and hides itself with the service's detected file, so the main layout only places it.
class SlicerWatchBanner : public BannerFrame {
  Q_OBJECT

 public:
  static constexpr int kStackBelowWidth = 640;

  // Shows what `watcher` detected; "Hesapla'ya Aktar" pushes the file into `intake`.
  SlicerWatchBanner(SlicerWatcherService& watcher, SharedFileService& intake, QWidget* parent = nullptr);

  QString titleText() const { return title_; }
  QString lineText() const { return line_; }
  QString bodyText() const { return text_; }
  bool isWarning() const { return warning_; }

 signals:
  // "Hesapla'ya Aktar" handed the file over: the main layout shows the calculator.
  void calculatorRequested();

 private:
  void refresh();
  void importDetectedFile();

  SlicerWatcherService& watcher_;
  SharedFileService& intake_;
  QString title_;
  QString line_;
  QString text_;
  bool warning_ = false;
};

}  // namespace plivan
