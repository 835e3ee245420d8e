/*
 * Turns the slicer watcher's detected file into banner content. Each refresh empties the body and
 * actions, then either hides the banner when there is no file or fills three texts and one or two
 * actions, in warning or info colours. The texts are also stored in members so the accessors
 * report exactly what is shown. Refresh runs once at construction and then only on the watcher's
 * detectedFileChanged signal, so after a dismiss or import the banner changes only when that
 * signal arrives.
 */
#include "ui/banners/slicer_watch_banner.h"

#include "core/file_import/shared_file_service.h"
#include "core/slicer_watch/slicer_watcher_service.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/plivan_button.h"

#include <QLabel>
#include <QVBoxLayout>

namespace plivan {

namespace {

const QColor kInfoBorder{0x25, 0x63, 0xEB};
const QColor kInfoBackground{0xEF, 0xF6, 0xFF};
const QColor kInfoTitle{0x1E, 0x3A, 0x8A};
const QColor kErrorBackground{0xFE, 0xF2, 0xF2};
const QColor kErrorTitle{0x99, 0x1B, 0x1B};

}  // namespace

SlicerWatchBanner::SlicerWatchBanner(SlicerWatcherService& watcher, SharedFileService& intake,
                                     QWidget* parent)
    : BannerFrame(kStackBelowWidth, ActionPlace::besideText, parent), watcher_(watcher), intake_(intake) {
  // Connected before the first refresh, so a change during construction is not missed.
  connect(&watcher_, &SlicerWatcherService::detectedFileChanged, this, &SlicerWatchBanner::refresh);
  refresh();
}

void SlicerWatchBanner::refresh() {
  // Clearing first keeps repeated refreshes from stacking labels and buttons on top of the
  // previous ones.
  clearBody();
  clearActions();
  const auto file = watcher_.detectedFile();
  if (!file) {
    hide();
    return;
  }
  warning_ = file->hasWarning();
  if (warning_) {
    title_ = QStringLiteral("Dilimleme Dosyası Uyarısı");
    // The detail line prefers a non-empty warning message and otherwise falls back to the file
    // name. An absent message and an empty message both give the name.
    line_ = file->warningMessage && !file->warningMessage->isEmpty() ? *file->warningMessage : file->fileName;
    text_ = QStringLiteral(
        "Bu dosya otomatik aktarılamadı. Dilimleyiciden tekrar kaydetmeyi veya elle dosya seçmeyi "
        "deneyebilirsiniz.");
  } else {
    title_ = QStringLiteral("Yeni Dilimleme Dosyası Algılandı");
    line_ = file->toString();
    text_ = QStringLiteral(
        "Dilimleyicinizden yeni bir çıktı kaydedildi. Hesap formunu doldurmak için aktarabilir veya "
        "yoksayabilirsiniz.");
  }
  // One accent colour drives both the border and the icon, so the two always match.
  const QColor accent = warning_ ? AppTheme::error() : kInfoBorder;
  setAccent(accent, warning_ ? kErrorBackground : kInfoBackground);
  setIconName(warning_ ? QStringLiteral("uyari") : QStringLiteral("ice-aktar"), accent);
  body()->addWidget(textLabel(title_, AppTheme::titleFont(15), warning_ ? kErrorTitle : kInfoTitle));
  body()->addWidget(textLabel(line_, AppTheme::monoFont(13), AppTheme::text()));
  body()->addWidget(textLabel(text_, AppTheme::bodyFont(13), AppTheme::textMuted()));
  // A warning offers only the dismiss action, because there is nothing to import.
  if (warning_) {
    addAction(QStringLiteral("Kapat"), PlivanButtonType::secondary,
              [this] { watcher_.dismissDetectedFile(); });
  } else {
    addAction(QStringLiteral("Yoksay"), PlivanButtonType::secondary,
              [this] { watcher_.dismissDetectedFile(); });
    addAction(
        QStringLiteral("Hesapla'ya Aktar"), PlivanButtonType::primary, [this] { importDetectedFile(); },
        QStringLiteral("hesapla"));
  }
  show();
}

// This re-reads the watcher rather than using the file shown by the last refresh, and does nothing
// if the file is already gone.
void SlicerWatchBanner::importDetectedFile() {
  const auto file = watcher_.detectedFile();
  if (!file) return;
  // The path goes into a local QString before dismissing, so the import uses the offered file
  // whatever the watcher holds afterwards.
  const QString path = file->filePath;
  watcher_.dismissDetectedFile();
  intake_.importFile(path);
  emit calculatorRequested();
}

}  // namespace plivan
