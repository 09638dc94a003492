/*
 * Defines the four logging categories, their dotted names nested under fenrik.machine for filter
 * rules.
 */
#include "internal/Log.h"

Q_LOGGING_CATEGORY(lcMachine, "fenrik.machine")
Q_LOGGING_CATEGORY(lcMachineModule, "fenrik.machine.module")
Q_LOGGING_CATEGORY(lcMachineTransfer, "fenrik.machine.transfer")
Q_LOGGING_CATEGORY(lcMachineStream, "fenrik.machine.stream")
