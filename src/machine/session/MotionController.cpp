/*
 * Checks motion requests, writes them as command lines and hands those to the command port.
 * Positioning and homing run inside guarded, which turns exceptions into signals, while jogs,
 * unlock and systemReset let them reach the caller. Checks go to the safety manager when there is
 * one and otherwise to ranges held here. The moving flag is held while a positioning or jog line
 * is being sent, so a request made from a signal handler in the meantime is refused. The
 * absoluteMode flag records the coordinate mode, so that a jog can switch to relative and back.
 */
#include "MotionController.h"

#include "MachineCommandPort.h"
#include "SafetyManager.h"

#include "../ConfigManager.h"
#include "../MachineSettings.h"

#include <gcode/text/GcodeNumbers.h>

#include <cctype>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

// Coordinates go out with at most four decimals, feeds with three.
constexpr int kCoordinateDecimals = 4;
constexpr int kFeedDecimals = 3;

std::string coordinate(char letter, double value)
{
    return gcode::trimmedWord(letter, value, kCoordinateDecimals);
}

std::string feed(double value)
{
    return gcode::fixedWord('F', value, kFeedDecimals);
}

// Stands for an axis that is left out: the checks skip it and buildMoveCommand writes no word for
// it.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// The feed that reset() goes back to; initialize() takes its value from the configuration instead.
constexpr double kInitialFeedrate = 1000.0;

char upperAxis(char axis)
{
    // The cast matters: std::toupper is undefined for negative values, which a plain char can
    // hold.
    return static_cast<char>(std::toupper(static_cast<unsigned char>(axis)));
}

QString qtext(const std::string &text)
{
    return QString::fromStdString(text);
}

} // namespace

MotionController::MotionController(MachineCommandPort *machineController, SafetyManager *safety,
                                   QObject *parent)
    : ModuleBase(parent)
    , controller(machineController)
    , safetyManager(safety)
{
    loadMotionSettings();
    // A virtual call inside a constructor runs this class's own version. The safety manager
    // pointer has to be set by now, as it decides whether signals are connected.
    initialize();
}

MotionController::~MotionController()
{
    cleanup();
}

// Connects the safety signals each time it runs, so cleanup() has to come between two calls, or
// each signal would be handled twice.
void MotionController::initialize()
{
    currentFeedRate = ConfigManager::instance().valueAs(MachineSettings::MotionDefaultFeedrate);
    if (safetyManager)
        connectSafetySignals();
    logInfo(std::string("MotionController initialized")
            + (safetyManager ? " with SafetyManager" : " without SafetyManager"));
}

// Also run by the destructor, and it reaches the command port through clearMotionQueue, which is
// why the port has to outlive this object. The disconnect removes every connection from the safety
// manager to this object at once.
void MotionController::cleanup()
{
    clearMotionQueue();
    if (safetyManager)
        disconnect(safetyManager, nullptr, this, nullptr);
    logInfo("MotionController cleaned up");
}

void MotionController::connectSafetySignals()
{
    connect(safetyManager, &SafetyManager::safetyLimitExceeded, this,
            [this](const QString &axis, double value, double limit) {
                emit safetyCheckFailed(QStringLiteral("Safety limit exceeded: %1=%2, limit=%3")
                                           .arg(axis)
                                           .arg(value)
                                           .arg(limit));
            });
    // The manager raises its stop flag before it emits this signal. stopMotion can still send,
    // because it goes straight to sendEmergencyStop and not through requireSendable, which refuses
    // during a stop.
    connect(safetyManager, &SafetyManager::emergencyStopTriggered, this, [this] {
        stopMotion();
        emit safetyCheckFailed(QStringLiteral("Emergency stop triggered"));
    });
    connect(safetyManager, &SafetyManager::unsafeConditionDetected, this,
            &MotionController::safetyCheckFailed);
}

// With a safety manager the ranges set here are wide, as the position, jog and feed checks ask the
// manager instead. The pointer is a QPointer and turns null if the manager is destroyed; the
// checks then use whatever values were loaded last.
void MotionController::loadMotionSettings()
{
    if (safetyManager) {
        xLimits = yLimits = zLimits = {-10000.0, 10000.0};
        aLimits = {-3600000.0, 3600000.0};
        maxFeedrate = 100000.0;
        softLimitsEnabled = true;
        return;
    }
    const ConfigManager &config = ConfigManager::instance();
    using namespace MachineSettings;
    xLimits = {config.valueAs(MotionMinX), config.valueAs(MotionMaxX)};
    yLimits = {config.valueAs(MotionMinY), config.valueAs(MotionMaxY)};
    zLimits = {config.valueAs(MotionMinZ), config.valueAs(MotionMaxZ)};
    aLimits = {config.valueAs(MotionMinA), config.valueAs(MotionMaxA)};
    maxFeedrate = config.valueAs(MotionMaxFeedrate);
    softLimitsEnabled = config.valueAs(MotionSoftLimitsEnabled);
}

bool MotionController::isEmergencyStopActive() const
{
    return safetyManager && safetyManager->isEmergencyStopActive();
}

// Without a safety manager there is no stop state to consult, so the answer is yes.
bool MotionController::isSafeToMove() const
{
    return !safetyManager || safetyManager->isSafeToMove();
}

bool MotionController::isFeedrateAllowed(double feedrate)
{
    // Written as !(feedrate > 0) so that NaN is refused as well: NaN compares false with
    // everything and would slip past feedrate <= 0.
    if (!(feedrate > 0) || !std::isfinite(feedrate)) {
        logError("Feedrate must be positive: " + gcode::fixedNumber(feedrate, 6));
        return false;
    }
    if (safetyManager)
        return safetyManager->validateFeedrate(feedrate);
    return feedrate <= maxFeedrate;
}

// Here value is the jog distance, not a target position. The letter is checked first, so an
// unknown axis is refused whether or not there is a safety manager.
bool MotionController::isWithinAxisLimits(char axis, double value)
{
    const char letter = upperAxis(axis);
    const AxisRange *range = nullptr;
    switch (letter) {
    case 'X': range = &xLimits; break;
    case 'Y': range = &yLimits; break;
    case 'Z': range = &zLimits; break;
    case 'A': range = &aLimits; break;
    default:
        logError(std::string("Invalid axis identifier: ") + axis);
        return false;
    }
    if (safetyManager)
        return safetyManager->validateJog(letter, value);
    if (!std::isfinite(value)) {
        logError("Invalid jog distance: " + gcode::fixedNumber(value, 6));
        return false;
    }
    return value >= range->min && value <= range->max;
}

// Answers whether a target may be sent; NaN coordinates count as axes left out. An exception from
// any of the checks is logged and becomes a refusal, so callers have just the one result to test.
bool MotionController::performSafetyCheck(const std::string &operation, double x, double y,
                                          double z, double a)
{
    try {
        // An XY move with Z left out happens at the Z the machine is at.
        if (std::isnan(z) && (!std::isnan(x) || !std::isnan(y)) && controller)
            z = controller->currentWorkZ();
        if (safetyManager) {
            if (!safetyManager->validatePosition(x, y, z, a)) {
                logWarning("Safety check failed for " + operation);
                return false;
            }
        } else if (softLimitsEnabled) {
            const std::pair<char, std::pair<double, AxisRange>> axes[] = {
                {'X', {x, xLimits}}, {'Y', {y, yLimits}}, {'Z', {z, zLimits}}, {'A', {a, aLimits}}};
            for (const auto &[letter, target] : axes) {
                const double value = target.first;
                // Has to come before the isfinite test, which is false for NaN too and would
                // reject a move for the axes it leaves out.
                if (std::isnan(value))
                    continue;
                if (!std::isfinite(value) || value < target.second.min || value > target.second.max) {
                    logError(std::string(1, letter) +
                             " coordinate out of range: " + gcode::fixedNumber(value, 6));
                    return false;
                }
            }
        } else {
            // With soft limits off there is no range to compare with, but an infinite coordinate
            // is still refused. NaN passes, as it marks an axis left out.
            for (double value : {x, y, z, a}) {
                if (std::isinf(value)) {
                    logError("Invalid coordinate: " + gcode::fixedNumber(value, 6));
                    return false;
                }
            }
        }
        if (isEmergencyStopActive()) {
            logError("Emergency stop is active");
            return false;
        }
        return true;
    } catch (const std::exception &e) {
        logError(std::string("Exception in performSafetyCheck: ") + e.what());
        return false;
    }
}

// Appends a word for each axis that isn't NaN, then the feed. With word "G1", x 10, y NaN, z 5 and
// feed 1000, the line gets X, Z and F words and no Y. Throws if all three axes are NaN or the feed
// is refused.
std::string MotionController::buildMoveCommand(const std::string &word, double x, double y,
                                               double z, double feedrate)
{
    std::string line = word;
    if (!std::isnan(x))
        line += " " + coordinate('X', x);
    if (!std::isnan(y))
        line += " " + coordinate('Y', y);
    if (!std::isnan(z))
        line += " " + coordinate('Z', z);
    if (std::isnan(x) && std::isnan(y) && std::isnan(z))
        throw std::runtime_error("No valid coordinates for move command");
    // A feed of zero means no F word; gotoPosition passes 0.0 for rapid moves.
    if (feedrate > 0) {
        if (!isFeedrateAllowed(feedrate))
            throw std::runtime_error("Feedrate exceeds safety limit: " +
                                     gcode::fixedNumber(feedrate, 6));
        line += " " + feed(feedrate);
    }
    return line;
}

// The common gate of sendMotionCommand; jogAxis also calls it up front, before it touches the
// coordinate mode.
void MotionController::requireSendable() const
{
    if (!controller)
        throw std::runtime_error("Parent controller not available");
    if (isEmergencyStopActive())
        throw std::runtime_error("Emergency stop is active, cannot execute command");
}

bool MotionController::sendMotionCommand(const std::string &line)
{
    requireSendable();
    return controller->sendCommand(qtext(line), false);
}

void MotionController::started(const std::string &line)
{
    emit moveStarted(qtext(line));
}

void MotionController::completed(const std::string &line)
{
    emit moveCompleted(qtext(line));
}

void MotionController::sendAnnounced(const std::string &line)
{
    started(line);
    sendMotionCommand(line);
    completed(line);
}

// Runs body and turns a std::exception into a moveFailed signal and a log line. The body gets a
// flag to set once it has raised moving itself. Only then is moving lowered here; otherwise a
// request refused because another move is in progress would clear that move's flag. With
// reportSafety set, the same text also goes out as safetyCheckFailed.
template <typename Body>
void MotionController::guarded(const char *operation, const char *failureName, bool reportSafety,
                               Body body)
{
    bool ownsMovingFlag = false;
    try {
        body(ownsMovingFlag);
    } catch (const std::exception &e) {
        if (ownsMovingFlag)
            moving = false;
        const QString text = QString::fromUtf8(e.what());
        emit moveFailed(QString::fromLatin1(failureName), text);
        if (reportSafety)
            emit safetyCheckFailed(text);
        logError(std::string("Exception in ") + operation + ": " + e.what());
    }
}

// Makes all its checks before it raises moving or announces anything, so a refused move emits no
// moveStarted. The line carries its own G90 and G21 and therefore doesn't depend on the mode in
// force.
void MotionController::gotoPosition(double x, double y, double z, bool rapid)
{
    guarded("gotoPosition", "GotoPosition", true, [&](bool &ownsMoving) {
        if (!performSafetyCheck("goto", x, y, z, kNaN))
            throw std::runtime_error("Safety check failed");
        if (moving)
            throw std::runtime_error("Another move is in progress");
        if (!isSafeToMove())
            throw std::runtime_error("Not safe to move");
        if (!rapid && !isFeedrateAllowed(currentFeedRate))
            throw std::runtime_error("Feedrate exceeds safety limit: " +
                                     gcode::fixedNumber(currentFeedRate, 6));
        const std::string line = "G90 G21 "
                                 + buildMoveCommand(rapid ? "G0" : "G1", x, y, z,
                                                    rapid ? 0.0 : currentFeedRate);
        // Raised before moveStarted is emitted, as a directly connected handler runs at once and
        // may ask for another move. Setting ownsMoving lets guarded lower the flag if sending
        // throws.
        moving = ownsMoving = true;
        started(line);
        sendMotionCommand(line);
        moving = false;
        // The G90 in the line took the machine out of relative mode, so the recorded mode has to
        // follow. The signal goes out just when that is a change.
        if (!absoluteMode) {
            absoluteMode = true;
            emit coordinateModeChanged(true);
        }
        completed(line);
        logInfo("Move completed: " + line);
    });
}

void MotionController::sendWhenStill(const char *operation, const char *failureName,
                                     const char *busyMessage, const std::string &line,
                                     const char *doneMessage)
{
    // The body never raises moving, so it ignores the ownership flag. Failures are reported by
    // moveFailed and the log, without safetyCheckFailed.
    guarded(operation, failureName, false, [&](bool &) {
        if (moving)
            throw std::runtime_error(busyMessage);
        sendAnnounced(line);
        logInfo(doneMessage);
    });
}

void MotionController::homeAllAxes()
{
    sendWhenStill("homeAllAxes", "HomeAllAxes", "Cannot home while moving", "$H",
                  "All axes homed");
}

// Refuses while moving is set, so jogAxis has to call it before raising that flag and again after
// lowering it. It catches std::exception from sending and logs it.
void MotionController::setAbsoluteMode(bool absolute)
{
    if (moving) {
        logError("Exception in setAbsoluteMode: Cannot change coordinate mode while moving");
        return;
    }
    absoluteMode = absolute;
    try {
        sendMotionCommand(absolute ? "G90" : "G91");
    } catch (const std::exception &e) {
        logError(std::string("Exception in setAbsoluteMode: ") + e.what());
        return;
    }
    emit coordinateModeChanged(absolute);
    logInfo(absolute ? "Coordinate mode set to absolute (G90)"
                     : "Coordinate mode set to relative (G91)");
}

// Sends nothing to the machine: the value is kept and goes out as the F word of the next non-rapid
// gotoPosition. A refused value leaves the current feed as it was.
void MotionController::setFeedrate(double feedrate)
{
    if (!isFeedrateAllowed(feedrate)) {
        logError("Exception in setFeedrate: Feedrate exceeds safety limit: " +
                 gcode::fixedNumber(feedrate, 6));
        return;
    }
    currentFeedRate = feedrate;
    emit feedrateChanged(feedrate);
    logInfo("Feedrate set to: " + gcode::fixedNumber(feedrate, 6));
}

// Works without regard to moving or a stop in force, since it has to get through in either case.
// Lowering moving lets later requests be accepted again.
void MotionController::stopMotion()
{
    if (!controller || !controller->hasCommandDispatcher()) {
        logError("Exception in stopMotion: Command dispatcher not available");
        return;
    }
    controller->sendEmergencyStop();
    moving = false;
    emit motionStopped();
    logInfo("Motion stopped");
}

void MotionController::clearMotionQueue()
{
    if (!controller || !controller->hasCommandDispatcher()) {
        logError("Exception in clearMotionQueue: Command dispatcher not available");
        return;
    }
    controller->clearCommandQueue();
    logInfo("Motion queue cleared");
}

// Stops first and then empties the queue. Afterwards the recorded state returns to absolute mode,
// millimetres and the initial feed, the limits are read again, and the signals tell listeners the
// new values.
void MotionController::reset()
{
    try {
        stopMotion();
        clearMotionQueue();
        absoluteMode = true;
        currentFeedRate = kInitialFeedrate;
        moving = false;
        loadMotionSettings();
        emit coordinateModeChanged(true);
        emit unitModeChanged(false);
        emit feedrateChanged(kInitialFeedrate);
        logInfo("Motion controller reset");
    } catch (const std::exception &e) {
        logError(std::string("Exception in reset: ") + e.what());
    }
}

void MotionController::jogAxis(const std::string &axisText, double distance, bool rotary)
{
    if (axisText.empty()) {
        logError(std::string("Invalid ") + (rotary ? "rotary" : "linear") + " axis identifier: ");
        throw std::runtime_error("Invalid axis identifier");
    }
    // A minus as second character turns the direction round: "X-" with 5 gives -5, and "X-" with
    // -5 gives 5.
    if (axisText.size() > 1 && axisText[1] == '-')
        distance = -distance;
    const char letter = upperAxis(axisText[0]);
    const std::string allowed = rotary ? "AB" : "XYZ";
    if (allowed.find(letter) == std::string::npos) {
        logError(std::string("Invalid ") + (rotary ? "rotary" : "linear")
                 + " axis identifier: " + axisText);
        throw std::runtime_error("Invalid axis identifier: " + axisText);
    }
    // A refusal the page must show, not one it takes for a jog that went out.
    if (!isWithinAxisLimits(letter, distance)) {
        logError("Jog safety check failed for axis " + axisText);
        throw std::runtime_error("Jog safety check failed for axis " + axisText);
    }
    if (moving)
        throw std::runtime_error("Cannot jog while moving");
    if (!isSafeToMove())
        throw std::runtime_error("Not safe to move");
    if (isEmergencyStopActive())
        throw std::runtime_error("Emergency stop is active");
    // Throws before the mode is switched. setAbsoluteMode would merely log a missing controller or
    // a stop, and the recorded mode would have changed already.
    requireSendable();
    const bool wasAbsolute = absoluteMode;
    // The distance is relative, so the machine must be in G91 before the G0 line: in absolute
    // mode, X5 would mean the position 5 and not a step of 5.
    if (wasAbsolute)
        setAbsoluteMode(false);
    moving = true;
    const std::string line = "G21 G0 " + gcode::fixedWord(letter, distance, 6);
    emit jogStarted(letter, distance);
    started(line);
    logInfo("Executing jog command: " + line + " (direction: " + axisText + ")");
    try {
        sendMotionCommand(line);
    } catch (...) {
        // Lowered before the mode is restored, because setAbsoluteMode refuses while moving is
        // set. The success path below keeps the same order.
        moving = false;
        if (wasAbsolute)
            setAbsoluteMode(true);
        throw;
    }
    moving = false;
    if (wasAbsolute)
        setAbsoluteMode(true);
    emit jogCompleted(letter);
    completed(line);
    logInfo("Jog completed: " + line);
}

// The stop is cleared only after sendCommand reports success. If the line can't be sent, this
// throws, the stop stays in force and emergencyStopEnded isn't emitted.
void MotionController::sendClearing(const char *operation, const std::string &line)
{
    // No requireSendable: these lines are how the machine leaves an emergency stop.
    if (!controller)
        throw std::runtime_error("Parent controller not available");
    if (!controller->sendCommand(qtext(line), false))
        throw std::runtime_error(std::string(operation) + " not sent");
    if (safetyManager)
        safetyManager->clearEmergencyStop();
    emit emergencyStopEnded();
}

// Listeners get "UnlockMachine$X" as the command text, while the machine gets just "$X". If
// sending fails, the exception goes to the caller and no moveCompleted follows moveStarted.
void MotionController::unlockMachine()
{
    if (moving)
        throw std::runtime_error("Cannot unlock machine while moving");
    const std::string line = "$X";
    const QString joined = QStringLiteral("UnlockMachine") + qtext(line);
    emit moveStarted(joined);
    sendClearing("Unlock", line);
    emit moveCompleted(joined);
    logInfo("Machine unlocked (alarm cleared)");
}

// Unlike unlockMachine, it is accepted while moving is set, and it announces no move.
void MotionController::systemReset()
{
    sendClearing("Reset", "reset");
    logInfo("System reset completed");
}
