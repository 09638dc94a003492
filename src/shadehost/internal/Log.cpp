/*
 * Defines the logging category that the worker's messages are filed under.
 */
#include "internal/Log.h"

Q_LOGGING_CATEGORY(lcShadehost, "fenrik.shadehost")
