#pragma once

// Top shading: whether another face of the same model lies above a face along the tool axis,
// so that a tool coming straight down cannot reach it, and which face that is. The rules that
// decide which faces count as cover, and the route over the mesh triangles. Plain values;
// any thread.

#include "UcsFaceRecords.h"

#include "../mesh/FaceRecord.h"
#include "../mesh/MeshData.h"

#include <cstdint>
#include <vector>

namespace features {

// The face's orientation class for shading: oblique for a cone at least coneLimitDegrees
// steep, else Face::isInclinedBy at toolAngleDegrees (of the user-coordinate record).
std::int32_t shadingClass(const FaceRecord &ucsRecord, double toolAngleDegrees,
                          double coneLimitDegrees);

// A cylinder, or a cone flatter than the cone limit: a curved wall.
bool isCurvedWall(const FaceRecord &record, double coneLimitDegrees);

// What is known of the face d that is shaded and of a face h found above it.
struct ShadingPair
{
    std::int32_t classD = Face::OBLIQ;
    SurfaceKind kindD = SurfaceKind::Unset;
    bool curvedD = false;
    std::int32_t classH = Face::OBLIQ;
    const FaceRecord *recordH = nullptr; // model coordinates
    bool adjacent = false;               // h shares an edge with d
};

// Whether h does not count as d's cover whatever the distance: a vertical face over a
// vertical one, a face next to a vertical plane, the floor or sloped neighbour of a curved
// wall.
bool isPassedOverCover(const ShadingPair &p);

// Whether h at distance above d does not count: isPassedOverCover, or a fillet or curved
// oblique face next to a vertical plane (or a fillet within its size of it).
bool isIgnoredCover(const ShadingPair &p, double distance);

// The shading of every record (topShaded, shadingFaceId) from the mesh's triangles: samples
// of each face lifted a little and tested against the triangles of the other faces above
// them along t's tool axis. A face without usable triangles is left unshaded. False, records
// possibly partly written, when the mesh's face ids do not number the records soundly.
bool computeTopShadingFromMesh(const MeshData &mesh, std::vector<FaceRecord> &records,
                               const std::vector<std::vector<std::int32_t>> &neighbours,
                               const UcsTransform &t, double toolAngleDegrees,
                               double coneLimitDegrees, double *elapsedMs = nullptr);

} // namespace features
