#pragma once

#include "server/storage/sql_store.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace plivan::server {

// The server's store: PostgreSQL at `postgresUri` when given, else the SQLite file
// "plivan-server.sqlite" in `dataDir` (created with the folder when missing). Throws
// std::runtime_error with a Turkish message when the store cannot be opened.
std::unique_ptr<SqlStore> openStore(const std::filesystem::path& dataDir,
                                    const std::optional<std::string>& postgresUri);

inline constexpr const char* kSqliteFileName = "plivan-server.sqlite";

}  // namespace plivan::server
