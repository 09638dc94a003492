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

// The face-matching settings the process's face choice works with.
inline const features::FaceMatchSettings &matchSettings()
{
    return *features::FeatureCache::instance().settings;
}

using features::storedFaceId;

// A model mesh met without face records gets them (from its STEP file or its triangles)
// before a query reads them.
bool ensureRecordsOf(Mesh *mesh, Scene *scene);

} // namespace featurerecords
