#pragma once

#include "ui/screens/sync/sync_card_controller.h"

#include <QTimer>
#include <QWidget>

namespace plivan {

// The small sign at the start of the status row: a grey pause sign, a turning spinner, a green
// check, an orange cloud with a stroke through it or a red error sign.
class SyncStatusGlyph : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kSide = 20;

  explicit SyncStatusGlyph(QWidget* parent = nullptr);

  void setStatus(SyncStatusType status);
  SyncStatusType status() const { return status_; }
  QColor color() const;
  bool isSpinning() const { return spinner_.isActive(); }

  QSize sizeHint() const override { return {kSide, kSide}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void updateSpinner();

  SyncStatusType status_ = SyncStatusType::idle;
  QTimer spinner_;
  int angle_ = 0;
};

}  // namespace plivan
