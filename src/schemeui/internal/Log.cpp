/*
 * Defines the lcScheme logging category under the name fenrik.scheme.
 */
#include "internal/Log.h"

Q_LOGGING_CATEGORY(lcScheme, "fenrik.scheme")
