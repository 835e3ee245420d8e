/*
 * Builds the read-only details dialog for one saved job. It stacks muted header lines from
 * HistoryTexts::detailsHeader, a divider, a titled two-column grid of label and value rows from
 * HistoryTexts::detailRows, and a closing note. All of these sit in a frameless scroll area placed
 * in the PlivanDialog body. While the grid is filled, each row is also recorded as "label: value"
 * in rows_, so shownRows() gives back exactly what was laid out, in the same order. Each of the
 * three buttons is given one of the Result codes, which the caller reads once the dialog has
 * finished.
 */
#include "ui/screens/history/history_details_dialog.h"

#include "ui/screens/history/history_texts.h"
#include "ui/theme/app_theme.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace plivan {

namespace {

// Labels start word-wrapped and mouse-selectable; callers that need a single line, like the value
// column below, turn wrapping off afterwards.
QLabel* label(const QString& text, const QFont& font, const QColor& color, QWidget* parent) {
  auto* shown = new QLabel(text, parent);
  shown->setFont(font);
  shown->setWordWrap(true);
  shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
  QPalette palette = shown->palette();
  palette.setColor(QPalette::WindowText, color);
  shown->setPalette(palette);
  shown->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
  return shown;
}

}  // namespace

HistoryDetailsDialog::HistoryDetailsDialog(const PrintJobEntity& job, QWidget* parent)
    : PlivanDialog(HistoryTexts::detailsTitle(job), QStringLiteral("gecmis"), parent) {
  setObjectName(QStringLiteral("historyDetailsDialog"));
  // With a fixed width, the wrapped labels take their heights from this width, so only the height
  // of the scroll area varies.
  setFixedWidth(kWidth);

  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 8, 0);
  column->setSpacing(6);
  // Header lines appear in the order HistoryTexts returns them, one label each.
  for (const QString& line : HistoryTexts::detailsHeader(job)) {
    column->addWidget(label(line, AppTheme::bodyFont(13), AppTheme::textMuted(), content));
  }
  auto* divider = new QFrame(content);
  divider->setFrameShape(QFrame::HLine);
  divider->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::border().name()));
  column->addWidget(divider);
  column->addWidget(label(QStringLiteral("Dondurulmuş Maliyet ve Fiyat Tablosu"),
                          AppTheme::titleFont(15, QFont::Bold), AppTheme::text(), content));

  auto* table = new QGridLayout;
  table->setHorizontalSpacing(16);
  table->setVerticalSpacing(6);
  int line = 0;
  for (const HistoryDetailRow& row : HistoryTexts::detailRows(job)) {
    // row.bold picks the weight and row.profit picks the success colour; name and value share both
    // so a row reads as one line.
    const QFont font = AppTheme::bodyFont(14, row.bold ? QFont::Bold : QFont::Normal);
    const QColor color = row.profit ? AppTheme::success() : AppTheme::text();
    QLabel* name = label(row.label, font, color, content);
    QLabel* value = label(row.value, font, color, content);
    // Values stay on one line, right-aligned; the accessible name is the trimmed label, so a
    // screen reader announces the value by its row name.
    value->setWordWrap(false);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    value->setAccessibleName(row.label.trimmed());
    table->addWidget(name, line, 0);
    table->addWidget(value, line, 1);
    rows_ << row.label + QStringLiteral(": ") + row.value;
    ++line;
  }
  // Only the label column stretches, so spare width goes to the names and the values sit against
  // the right edge.
  table->setColumnStretch(0, 1);
  column->addLayout(table);
  column->addSpacing(6);
  column->addWidget(label(QStringLiteral("Not: Bu iş kaydı, yapıldığı andaki malzeme, elektrik ve yazıcı "
                                         "ayarları dondurularak saklanmıştır."),
                          AppTheme::bodyFont(12), AppTheme::textMuted(), content));
  // The stretch keeps the content at the top when the scroll area is taller than it.
  column->addStretch(1);

  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(QStringLiteral("historyDetailsScroll"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidget(content);
  // Minimum height is the content height plus 8, capped at 460: content of 300 gives 308 and needs
  // no scrolling, while content of 900 gives 460 and the rest scrolls.
  scroll->setMinimumHeight(std::min(content->sizeHint().height() + 8, 460));
  bodyLayout()->addWidget(scroll);

  addButton(QStringLiteral("Siparişe Ekle"), PlivanButtonType::secondary, addToOrder,
            QStringLiteral("kargo"));
  addButton(QStringLiteral("Teklif PDF"), PlivanButtonType::secondary, proposal,
            QStringLiteral("teklif-pdf"));
  // Kapat is the default and holds the focus, so Enter closes the dialog without choosing a
  // follow-up.
  PlivanButton* close = addButton(QStringLiteral("Kapat"), PlivanButtonType::primary, closed);
  close->setDefault(true);
  close->setFocus();
}

QStringList HistoryDetailsDialog::shownRows() const {
  return rows_;
}

}  // namespace plivan
