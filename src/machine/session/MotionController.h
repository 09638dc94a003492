#pragma once

#include "../ModuleBase.h"

#include <QPointer>
#include <QString>

#include <string>

class MachineCommandPort;
class SafetyManager;

// Turns motion requests into machine command lines: positioning, safe moves,
// arcs, jogs, homing, origin, feed and mode changes, stop and reset. Every
// target, jog and feed is checked (against the safety manager, or the
// module's own soft limits without one) before anything is sent; numbers are
// always written in fixed-point. NaN leaves an axis out of a move. Lines
// that need absolute coordinates carry their own "G90", as a jog leaves the
// machine in relative mode. GUI thread only.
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
    void safeMoveTo(double x, double y, double z, double safeHeight);
    void arcMoveXY(double x, double y, double i, double j, bool clockwise, double feedrate);
    void goToSafeHeight(double height);
    void jog(char axis, double distance);
    void homeAllAxes();
    void homeAxis(char axis);
    void setCurrentAsOrigin();

    void setAbsoluteMode(bool absolute);
    void setFeedrate(double feedrate);
    void stopMotion();
    void clearMotionQueue();
    void reset();
    void setSafetyManager(SafetyManager *safetyManager);

    // Throw std::runtime_error for refusals; callers catch around each call.
    void jogAxis(const std::string &axis, double distance, bool rotary);
    void jogXY(double dx, double dy);
    void jogZ(double dz, double feedrate);
    void jogA(double da, double feedrate);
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
    // Sends a relative jog line between "G91" and, when it was on, "G90".
    void sendRelative(const std::string &line);
    // A checked relative G1 of one axis at the given feedrate.
    void jogAtFeedrate(char axis, double distance, double feedrate);
    void connectSafetySignals(bool all);
    template <typename Body>
    void guarded(const char *operation, const char *failureName, bool reportSafety, Body body);
    void started(const std::string &line);
    void completed(const std::string &line);
    // Sends one line with its start and end announced around it.
    void sendAnnounced(const std::string &line);
    // As sendAnnounced, with the moving flag up (and owned) while it is sent.
    void sendWhileMoving(const std::string &line, bool &ownsMoving);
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
