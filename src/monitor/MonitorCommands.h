#pragma once

#include <QString>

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

// "G10L2P0X%1Y%2": sets the work origin of G54 to a machine point.
std::optional<QString> workOriginCommand(double x, double y);
// "M496.5 X%1 Y%2": moves to the loaded program's origin.
std::optional<QString> pathOriginCommand(double x, double y);
// The fixed quick moves "M496.1" .. "M496.4"; index 1..4.
std::optional<QString> quickMoveCommand(int index);

constexpr char kPauseCommand[] = "suspend";
constexpr char kResumeCommand[] = "resume";
constexpr char kAbortCommand[] = "abort";

} // namespace monitor
