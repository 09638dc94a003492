#include "internal/Log.h"

Q_LOGGING_CATEGORY(lcLogging, "fenrik.logging")
