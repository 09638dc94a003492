// Up-facing face detection of the area slicer: which faces and meshes rise above a region's
// bottom, inside it or across its border.

#include "AreaSlicer.h"

#include "internal/Log.h"
#include "internal/SlicerMeshes.h"

#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>
#include <unordered_set>

using slicer::FaceSelectionGuard;
using slicer::isFaceMesh;
using slicer::sceneToWork;
using slicer::selectFaces;
using slicer::vertexFaceId;
using slicer::workPositions;
namespace region = slicer::region;

namespace {

// A face whose area-weighted |n.z| stays at or below sin(1 degree) of its area is a wall.
constexpr double kSinOneDegree = 0.01745240643728351;

using IdSet = std::unordered_set<std::int32_t>;

// Both sums use cross products, whose length is twice the triangle's area, so the factor cancels
// in the comparison. With area 200 the limit is about 3.49: an up sum of 3 is a wall, one of 4 is
// not. A face whose triangles are all degenerate has area 0 and is never reported as more than a
// wall.
struct AreaSums
{
    double area = 0.0;
    double up = 0.0;
    bool notWall() const { return area > 0.0 && up > area * kSinOneDegree; }
};

// Area sums of the triangles whose three vertex faces are one of the given faces.
std::unordered_map<std::int32_t, AreaSums> faceAreaSums(const Mesh &target,
                                                        const std::vector<glm::vec3> &positions,
                                                        const IdSet &faces)
{
    std::unordered_map<std::int32_t, AreaSums> sums;
    const std::vector<std::uint32_t> &indices = target.geometry->indices.values;
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        const std::uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
        if (a >= positions.size() || b >= positions.size() || c >= positions.size())
            continue;
        const std::int32_t f = vertexFaceId(target, a);
        // A triangle whose corners carry different face ids belongs to no single face and is left
        // out. A face without any triangle of its own gets no entry at all, which callers must
        // check with find.
        if (f != vertexFaceId(target, b) || f != vertexFaceId(target, c) || faces.count(f) == 0)
            continue;
        const glm::vec3 n =
            glm::cross(positions[b] - positions[a], positions[c] - positions[a]);
        sums[f].area += glm::length(n);
        // The absolute value makes winding irrelevant: a face pointing down counts as much as one
        // pointing up.
        sums[f].up += std::fabs(n.z);
    }
    return sums;
}

// A missing target or an angle that could not be determined gives false, so in doubt the mesh
// stays a candidate for crossing.
bool perpendicularPlanes(const Mesh *target, const Mesh &mesh)
{
    if (!target)
        return false;
    const slicer::PlaneAngle angle = slicer::meshPlaneAngle(*target, mesh);
    return angle.valid && angle.degrees == 90.0f;
}

} // namespace

// Returns the contours lying inside the region box s and puts those that cut its border into
// crossing, which is cleared first. A target without selectable faces is handled by mesh boxes
// alone. Otherwise its faces are sorted into up and out lists, horizontal faces missed by the box
// tests are added, and the lists are projected by selecting those faces on the target. The other
// meshes follow last, so their contours come after the target's own.
std::vector<FlaggedContour> AreaSlicer::upFacingRegions(std::vector<Mesh *> meshes, Mesh *target,
                                                        std::vector<FlaggedContour> &crossing,
                                                        const Box3 &s, bool ignoreHoleFaces)
{
    crossing.clear();
    const float eps = region::kTolerance;

    if (!target || !isFaceMesh(target) || !target->geometry) {
        std::vector<Mesh *> inner, crossingMeshes;
        for (Mesh *mesh : meshes) {
            if (!mesh || mesh == target)
                continue;
            const Box3 b = workBox(mesh, true);
            if (!region::risesAboveBottom(b, s))
                continue;
            // Being inside is tested first, so the later exclusions, such as perpendicular planes,
            // apply just to meshes that are not strictly inside.
            if (region::strictlyInsideXY(b, s)) {
                inner.push_back(mesh);
                continue;
            }
            if (region::equalXY(b, s) || region::exactlyFlatAtTop(b, s) ||
                !risesAbove(mesh, s.min.z) || perpendicularPlanes(target, *mesh))
                continue;
            crossingMeshes.push_back(mesh);
        }
        Box3 crossingBox, innerBox;
        crossing = mergedOutlineContours(std::move(crossingMeshes), crossingBox);
        return outlineContours(std::move(inner), innerBox, false);
    }

    // The steps below overwrite the target's selection to choose what gets projected, so the guard
    // has to be in place before the first of them and live until every return.
    const FaceSelectionGuard restore(target);
    IdSet selected(target->selectedFaces.begin(), target->selectedFaces.end());
    // Face ids start at 1, and a picked face stands in when nothing is selected. The selected
    // faces are the region itself, so they are kept out of both lists from here on.
    if (selected.empty() && target->pickedFace >= 1)
        selected.insert(target->pickedFace);

    const Geometry &g = *target->geometry;
    const glm::mat4 toWork = sceneToWork(scene);
    const std::vector<glm::vec3> positions = workPositions(*target, toWork, true);
    int faceCount = target->faceCount;
    if (faceCount <= 0) {
        // Without a stored count the largest face id serves as one; it is the upper limit for the
        // ids classified below.
        for (float id : g.face_id.values)
            faceCount = std::max(faceCount, static_cast<int>(id));
    }

    // Each face's work box, as the target's box with that face alone selected: its vertices
    // plus whatever the children add. One pass instead of one per face.
    Box3 childrenBox;
    for (Mesh *child : target->children)
        childrenBox.unionWith(workBox(child, true));
    const bool perVertexIds = g.face_id.values.size() == positions.size();
    std::map<std::int32_t, Box3> faceBoxes;
    const auto addVertex = [&](std::uint32_t v) {
        if (v >= positions.size())
            return;
        const std::int32_t f = perVertexIds ? vertexFaceId(*target, v) : 0;
        faceBoxes[f].expandByPoint(positions[v]);
    };
    if (g.indices.values.empty()) {
        for (std::uint32_t v = 0; v < positions.size(); ++v)
            addVertex(v);
    } else {
        for (std::uint32_t v : g.indices.values)
            addVertex(v);
    }
    // Without one face id per vertex every face selection covers the whole mesh.
    const Box3 wholeBox = perVertexIds ? Box3() : faceBoxes[0];

    // Whether some triangle of face f alone lies wholly above the bottom; a mesh without face
    // ids tests its whole geometry for every face.
    IdSet risingFaces;
    bool wholeRises = false;
    if (g.face_id.values.empty()) {
        target->selectedFaces.clear();
        target->pickedFace = -1;
        wholeRises = risesAbove(target, s.min.z);
    } else {
        const std::vector<std::uint32_t> &indices = g.indices.values;
        for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
            const std::uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
            if (a >= positions.size() || b >= positions.size() || c >= positions.size())
                continue;
            const std::int32_t f = vertexFaceId(*target, a);
            // All three corners must be strictly above the bottom. With the bottom at 2, corners
            // at 2.1, 2.5 and 3 make the face rising, while corners at 2, 2.5 and 3 do not.
            if (f == vertexFaceId(*target, b) && f == vertexFaceId(*target, c) &&
                positions[a].z > s.min.z && positions[b].z > s.min.z && positions[c].z > s.min.z)
                risingFaces.insert(f);
        }
    }

    std::vector<std::int32_t> upList, upOutList;
    std::map<std::int32_t, Box3> boxMap;
    const auto classify = [&](std::int32_t o, Box3 f) {
        f.unionWith(childrenBox);
        if (f.isEmpty())
            return;
        // Stored before any of the rejections, because horizontal, above and boxCondition later
        // look up the boxes of faces that were turned down here.
        boxMap[o] = f;
        if (!region::risesAboveBottom(f, s))
            return;
        if (region::strictlyInsideXY(f, s)) {
            upList.push_back(o);
            return;
        }
        if (region::equalXY(f, s))
            return;
        if (region::isFlat(f)) {
            if (region::flatAtTop(f, s))
                return;
            // A flat face may touch the border and still count as up, as long as it lies more than
            // the tolerance above the bottom and within the widened box.
            if (f.min.z > s.min.z + eps && region::withinWidened(f, s)) {
                upList.push_back(o);
                return;
            }
        }
        const bool rises = g.face_id.values.empty() ? wholeRises : risingFaces.count(o) != 0;
        if (region::overlapsWidened(f, s) && rises)
            upOutList.push_back(o);
    };
    // Faces without a vertex have empty boxes and are skipped, so only faces that have one
    // are visited, in increasing order.
    if (perVertexIds) {
        for (const auto &entry : faceBoxes) {
            // The boxes are keyed by whatever ids the vertices carry, so 0 and ids beyond the
            // count have to be filtered out.
            if (entry.first >= 1 && entry.first <= faceCount && selected.count(entry.first) == 0)
                classify(entry.first, entry.second);
        }
    } else {
        for (std::int32_t o = 1; o <= faceCount; ++o) {
            if (selected.count(o) == 0)
                classify(o, wholeBox);
        }
    }

    const std::vector<WorkFace> faces = faceRecordSource(*target, toWork);
    std::unordered_map<std::int32_t, const WorkFace *> firstFace;
    // If an id occurs twice, emplace keeps the first record. The map points into faces, so that
    // vector must stay unchanged while the lambdas below are in use.
    for (const WorkFace &face : faces)
        firstFace.emplace(face.id, &face);
    const auto findBox = [&boxMap](std::int32_t f) -> const Box3 * {
        const auto it = boxMap.find(f);
        return it == boxMap.end() ? nullptr : &it->second;
    };
    // The face record decides first: a plane passes if its direction is within about 0.8 degrees
    // of z. Direction (0, 0.01, 1) gives 0.99995 and passes, (0, 0.02, 1) gives 0.9998 and does
    // not. The length limits also keep a zero direction, which facesFromRecords can produce, out
    // of the division. If the record does not settle it, a flat box is enough.
    const auto horizontal = [&](std::int32_t f) {
        const auto it = firstFace.find(f);
        if (it != firstFace.end()) {
            const WorkFace &face = *it->second;
            const float length = glm::length(face.direction);
            if (face.surfaceKind == 0 && length >= 1e-6f && length <= 1e6f &&
                std::fabs(face.direction.z) / length >= 0.9999f)
                return true;
        }
        const Box3 *box = findBox(f);
        return box && region::isFlat(*box);
    };
    // The box test accepts a face that merely reaches above the bottom, such as a wall standing on
    // it. That is why callers always pair this with horizontal.
    const auto above = [&](std::int32_t f) {
        const auto it = firstFace.find(f);
        if (it != firstFace.end()) {
            const WorkFace &face = *it->second;
            if (face.lowZ > s.min.z + eps ||
                (s.min.z + eps < face.referencePoint.z && std::fabs(face.highZ - face.lowZ) < eps))
                return true;
        }
        const Box3 *box = findBox(f);
        return box && (box->min.z > s.min.z + eps || box->max.z > s.min.z + eps);
    };
    const auto boxCondition = [&](std::int32_t f) {
        const Box3 *box = findBox(f);
        // A face without a box passes here, but it is dropped again when the faces to project are
        // chosen.
        return !box || (!region::flatAtTop(*box, s) && region::withinWidened(*box, s));
    };

    IdSet up(upList.begin(), upList.end());
    int supplemented = 0;
    // The count is fixed before the loop because the list grows inside it: just the neighbours of
    // the original up faces are examined, not the neighbours of those added.
    const std::size_t upAtStart = upList.size();
    for (std::size_t i = 0; i < upAtStart; ++i) {
        const std::int32_t u = upList[i];
        if (u < 1 || static_cast<std::size_t>(u) > target->faceAdjacency.size())
            continue;
        // Adjacency is stored from index 0 while ids start at 1, so the neighbours of face 3 are
        // in entry 2.
        for (std::int32_t v : target->faceAdjacency[static_cast<std::size_t>(u) - 1]) {
            if (v >= 1 && selected.count(v) == 0 && up.count(v) == 0 && horizontal(v) &&
                above(v) && boxCondition(v)) {
                upList.push_back(v);
                up.insert(v);
                ++supplemented;
            }
        }
    }
    std::vector<std::int32_t> stillOut;
    // Faces from the out list get a second chance to move up. Those already added as neighbours
    // are skipped, so no face ends up in both lists and is outlined twice.
    for (std::int32_t w : upOutList) {
        if (up.count(w) != 0)
            continue;
        if (horizontal(w) && above(w) && boxCondition(w)) {
            upList.push_back(w);
            up.insert(w);
            ++supplemented;
        } else {
            stillOut.push_back(w);
        }
    }
    qCInfo(lcSlicer).nospace() << "[UP FACE] supplemented_horizontal=" << supplemented;

    up = IdSet(upList.begin(), upList.end());
    const auto outSums = faceAreaSums(*target, positions, IdSet(stillOut.begin(), stillOut.end()));
    upOutList.clear();
    IdSet keptOut;
    for (std::int32_t w : stillOut) {
        const auto it = outSums.find(w);
        // Walls are dropped, since seen from above they have next to no area; so are faces without
        // a triangle of their own.
        if (up.count(w) == 0 && it != outSums.end() && it->second.notWall() &&
            keptOut.insert(w).second)
            upOutList.push_back(w);
    }
    qCInfo(lcSlicer).nospace() << "up_face_ids.size = " << upList.size();
    qCInfo(lcSlicer).nospace() << "up_out_face_ids.size = " << upOutList.size();

    if (!upOutList.empty()) {
        // The outline call reads the target's current selection, so the out faces must be
        // projected before the up faces are selected further down.
        selectFaces(*target, upOutList);
        Box3 box;
        crossing = mergedOutlineContours({target}, box);
    }

    std::vector<FlaggedContour> inner;
    if (!upList.empty()) {
        const auto upSums = faceAreaSums(*target, positions, up);
        std::vector<std::int32_t> project;
        for (std::int32_t u : upList) {
            const Box3 *box = findBox(u);
            const auto it = upSums.find(u);
            // A flat box is enough by itself; a sloped or curved face needs enough area seen from
            // above.
            if (box && (region::isFlat(*box) || (it != upSums.end() && it->second.notWall())))
                project.push_back(u);
        }
        if (project.empty())
            return {};
        qCInfo(lcSlicer).nospace() << "[UP FACE] project_face_ids.size=" << project.size()
                                   << " (horiz_only=" << (project.size() != upList.size() ? 1 : 0)
                                   << ")";
        selectFaces(*target, project);
        Box3 box;
        inner = outlineContours({target}, box, ignoreHoleFaces);
    }

    std::vector<Mesh *> innerMeshes, crossingMeshes;
    for (Mesh *mesh : meshes) {
        if (!mesh || mesh == target)
            continue;
        const Box3 b = workBox(mesh, true);
        if (b.isEmpty())
            continue;
        const bool ordinary = mesh->kind == MeshKind::Ordinary;
        const bool zOverlap = b.max.z >= s.min.z - eps && b.min.z <= s.max.z + eps;
        // An ordinary mesh stays a candidate if its z range merely meets that of the region, even
        // without rising above the bottom.
        if (!region::risesAboveBottom(b, s) && !(ordinary && zOverlap))
            continue;
        if (region::equalXY(b, s) || region::flatAtTop(b, s))
            continue;
        if (region::strictlyInsideXY(b, s)) {
            innerMeshes.push_back(mesh);
        } else if (region::overlapsWidened(b, s)) {
            // Across the border an ordinary mesh still counts as inner, while any other kind has
            // to rise above the bottom and not stand perpendicular to the target to count as
            // crossing.
            if (ordinary)
                innerMeshes.push_back(mesh);
            else if (risesAbove(mesh, s.min.z) && !perpendicularPlanes(target, *mesh))
                crossingMeshes.push_back(mesh);
        }
    }
    if (!crossingMeshes.empty()) {
        Box3 box;
        std::vector<FlaggedContour> more = mergedOutlineContours(std::move(crossingMeshes), box);
        // Appended, so the crossing contours already taken from the target's own faces are kept.
        crossing.insert(crossing.end(), more.begin(), more.end());
    }
    if (!innerMeshes.empty()) {
        Box3 box;
        std::vector<FlaggedContour> more =
            outlineContours(std::move(innerMeshes), box, ignoreHoleFaces);
        inner.insert(inner.end(), more.begin(), more.end());
    }
    return inner;
}
