#include "internal/Log.h"

// The name the simulation's logging rules already use for these messages.
Q_LOGGING_CATEGORY(lcCompute, "fenrik.simulation")
