/*
 * Defines the logging category the edit dialogs write to, "fenrik.editing".
 */
#include "internal/Log.h"

Q_LOGGING_CATEGORY(lcEditing, "fenrik.editing")
