/*
 * Answers geometric questions about the meshes of a pocket scene: boxes, top heights, footprint
 * triangles and face lists, mostly in the work frame, which is reached by toWork times a mesh's
 * world matrix. A face selection on the mesh narrows several of these answers to the selected
 * faces, with the selected list taking precedence over the single current face. Face lists come
 * from stored face records where the mesh has them and are otherwise rebuilt from its triangles.
 * The predicates at the end compare finished boxes, some exactly and some within kTolerance, so
 * the choice of predicate decides what happens to touching boxes.
 */
#include "PocketModels.h"

#include <geometry/features/UcsFaceRecords.h>

#include <glm/geometric.hpp>
#include <glm/matrix.hpp>
#include <glm/vec4.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_set>

namespace cam {

namespace {

// Whole triangles of the index list whose corners all exist; f(a, b, c) for each, until f
// answers true.
template <typename F>
void forEachIndexedTriangle(const MeshData &g, F &&f)
{
    const std::vector<std::uint32_t> &indices = g.indices;
    const std::size_t count = g.positions.size();
    // Testing i + 2 drops an incomplete tail: with 8 indices the triangles start at 0 and 3, and
    // the last two indices are ignored. An empty index list gives no calls at all, so a caller
    // that accepts unindexed geometry has to walk the positions itself.
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        const std::uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
        if (a < count && b < count && c < count) {
            if (f(a, b, c))
                return;
        }
    }
}

// Callers need this before filtering with FaceSelection: with neither a list nor a current face it
// would match no ordinary face id, and the whole mesh would drop out instead of counting as
// unfiltered.
bool selectionIsVoid(const PocketMesh &mesh)
{
    return mesh.pickedFace == -1 && mesh.selectedFaces.empty();
}

// Selected face ids: the list, else the current face; empty when nothing is selected.
std::unordered_set<int> faceSelectionSet(const PocketMesh &mesh)
{
    if (!mesh.selectedFaces.empty())
        return {mesh.selectedFaces.begin(), mesh.selectedFaces.end()};
    if (mesh.pickedFace != -1)
        return {mesh.pickedFace};
    return {};
}

// The comparison is strict for all three corners: with height 5, a triangle at z 5, 6 and 7 is not
// above.
bool allAbove(const glm::vec3 &a, const glm::vec3 &b, const glm::vec3 &c, float height)
{
    return a.z > height && b.z > height && c.z > height;
}

} // namespace

// A true answer guarantees that data is set, so callers dereference it without a further check.
// The kind is tested as bits, so either of the two kinds is enough even when other bits are set.
bool PocketScene::isModel(std::size_t i) const
{
    const PocketMesh *m = at(i);
    return m && (m->kind & (kOrdinaryMeshKind | kFaceMeshKind)) != 0 && m->data != nullptr;
}

bool PocketScene::isFace(std::size_t i) const
{
    const PocketMesh *m = at(i);
    return m && (m->kind & kFaceMeshKind) != 0;
}

// An unknown index gives an empty box. Markers are left out unless the root itself is one, because
// otherwise asking for a marker's own box would always come back empty.
Box3 PocketScene::worldBox(std::size_t i) const
{
    Box3 box;
    const PocketMesh *root = at(i);
    if (!root)
        return box;
    const bool includeMarkers = root->kind == kMarkerMeshKind;
    forEachInTree(i, [&](std::size_t, const PocketMesh &m) {
        if (!m.data || (!includeMarkers && m.kind == kMarkerMeshKind))
            return;
        const MeshData &g = *m.data;
        // Only the current face narrows this box; the selected list is not read here. The kind
        // must equal the face kind exactly, so a mesh carrying further bits contributes all its
        // positions.
        if (m.kind == kFaceMeshKind && m.pickedFace != -1 && !g.faceIds.empty()) {
            for (std::uint32_t index : g.indices) {
                if (index < g.faceIds.size() && index < g.positions.size() &&
                    static_cast<int>(g.faceIds[index]) == m.pickedFace)
                    box.expandByPoint(
                        glm::vec3(m.worldMatrix * glm::vec4(g.positions[index], 1.0f)));
            }
        } else {
            for (const glm::vec3 &p : g.positions)
                box.expandByPoint(glm::vec3(m.worldMatrix * glm::vec4(p, 1.0f)));
        }
    });
    return box;
}

// Returns the lowest float for an empty box, so such an object sorts below every real one.
float PocketScene::workTop(std::size_t i) const
{
    const Box3 box = worldBox(i);
    if (box.isEmpty())
        return -std::numeric_limits<float>::max();
    // Once toWork rotates the box, any of its eight corners can be the highest, so every mix of
    // minimum and maximum is tried. The result bounds the object's top from above and can exceed
    // it, since a corner of the box need not lie on the mesh.
    const glm::vec3 corners[2] = {box.min, box.max};
    float top = -std::numeric_limits<float>::max();
    for (const glm::vec3 &a : corners)
        for (const glm::vec3 &b : corners)
            for (const glm::vec3 &c : corners)
                top = std::max(top, (toWork * glm::vec4(a.x, b.y, c.z, 1.0f)).z);
    return top;
}

// With transform false the positions are used as stored, without the world matrix or toWork. The
// selection is applied corner by corner, so a selected vertex counts even if its triangle also has
// corners on other faces.
Box3 PocketScene::workBox(std::size_t i, bool transform) const
{
    Box3 box;
    forEachInTree(i, [&](std::size_t k, const PocketMesh &mesh) {
        if (!isModel(k))
            return;
        const MeshData &g = *mesh.data;
        const glm::mat4 matrix = toWork * mesh.worldMatrix;
        // The set stays empty, meaning no filter, unless there is exactly one face id per
        // position. That equality is also what keeps the faceIds read in add within bounds.
        const std::unordered_set<int> selection =
            (mesh.kind & kFaceMeshKind) && g.faceIds.size() == g.positions.size()
                ? faceSelectionSet(mesh)
                : std::unordered_set<int>{};
        // An index past the positions is skipped rather than reported, so a damaged index list
        // still gives a box of its usable corners.
        const auto add = [&](std::size_t v) {
            if (v >= g.positions.size())
                return;
            if (!selection.empty() && selection.count(static_cast<int>(g.faceIds[v])) == 0)
                return;
            box.expandByPoint(transform ? glm::vec3(matrix * glm::vec4(g.positions[v], 1.0f))
                                        : g.positions[v]);
        };
        // An unindexed geometry draws its positions in order.
        if (g.indices.empty()) {
            for (std::size_t v = 0; v < g.positions.size(); ++v)
                add(v);
        } else {
            for (std::uint32_t v : g.indices)
                add(v);
        }
    });
    return box;
}

// The index must be valid and the mesh must have data, since neither is checked here. All
// positions are returned in their stored order, whatever is selected, so the mesh's index list and
// face ids still apply to the result.
std::vector<glm::vec3> PocketScene::workPositions(std::size_t i, bool transform) const
{
    const PocketMesh &mesh = meshes[i];
    std::vector<glm::vec3> positions = mesh.data->positions;
    if (transform) {
        const glm::mat4 matrix = toWork * mesh.worldMatrix;
        for (glm::vec3 &p : positions)
            p = glm::vec3(matrix * glm::vec4(p, 1.0f));
    }
    return positions;
}

// Each triangle adds three consecutive points to the result, with z dropped. The box is only
// expanded and not cleared first, so a caller can gather several objects into one box, and it
// keeps the heights the flat points lose.
std::vector<glm::dvec2> PocketScene::footprintTriangles(std::size_t i, Box3 &box,
                                                         bool transform) const
{
    std::vector<glm::dvec2> footprint;
    forEachInTree(i, [&](std::size_t k, const PocketMesh &mesh) {
        if (!isModel(k))
            return;
        const MeshData &g = *mesh.data;
        const std::vector<glm::vec3> positions = workPositions(k, transform);
        const bool filtered = isFace(k) && !g.faceIds.empty() && !selectionIsVoid(mesh);
        const FaceSelection selection(mesh);
        // A triangle is kept only when all three corners carry selected ids, so one that straddles
        // the edge of the selection is left out. The callback answers false throughout because a
        // true would end the walk early.
        forEachIndexedTriangle(g, [&](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
            if (filtered && !selection.containsTriangle(g, a, b, c))
                return false;
            for (std::uint32_t v : {a, b, c}) {
                box.expandByPoint(positions[v]);
                footprint.emplace_back(positions[v].x, positions[v].y);
            }
            return false;
        });
    });
    return footprint;
}

// Without a list, a current face of 0 or below counts as no selection. A face must have both the
// hole mark and a positive hole number, so the -1 that faces() gives to other faces cannot match.
bool PocketScene::selectionHasHoleFace(std::size_t i) const
{
    const PocketMesh *mesh = at(i);
    if (!mesh || !isFace(i) || (mesh->pickedFace <= 0 && mesh->selectedFaces.empty()))
        return false;
    const std::vector<WorkFace> found = faces(i);
    const FaceSelection selection(*mesh);
    return std::any_of(found.begin(), found.end(), [&selection](const WorkFace &face) {
        return face.id > 0 && face.hole && face.holeNumber > 0 && selection.contains(face.id);
    });
}

// One triangle lying wholly above the height is enough, and the walk ends at the first. Only the
// mesh itself is tested, not its children.
bool PocketScene::risesAbove(std::size_t i, float height) const
{
    if (!isModel(i))
        return false;
    const PocketMesh &mesh = meshes[i];
    const MeshData &g = *mesh.data;
    const glm::mat4 matrix = toWork * mesh.worldMatrix;
    const auto work = [&matrix](const glm::vec3 &p) {
        return glm::vec3(matrix * glm::vec4(p, 1.0f));
    };
    const std::vector<glm::vec3> &positions = g.positions;
    // A face mesh with a selection tests its selected faces through the index list, also
    // when that list is empty.
    if (isFace(i) && !g.faceIds.empty() && !positions.empty()) {
        std::unordered_set<std::int32_t> ids(mesh.selectedFaces.begin(),
                                             mesh.selectedFaces.end());
        if (ids.empty() && mesh.pickedFace > 0)
            ids.insert(mesh.pickedFace);
        if (!ids.empty()) {
            bool found = false;
            forEachIndexedTriangle(g, [&](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
                if (ids.count(vertexFaceId(g, a)) == 0 || ids.count(vertexFaceId(g, b)) == 0 ||
                    ids.count(vertexFaceId(g, c)) == 0)
                    return false;
                // The walk stops as soon as this is true, so a triangle skipped later cannot hide
                // a hit, and the last value held is the answer.
                found = allAbove(work(positions[a]), work(positions[b]), work(positions[c]),
                                 height);
                return found;
            });
            return found;
        }
    }
    // The whole geometry as drawn: through the index list, or the positions in threes.
    if (g.indices.empty()) {
        for (std::size_t k = 0; k + 2 < positions.size(); k += 3) {
            if (allAbove(work(positions[k]), work(positions[k + 1]), work(positions[k + 2]),
                         height))
                return true;
        }
        return false;
    }
    bool found = false;
    forEachIndexedTriangle(g, [&](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        found = allAbove(work(positions[a]), work(positions[b]), work(positions[c]), height);
        return found;
    });
    return found;
}

// Groups the triangles by face id and derives each face's height range, mean direction and
// flatness from them. The map keeps the ids in ascending order, which is also the order of the
// result.
std::vector<WorkFace> PocketScene::facesFromTriangles(std::size_t i) const
{
    const PocketMesh *mesh = at(i);
    if (!mesh || !isFace(i) || !mesh->data || mesh->data->faceIds.empty())
        return {};
    const MeshData &g = *mesh->data;
    struct Gathered
    {
        WorkFace face;
        glm::dvec3 normalSum{0.0};
        std::vector<glm::vec3> unitNormals;
        bool seen = false;
    };
    const std::vector<glm::vec3> positions = workPositions(i, true);
    std::map<std::int32_t, Gathered> byId;
    forEachIndexedTriangle(g, [&](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        // Corners without an id read as 0, so triangles lacking ids gather under face 0. A
        // triangle with mixed ids belongs to no single face and is dropped.
        const std::int32_t id = vertexFaceId(g, a);
        if (id != vertexFaceId(g, b) || id != vertexFaceId(g, c))
            return false;
        Gathered &entry = byId[id];
        const glm::vec3 &p0 = positions[a], &p1 = positions[b], &p2 = positions[c];
        if (!entry.seen) {
            entry.seen = true;
            entry.face.id = id;
            entry.face.referencePoint = p0;
            entry.face.lowZ = std::numeric_limits<double>::max();
            entry.face.highZ = std::numeric_limits<double>::lowest();
        }
        for (const glm::vec3 *p : {&p0, &p1, &p2}) {
            entry.face.lowZ = std::min(entry.face.lowZ, static_cast<double>(p->z));
            entry.face.highZ = std::max(entry.face.highZ, static_cast<double>(p->z));
        }
        // The cross product is as long as twice the triangle's area, so summing it unnormalised
        // weights the mean direction by area: legs of 2 and 3 at a right angle add a vector of
        // length 6. Degenerate triangles have no usable normal and are left out, though their
        // corners still count for the height range.
        const glm::vec3 n = glm::cross(p1 - p0, p2 - p0);
        const float length = glm::length(n);
        if (length > 0.0f && std::isfinite(length)) {
            entry.normalSum += glm::dvec3(n);
            entry.unitNormals.push_back(n / length);
        }
        return false;
    });
    std::vector<WorkFace> found;
    found.reserve(byId.size());
    for (auto &entry : byId) {
        WorkFace face = entry.second.face;
        const double length = glm::length(entry.second.normalSum);
        // The sum can be zero when a face closes on itself and its normals cancel, or when its
        // triangles are all degenerate. Direction and surface kind then keep their defaults.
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
        found.push_back(face);
    }
    return found;
}

// Stored records are used only for a mesh of exactly the face kind that has both records and
// adjacency; otherwise the triangles are grouped instead.
std::vector<WorkFace> PocketScene::faces(std::size_t i) const
{
    const PocketMesh *mesh = at(i);
    if (!mesh || mesh->kind != kFaceMeshKind || !mesh->data || mesh->data->faceRecords.empty() ||
        mesh->data->faceAdjacency.empty())
        return facesFromTriangles(i);
    const MeshData &g = *mesh->data;
    features::UcsTransform t;
    t.modelToUcs = toWork * mesh->worldMatrix;
    t.ucsToModel = glm::inverse(t.modelToUcs);
    // The work frame's z is carried back into model coordinates; w = 0 makes it a direction, so
    // the translation has no effect on it.
    t.toolAxis = features::normalizeOr(glm::vec3(t.ucsToModel * glm::vec4(0, 0, 1, 0)),
                                       glm::vec3(0.0f, 0.0f, 1.0f));
    // Holes along the work frame's z, as the tool meets them.
    const std::vector<FaceRecord> work =
        features::userFaceRecords(t, g.faceRecords, g.faceAdjacency, g.positions, g.faceIds);
    std::vector<WorkFace> found;
    found.reserve(work.size());
    for (const FaceRecord &r : work) {
        // A face without triangles has nothing to offer the pocket.
        if (r.faceId <= 0 || !r.boxValid)
            continue;
        WorkFace f;
        f.id = r.faceId;
        f.surfaceKind = r.surfaceKind == SurfaceKind::Plane ? 0u : 1u;
        f.direction = features::normalizeOr(r.axis, glm::vec3(0.0f));
        f.referencePoint = r.centroid;
        f.lowZ = r.zMin;
        f.highZ = r.zMax;
        f.hole = r.isHoleFace;
        f.holeNumber = r.isHoleFace ? r.holeGroup : -1;
        found.push_back(f);
    }
    return found;
}

// The last id becomes the current face: {4, 9} sets it to 9. An empty list clears both, leaving
// -1, which selectionIsVoid recognises. The index is not checked.
void PocketScene::selectFaces(std::size_t i, const std::vector<std::int32_t> &faceIds)
{
    PocketMesh &mesh = meshes[i];
    mesh.selectedFaces.assign(faceIds.begin(), faceIds.end());
    mesh.pickedFace = faceIds.empty() ? -1 : faceIds.back();
}

std::int32_t vertexFaceId(const MeshData &data, std::uint32_t vertex)
{
    return vertex < data.faceIds.size() ? static_cast<std::int32_t>(data.faceIds[vertex]) : 0;
}

// The ids are copied and sorted because contains() searches them by bisection. The object is a
// snapshot, so later changes to the mesh's selection do not reach it.
FaceSelection::FaceSelection(const PocketMesh &mesh)
    : ids(mesh.selectedFaces.begin(), mesh.selectedFaces.end()),
      useList(!mesh.selectedFaces.empty()), current(mesh.pickedFace)
{
    std::sort(ids.begin(), ids.end());
}

bool FaceSelection::contains(std::int32_t faceId) const
{
    return useList ? std::binary_search(ids.begin(), ids.end(), faceId) : faceId == current;
}

bool FaceSelection::containsTriangle(const MeshData &data, std::uint32_t a, std::uint32_t b,
                                     std::uint32_t c) const
{
    return contains(vertexFaceId(data, a)) && contains(vertexFaceId(data, b)) &&
           contains(vertexFaceId(data, c));
}

// Saves the selection so that code can change it for a while and have it put back at scope end,
// also when an exception leaves the scope. The scene is held by reference and must outlive the
// guard.
FaceSelectionGuard::FaceSelectionGuard(PocketScene &s, std::size_t mesh)
    : scene(s), target(mesh),
      savedList(s.at(mesh) ? s.at(mesh)->selectedFaces : std::vector<int>{}),
      savedCurrent(s.at(mesh) ? s.at(mesh)->pickedFace : -1)
{
}

FaceSelectionGuard::~FaceSelectionGuard()
{
    // The mesh is looked up again by index instead of through a kept pointer, so the restore still
    // works if the scene's storage moved in between.
    if (PocketMesh *mesh = scene.at(target)) {
        mesh->selectedFaces = savedList;
        mesh->pickedFace = savedCurrent;
    }
}

namespace {

struct PlaneFit
{
    glm::vec3 normal{0.0f};
    bool planar = false;
};

// Takes the normal from the first three drawn corners, in the mesh's own coordinates. The normal
// may be set while planar is false, so callers must test planar first.
PlaneFit fitPlane(const PocketMesh &mesh)
{
    PlaneFit fit;
    if (!mesh.data)
        return fit;
    const std::vector<glm::vec3> &positions = mesh.data->positions;
    const std::vector<std::uint32_t> &indices = mesh.data->indices;
    std::vector<std::uint32_t> order;
    if (indices.empty()) {
        order.resize(positions.size());
        for (std::uint32_t i = 0; i < order.size(); ++i)
            order[i] = i;
    } else {
        order = indices;
    }
    if (order.size() < 3)
        return fit;
    // Every index is checked before any position is read; a single bad one makes the mesh count as
    // not planar.
    for (std::uint32_t v : order) {
        if (v >= positions.size())
            return fit;
    }
    const glm::vec3 p0 = positions[order[0]];
    const glm::vec3 n = glm::cross(positions[order[1]] - p0, positions[order[2]] - p0);
    const float length = glm::length(n);
    // Written as a negation so that a NaN length is refused too. A degenerate first triangle
    // therefore ends the fit, even if later triangles would give a normal.
    if (!(length > 0.0f) || !std::isfinite(length))
        return fit;
    fit.normal = n / length;
    for (std::size_t i = 3; i < order.size(); ++i) {
        if (glm::dot(positions[order[i]] - p0, fit.normal) > 0.001f)
            return fit;
    }
    fit.planar = true;
    return fit;
}

} // namespace

// The angle runs from 0 to 180 degrees and depends on winding: parallel planes facing opposite
// ways give 180, not 0. World matrices are not applied, so a rotation held only there does not
// show.
PlaneAngle meshPlaneAngle(const PocketMesh &a, const PocketMesh &b)
{
    const PlaneFit fa = fitPlane(a);
    const PlaneFit fb = fitPlane(b);
    PlaneAngle angle;
    if (!fa.planar || !fb.planar)
        return angle;
    // Rounding can push the dot product of two unit vectors slightly past 1, where acos would
    // return NaN.
    const float cosine = std::clamp(glm::dot(fa.normal, fb.normal), -1.0f, 1.0f);
    angle.degrees = std::acos(cosine) * 57.29578f;
    angle.valid = true;
    return angle;
}

namespace region {

// Exact comparison on all four sides: a box sharing even one edge with s is not inside.
bool strictlyInsideXY(const Box3 &b, const Box3 &s)
{
    return b.min.x > s.min.x && b.min.y > s.min.y && b.max.x < s.max.x && b.max.y < s.max.y;
}

// A box starting at or above the bottom of s counts with any height above it, while one starting
// below must clear that bottom by more than kTolerance. With the bottom at 0, a flat box at 0 does
// not rise.
bool risesAboveBottom(const Box3 &b, const Box3 &s)
{
    return (b.min.z >= s.min.z && b.max.z > s.min.z) || b.max.z > s.min.z + kTolerance;
}

bool equalXY(const Box3 &b, const Box3 &s)
{
    if (b.min.x == s.min.x && b.min.y == s.min.y && b.max.x == s.max.x && b.max.y == s.max.y)
        return true;
    return std::fabs(b.min.x - s.min.x) < kTolerance && std::fabs(b.min.y - s.min.y) < kTolerance &&
           std::fabs(b.max.x - s.max.x) < kTolerance && std::fabs(b.max.y - s.max.y) < kTolerance;
}

// Touching sides pass here, unlike in strictlyInsideXY: an x range of 0 to 10 lies within another
// of 0 to 10.
bool withinWidened(const Box3 &b, const Box3 &s)
{
    return b.min.x >= s.min.x - kTolerance && b.min.y >= s.min.y - kTolerance &&
           b.max.x <= s.max.x + kTolerance && b.max.y <= s.max.y + kTolerance;
}

// Looks for a gap wider than kTolerance on either axis; one such gap separates the boxes. Boxes
// that merely touch therefore overlap.
bool overlapsWidened(const Box3 &b, const Box3 &s)
{
    return !(s.min.x - kTolerance > b.max.x || b.min.x > s.max.x + kTolerance ||
             s.min.y - kTolerance > b.max.y || b.min.y > s.max.y + kTolerance);
}

bool isFlat(const Box3 &b)
{
    return std::fabs(b.max.z - b.min.z) < kTolerance;
}

// Only heights are compared, so the box may lie anywhere in XY relative to s.
bool flatAtTop(const Box3 &b, const Box3 &s)
{
    return isFlat(b) && std::fabs(b.min.z - s.max.z) < kTolerance;
}

// No tolerance at all: a height difference from rounding alone already fails this test, though
// flatAtTop may still accept it.
bool exactlyFlatAtTop(const Box3 &b, const Box3 &s)
{
    return b.min.z == b.max.z && b.max.z == s.max.z;
}

} // namespace region

} // namespace cam
