#pragma once

#include <machine/session/MachineCommandPort.h>

#include <QStringList>

#include <limits>

namespace fenrik::test {

// Stands in for the machine controller: keeps every line in the order sent.
// The real-time stop appears as "<0x18>", a cleared queue as "<clear>".
class RecordingCommandPort : public MachineCommandPort
{
public:
    bool sendCommand(const QString &line, bool) override
    {
        if (refuse)
            return false;
        sent << line;
        return true;
    }
    bool hasCommandDispatcher() const override { return true; }
    void sendEmergencyStop() override { sent << QStringLiteral("<0x18>"); }
    void clearCommandQueue() override { sent << QStringLiteral("<clear>"); }
    double currentWorkZ() const override { return workZ; }

    QStringList sent;
    // A link that takes no line: every sendCommand fails.
    bool refuse = false;
    double workZ = std::numeric_limits<double>::quiet_NaN();
};

} // namespace fenrik::test
