#pragma once

// The filing of a whole level's rings into their chains, the chains each ring may join found
// side by side.

#include "RingLevels.h"

#include <glm/vec2.hpp>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Utility::Internal {

// Levels with fewer rings than this are filed one ring after another: handing them to the
// workers costs more than it saves.
constexpr std::size_t kSideBySideRings = 48;

// Boxes filed by the cells of a grid over them: which of them a box may meet, without a walk
// through all of them. Boxes whose numbers are not finite, or that cover a good part of the
// grid, are in every answer; empty boxes (least corner beyond the greatest) in none.
class LevelBoxGrid
{
public:
    // Files boxes[0, count).
    LevelBoxGrid(const std::vector<RingBox> &boxes, std::size_t count);

    // Appends the filed boxes below `below` whose box may meet box, in increasing order: every
    // one that meets it when box's numbers are finite, and some that do not.
    void meeting(const RingBox &box, std::size_t below, std::vector<std::uint32_t> &out) const;

private:
    // The cells box covers, clamped to the grid; false when its numbers are not finite.
    bool span(const RingBox &b, std::size_t &x0, std::size_t &x1, std::size_t &y0,
              std::size_t &y1) const;

    double low = 0.0, bottom = 0.0, high = 0.0, top = 0.0, width = 1.0, height = 1.0;
    std::size_t side = 1;
    std::vector<std::vector<std::uint32_t>> cells;
    std::vector<std::uint32_t> everywhere;
};

// One side of a level: its rings in filing order, the relation each has to the chain it joins
// (as attachRing takes it), and the chains with the boxes kept beside them.
struct LevelSide
{
    Clip::PathsD rings;
    PathRelation relation;
    std::vector<Clip::PathsD> &chains;
    RingAttachBoxes &boxes;
};

// Files the outer side's rings and then the hole side's exactly as attachRing filing them one
// after another does (every chain, ring start and box the same): start becomes the first
// outer ring's start as filed, and seeds the holes (attachRing's seed). Each ring's holding
// chain among those the level began with is found on the shared workers when the level has
// sideBySide rings or more, and checked in filing order against the chains the level's earlier
// rings changed or started. When asksStop, the thread's ring-level Stop (RingLevelStop.h) is
// asked between every 64 rings filed, and between every 64 rings searched on the workers.
void fileLevel(const ClipperHelper &helper, LevelSide outers, LevelSide holes,
               const RingLinkBoundary &boundary, glm::vec2 &start, bool asksStop,
               std::size_t sideBySide = kSideBySideRings);

} // namespace Utility::Internal
