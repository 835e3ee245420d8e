#pragma once

#include "ui/widgets/plivan_dialog.h"

#include <QString>

class QLabel;

namespace plivan {

class PlivanTextField;
class QrDisplay;

// Shows the sync key as a QR code and as selectable text. The key leaves the widgets when the
// dialog closes, however it closes.
class SyncKeyDialog : public PlivanDialog {
  Q_OBJECT

 public:
  // done() result of "Anahtarı Kopyala", after the key went to the clipboard.
  static constexpr int kCopied = 2;

  SyncKeyDialog(const QString& key, QWidget* parent = nullptr);

  QrDisplay* qrCode() const { return qr_; }
  QLabel* keyLabel() const { return keyLabel_; }

  void done(int result) override;

 private:
  QrDisplay* qr_;
  QLabel* keyLabel_;
};

// Takes a key pasted or typed from another device. "Bağlan" with nothing but spaces keeps the
// dialog open with a notice; otherwise it closes accepted with the trimmed key in key().
class SyncConnectDialog : public PlivanDialog {
  Q_OBJECT

 public:
  explicit SyncConnectDialog(QWidget* parent = nullptr);

  PlivanTextField* input() const { return input_; }
  // The trimmed key once accepted; empty otherwise.
  QString takeKey();

  void done(int result) override;

 private:
  void paste();
  void confirm();

  PlivanTextField* input_;
  QString key_;
};

// The warning before sync is switched on: can only be left through its buttons.
PlivanDialog* makeSwitchOnDialog(QWidget* parent);
// The confirmation before the server vault is deleted.
PlivanDialog* makeDeleteVaultDialog(QWidget* parent);

}  // namespace plivan
