// Face selection tests and triangle footprints of the area slicer.

#include "AreaSlicer.h"

#include "internal/SlicerMeshes.h"

#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <unordered_set>

using slicer::FaceSelection;
using slicer::isFaceMesh;
using slicer::isModelMesh;
using slicer::sceneToWork;
using slicer::vertexFaceId;
using slicer::workPositions;

namespace {

// Whole triangles of the index list whose corners all exist; f(a, b, c) for each.
template <typename F>
void forEachIndexedTriangle(const Geometry &g, F &&f)
{
    // The callback returns true to stop the walk and false to go on. Adding 2 to i, rather than
    // subtracting from the unsigned size, avoids wrapping on short lists and drops an incomplete
    // last triangle: with 7 indices the loop visits 0 and 3, and 6 fails since 8 is not below 7.
    const std::vector<std::uint32_t> &indices = g.indices.values;
    const std::size_t count = g.position.values.size();
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        const std::uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
        if (a < count && b < count && c < count) {
            if (f(a, b, c))
                return;
        }
    }
}

bool selectionIsVoid(const Mesh &mesh)
{
    return mesh.pickedFace == -1 && mesh.selectedFaces.empty();
}

// Walks the subtree and appends three consecutive points per triangle, while the box also takes in
// their z. A mesh that is no model mesh adds nothing itself, but its children are still visited.
void collectFootprint(Mesh *mesh, Box3 &box, const glm::mat4 &toWork, bool transform,
                      std::vector<glm::dvec2> &footprint)
{
    if (isModelMesh(mesh)) {
        const Geometry &g = *mesh->geometry;
        const std::vector<glm::vec3> positions = workPositions(*mesh, toWork, transform);
        // The filter applies only to a face mesh that has face ids and some selection; with
        // nothing selected the whole mesh counts.
        const bool filtered =
            isFaceMesh(mesh) && !g.face_id.values.empty() && !selectionIsVoid(*mesh);
        const FaceSelection selection(*mesh);
        forEachIndexedTriangle(g, [&](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
            if (filtered && !selection.containsTriangle(*mesh, a, b, c))
                return false;
            for (std::uint32_t v : {a, b, c}) {
                box.expandByPoint(positions[v]);
                footprint.emplace_back(positions[v].x, positions[v].y);
            }
            return false;
        });
    }
    for (Mesh *child : mesh->children)
        collectFootprint(child, box, toWork, transform, footprint);
}

bool allAbove(const glm::vec3 &a, const glm::vec3 &b, const glm::vec3 &c, float height)
{
    return a.z > height && b.z > height && c.z > height;
}

} // namespace

// Groups the triangles by face id and derives height range, mean direction and a flat or curved
// kind for each. The map keeps the ids sorted, so the records come out in ascending id order.
std::vector<WorkFace> AreaSlicer::facesFromTriangles(const Mesh &mesh, const glm::mat4 &toWork)
{
    if (!isFaceMesh(&mesh) || !mesh.geometry || mesh.geometry->face_id.values.empty())
        return {};
    struct Gathered
    {
        WorkFace face;
        glm::dvec3 normalSum{0.0};
        std::vector<glm::vec3> unitNormals;
        bool seen = false;
    };
    const std::vector<glm::vec3> positions = workPositions(mesh, toWork, true);
    std::map<std::int32_t, Gathered> byId;
    forEachIndexedTriangle(*mesh.geometry, [&](std::uint32_t a, std::uint32_t b,
                                                std::uint32_t c) {
        const std::int32_t id = vertexFaceId(mesh, a);
        // A triangle whose corners carry different ids belongs to no single face and is left out.
        if (id != vertexFaceId(mesh, b) || id != vertexFaceId(mesh, c))
            return false;
        Gathered &entry = byId[id];
        const glm::vec3 &p0 = positions[a], &p1 = positions[b], &p2 = positions[c];
        if (!entry.seen) {
            entry.seen = true;
            entry.face.id = id;
            entry.face.referencePoint = p0;
            // The inverted start range makes the first corner set both limits. The upper one needs
            // lowest(), since min() of a double is the smallest positive value and would hide
            // negative heights.
            entry.face.lowZ = std::numeric_limits<double>::max();
            entry.face.highZ = std::numeric_limits<double>::lowest();
        }
        for (const glm::vec3 *p : {&p0, &p1, &p2}) {
            entry.face.lowZ = std::min(entry.face.lowZ, static_cast<double>(p->z));
            entry.face.highZ = std::max(entry.face.highZ, static_cast<double>(p->z));
        }
        const glm::vec3 n = glm::cross(p1 - p0, p2 - p0);
        const float length = glm::length(n);
        if (length > 0.0f && std::isfinite(length)) {
            // The cross product is twice the triangle's area long, so the sum weights large
            // triangles more. The unit normals are kept apart for the flatness test, where size
            // must not matter. Degenerate triangles have no direction and affect only the height
            // range.
            entry.normalSum += glm::dvec3(n);
            entry.unitNormals.push_back(n / length);
        }
        return false;
    });
    std::vector<WorkFace> faces;
    faces.reserve(byId.size());
    for (auto &entry : byId) {
        WorkFace face = entry.second.face;
        const double length = glm::length(entry.second.normalSum);
        // When the normals cancel out completely, or the face had only degenerate triangles,
        // direction and kind keep their defaults.
        if (length > 0.0) {
            const glm::vec3 mean(entry.second.normalSum / length);
            face.direction = mean;
            // cos(0.5 degree): triangulated curved faces bend further than that between
            // neighbours, flat ones only by rounding.
            const bool plane = std::all_of(
                entry.second.unitNormals.begin(), entry.second.unitNormals.end(),
                [&mean](const glm::vec3 &n) { return glm::dot(n, mean) >= 0.99996f; });
            face.surfaceKind = plane ? 0u : 1u;
        }
        faces.push_back(face);
    }
    return faces;
}

std::vector<glm::dvec2> AreaSlicer::collectFootprintTriangles(Mesh *mesh, Box3 &box,
                                                              bool transform)
{
    std::vector<glm::dvec2> footprint;
    if (mesh)
        collectFootprint(mesh, box, sceneToWork(scene), transform, footprint);
    return footprint;
}

// True when a selected face with a positive id is recorded as a hole with a positive hole number.
// Without a picked or listed face it returns before the face records are fetched.
bool AreaSlicer::selectionHasHoleFace(Mesh *mesh)
{
    if (!mesh || !isFaceMesh(mesh) || (mesh->pickedFace <= 0 && mesh->selectedFaces.empty()))
        return false;
    const std::vector<WorkFace> faces = faceRecordSource(*mesh, sceneToWork(scene));
    const FaceSelection selection(*mesh);
    return std::any_of(faces.begin(), faces.end(), [&selection](const WorkFace &face) {
        return face.id > 0 && face.hole && face.holeNumber > 0 && selection.contains(face.id);
    });
}

// Looks for one triangle that lies wholly and strictly above the height, in the work frame. At
// height 5, corners at 6, 6 and 5 do not count, so a triangle that only crosses or touches the
// height is ignored. Children are not visited.
bool AreaSlicer::risesAbove(Mesh *mesh, float height)
{
    if (!isModelMesh(mesh))
        return false;
    const Geometry &g = *mesh->geometry;
    const glm::mat4 matrix = sceneToWork(scene) * mesh->worldMatrix;
    const auto work = [&matrix](const glm::vec3 &p) {
        return glm::vec3(matrix * glm::vec4(p, 1.0f));
    };
    // A face mesh with a selection tests its selected faces through the index list, also
    // when that list is empty.
    if (isFaceMesh(mesh) && !g.face_id.values.empty() && !g.position.values.empty()) {
        std::unordered_set<std::int32_t> ids(mesh->selectedFaces.begin(),
                                             mesh->selectedFaces.end());
        // The picked face is only a substitute for an empty selection list; when faces are listed
        // it is not added to them.
        if (ids.empty() && mesh->pickedFace > 0)
            ids.insert(mesh->pickedFace);
        if (!ids.empty()) {
            const std::vector<glm::vec3> &positions = g.position.values;
            bool found = false;
            forEachIndexedTriangle(g, [&](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
                // Each corner's id must be in the set, but the three ids may differ, unlike in
                // facesFromTriangles.
                if (ids.count(vertexFaceId(*mesh, a)) == 0 ||
                    ids.count(vertexFaceId(*mesh, b)) == 0 ||
                    ids.count(vertexFaceId(*mesh, c)) == 0)
                    return false;
                found = allAbove(work(positions[a]), work(positions[b]), work(positions[c]),
                                 height);
                return found;
            });
            // Returns even when nothing matched, so that unselected faces cannot decide the
            // answer.
            return found;
        }
    }
    // The whole geometry as drawn: through the index list, or the positions in threes.
    const std::vector<glm::vec3> &positions = g.position.values;
    if (g.indices.values.empty()) {
        for (std::size_t i = 0; i + 2 < positions.size(); i += 3) {
            if (allAbove(work(positions[i]), work(positions[i + 1]), work(positions[i + 2]),
                         height))
                return true;
        }
        return false;
    }
    bool found = false;
    forEachIndexedTriangle(g, [&](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        // Overwriting found for each triangle loses nothing, because the first true value ends the
        // walk.
        found = allAbove(work(positions[a]), work(positions[b]), work(positions[c]), height);
        return found;
    });
    return found;
}

// Sums the area-weighted normals of the selected triangles and tests how far the result leans from
// the horizontal. An empty selection, or a mesh without face ids or indices, gives false.
bool AreaSlicer::selectionIsVerticalWall(Mesh *mesh)
{
    if (!mesh || !isFaceMesh(mesh) || !mesh->geometry || selectionIsVoid(*mesh))
        return false;
    const Geometry &g = *mesh->geometry;
    if (g.face_id.values.empty() || g.indices.values.empty())
        return false;
    const std::vector<glm::vec3> positions = workPositions(*mesh, sceneToWork(scene), true);
    const FaceSelection selection(*mesh);
    glm::vec3 n(0.0f);
    forEachIndexedTriangle(g, [&](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        if (selection.containsTriangle(*mesh, a, b, c))
            n += glm::cross(positions[b] - positions[a], positions[c] - positions[a]);
        return false;
    });
    const double lengthSquared = glm::dot(glm::dvec3(n), glm::dvec3(n));
    // Below a length of 1e-6 the sum has no usable direction. The negated comparison also rejects
    // NaN, which a plain less-than test would let through.
    if (!(lengthSquared >= 1e-12))
        return false;
    // The ratio is the sine of the tilt, so the limit lies at about 5.7 degrees. A sum of (3, 0,
    // 0.2) gives 0.067 and passes, while (3, 0, 0.4) gives 0.13 and fails.
    return std::fabs(static_cast<double>(n.z)) / std::sqrt(lengthSquared) < 0.1;
}
