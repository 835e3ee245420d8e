#pragma once

// The failures moved to base, below the data layer; this name still builds the files that have
// not switched to base/errors.h yet.
#include "base/errors.h"
