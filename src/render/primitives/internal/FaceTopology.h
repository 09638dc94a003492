#pragma once

#include <glm/vec3.hpp>

#include <map>
#include <vector>

class Mesh;

// Which faces of a solid model (a kind-1024 mesh whose children are its faces) meet along their
// boundary edges, and which faces close a ring with a face: the two halves of a hole wall, the
// walls round a pocket. Positions are taken in each face's own geometry coordinates.
namespace facetopology {

struct EdgeSegment
{
    glm::vec3 a{0.0f};
    glm::vec3 b{0.0f};
};

// Face (child index) -> its boundary edges' identifiers, in the face's edge order.
using FaceEdgeMap = std::map<int, std::vector<int>>;
// Edge identifier -> the faces that have it, ascending.
using EdgeFaceMap = std::map<int, std::vector<int>>;
// Face -> the ascending faces of its ring, itself included.
using FaceGroupMap = std::map<int, std::vector<int>>;

// Orders within 1e-6 per coordinate: x, then y, then z.
bool tolerantPointLess(const glm::vec3 &a, const glm::vec3 &b);
// The segment with its ends swapped when the second comes first.
EdgeSegment orderSegmentEnds(const EdgeSegment &segment);
// Segments in standard orientation, by first then second end: a segment and its reverse are
// the same edge.
bool segmentLess(const EdgeSegment &a, const EdgeSegment &b);
// Vertex-index pairs (smaller, larger), smaller first.
bool edgeKeyLess(const std::pair<unsigned, unsigned> &a, const std::pair<unsigned, unsigned> &b);

// The edges of the face's triangles that belong to one triangle only, in ascending index-pair
// order; triangles naming a missing vertex are skipped, a trailing partial triangle ignored.
std::vector<EdgeSegment> meshBoundaryEdges(const Mesh &face);
// The unit normal of the first triangle; zero for a face with fewer than three positions.
glm::vec3 firstTriangleNormal(const Mesh &face);
// 90 - acos(|n . axis|) in degrees: 0 for a wall when the axis is +Z, 90 along the axis.
float inclinationDegrees(const glm::vec3 &normal, const glm::vec3 &axis);

// Fills the three maps from the model's children (the caller passes empty maps). A ring is
// walked from each face over neighbours of the same foot height and the same kind of wall
// (both vertical, or the same slope), at most 20 moves; rings that do not close store
// nothing, a face with no such neighbour is its own group.
void buildFaceTopology(const Mesh &model, FaceEdgeMap &faceEdges, EdgeFaceMap &edgeFaces,
                       FaceGroupMap &faceGroups);

} // namespace facetopology
