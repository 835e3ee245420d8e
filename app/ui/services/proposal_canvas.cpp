/*
 * Provides the drawing steps the proposal builder uses on a QPainter: fonts from resolved
 * families, wrapped text that reports its height, rules, boxes and ruled tables.
 * ProposalFonts::load registers the bundled files with QFontDatabase once per folder and falls
 * back to standard families when any file fails. Measurements use QFontMetricsF on the painter's
 * device, so the heights the layout computes in advance match what drawText later uses. Tables
 * split the full canvas width by ratio, size each row to its tallest wrapped cell and return the y
 * below the last row.
 */
#include "ui/services/proposal_canvas.h"

#include <QDir>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <numeric>

namespace plivan {

namespace {

// Every table cell is 9.5 pt, whatever its face.
constexpr double kCellPoints = 9.5;
constexpr double kCellPadX = 10;
constexpr double kCellPadY = 7;
constexpr double kBorderWidth = 0.5;
constexpr double kCornerRadius = 6;

// Returns the first family the file registers. It returns none when the file cannot be added (a
// negative id) or reports no family.
std::optional<QString> loadFamily(const QString& file) {
  const int id = QFontDatabase::addApplicationFont(file);
  if (id < 0) return std::nullopt;
  const QStringList families = QFontDatabase::applicationFontFamilies(id);
  if (families.isEmpty()) return std::nullopt;
  return families.first();
}

}  // namespace

ProposalFonts ProposalFonts::load(const QString& folder) {
  // The cache is keyed by folder and holds failed loads as well, so a folder that fell back keeps
  // the fallback for the rest of the process.
  static QHash<QString, ProposalFonts> loaded;
  if (const auto found = loaded.constFind(folder); found != loaded.cend()) return *found;
  const QDir dir(folder);
  const auto regular = loadFamily(dir.filePath(QStringLiteral("PlusJakartaSans-Medium.ttf")));
  const auto bold = loadFamily(dir.filePath(QStringLiteral("PlusJakartaSans-Bold.ttf")));
  const auto mono = loadFamily(dir.filePath(QStringLiteral("DMMono-Regular.ttf")));
  ProposalFonts fonts;
  // All three or none: if one file is missing, all three faces use the standard families, even
  // when the other two registered.
  if (regular && bold && mono) {
    fonts = {*regular, *bold, *mono, true};
  } else {
    fonts = {QStringLiteral("Helvetica"), QStringLiteral("Helvetica"), QStringLiteral("Courier"), false};
  }
  loaded.insert(folder, fonts);
  return fonts;
}

ProposalCanvas::ProposalCanvas(QPainter& painter, const ProposalFonts& fonts, double width, double height)
    : painter_(painter), fonts_(fonts), width_(width), height_(height) {}

QFont ProposalCanvas::font(ProposalFace face, double points, double letterSpacing) const {
  QFont result;
  switch (face) {
    case ProposalFace::regular:
      result = QFont(fonts_.regularFamily);
      // Medium weight applies only to the bundled regular face. The standard fallback uses Normal.
      result.setWeight(fonts_.fromFiles ? QFont::Medium : QFont::Normal);
      result.setStyleHint(QFont::SansSerif);
      break;
    case ProposalFace::bold:
      result = QFont(fonts_.boldFamily);
      result.setWeight(QFont::Bold);
      result.setStyleHint(QFont::SansSerif);
      break;
    case ProposalFace::mono:
      result = QFont(fonts_.monoFamily);
      result.setStyleHint(QFont::Monospace);
      break;
  }
  result.setPointSizeF(points);
  // Ligatures would turn "fi" into one glyph that text extraction and search no longer match.
  result.setStyleStrategy(QFont::PreferNoShaping);
  // At one unit per point, hinted advances would round every glyph to whole points.
  result.setHintingPreference(QFont::PreferNoHinting);
  if (letterSpacing != 0) result.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
  return result;
}

double ProposalCanvas::textHeight(const QFont& font, const QString& text, double width) const {
  // The metrics are bound to the painter's device so they use its 72 dpi resolution rather than
  // the screen's.
  const QFontMetricsF metrics(font, painter_.device());
  // The 1e6 high rect leaves the height effectively unbounded, so only the width causes wrapping.
  return metrics.boundingRect(QRectF(0, 0, width, 1e6), Qt::TextWordWrap, text).height();
}

double ProposalCanvas::textWidth(const QFont& font, const QString& text) const {
  return QFontMetricsF(font, painter_.device()).horizontalAdvance(text);
}

double ProposalCanvas::text(const QRectF& box, const QFont& font, const QColor& color, const QString& text,
                            Qt::Alignment alignment) {
  painter_.setFont(font);
  painter_.setPen(color);
  QRectF used;
  // Uses the same tall rect as textHeight and forces top alignment. used receives the rect the
  // text actually covered, and its height is returned.
  painter_.drawText(QRectF(box.left(), box.top(), box.width(), 1e6),
                    static_cast<int>(alignment | Qt::AlignTop) | Qt::TextWordWrap, text, &used);
  return used.height();
}

void ProposalCanvas::rule(double y) {
  // A 1 pt line in the rule colour across the whole canvas width.
  painter_.setPen(QPen(kRule, 1));
  painter_.drawLine(QPointF(0, y), QPointF(width_, y));
}

void ProposalCanvas::box(const QRectF& rect, const std::optional<QColor>& background, bool rounded) {
  QPainterPath path;
  if (rounded) {
    path.addRoundedRect(rect, kCornerRadius, kCornerRadius);
  } else {
    path.addRect(rect);
  }
  // Fills before stroking so the border stays on top. Without a background only the outline is
  // drawn.
  if (background) painter_.fillPath(path, *background);
  painter_.setPen(QPen(kRule, 1));
  painter_.drawPath(path);
}

QFont ProposalCanvas::cellFont(const ProposalCell& cell) const {
  return font(cell.face, kCellPoints);
}

double ProposalCanvas::rowHeight(const ProposalRow& row, const std::vector<double>& widths) const {
  double tallest = 0;
  // Stops at the shorter of the cells and the widths, so extra cells are not measured.
  for (std::size_t i = 0; i < row.cells.size() && i < widths.size(); ++i) {
    tallest =
        std::max(tallest, textHeight(cellFont(row.cells[i]), row.cells[i].text, widths[i] - 2 * kCellPadX));
  }
  // Adds the padding above and below the text: a tallest cell of 12 pt gives a 26 pt row.
  return tallest + 2 * kCellPadY;
}

double ProposalCanvas::table(double y, const ProposalTable& layout) {
  // Ratios are divided by their sum, so {2, 1} on 523.3 points gives about 348.9 and 174.4.
  const double total = std::accumulate(layout.widthRatios.begin(), layout.widthRatios.end(), 0.0);
  std::vector<double> widths;
  for (double ratio : layout.widthRatios) widths.push_back(width_ * ratio / total);

  // The header row is built from the title strings, in bold with the header text colour on the
  // table's header background.
  ProposalRow header{{}, layout.headerBackground};
  for (const QString& title : layout.header) header.cells.push_back({title, ProposalFace::bold, kHeaderText});
  // Pointers let the header and the caller's rows go through one loop without copying rows. The
  // header comes first.
  std::vector<const ProposalRow*> rows{&header};
  for (const ProposalRow& row : layout.rows) rows.push_back(&row);

  for (const ProposalRow* row : rows) {
    const double height = rowHeight(*row, widths);
    double x = 0;
    // Every column gets a filled and bordered cell even when a row has fewer cells. Missing cells
    // stay blank.
    for (std::size_t i = 0; i < widths.size(); ++i) {
      const QRectF cell(x, y, widths[i], height);
      if (row->background) painter_.fillRect(cell, *row->background);
      painter_.setPen(QPen(kRule, kBorderWidth));
      painter_.drawRect(cell);
      if (i < row->cells.size()) {
        const ProposalCell& content = row->cells[i];
        // A column with no alignment entry falls back to left.
        const Qt::Alignment alignment = i < layout.alignments.size() ? layout.alignments[i] : Qt::AlignLeft;
        text(cell.adjusted(kCellPadX, kCellPadY, -kCellPadX, -kCellPadY), cellFont(content),
             content.color.value_or(kText), content.text, alignment);
      }
      x += widths[i];
    }
    y += height;
  }
  // Returns the y just below the last row, with no gap added.
  return y;
}

}  // namespace plivan
