#pragma once

// The holes of a face-id set of the scene (geometry/features/HoleSizes.h), keyed by mesh uuid
// like every FaceIdSet, on the model meshes with their user records made current. GUI thread.

#include <geometry/features/FaceChoice.h>
#include <geometry/features/HoleSizes.h>

#include <vector>

class Scene;

using features::HoleSize;

// The set's distinct hole sizes; empty also without a scene.
std::vector<HoleSize> holeSizeList(Scene *scene, const features::FaceIdSet &set);

// The (mesh uuid, hole group) keys of the set's hole faces, sorted by compareNameKey, once each.
std::vector<features::HoleGroupKey> holeGroupKeys(Scene *scene, const features::FaceIdSet &set);

// The set without the hole faces of the keys' groups; the set itself without a scene.
features::FaceIdSet withoutHoleGroups(Scene *scene, const features::FaceIdSet &set,
                                      const std::vector<features::HoleGroupKey> &keys);
