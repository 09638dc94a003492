#pragma once

#include "../PlannerMesh.h"
#include "../PlannerRecords.h"

#include <array>

namespace fouraxis::radial {

using Rotation3f = std::array<float, 9>; // column by column

// The candidate of the spiral over the upper hemisphere that is perpendicular to most of the
// surface (area-weighted); (0, 0, 1) for no candidates. Ties keep the lowest index.
Vec3f chooseRotationAxis(const PlannerMesh &mesh, std::int32_t candidateCount);

// The rotation carrying a onto b (both normalised first); a half turn for opposite directions.
Rotation3f rotationToAxis(const Vec3f &a, const Vec3f &b);

// The mesh rotated and then moved so that its vertex box is centred on Z in X and Y and its
// lowest vertex lies at Z = 0; the translation goes to `translation`.
PlannerMesh transformMeshToPlanningFrame(const PlannerMesh &mesh, const Rotation3f &rotation,
                                         Vec3f &translation);

Vec3f rotate(const Rotation3f &r, const Vec3f &p);

} // namespace fouraxis::radial
