#pragma once

// Valid polygon sets from the engine's plain (not strictly simple) output. Asking the engine
// for strictly simple output costs time growing with the square of the touching edges and
// still leaves rings that touch themselves, holes that cut their outer in two and pieces
// that share an edge; this pass mends all of these in O(n log n) instead.

#include <polyclipping/clipper.hpp>

#include <vector>

namespace Clip::Bridge {

struct RepairedRings
{
    // Outer rings counter-clockwise (positive area), holes clockwise. Rings meet one another
    // only at single vertices, and no ring visits a point twice.
    ClipperLib::Paths rings;
    // Index of the ring directly around each ring (a hole's outer, an island's hole); -1 for
    // outer rings at the top. Empty unless asked for.
    std::vector<int> parents;
};

// Takes the rings of a boolean result (filled area on the left of every edge, edges that
// do not cross) and splits them where they touch: at a shared vertex each ring continues
// along the edge that keeps the filled area smallest, a vertex lying on another edge splits
// that edge, and edges shared by two rings in opposite directions fall away.
// The rings are taken by value: when nothing needs mending they are handed back as they are.
// Full runs the search without its shortcuts (they give the same rings, faster), and Whole
// searches a large set's segments in one piece rather than in pieces side by side (the same
// rings), each to be checked against.
enum class RepairSearch
{
    Shortcuts,
    Full,
    Whole
};
RepairedRings repairRings(ClipperLib::Paths rings, bool withParents,
                          RepairSearch search = RepairSearch::Shortcuts);

} // namespace Clip::Bridge
