/*
 * Defines the logging category that logging filter rules address as "fenrik.gpucheck".
 */
#include "internal/Log.h"

Q_LOGGING_CATEGORY(lcGpuCheck, "fenrik.gpucheck")
