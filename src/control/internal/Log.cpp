/*
 * Defines the logging category lcControl, which filter rules address as "fenrik.control".
 */
#include "internal/Log.h"

Q_LOGGING_CATEGORY(lcControl, "fenrik.control")
