#pragma once

#include <QLoggingCategory>

// One category for everything the screens log, so "plivan.ui.debug=true" shows it all.
Q_DECLARE_LOGGING_CATEGORY(plivanUi)
