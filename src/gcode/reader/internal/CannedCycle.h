#pragma once

#include <cstddef>
#include <vector>

// The moves of the drilling cycles (G73, G81..G89) as a controller runs them, shared by the
// G-code readers. Positions in mm, in whatever frame the caller works in.
namespace CannedCycle {

// Back-off of a chip-breaking peck (G73), and the gap above the last depth that a deep-hole
// peck (G83) comes back down to at rapid, mm.
constexpr double kPeckClearance = 0.254;

// Moves of one cycle line, as for the pieces of one arc: a huge L or a tiny Q over a deep hole
// takes fewer holes or larger pecks instead of unbounded memory.
constexpr std::size_t kMaxStepsPerLine = 10000;
// Holes of one incremental line (its L word) as the motion parser takes them.
constexpr int kMaxRepeats = 10000;

struct Step
{
    double x = 0;
    double y = 0;
    double z = 0;
    // A feed move (it cuts); else a rapid.
    bool feed = false;
};

// One hole's cycle.
struct Hole
{
    // 73, 81..89.
    int mode = 81;
    // The R plane: where feeding starts and deep-hole pecks retract to.
    double r = 0;
    double bottom = 0;
    // Where the tool leaves the hole for: R under G99, the higher of R and the starting level
    // under G98 (see clearLevel).
    double clear = 0;
    // Q: depth of each peck of G73 and G83; not positive is one feed to the bottom.
    double peck = 0;
};

bool isCycleMode(int mode);

// The holes (of `repeats` asked for) and the feeds per hole that keep one line within
// kMaxStepsPerLine moves.
void lineBudget(int repeats, int &holes, std::size_t &feedsPerHole);

// The retract level of a hole: R for G99, the starting Z if it lies above R for G98.
double clearLevel(bool returnToInitial, double startZ, double r);

// Appends the moves of one hole at (x, y), the tool standing above it at `fromZ`: rapid to R,
// feed to the bottom (in pecks for G73 and G83, at most `maxPecks` feeds), out to the clear level
// (at feed for G84, G85 and G89, which feed out to R).
void appendHole(const Hole &hole, double x, double y, double fromZ, std::size_t maxPecks,
                std::vector<Step> &out);

} // namespace CannedCycle
