#pragma once

// The holes of a face-id set: their distinct sizes, how many machining objects its faces make,
// the hole groups they touch, and the set without given hole groups, read on the models the
// set names (their user records current). Plain values; any thread.

#include "FaceChoice.h"
#include "ModelFaces.h"

#include <cstdint>
#include <vector>

namespace features {

struct HoleSize
{
    double diameter = 0.0; // in the user coordinate system
    double depth = 0.0;
    bool isBlind = false;
    std::int32_t count = 0;
};

// One entry per distinct size (diameter and depth within 1e-4, same kind), each hole group
// counted once; by diameter, then depth, blind holes first. Empty when the set holds no
// measurable hole.
std::vector<HoleSize> holeSizeList(const FaceIdSet &set, const ModelLookup &lookup);

// How many machining objects a model's chosen faces (positive ids) make: each hole group once,
// and every other face alone.
std::int32_t countHoleObjects(const std::vector<FaceRecord> &ucsRecords,
                              const std::vector<std::int32_t> &ids);

// The (model key, hole group) keys of the set's hole faces, sorted by compareNameKey, once each.
std::vector<HoleGroupKey> holeGroupKeys(const FaceIdSet &set, const ModelLookup &lookup);

// The set without the hole faces of the keys' groups: a found model's kept ids sorted once
// each, and dropped when none is left; entries of other keys unchanged.
FaceIdSet withoutHoleGroups(const FaceIdSet &set, const std::vector<HoleGroupKey> &keys,
                            const ModelLookup &lookup);

} // namespace features
