#include "internal/Log.h"

Q_LOGGING_CATEGORY(lcRft, "fenrik.rft")
