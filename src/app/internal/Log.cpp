#include "internal/Log.h"

Q_LOGGING_CATEGORY(lcAppAccount, "fenrik.app.account")
Q_LOGGING_CATEGORY(lcAppAuth, "fenrik.app.auth")
Q_LOGGING_CATEGORY(lcAppLang, "fenrik.app.lang")
Q_LOGGING_CATEGORY(lcAppUpdate, "fenrik.app.update")
Q_LOGGING_CATEGORY(lcAppSync, "fenrik.app.sync")
Q_LOGGING_CATEGORY(lcAppBridge, "fenrik.app.bridge")
Q_LOGGING_CATEGORY(lcAppHome, "fenrik.app.home")
Q_LOGGING_CATEGORY(lcAppWindow, "fenrik.app.window")
Q_LOGGING_CATEGORY(lcAppStartup, "fenrik.app.startup")
