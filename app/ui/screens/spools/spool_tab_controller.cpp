#include "ui/screens/spools/spool_tab_controller.h"

#include "core/stock/stock_service.h"
#include "data/database/sqlite_database.h"
#include "data/repositories/spool_repository.h"
#include "data/repositories/stock_movement_repository.h"
#include "ui/screens/spools/spool_list_model.h"

#include <QTimer>

#include <sqlite3.h>

#include <algorithm>
#include <exception>

namespace plivan {

SpoolTabController::SpoolTabController(SqliteDatabase& database, const Clock& clock, QObject* parent)
    : QObject(parent), database_(database), clock_(clock), model_(new SpoolListModel(this)) {}

SpoolTabController::~SpoolTabController() = default;

const QStringList& SpoolTabController::watchedTables() {
  static const QStringList tables{QStringLiteral("spools"), QStringLiteral("stock_movements")};
  return tables;
}

void SpoolTabController::setMaterials(const QList<MaterialEntity>& materials) {
  materials_ = materials;
  model_->setMaterials(materials);
}

std::optional<MaterialEntity> SpoolTabController::materialOf(const SpoolWithStock& spool) const {
  return model_->materialOf(spool);
}

// Counts every row this connection has written; equal counts mean nothing was written since.
long long SpoolTabController::totalChanges() const {
  return sqlite3_total_changes64(database_.handle());
}

bool SpoolTabController::isStaleAfter(const QStringList& tables) const {
  const bool touched = std::any_of(tables.begin(), tables.end(),
                                   [](const QString& table) { return watchedTables().contains(table); });
  // A notice of a write this list was read after (such as one made here) changes nothing shown.
  return touched && (!loaded_ || totalChanges() != changesAtLoad_);
}

void SpoolTabController::reload(const QStringList& first) {
  loading_ = true;
  emit loadingChanged(true);
  const quint64 generation = ++generation_;
  QStringList batch = first;
  if (shown_) batch += shown_();
  try {
    std::vector<SpoolWithStock> spools;
    for (SpoolEntity& spool : SpoolRepository(database_, clock_).getAll(showArchived_)) {
      spools.push_back({std::move(spool), 0.0});
    }
    for (size_t i = 0; i < spools.size() && batch.size() < kFirstBatch; ++i) {
      if (!batch.contains(spools[i].spool.id)) batch << spools[i].spool.id;
    }
    std::vector<bool> summed(spools.size(), false);
    model_->setSpools(std::move(spools), std::move(summed));
    loadError_.reset();
    sumBatch(batch);
  } catch (const std::exception& error) {
    loadError_ = QString::fromUtf8(error.what());
    model_->setSpools({});
  }
  changesAtLoad_ = totalChanges();
  loaded_ = true;
  loading_ = false;
  emit loadingChanged(false);
  emit reloaded();
  scheduleNextBatch(generation);
}

// A timer, not a queued call: queued calls posted while posted calls run are run in the same pass,
// so the batches would hold the window together; a timer lets paints and input in between.
void SpoolTabController::scheduleNextBatch(quint64 generation) {
  if (sumsPending()) {
    QTimer::singleShot(1, Qt::PreciseTimer, this, [this, generation] { sumNextBatch(generation); });
  } else if (!loadError_) {
    emit sumsFinished();
  }
}

bool SpoolTabController::sumsPending() const {
  return !model_->unsummedIds().isEmpty();
}

// One grouped sum over the ledger for the given spools.
void SpoolTabController::sumBatch(const QStringList& ids) {
  model_->setRemaining(StockMovementRepository(database_, clock_).getRemainingGramsBatch(ids));
}

void SpoolTabController::sumNextBatch(quint64 generation) {
  if (generation != generation_) return;  // a newer reload reads everything again
  try {
    sumBatch(model_->unsummedIds().mid(0, kBatch));
  } catch (const std::exception& error) {
    loadError_ = QString::fromUtf8(error.what());
    model_->setSpools({});
    emit reloaded();
    return;
  }
  scheduleNextBatch(generation);
}

void SpoolTabController::setShowArchived(bool show) {
  if (show == showArchived_ && loaded_) return;
  showArchived_ = show;
  reload();
}

void SpoolTabController::setSearchText(const QString& text) {
  model_->setSearchText(text);
}

QString SpoolTabController::searchText() const {
  return model_->searchText();
}

std::optional<SpoolWithStock> SpoolTabController::spool(const QString& spoolId) {
  if (!model_->isSummed(spoolId)) {
    try {
      sumBatch({spoolId});
    } catch (const std::exception& error) {
      emit failed(QString::fromUtf8(error.what()));
      return std::nullopt;
    }
  }
  for (const SpoolWithStock& spool : model_->loaded()) {
    if (spool.spool.id == spoolId) return spool;
  }
  return std::nullopt;
}

// The spool acted on is read in the first part of the reload, wherever it sits in the list.
bool SpoolTabController::act(const QString& spoolId, const std::function<void()>& write) {
  try {
    write();
  } catch (const std::exception& error) {
    emit failed(QString::fromUtf8(error.what()));
    reload({spoolId});
    return false;
  }
  reload({spoolId});
  emit changed();
  return true;
}

bool SpoolTabController::createSpool(const SpoolFormValues& values) {
  return act({}, [&] {
    StockService(database_, clock_)
        .createSpool({.materialId = values.materialId,
                      .name = values.label,
                      .notes = values.notes,
                      .purchaseDate = values.purchaseDate,
                      .purchasePrice = values.purchasePrice,
                      .initialWeightGrams = values.initialWeightGrams,
                      .lowStockThresholdGrams = values.lowStockThresholdGrams,
                      .spoolEmptyWeightGrams = values.spoolEmptyWeightGrams});
  });
}

bool SpoolTabController::updateSpool(const SpoolEntity& stored, const SpoolFormValues& values) {
  // The form shows every one of these fields, so what it holds is what the user wants stored: a
  // field emptied on purpose is cleared, not quietly kept.
  SpoolEntity updated = stored;
  updated.name = values.label;
  updated.notes = values.notes;
  updated.spoolEmptyWeightGrams = values.spoolEmptyWeightGrams;
  updated.purchasePrice = values.purchasePrice;
  updated.purchaseDate = values.purchaseDate;
  updated.initialWeightGrams = values.initialWeightGrams;
  updated.lowStockThresholdGrams = values.lowStockThresholdGrams;
  return act(stored.id, [&] { StockService(database_, clock_).updateSpool(updated); });
}

bool SpoolTabController::adjustStock(const QString& spoolId, double weighedGrams, const QString& note) {
  return act(spoolId, [&] { StockService(database_, clock_).adjustStock(spoolId, weighedGrams, note); });
}

bool SpoolTabController::finishSpool(const QString& spoolId) {
  return act(spoolId, [&] { StockService(database_, clock_).finishSpool(spoolId); });
}

bool SpoolTabController::archiveSpool(const QString& spoolId) {
  return act(spoolId, [&] { StockService(database_, clock_).archiveSpool(spoolId); });
}

bool SpoolTabController::unarchiveSpool(const QString& spoolId) {
  return act(spoolId, [&] { StockService(database_, clock_).unarchiveSpool(spoolId); });
}

std::vector<StockMovementEntity> SpoolTabController::movements(const QString& spoolId) {
  try {
    return StockMovementRepository(database_, clock_).getAllForSpool(spoolId);
  } catch (const std::exception& error) {
    emit failed(QString::fromUtf8(error.what()));
    return {};
  }
}

}  // namespace plivan
