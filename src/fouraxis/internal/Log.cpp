/*
 * Defines the three logging categories Log.h declares, under names sharing one prefix.
 */
#include "internal/Log.h"

Q_LOGGING_CATEGORY(lcFourAxisFinish, "fenrik.fouraxis.finish")
Q_LOGGING_CATEGORY(lcFourAxisMiddle, "fenrik.fouraxis.middle")
Q_LOGGING_CATEGORY(lcFourAxisRadial, "fenrik.fouraxis.radial")
