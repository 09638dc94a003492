/*
 * Holds the single definition of each logging category the header declares.
 */
#include "internal/Log.h"

Q_LOGGING_CATEGORY(lcPlatformAuth, "fenrik.platform.auth")
Q_LOGGING_CATEGORY(lcPlatformFiles, "fenrik.platform.files")
