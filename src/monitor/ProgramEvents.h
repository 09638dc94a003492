#pragma once

#include <QString>

#include <cstdint>

class QIODevice;

namespace monitor {

// The first tool change, spindle start and laser start of a program, for the tool check
// before a job. Line numbers are 1-based; kNever when the event does not happen.
struct ProgramEvents
{
    static constexpr std::int64_t kNever = -1;

    std::int64_t toolChangeLine = kNever;
    // The tool of the first change; -1 when the change names none.
    int toolChangeTool = -1;
    // M3 or M4.
    std::int64_t spindleStartLine = kNever;
    // M321.
    std::int64_t laserStartLine = kNever;
};

// Reads words as the machine does: case-insensitive, blanks allowed between a letter and its
// number ("T 3"), comments in parentheses or after ';' skipped, leading zeros ignored
// (M03 is M3, M30 is not). A tool change is M6 with the T word of its line or the last one
// before it. Stops reading once all three events are found.
ProgramEvents scanProgramEvents(QIODevice &program);

// Whether the line's first G word, read as above, is a motion G0..G3. Setup words such as
// G10, G20, G21 or G28 are not motion, nor are words inside comments.
bool isMotionLine(const QByteArray &line);

// Outcome of the tool check before a job start.
enum class ToolCheck : unsigned {
    // The program changes to another tool itself first.
    Pass = 0,
    // The program starts the spindle (or only moves) with the mounted tool: confirm it.
    ConfirmMountedTool = 1,
    // The program's first tool is already mounted: confirm it.
    ConfirmSameTool = 2,
    // A laser program with the laser mounted: confirm it.
    ConfirmLaser = 3,
    // Refused: a spindle program with the probe, the laser or no tool mounted, or a laser
    // program without the laser.
    Refused = 4,
};

ToolCheck checkTool(const ProgramEvents &events, int currentTool);

} // namespace monitor
