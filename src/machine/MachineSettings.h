#pragma once

// A tuning value of the machine modules: its settings key and the value that
// applies when the file does not set one.
template <typename T>
struct MachineSetting
{
    const char *key;
    T defaultValue;
};

// Keys of "cnc_controller.ini", the machine modules' tuning file, and their
// built-in defaults. Lengths in mm, feeds in mm/min, angles in degrees,
// intervals in ms, powers in percent.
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

// Supervision timings in "cnc_controller.ini", in ms. The defaults are what
// the machines need; tests shorten them.
namespace LinkSettings {
constexpr MachineSetting<int> HeartbeatInterval{"link/heartbeat_interval", 500};
constexpr MachineSetting<int> HeartbeatTimeout{"link/heartbeat_timeout", 30000};
constexpr MachineSetting<int> GracePeriod{"link/grace_period", 30000};
// First reconnect delay; after failed attempt n the wait is this times 2^(n-1).
constexpr MachineSetting<int> ReconnectDelay{"link/reconnect_delay", 1000};
constexpr MachineSetting<int> StableTime{"link/stable_time", 10000};
// How often an open session asks for the machine's status ("?").
constexpr MachineSetting<int> StatusPollInterval{"link/status_poll_interval", 500};
} // namespace LinkSettings
