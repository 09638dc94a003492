/*
 * Defines lcToolrecUi; Qt's logging filter rules match its quoted name.
 */
#include "internal/Log.h"

Q_LOGGING_CATEGORY(lcToolrecUi, "fenrik.toolrecui")
