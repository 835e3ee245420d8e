#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QWidget>

namespace plivan {

// One icon of the program's set ("assets/plivan/ikonlar/<name>.svg"), drawn square in one colour.
// A name without a file draws nothing.
class PlivanIcon : public QWidget {
  Q_OBJECT

 public:
  static constexpr QRgb kDefaultColor = 0xFF1F2933;

  explicit PlivanIcon(const QString& name = {}, int size = 20, const QColor& color = QColor(kDefaultColor),
                      QWidget* parent = nullptr);

  void setName(const QString& name);
  void setIconSize(int size);
  void setColor(const QColor& color);
  QString name() const { return name_; }
  QColor color() const { return color_; }
  // Whether the name has an image in the icon set.
  bool hasImage() const { return !pixmap_.isNull(); }

  static QString resourcePath(const QString& name);
  static bool exists(const QString& name);
  // The recoloured image at size × size logical pixels; a null pixmap when the name has no file.
  static QPixmap pixmap(const QString& name, int size, const QColor& color, qreal devicePixelRatio = 1.0);
  static QIcon icon(const QString& name, int size, const QColor& color);
  // Paints any image in one colour, keeping its shape (alpha).
  static QPixmap tinted(const QPixmap& source, const QColor& color);

  QSize sizeHint() const override { return {size_, size_}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void refresh();

  QString name_;
  int size_;
  QColor color_;
  QPixmap pixmap_;
};

}  // namespace plivan
