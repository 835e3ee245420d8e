/*
 * Builds a card from nested layouts. The outer layout holds a styled panel, whose inner layout
 * holds a header widget and then the content layout. The header shows an icon, title, optional
 * trailing control and subtitle. Every header setter calls refreshHeader(), which shows the header
 * only when there is a title and its icon and subtitle only when they have something to show.
 * Padding sets the space inside the panel; the outer margin sets the space around it.
 */
#include "ui/widgets/plivan_card.h"

#include "ui/theme/app_theme.h"
#include "ui/widgets/plivan_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace plivan {

namespace {
constexpr int kDefaultPadding = 20;
constexpr int kTitleIconSize = 18;
}  // namespace

PlivanCard::PlivanCard(const QString& title, const QString& iconName, const QString& subtitle,
                       QWidget* parent)
    : QWidget(parent),
      panel_(new QFrame(this)),
      header_(new QWidget(panel_)),
      headerRow_(new QHBoxLayout()),
      icon_(new PlivanIcon(iconName, kTitleIconSize, AppTheme::primary(), header_)),
      title_(new QLabel(title, header_)),
      subtitle_(new QLabel(subtitle, header_)),
      inner_(new QVBoxLayout(panel_)),
      content_(new QVBoxLayout()),
      outer_(new QVBoxLayout(this)) {
  // The object name is what a style-sheet rule for the panel selects.
  panel_->setObjectName(QStringLiteral("plivanCardPanel"));
  outer_->setContentsMargins(0, 0, 0, 0);
  outer_->addWidget(panel_);

  title_->setProperty("role", QStringLiteral("title"));
  title_->setWordWrap(true);
  subtitle_->setProperty("role", QStringLiteral("subtitle"));
  subtitle_->setWordWrap(true);

  // The header is a column: the icon, title and trailing row sits above the subtitle.
  auto* headerColumn = new QVBoxLayout(header_);
  headerColumn->setContentsMargins(0, 0, 0, 0);
  headerColumn->setSpacing(2);
  headerRow_->setSpacing(8);
  headerRow_->addWidget(icon_, 0, Qt::AlignVCenter);
  // The title takes the row's spare width, pushing a trailing control to the right edge.
  headerRow_->addWidget(title_, 1);
  headerColumn->addLayout(headerRow_);
  headerColumn->addWidget(subtitle_);

  inner_->setContentsMargins(kDefaultPadding, kDefaultPadding, kDefaultPadding, kDefaultPadding);
  inner_->setSpacing(14);
  inner_->addWidget(header_);
  content_->setContentsMargins(0, 0, 0, 0);
  content_->setSpacing(12);
  inner_->addLayout(content_);
  refreshHeader();
}

void PlivanCard::setTitle(const QString& title) {
  title_->setText(title);
  refreshHeader();
}

void PlivanCard::setIconName(const QString& iconName) {
  icon_->setName(iconName);
  refreshHeader();
}

void PlivanCard::setSubtitle(const QString& subtitle) {
  subtitle_->setText(subtitle);
  refreshHeader();
}

void PlivanCard::setTrailing(QWidget* trailing) {
  // The previous trailing control is deleted later; passing null just removes it.
  if (trailing_ != nullptr) trailing_->deleteLater();
  trailing_ = trailing;
  // Added after the title, so it sits at the right end of the row and is hidden along with the
  // header.
  if (trailing_ != nullptr) headerRow_->addWidget(trailing_, 0, Qt::AlignVCenter);
  refreshHeader();
}

void PlivanCard::addContent(QWidget* widget) {
  content_->addWidget(widget);
}

void PlivanCard::setPadding(int padding) {
  // Space between the panel's edge and its header and content.
  inner_->setContentsMargins(padding, padding, padding, padding);
}

void PlivanCard::setOuterMargin(int margin) {
  // Space between the card's edge and the panel, outside its border.
  outer_->setContentsMargins(margin, margin, margin, margin);
}

QString PlivanCard::title() const {
  return title_->text();
}
QString PlivanCard::subtitle() const {
  return subtitle_->text();
}
bool PlivanCard::hasHeader() const {
  // Only the title counts: a subtitle, icon or trailing control without a title is never shown.
  return !title_->text().isEmpty();
}

void PlivanCard::refreshHeader() {
  const bool showHeader = hasHeader();
  header_->setVisible(showHeader);
  // The icon shows only in a visible header and only when its name yields an image.
  icon_->setVisible(showHeader && icon_->hasImage());
  subtitle_->setVisible(showHeader && !subtitle_->text().isEmpty());
}

}  // namespace plivan
