/*
 * Renders the main window into PNG files in `directory_`. `run` creates the folder, shows the
 * window and steps through each destination at each size in `kSizes`. It lets pending events run
 * and then saves each frame through `save`, which appends every written name to `written_`. When
 * the loop ends it restores the first destination and the default size. A folder that cannot be
 * made, or a picture that cannot be written, throws StateError, so the tour stops at the first
 * failure.
 */
#include "ui/screens/main/screenshot_tour.h"

#include "core/errors.h"
#include "ui/screens/main/plivan_app.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPixmap>

namespace plivan {

namespace {

struct PictureSize {
  int width;
  int height;
};
// Each destination is captured once per size: first 1280×720, then 700×1000.
constexpr PictureSize kSizes[] = {{1280, 720}, {700, 1000}};

// Three passes of the event loop let queued layout and repaint events run, so the grab shows the
// newly selected page at its new size.
void settle() {
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

}  // namespace

ScreenshotTour::ScreenshotTour(QString directory) : directory_(std::move(directory)) {}

// Maps a destination position to a file-name prefix; for example 2 gives "gecmis", and anything
// outside 0 to 5 falls back to "ekran".
QString ScreenshotTour::slugFor(int index) {
  static const char* const slugs[] = {"hesapla", "profiller", "gecmis", "siparisler", "hesap", "ayarlar"};
  return index >= 0 && index < 6 ? QLatin1String(slugs[index]) : QStringLiteral("ekran");
}

QStringList ScreenshotTour::run(PlivanApp& window) {
  if (!QDir().mkpath(directory_)) {
    throw StateError(QStringLiteral("Ekran görüntüsü klasörü oluşturulamadı: %1").arg(directory_));
  }
  // Cleared first, so the returned list holds only the files this call wrote.
  written_.clear();
  window.show();
  MainLayout* layout = window.mainLayout();
  for (const PictureSize size : kSizes) {
    window.resize(size.width, size.height);
    for (int index = 0; index < static_cast<int>(MainLayout::destinations().size()); ++index) {
      layout->setCurrentIndex(index);
      // For example destination 0 at the second size becomes "hesapla-700x1000.png".
      save(window, QStringLiteral("%1-%2x%3.png").arg(slugFor(index)).arg(size.width).arg(size.height));
    }
  }
  // Leaves the window on the first destination at its default size, as it would be at startup.
  layout->setCurrentIndex(0);
  window.resize(PlivanApp::kDefaultWidth, PlivanApp::kDefaultHeight);
  return written_;
}

void ScreenshotTour::save(PlivanApp& window, const QString& name) {
  settle();
  const QImage picture = window.grab().toImage();
  const QString path = QDir(directory_).filePath(name);
  if (!picture.save(path, "PNG")) {
    throw StateError(QStringLiteral("Ekran görüntüsü yazılamadı: %1").arg(path));
  }
  written_.append(name);
}

}  // namespace plivan
