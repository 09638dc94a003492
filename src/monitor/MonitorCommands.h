#pragma once

#include <QString>
#include <QtGlobal>

#include <array>
#include <optional>

// Console lines the monitor panel builds from numbers. Every number is checked finite and
// written with the C locale, so a comma-decimal user locale never reaches the machine.
namespace monitor {

// Travel of one axis in machine coordinates.
struct AxisRange
{
    double min = 0;
    double max = 0;
    bool contains(double value) const { return value >= min && value <= max; }
};

// A program's extent in its own (work) coordinates, X, Y and Z.
struct ProgramExtent
{
    std::array<double, 3> min{};
    std::array<double, 3> max{};
};

// The first axis (0 X, 1 Y, 2 Z) on which the extent, moved by the work offset (machine =
// work + offset), leaves its travel, a travel not known counting as left; -1 when it fits.
int axisLeavingTravel(const ProgramExtent &extent, const std::array<double, 3> &offset,
                      const std::array<std::optional<AxisRange>, 3> &travel);

// "G21 G10L2P0X%1Y%2": sets the work origin of G54 to a machine point.
std::optional<QString> workOriginCommand(double x, double y);
// "G21 G90 M496.5 X%1 Y%2": moves to the loaded program's lower corner, given in work
// coordinates.
std::optional<QString> pathOriginCommand(double x, double y);
// The fixed quick moves "M496.1" .. "M496.4"; index 1..4.
std::optional<QString> quickMoveCommand(int index);

constexpr char kPauseCommand[] = "suspend";
// The machine calibrates its camera on the board by itself and answers with a result line.
constexpr char kVisionCalStartCommand[] = "VCalStart";
constexpr char kResumeCommand[] = "resume";
constexpr char kAbortCommand[] = "abort";

// The auxiliary-output switches of the panel, in panel order, with the commands that turn
// each output on and off.
struct AutoSwitch
{
    const char *objectName;
    const char *label;
    const char *on;
    const char *off;
};
inline constexpr AutoSwitch kAutoSwitches[6] = {
    {"chkSwitchAutoVacuum", QT_TRANSLATE_NOOP("ControlWidgetDisplayPanel", "Auto Vacuum"), "M331", "M332"},
    {"chkSwitchAutoExtOut", QT_TRANSLATE_NOOP("ControlWidgetDisplayPanel", "Auto ExtOut"), "M331.3", "M332.3"},
    {"chkSwitchAutoBlow", QT_TRANSLATE_NOOP("ControlWidgetDisplayPanel", "Auto Blow"), "M331.1", "M332.1"},
    {"chkSwitchAutoBedClean", QT_TRANSLATE_NOOP("ControlWidgetDisplayPanel", "Auto Bed Clean"), "M331.2", "M332.2"},
    {"chkSwitchAutoStatic", QT_TRANSLATE_NOOP("ControlWidgetDisplayPanel", "Anti-Static"), "M331.4", "M332.4"},
    {"chkSwitchAutoDelayRecord", QT_TRANSLATE_NOOP("ControlWidgetDisplayPanel", "Auto Time-Lapse"), "M951", "M952"},
};
inline QString autoSwitchCommand(int index, bool on)
{
    return QLatin1String(on ? kAutoSwitches[index].on : kAutoSwitches[index].off);
}

} // namespace monitor
