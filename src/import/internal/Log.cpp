/*
 * Defines the logging category under which import messages can be filtered.
 */
#include "internal/Log.h"

Q_LOGGING_CATEGORY(lcImport, "fenrik.import")
