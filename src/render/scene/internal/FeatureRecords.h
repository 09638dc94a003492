#pragma once

// Small lookups the feature recognition sources of the scene share.

#include "../../primitives/Mesh.h"

#include <geometry/features/FaceChoice.h>
#include <geometry/features/HoleOutlines.h>
#include <geometry/features/ModelFaces.h>
#include <geometry/mesh/FaceRecord.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

class Scene;

namespace featurerecords {

using features::kDegree;

inline bool isModelMesh(const Mesh *mesh)
{
    return mesh && mesh->kind == MeshKind::FaceSelectable;
}

// The user record of a hole face of a numbered hole group; none otherwise.
inline const FaceRecord *groupedHoleFace(const Mesh &mesh, std::int32_t id)
{
    return features::groupedHoleFace(mesh.ucsFaceRecords, id);
}

// The face choice of the scene's models; without a scene, one that is off with the default
// settings.
const features::FeatureCache &featureCacheOf(const Scene *scene);

inline const features::FaceMatchSettings &matchSettings(const Scene *scene)
{
    return featureCacheOf(scene).settings;
}

using features::storedFaceId;

// A model mesh met without face records gets them (from its STEP file or its triangles)
// before a query reads them.
bool ensureRecordsOf(Mesh *mesh, Scene *scene);

} // namespace featurerecords
