/*
 * Defines the Qt logging category that toolpath messages are filtered under.
 */
#include "internal/Log.h"

Q_LOGGING_CATEGORY(lcToolpath, "fenrik.toolpath")
