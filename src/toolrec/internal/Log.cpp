/*
 * Defines the lcToolrec logging category, filtered under the name fenrik.toolrec.
 */
#include "Log.h"

Q_LOGGING_CATEGORY(lcToolrec, "fenrik.toolrec")
