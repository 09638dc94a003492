#pragma once

// The filing of a whole level's rings into their chains, the chains each ring may join found
// side by side.

#include "RingLevels.h"

#include <glm/vec2.hpp>

#include <cstddef>
#include <vector>

namespace Utility::Internal {

// Levels with fewer rings than this are filed one ring after another: handing them to the
// workers costs more than it saves.
constexpr std::size_t kSideBySideRings = 48;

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
