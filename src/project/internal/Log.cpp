/*
 * Defines the lcProject category that other sources log through after including its header.
 */
#include "internal/Log.h"

Q_LOGGING_CATEGORY(lcProject, "fenrik.project")
