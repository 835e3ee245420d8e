#include "ui/screens/spools/spool_list_model.h"

#include "ui/screens/spools/spool_texts.h"

namespace plivan {

SpoolListModel::SpoolListModel(QObject* parent) : QAbstractListModel(parent) {}

int SpoolListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(visible_.size());
}

std::optional<MaterialEntity> SpoolListModel::materialOf(const SpoolWithStock& spool) const {
  const auto found = materials_.constFind(spool.spool.materialId);
  if (found == materials_.constEnd()) return std::nullopt;
  return *found;
}

QVariant SpoolListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0 || index.row() >= rowCount()) return {};
  const SpoolWithStock& spool = spoolAt(index.row());
  namespace t = spool_texts;
  switch (role) {
    case Qt::DisplayRole:
      return t::displayName(spool, materialOf(spool));
    case Qt::AccessibleTextRole: {
      // What a screen reader says for the card: the same lines a sighted user reads.
      QStringList parts{t::displayName(spool, materialOf(spool)), t::materialLine(materialOf(spool))};
      if (const QString b = t::badge(spool); !b.isEmpty()) parts << b;
      parts << t::remainingLine(spool) << t::percentText(spool);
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
      return static_cast<int>(spool.spool.status);
    case lowStockRole:
      return spool.isLowStock();
    default:
      return {};
  }
}

void SpoolListModel::setSpools(std::vector<SpoolWithStock> spools) {
  beginResetModel();
  loaded_ = std::move(spools);
  refilter();
  endResetModel();
}

void SpoolListModel::setMaterials(const QList<MaterialEntity>& materials) {
  beginResetModel();
  materials_.clear();
  for (const MaterialEntity& material : materials) materials_.insert(material.id, material);
  refilter();
  endResetModel();
}

void SpoolListModel::setSearchText(const QString& text) {
  if (text == search_) return;
  beginResetModel();
  search_ = text;
  refilter();
  endResetModel();
}

int SpoolListModel::rowOf(const QString& spoolId) const {
  for (size_t row = 0; row < visible_.size(); ++row) {
    if (loaded_[static_cast<size_t>(visible_[row])].spool.id == spoolId) return static_cast<int>(row);
  }
  return -1;
}

// The text as typed (only the emptiness test trims it), matched against the material's name and
// the name the spool is listed under.
bool SpoolListModel::matches(const SpoolWithStock& spool, const QString& needle) const {
  const auto material = materialOf(spool);
  if (material && material->name.toLower().contains(needle)) return true;
  return spool_texts::displayName(spool, material).toLower().contains(needle);
}

void SpoolListModel::refilter() {
  visible_.clear();
  visible_.reserve(loaded_.size());
  const bool all = search_.trimmed().isEmpty();
  const QString needle = search_.toLower();
  for (size_t i = 0; i < loaded_.size(); ++i) {
    if (all || matches(loaded_[i], needle)) visible_.push_back(static_cast<int>(i));
  }
}

}  // namespace plivan
