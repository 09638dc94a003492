#include "internal/Log.h"

// The name it had as part of the application shell, which log filters use.
Q_LOGGING_CATEGORY(lcAppSync, "fenrik.app.sync")
