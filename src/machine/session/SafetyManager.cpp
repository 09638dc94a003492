/*
 * Holds the limits that moves, jogs, feeds and tool numbers are checked against, together with the
 * emergency stop flag. The user's limits come from a JSON file and are written back on cleanup,
 * unless that file couldn't be used. The travel a machine reports is kept apart from them, and
 * getAxisMin and getAxisMax combine the two into the narrower range. Between awaitReportedTravel
 * and setReportedTravel these two return bounds that no X, Y or Z value can meet, so the checks
 * built on them refuse such moves.
 */
#include "SafetyManager.h"

#include "../CNCStatus.h"

#include <gcode/text/GcodeNumbers.h>
#include <platform/AppDataPaths.h>
#include <platform/JsonFile.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

// Both parseSafetyLimits and toJson use these keys, nested as safety_limits, then axes, then the
// axis name with min and max. Changing one makes values in existing files fall back to the
// defaults.
constexpr char kRootKey[] = "safety_limits";
constexpr char kAxesKey[] = "axes";
constexpr char kMinKey[] = "min";
constexpr char kMaxKey[] = "max";
constexpr char kMaxFeedKey[] = "max_feedrate";
constexpr char kMaxRpmKey[] = "max_spindle_rpm";
constexpr char kMaxToolKey[] = "max_tool_number";
constexpr char kSafeZKey[] = "safe_z_height";

// Used by resetToDefaults and in place of a missing or non-numeric field in the file. The wider A
// range applies when limits are reset.
constexpr double kDefaultMin = -10000.0;
constexpr double kDefaultMax = 10000.0;
constexpr double kDefaultAMin = -3600000.0;
constexpr double kDefaultAMax = 3600000.0;
constexpr double kDefaultMaxFeed = 100000.0;
constexpr double kDefaultMaxRpm = 24000.0;
constexpr int kDefaultMaxTool = 20;
constexpr double kDefaultSafeZ = 10.0;

// Axis limits are stored and looked up under upper-case names, so "x" and "X" reach the same
// entry.
std::string upperAxisName(const std::string &axis)
{
    std::string key = axis;
    for (char &c : key)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return key;
}

// Doesn't convert: a number written as the string "100" gives the fallback, just as a missing key
// does.
double numberOr(const QJsonObject &object, const char *key, double fallback)
{
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isDouble() ? value.toDouble() : fallback;
}

} // namespace

SafetyManager::SafetyManager(QObject *parent)
    : ModuleBase(parent),
      m_configPath(AppDataPaths::configDir() + QLatin1Char('/') + QLatin1String(FILE_NAME))
{
    loadSafetyLimits(m_configPath);
    logInfo("SafetyManager initialized");
}

// The call saves the limits, so changes made during the run reach the file when the object goes
// away.
SafetyManager::~SafetyManager()
{
    cleanup();
}

// An empty path stands for m_configPath, both here and in saveSafetyLimits.
void SafetyManager::initialize()
{
    loadSafetyLimits(QString());
    logInfo("SafetyManager initialized");
}

void SafetyManager::cleanup()
{
    // After a failed load the limits in memory are defaults. Saving them would overwrite a file
    // the user may still want to repair, so it is left alone until a setter or a successful load
    // or save lowers the flag.
    if (m_fileUnusable) {
        logWarning("Safety limits file left unchanged: " + m_configPath.toStdString());
        return;
    }
    saveSafetyLimits(QString());
    logInfo("SafetyManager cleaned up");
}

// Throws when the file can't be opened, isn't valid JSON or holds something other than an object
// at the top. loadSafetyLimits catches this and falls back to defaults.
QJsonObject SafetyManager::readJsonFile(const QString &path) const
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw std::runtime_error("Cannot open file: " + path.toStdString());
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError)
        throw std::runtime_error("JSON parse error: " + error.errorString().toStdString());
    if (!document.isObject())
        throw std::runtime_error("JSON document is not an object");
    return document.object();
}

bool SafetyManager::writeJsonFile(const QString &path, const QJsonObject &object) const
{
    QString error;
    if (!writeJsonFileAtomic(path, object, &error)) {
        writeLogLine(LogLevel::Error, "Cannot open file for writing: " + path.toStdString()
                                          + " (" + error.toStdString() + ")");
        return false;
    }
    // Set after the write, when the file is sure to exist, so that just the owner can read and
    // write it. The result isn't part of the return value.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

// A missing file counts as success: the defaults apply and true is returned. A file that is there
// but can't be read or parsed also leads to defaults, but returns false and marks the file as
// unusable.
bool SafetyManager::loadSafetyLimits(const QString &path)
{
    const QString p = path.isEmpty() ? m_configPath : path;
    if (!QFileInfo::exists(p)) {
        logWarning("Safety config file not found: " + p.toStdString() + ", using defaults");
        resetToDefaults();
        return true;
    }
    try {
        const QJsonObject object = readJsonFile(p);
        // An empty object is valid JSON, yet it is treated as a failure, so the file is protected
        // from being overwritten on cleanup.
        if (object.isEmpty())
            throw std::runtime_error("Failed to parse JSON file");
        if (!parseSafetyLimits(object))
            throw std::runtime_error("Invalid JSON structure");
        // Taken over only once the file has parsed, so later saves with an empty path don't go to
        // a file that failed to load.
        if (!path.isEmpty())
            m_configPath = path;
        m_fileUnusable = false;
        emit safetyLimitsChanged();
        logInfo("Safety limits loaded from: " + p.toStdString());
        return true;
    } catch (const std::exception &e) {
        logError(std::string("Exception in loadSafetyLimits: ") + e.what());
        resetToDefaults();
        // Set after resetToDefaults, so that cleanup() won't write those defaults over the file.
        m_fileUnusable = true;
        return false;
    }
}

bool SafetyManager::saveSafetyLimits(const QString &path)
{
    const QString p = path.isEmpty() ? m_configPath : path;
    try {
        const QString folder = QFileInfo(p).absolutePath();
        if (!QDir(folder).exists() && !QDir().mkpath(folder))
            throw std::runtime_error("Failed to create config directory");
        if (!writeJsonFile(p, toJson()))
            throw std::runtime_error("Failed to save JSON file");
        // The file at the usual path now holds the current limits, so cleanup() may write it
        // again. Saving a copy elsewhere says nothing about that file and leaves the flag alone.
        if (p == m_configPath)
            m_fileUnusable = false;
        logInfo("Safety limits saved to: " + p.toStdString());
        return true;
    } catch (const std::exception &e) {
        logError(std::string("Exception in saveSafetyLimits: ") + e.what());
        return false;
    }
}

void SafetyManager::resetToDefaults()
{
    // Cleared first, so that axes other than the four below don't survive from an earlier file.
    m_limits.axes.clear();
    m_limits.axes["X"] = {kDefaultMin, kDefaultMax};
    m_limits.axes["Y"] = {kDefaultMin, kDefaultMax};
    m_limits.axes["Z"] = {kDefaultMin, kDefaultMax};
    m_limits.axes["A"] = {kDefaultAMin, kDefaultAMax};
    m_limits.maxFeedrate = kDefaultMaxFeed;
    m_limits.maxSpindleRpm = kDefaultMaxRpm;
    m_limits.maxToolNumber = kDefaultMaxTool;
    m_limits.safeZHeight = kDefaultSafeZ;
    m_limits.emergencyStopActive = false;
    emit safetyLimitsChanged();
    logInfo("Safety limits reset to defaults");
}

// Returns false before changing anything if the root object is missing. Otherwise the axes in the
// file are merged into those already held, and an axis the file doesn't name keeps its limits. The
// other fields are replaced, by their defaults if need be.
bool SafetyManager::parseSafetyLimits(const QJsonObject &object)
{
    const QJsonValue rootValue = object.value(QLatin1String(kRootKey));
    if (!rootValue.isObject()) {
        logError("JSON missing 'safety_limits' object");
        return false;
    }
    const QJsonObject root = rootValue.toObject();
    const QJsonValue axesValue = root.value(QLatin1String(kAxesKey));
    if (axesValue.isObject()) {
        const QJsonObject axes = axesValue.toObject();
        for (auto it = axes.begin(); it != axes.end(); ++it) {
            if (!it.value().isObject())
                continue;
            const QJsonObject axis = it.value().toObject();
            // Each bound falls back on its own: an X entry with just max 300 becomes -10000 to
            // 300.
            m_limits.axes[it.key().toStdString()] = {numberOr(axis, kMinKey, kDefaultMin),
                                                     numberOr(axis, kMaxKey, kDefaultMax)};
        }
    }
    m_limits.maxFeedrate = numberOr(root, kMaxFeedKey, kDefaultMaxFeed);
    m_limits.maxSpindleRpm = numberOr(root, kMaxRpmKey, kDefaultMaxRpm);
    const QJsonValue tool = root.value(QLatin1String(kMaxToolKey));
    // toInt returns its argument for a number that isn't whole, so 12.5 gives 20, the same as a
    // missing key.
    m_limits.maxToolNumber = tool.isDouble() ? tool.toInt(kDefaultMaxTool) : kDefaultMaxTool;
    m_limits.safeZHeight = numberOr(root, kSafeZKey, kDefaultSafeZ);
    return true;
}

// Leaves out the emergency stop and the reported travel: the first is a passing state, and the
// second belongs to the connected machine, not to the user's settings.
QJsonObject SafetyManager::toJson() const
{
    QJsonObject axes;
    for (const auto &[name, limit] : m_limits.axes)
        axes.insert(QString::fromStdString(name),
                    QJsonObject{{QLatin1String(kMinKey), limit.min},
                                {QLatin1String(kMaxKey), limit.max}});
    QJsonObject root;
    root.insert(QLatin1String(kAxesKey), axes);
    root.insert(QLatin1String(kMaxFeedKey), m_limits.maxFeedrate);
    root.insert(QLatin1String(kMaxRpmKey), m_limits.maxSpindleRpm);
    root.insert(QLatin1String(kMaxToolKey), m_limits.maxToolNumber);
    root.insert(QLatin1String(kSafeZKey), m_limits.safeZHeight);
    return QJsonObject{{QLatin1String(kRootKey), root}};
}

// Called after a setter has changed a limit. Lowering the flag means the new limits will be saved
// on cleanup, even over a file that couldn't be loaded.
void SafetyManager::limitsChanged()
{
    m_fileUnusable = false;
    emit safetyLimitsChanged();
}

void SafetyManager::setAxisLimits(const std::string &axis, double min, double max)
{
    const std::string key = upperAxisName(axis);
    m_limits.axes[key] = {min, max};
    limitsChanged();
    logInfo("Axis limit set: " + key + " min=" + gcode::fixedNumber(min, 6) +
            " max=" + gcode::fixedNumber(max, 6));
}

// The higher of the user's minimum and the reported one: with -10000 and -315 the result is -315.
// While travel is awaited it is plus infinity, so every finite X, Y or Z value lies below it and
// is refused.
double SafetyManager::getAxisMin(const std::string &axis) const
{
    const std::string key = upperAxisName(axis);
    const auto it = m_limits.axes.find(key);
    const double own = it == m_limits.axes.end() ? kDefaultMin : it->second.min;
    if (travelUnknown(key))
        return std::numeric_limits<double>::infinity();
    const auto reported = m_reportedTravel.find(key);
    return reported == m_reportedTravel.end() ? own : std::max(own, reported->second.min);
}

// The mirror of getAxisMin: the lower maximum wins, so 100 and 0 give 0. While travel is awaited
// it is minus infinity.
double SafetyManager::getAxisMax(const std::string &axis) const
{
    const std::string key = upperAxisName(axis);
    const auto it = m_limits.axes.find(key);
    const double own = it == m_limits.axes.end() ? kDefaultMax : it->second.max;
    if (travelUnknown(key))
        return -std::numeric_limits<double>::infinity();
    const auto reported = m_reportedTravel.find(key);
    return reported == m_reportedTravel.end() ? own : std::min(own, reported->second.max);
}

// Gathers the current limits for MdiLineChecker. It is a snapshot, so a caller has to ask again
// after limits, travel or the stop state change.
MdiLineChecker::Limits SafetyManager::lineLimits() const
{
    MdiLineChecker::Limits limits;
    static const char *const axes[4] = {"X", "Y", "Z", "A"};
    for (std::size_t k = 0; k < 4; ++k) {
        const double lo = getAxisMin(axes[k]);
        const double hi = getAxisMax(axes[k]);
        // Travel is filled in just for a usable range. That leaves out the infinite bounds of
        // awaited travel, and also ranges that don't overlap: a user range of 50 to 100 with a
        // reported -315 to 0 gives 50 to 0.
        if (std::isfinite(lo) && std::isfinite(hi) && lo <= hi)
            limits.travel[k] = MdiLineChecker::Range{lo, hi};
    }
    limits.maxFeed = m_limits.maxFeedrate;
    limits.maxSpindle = m_limits.maxSpindleRpm;
    limits.maxTool = m_limits.maxToolNumber;
    limits.motionAllowed = isSafeToMove();
    return limits;
}

bool SafetyManager::travelUnknown(const std::string &key) const
{
    // Until the machine's configuration arrives nothing moves. Then an axis it names no travel
    // for keeps the user's own range (safety_limits.json): the configuration's work area says
    // nothing of Z, and a machine that names no soft limits on Z must still move on it.
    return m_travelPending && (key == "X" || key == "Y" || key == "Z");
}

// Derives X and Y travel from the anchor and work size, and Z from the configured soft limits. An
// axis with missing or unusable values gets no entry, which leaves the user's own range in force
// for it.
std::unordered_map<std::string, AxisLimit> SafetyManager::travelOf(const MachineGeometry &geometry)
{
    std::unordered_map<std::string, AxisLimit> travel;
    const struct
    {
        const char *axis;
        const char *anchorKey;
        const char *sizeKey;
        double anchor;
        double size;
    } axes[] = {
        {"X", "coordinate.anchor1_x", "coordinate.worksize_x", geometry.anchor1X, geometry.worksizeX},
        {"Y", "coordinate.anchor1_y", "coordinate.worksize_y", geometry.anchor1Y, geometry.worksizeY},
    };
    for (const auto &a : axes) {
        // Defaults belong to no machine in particular: only what this machine names counts.
        if (!geometry.configMap.contains(QLatin1String(a.anchorKey))
            || !geometry.configMap.contains(QLatin1String(a.sizeKey)))
            continue;
        // The work area starts at the fixture's outer corner, as the bed diagram draws it.
        const double low = a.anchor - geometry.anchorWidth;
        const double high = low + a.size;
        if (!std::isfinite(low) || !std::isfinite(high) || !(a.size > 0))
            continue;
        // Stretched to take in 0 if the work area doesn't reach it. With anchor -300, anchor width
        // 15 and size 280, low is -315 and high is -35, so the travel becomes -315 to 0.
        travel[a.axis] = AxisLimit{std::min(low, 0.0), std::max(high, 0.0)};
    }
    // The controller's soft limits on Z, where it names both.
    const QString zMin = geometry.configMap.value(QLatin1String(CONFIG_Z_MIN));
    const QString zMax = geometry.configMap.value(QLatin1String(CONFIG_Z_MAX));
    bool minOk = false;
    bool maxOk = false;
    const double low = zMin.trimmed().toDouble(&minOk);
    const double high = zMax.trimmed().toDouble(&maxOk);
    if (minOk && maxOk && std::isfinite(low) && std::isfinite(high) && low < high)
        travel["Z"] = AxisLimit{low, high};
    return travel;
}

// Ends the wait even if the configuration names no travel at all. It emits the signal directly and
// not through limitsChanged, since the user's limits haven't changed and the state of their file
// must stay as it is.
void SafetyManager::setReportedTravel(const MachineGeometry &geometry)
{
    m_reportedTravel = travelOf(geometry);
    m_travelPending = false;
    for (const auto &[axis, limit] : m_reportedTravel)
        logInfo("Machine travel reported: " + axis + " min=" + gcode::fixedNumber(limit.min, 6)
                + " max=" + gcode::fixedNumber(limit.max, 6));
    emit safetyLimitsChanged();
}

// Drops the travel reported before, so that one machine's range isn't applied to the next. From
// here on X, Y and Z are refused until setReportedTravel is called; A keeps its range.
void SafetyManager::awaitReportedTravel()
{
    m_reportedTravel.clear();
    m_travelPending = true;
    emit safetyLimitsChanged();
}

void SafetyManager::setMaxFeedrate(double feedrate)
{
    m_limits.maxFeedrate = feedrate;
    limitsChanged();
}

void SafetyManager::setSafeZHeight(double height)
{
    m_limits.safeZHeight = height;
    limitsChanged();
    logInfo("Safe Z height set to: " + gcode::fixedNumber(height, 6));
}

void SafetyManager::triggerEmergencyStop()
{
    if (m_limits.emergencyStopActive)
        return;
    // Raised before the signal, so that handlers such as the one in MotionController already see
    // the stop in force. The early return above keeps a repeated trigger from announcing it twice.
    m_limits.emergencyStopActive = true;
    emit emergencyStopTriggered();
    logError("Emergency stop activated");
}

// Does nothing when no stop is in force, so callers can use it after any unlock or reset without
// causing a stray signal.
void SafetyManager::clearEmergencyStop()
{
    if (!m_limits.emergencyStopActive)
        return;
    m_limits.emergencyStopActive = false;
    emit emergencyStopCleared();
    logInfo("Emergency stop cleared");
}

// Reflects the emergency stop alone; awaited travel shows up in the axis ranges instead.
bool SafetyManager::isSafeToMove() const
{
    return !m_limits.emergencyStopActive;
}

// The limit itself is still allowed; zero, negative and non-finite feeds are refused.
bool SafetyManager::validateFeedrate(double feedrate)
{
    if (!std::isfinite(feedrate) || feedrate <= 0) {
        logError("Feedrate must be positive: " + gcode::fixedNumber(feedrate, 6));
        return false;
    }
    if (feedrate > m_limits.maxFeedrate) {
        logWarning("Feedrate " + gcode::fixedNumber(feedrate, 6) + " exceeds limit " +
                   gcode::fixedNumber(m_limits.maxFeedrate, 6));
        return false;
    }
    return true;
}

// Accepts 0 up to and including the maximum.
bool SafetyManager::validateToolNumber(int toolNumber)
{
    if (toolNumber < 0) {
        logError("Tool number must be non-negative: " + std::to_string(toolNumber));
        return false;
    }
    if (toolNumber > m_limits.maxToolNumber) {
        logWarning("Tool number " + std::to_string(toolNumber) + " exceeds limit "
                   + std::to_string(m_limits.maxToolNumber));
        return false;
    }
    return true;
}

// Both ends of the range are allowed. The text in what starts the log line for a value that isn't
// finite.
bool SafetyManager::isWithinAxisRange(const std::string &axis, double value, const char *what)
{
    if (!std::isfinite(value)) {
        logError(std::string(what) + gcode::fixedNumber(value, 6));
        return false;
    }
    if (value < getAxisMin(axis) || value > getAxisMax(axis)) {
        logError(axis + " coordinate out of range: " + gcode::fixedNumber(value, 6));
        return false;
    }
    return true;
}

// With a travel of -315 to 0 the longest jog is 315 in either direction, so -300 passes and 320
// doesn't. While travel is awaited the difference is minus infinity, and every X, Y or Z jog is
// refused, even one of 0.
bool SafetyManager::validateJog(const std::string &axis, double distance)
{
    const std::string key = upperAxisName(axis);
    if (key != "X" && key != "Y" && key != "Z" && key != "A") {
        logError("Invalid axis identifier: " + axis);
        return false;
    }
    if (!std::isfinite(distance)) {
        logError("Invalid jog distance: " + gcode::fixedNumber(distance, 6));
        return false;
    }
    // A jog is relative, so its distance is no coordinate: held against the axis's
    // coordinates, every jog towards the low end of a travel starting at 0 was refused. No
    // single jog may be longer than the whole travel.
    if (std::abs(distance) > getAxisMax(key) - getAxisMin(key)) {
        logError("Invalid jog distance: " + gcode::fixedNumber(distance, 6));
        return false;
    }
    return true;
}

// Builds a one-letter string and passes it to the overload above, so both forms follow the same
// rules.
bool SafetyManager::validateJog(char axis, double distance)
{
    return validateJog(
        std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(axis)))),
        distance);
}

// Returns true when the move must be refused. With a safe height of 10, z 5 together with an x or
// y is refused, while z 5 alone is allowed, so the tool can still be lowered in place. A z of
// exactly 10 passes.
bool SafetyManager::isXYMoveBelowSafeZ(double z, double x, double y)
{
    // Without a Z there is no height to compare. MotionController's performSafetyCheck fills in
    // the current work Z beforehand when it has a controller.
    if (std::isnan(z))
        return false;
    if (z < m_limits.safeZHeight && (!std::isnan(x) || !std::isnan(y))) {
        logWarning("XY move below safe Z height: z=" + gcode::fixedNumber(z, 6) +
                   ", safe_z=" + gcode::fixedNumber(m_limits.safeZHeight, 6));
        return true;
    }
    return false;
}

// Checks the stop first, then each axis that is given, then the height for sideways moves. NaN
// marks an axis left out, while an infinite value is refused by the range check.
bool SafetyManager::validatePosition(double x, double y, double z, double a)
{
    if (m_limits.emergencyStopActive) {
        logWarning("Move blocked: Emergency stop active");
        return false;
    }
    const std::pair<const char *, double> targets[] = {{"X", x}, {"Y", y}, {"Z", z}, {"A", a}};
    for (const auto &[axis, value] : targets) {
        if (!std::isnan(value) && !isWithinAxisRange(axis, value, "Invalid coordinate: "))
            return false;
    }
    return !isXYMoveBelowSafeZ(z, x, y);
}
