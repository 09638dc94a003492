/*
 * Defines the logging category once; filter rules select it by its string.
 */
#include "internal/Log.h"

Q_LOGGING_CATEGORY(lcOperations, "fenrik.operations")
