/*
 * Defines the logging category lcWidgets, which filter rules address as "fenrik.widgets".
 */
#include "internal/Log.h"

Q_LOGGING_CATEGORY(lcWidgets, "fenrik.widgets")
