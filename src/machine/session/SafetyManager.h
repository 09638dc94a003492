#pragma once

#include "../ModuleBase.h"
#include "MdiLineChecker.h"

#include <QJsonObject>
#include <QString>

#include <string>
#include <unordered_map>

struct MachineGeometry;

// Travel range of one axis: millimetres for X, Y and Z, degrees for A.
struct AxisLimit
{
    double min = -10000.0;
    double max = 10000.0;
};

struct SafetyLimits
{
    std::unordered_map<std::string, AxisLimit> axes;
    double maxFeedrate = 100000.0;
    double maxSpindleRpm = 24000.0;
    int maxToolNumber = 20;
    // No X or Y motion is accepted below this Z.
    double safeZHeight = 10.0;
    bool emergencyStopActive = false;
};

// Holds the machine's safety limits, kept in "safety_limits.json" in the
// per-user configuration folder, and the checks the motion controller runs
// before it sends anything. The checks only report: each logs its reason and
// answers false. One thread; no locks.
class SafetyManager : public ModuleBase
{
    Q_OBJECT

public:
    static constexpr char FILE_NAME[] = "safety_limits.json";
    // The machine's configuration keys of its soft limits on Z, machine coordinates in mm.
    static constexpr char CONFIG_Z_MIN[] = "soft_endstop.z_min";
    static constexpr char CONFIG_Z_MAX[] = "soft_endstop.z_max";

    // Loads the limits file (or the defaults) at once.
    explicit SafetyManager(QObject *parent = nullptr);
    // Saves, as cleanup does.
    ~SafetyManager() override;

    void initialize() override;
    // Writes the limits back, unless the file could not be read and nothing
    // was changed since: a damaged file is left for the user to mend.
    void cleanup() override;

    // An empty path means configPath(). A missing file gives the defaults and
    // true; an unreadable or malformed one the defaults and false.
    bool loadSafetyLimits(const QString &path = QString());
    // The replaced file survives a failed write.
    bool saveSafetyLimits(const QString &path = QString());
    void resetToDefaults();
    bool parseSafetyLimits(const QJsonObject &object);
    QJsonObject toJson() const;
    // Throws std::runtime_error naming the cause.
    QJsonObject readJsonFile(const QString &path) const;
    bool writeJsonFile(const QString &path, const QJsonObject &object) const;

    QString configPath() const { return m_configPath; }
    const SafetyLimits &limits() const { return m_limits; }

    // Axis names are upper-cased before lookup. The range in force is the one set here
    // narrowed by the travel the machine reports; a min above the max means none is safe.
    void setAxisLimits(const std::string &axis, double min, double max);
    double getAxisMin(const std::string &axis) const;
    double getAxisMax(const std::string &axis) const;
    // The travel, feed, spindle and tool limits in force, as every line and program sent is
    // checked against them.
    MdiLineChecker::Limits lineLimits() const;
    // The connected machine's travel from its configuration: X and Y from its origin, where it
    // homes, over its work area, for each axis whose anchor and work size it names; Z between
    // the controller's soft limits where it names them; an axis it names nothing for keeps the
    // user's own range.
    // Not saved; kept over a dropped link to the same machine, replaced by the next
    // configuration.
    void setReportedTravel(const MachineGeometry &geometry);
    // A new session: until its configuration arrives X, Y and Z have no travel, so nothing
    // moves on them.
    void awaitReportedTravel();
    static std::unordered_map<std::string, AxisLimit> travelOf(const MachineGeometry &geometry);
    void setMaxFeedrate(double feedrate);
    void setSafeZHeight(double height);

    void triggerEmergencyStop();
    void clearEmergencyStop();
    bool isEmergencyStopActive() const { return m_limits.emergencyStopActive; }
    bool isSafeToMove() const;
    bool isEmergencyStopClear() const { return !m_limits.emergencyStopActive; }

    // All true when accepted. Non-finite numbers are always refused.
    bool validateFeedrate(double feedrate);
    bool validateToolNumber(int toolNumber);
    // The distance must be finite and lie within the axis's travel range.
    bool validateJog(const std::string &axis, double distance);
    bool validateJog(char axis, double distance);
    // NaN leaves an axis out of the move; every other coordinate must be
    // finite and within its axis's range.
    bool validatePosition(double x, double y, double z, double a);
    bool isXYMoveBelowSafeZ(double z, double x, double y);

signals:
    void safetyLimitExceeded(QString axis, double value, double limit);
    void emergencyStopTriggered();
    void emergencyStopCleared();
    void unsafeConditionDetected(QString condition);
    void safetyLimitsChanged();

private:
    bool isWithinAxisRange(const std::string &axis, double value, const char *what);
    bool travelUnknown(const std::string &key) const;
    void limitsChanged();

    SafetyLimits m_limits;
    std::unordered_map<std::string, AxisLimit> m_reportedTravel;
    bool m_travelPending = false;
    QString m_configPath;
    // The last load found a file it could not use; cleared by any change.
    bool m_fileUnusable = false;
};
