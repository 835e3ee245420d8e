#pragma once

#include "data/database/app_database.h"
#include "data/models/app_settings_entity.h"

namespace plivan {

class AppSettingsRepository {
 public:
  explicit AppSettingsRepository(SqliteDatabase& database = AppDatabase::instance().database())
      : database_(database) {}

  // The stored settings row; when it is missing, the defaults are saved and returned.
  AppSettingsEntity getSettings();
  void saveSettings(const AppSettingsEntity& entity);

 private:
  SqliteDatabase& database_;
};

}  // namespace plivan
