#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>

class QSettings;

// A tuning value of the machine modules: its settings key and the value that
// applies when the file does not set one.
template <typename T>
struct MachineSetting
{
    const char *key;
    T defaultValue;
};

// Keys of "cnc_controller.ini" and their built-in defaults. Lengths in mm,
// feeds in mm/min, angles in degrees, intervals in ms, powers in percent.
namespace MachineSettings {
constexpr MachineSetting<int> LevelingGridXPoints{"leveling/grid/x_points", 3};
constexpr MachineSetting<int> LevelingGridYPoints{"leveling/grid/y_points", 3};
constexpr MachineSetting<double> LevelingGridHeight{"leveling/grid/height", 5.0};
constexpr MachineSetting<int> ProbeTimeoutInterval{"probe/timeout_interval", 500};
constexpr MachineSetting<int> LevelingTimeoutInterval{"leveling/timeout_interval", 1000};
constexpr MachineSetting<int> LevelingGridMinPoints{"leveling/grid/min_points", 2};
constexpr MachineSetting<int> LevelingGridMaxPoints{"leveling/grid/max_points", 10};
constexpr MachineSetting<double> LevelingGridMaxHeight{"leveling/grid/max_height", 50.0};
constexpr MachineSetting<int> ExtOutMinPower{"hardware/extout/min_power", 5};
constexpr MachineSetting<int> ExtOutMaxPower{"hardware/extout/max_power", 100};
constexpr MachineSetting<int> SpindleFanMinPower{"hardware/spindle_fan/min_power", 20};
constexpr MachineSetting<int> SpindleFanMaxPower{"hardware/spindle_fan/max_power", 100};
constexpr MachineSetting<int> VacuumMinPower{"hardware/vacuum/min_power", 20};
constexpr MachineSetting<int> VacuumMaxPower{"hardware/vacuum/max_power", 100};
constexpr MachineSetting<int> SpindleMaxRpm{"hardware/spindle/max_rpm", 24000};
constexpr MachineSetting<double> MotionDefaultFeedrate{"motion/default_feedrate", 1000.0};
constexpr MachineSetting<double> MotionMinX{"motion/limits/min_x", -10000.0};
constexpr MachineSetting<double> MotionMinY{"motion/limits/min_y", -10000.0};
constexpr MachineSetting<double> MotionMinZ{"motion/limits/min_z", -10000.0};
constexpr MachineSetting<double> MotionMaxX{"motion/limits/max_x", 10000.0};
constexpr MachineSetting<double> MotionMaxY{"motion/limits/max_y", 10000.0};
constexpr MachineSetting<double> MotionMaxZ{"motion/limits/max_z", 10000.0};
constexpr MachineSetting<double> MotionMinA{"motion/limits/min_a", -3600000.0};
constexpr MachineSetting<double> MotionMaxA{"motion/limits/max_a", 3600000.0};
constexpr MachineSetting<double> MotionMaxFeedrate{"motion/limits/max_feedrate", 100000.0};
constexpr MachineSetting<double> MotionSafeZHeight{"motion/safe_z_height", 10.0};
constexpr MachineSetting<bool> MotionSoftLimitsEnabled{"motion/soft_limits_enabled", true};
} // namespace MachineSettings

// Store of the machine modules' tuning values: "cnc_controller.ini" (INI
// format) in the per-user configuration folder. The program only reads it; a
// value edited in by hand overrides the built-in default. Used on the GUI
// thread; no locks of its own.
class ConfigManager : public QObject
{
    Q_OBJECT

public:
    using KeyCallback = std::function<void(const QVariant &value)>;

    static constexpr char FILE_NAME[] = "cnc_controller.ini";

    // The process-wide store, created on first use (any thread).
    static ConfigManager &instance();

    // Opens "cnc_controller.ini" in the application configuration folder
    // (the data folder when there is none), creating the folder.
    explicit ConfigManager(QObject *parent = nullptr);
    ~ConfigManager() override;

    // The stored value, or defaultValue when the key is absent.
    QVariant value(const QByteArray &key, const QVariant &defaultValue = QVariant()) const;
    // The stored value converted to int, double or bool; the default when the
    // key is absent or its value does not convert (a number out of range or
    // not finite does not convert either). Other types do not link.
    template <typename T>
    T valueAs(const QByteArray &key, T defaultValue) const;
    template <typename T>
    T valueAs(const MachineSetting<T> &setting) const
    {
        return valueAs<T>(QByteArray(setting.key), setting.defaultValue);
    }

    // Stores and writes the file, emits configChanged, then runs the key's callback.
    void setValue(const QByteArray &key, const QVariant &value);
    // One callback per key; a later one replaces it.
    void addKeyCallback(const QByteArray &key, KeyCallback callback);
    void beginGroup(const QByteArray &prefix);
    void endGroup();
    // Writes pending changes and re-reads the file.
    bool sync();
    // Switches to the INI file at path; false, keeping the current one, when
    // no file exists there. Callbacks stay.
    bool loadFromFile(const QString &path);

signals:
    void configChanged(QString key, QVariant value);

private:
    QSettings *settings = nullptr;
    QHash<QByteArray, KeyCallback> keyCallbacks;
};

template <>
int ConfigManager::valueAs<int>(const QByteArray &key, int defaultValue) const;
template <>
double ConfigManager::valueAs<double>(const QByteArray &key, double defaultValue) const;
template <>
bool ConfigManager::valueAs<bool>(const QByteArray &key, bool defaultValue) const;
