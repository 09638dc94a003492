/*
 * Defines the logging category that the ring repair's warnings go to.
 */
#include "internal/Log.h"

Q_LOGGING_CATEGORY(lcGeometry, "fenrik.geometry")
