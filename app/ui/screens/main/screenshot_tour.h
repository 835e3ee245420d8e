#pragma once

#include <QString>
#include <QStringList>

namespace plivan {

class PlivanApp;

// Renders every destination, offscreen, into PNG files named by what they show
// ("hesapla-1280x720.png"), for looking at the program without a display.
class ScreenshotTour {
 public:
  explicit ScreenshotTour(QString directory);

  // Writes the pictures; returns the file names written. Throws StateError when the folder
  // cannot be made or a picture cannot be written.
  QStringList run(PlivanApp& window);

  static QString slugFor(int index);

 private:
  void save(PlivanApp& window, const QString& name);

  QString directory_;
  QStringList written_;
};

}  // namespace plivan
