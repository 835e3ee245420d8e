/*
 * Defines the shared logging category that the screens log under.
 */
#include "ui/ui_logging.h"

Q_LOGGING_CATEGORY(plivanUi, "plivan.ui")
