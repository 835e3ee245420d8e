/*
 * Reads and writes the app settings in the "app_settings" table, looking up the row whose id is
 * "default_settings".
 */
#include "data/repositories/app_settings_repository.h"

#include "data/repositories/repository_support.h"

namespace plivan {

namespace {
const QString kTable = QStringLiteral("app_settings");
}  // namespace

AppSettingsEntity AppSettingsRepository::getSettings() {
  const auto rows =
      database_.query(kTable, {QStringLiteral("id = ?"), {QStringLiteral("default_settings")}, {}, 1});
  // fromMap is given the clock's current time along with the row.
  if (!rows.empty()) return AppSettingsEntity::fromMap(rows.front(), clock_.now());
  AppSettingsEntity defaults;
  defaults.updatedAt = clock_.now();
  // The first call on a database without the row also writes to it, not only reads.
  saveSettings(defaults);
  return defaults;
}

void AppSettingsRepository::saveSettings(const AppSettingsEntity& entity) {
  repository::insertStamped(database_, clock_, kTable, entity.toMap());
}

}  // namespace plivan
