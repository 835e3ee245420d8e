#pragma once

#include "base/time/clock.h"
#include "core/stock/spool_with_stock.h"
#include "data/models/material_entity.h"
#include "data/models/stock_movement_entity.h"
#include "ui/screens/spools/spool_form_values.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <exception>
#include <functional>
#include <optional>
#include <vector>

namespace plivan {

class SpoolListModel;
class SqliteDatabase;

// The spool tab without its widgets: the loaded list, the archive switch, the search, and every
// spool action through the stock service. Each action ends with a reload and `changed()`; a
// failed one writes nothing further and reports its message through `failed()`.
class SpoolTabController : public QObject {
  Q_OBJECT

 public:
  SpoolTabController(SqliteDatabase& database, const Clock& clock, QObject* parent = nullptr);
  ~SpoolTabController() override;

  SpoolListModel* model() const { return model_; }
  const QList<MaterialEntity>& materials() const { return materials_; }
  void setMaterials(const QList<MaterialEntity>& materials);
  std::optional<MaterialEntity> materialOf(const SpoolWithStock& spool) const;

  // Spools read in the first, immediate part of a reload after `first`; the later ones follow in
  // small batches from the event loop, so a large ledger never holds the window for long.
  static constexpr int kFirstBatch = 30;
  static constexpr int kBatch = 20;

  // Reads the list again: the spools and, at once, the remaining grams of `first`, of the spools
  // the view shows and of the first ones in the list; the rest arrive batch by batch. A failure
  // leaves the error message (and an empty list) instead.
  void reload(const QStringList& first = {});
  // The spools the view shows now, read first on every reload.
  void setShownSpools(std::function<QStringList()> shown) { shown_ = std::move(shown); }
  bool sumsPending() const;
  bool hasLoaded() const { return loaded_; }
  bool isLoading() const { return loading_; }
  const std::optional<QString>& loadError() const { return loadError_; }
  // Whether a change of `tables` could alter the list since it was last read.
  bool isStaleAfter(const QStringList& tables) const;

  bool showArchived() const { return showArchived_; }
  void setShowArchived(bool show);
  void setSearchText(const QString& text);
  QString searchText() const;

  // The listed spool with its remaining grams (read now when its batch has not come yet).
  std::optional<SpoolWithStock> spool(const QString& spoolId);

  bool createSpool(const SpoolFormValues& values);
  // Every field of the form replaces the stored one; a field left blank clears it.
  bool updateSpool(const SpoolEntity& stored, const SpoolFormValues& values);
  bool adjustStock(const QString& spoolId, double weighedGrams, const QString& note);
  bool finishSpool(const QString& spoolId);
  bool archiveSpool(const QString& spoolId);
  bool unarchiveSpool(const QString& spoolId);
  // Oldest first, tombstones left out; empty (and `failed()`) when the read fails.
  std::vector<StockMovementEntity> movements(const QString& spoolId);

  static const QStringList& watchedTables();

 signals:
  void loadingChanged(bool loading);
  void reloaded();
  // Every listed spool has its remaining grams.
  void sumsFinished();
  // A change was made here; the profiles screen reloads on it.
  void changed();
  void failed(const QString& message);

 private:
  bool act(const QString& spoolId, const std::function<void()>& write);
  void sumBatch(const QStringList& ids);
  void sumNextBatch(quint64 generation);
  void scheduleNextBatch(quint64 generation);
  long long totalChanges() const;

  SqliteDatabase& database_;
  const Clock& clock_;
  SpoolListModel* model_;
  QList<MaterialEntity> materials_;
  bool loaded_ = false;
  bool loading_ = true;
  bool showArchived_ = false;
  std::optional<QString> loadError_;
  long long changesAtLoad_ = -1;
  quint64 generation_ = 0;
  std::function<QStringList()> shown_;
};

}  // namespace plivan
