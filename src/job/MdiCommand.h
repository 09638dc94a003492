#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <optional>

// The check of a line typed into the console before it goes to the machine. The machine reads
// one printable ASCII line per command; anything else could end a line early or start a
// second command, so it is refused rather than cleaned.
namespace job {

enum class MdiCheck
{
    Accepted,
    Empty,
    TooLong,
    // Line breaks, tabs, escape and the other control characters, including the machine's
    // real-time bytes.
    ControlCharacter,
    NotAscii,
};

constexpr int kMaxMdiLineLength = 255;

// Leading and trailing spaces are dropped; line is filled only when accepted.
MdiCheck checkMdiLine(const QString &text, QString *line = nullptr);

// Where the machine stands and how far each axis may go, for the motion check of a typed line.
// Axes in order X, Y, Z, A; millimetres, degrees for A.
struct MdiMachine
{
    // False until the machine has reported a position.
    bool positionKnown = false;
    std::array<double, 4> machine{};
    std::array<double, 4> work{};
    struct Range
    {
        double min = 0;
        double max = 0;
    };
    // Travel in machine coordinates; an axis without one cannot be checked.
    std::array<std::optional<Range>, 4> travel;
};

enum class MdiMotion
{
    // No motion, or every point of it inside the travel.
    Accepted,
    OutsideTravel,
    // Outside when read as absolute or as relative only: the line names neither G90 nor G91,
    // and the machine's mode is not known here.
    OutsideTravelInOneMode,
    NoTravel,
    PositionUnknown,
};

// Checks every point a typed line would move through (arcs and drilling cycles included)
// against the travel, as the panel checks its own moves. G53 lines are read in machine
// coordinates. Lines that are no G-code the reader takes (the machine's own commands) carry no
// motion here. `axis` gets the letter of the first axis out of its travel.
MdiMotion checkMdiMotion(const QString &line, const MdiMachine &machine, char *axis = nullptr);

} // namespace job
