/*
 * Defines the logging category that rules and filters address as fenrik.stocksim.
 */
#include "internal/Log.h"

Q_LOGGING_CATEGORY(lcStocksim, "fenrik.stocksim")
