/*
 * Finds which faces of a model share edges and which of them form closed rings, such as the walls
 * around a hole. Boundary edges are taken from each face's triangles, matched between faces by
 * position within a tolerance, and numbered. The rings are then walked from face to face over
 * those numbers. Faces are known by their index among the model's children, so the results hold
 * only while that list is unchanged.
 */
#include "internal/FaceTopology.h"

#include "Geometry.h"
#include "Mesh.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

namespace facetopology {
namespace {

constexpr float kTolerance = 1e-6f;
constexpr int kMaxRingMoves = 20;

bool isFace(const Mesh *mesh)
{
    return mesh && mesh->kind == MeshKind::FaceSelectable && mesh->geometry;
}

float minimumZ(const Mesh &face)
{
    // A face without positions keeps infinity.
    float z = std::numeric_limits<float>::infinity();
    for (const glm::vec3 &p : face.geometry->position.values)
        z = std::min(z, p.z);
    return z;
}

// The inclination to +Z as the walls are compared: float steps but the division by pi in
// double, as the stored rings were made.
float inclinationToZ(float nz)
{
    // The sign of nz is dropped, so a slope facing up and one facing down compare equal: nz = 0
    // gives 0 degrees, nz = 0.5 or -0.5 gives 30.
    const float angle = std::acos(std::fabs(nz)) * 180.0f;
    return 90.0f - static_cast<float>(static_cast<double>(angle) / 3.1415926);
}

struct FaceFacts
{
    glm::vec3 normal{0.0f};
    float footZ = 0.0f;
};

// Decides whether a face may belong to the ring begun at start: both must have the same lowest z,
// and be either both vertical or equally inclined. A face with |nz| of 0.9 or more, within about
// 26 degrees of horizontal, never joins a ring.
bool compatible(const FaceFacts &start, const FaceFacts &other)
{
    if (std::fabs(static_cast<double>(other.footZ) - start.footZ) >= kTolerance)
        return false;
    const float a = std::fabs(start.normal.z);
    const float b = std::fabs(other.normal.z);
    if (a < kTolerance && b < kTolerance)
        return true;
    if (a < 0.9f && b < 0.9f)
        return std::fabs(static_cast<double>(inclinationToZ(start.normal.z)) -
                         inclinationToZ(other.normal.z)) < static_cast<double>(kTolerance);
    return false;
}

} // namespace

// Orders by x, then y, then z, moving on when a coordinate differs by no more than the tolerance.
// Two points for which neither is less count as the same point.
bool tolerantPointLess(const glm::vec3 &a, const glm::vec3 &b)
{
    if (std::fabs(a.x - b.x) > kTolerance)
        return a.x < b.x;
    if (std::fabs(a.y - b.y) > kTolerance)
        return a.y < b.y;
    return a.z < b.z - kTolerance;
}

// Puts the lesser end first, so that neighbouring faces which run along an edge in opposite
// directions yield the same segment.
EdgeSegment orderSegmentEnds(const EdgeSegment &segment)
{
    return tolerantPointLess(segment.b, segment.a) ? EdgeSegment{segment.b, segment.a} : segment;
}

bool segmentLess(const EdgeSegment &a, const EdgeSegment &b)
{
    const EdgeSegment x = orderSegmentEnds(a);
    const EdgeSegment y = orderSegmentEnds(b);
    if (tolerantPointLess(x.a, y.a))
        return true;
    if (tolerantPointLess(y.a, x.a))
        return false;
    return tolerantPointLess(x.b, y.b);
}

bool edgeKeyLess(const std::pair<unsigned, unsigned> &a, const std::pair<unsigned, unsigned> &b)
{
    return a < b;
}

// An edge used by a single triangle lies on the border. For triangles 0 1 2 and 0 2 3, edge 0-2 is
// counted twice and the other four remain. Counting goes by vertex index, so triangles within a
// face must share vertices for their common edge to cancel out.
std::vector<EdgeSegment> meshBoundaryEdges(const Mesh &face)
{
    std::vector<EdgeSegment> edges;
    if (!face.geometry)
        return edges;
    const std::vector<glm::vec3> &positions = face.geometry->position.values;
    const std::vector<std::uint32_t> &indices = face.geometry->indices.values;
    if (positions.empty() || indices.empty())
        return edges;
    std::map<std::pair<unsigned, unsigned>, int, decltype(&edgeKeyLess)> counts(&edgeKeyLess);
    const auto count = [&counts](unsigned i, unsigned j) {
        ++counts[{std::min(i, j), std::max(i, j)}];
    };
    for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
        const unsigned i0 = indices[t], i1 = indices[t + 1], i2 = indices[t + 2];
        if (i0 >= positions.size() || i1 >= positions.size() || i2 >= positions.size())
            continue;
        count(i0, i1);
        count(i1, i2);
        count(i2, i0);
    }
    // The map is sorted by index pair, which keeps the order of the edges, and so their later
    // numbering, repeatable.
    for (const auto &[key, n] : counts)
        if (n == 1)
            edges.push_back({positions[key.first], positions[key.second]});
    return edges;
}

// Reads the first three positions, not the indices, so these must span a triangle; points on one
// line have no normal to scale.
glm::vec3 firstTriangleNormal(const Mesh &face)
{
    if (!face.geometry || face.geometry->position.values.size() < 3)
        return glm::vec3(0.0f);
    const std::vector<glm::vec3> &p = face.geometry->position.values;
    const glm::vec3 n = glm::cross(p[1] - p[0], p[2] - p[0]);
    return n / glm::length(n);
}

float inclinationDegrees(const glm::vec3 &normal, const glm::vec3 &axis)
{
    // Both vectors must be of unit length, since the dot product is taken as a cosine.
    return 90.0f - std::acos(std::fabs(glm::dot(normal, axis))) * 180.0f / 3.1415926f;
}

// The passes depend on each other in this order. The edge lists are appended to, so the maps
// should come in empty.
void buildFaceTopology(const Mesh &model, FaceEdgeMap &faceEdges, EdgeFaceMap &edgeFaces,
                       FaceGroupMap &faceGroups)
{
    const int n = static_cast<int>(model.children.size());
    // Pass 1: each distinct edge gets the next identifier when first met.
    std::map<EdgeSegment, int, decltype(&segmentLess)> ids(&segmentLess);
    for (int j = 0; j < n; ++j) {
        const Mesh *face = model.children[std::size_t(j)];
        if (!isFace(face))
            continue;
        std::vector<int> &list = faceEdges[j];
        for (const EdgeSegment &segment : meshBoundaryEdges(*face)) {
            // An edge already known keeps its number, and that is how two faces come to share one.
            const auto [at, fresh] = ids.emplace(segment, static_cast<int>(ids.size()));
            (void)fresh;
            list.push_back(at->second);
        }
    }
    // Pass 2: the faces of each edge.
    for (int k = 0; k < n; ++k)
        for (const int e : faceEdges[k])
            edgeFaces[e].push_back(k);
    // Pass 3: walk a ring from each face.
    std::vector<FaceFacts> facts(std::size_t(std::max(n, 0)));
    // Worked out once per face because the walks compare them again and again. Other children keep
    // the defaults, which are not read.
    for (int k = 0; k < n; ++k)
        if (const Mesh *face = model.children[std::size_t(k)]; isFace(face))
            facts[std::size_t(k)] = {firstTriangleNormal(*face), minimumZ(*face)};
    for (int s = 0; s < n; ++s) {
        if (!isFace(model.children[std::size_t(s)])) {
            faceGroups[s] = {s};
            continue;
        }
        std::vector<int> group{s};
        int current = s;
        int previous = -1;
        for (int moves = 0;;) {
            // A set, so neighbours are tried from the lowest index and one reached over several
            // edges appears once. Each is compared with the start face rather than the current
            // one, so small differences cannot add up along the ring.
            std::set<int> candidates;
            for (const int e : faceEdges[current])
                for (const int c : edgeFaces[e])
                    if (c != current && isFace(model.children[std::size_t(c)]) &&
                        compatible(facts[std::size_t(s)], facts[std::size_t(c)]))
                        candidates.insert(c);
            // Stepping straight back is ruled out. With four walls 0 to 3 in a ring, the walk from
            // 0 goes 1, 2, 3 and then 0.
            auto next = std::find_if(candidates.begin(), candidates.end(),
                                     [previous](int c) { return c != previous; });
            // Two faces meeting along two edges (the halves of a hole wall) close a ring by
            // going back; two meeting along one edge are an open chain.
            if (next == candidates.end() && previous == s && candidates.count(s)) {
                int shared = 0;
                for (const int e : faceEdges[current]) {
                    const std::vector<int> &faces = edgeFaces[e];
                    shared += std::find(faces.begin(), faces.end(), s) != faces.end() ? 1 : 0;
                }
                if (shared >= 2)
                    next = candidates.find(s);
            }
            // A face with no fitting neighbour forms a group by itself. A chain that ends further
            // on leaves no entry for s, so a reader must allow for a missing key.
            if (next == candidates.end()) {
                if (current == s)
                    faceGroups[s] = {s};
                break;
            }
            group.push_back(*next);
            previous = current;
            current = *next;
            ++moves;
            if (current == s) {
                // The start face was added again on closing, so 0 1 2 3 0 becomes 0 1 2 3.
                std::sort(group.begin(), group.end());
                group.erase(std::unique(group.begin(), group.end()), group.end());
                faceGroups[s] = group;
                break;
            }
            // Also ends walks that circle without meeting the start again. The closing test comes
            // first, so a ring of exactly 20 faces is still found.
            if (moves >= kMaxRingMoves)
                break;
        }
    }
}

} // namespace facetopology
