/*
 * Turns each stored profile record into the texts of one card and serves those cards to list
 * views. Each ProfileCard::of overload chooses the subtitle, figure, optional caption and note,
 * and icon name for its record type, with the figures coming from ProfileFigures. Only the
 * consumable overload can set warning. ProfileCardModel holds the cards as a flat list, resets the
 * whole model when they change, and exposes their fields through display, accessibility, tooltip
 * and custom roles.
 */
#include "ui/screens/profiles/profile_card_model.h"

#include "ui/screens/profiles/profile_figures.h"

namespace plivan {

// Printers carry a fixed "Amortisman" caption above their hourly figure and have no note.
ProfileCard ProfileCard::of(const PrinterEntity& printer) {
  return {printer.id,
          printer.name,
          ProfileFigures::printerSubtitle(printer),
          ProfileFigures::printerFigure(printer),
          QStringLiteral("Amortisman"),
          {},
          QStringLiteral("yazici"),
          false};
}

// Materials show their spool price as a note below the per-kilogram figure and have no caption.
ProfileCard ProfileCard::of(const MaterialEntity& material) {
  return {material.id,
          material.name,
          ProfileFigures::materialSubtitle(material),
          ProfileFigures::materialFigure(material),
          {},
          ProfileFigures::materialSpoolPrice(material),
          QStringLiteral("filament"),
          false};
}

ProfileCard ProfileCard::of(const HardwarePresetEntity& preset) {
  return {preset.id, preset.name, preset.category,           ProfileFigures::hardwareFigure(preset),
          {},        {},          QStringLiteral("donanim"), false};
}

ProfileCard ProfileCard::of(const ConsumableEntity& consumable) {
  // The warning is computed once, so the icon choice and the flag always agree.
  const bool warning = ProfileFigures::consumableInWarning(consumable);
  return {consumable.id,
          consumable.name,
          ProfileFigures::consumableUsage(consumable),
          ProfileFigures::consumableFigure(consumable),
          {},
          {},
          warning ? QStringLiteral("uyari") : QStringLiteral("olcu"),
          warning};
}

void ProfileCardModel::setCards(std::vector<ProfileCard> cards) {
  // An equal list skips the reset, so the view keeps its selection and scroll position when the
  // same cards are set again.
  if (cards == cards_) return;
  beginResetModel();
  cards_ = std::move(cards);
  endResetModel();
}

int ProfileCardModel::rowCount(const QModelIndex& parent) const {
  // The list is flat: only the invalid root index has rows.
  return parent.isValid() ? 0 : static_cast<int>(cards_.size());
}

QVariant ProfileCardModel::data(const QModelIndex& index, int role) const {
  // The row is range-checked here because card() uses at(), which throws on an out-of-range index.
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const ProfileCard& c = card(index.row());
  switch (role) {
    case Qt::DisplayRole:
      return c.title;
    case Qt::AccessibleTextRole: {
      // Example: title "A", subtitle "B", caption "Amortisman" and figure "4,00 TL/sa" read as "A,
      // B, Amortisman 4,00 TL/sa".
      QString text = c.title + QStringLiteral(", ") + c.subtitle + QStringLiteral(", ");
      if (!c.figureCaption.isEmpty()) text += c.figureCaption + QStringLiteral(" ");
      text += c.figure;
      if (!c.figureNote.isEmpty()) text += QStringLiteral(", ") + c.figureNote;
      if (c.warning) text += QStringLiteral(", değişim zamanı yaklaştı");
      return text;
    }
    // The tooltip gives the full subtitle, which paint may have elided.
    case Qt::ToolTipRole:
    case SubtitleRole:
      return c.subtitle;
    case FigureRole:
      return c.figure;
    case WarningRole:
      return c.warning;
    case IdRole:
      return c.id;
    default:
      return {};
  }
}

}  // namespace plivan
