#pragma once

#include "core/stock/spool_with_stock.h"
#include "data/models/material_entity.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace plivan {

// The loaded spools, filtered by the search text, in the loaded order (newest first). Each row
// carries the texts its card shows, so the delegate only paints.
class SpoolListModel : public QAbstractListModel {
  Q_OBJECT

 public:
  enum Role {
    spoolIdRole = Qt::UserRole + 1,
    materialLineRole,
    badgeRole,
    remainingLineRole,
    percentTextRole,
    fillPercentRole,
    fillColorRole,
    pricePerKgRole,
    purchaseRole,
    statusRole,
    lowStockRole,
    summedRole,
  };

  explicit SpoolListModel(QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

  // The spools in the loaded order; `summed` says whose remaining grams are already read (all of
  // them when left empty). The others show no figures until setRemaining brings theirs.
  void setSpools(std::vector<SpoolWithStock> spools, std::vector<bool> summed = {});
  void setRemaining(const std::vector<std::pair<QString, double>>& remaining);
  bool isSummed(const QString& spoolId) const;
  // Spools whose remaining grams are still to come, in the loaded order.
  QStringList unsummedIds() const;
  void setMaterials(const QList<MaterialEntity>& materials);
  void setSearchText(const QString& text);
  QString searchText() const { return search_; }

  // Every loaded spool, filtered or not.
  const std::vector<SpoolWithStock>& loaded() const { return loaded_; }
  const SpoolWithStock& spoolAt(int row) const {
    return loaded_[static_cast<size_t>(visible_[static_cast<size_t>(row)])];
  }
  std::optional<MaterialEntity> materialOf(const SpoolWithStock& spool) const;
  // The listed row of a spool id, or -1.
  int rowOf(const QString& spoolId) const;

 private:
  void refilter();
  bool matches(const SpoolWithStock& spool, const QString& needle) const;

  std::vector<SpoolWithStock> loaded_;
  std::vector<bool> summed_;
  QHash<QString, int> positions_;
  QHash<QString, MaterialEntity> materials_;
  QString search_;
  std::vector<int> visible_;
};

}  // namespace plivan
