#pragma once

#include "base/time/clock.h"
#include "data/database/sqlite_database.h"
#include "data/models/app_settings_entity.h"

namespace plivan {

class AppSettingsRepository {
 public:
  AppSettingsRepository(SqliteDatabase& database, const Clock& clock) : database_(database), clock_(clock) {}

  // The stored settings row; when it is missing, the defaults are saved and returned.
  AppSettingsEntity getSettings();
  void saveSettings(const AppSettingsEntity& entity);

 private:
  SqliteDatabase& database_;
  const Clock& clock_;
};

}  // namespace plivan
