/*
 * Draws the update banner from two inputs: the UpdateInfo fixed at construction and the manager's
 * current progress state. rebuild runs on every progressStateChanged and whenever a resize crosses
 * the stacking width. It empties the body and actions, then adds the header and notes, and then
 * either the announcement or the content for the current state. Announced releases never look at
 * the download state. stateText_ and progress_ are reset on every rebuild and set only by the
 * branches that show them, so the accessors always describe the current build.
 */
#include "ui/banners/update_card.h"

#include "core/update/update_manager.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/plivan_button.h"
#include "ui/widgets/plivan_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace plivan {

namespace {

// Tints for the success and failure accents; the card's border and icon colours come from
// AppTheme.
const QColor kSuccessBackground{0xF0, 0xFD, 0xF4};
const QColor kErrorBackground{0xFE, 0xF2, 0xF2};

// A small turning arc for the verification step.
class Spinner : public QWidget {
 public:
  // Every 80 ms the arc advances 30 degrees, so one full turn takes 12 ticks, or 960 ms. The timer
  // is a member, so it stops with the widget.
  Spinner() {
    setFixedSize(18, 18);
    connect(&timer_, &QTimer::timeout, this, [this] {
      angle_ = (angle_ + 30) % 360;
      update();
    });
    timer_.start(80);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(AppTheme::primary(), 2.5, Qt::SolidLine, Qt::RoundCap));
    // QPainter takes arc angles in sixteenths of a degree. The negative start makes the arc move
    // clockwise as angle_ grows, and the 270 degree span leaves a gap so the turning is visible.
    // The 14 px circle sits 2 px inside the 18 px widget, which leaves room for the 2.5 px pen.
    painter.drawArc(QRectF(2, 2, 14, 14), -angle_ * 16, 270 * 16);
  }

 private:
  QTimer timer_;
  int angle_ = 0;
};

}  // namespace

UpdateCard::UpdateCard(UpdateInfo info, std::function<void()> onUpdateNow, std::function<void()> onLater,
                       UpdateManager& manager, QWidget* parent)
    : BannerFrame(kStackBelowWidth, ActionPlace::belowText, parent),
      info_(std::move(info)),
      onUpdateNow_(std::move(onUpdateNow)),
      onLater_(std::move(onLater)),
      manager_(manager) {
  // Connected before the first rebuild, so the card follows the manager from the start.
  connect(&manager_, &UpdateManager::progressStateChanged, this, &UpdateCard::rebuild);
  rebuild();
}

// Worked values: 0 or any negative gives "0 B". 500 gives "0.5 KB", 1536 gives "1.5 KB", and
// 1048575 still gives "1024.0 KB". 1048576 gives "1.0 MB".
QString UpdateCard::formatBytes(qint64 bytes) {
  if (bytes < 1) return QStringLiteral("0 B");
  if (bytes > 1048575)
    return QString::number(static_cast<double>(bytes) / 1048576.0, 'f', 1) + QStringLiteral(" MB");
  return QString::number(static_cast<double>(bytes) / 1024.0, 'f', 1) + QStringLiteral(" KB");
}

void UpdateCard::resizeEvent(QResizeEvent* event) {
  BannerFrame::resizeEvent(event);
  // The idle buttons change their order when stacking, so the content is rebuilt.
  if (isStacked() != builtStacked_) rebuild();
}

void UpdateCard::rebuild() {
  clearBody();
  clearActions();
  // Reset here because only the downloading branch recreates the bar, and only some branches set a
  // state text.
  progress_ = nullptr;
  stateText_.clear();
  // Recorded so resizeEvent can tell whether the current layout was built for the other stacking.
  builtStacked_ = isStacked();
  // Only a downloadable release can be in the failed look; an announced release always uses the
  // success accent.
  const bool failed = !announceOnly() && manager_.progressState().state == UpdateState::error;
  setAccent(failed ? AppTheme::error() : AppTheme::success(), failed ? kErrorBackground : kSuccessBackground);
  setIconName(failed ? QStringLiteral("uyari") : QStringLiteral("yenile"),
              failed ? AppTheme::error() : AppTheme::success());
  addHeader(failed);
  addNotes();
  if (announceOnly()) {
    addAnnouncement();
  } else {
    addStateContent();
  }
}

void UpdateCard::addHeader(bool) {
  body()->addWidget(textLabel(QStringLiteral("Yeni Sürüm Hazır: v") + info_.manifest.surum,
                              AppTheme::titleFont(16), AppTheme::text()));
  body()->addWidget(textLabel(QStringLiteral("Derleme #") + QString::number(info_.manifest.kod) +
                                  (announceOnly() ? QStringLiteral(" • Paket yöneticinizle güncelleyin")
                                                  : QStringLiteral(" • Tek dokunuşla güncelleme")),
                              AppTheme::bodyFont(13), AppTheme::textMuted()));
}

void UpdateCard::addAnnouncement() {
  if (!info_.artifact.url.isEmpty()) {
    QLabel* address = textLabel(QStringLiteral("İndirme adresi: ") + info_.artifact.url,
                                AppTheme::monoFont(12), AppTheme::textMuted());
    address->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    body()->addSpacing(6);
    body()->addWidget(address);
  }
  addAction(QStringLiteral("Sonra (24 saat sessiz)"), PlivanButtonType::secondary, [this] {
    if (onLater_) onLater_();
  });
}

void UpdateCard::addNotes() {
  const UpdateState state = manager_.progressState().state;
  // Notes are never shown when empty. For a downloadable release they are hidden only while
  // downloading or verifying, which leaves room for the progress row. An announced release always
  // shows them.
  notesShown_ = !info_.manifest.notlar.isEmpty() &&
                (announceOnly() || (state != UpdateState::downloading && state != UpdateState::verifying));
  if (!notesShown_) return;
  auto* box = new QFrame();
  box->setObjectName(QStringLiteral("updateNotes"));
  // The object-name selector keeps the white background and border on the box itself, not on the
  // labels inside it.
  box->setStyleSheet(QStringLiteral("QFrame#updateNotes { background: white; border: 1px solid %1;"
                                    " border-radius: 8px; }")
                         .arg(AppTheme::border().name()));
  auto* lines = new QVBoxLayout(box);
  lines->setContentsMargins(12, 8, 12, 8);
  lines->setSpacing(2);
  for (const QString& note : info_.manifest.notlar) {
    lines->addWidget(textLabel(QStringLiteral("• ") + note, AppTheme::bodyFont(13), AppTheme::text()));
  }
  body()->addSpacing(6);
  body()->addWidget(box);
}

void UpdateCard::addNoticeBox(const QString& text, const QColor& color, const QString& iconName) {
  auto* box = new QFrame();
  box->setObjectName(QStringLiteral("updateNotice"));
  QColor tint = color;
  // The background is the border colour at alpha 28 out of 255. Its red, green, blue and alpha are
  // written as 0–255 integers into rgba(), with the full colour as the border.
  tint.setAlpha(28);
  box->setStyleSheet(
      QStringLiteral("QFrame#updateNotice { background: rgba(%1,%2,%3,%4); border: 1px solid %5;"
                     " border-radius: 8px; }")
          .arg(tint.red())
          .arg(tint.green())
          .arg(tint.blue())
          .arg(tint.alpha())
          .arg(color.name()));
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(12, 8, 12, 8);
  if (!iconName.isEmpty()) row->addWidget(new PlivanIcon(iconName, 18, color), 0, Qt::AlignTop);
  row->addWidget(textLabel(text, AppTheme::bodyFont(13), AppTheme::text()), 1);
  // Recorded so stateText() reports the permission or error message this box shows.
  stateText_ = text;
  body()->addSpacing(6);
  body()->addWidget(box);
}

void UpdateCard::addStateContent() {
  const UpdateProgressState state = manager_.progressState();
  switch (state.state) {
    case UpdateState::downloading: {
      auto* row = new QHBoxLayout();
      // The fraction is truncated, not rounded: progress 0.456 shows 45 and 0.999 shows 99.
      stateText_ = QStringLiteral("İndiriliyor: %") +
                   QString::number(static_cast<int>(std::trunc(state.progress * 100)));
      row->addWidget(textLabel(stateText_, AppTheme::bodyFont(13, QFont::DemiBold), AppTheme::text()), 1);
      row->addWidget(
          textLabel(formatBytes(state.receivedBytes) + QStringLiteral(" / ") + formatBytes(state.totalBytes),
                    AppTheme::monoFont(12), AppTheme::textMuted()));
      body()->addSpacing(6);
      body()->addLayout(row);
      progress_ = new QProgressBar();
      progress_->setTextVisible(false);
      progress_->setFixedHeight(6);
      progress_->setRange(0, state.progress > 0 ? 1000 : 0);  // 0..0 turns indeterminate
      // Uses the same fraction in thousandths: 0.456 sets 456 of 1000. At progress 0 the value 0
      // falls in the 0..0 range and the bar is indeterminate.
      progress_->setValue(static_cast<int>(state.progress * 1000));
      body()->addWidget(progress_);
      break;
    }
    case UpdateState::verifying: {
      auto* row = new QHBoxLayout();
      stateText_ = QStringLiteral("Bütünlük doğrulanıyor (SHA-256)...");
      row->addWidget(new Spinner());
      row->addWidget(textLabel(stateText_, AppTheme::bodyFont(13), AppTheme::text()), 1);
      body()->addSpacing(6);
      body()->addLayout(row);
      break;
    }
    case UpdateState::permissionRequired:
      addNoticeBox(state.message.isEmpty()
                       ? QStringLiteral("Güncelleme için bilinmeyen uygulamaları yükleme izni gerekiyor.")
                       : state.message,
                   AppTheme::warning(), QStringLiteral("uyari"));
      addAction(QStringLiteral("İzni Aç (Ayarlar)"), PlivanButtonType::primary,
                [this] { manager_.requestAndroidPermission(); });
      break;
    case UpdateState::error:
      addNoticeBox(state.message.isEmpty() ? QStringLiteral("Güncelleme indirilemedi.") : state.message,
                   AppTheme::error(), QStringLiteral("uyari"));
      addAction(QStringLiteral("Tekrar Dene"), PlivanButtonType::primary, [this] {
        // The manager is reset before the update-now callback is called again, so the retry starts
        // from a cleared state.
        manager_.reset();
        if (onUpdateNow_) onUpdateNow_();
      });
      break;
    case UpdateState::idle:
    case UpdateState::readyToInstall: {
      // Both callbacks are std::function values that may be empty, so each one is checked before
      // it is called.
      const auto now = [this] {
        if (onUpdateNow_) onUpdateNow_();
      };
      const auto later = [this] {
        if (onLater_) onLater_();
      };
      // The order buttons are added in is their order on screen. Stacked, the primary action comes
      // first; in a row it comes last.
      if (isStacked()) {
        addAction(QStringLiteral("Şimdi Güncelle"), PlivanButtonType::primary, now,
                  QStringLiteral("ice-aktar"));
        addAction(QStringLiteral("Sonra (24 saat sessiz)"), PlivanButtonType::secondary, later);
      } else {
        addAction(QStringLiteral("Sonra (24 saat sessiz)"), PlivanButtonType::secondary, later);
        addAction(QStringLiteral("Şimdi Güncelle"), PlivanButtonType::primary, now,
                  QStringLiteral("ice-aktar"));
      }
      break;
    }
  }
}

}  // namespace plivan
