/*
 * Renders named SVG icons from the Qt resource set as single-colour square pixmaps, both through
 * static helpers and as a widget. pixmap() builds the path with resourcePath(), checks exists(),
 * rasterises the SVG at size × devicePixelRatio physical pixels and recolours the result through
 * tinted(). icon() bundles the 1× and 2× renderings into a QIcon. The widget keeps a name, size
 * and colour; each setter calls refresh(), which re-renders the cached pixmap and schedules a
 * repaint, and paintEvent only draws that cache.
 */
#include "ui/widgets/plivan_icon.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

#include <cmath>

namespace plivan {

PlivanIcon::PlivanIcon(const QString& name, int size, const QColor& color, QWidget* parent)
    : QWidget(parent), name_(name), size_(size), color_(color) {
  // The widget is fixed to a square of the icon size, the same size sizeHint reports, so layouts
  // cannot stretch it.
  setFixedSize(size_, size_);
  setAttribute(Qt::WA_TranslucentBackground);
  refresh();
}

void PlivanIcon::setName(const QString& name) {
  name_ = name;
  refresh();
}

void PlivanIcon::setIconSize(int size) {
  size_ = size;
  setFixedSize(size_, size_);
  refresh();
}

void PlivanIcon::setColor(const QColor& color) {
  color_ = color;
  refresh();
}

QString PlivanIcon::resourcePath(const QString& name) {
  return QStringLiteral(":/assets/plivan/ikonlar/") + name + QStringLiteral(".svg");
}

bool PlivanIcon::exists(const QString& name) {
  return !name.isEmpty() && QFile::exists(resourcePath(name));
}

QPixmap PlivanIcon::pixmap(const QString& name, int size, const QColor& color, qreal devicePixelRatio) {
  // An empty name, a missing file or a non-positive size gives a null pixmap; hasImage() and
  // icon() treat null as "no image".
  if (!exists(name) || size <= 0) return {};
  QSvgRenderer renderer(resourcePath(name));
  if (!renderer.isValid()) return {};
  // The physical side is rounded up so it never falls short of the logical size: 18 px at ratio
  // 1.25 gives ceil(22.5) = 23.
  const int side = static_cast<int>(std::ceil(size * devicePixelRatio));
  QPixmap image(side, side);
  image.fill(Qt::transparent);
  {
    // This painter is destroyed at the end of the block, before tinted() reads the image.
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(0, 0, side, side));
  }
  // tinted() copies the source's ratio, which is 1 for this fresh image, so the real ratio is set
  // afterwards.
  QPixmap result = tinted(image, color);
  result.setDevicePixelRatio(devicePixelRatio);
  return result;
}

QIcon PlivanIcon::icon(const QString& name, int size, const QColor& color) {
  QIcon result;
  // Null renderings are skipped, so a name without a file yields an empty QIcon.
  for (const qreal ratio : {1.0, 2.0}) {
    const QPixmap p = pixmap(name, size, color, ratio);
    if (!p.isNull()) result.addPixmap(p);
  }
  return result;
}

QPixmap PlivanIcon::tinted(const QPixmap& source, const QColor& color) {
  if (source.isNull()) return {};
  QPixmap result(source.size());
  result.fill(Qt::transparent);
  QPainter painter(&result);
  painter.drawPixmap(0, 0, source);
  // With SourceIn, the fill lands only where the drawn image has alpha and is scaled by it, so the
  // shape and its soft edges stay while the colour is replaced.
  painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
  painter.fillRect(result.rect(), color);
  // The painter is ended before the pixmap is changed and returned.
  painter.end();
  result.setDevicePixelRatio(source.devicePixelRatio());
  return result;
}

void PlivanIcon::refresh() {
  pixmap_ = pixmap(name_, size_, color_, devicePixelRatioF());
  update();
}

void PlivanIcon::paintEvent(QPaintEvent* /*event*/) {
  // An unknown name leaves a transparent square of the fixed size.
  if (pixmap_.isNull()) return;
  QPainter painter(this);
  painter.drawPixmap(0, 0, pixmap_);
}

}  // namespace plivan
