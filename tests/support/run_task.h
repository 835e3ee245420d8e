#pragma once

#include "core/run_task.h"

namespace plivan::test {
using plivan::runTask;
}  // namespace plivan::test
