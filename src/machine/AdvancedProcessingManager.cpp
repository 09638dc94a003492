/*
 * Turns requests for probing, levelling, axis moves and coordinate changes into command text for
 * executeCommand(); cancelling goes through a separately set real-time sender instead. The
 * levelling flag and its two counters link startAutoLeveling(), the levelling timer and
 * cancelLeveling(). Two repeating timers run from initialize() until cleanup() or destruction, and
 * their slots look at the flags to decide whether there is anything to do. The stored work and
 * machine offsets record what was sent, not what the machine reports.
 */
#include "AdvancedProcessingManager.h"

#include "CNCStateManager.h"
#include "ConfigManager.h"
#include "internal/Log.h"

#include <gcode/text/GcodeNumbers.h>

#include <QTimer>

#include <cmath>

namespace {

namespace S = MachineSettings;

// The firmware's words take the number forms of all G-code text: a decimal
// point whatever the locale.
std::string general(double value)
{
    return gcode::streamNumber(value);
}

std::string fixed(double value, int decimals)
{
    return gcode::fixedNumber(value, decimals);
}

// As the C format "%f" writes it.
std::string printfF(double value)
{
    // Used for log texts here, not for commands: a speed of 10 is logged as 10.000000.
    return fixed(value, 6);
}

std::string withPrefix(const std::string &text, bool buffered)
{
    return buffered ? "buffer " + text : text;
}

} // namespace

AdvancedProcessingManager::AdvancedProcessingManager(QObject *parent) : ModuleBase(parent)
{
    // During construction this resolves to this class's own initialize(), even if a derived class
    // overrides it.
    initialize();
}

AdvancedProcessingManager::~AdvancedProcessingManager()
{
    // Does nothing after an earlier cleanup(), because the timer pointers are null by then.
    stopTimers();
    logInfo("AdvancedProcessingManager cleaned up");
}

void AdvancedProcessingManager::initialize()
{
    // Clears the state of any earlier run, so that a second call starts afresh. This resets
    // members only and sends nothing to the machine.
    probing = false;
    probe = ProbeResult();
    probeOffsetX = probeOffsetY = probeOffsetZ = 0.0;
    approachSpeed = 100.0;
    touchSpeed = 10.0;
    levelingRunning = false;
    currentPoint = 0;
    totalPoints = 0;
    leveling = LevelingResult();
    for (int i = 0; i < 4; ++i) {
        workOffsets[i] = 0.0;
        machineOffsets[i] = 0.0;
    }

    const ConfigManager &config = ConfigManager::instance();
    // The settings are taken as they stand; the range check runs later, in startAutoLeveling() and
    // setLevelingGrid(). Code that reads the grid before then must cope with any count.
    grid.xPoints = config.valueAs(S::LevelingGridXPoints);
    grid.yPoints = config.valueAs(S::LevelingGridYPoints);
    grid.height = config.valueAs(S::LevelingGridHeight);

    // A second initialize must not leave the first timers ticking.
    stopTimers();
    probeTimer = new QTimer(this);
    connect(probeTimer, &QTimer::timeout, this, &AdvancedProcessingManager::onProbeTimeout);
    probeTimer->start(config.valueAs(S::ProbeTimeoutInterval));
    levelingTimer = new QTimer(this);
    connect(levelingTimer, &QTimer::timeout, this, &AdvancedProcessingManager::onLevelingTimeout);
    levelingTimer->start(config.valueAs(S::LevelingTimeoutInterval));

    logInfo("AdvancedProcessingManager initialized");
}

void AdvancedProcessingManager::cleanup()
{
    stopTimers();
    logInfo("AdvancedProcessingManager cleaned up");
}

// May be called repeatedly, since null pointers are skipped. initialize() calls it before the
// first timers exist, so both members have to start out null.
void AdvancedProcessingManager::stopTimers()
{
    // The loop goes over the addresses of the members, so that it can null the members themselves
    // and not copies of them. deleteLater() leaves the deletion to the event loop, which makes it
    // usable even while a timer's own timeout is being handled.
    for (QTimer **timer : {&probeTimer, &levelingTimer}) {
        if (*timer) {
            (*timer)->stop();
            (*timer)->deleteLater();
            *timer = nullptr;
        }
    }
}

// Until a sender is set, sendCancel() fails, and the cancel methods return false.
void AdvancedProcessingManager::setRealtimeSender(RealtimeSender sender)
{
    realtimeSender = std::move(sender);
}

// All command text of this class leaves through here; the cancel character is the one thing that
// does not.
void AdvancedProcessingManager::send(const std::string &text)
{
    executeCommand(text);
}

// The area is fixed at A100 B100, and the counts are written as given, so checking them is up to
// the caller. For "M495", 5 by 4 points and buffered, the result is "buffer M495 X0 Y0 A100 B100
// I5 J4" and a newline.
std::string AdvancedProcessingManager::gridCommand(const char *word, int xPoints, int yPoints,
                                                   bool buffered) const
{
    const std::string text = std::string(word) + " X0 Y0 A100 B100 I" + std::to_string(xPoints) +
                             " J" + std::to_string(yPoints) + "\n";
    return withPrefix(text, buffered);
}

// Builds a single M495 line in which each requested step adds its own words. The words for one
// step can depend on another, so the flags have to be read together and not one by one.
void AdvancedProcessingManager::executeAutoCommand(bool withCorner, bool withZProbe, bool atOrigin,
                                                   bool withLeveling, bool withP1, double cornerX,
                                                   double cornerY, double originX, double originY,
                                                   double zProbeO, double zProbeF, int gridXPoints,
                                                   int gridYPoints, double gridHeight,
                                                   bool buffered)
{
    const CNCStatus status = CNCStateManager::instance().machineStatus();
    // The absolute value allows the origin to lie on either side of zero. A distance equal to the
    // work size still passes; anything beyond it returns without sending or logging.
    if (std::abs(originX) > status.geometry.worksizeX ||
        std::abs(originY) > status.geometry.worksizeY)
        return;
    if (!withCorner && !withZProbe && !withLeveling && !withP1) {
        logError("No operation specified for auto command");
        return;
    }

    std::string text = buffered ? "buffer " : "";
    text += "M495 X" + general(originX) + "Y" + general(originY);
    if (withCorner)
        text += "C" + general(cornerX) + "D" + general(cornerY);
    // Being at the origin takes precedence: the probe is then written as O0 and the zProbeO and
    // zProbeF values are ignored. Without a Z probe the same flag gives R0.
    if (withZProbe && atOrigin) {
        text += "O0";
    } else if (withZProbe) {
        // With levelling the firmware probes Z itself at the first grid point.
        text += withLeveling ? "O0F0" : "O" + general(zProbeO) + "F" + general(zProbeF);
    } else if (atOrigin) {
        text += "R0";
    }
    if (withLeveling) {
        // A and B are distances from the origin to the corner, not coordinates: origin X 20 and
        // corner X 120 give an A of 100. The corner values are needed here even when withCorner is
        // false.
        text += "A" + general(cornerX - originX) + "B" + general(cornerY - originY) + "I" +
                std::to_string(gridXPoints) + "J" + std::to_string(gridYPoints) + "H" +
                general(gridHeight);
    }
    if (withP1)
        text += "P1";
    text += "\n";

    send(text);
    logInfo("Auto command executed: " + text);
}

// Differs from executeAutoCommand() in more than its two-decimal format: it does not compare the
// origin with the work size, and when no step is requested it sends X, Y and P1 instead of
// refusing.
void AdvancedProcessingManager::executeAutoCommandFormatted(
    bool withCorner, double cornerX, double cornerY, double originX, double originY,
    bool withZProbe, double zProbeO, double zProbeF, int zProbeMode, bool withLeveling,
    int gridXPoints, int gridYPoints, double gridHeight, bool buffered)
{
    const auto word = [](char letter, double value) { return gcode::fixedWord(letter, value, 2); };
    std::string text = buffered ? "buffer M495 " : "M495 ";
    // The command word is always written: bare axis words would be taken
    // as a move in the machine's current motion mode.
    if (withCorner || withZProbe || withLeveling) {
        text += word('X', originX) + " " + word('Y', originY);
        if (withCorner)
            text += " " + word('C', cornerX) + " " + word('D', cornerY);
        // A mode other than 0 is written as the R word after the O and F values. Mode 0 drops
        // those values and writes O0, and no Z probe at all gives R0.
        if (withZProbe && zProbeMode != 0) {
            text += " " + word('O', zProbeO) + " " + word('F', zProbeF) + " R" +
                    std::to_string(zProbeMode);
        } else if (withZProbe) {
            text += "O0";
        } else {
            text += "R0";
        }
        if (withLeveling) {
            // The same distances as in executeAutoCommand(), so the corner must be filled in for
            // levelling too.
            text += " " + word('A', cornerX - originX) + " " + word('B', cornerY - originY) + " I" +
                    std::to_string(gridXPoints) + " J" + std::to_string(gridYPoints) + " " +
                    word('H', gridHeight);
        }
        send(text);
        logInfo("Auto command executed: " + text);
        return;
    }
    text += word('X', originX) + word('Y', originY) + "P1";
    send(text);
}

void AdvancedProcessingManager::startAutoLeveling(int xPoints, int yPoints, bool buffered)
{
    if (levelingRunning) {
        logError("Leveling already in progress");
        return;
    }
    grid.xPoints = xPoints;
    grid.yPoints = yPoints;
    // The height is not a parameter, so the stored one is judged along with the new counts: a
    // height outside the limits that came from the settings also stops the run here.
    if (!validateLevelingGrid(grid))
        return;

    const std::string text = gridCommand("M495", xPoints, yPoints, buffered);
    // The state is set before the command and the signals go out, so a directly connected slot
    // already finds isLevelingInProgress() true. A 5 by 4 grid starts with progress 0 of 20.
    levelingRunning = true;
    currentPoint = 0;
    totalPoints = xPoints * yPoints;
    send(text);
    emit levelingStarted();
    emit levelingProgress(0, totalPoints);
    logInfo("Auto leveling started: grid=" + std::to_string(xPoints) + "x" +
            std::to_string(yPoints));
}

void AdvancedProcessingManager::executeAutoProbe(int xPoints, int yPoints, bool buffered)
{
    send(gridCommand("M495", xPoints, yPoints, buffered));
    logDebug("Auto probe command executed");
}

void AdvancedProcessingManager::executeProbeLevel(int xPoints, int yPoints, bool buffered)
{
    send(gridCommand("M496", xPoints, yPoints, buffered));
    logDebug("Probe level command executed");
}

void AdvancedProcessingManager::startZProbe(double c, double d, bool buffered)
{
    // Both values get three decimals: c = 1.5 and d = 2 give "M494 X0 Y0 C1.500 D2.000" and a
    // newline.
    send(withPrefix("M494 X0 Y0 C" + fixed(c, 3) + " D" + fixed(d, 3) + "\n", buffered));
    logDebug("Z probe command executed");
}

void AdvancedProcessingManager::startXYZProbe(double height, double diameter, bool buffered)
{
    send(withPrefix("M495.3 H" + fixed(height, 3) + " D" + fixed(diameter, 3), buffered));
    logInfo("XYZ probe started: height=" + printfF(height) + ", diameter=" + printfF(diameter));
}

// Maps mode and choice to the sub-code of M480: mode 0 gives 1 to 4, mode 1 gives 5 to 8, and mode
// 2 gives 9 or 10. Mode 1 with choice 2 becomes M480.6. An unknown mode or choice sends nothing.
void AdvancedProcessingManager::start3DProbe(int mode, int choice, double x, double y, double z,
                                             double diameter)
{
    // Only magnitudes are sent, so -5 and 5 produce the same word.
    x = std::abs(x);
    y = std::abs(y);
    z = std::abs(z);
    diameter = std::abs(diameter);

    int subCode = 0;
    switch (mode) {
    case 0:
    case 1:
        // Only the four corners: another choice would reach the other
        // corner family's sub-code (outside choice 5 is inside corner 1).
        if (choice >= 1 && choice <= 4)
            subCode = mode == 0 ? choice : choice + 4;
        break;
    case 2:
        if (choice >= 1 && choice <= 3)
            subCode = 9;
        else if (choice >= 4 && choice <= 6)
            subCode = 10;
        // In mode 2, choices 1 and 4 keep both distances, while the others zero one axis. Choice 5
        // with x = 10 and y = 8 sends M480.10 with X 10 and Y 0.
        if (choice == 2 || choice == 5)
            y = 0.0;
        if (choice == 3 || choice == 6)
            x = 0.0;
        break;
    default:
        return;
    }
    if (subCode <= 0)
        return;

    const std::string text = "M480." + std::to_string(subCode) + " " + gcode::fixedWord('X', x, 3) +
                             " " + gcode::fixedWord('Y', y, 3) + " " + gcode::fixedWord('Z', z, 3) +
                             " " + gcode::fixedWord('D', diameter, 3);
    qCDebug(lcMachineModule) << "3d probe" << QString::fromStdString(text);
    send(text);
}

void AdvancedProcessingManager::moveToReferencePosition(int position, bool buffered)
{
    // The index is the numeric value of ReferencePosition, so the order here must follow that
    // enum. The last entry carries axis words and therefore sets millimetres and absolute
    // positioning first.
    static const char *const commands[] = {"M496.1", "M496.2", "M496.3", "M496.4", "G21 G90 M496.5 X0 Y0"};
    // This has to come before the table lookup, which would otherwise read outside the five
    // entries.
    if (position < 0 || position > 4) {
        logError("Unknown reference position");
        return;
    }
    send(withPrefix(std::string(commands[position]) + "\n", buffered));
    emit positionReached(static_cast<ReferencePosition>(position));
    logInfo("Moving to reference position");
}

void AdvancedProcessingManager::calibrateProbeSystem()
{
    send("M494.1");
    logInfo("Probe system calibration started");
}

void AdvancedProcessingManager::calibrateToolProbe()
{
    send("M491");
    logInfo("Tool probe calibration started");
}

void AdvancedProcessingManager::pairWorkpieceCoordinates()
{
    send("M471");
    logInfo("Workpiece coordinates pairing started");
}

void AdvancedProcessingManager::sendM370()
{
    send("M370");
    logInfo("Auto leveling data cleared");
}

void AdvancedProcessingManager::moveAAxisRapid(double a)
{
    // NaN stands for "no value given", and a move without a target is not sent.
    if (std::isnan(a))
        return;
    send("G92.4 A" + fixed(a, 5) + " R0");
    logDebug("A-axis rapid move to " + printfF(a));
}

void AdvancedProcessingManager::setAAxis(double a)
{
    // Unlike in moveAAxisRapid(), NaN leaves out only the A word here, and a bare G92.4 is still
    // sent.
    std::string text = "G92.4";
    if (!std::isnan(a))
        text += " A" + fixed(a, 5);
    send(text);
    logDebug("A-axis set to " + printfF(a));
}

void AdvancedProcessingManager::shrinkAAxis()
{
    send("G92.4 A0 S0");
    logDebug("A-axis shrunk");
}

// Writes a word for each axis that has a value and records that value in stored, which must have
// room for four. NaN skips the axis and keeps its earlier entry: x = 10 and z = -2 with the others
// NaN give " X10.0000 Z-2.0000" and change entries 0 and 2. The leading spaces let the result
// follow "P0" directly.
std::string AdvancedProcessingManager::axisWords(double x, double y, double z, double a,
                                                 double *stored) const
{
    static const char *const words[] = {" X", " Y", " Z", " A"};
    const double values[] = {x, y, z, a};
    std::string text;
    for (int i = 0; i < 4; ++i) {
        if (std::isnan(values[i]))
            continue;
        text += words[i] + fixed(values[i], 4);
        stored[i] = values[i];
    }
    return text;
}

// The controller reads the words in the units in force, which a console G20 may have left.
void AdvancedProcessingManager::setWorkCoordinates(double x, double y, double z, double a)
{
    send("G21 G10L20P0" + axisWords(x, y, z, a, workOffsets));
    logInfo("Work coordinate system updated");
}

void AdvancedProcessingManager::setMachineCoordinates(double x, double y, double z, double a)
{
    // In common G-code usage L2 sets the offsets themselves, whereas the L20 in
    // setWorkCoordinates() makes the current position read as the given values. The two are not
    // interchangeable.
    send("G21 G10L2P0" + axisWords(x, y, z, a, machineOffsets));
    logInfo("Machine coordinate system updated");
}

// True means that the character was handed to the sender, not that the machine has stopped.
bool AdvancedProcessingManager::sendCancel()
{
    if (!realtimeSender) {
        logError("Cannot cancel: real-time sender not set");
        return false;
    }
    realtimeSender(CANCEL_CHARACTER);
    return true;
}

bool AdvancedProcessingManager::cancelLeveling()
{
    // The order of the tests matters: when nothing is running, no cancel character goes out. If
    // sending fails, the flag stays set, so the call can be repeated.
    if (!levelingRunning || !sendCancel())
        return false;
    levelingRunning = false;
    logInfo("Leveling cancelled");
    return true;
}

bool AdvancedProcessingManager::cancelProbing()
{
    if (!probing || !sendCancel())
        return false;
    probing = false;
    logInfo("Probing cancelled");
    return true;
}

void AdvancedProcessingManager::setProbeOffsets(double x, double y, double z)
{
    probeOffsetX = x;
    probeOffsetY = y;
    probeOffsetZ = z;
    logInfo("Probe offsets set: X=" + printfF(x) + " Y=" + printfF(y) + " Z=" + printfF(z));
}

void AdvancedProcessingManager::setProbeSpeeds(double approach, double touch)
{
    approachSpeed = approach;
    touchSpeed = touch;
    logInfo("Probe speeds set: approach=" + printfF(approach) + "mm/min, touch=" + printfF(touch) +
            "mm/min");
}

void AdvancedProcessingManager::setLevelingGrid(const LevelingGrid &newGrid)
{
    // A refused grid leaves the present one in place; the check has already logged the reason.
    if (!validateLevelingGrid(newGrid))
        return;
    grid = newGrid;
    logInfo("Leveling grid set: " + std::to_string(grid.xPoints) + "x" +
            std::to_string(grid.yPoints) + ", height=" + printfF(grid.height));
}

bool AdvancedProcessingManager::validateLevelingGrid(const LevelingGrid &candidate)
{
    const ConfigManager &config = ConfigManager::instance();
    // The limits are read afresh on each call, so changed settings apply from the next check. Both
    // ends are allowed: with limits of 2 and 20, a count of 20 passes and 21 is refused.
    const int minPoints = config.valueAs(S::LevelingGridMinPoints);
    const int maxPoints = config.valueAs(S::LevelingGridMaxPoints);
    const double maxHeight = config.valueAs(S::LevelingGridMaxHeight);
    const std::string range = std::to_string(minPoints) + " and " + std::to_string(maxPoints);

    if (candidate.xPoints < minPoints || candidate.xPoints > maxPoints) {
        logError("Leveling grid X points must be between " + range);
        return false;
    }
    if (candidate.yPoints < minPoints || candidate.yPoints > maxPoints) {
        logError("Leveling grid Y points must be between " + range);
        return false;
    }
    // The lower height limit is fixed at 0.1, while the upper one comes from the settings.
    if (candidate.height < 0.1 || candidate.height > maxHeight) {
        logError("Leveling probe height must be between 0.1 and " + printfF(maxHeight) + "mm");
        return false;
    }
    return true;
}

LevelingGrid AdvancedProcessingManager::levelingGrid() const
{
    return grid;
}

LevelingResult AdvancedProcessingManager::levelingResult() const
{
    return leveling;
}

ProbeResult AdvancedProcessingManager::probeResult(ProbeType type) const
{
    return type == currentProbeType ? probe : ProbeResult();
}

bool AdvancedProcessingManager::isLevelingInProgress() const
{
    return levelingRunning;
}

bool AdvancedProcessingManager::isProbing() const
{
    return probing;
}

QList<QPair<double, double>> AdvancedProcessingManager::levelingGridPoints() const
{
    // The settings file may hold a one-point axis, which validation never saw.
    const auto position = [](int index, int count) {
        // Spreads the points evenly over 0 to 100, the span that gridCommand() writes as A and B:
        // five points lie at 0, 25, 50, 75 and 100. Testing the count first avoids dividing by
        // zero for a single point.
        return count > 1 ? 100.0 / (count - 1) * index : 0.0;
    };
    QList<QPair<double, double>> points;
    if (grid.xPoints <= 0)
        return points;
    // Y changes fastest: a 2 by 3 grid gives (0,0), (0,50), (0,100) and then the same three at X
    // 100. A Y count of zero or less leaves the list empty.
    for (int i = 0; i < grid.xPoints; ++i) {
        for (int j = 0; j < grid.yPoints; ++j)
            points.append({position(i, grid.xPoints), position(j, grid.yPoints)});
    }
    return points;
}

// Entries are in the order X, Y, Z, A. An axis that has had no value since initialize() reads 0.
QVector<double> AdvancedProcessingManager::lastWorkOffsets() const
{
    return {workOffsets[0], workOffsets[1], workOffsets[2], workOffsets[3]};
}

QVector<double> AdvancedProcessingManager::lastMachineOffsets() const
{
    return {machineOffsets[0], machineOffsets[1], machineOffsets[2], machineOffsets[3]};
}

void AdvancedProcessingManager::onProbeTimeout()
{
    if (probing)
        logDebug("Probe operation in progress...");
}

// Advances by one point per timer tick, so the signal follows elapsed time and not reports from
// the machine. In a run of 20 points the twentieth tick emits 20 of 20, and later ticks do
// nothing.
void AdvancedProcessingManager::onLevelingTimeout()
{
    if (!levelingRunning || currentPoint >= totalPoints)
        return;
    ++currentPoint;
    emit levelingProgress(currentPoint, totalPoints);
    logDebug("Leveling progress: " + std::to_string(currentPoint) + "/" +
             std::to_string(totalPoints));
}
