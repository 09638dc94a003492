#include "internal/Log.h"

Q_LOGGING_CATEGORY(lcSlicer, "fenrik.slicer")
