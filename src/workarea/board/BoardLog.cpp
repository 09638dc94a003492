/*
 * Defines the logging category that filters the board's messages.
 */
#include "internal/BoardLog.h"

Q_LOGGING_CATEGORY(lcBoard, "fenrik.workarea.board")
