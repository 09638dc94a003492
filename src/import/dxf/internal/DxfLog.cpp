/*
 * Defines a Qt logging category that filter rules address by name.
 */
#include "DxfLog.h"

Q_LOGGING_CATEGORY(lcDxf, "fenrik.import.dxf")
