/*
 * Turns the triangles of a model's selected faces into closed outlines in world coordinates and
 * wraps each outline as a chamfer edge. Triangles are picked by face id, their corners merged by
 * world position, then linked as half-edges in which a side shared by two triangles has a twin.
 * The loop finder receives all of them as one group and gives back the border. The edge builder
 * repeats this per model and adds the segment list and the boxes to each loop.
 */
#include "ChamferEdgeLoops.h"

#include "PocketModels.h"

#include <geometry/FinitePoint.h>
#include <geometry/features/FaceChoice.h>
#include <platform/Job.h>
#include <toolpath/core/BoundaryLoops.h>

#include <glm/vec4.hpp>

#include <array>
#include <map>
#include <unordered_set>
#include <utility>

namespace cam {

namespace {

// One directed side of a triangle, running from corner `from` to the `from` of `next`. `twin`
// stays null when no kept triangle runs the same side in the opposite direction.
struct OutlineHalfEdge
{
    OutlineHalfEdge *next = nullptr;
    OutlineHalfEdge *twin = nullptr;
    std::uint32_t from = 0;
};

struct OutlineTriangle
{
    std::vector<OutlineHalfEdge *> halfEdges;
};

} // namespace

std::vector<std::vector<glm::vec3>> selectedFaceLoops(const ChamferFaceModel &model)
{
    const MeshData *g = model.data.get();
    const std::vector<std::int32_t> selected =
        features::selectedFaceIds(model.selectedFaces, model.pickedFace);
    // Face ids are read with the same vertex index as positions, so the two arrays must have equal
    // length.
    if (!g || selected.empty() || g->faceIds.size() != g->positions.size())
        return {};
    const std::unordered_set<std::int32_t> wanted(selected.begin(), selected.end());
    const auto &positions = g->positions;
    const auto &indices = g->indices;

    std::vector<glm::vec3> corners;
    std::map<std::array<float, 3>, std::uint32_t> cornerOf;
    auto cornerIndex = [&](std::uint32_t v) {
        const glm::vec3 p = glm::vec3(model.worldMatrix * glm::vec4(positions[v], 1.0f));
        // A new position takes the next free index: with four corners stored it gets 4 and is
        // pushed into that slot, while a repeated position returns the index it already has.
        const auto [it, fresh] =
            cornerOf.try_emplace({p.x, p.y, p.z}, static_cast<std::uint32_t>(corners.size()));
        if (fresh)
            corners.push_back(p);
        return it->second;
    };

    auto usable = [&](std::uint32_t v) {
        return v < positions.size() && geometry::isFinitePoint(positions[v]);
    };
    std::vector<std::array<std::uint32_t, 3>> triangles;
    // One or two indices left over at the end are ignored, and the first corner's face id decides
    // for the whole triangle.
    for (std::size_t k = 0; k + 2 < indices.size(); k += 3) {
        const std::uint32_t a = indices[k], b = indices[k + 1], c = indices[k + 2];
        // A corner that is not a number would also break the ordering of the corner map.
        if (!usable(a) || !usable(b) || !usable(c) ||
            !wanted.count(static_cast<std::int32_t>(g->faceIds[a])))
            continue;
        const std::array<std::uint32_t, 3> t{cornerIndex(a), cornerIndex(b), cornerIndex(c)};
        // Different vertices can merge into one corner; such a triangle has no area and would add
        // a side from a corner to itself.
        if (t[0] != t[1] && t[1] != t[2] && t[2] != t[0])
            triangles.push_back(t);
    }

    // Both vectors get their full size here because the links below are pointers into them, which
    // growth would invalidate.
    std::vector<OutlineHalfEdge> edges(triangles.size() * 3);
    std::vector<OutlineTriangle> faces(triangles.size());
    std::map<std::pair<std::uint32_t, std::uint32_t>, OutlineHalfEdge *> edgeOf;
    for (std::size_t t = 0; t < triangles.size(); ++t) {
        for (std::size_t c = 0; c < 3; ++c) {
            OutlineHalfEdge &e = edges[t * 3 + c];
            e.from = triangles[t][c];
            // The remainder closes the ring: triangle 1 owns slots 3, 4 and 5, linked 3 to 4 to 5
            // and back to 3.
            e.next = &edges[t * 3 + (c + 1) % 3];
            faces[t].halfEdges.push_back(&e);
            // Where two triangles run a side in the same direction, emplace keeps the first one,
            // so the later half-edge is not found as a twin.
            edgeOf.emplace(std::make_pair(triangles[t][c], triangles[t][(c + 1) % 3]), &e);
        }
    }
    // The reversed key finds the neighbour: side (2, 5) pairs with side (5, 2).
    for (const auto &[key, e] : edgeOf) {
        const auto twin = edgeOf.find({key.second, key.first});
        if (twin != edgeOf.end())
            e->twin = twin->second;
    }
    // A single group makes sides between two selected faces interior, so neighbouring faces are
    // outlined together.
    std::vector<OutlineTriangle *> group;
    for (OutlineTriangle &f : faces)
        group.push_back(&f);

    std::vector<std::vector<glm::vec3>> loops;
    for (const auto &loop : toolpath::boundaryLoops<OutlineTriangle>({group})) {
        if (loop.size() < 2)
            continue;
        std::vector<glm::vec3> points;
        for (const OutlineHalfEdge *e : loop)
            points.push_back(corners[e->from]);
        points.push_back(points.front());
        loops.push_back(std::move(points));
    }
    return loops;
}

std::vector<ChamferEdge> chamferEdgesOf(const std::vector<ChamferFaceModel> &models,
                                        JobContext *job)
{
    std::vector<ChamferEdge> edges;
    for (const ChamferFaceModel &model : models) {
        if (job)
            job->throwIfCancelled();
        if (!model.data)
            continue;
        const std::vector<std::vector<glm::vec3>> loops = selectedFaceLoops(model);
        if (loops.empty())
            continue;
        // The whole object: the mesh's own world box shrinks to a picked face.
        Box3 box;
        for (const glm::vec3 &p : model.data->positions)
            box.expandByPoint(glm::vec3(model.worldMatrix * glm::vec4(p, 1.0f)));
        for (const std::vector<glm::vec3> &loop : loops) {
            ChamferEdge edge;
            // A closed line drawing in the world: one position pair per segment.
            for (std::size_t i = 0; i + 1 < loop.size(); ++i) {
                // A loop A, B, C, A becomes the pairs AB, BC, CA, six positions in all.
                edge.loop.positions.push_back(loop[i]);
                edge.loop.positions.push_back(loop[i + 1]);
            }
            for (const glm::vec3 &p : edge.loop.positions)
                edge.loop.worldBox.expandByPoint(p);
            edge.loop.contourPositions = edge.loop.positions;
            edge.objectBox = box;
            edges.push_back(std::move(edge));
        }
    }
    return edges;
}

} // namespace cam
