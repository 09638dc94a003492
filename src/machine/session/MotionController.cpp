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

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInitialFeedrate = 1000.0;

char upperAxis(char axis)
{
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
    initialize();
}

MotionController::~MotionController()
{
    cleanup();
}

void MotionController::initialize()
{
    currentFeedRate = ConfigManager::instance().valueAs(MachineSettings::MotionDefaultFeedrate);
    if (safetyManager)
        connectSafetySignals(true);
    logInfo(std::string("MotionController initialized")
            + (safetyManager ? " with SafetyManager" : " without SafetyManager"));
}

void MotionController::cleanup()
{
    clearMotionQueue();
    if (safetyManager)
        disconnect(safetyManager, nullptr, this, nullptr);
    logInfo("MotionController cleaned up");
}

void MotionController::connectSafetySignals(bool all)
{
    connect(safetyManager, &SafetyManager::safetyLimitExceeded, this,
            [this](const QString &axis, double value, double limit) {
                emit safetyCheckFailed(QStringLiteral("Safety limit exceeded: %1=%2, limit=%3")
                                           .arg(axis)
                                           .arg(value)
                                           .arg(limit));
            });
    if (!all)
        return;
    connect(safetyManager, &SafetyManager::emergencyStopTriggered, this, [this] {
        stopMotion();
        emit safetyCheckFailed(QStringLiteral("Emergency stop triggered"));
    });
    connect(safetyManager, &SafetyManager::unsafeConditionDetected, this,
            &MotionController::safetyCheckFailed);
}

void MotionController::setSafetyManager(SafetyManager *manager)
{
    if (manager == safetyManager)
        return;
    if (safetyManager)
        disconnect(safetyManager, nullptr, this, nullptr);
    safetyManager = manager;
    loadMotionSettings();
    if (safetyManager)
        connectSafetySignals(false);
    logInfo("SafetyManager set for MotionController");
}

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

bool MotionController::isSafeToMove() const
{
    return !safetyManager || safetyManager->isSafeToMove();
}

bool MotionController::isFeedrateAllowed(double feedrate)
{
    if (!(feedrate > 0) || !std::isfinite(feedrate)) {
        logError("Feedrate must be positive: " + gcode::fixedNumber(feedrate, 6));
        return false;
    }
    if (safetyManager)
        return safetyManager->validateFeedrate(feedrate);
    return feedrate <= maxFeedrate;
}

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
                if (std::isnan(value))
                    continue;
                if (!std::isfinite(value) || value < target.second.min || value > target.second.max) {
                    logError(std::string(1, letter) +
                             " coordinate out of range: " + gcode::fixedNumber(value, 6));
                    return false;
                }
            }
        } else {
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
    if (feedrate > 0) {
        if (!isFeedrateAllowed(feedrate))
            throw std::runtime_error("Feedrate exceeds safety limit: " +
                                     gcode::fixedNumber(feedrate, 6));
        line += " " + feed(feedrate);
    }
    return line;
}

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

void MotionController::sendWhileMoving(const std::string &line, bool &ownsMoving)
{
    moving = ownsMoving = true;
    started(line);
    sendMotionCommand(line);
    moving = false;
    completed(line);
}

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
        const std::string line =
            "G90 " + buildMoveCommand(rapid ? "G0" : "G1", x, y, z, rapid ? 0.0 : currentFeedRate);
        moving = ownsMoving = true;
        started(line);
        sendMotionCommand(line);
        moving = false;
        if (!absoluteMode) {
            absoluteMode = true;
            emit coordinateModeChanged(true);
        }
        completed(line);
        logInfo("Move completed: " + line);
    });
}

void MotionController::safeMoveTo(double x, double y, double z, double safeHeight)
{
    guarded("safeMoveTo", "SafeMove", true, [&](bool &ownsMoving) {
        if (!performSafetyCheck("safe_move", x, y, z, kNaN))
            throw std::runtime_error("Safety check failed for safe move");
        if (moving)
            throw std::runtime_error("Cannot perform safe move while moving");
        if (!isSafeToMove())
            throw std::runtime_error("Not safe to move");
        // The first leg goes to the safe height: it is a target like any other.
        if (!performSafetyCheck("safe_move", kNaN, kNaN, safeHeight, kNaN))
            throw std::runtime_error("Safety check failed for safe move");
        const auto sendLeg = [this](const std::string &line) {
            sendAnnounced(line);
            if (isEmergencyStopActive())
                throw std::runtime_error("Emergency stop triggered during safe move");
        };
        moving = ownsMoving = true;
        sendLeg("G90 G0 " + coordinate('Z', safeHeight));
        std::string xy = "G90 G0";
        if (!std::isnan(x))
            xy += " " + coordinate('X', x);
        if (!std::isnan(y))
            xy += " " + coordinate('Y', y);
        sendLeg(xy);
        if (!std::isnan(z)) {
            const double plunge = std::min(maxFeedrate, currentFeedRate / 2.0);
            if (!isFeedrateAllowed(plunge))
                throw std::runtime_error("Feedrate exceeds safety limit: " +
                                         gcode::fixedNumber(plunge, 6));
            sendLeg("G90 G1 " + coordinate('Z', z) + " " + gcode::fixedWord('F', plunge, 6));
        }
        moving = false;
        logInfo("Safe move completed to X=" + gcode::fixedNumber(x, 6) +
                " Y=" + gcode::fixedNumber(y, 6) + " Z=" + gcode::fixedNumber(z, 6));
    });
}

void MotionController::arcMoveXY(double x, double y, double i, double j, bool clockwise,
                                 double feedrate)
{
    guarded("arcMoveXY", "ArcMoveXY", false, [&](bool &ownsMoving) {
        if (moving)
            throw std::runtime_error("Cannot perform arc move while moving");
        if (std::isnan(x) || std::isnan(y) || std::isnan(i) || std::isnan(j))
            throw std::runtime_error("Invalid arc move parameters (NaN detected)");
        if (!std::isfinite(i) || !std::isfinite(j))
            throw std::runtime_error("Invalid arc move parameters (infinite offset)");
        if (!isFeedrateAllowed(feedrate))
            throw std::runtime_error("Feedrate must be positive");
        if (!performSafetyCheck("arc_move", x, y, kNaN, kNaN))
            throw std::runtime_error("Safety check failed for arc move");
        const std::string line = std::string("G90 ") + (clockwise ? "G2" : "G3") + " " +
                                 coordinate('X', x) + " " + coordinate('Y', y) + " " +
                                 coordinate('I', i) + " " + coordinate('J', j) + " " +
                                 feed(feedrate);
        sendWhileMoving(line, ownsMoving);
        logInfo("XY arc move completed");
    });
}

void MotionController::goToSafeHeight(double height)
{
    guarded("goToSafeHeight", "GoToSafeHeight", false, [&](bool &ownsMoving) {
        if (moving)
            throw std::runtime_error("Cannot move to safe height while moving");
        if (!(height > 0))
            throw std::runtime_error("Safe height must be positive");
        if (!performSafetyCheck("safe_height", kNaN, kNaN, height, kNaN))
            throw std::runtime_error("Safety check failed for safe height");
        const std::string line = "G90 G0 " + coordinate('Z', height);
        sendWhileMoving(line, ownsMoving);
        logInfo("Moved to safe height: " + gcode::fixedNumber(height, 6));
    });
}

void MotionController::jog(char axis, double distance)
{
    guarded("jog", "Jog", true, [&](bool &ownsMoving) {
        if (!isWithinAxisLimits(axis, distance))
            throw std::runtime_error("Jog safety check failed");
        if (moving)
            throw std::runtime_error("Cannot jog while moving");
        if (!isSafeToMove())
            throw std::runtime_error("Not safe to move");
        if (isEmergencyStopActive())
            throw std::runtime_error("Emergency stop is active");
        const std::string line = "G91 G0 " + coordinate(upperAxis(axis), distance);
        moving = ownsMoving = true;
        emit jogStarted(axis, distance);
        started(line);
        sendMotionCommand(line);
        moving = false;
        emit jogCompleted(axis);
        completed(line);
        logInfo("Jog completed: " + line);
    });
}

void MotionController::sendWhenStill(const char *operation, const char *failureName,
                                     const char *busyMessage, const std::string &line,
                                     const char *doneMessage)
{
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

void MotionController::homeAxis(char axis)
{
    guarded("homeAxis", "HomeAxis", false, [&](bool &) {
        if (moving)
            throw std::runtime_error("Cannot home axis while moving");
        const char letter = upperAxis(axis);
        if (letter != 'X' && letter != 'Y' && letter != 'Z' && letter != 'A')
            throw std::runtime_error(std::string("Invalid axis identifier: ") + axis);
        const std::string line = std::string("$H ") + letter;
        sendAnnounced(line);
        logInfo(std::string("Axis ") + axis + " homed");
    });
}

void MotionController::setCurrentAsOrigin()
{
    sendWhenStill("setCurrentAsOrigin", "SetCurrentAsOrigin", "Cannot set origin while moving",
                  "G92 X0 Y0 Z0 A0", "Current position set as origin");
}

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

void MotionController::sendRelative(const std::string &line)
{
    requireSendable();
    const bool wasAbsolute = absoluteMode;
    if (wasAbsolute)
        setAbsoluteMode(false);
    try {
        sendMotionCommand(line);
    } catch (...) {
        if (wasAbsolute)
            setAbsoluteMode(true);
        throw;
    }
    if (wasAbsolute)
        setAbsoluteMode(true);
}

void MotionController::jogAxis(const std::string &axisText, double distance, bool rotary)
{
    if (axisText.empty()) {
        logError(std::string("Invalid ") + (rotary ? "rotary" : "linear") + " axis identifier: ");
        return;
    }
    if (axisText.size() > 1 && axisText[1] == '-')
        distance = -distance;
    const char letter = upperAxis(axisText[0]);
    const std::string allowed = rotary ? "AB" : "XYZ";
    if (allowed.find(letter) == std::string::npos) {
        logError(std::string("Invalid ") + (rotary ? "rotary" : "linear")
                 + " axis identifier: " + axisText);
        return;
    }
    if (!isWithinAxisLimits(letter, distance)) {
        logError("Jog safety check failed for axis " + axisText);
        return;
    }
    if (moving)
        throw std::runtime_error("Cannot jog while moving");
    if (!isSafeToMove())
        throw std::runtime_error("Not safe to move");
    if (isEmergencyStopActive())
        throw std::runtime_error("Emergency stop is active");
    requireSendable();
    const bool wasAbsolute = absoluteMode;
    if (wasAbsolute)
        setAbsoluteMode(false);
    moving = true;
    const std::string line = "G0 " + gcode::fixedWord(letter, distance, 6);
    emit jogStarted(letter, distance);
    started(line);
    logInfo("Executing jog command: " + line + " (direction: " + axisText + ")");
    try {
        sendMotionCommand(line);
    } catch (...) {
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

void MotionController::jogXY(double dx, double dy)
{
    if (std::isnan(dx) && std::isnan(dy)) {
        logWarning("Both dx and dy are NaN for jogXY");
        return;
    }
    if ((!std::isnan(dx) && !isWithinAxisLimits('X', dx))
        || (!std::isnan(dy) && !isWithinAxisLimits('Y', dy)))
        throw std::runtime_error("Jog safety check failed");
    std::string line = "G0";
    if (!std::isnan(dx))
        line += " " + coordinate('X', dx);
    if (!std::isnan(dy))
        line += " " + coordinate('Y', dy);
    sendRelative(line);
}

void MotionController::jogAtFeedrate(char axis, double distance, double feedrate)
{
    if (!isWithinAxisLimits(axis, distance))
        throw std::runtime_error("Jog safety check failed");
    if (!isFeedrateAllowed(feedrate))
        throw std::runtime_error("Feedrate exceeds safety limit: " +
                                 gcode::fixedNumber(feedrate, 6));
    sendRelative("G1 " + coordinate(axis, distance) + " " + coordinate('F', feedrate));
}

void MotionController::jogZ(double dz, double feedrate)
{
    if (std::isnan(dz)) {
        logWarning("dz is NaN for jogZ");
        return;
    }
    jogAtFeedrate('Z', dz, feedrate);
}

void MotionController::jogA(double da, double feedrate)
{
    if (std::isnan(da)) {
        logWarning("da is NaN for jogA");
        return;
    }
    jogAtFeedrate('A', da, feedrate);
}

void MotionController::unlockMachine()
{
    if (moving)
        throw std::runtime_error("Cannot unlock machine while moving");
    const std::string line = "$X";
    const QString joined = QStringLiteral("UnlockMachine") + qtext(line);
    emit moveStarted(joined);
    requireSendable();
    controller->sendCommand(qtext(line), false);
    emit moveCompleted(joined);
    logInfo("Machine unlocked (alarm cleared)");
}

void MotionController::systemReset()
{
    requireSendable();
    controller->sendCommand(QStringLiteral("reset"), false);
    logInfo("System reset completed");
}
