/*
 * Keeps the loaded spools in the order given, with three structures kept in step with them: a
 * per-spool "remaining grams read" flag, an id-to-position hash and the list of positions that
 * pass the search. A list row indexes the visible positions, and those index the loaded spools.
 * setSpools, setMaterials and setSearchText reset the model and rebuild the visible positions.
 * setRemaining updates grams in place and signals a change over every row. data() serves the texts
 * a card shows, with placeholders for spools whose grams are not yet read.
 */
#include "ui/screens/spools/spool_list_model.h"

#include "ui/screens/spools/spool_texts.h"

#include <QColor>

#include <algorithm>

namespace plivan {

SpoolListModel::SpoolListModel(QObject* parent) : QAbstractListModel(parent) {}

int SpoolListModel::rowCount(const QModelIndex& parent) const {
  // The list is flat, so a valid parent has no children.
  return parent.isValid() ? 0 : static_cast<int>(visible_.size());
}

// Looked up by the spool's material id. It gives none when that material is not among those last
// set.
std::optional<MaterialEntity> SpoolListModel::materialOf(const SpoolWithStock& spool) const {
  const auto found = materials_.constFind(spool.spool.materialId);
  if (found == materials_.constEnd()) return std::nullopt;
  return *found;
}

QVariant SpoolListModel::data(const QModelIndex& index, int role) const {
  // Rows outside the visible range return an empty value rather than indexing past the end.
  if (!index.isValid() || index.row() < 0 || index.row() >= rowCount()) return {};
  const SpoolWithStock& spool = spoolAt(index.row());
  namespace t = spool_texts;
  // The row is mapped to its loaded position to read its flag. Roles this switch does not handle
  // fall through to the full switch below.
  if (!summed_[static_cast<size_t>(visible_[static_cast<size_t>(index.row())])]) {
    // Its grams are still being summed: the card shows no figure rather than a wrong one.
    switch (role) {
      case remainingLineRole:
        return QStringLiteral("Kalan: … g / ") + t::pointNumber(spool.spool.initialWeightGrams, 0) +
               QStringLiteral(" g");
      case percentTextRole:
        return QStringLiteral("%…");
      case fillPercentRole:
        return 0.0;
      case fillColorRole:
        return QColor(0x61, 0x6E, 0x7C);
      case badgeRole:
        // An active spool shows no badge while being summed, and any other status still shows its
        // badge.
        return spool.spool.status == SpoolStatus::active ? QString() : t::badge(spool);
      case lowStockRole:
      case summedRole:
        return false;
      case Qt::AccessibleTextRole:
        return t::displayName(spool, materialOf(spool)) + QStringLiteral(", ") +
               t::materialLine(materialOf(spool));
      default:
        break;
    }
  }
  // This switch is reached when the spool is summed, or for roles the placeholder switch left to
  // it.
  switch (role) {
    case summedRole:
      return true;
    case Qt::DisplayRole:
      return t::displayName(spool, materialOf(spool));
    case Qt::AccessibleTextRole: {
      // What a screen reader says for the card: the same lines a sighted user reads.
      QStringList parts{t::displayName(spool, materialOf(spool)), t::materialLine(materialOf(spool))};
      if (const QString b = t::badge(spool); !b.isEmpty()) parts << b;
      parts << t::remainingLine(spool) << t::percentText(spool);
      // The price and purchase lines are spoken only when a price-per-kg text exists.
      if (const QString p = t::pricePerKgText(spool); !p.isEmpty()) parts << p << t::purchaseText(spool);
      return parts.join(QStringLiteral(", "));
    }
    case Qt::ToolTipRole:
      return spool.spool.notes.value_or(QString());
    case spoolIdRole:
      return spool.spool.id;
    case materialLineRole:
      return t::materialLine(materialOf(spool));
    case badgeRole:
      return t::badge(spool);
    case remainingLineRole:
      return t::remainingLine(spool);
    case percentTextRole:
      return t::percentText(spool);
    case fillPercentRole:
      return t::fillPercent(spool);
    case fillColorRole:
      return t::fillColor(spool);
    case pricePerKgRole:
      return t::pricePerKgText(spool);
    case purchaseRole:
      return t::purchaseText(spool);
    case statusRole:
      // The status is given as its underlying integer.
      return static_cast<int>(spool.spool.status);
    case lowStockRole:
      return spool.isLowStock();
    default:
      return {};
  }
}

void SpoolListModel::setSpools(std::vector<SpoolWithStock> spools, std::vector<bool> summed) {
  beginResetModel();
  loaded_ = std::move(spools);
  // A flag list whose size differs from the spools, including the default empty one, counts every
  // spool as summed. Three spools with no flags get three true flags.
  summed_ = summed.size() == loaded_.size() ? std::move(summed) : std::vector<bool>(loaded_.size(), true);
  positions_.clear();
  // QHash::insert replaces an existing key, so a repeated id maps to its later position.
  for (size_t i = 0; i < loaded_.size(); ++i) positions_.insert(loaded_[i].spool.id, static_cast<int>(i));
  refilter();
  endResetModel();
}

// Ids not in the loaded spools are skipped, for example ones dropped by a later setSpools. The
// matched ones get their grams and are marked summed.
void SpoolListModel::setRemaining(const std::vector<std::pair<QString, double>>& remaining) {
  for (const auto& [id, grams] : remaining) {
    const auto position = positions_.constFind(id);
    if (position == positions_.constEnd()) continue;
    loaded_[static_cast<size_t>(*position)].remainingGrams = grams;
    summed_[static_cast<size_t>(*position)] = true;
  }
  // The change signal covers every visible row, whether or not any id matched. When nothing is
  // visible, no signal is sent.
  if (!visible_.empty()) emit dataChanged(index(0), index(rowCount() - 1));
}

bool SpoolListModel::isSummed(const QString& spoolId) const {
  const auto position = positions_.constFind(spoolId);
  // An unknown id counts as not summed.
  return position != positions_.constEnd() && summed_[static_cast<size_t>(*position)];
}

QStringList SpoolListModel::unsummedIds() const {
  QStringList ids;
  // This walks every loaded spool, not only the visible ones.
  for (size_t i = 0; i < loaded_.size(); ++i) {
    if (!summed_[i]) ids << loaded_[i].spool.id;
  }
  return ids;
}

// Display names, material lines and search matches all depend on the materials, so the model is
// reset and refiltered.
void SpoolListModel::setMaterials(const QList<MaterialEntity>& materials) {
  beginResetModel();
  materials_.clear();
  for (const MaterialEntity& material : materials) materials_.insert(material.id, material);
  refilter();
  endResetModel();
}

void SpoolListModel::setSearchText(const QString& text) {
  // The same text again skips the reset.
  if (text == search_) return;
  beginResetModel();
  search_ = text;
  refilter();
  endResetModel();
}

int SpoolListModel::rowOf(const QString& spoolId) const {
  const auto position = positions_.constFind(spoolId);
  if (position == positions_.constEnd()) return -1;
  // visible_ is ascending because refilter adds positions in increasing order, so a binary search
  // works. With visible_ {0, 2, 5}, position 5 gives row 2, and position 3 lands on 5 and gives
  // -1.
  const auto row = std::lower_bound(visible_.begin(), visible_.end(), *position);
  return row != visible_.end() && *row == *position ? static_cast<int>(row - visible_.begin()) : -1;
}

// The text as typed (only the emptiness test trims it), matched against the material's name and
// the name the spool is listed under.
bool SpoolListModel::matches(const SpoolWithStock& spool, const QString& needle) const {
  const auto material = materialOf(spool);
  // The needle was already lowercased by refilter, so only the names are lowered here.
  if (material && material->name.toLower().contains(needle)) return true;
  return spool_texts::displayName(spool, material).toLower().contains(needle);
}

void SpoolListModel::refilter() {
  visible_.clear();
  visible_.reserve(loaded_.size());
  // A search of only spaces lists everything. Any other text is matched as typed, spaces included.
  const bool all = search_.trimmed().isEmpty();
  const QString needle = search_.toLower();
  for (size_t i = 0; i < loaded_.size(); ++i) {
    if (all || matches(loaded_[i], needle)) visible_.push_back(static_cast<int>(i));
  }
}

}  // namespace plivan
