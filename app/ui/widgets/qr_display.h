#pragma once

#include <QString>
#include <QWidget>

#include <vector>

namespace plivan {

// Shows one text as a QR code (byte mode, level M, the smallest version that holds it) on a
// white 180 × 180 panel with a 12-px margin; "Veri yok" for an empty text, the failure text when
// the text cannot be encoded.
class QrDisplay : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kSide = 180;
  static constexpr int kMargin = 12;

  explicit QrDisplay(const QString& text = {}, QWidget* parent = nullptr);

  void setText(const QString& text);
  QString text() const { return text_; }
  // 0 when nothing is encoded, else 1..40.
  int version() const { return version_; }
  int modulesPerSide() const { return width_; }
  bool isDark(int row, int column) const;
  // What the box shows instead of a code ("Veri yok", "QR oluşturulamadı: …"); empty with a code.
  QString message() const { return message_; }

  QSize sizeHint() const override { return {kSide, kSide}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void encode();

  QString text_;
  QString message_;
  int version_ = 0;
  int width_ = 0;
  std::vector<unsigned char> modules_;
};

}  // namespace plivan
