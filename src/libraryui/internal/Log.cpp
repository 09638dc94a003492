/*
 * Defines the logging category that the name fenrik.libraryui selects in Qt's filter rules.
 */
#include "internal/Log.h"

Q_LOGGING_CATEGORY(lcLibraryUi, "fenrik.libraryui")
