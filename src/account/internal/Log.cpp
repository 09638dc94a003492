#include "internal/Log.h"

// The names they had as part of the application shell, which log filters use.
Q_LOGGING_CATEGORY(lcAppAuth, "fenrik.app.auth")
Q_LOGGING_CATEGORY(lcAppAccount, "fenrik.app.account")
