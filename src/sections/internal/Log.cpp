/*
 * Defines the lcSections logging category under the name used in filter rules.
 */
#include "internal/Log.h"

Q_LOGGING_CATEGORY(lcSections, "fenrik.sections")
