#pragma once

// The holes of a face-id set (keyed by mesh uuid, like every FaceIdSet): their distinct sizes,
// the hole groups they touch, and the set without given hole groups. GUI thread.

#include <geometry/features/FaceChoice.h>

#include <cstdint>
#include <vector>

class Scene;

struct HoleSize
{
    double diameter = 0.0; // in the user coordinate system
    double depth = 0.0;
    bool isBlind = false;
    std::int32_t count = 0;
};

// One entry per distinct size (diameter and depth within 1e-4, same kind), each hole group
// counted once; by diameter, then depth, blind holes first. Empty when the set holds no
// measurable hole or there is no scene.
std::vector<HoleSize> holeSizeList(Scene *scene, const features::FaceIdSet &set);

// The (mesh uuid, hole group) keys of the set's hole faces, sorted by compareNameKey, once each.
std::vector<features::HoleGroupKey> holeGroupKeys(Scene *scene, const features::FaceIdSet &set);

// The set without the hole faces of the keys' groups: a found model's kept ids sorted once
// each, and dropped when none is left; entries of other meshes unchanged.
features::FaceIdSet withoutHoleGroups(Scene *scene, const features::FaceIdSet &set,
                                      const std::vector<features::HoleGroupKey> &keys);
