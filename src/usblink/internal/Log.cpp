/*
 * Defines the logging category that USBLINK_TRACE writes to.
 */
#include "internal/Log.h"

Q_LOGGING_CATEGORY(lcUsb, "fenrik.usblink")
