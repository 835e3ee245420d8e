#pragma once

#include "server/storage/sql_store.h"

#include <vector>

namespace plivan::server {

// The tables of the account service, migrated under the service name "account".
const std::vector<SqlMigration>& accountMigrations();

}  // namespace plivan::server
