#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcMachine)
// Diagnose reports, console replies, module base and machine settings.
Q_DECLARE_LOGGING_CATEGORY(lcMachineModule)
// Packet file transfer.
Q_DECLARE_LOGGING_CATEGORY(lcMachineTransfer)
// Serial and TCP byte streams.
Q_DECLARE_LOGGING_CATEGORY(lcMachineStream)
