/*
 * Encodes a text into a QR symbol with libqrencode and paints its module grid. setText() stores
 * the text, runs encode() and schedules a repaint. encode() either fills the width, version and
 * row-major module bytes, or leaves the width at 0 and sets a message. paintEvent draws the grid
 * when the width is non-zero and the message otherwise. isDark() reads bit 0 of each module byte.
 */
#include "ui/widgets/qr_display.h"

#include "ui/theme/app_theme.h"

#include <QByteArray>
#include <QPainter>

#include <qrencode.h>

#include <cerrno>
#include <memory>

namespace plivan {

namespace {

// Maps the errno values libqrencode sets to a reason; other codes are shown by number.
QString encodeFailure(int error) {
  switch (error) {
    case ERANGE:
      return QStringLiteral("veri bir QR koduna sığmayacak kadar uzun");
    case ENOMEM:
      return QStringLiteral("bellek yetersiz");
    case EINVAL:
      return QStringLiteral("geçersiz veri");
    default:
      return QStringLiteral("bilinmeyen hata (%1)").arg(error);
  }
}

}  // namespace

QrDisplay::QrDisplay(const QString& text, QWidget* parent) : QWidget(parent) {
  setFixedSize(kSide, kSide);
  setText(text);
}

void QrDisplay::setText(const QString& text) {
  text_ = text;
  encode();
  update();
}

bool QrDisplay::isDark(int row, int column) const {
  // Out-of-range cells read as light instead of indexing outside modules_.
  if (row < 0 || column < 0 || row >= width_ || column >= width_) return false;
  // In libqrencode's module bytes bit 0 marks a dark module; the higher bits carry other flags.
  return (modules_[static_cast<size_t>(row * width_ + column)] & 1) != 0;
}

void QrDisplay::encode() {
  // The state is reset first, so every early return leaves "no code" behind.
  version_ = 0;
  width_ = 0;
  modules_.clear();
  if (text_.isEmpty()) {
    message_ = QStringLiteral("Veri yok");
    return;
  }
  // The raw UTF-8 bytes in 8-bit mode: encodeString would switch modes by content and stop at NUL.
  const QByteArray bytes = text_.toUtf8();
  // errno is cleared so that a value left by an earlier call is not reported as this failure.
  errno = 0;
  // Version 0 lets the library pick the smallest version that fits. The unique_ptr frees the
  // result on every path.
  const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
      QRcode_encodeData(static_cast<int>(bytes.size()),
                        reinterpret_cast<const unsigned char*>(bytes.constData()), 0, QR_ECLEVEL_M),
      &QRcode_free);
  if (!code) {
    message_ = QStringLiteral("QR oluşturulamadı: ") + encodeFailure(errno);
    return;
  }
  message_.clear();
  version_ = code->version;
  width_ = code->width;
  // Copies width² bytes, so the QRcode can be freed when the function returns.
  modules_.assign(code->data, code->data + static_cast<size_t>(width_) * static_cast<size_t>(width_));
}

void QrDisplay::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  const QRectF panel(0.5, 0.5, kSide - 1, kSide - 1);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(AppTheme::border(), 1));
  painter.setBrush(Qt::white);
  painter.drawRoundedRect(panel, 8, 8);
  if (width_ == 0) {
    // Only the failure text starts with "QR", so it gets the error colour and the empty-text
    // message is muted.
    painter.setPen(message_.startsWith(QLatin1String("QR")) ? AppTheme::error() : AppTheme::textMuted());
    painter.setFont(AppTheme::bodyFont(13));
    painter.drawText(rect().adjusted(kMargin, kMargin, -kMargin, -kMargin),
                     Qt::AlignCenter | Qt::TextWordWrap, message_);
    return;
  }
  // Antialiasing is off so module squares have hard edges.
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(Qt::NoPen);
  painter.setBrush(Qt::black);
  // The module side is (180 − 24) / width; version 1 has width 21, giving about 7.43 px.
  const qreal module = static_cast<qreal>(kSide - 2 * kMargin) / width_;
  for (int row = 0; row < width_; ++row) {
    for (int column = 0; column < width_; ++column) {
      if (!isDark(row, column)) continue;
      // Edges rounded to whole pixels so neighbouring modules meet without seams.
      const int left = kMargin + qRound(column * module);
      const int top = kMargin + qRound(row * module);
      // With 7.43 px modules, column 0 spans 12..19 (7 px) and column 1 spans 19..27 (8 px).
      // Widths alternate, but each right edge equals the next left edge.
      painter.drawRect(QRect(left, top, kMargin + qRound((column + 1) * module) - left,
                             kMargin + qRound((row + 1) * module) - top));
    }
  }
}

}  // namespace plivan
