#include "internal/Log.h"

Q_LOGGING_CATEGORY(lcMachine, "fenrik.machine")
