/*
 * Defines the logging category lcJob under the name "fenrik.job".
 */
#include "Log.h"

Q_LOGGING_CATEGORY(lcJob, "fenrik.job")
