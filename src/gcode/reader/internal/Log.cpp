/*
 * Defines the logging category its header declares, in one source file.
 */
#include "Log.h"

// Without a severity argument, debug messages are on unless filter rules disable them.
Q_LOGGING_CATEGORY(lcGcodeReader, "fenrik.gcode.reader")
