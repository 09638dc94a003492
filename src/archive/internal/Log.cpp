#include "internal/Log.h"

Q_LOGGING_CATEGORY(lcZip, "fenrik.archive.zip")
