#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class QPainter;

namespace plivan {

// The three faces of a proposal: the shipped TTF files when they load, else the standard fonts.
struct ProposalFonts {
  QString regularFamily;
  QString boldFamily;
  QString monoFamily;
  bool fromFiles = false;

  // Loaded once per folder; a folder missing any of the three files gives the standard fonts.
  static ProposalFonts load(const QString& folder);
};

enum class ProposalFace { regular, bold, mono };

struct ProposalCell {
  ProposalCell(QString cellText, ProposalFace cellFace = ProposalFace::regular,  // NOLINT: braced rows
               std::optional<QColor> cellColor = std::nullopt)
      : text(std::move(cellText)), face(cellFace), color(std::move(cellColor)) {}

  QString text;
  ProposalFace face = ProposalFace::regular;
  std::optional<QColor> color;  // the text colour when none
};

struct ProposalRow {
  std::vector<ProposalCell> cells;
  std::optional<QColor> background;
};

struct ProposalTable {
  std::vector<double> widthRatios;
  std::vector<Qt::Alignment> alignments;
  QStringList header;
  QColor headerBackground;
  std::vector<ProposalRow> rows;
};

// Draws the parts a proposal is made of, in points, on a painter over one PDF page.
class ProposalCanvas {
 public:
  static inline const QColor kAccent{0x0F, 0x76, 0x6E};
  static inline const QColor kRule{0xE3, 0xE7, 0xEC};
  static inline const QColor kText{0x1F, 0x29, 0x33};
  static inline const QColor kMuted{0x5B, 0x65, 0x72};
  static inline const QColor kHeaderText{0x11, 0x18, 0x27};

  ProposalCanvas(QPainter& painter, const ProposalFonts& fonts, double width, double height);

  double width() const { return width_; }
  double height() const { return height_; }
  QFont font(ProposalFace face, double points, double letterSpacing = 0) const;
  // Height of the text wrapped into the width.
  double textHeight(const QFont& font, const QString& text, double width) const;
  double textWidth(const QFont& font, const QString& text) const;
  // Draws wrapped text at the top of the box and returns the height it took.
  double text(const QRectF& box, const QFont& font, const QColor& color, const QString& text,
              Qt::Alignment alignment = Qt::AlignLeft);
  void rule(double y);
  void box(const QRectF& rect, const std::optional<QColor>& background, bool rounded);
  // Draws the table from y and returns the y below it.
  double table(double y, const ProposalTable& table);

 private:
  double rowHeight(const ProposalRow& row, const std::vector<double>& widths) const;
  QFont cellFont(const ProposalCell& cell) const;

  QPainter& painter_;
  const ProposalFonts& fonts_;
  double width_;
  double height_;
};

}  // namespace plivan
