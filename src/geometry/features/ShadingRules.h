#pragma once

// Decisions built on the top shading of a model's user records (topShaded, shadingFaceId; see
// TopShading.h), for walls, chains, features and holes: whether a tool from the top reaches a
// face, and the faces of a hole group. Plain values; any thread.

#include "FaceChoice.h"
#include "ModelFaces.h"

#include <cstdint>
#include <vector>

namespace features {

// Whether other occurs in the neighbour list of id.
bool areFacesAdjacent(const ModelFaces &model, std::int32_t id, std::int32_t otherId);

// Records by id (entry 0 unused, null where no record has the id), sized by the largest of
// minimumId, the model's face count, the records' ids and the neighbours' ids; a later record
// with the same id wins.
std::vector<const FaceRecord *> buildFaceIndexById(const ModelFaces &model,
                                                   const std::vector<FaceRecord> &records,
                                                   std::int32_t minimumId);

// Whether the shading face does not make a vertical face unreachable: another vertical face,
// or for a plane wall an adjacent oblique blend, sphere, cone, torus or freeform face.
bool isShadingFaceIgnorable(const ModelFaces &model, const FaceRecord *face,
                            const FaceRecord *shading, const FaceMatchSettings &settings);

// Whether a tool coming from the top cannot reach the face: a downward plane always, a
// vertical face when a shading face that counts lies above it, others when shaded. table is
// buildFaceIndexById's.
bool isTopShadingBlocked(const ModelFaces &model, const FaceRecord *face,
                         const std::vector<const FaceRecord *> &table,
                         const FaceMatchSettings &settings, bool enabled);

// A horizontal plane facing up.
bool isUpwardFlatFace(const FaceRecord &face, const FaceMatchSettings &settings);

// The ids (ascending) of hole group `group`, with its diameter in user coordinates and whether
// it has a flat bottom; false when the group is missing, narrower than minimumDiameter (0.1
// when not finite), or, with requireUnshaded, any face of it is shaded.
bool collectHoleGroupFaces(const ModelFaces &model, std::int32_t group,
                           std::vector<std::int32_t> &ids, double *diameter, bool *flatBottom,
                           double minimumDiameter, bool requireUnshaded);

} // namespace features
