#pragma once

#include "../ModuleBase.h"

#include <QPointer>
#include <QString>

#include <string>

class MachineCommandPort;
class SafetyManager;

// Turns the page's motion requests into machine command lines: positioning,
// jogs, homing, feed and mode changes, stop, unlock and reset. Every target,
// jog and feed is checked (against the safety manager, or the module's own
// soft limits without one) before anything is sent; numbers are always
// written in fixed-point. NaN leaves an axis out of a move. Lines that need
// absolute coordinates carry their own "G90", as a jog leaves the machine in
// relative mode, and every motion line its own "G21": the checks count in
// millimetres whatever units a console line left in force. GUI thread only.
class MotionController : public ModuleBase
{
    Q_OBJECT

public:
    // Neither is owned; either may be null. The controller must outlive this module.
    MotionController(MachineCommandPort *controller, SafetyManager *safetyManager,
                     QObject *parent = nullptr);
    ~MotionController() override;

    void initialize() override;
    void cleanup() override;

    // Report by signals and log lines; never throw.
    void gotoPosition(double x, double y, double z, bool rapid);
    void homeAllAxes();

    void setAbsoluteMode(bool absolute);
    void setFeedrate(double feedrate);
    void stopMotion();
    void clearMotionQueue();
    void reset();

    // Throw std::runtime_error for refusals; callers catch around each call.
    void jogAxis(const std::string &axis, double distance, bool rotary);
    // Both clear an emergency stop held here once their line went out: they are the page's
    // way back from one.
    void unlockMachine();
    void systemReset();

    bool isEmergencyStopActive() const;
    bool isSafeToMove() const;
    bool isAbsoluteMode() const { return absoluteMode; }
    double currentFeedrate() const { return currentFeedRate; }

signals:
    void moveStarted(QString command);
    void moveCompleted(QString command);
    void moveFailed(QString command, QString error);
    void jogStarted(char axis, double distance);
    void jogCompleted(char axis);
    void motionStopped();
    void motionPaused();
    void motionResumed();
    void coordinateModeChanged(bool absolute);
    void unitModeChanged(bool inch);
    void feedrateChanged(double feedrate);
    void safetyCheckFailed(QString reason);
    // An unlock or reset went out: whatever an emergency stop held may be lifted.
    void emergencyStopEnded();

private:
    struct AxisRange
    {
        double min;
        double max;
    };

    void loadMotionSettings();
    bool performSafetyCheck(const std::string &operation, double x, double y, double z, double a);
    bool isFeedrateAllowed(double feedrate);
    bool isWithinAxisLimits(char axis, double value);
    std::string buildMoveCommand(const std::string &word, double x, double y, double z,
                                 double feedrate);
    bool sendMotionCommand(const std::string &line);
    // Throws unless a controller is there and no emergency stop is in force.
    void requireSendable() const;
    void connectSafetySignals();
    // Sends a line that ends a stop: the emergency stop is cleared once it went out.
    void sendClearing(const char *operation, const std::string &line);
    template <typename Body>
    void guarded(const char *operation, const char *failureName, bool reportSafety, Body body);
    void started(const std::string &line);
    void completed(const std::string &line);
    // Sends one line with its start and end announced around it.
    void sendAnnounced(const std::string &line);
    // Sends a line that needs the machine still; failures reported as guarded does.
    void sendWhenStill(const char *operation, const char *failureName, const char *busyMessage,
                       const std::string &line, const char *doneMessage);

    MachineCommandPort *controller;
    QPointer<SafetyManager> safetyManager;
    bool absoluteMode = true;
    double currentFeedRate = 1000.0;
    bool moving = false;
    AxisRange xLimits{-10000.0, 10000.0};
    AxisRange yLimits{-10000.0, 10000.0};
    AxisRange zLimits{-10000.0, 10000.0};
    AxisRange aLimits{-3600000.0, 3600000.0};
    double maxFeedrate = 100000.0;
    bool softLimitsEnabled = true;
};
