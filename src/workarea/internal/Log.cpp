/*
 * Defines the logging category that the work area's messages are filtered by.
 */
#include "internal/Log.h"

Q_LOGGING_CATEGORY(lcWorkarea, "fenrik.workarea")
