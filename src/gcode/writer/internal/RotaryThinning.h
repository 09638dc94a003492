#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gcode {

// One move line of the rotary relief writer before it is printed: "G0 " or "G1 ", then the
// words it has, each "X{} ", "Z{} ", "A{} ", "F{} " in that order, then a line feed. The values
// are those printed, so the passes below decide on exactly what a reader of the text would.
struct RotaryMove
{
    enum Word : std::uint8_t { X = 1, Z = 2, A = 4, F = 8 };

    double x = 0.0;
    double z = 0.0;
    double a = 0.0;
    double f = 0.0;
    std::uint8_t words = 0;
    bool rapid = false;

    bool has(Word word) const { return (words & word) != 0; }
};

void appendRotaryMove(std::string &out, const RotaryMove &move);

// The thinning passes of the rotary relief writer over its move lines, each deciding on its
// input and removing in place.

// Drops pure "G1 X" lines that lie strictly between their pure-X neighbours.
void thinPureXMoves(std::vector<RotaryMove> &moves);

// Drops X (and A) moves within 1 mm of monotonic neighbours while the Z in force is at the safe
// height.
void thinClearanceMoves(std::vector<RotaryMove> &moves, double safeZ);

// Drops the inner lines of runs of five rapids that all stay at or above the safe height,
// keeping the first two and last two of a run. A rapid without Z moves at the Z in force,
// which starts at startZ.
void thinRapidRuns(std::vector<RotaryMove> &moves, double safeHeight, double startZ);

} // namespace gcode
