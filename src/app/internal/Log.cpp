#include "internal/Log.h"

Q_LOGGING_CATEGORY(lcAppAccount, "fenrik.app.account")
Q_LOGGING_CATEGORY(lcAppAuth, "fenrik.app.auth")
Q_LOGGING_CATEGORY(lcAppLang, "fenrik.app.lang")
Q_LOGGING_CATEGORY(lcAppUpdate, "fenrik.app.update")
