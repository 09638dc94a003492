/*
 * Turns hardware requests into command lines for executeCommand and remembers the last state asked
 * for, not one the machine confirmed. Switching an output sends its line, logs it and then passes
 * through switched(), which stores the record and emits hardwareStatusChanged. The
 * emergencyStopActive flag gates spindle, laser and vacuum alone: emergencyStop() raises it, and
 * clearEmergencyStop() or reset() lowers it. Tool texts are checked before they become part of a
 * command, so a refused text sends nothing.
 */
#include "HardwareManager.h"

#include "../ConfigManager.h"
#include "../MachineSettings.h"

#include <cctype>
#include <stdexcept>

namespace {

std::string num(long long value)
{
    return std::to_string(value);
}

// A tool number in decimal digits only, within range; -1 otherwise.
int parseToolNumber(const std::string &text)
{
    // Four digits at most keep the value within 9999, so the int cannot overflow. Leading zeros
    // are accepted: "0012" gives 12, while "-1" and "12a" give -1 at the first character that is
    // not a digit.
    if (text.empty() || text.size() > 4)
        return -1;
    int value = 0;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return -1;
        value = value * 10 + (c - '0');
    }
    return value <= HardwareManager::MAX_TOOL_NUMBER ? value : -1;
}

} // namespace

HardwareManager::HardwareManager(QObject *parent)
    : ModuleBase(parent)
{
    // Qt needs both types registered at run time to carry them as signal arguments over queued
    // connections.
    qRegisterMetaType<HardwareStatus>();
    qRegisterMetaType<HardwareType>();
    // During construction this virtual call runs this class's initialize(), not an override in a
    // derived class.
    initialize();
}

HardwareManager::~HardwareManager()
{
    logInfo("HardwareManager cleaned up");
}

void HardwareManager::initialize()
{
    clearStatuses();
    logInfo("HardwareManager initialized");
}

void HardwareManager::cleanup()
{
    logInfo("HardwareManager cleaned up");
}

void HardwareManager::onStatusUpdateTimeout()
{
    logDebug("Hardware status update cycle");
}

void HardwareManager::setRealtimeSender(RealtimeSender sender)
{
    realtimeSender = std::move(sender);
}

HardwareStatus &HardwareManager::status(HardwareType type)
{
    const int index = static_cast<int>(type);
    // An index outside the array falls back to entry 0, the spindle's record, so the reference
    // returned is always valid. The bound 9 must match the size of statuses and grow with
    // HardwareType.
    return statuses[index >= 0 && index < 9 ? index : 0];
}

HardwareStatus HardwareManager::getHardwareStatus(HardwareType type) const
{
    const int index = static_cast<int>(type);
    return statuses[index >= 0 && index < 9 ? index : 0];
}

void HardwareManager::clearStatuses()
{
    statuses.fill(HardwareStatus());
}

// Stores the new state before emitting, so a directly connected slot that calls
// getHardwareStatus() already sees it. The signal is emitted on each call, even when the state did
// not change.
void HardwareManager::switched(HardwareType type, bool on, int value)
{
    HardwareStatus &record = status(type);
    record.value = value;
    record.enabled = on;
    emit hardwareStatusChanged(type, record);
}

bool HardwareManager::validatePower(int value, int min, int max, const std::string &name)
{
    if (value >= min && value <= max)
        return true;
    logError(name + " power must be between " + num(min) + " and " + num(max));
    return false;
}

bool HardwareManager::validateRpm(int rpm, const std::string &name)
{
    const int max = ConfigManager::instance().valueAs(MachineSettings::SpindleMaxRpm);
    if (rpm >= 0 && rpm <= max)
        return true;
    logError(name + " RPM must be between 0 and " + num(max));
    return false;
}

// While the emergency stop holds, a start throws std::runtime_error, which callers must expect,
// and a stop request only logs and returns. Neither sends a command or touches the record.
// startLaser and startVacuum follow the same rule.
void HardwareManager::startSpindle(bool on, int rpm)
{
    if (emergencyStopActive) {
        logError("Emergency stop active, cannot control spindle");
        // A start asked for while the stop holds must not look sent.
        if (on)
            throw std::runtime_error("Emergency stop active, cannot start the spindle");
        return;
    }
    executeCommand(on ? "M331" : "M332");
    logInfo(on ? "Spindle started at " + num(rpm) + " RPM" : std::string("Spindle stopped"));
    switched(HardwareType::Spindle, on, on ? 1 : 0);
}

void HardwareManager::startLaser(bool on, int power)
{
    if (emergencyStopActive) {
        logError("Emergency stop active, cannot control laser");
        // A start asked for while the stop holds must not look sent.
        if (on)
            throw std::runtime_error("Emergency stop active, cannot start the laser");
        return;
    }
    executeCommand("M32" + num(power));
    logInfo(on ? "Laser started at " + num(power) + "% power" : std::string("Laser stopped"));
    switched(HardwareType::Laser, on, power);
}

// Shared path of the outputs with a power level. Switching off ignores power and the limits and
// records 0. Switching on reads the limits afresh, so a changed setting counts from the next
// start. A power outside them is logged as an error, yet the output still starts, at the minimum:
// with limits 10 and 90, a request for 95 sends, records and signals 10.
void HardwareManager::startLevelled(HardwareType type, bool on, int power, const char *onWord,
                                    const char *offWord, const char *name, const char *minKey,
                                    int minDefault, const char *maxKey, int maxDefault)
{
    const std::string label = name;
    if (!on) {
        executeCommand(offWord);
        logInfo(label + " stopped");
        switched(type, false, 0);
        return;
    }
    const ConfigManager &config = ConfigManager::instance();
    const int min = config.valueAs<int>(QByteArray(minKey), minDefault);
    const int max = config.valueAs<int>(QByteArray(maxKey), maxDefault);
    if (!validatePower(power, min, max, label))
        power = min;
    executeCommand(std::string(onWord) + num(power));
    logInfo(label + " started at " + num(power) + "% power");
    switched(type, true, power);
}

void HardwareManager::startVacuum(bool on, int power)
{
    if (emergencyStopActive) {
        logError("Emergency stop active, cannot control vacuum");
        // A start asked for while the stop holds must not look sent.
        if (on)
            throw std::runtime_error("Emergency stop active, cannot start the vacuum");
        return;
    }
    using namespace MachineSettings;
    startLevelled(HardwareType::Vacuum, on, power, "M801 S", "M802", "Vacuum", VacuumMinPower.key,
                  VacuumMinPower.defaultValue, VacuumMaxPower.key, VacuumMaxPower.defaultValue);
}

void HardwareManager::startSpindleFan(bool on, int power)
{
    using namespace MachineSettings;
    startLevelled(HardwareType::SpindleFan, on, power, "M811 S", "M812", "Spindle fan",
                  SpindleFanMinPower.key, SpindleFanMinPower.defaultValue, SpindleFanMaxPower.key,
                  SpindleFanMaxPower.defaultValue);
}

void HardwareManager::startExternalOutput(bool on, int power)
{
    using namespace MachineSettings;
    startLevelled(HardwareType::ExternalOutput, on, power, "M851 S", "M852", "External output",
                  ExtOutMinPower.key, ExtOutMinPower.defaultValue, ExtOutMaxPower.key,
                  ExtOutMaxPower.defaultValue);
}

void HardwareManager::setLight(bool on)
{
    executeCommand(on ? "M821" : "M822");
    logInfo(on ? "Light turned on" : "Light turned off");
    // This output has no level, so the stored value is handed back unchanged and only enabled
    // changes. The tool sensor, power charge and air assist do the same.
    switched(HardwareType::Light, on, status(HardwareType::Light).value);
}

void HardwareManager::setToolSensor(bool on)
{
    executeCommand(on ? "M831" : "M832");
    logInfo(on ? "Tool sensor enabled" : "Tool sensor disabled");
    switched(HardwareType::ToolSensor, on, status(HardwareType::ToolSensor).value);
}

void HardwareManager::setPowerCharge(bool on)
{
    executeCommand(on ? "M841" : "M842");
    logInfo(on ? "Power charge enabled" : "Power charge disabled");
    switched(HardwareType::PowerCharge, on, status(HardwareType::PowerCharge).value);
}

void HardwareManager::setAirAssist(bool on)
{
    executeCommand(on ? "M7" : "M9");
    logInfo(on ? "Air assist enabled" : "Air assist disabled");
    switched(HardwareType::AirAssist, on, status(HardwareType::AirAssist).value);
}

void HardwareManager::setLaserTestMode(bool on)
{
    laserTestMode = on;
    executeCommand(on ? "M323" : "M324");
    logInfo(on ? "Laser test mode enabled" : "Laser test mode disabled");
}

void HardwareManager::setExtOutAutoMode(bool on)
{
    executeCommand(on ? "M331.3" : "M332.3");
}

void HardwareManager::setLaserMode(int mode)
{
    // The laser's on/off codes would switch the laser, not its mode.
    laserMode = mode;
    logInfo(mode == 0 ? "Laser mode set to continuous" : "Laser mode set to pulsed");
}

void HardwareManager::setVacuumMode(int mode)
{
    // The spindle's on/off codes would start or stop the spindle.
    vacuumMode = mode;
    logInfo(mode == 0 ? "Vacuum mode set to standard" : "Vacuum mode set to boost");
}

void HardwareManager::setFeedScale(int scale)
{
    // Both ends are allowed, and a value outside is refused without sending anything, unlike the
    // powers in startLevelled, which fall back to the minimum.
    if (scale < 0 || scale > 200) {
        logError("Feed scale must be between 0 and 200");
        return;
    }
    executeCommand("M220 S" + num(scale));
    logInfo("sped scale set to " + num(scale) + "%");
}

void HardwareManager::setSpindleScale(int scale)
{
    if (scale < 0 || scale > 200) {
        logError("Spindle scale must be between 0 and 200");
        return;
    }
    executeCommand("M223 S" + num(scale));
    logInfo("Spindle scale set to " + num(scale) + "%");
}

void HardwareManager::setLaserScale(int scale)
{
    if (scale < 10 || scale > 100) {
        logError("Laser scale must be between 10 and 100");
        return;
    }
    executeCommand("M325 S" + num(scale));
    logInfo("Laser scale set to " + num(scale) + "%");
}

// Translates a tool text into the word after "T". Numbers are rebuilt from their parsed value, so
// "007" becomes "7". Different texts can share a word: "e" and "0" both give "0", "d" and "9999"
// both give "9999". Only "y" depends on forSet. An empty result means the text was refused and
// already logged, so callers just return.
std::string HardwareManager::toolWord(const std::string &tool, bool forSet)
{
    if (tool == "e")
        return "0";
    if (tool == "r")
        return "8888";
    if (tool == "d")
        return "9999";
    if (tool == "y")
        return forSet ? "-1" : "y";
    const int number = parseToolNumber(tool);
    if (number < 0) {
        logError("Invalid tool: " + tool);
        return std::string();
    }
    return num(number);
}

void HardwareManager::changeTool(const std::string &tool)
{
    const std::string word = toolWord(tool, false);
    if (word.empty())
        return;
    executeCommand("M6T" + word);
    // Only numeric texts leave a number here. "12" records 12, whereas "e" sends M6T0 but records
    // -1, the same value as after dropTool().
    currentTool = parseToolNumber(tool);
    toolChangePending = true;
    logInfo("Tool change command executed: " + tool);
}

void HardwareManager::setToolNumber(const std::string &tool)
{
    const std::string word = toolWord(tool, true);
    if (word.empty())
        return;
    executeCommand("M493.2T" + word);
    logInfo("Tool set command executed: " + tool);
}

void HardwareManager::dropTool()
{
    executeCommand("M6T-1");
    currentTool = -1;
    logInfo("Tool drop command executed");
}

void HardwareManager::calibrateTool()
{
    executeCommand("M491");
    logInfo("Tool calibration started");
}

void HardwareManager::bufferToolChange(const std::string &tool)
{
    // Takes numbers only; the letters that changeTool accepts are refused here. The text is sent
    // as given, so leading zeros stay in the command. Neither currentTool nor toolChangePending
    // changes.
    if (parseToolNumber(tool) < 0) {
        logError("Invalid tool: " + tool);
        return;
    }
    executeCommand("buffer M6T" + tool);
    logInfo("Buffered tool change command: " + tool);
}

void HardwareManager::pairWirelessProbe()
{
    executeCommand("M471");
    logInfo("Wireless probe pairing command executed");
}

void HardwareManager::emergencyStop()
{
    // The real-time stop overtakes every queued line; the M-codes follow.
    if (realtimeSender)
        realtimeSender(STOP_CHARACTER);
    else
        logError("Real-time sender not set: stop character not sent");
    // These three calls must come before the flag is set: once it is up, they return early and
    // their off commands would not be sent. Air assist does not check the flag, so it can follow.
    startSpindle(false, 0);
    startLaser(false, 0);
    startVacuum(false, 0);
    emergencyStopActive = true;
    setAirAssist(false);
    logError("Emergency stop triggered");
    emit emergencyStopTriggered();
}

void HardwareManager::clearEmergencyStop()
{
    // Sends no command and keeps records, modes and the current tool; it only lets the gated
    // outputs start again. Without an active stop it does nothing, not even log.
    if (!emergencyStopActive)
        return;
    emergencyStopActive = false;
    logInfo("Emergency stop cleared: spindle, laser and vacuum allowed again");
}

// Puts the remembered state back to its defaults as well as lifting the stop. The records are
// cleared without hardwareStatusChanged, so a listener that mirrors them has to read them again
// through getHardwareStatus().
void HardwareManager::reset()
{
    emergencyStopActive = false;
    clearStatuses();
    toolChangePending = false;
    laserMode = 0;
    vacuumMode = 0;
    laserTestMode = false;
    currentTool = -1;
    executeCommand("$X");
    logInfo("Hardware reset completed");
}
