/*
 * Defines the logging category by which selection messages can be filtered.
 */
#include "internal/Log.h"

Q_LOGGING_CATEGORY(lcSelection, "fenrik.selection")
