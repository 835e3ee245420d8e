/*
 * Full-cover layer with an icon, a title and the list of supported file extensions, painted as a
 * translucent dark fill with a dashed rounded border. It starts hidden; showing, hiding and sizing
 * it are done outside this class.
 */
#include "ui/screens/calculator/drop_overlay.h"

#include "core/file_import/import_format_registry.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/plivan_icon.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace plivan {

DropOverlay::DropOverlay(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("dropOverlay"));
  // Mouse events pass through to the widgets underneath, so the overlay never blocks clicks.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* layout = new QVBoxLayout(this);
  layout->setAlignment(Qt::AlignCenter);
  layout->setSpacing(12);
  layout->addWidget(new PlivanIcon(QStringLiteral("ice-aktar"), 56, Qt::white), 0, Qt::AlignHCenter);
  auto* title = new QLabel(QStringLiteral("Dosyayı buraya bırakın"));
  title->setFont(AppTheme::titleFont(22));
  title->setStyleSheet(QStringLiteral("color: white;"));
  layout->addWidget(title, 0, Qt::AlignHCenter);
  auto* formats =
      new QLabel(ImportFormatRegistry::extensionList() + QStringLiteral(" dosyaları desteklenir"));
  formats->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 0.85);"));
  layout->addWidget(formats, 0, Qt::AlignHCenter);
  hide();
}

void DropOverlay::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QColor dim = AppTheme::primaryDark();
  dim.setAlphaF(0.82f);
  painter.fillRect(rect(), dim);
  QPen pen(QColor(255, 255, 255, 180), 2, Qt::DashLine);
  painter.setPen(pen);
  // The dashed border is inset 16 px from each edge and has a 16 px corner radius.
  painter.drawRoundedRect(QRectF(rect()).adjusted(16, 16, -16, -16), 16, 16);
}

}  // namespace plivan
