/*
 * Defines the logging category that the Bluetooth code writes to.
 */
#include "internal/Log.h"

Q_LOGGING_CATEGORY(lcBluetooth, "fenrik.bluetooth")
