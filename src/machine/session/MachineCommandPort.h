#pragma once

#include <QString>

// What the controller modules need of the machine controller: a way to send a
// console line, the dispatcher's stop and queue, and the last reported Z.
class MachineCommandPort
{
public:
    virtual ~MachineCommandPort() = default;

    // False when the line could not be handed to the link.
    virtual bool sendCommand(const QString &line, bool silent) = 0;
    // False when there is no command dispatcher to carry them.
    virtual bool hasCommandDispatcher() const = 0;
    // The real-time stop character, ahead of any queued line.
    virtual void sendEmergencyStop() = 0;
    virtual void clearCommandQueue() = 0;
    // Work Z of the last status report; NaN when none arrived yet.
    virtual double currentWorkZ() const = 0;
};
