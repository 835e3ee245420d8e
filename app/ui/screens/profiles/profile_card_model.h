#pragma once

#include "data/models/consumable_entity.h"
#include "data/models/hardware_preset_entity.h"
#include "data/models/material_entity.h"
#include "data/models/printer_entity.h"

#include <QAbstractListModel>
#include <QString>

#include <vector>

namespace plivan {

// What one profile card shows.
struct ProfileCard {
  QString id;
  QString title;
  QString subtitle;
  QString figure;
  // Small text above the figure ("Amortisman") and below it (the spool price); may be empty.
  QString figureCaption;
  QString figureNote;
  QString icon;
  // A consumable due for replacement: warning icon, usage line red and bold.
  bool warning = false;

  bool operator==(const ProfileCard&) const = default;

  static ProfileCard of(const PrinterEntity& printer);
  static ProfileCard of(const MaterialEntity& material);
  static ProfileCard of(const HardwarePresetEntity& preset);
  static ProfileCard of(const ConsumableEntity& consumable);
};

// The cards of one profile tab, in the order of the list they were made from.
class ProfileCardModel : public QAbstractListModel {
  Q_OBJECT

 public:
  enum Role { SubtitleRole = Qt::UserRole + 1, FigureRole, WarningRole, IdRole };

  explicit ProfileCardModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}

  // Replaces the cards; nothing changes for the view when they are the same as shown.
  void setCards(std::vector<ProfileCard> cards);
  const std::vector<ProfileCard>& cards() const { return cards_; }
  const ProfileCard& card(int row) const { return cards_.at(static_cast<size_t>(row)); }

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  std::vector<ProfileCard> cards_;
};

}  // namespace plivan
