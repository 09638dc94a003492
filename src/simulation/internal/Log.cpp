/*
 * Defines the logging category that Qt's logging rules address as fenrik.simulation.
 */
#include "internal/Log.h"

Q_LOGGING_CATEGORY(lcSimulation, "fenrik.simulation")
