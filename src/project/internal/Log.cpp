#include "internal/Log.h"

Q_LOGGING_CATEGORY(lcProject, "fenrik.project")
Q_LOGGING_CATEGORY(lcZip, "fenrik.project.zip")
