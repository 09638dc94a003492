#pragma once

// The translucent filled-region preview beside the contour lines of an operation.

#include <glm/vec3.hpp>

#include <memory>
#include <vector>

class Mesh;

namespace preview {

inline constexpr const char *kFilledRegionMeshName = "filled_region";
inline constexpr int kFilledRegionMeshKind = 256;
inline constexpr float kFilledRegionAlpha = 0.45f;

// A group mesh "filled_region" (kind 256, no geometry) with one child mesh per triangulated
// island of the contours (see buildFilledRegions), flat at z 0, translucent and kept out of
// the pick pass. Contours of two points or fewer are ignored, so the group may be empty.
// Throws what buildFilledRegions throws. Needs no GL context; GUI thread.
std::unique_ptr<Mesh> makeFilledRegionMesh(const std::vector<std::vector<glm::vec3>> &contours,
                                           int precision, int parityModulus);

} // namespace preview
