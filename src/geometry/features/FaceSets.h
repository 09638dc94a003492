#pragma once

// Questions about a set of faces of one face-numbered solid, asked on its records in the user
// coordinate system and its neighbour lists (per face id - 1, the ids sharing an edge): the
// edge-connected groups and the feature groups of equal orientation, face similarity, growth
// over one curved surface, heights from the triangles and the floors of holes. Plain values;
// any thread.

#include "FaceChoice.h"

#include "../mesh/FaceRecord.h"
#include "../mesh/MeshData.h"

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <vector>

namespace features {

using FaceIds = std::vector<std::int32_t>;
using FaceNeighbours = std::vector<std::vector<std::int32_t>>;

// The ids above 0, ascending, each once.
FaceIds normalizeFaceIdList(const FaceIds &ids);

// Edge-connected groups of the faces, each ascending, ordered by their smallest id; one group
// per face without neighbour lists.
std::vector<FaceIds> connectedGroups(const FaceNeighbours &neighbours, const FaceIds &ids);

// Edge-connected groups of faces of equal feature orientation (horizontal faces also alike);
// the connected groups when records or neighbour lists are missing.
std::vector<FaceIds> featureGroups(const std::vector<FaceRecord> &records,
                                   const FaceNeighbours &neighbours, const FaceIds &ids,
                                   const FaceMatchSettings &settings);

// The face's orientation class at angleDegrees, a cone at least that steep always oblique.
std::int32_t featureOrientation(const FaceRecord &face, double angleDegrees);

// Whether b is a face like a (not symmetric).
bool isSimilarFace(const FaceRecord &a, const FaceRecord &b, const FaceMatchSettings &settings);
// Both at least 1e-6 long, the same sense within 15 degrees; parallel also allows opposite.
bool directionsAligned(const glm::vec3 &u, const glm::vec3 &v);
bool directionsParallel(const glm::vec3 &u, const glm::vec3 &v);
// Both above 0.01 and a / b within 1 -/+ t.
bool ratioWithin(double a, double b, double t);
// Whether a and b lie on one cylinder, sphere, cone or torus within radiusTolerance.
bool isSameCurvedSurface(const FaceRecord *a, const FaceRecord *b, double radiusTolerance);

// The faces with the neighbours on the same curved surface as one of them, grown face by face;
// ascending.
FaceIds expandSimilarCurved(const std::vector<FaceRecord> &records,
                            const FaceNeighbours &neighbours, const FaceIds &ids,
                            double radiusTolerance);

struct FaceSetZRange
{
    bool found = false;
    double zMin = 0.0;
    double zMax = 0.0;
    FaceIds faceIds; // the faces measured, ascending
};

// The height span along the user Z of the faces' triangles, the rest of their curved surfaces
// included.
FaceSetZRange zRange(const MeshData &mesh, const std::vector<FaceRecord> &records,
                     const FaceNeighbours &neighbours, const FaceIds &ids,
                     const glm::mat4 &modelToUcs, double radiusTolerance);

// The middle of the face's heights, else its centroid's.
double midHeight(const FaceRecord &face);
// An upward horizontal plane within 0.15 of height.
bool isFloorAt(const FaceRecord &face, double height);

// The upward floors at height next to the faces, with the horizontal faces grouped with them.
FaceIds holeFloorFaces(const std::vector<FaceRecord> &records, const FaceNeighbours &neighbours,
                       const FaceIds &ids, double height, const FaceMatchSettings &settings);

} // namespace features
