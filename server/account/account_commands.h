#pragma once

#include "server/storage/sql_store.h"

#include <ostream>
#include <string>

namespace plivan::server {

// `plivan-server account verify EMAIL`: marks the address of an account verified, for a server
// without mail. Exit 0 when done; 2 with a Turkish message on err when no account has the address.
int runAccountVerifyCommand(SqlStore& store, const std::string& email, std::ostream& out, std::ostream& err);

}  // namespace plivan::server
