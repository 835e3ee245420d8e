#pragma once

#include <QString>
#include <QWidget>

class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace plivan {

class PlivanIcon;

// A labelled text box: label above, optional prefix icon, suffix (a unit such as "TL"), hint,
// help line, read-only grey box, obscured text and several lines. In numeric mode only
// [0-9.,] can be typed and the text uses the monospaced font; parsing is the owner's business.
class PlivanTextField : public QWidget {
  Q_OBJECT

 public:
  struct Options {
    QString hint;
    QString help;
    QString suffix;
    QString prefixIcon;
    bool readOnly = false;
    bool obscured = false;
    int lines = 1;
    bool numeric = false;
  };

  explicit PlivanTextField(const QString& label, const QString& text = {}, QWidget* parent = nullptr);
  PlivanTextField(const QString& label, const QString& text, const Options& options,
                  QWidget* parent = nullptr);

  QString text() const;
  // Replaces the text without reporting a change.
  void setText(const QString& text);
  void setLabel(const QString& label);
  void setHint(const QString& hint);
  void setHelp(const QString& help);
  void setSuffix(const QString& suffix);
  void setPrefixIcon(const QString& iconName);
  void setReadOnly(bool readOnly);
  void setObscured(bool obscured);
  void setNumeric(bool numeric);

  QString label() const;
  QString help() const;
  QString suffix() const;
  bool isReadOnly() const { return options_.readOnly; }
  bool isNumeric() const { return options_.numeric; }
  int lines() const { return options_.lines; }
  // The box height: 44 px for one line, lines × 24 + 24 otherwise.
  static int boxHeightFor(int lines);
  QFrame* box() const { return box_; }
  // The editor: a QLineEdit for one line, otherwise a QPlainTextEdit (the other is null).
  QLineEdit* lineEdit() const { return line_; }
  QPlainTextEdit* textEdit() const { return multi_; }

 signals:
  // Reports every change typed by the user.
  void changed(const QString& text);
  void submitted();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void build(const QString& label, const QString& text);
  void applyOptions();
  void setFocused(bool focused);

  Options options_;
  QLabel* label_ = nullptr;
  QFrame* box_ = nullptr;
  PlivanIcon* prefix_ = nullptr;
  QLineEdit* line_ = nullptr;
  QPlainTextEdit* multi_ = nullptr;
  QLabel* suffix_ = nullptr;
  QLabel* help_ = nullptr;
};

}  // namespace plivan
