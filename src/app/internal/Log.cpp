/*
 * Defines the logging categories under which the app's sources write messages.
 */
#include "internal/Log.h"

Q_LOGGING_CATEGORY(lcAppHome, "fenrik.app.home")
Q_LOGGING_CATEGORY(lcAppWindow, "fenrik.app.window")
Q_LOGGING_CATEGORY(lcAppStartup, "fenrik.app.startup")
Q_LOGGING_CATEGORY(lcAppActivation, "fenrik.app.account")
