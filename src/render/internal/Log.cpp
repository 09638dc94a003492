/*
 * Defines the lcRender category, which logs under the name fenrik.render.
 */
#include "internal/Log.h"

Q_LOGGING_CATEGORY(lcRender, "fenrik.render")
