/*
 * Builds a labelled input: a label, a styled QFrame box holding an optional prefix icon, one
 * editor and a suffix label, then a help line. build() creates the widgets once. It uses a
 * QLineEdit when Options::lines is 1 and a QPlainTextEdit otherwise. applyOptions() then pushes
 * every option onto them, and each setter stores one option and reruns applyOptions(). The box's
 * look comes from style sheet selectors on its dynamic "readOnly" and "focused" properties, which
 * only take effect after repolish(). The editor's focus changes reach the box through this
 * widget's event filter.
 */
#include "ui/widgets/plivan_text_field.h"

#include "ui/theme/app_theme.h"
#include "ui/widgets/plivan_icon.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace plivan {

namespace {
constexpr int kSingleLineHeight = 44;
constexpr int kLineHeight = 24;
constexpr int kPrefixIconSize = 18;

// Style sheets do not re-evaluate property selectors when a dynamic property changes; unpolishing
// and polishing forces them to.
void repolish(QWidget* widget) {
  widget->style()->unpolish(widget);
  widget->style()->polish(widget);
}
}  // namespace

PlivanTextField::PlivanTextField(const QString& label, const QString& text, QWidget* parent)
    : PlivanTextField(label, text, Options{}, parent) {}

PlivanTextField::PlivanTextField(const QString& label, const QString& text, const Options& options,
                                 QWidget* parent)
    : QWidget(parent), options_(options) {
  // Zero or a negative count becomes one line, so build() picks a QLineEdit.
  options_.lines = std::max(1, options_.lines);
  build(label, text);
  applyOptions();
}

int PlivanTextField::boxHeightFor(int lines) {
  // Three lines give 3 × 24 + 24 = 96 px; one line or fewer gives 44 px.
  return lines <= 1 ? kSingleLineHeight : lines * kLineHeight + kLineHeight;
}

void PlivanTextField::build(const QString& label, const QString& text) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);

  label_ = new QLabel(label, this);
  label_->setProperty("role", QStringLiteral("fieldLabel"));
  column->addWidget(label_);

  box_ = new QFrame(this);
  box_->setObjectName(QStringLiteral("plivanFieldBox"));
  // The height is fixed from the line count here, and no setter changes the line count later.
  box_->setFixedHeight(boxHeightFor(options_.lines));
  auto* row = new QHBoxLayout(box_);
  row->setContentsMargins(12, 0, 12, 0);
  row->setSpacing(8);
  // The prefix starts without a name, so it draws nothing until applyOptions() sets one.
  prefix_ = new PlivanIcon(QString(), kPrefixIconSize, AppTheme::textMuted(), box_);
  row->addWidget(prefix_, 0, Qt::AlignVCenter);
  // The editor type is chosen once, and exactly one of line_ and multi_ is non-null. text(),
  // setText(), setLabel() and applyOptions() branch on line_.
  if (options_.lines == 1) {
    line_ = new QLineEdit(text, box_);
    // The filter lets the box follow the editor's focus through eventFilter().
    line_->installEventFilter(this);
    row->addWidget(line_, 1);
    // textEdited fires only for the user's edits and not for setText(), which gives changed() its
    // meaning.
    connect(line_, &QLineEdit::textEdited, this, &PlivanTextField::changed);
    connect(line_, &QLineEdit::returnPressed, this, &PlivanTextField::submitted);
  } else {
    // A multi-line box gets vertical padding and tighter side margins.
    row->setContentsMargins(8, 6, 8, 6);
    multi_ = new QPlainTextEdit(text, box_);
    multi_->installEventFilter(this);
    row->addWidget(multi_, 1);
    // textChanged also fires on programmatic changes, which is why setText() blocks this editor's
    // signals.
    connect(multi_, &QPlainTextEdit::textChanged, this, [this] { emit changed(multi_->toPlainText()); });
  }
  QWidget* editor = line_ != nullptr ? static_cast<QWidget*>(line_) : multi_;
  // The buddy makes the label's mnemonic move focus to the editor.
  label_->setBuddy(editor);
  // The label sits outside the box, so screen readers are told the name directly.
  editor->setAccessibleName(label);
  suffix_ = new QLabel(box_);
  suffix_->setProperty("role", QStringLiteral("suffix"));
  row->addWidget(suffix_, 0, Qt::AlignVCenter);
  column->addWidget(box_);

  help_ = new QLabel(this);
  help_->setProperty("role", QStringLiteral("help"));
  help_->setWordWrap(true);
  column->addWidget(help_);
}

void PlivanTextField::applyOptions() {
  label_->setVisible(!label_->text().isEmpty());
  prefix_->setName(options_.prefixIcon);
  // The icon is hidden when the name has no image, so no empty slot and spacing are left in the
  // row.
  prefix_->setVisible(prefix_->hasImage());
  suffix_->setText(options_.suffix);
  suffix_->setVisible(!options_.suffix.isEmpty());
  help_->setText(options_.help);
  help_->setVisible(!options_.help.isEmpty());
  // The property is read by the style sheet only after the repolish that follows.
  box_->setProperty("readOnly", options_.readOnly);
  repolish(box_);
  const QFont font = options_.numeric ? AppTheme::monoFont(15) : AppTheme::bodyFont(14);
  if (line_ != nullptr) {
    line_->setPlaceholderText(options_.hint);
    line_->setReadOnly(options_.readOnly);
    line_->setEchoMode(options_.obscured ? QLineEdit::Password : QLineEdit::Normal);
    line_->setFont(font);
    if (options_.numeric) {
      // The pattern accepts any run of digits, dots and commas, including empty text, and does not
      // check the number's shape; "1..2" passes.
      static const QRegularExpression kNumeric(QStringLiteral("[0-9.,]*"));
      // The validator is parented to line_, which owns it.
      line_->setValidator(new QRegularExpressionValidator(kNumeric, line_));
      line_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    } else {
      // Turning numeric off removes the validator and its input-method hints.
      line_->setValidator(nullptr);
      // Obscured text asks the input method not to show or remember what is typed.
      line_->setInputMethodHints(options_.obscured ? Qt::ImhHiddenText | Qt::ImhSensitiveData : Qt::ImhNone);
    }
  } else {
    // A multi-line editor takes the hint, read-only state and font, but not obscuring or the
    // validator.
    multi_->setPlaceholderText(options_.hint);
    multi_->setReadOnly(options_.readOnly);
    multi_->setFont(font);
  }
}

QString PlivanTextField::text() const {
  return line_ != nullptr ? line_->text() : multi_->toPlainText();
}

void PlivanTextField::setText(const QString& text) {
  if (line_ != nullptr) {
    line_->setText(text);  // textEdited does not fire for this
  } else {
    // QPlainTextEdit::setPlainText would fire textChanged and so changed(); blocking keeps
    // programmatic text unreported.
    const QSignalBlocker block(multi_);
    multi_->setPlainText(text);
  }
}

void PlivanTextField::setLabel(const QString& label) {
  label_->setText(label);
  label_->setVisible(!label.isEmpty());
  (line_ != nullptr ? static_cast<QWidget*>(line_) : multi_)->setAccessibleName(label);
}

void PlivanTextField::setHint(const QString& hint) {
  options_.hint = hint;
  applyOptions();
}

void PlivanTextField::setHelp(const QString& help) {
  options_.help = help;
  applyOptions();
}

void PlivanTextField::setSuffix(const QString& suffix) {
  options_.suffix = suffix;
  applyOptions();
}

void PlivanTextField::setPrefixIcon(const QString& iconName) {
  options_.prefixIcon = iconName;
  applyOptions();
}

void PlivanTextField::setReadOnly(bool readOnly) {
  options_.readOnly = readOnly;
  applyOptions();
}

void PlivanTextField::setObscured(bool obscured) {
  options_.obscured = obscured;
  applyOptions();
}

void PlivanTextField::setNumeric(bool numeric) {
  options_.numeric = numeric;
  applyOptions();
}

QString PlivanTextField::label() const {
  return label_->text();
}
QString PlivanTextField::help() const {
  return help_->text();
}
QString PlivanTextField::suffix() const {
  return suffix_->text();
}

bool PlivanTextField::eventFilter(QObject* watched, QEvent* event) {
  // Only an editable box shows the focused look; a read-only box gains focus without the
  // highlight.
  if (event->type() == QEvent::FocusIn) setFocused(!options_.readOnly);
  if (event->type() == QEvent::FocusOut) setFocused(false);
  // The event is only watched, never consumed, so the editor still handles its focus.
  return QWidget::eventFilter(watched, event);
}

void PlivanTextField::setFocused(bool focused) {
  // An unchanged state skips the repolish.
  if (box_->property("focused").toBool() == focused) return;
  box_->setProperty("focused", focused);
  repolish(box_);
}

}  // namespace plivan
