/*
 * Builds the outline rings of a pocket region and sorts the shapes around it into raised areas
 * inside the region and shapes that cross its edge. The four public ring builders at the end each
 * fill in a Plan and hand it to buildRings, which unions the target meshes' work-frame footprints
 * into outlines, collects regions from the other meshes or faces, and splits the result between
 * drawn rings and the caller's contour list. Footprints come from the scene and follow its current
 * face selection, so the code that narrows a selection does so just before asking for an outline
 * and restores it on leaving. The polygon unions run through runStoppable with the shared job.
 * Building rings also records the region's bottom and, depending on the plan, its top and flatness
 * in members.
 */
#include "PocketSections.h"

#include <geometry/ClipperHelper.h>
#include <geometry/ContourRebuild.h>
#include <platform/StoppableWork.h>

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace cam {

namespace {

// Rings of this area (mm²) or less are slivers of the union, not raised areas.
constexpr float kMinMergedArea = 0.005f;
// A face whose area-weighted |n.z| stays at or below sin(1 degree) of its area is a wall.
constexpr double kSinOneDegree = 0.01745240643728351;

using IdSet = std::unordered_set<std::int32_t>;

// Accumulates a face's size and how much of it shows in plan view. Both sums use raw cross
// products, which are twice the triangle areas; the factor cancels because only their ratio is
// tested. With area 100, up must exceed about 1.745 for the face not to count as a wall, and a
// face with no area fails as well.
struct AreaSums
{
    double area = 0.0;
    double up = 0.0;
    bool notWall() const { return area > 0.0 && up > area * kSinOneDegree; }
};

// Area sums of the triangles whose three vertex faces are one of the given faces.
std::unordered_map<std::int32_t, AreaSums> faceAreaSums(const MeshData &g,
                                                        const std::vector<glm::vec3> &positions,
                                                        const IdSet &faces)
{
    std::unordered_map<std::int32_t, AreaSums> sums;
    const std::vector<std::uint32_t> &indices = g.indices;
    // The i + 2 bound ignores an incomplete triple at the end of the index list, and triangles
    // that point past the positions are skipped.
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        const std::uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
        if (a >= positions.size() || b >= positions.size() || c >= positions.size())
            continue;
        const std::int32_t f = vertexFaceId(g, a);
        if (f != vertexFaceId(g, b) || f != vertexFaceId(g, c) || faces.count(f) == 0)
            continue;
        const glm::vec3 n = glm::cross(positions[b] - positions[a], positions[c] - positions[a]);
        sums[f].area += glm::length(n);
        // The absolute value makes downward triangles count like upward ones, so the winding does
        // not matter and opposite normals within one face do not cancel out.
        sums[f].up += std::fabs(n.z);
    }
    return sums;
}

// True only when both meshes yield a valid plane and the angle is exactly 90 degrees, with no
// tolerance. A missing mesh gives false, so callers that use this to discard crossing meshes keep
// the mesh in that case.
bool perpendicularPlanes(const PocketScene &scene, std::size_t target, std::size_t mesh)
{
    const PocketMesh *t = scene.at(target);
    const PocketMesh *m = scene.at(mesh);
    if (!t || !m)
        return false;
    const PlaneAngle angle = meshPlaneAngle(*t, *m);
    return angle.valid && angle.degrees == 90.0f;
}

// The outline is the first argument of the relation and the contour the second, so swapping them
// would reverse the test. Relations other than SecondInside, such as an overlap, count as not
// inside.
bool insideOutline(const FlaggedContour &outline, const FlaggedContour &contour)
{
    const Utility::ClipperHelper helper;
    return helper.polylineRelation(outline.points, contour.points) ==
           Utility::PathRelation::SecondInside;
}

} // namespace

// Compares the first and last stored positions. Rings made by sectionLinePositions pass, because
// their last segment ends on the first point; an empty ring is not closed.
bool SectionRing::closed() const
{
    return !positions.empty() && glm::length(positions.front() - positions.back()) <= 0.001f;
}

// Writes two positions per edge, as separate line segments, and not one per corner. The modulo
// joins the last point back to the first, so a ring of 4 points gives 8 positions and the input
// need not repeat its start. An empty ring gives an empty list.
std::vector<glm::vec3> sectionLinePositions(const std::vector<glm::dvec2> &ring, float z)
{
    std::vector<glm::vec3> lines;
    lines.reserve(ring.size() * 2);
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const glm::dvec2 &a = ring[i];
        const glm::dvec2 &b = ring[(i + 1) % ring.size()];
        lines.emplace_back(static_cast<float>(a.x), static_cast<float>(a.y), z);
        lines.emplace_back(static_cast<float>(b.x), static_cast<float>(b.y), z);
    }
    return lines;
}

// The box is grown from the converted float positions, so it matches what is stored and is flat at
// z.
SectionRing sectionRing(const std::vector<glm::dvec2> &ring, float z)
{
    SectionRing made;
    made.positions = sectionLinePositions(ring, z);
    for (const glm::vec3 &p : made.positions)
        made.box.expandByPoint(p);
    return made;
}

// Collects the raw rings before any union. The boxes list is cleared and then receives one entry
// per mesh in the order of meshes, even when a mesh has an empty footprint. Setting
// ignoreHoleFaces turns the hull off, so the triangles themselves are used and openings between
// them remain.
Polylines PocketSections::outlineRings(const MeshIndices &meshes, bool ignoreHoleFaces,
                                       std::vector<Box3> &boxes) const
{
    Polylines rings;
    boxes.clear();
    for (std::size_t mesh : meshes) {
        Box3 own;
        // A mesh with a selected hole face gives the hull of its footprint, so the hole is cut
        // as one pocket. Only that mesh: a hull over every mesh would cover the others' notches.
        const std::vector<glm::dvec2> footprint = scene.footprintTriangles(mesh, own, true);
        if (!ignoreHoleFaces && scene.selectionHasHoleFace(mesh)) {
            if (!footprint.empty())
                rings.push_back(convexHullOfPoints(footprint));
        } else {
            Polylines triangles = groupTriangles(footprint);
            rings.insert(rings.end(), std::make_move_iterator(triangles.begin()),
                         std::make_move_iterator(triangles.end()));
        }
        boxes.push_back(own);
    }
    return rings;
}

// Grows box by the meshes' footprint boxes without resetting it, so a caller that wants the extent
// of these meshes alone must pass an empty box. The rings are moved into the job's closure and are
// not available here afterwards.
std::vector<FlaggedContour> PocketSections::outlineContours(const MeshIndices &meshes, Box3 &box,
                                                            bool ignoreHoleFaces) const
{
    std::vector<Box3> boxes;
    Polylines rings = outlineRings(meshes, ignoreHoleFaces, boxes);
    for (const Box3 &own : boxes)
        box.unionWith(own);
    return runStoppable(job, "pocket outline union", [rings = std::move(rings)] {
        return ringsToOutlineContours(rings, false, true);
    });
}

// Reports the z range of the footprints along with their union. Since bottom starts at 0 it ends
// at 0 or lower: boxes spanning -8 to -2 and -5 to 3 give bottom -8 and top 3, while a single box
// from 2 to 6 gives bottom 0. Without meshes the results stay 0 and -1e13.
std::vector<FlaggedContour> PocketSections::outlineContoursWithHeights(const MeshIndices &meshes,
                                                                       float &bottom,
                                                                       float &top) const
{
    bottom = 0.0f;
    top = -1e13f;
    std::vector<Box3> boxes;
    Polylines rings = outlineRings(meshes, false, boxes);
    for (const Box3 &own : boxes) {
        bottom = std::min(bottom, own.min.z);
        top = std::max(top, own.max.z);
    }
    return runStoppable(job, "pocket section union", [rings = std::move(rings)] {
        return ringsToOutlineContours(rings, false, false);
    });
}

// Unlike outlineContours, this pools the triangles of all the meshes, applies no hull for hole
// faces, drops slivers and returns the contours largest first. As there, box is only grown.
std::vector<FlaggedContour> PocketSections::mergedOutlineContours(const MeshIndices &meshes,
                                                                  Box3 &box) const
{
    std::vector<glm::dvec2> footprint;
    for (std::size_t mesh : meshes) {
        Box3 own;
        const std::vector<glm::dvec2> part = scene.footprintTriangles(mesh, own, true);
        box.unionWith(own);
        footprint.insert(footprint.end(), part.begin(), part.end());
    }
    const Polylines triangles = groupTriangles(footprint);
    // Nothing to project means no union job is started; box has already been grown by then.
    if (triangles.empty())
        return {};
    const Polylines united = runStoppable(job, "pocket footprint union", [triangles] {
        const Utility::ClipperHelper helper;
        return helper.unionRegions(triangles, static_cast<int>(triangles.size()));
    });
    std::vector<FlaggedContour> contours;
    for (const Polyline &ring : united) {
        if (ring.empty())
            continue;
        // Each united ring is converted on its own, so its area can be tested separately from the
        // others.
        FlaggedContour contour = contoursFromPolylines({ring}, false).front();
        if (contourArea(contour) > kMinMergedArea)
            contours.push_back(std::move(contour));
    }
    sortLargestFirst(contours);
    return contours;
}

// Keeps the meshes that start at or above the region's bottom, reach above it and lie strictly
// inside in XY. With the bottom at -10, a mesh from -10 to -5 passes the height test, one from -12
// to -5 fails because it starts lower, and a flat one at -10 fails because it does not rise.
std::vector<FlaggedContour> PocketSections::innerMeshOutlines(const MeshIndices &meshes,
                                                              const Box3 &regionBox) const
{
    MeshIndices kept;
    for (std::size_t mesh : meshes) {
        const Box3 b = scene.workBox(mesh, true);
        if (regionBox.min.z <= b.min.z && regionBox.min.z < b.max.z &&
            region::strictlyInsideXY(b, regionBox))
            kept.push_back(mesh);
    }
    Box3 box;
    return outlineContours(kept, box, false);
}

// Sorts each mesh that is not excluded by its work box. Those strictly inside form the returned
// outlines; the others count as crossing unless they share the region's XY extent, lie flat
// exactly at its top, or have no triangle wholly above its bottom. The content of crossing is
// replaced, not extended.
std::vector<FlaggedContour>
PocketSections::innerAndCrossingOutlines(const MeshIndices &meshes, const MeshIndices &excluded,
                                         std::vector<FlaggedContour> &crossing,
                                         const Box3 &regionBox) const
{
    MeshIndices inner;
    MeshIndices crossingMeshes;
    for (std::size_t mesh : meshes) {
        if (std::find(excluded.begin(), excluded.end(), mesh) != excluded.end())
            continue;
        const Box3 b = scene.workBox(mesh, true);
        if (!region::risesAboveBottom(b, regionBox))
            continue;
        if (region::strictlyInsideXY(b, regionBox))
            inner.push_back(mesh);
        else if (!region::equalXY(b, regionBox) && !region::exactlyFlatAtTop(b, regionBox) &&
                 scene.risesAbove(mesh, regionBox.min.z))
            crossingMeshes.push_back(mesh);
    }
    Box3 crossingBox;
    crossing = outlineContours(crossingMeshes, crossingBox, false);
    Box3 innerBox;
    return outlineContours(inner, innerBox, false);
}

// Finds what stands up inside the region box s and, in crossing, what runs over its edge. When the
// target is a face mesh with data, its own unselected faces are sorted first and the other meshes
// are added afterwards; otherwise only the other meshes are sorted. Faces are projected by
// selecting them on the target and asking for its outline, so the target's selection changes
// temporarily during the call.
std::vector<FlaggedContour> PocketSections::upFacingRegions(const MeshIndices &meshes,
                                                            std::size_t target,
                                                            std::vector<FlaggedContour> &crossing,
                                                            const Box3 &s, bool ignoreHoleFaces)
{
    crossing.clear();
    const float eps = region::kTolerance;
    const PocketMesh *t = scene.at(target);

    // Without faces to sort, the meshes are judged whole. Perpendicular planes are left out of the
    // crossing set, and the triangle test comes after the cheaper box tests.
    if (!t || !scene.isFace(target) || !t->data) {
        MeshIndices inner, crossingMeshes;
        for (std::size_t mesh : meshes) {
            if (!scene.at(mesh) || mesh == target)
                continue;
            const Box3 b = scene.workBox(mesh, true);
            if (!region::risesAboveBottom(b, s))
                continue;
            if (region::strictlyInsideXY(b, s)) {
                inner.push_back(mesh);
                continue;
            }
            if (region::equalXY(b, s) || region::exactlyFlatAtTop(b, s) ||
                !scene.risesAbove(mesh, s.min.z) || perpendicularPlanes(scene, target, mesh))
                continue;
            crossingMeshes.push_back(mesh);
        }
        Box3 crossingBox, innerBox;
        crossing = mergedOutlineContours(crossingMeshes, crossingBox);
        return outlineContours(inner, innerBox, false);
    }

    // The guard must exist before the first selectFaces call below, so that the early return also
    // restores the target's selection.
    const FaceSelectionGuard restore(scene, target);
    // The selected faces are copied because later selectFaces calls overwrite the target's list.
    // The current face stands in only when that list is empty, and ids below 1 do not count as a
    // face.
    IdSet selected(t->selectedFaces.begin(), t->selectedFaces.end());
    if (selected.empty() && t->pickedFace >= 1)
        selected.insert(t->pickedFace);

    const MeshData &g = *t->data;
    const std::vector<glm::vec3> positions = scene.workPositions(target, true);
    int faceCount = t->faceCount;
    // A missing face count is replaced by the highest id among the vertices: ids 1, 2 and 7 give
    // 7, and the numbers between without vertices are handled later.
    if (faceCount <= 0) {
        for (float id : g.faceIds)
            faceCount = std::max(faceCount, static_cast<int>(id));
    }

    // Each face's work box, as the target's box with that face alone selected: its vertices
    // plus whatever the children add. One pass instead of one per face.
    Box3 childrenBox;
    for (std::size_t child : t->children)
        childrenBox.unionWith(scene.workBox(child, true));
    // Ids can be assigned to single vertices only when there are as many as positions. Otherwise
    // addVertex puts all the vertices under key 0, from which the whole-mesh box is taken.
    const bool perVertexIds = g.faceIds.size() == positions.size();
    std::map<std::int32_t, Box3> faceBoxes;
    const auto addVertex = [&](std::uint32_t v) {
        if (v >= positions.size())
            return;
        const std::int32_t f = perVertexIds ? vertexFaceId(g, v) : 0;
        faceBoxes[f].expandByPoint(positions[v]);
    };
    // A mesh without indices is read vertex by vertex. With indices only the referenced vertices
    // count, so unused positions do not enlarge a face's box.
    if (g.indices.empty()) {
        for (std::uint32_t v = 0; v < positions.size(); ++v)
            addVertex(v);
    } else {
        for (std::uint32_t v : g.indices)
            addVertex(v);
    }
    // Without one face id per vertex every face selection covers the whole mesh.
    const Box3 wholeBox = perVertexIds ? Box3() : faceBoxes[0];

    // Whether some triangle of face f alone lies wholly above the bottom; a mesh without face
    // ids tests its whole geometry for every face.
    IdSet risingFaces;
    bool wholeRises = false;
    // The selection is emptied first so that risesAbove looks at the whole mesh and not at the
    // faces that were selected on entry.
    if (g.faceIds.empty()) {
        scene.selectFaces(target, {});
        wholeRises = scene.risesAbove(target, s.min.z);
    } else {
        const std::vector<std::uint32_t> &indices = g.indices;
        for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
            const std::uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
            if (a >= positions.size() || b >= positions.size() || c >= positions.size())
                continue;
            const std::int32_t f = vertexFaceId(g, a);
            // All three corners must carry the same id and lie strictly above the bottom. With the
            // bottom at -10, corners at -10, -5 and -5 do not mark the face as rising, as one
            // corner touches the bottom.
            if (f == vertexFaceId(g, b) && f == vertexFaceId(g, c) && positions[a].z > s.min.z &&
                positions[b].z > s.min.z && positions[c].z > s.min.z)
                risingFaces.insert(f);
        }
    }

    std::vector<std::int32_t> upList, upOutList;
    std::map<std::int32_t, Box3> boxMap;
    // Sorts one face into upList, upOutList or neither; the order of the tests decides. The box is
    // stored before the height test, so faces rejected here can still be looked up by findBox when
    // neighbours are examined.
    const auto classify = [&](std::int32_t o, Box3 f) {
        f.unionWith(childrenBox);
        if (f.isEmpty())
            return;
        boxMap[o] = f;
        if (!region::risesAboveBottom(f, s))
            return;
        if (region::strictlyInsideXY(f, s)) {
            upList.push_back(o);
            return;
        }
        if (region::equalXY(f, s))
            return;
        // Flat faces get a more lenient XY test than the strict one above. With s from -10 to 0, a
        // flat face at -5 that passes withinWidened joins upList, since -5 is above -9.999, while
        // one flat at the top is dropped.
        if (region::isFlat(f)) {
            if (region::flatAtTop(f, s))
                return;
            if (f.min.z > s.min.z + eps && region::withinWidened(f, s)) {
                upList.push_back(o);
                return;
            }
        }
        // A box can reach above the bottom without any single triangle doing so entirely, so a
        // crossing face needs the triangle evidence as well as the XY overlap.
        const bool rises = g.faceIds.empty() ? wholeRises : risingFaces.count(o) != 0;
        if (region::overlapsWidened(f, s) && rises)
            upOutList.push_back(o);
    };
    // Faces without a vertex have empty boxes and are skipped, so only faces that have one
    // are visited, in increasing order.
    if (perVertexIds) {
        // Key 0 gathers vertices without a face id and is excluded by the lower bound; selected
        // faces belong to the region itself and are not sorted.
        for (const auto &entry : faceBoxes) {
            if (entry.first >= 1 && entry.first <= faceCount && selected.count(entry.first) == 0)
                classify(entry.first, entry.second);
        }
    } else {
        for (std::int32_t o = 1; o <= faceCount; ++o) {
            if (selected.count(o) == 0)
                classify(o, wholeBox);
        }
    }

    const std::vector<WorkFace> faces = scene.faces(target);
    // Stores pointers into faces, which therefore must not be changed while the lambdas below are
    // in use. emplace keeps the first record when an id occurs more than once.
    std::unordered_map<std::int32_t, const WorkFace *> firstFace;
    for (const WorkFace &face : faces)
        firstFace.emplace(face.id, &face);
    const auto findBox = [&boxMap](std::int32_t f) -> const Box3 * {
        const auto it = boxMap.find(f);
        return it == boxMap.end() ? nullptr : &it->second;
    };
    // A plane record counts when its direction is within about 0.8 degrees of vertical, up or
    // down: (0, 0.01, 1) gives 0.99995 and passes, (0, 0.02, 1) gives 0.9998 and does not. The
    // length limits keep near-zero and huge directions out of the division. Without a fitting
    // record, a flat box is enough.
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
    // Tries the face record first and then the box. A record qualifies when its lowest point
    // clears the bottom by the tolerance, or when it is practically flat and its reference point
    // does. The box needs just one end above, so a face that starts at the bottom and climbs
    // qualifies.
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
    // A face without a stored box passes, leaving the decision to the horizontal and above tests;
    // a stored box must not be flat at the top and must fit the widened region.
    const auto boxCondition = [&](std::int32_t f) {
        const Box3 *box = findBox(f);
        return !box || (!region::flatAtTop(*box, s) && region::withinWidened(*box, s));
    };

    IdSet up(upList.begin(), upList.end());
    const std::size_t upAtStart = upList.size();
    const std::vector<std::vector<std::int32_t>> &adjacency = g.faceAdjacency;
    // Adds suitable neighbours of the faces that were in upList at the start. The fixed count
    // keeps the search to one step, so neighbours of newly added faces are not followed. Face ids
    // start at 1 and the table at 0: face 3 reads entry 2, and ids outside the table are skipped.
    for (std::size_t i = 0; i < upAtStart; ++i) {
        const std::int32_t u = upList[i];
        if (u < 1 || static_cast<std::size_t>(u) > adjacency.size())
            continue;
        for (std::int32_t v : adjacency[static_cast<std::size_t>(u) - 1]) {
            if (v >= 1 && selected.count(v) == 0 && up.count(v) == 0 && horizontal(v) &&
                above(v) && boxCondition(v)) {
                upList.push_back(v);
                up.insert(v);
            }
        }
    }
    std::vector<std::int32_t> stillOut;
    // Crossing candidates get a second chance as raised faces when they are horizontal, above the
    // bottom and within the widened region. Those already added as neighbours are dropped here, so
    // a face does not end up in both groups.
    for (std::int32_t w : upOutList) {
        if (up.count(w) != 0)
            continue;
        if (horizontal(w) && above(w) && boxCondition(w)) {
            upList.push_back(w);
            up.insert(w);
        } else {
            stillOut.push_back(w);
        }
    }

    up = IdSet(upList.begin(), upList.end());
    const auto outSums = faceAreaSums(g, positions, IdSet(stillOut.begin(), stillOut.end()));
    upOutList.clear();
    IdSet keptOut;
    // Keeps a remaining crossing face only if its triangles show it is not a wall. A face without
    // usable triangles has no sums entry and is dropped too.
    for (std::int32_t w : stillOut) {
        const auto it = outSums.find(w);
        if (up.count(w) == 0 && it != outSums.end() && it->second.notWall() &&
            keptOut.insert(w).second)
            upOutList.push_back(w);
    }

    if (!upOutList.empty()) {
        // The selection has to be set before the outline is requested, because footprintTriangles
        // reads it to choose the triangles.
        scene.selectFaces(target, upOutList);
        Box3 box;
        crossing = mergedOutlineContours({target}, box);
    }

    std::vector<FlaggedContour> inner;
    if (!upList.empty()) {
        const auto upSums = faceAreaSums(g, positions, up);
        std::vector<std::int32_t> project;
        for (std::int32_t u : upList) {
            const Box3 *box = findBox(u);
            const auto it = upSums.find(u);
            // Walls are left out because they have next to no area in plan view. A flat box is
            // accepted without looking at the area sums.
            if (box && (region::isFlat(*box) || (it != upSums.end() && it->second.notWall())))
                project.push_back(u);
        }
        if (project.empty())
            return {};
        scene.selectFaces(target, project);
        Box3 box;
        inner = outlineContours({target}, box, ignoreHoleFaces);
    }

    // The remaining meshes are judged by their whole boxes, with rules that differ from those used
    // when the target has no faces.
    MeshIndices innerMeshes, crossingMeshes;
    for (std::size_t mesh : meshes) {
        const PocketMesh *m = scene.at(mesh);
        if (!m || mesh == target)
            continue;
        const Box3 b = scene.workBox(mesh, true);
        if (b.isEmpty())
            continue;
        // An ordinary mesh needs only to overlap the region's height range: with s from -10 to 0,
        // one spanning -20 to -10 passes, since it touches the bottom. Other kinds must rise above
        // the bottom.
        const bool ordinary = m->kind == kOrdinaryMeshKind;
        const bool zOverlap = b.max.z >= s.min.z - eps && b.min.z <= s.max.z + eps;
        if (!region::risesAboveBottom(b, s) && !(ordinary && zOverlap))
            continue;
        if (region::equalXY(b, s) || region::flatAtTop(b, s))
            continue;
        if (region::strictlyInsideXY(b, s)) {
            innerMeshes.push_back(mesh);
        } else if (region::overlapsWidened(b, s)) {
            // An ordinary mesh that overlaps the edge is still treated as inner, while other kinds
            // must have a triangle wholly above the bottom and not be perpendicular to the target.
            if (ordinary)
                innerMeshes.push_back(mesh);
            else if (scene.risesAbove(mesh, s.min.z) && !perpendicularPlanes(scene, target, mesh))
                crossingMeshes.push_back(mesh);
        }
    }
    if (!crossingMeshes.empty()) {
        Box3 box;
        std::vector<FlaggedContour> more = mergedOutlineContours(crossingMeshes, box);
        // Appended, since crossing may already hold the outline of the target's own faces.
        crossing.insert(crossing.end(), more.begin(), more.end());
    }
    if (!innerMeshes.empty()) {
        Box3 box;
        std::vector<FlaggedContour> more = outlineContours(innerMeshes, box, ignoreHoleFaces);
        inner.insert(inner.end(), more.begin(), more.end());
    }
    return inner;
}

// How one section builder runs the common steps.
struct PocketSections::Plan
{
    // Selects the method that supplies the regions. Only UpFacing and InnerAndCrossing produce
    // crossing outlines; InnerMeshes leaves that list empty.
    enum class Source { UpFacing, InnerMeshes, InnerAndCrossing };
    // None treats all regions as inside, First tests against the first outline, and Every demands
    // that a region lie inside each of the outlines.
    enum class Classify { None, First, Every };
    // Decides which members a run updates. Bottom is written in all three cases; a member not
    // covered keeps its value from an earlier run.
    enum class Fields { Bottom, BottomFlat, BottomTopFlat };
    bool ignoreHoleFaces = false;
    bool everyOutline = false;
    Source source = Source::UpFacing;
    bool merge = false;
    Classify classify = Classify::None;
    bool drawRegions = true;
    // The inside regions go to the caller's list after the others instead of being drawn.
    bool insideToList = false;
    Fields fields = Fields::Bottom;
};

// Runs the steps shared by the builders: outlines, region fields, region search, optional merge,
// sorting, drawing. The outline rings come first in the result, followed by any drawn regions, all
// at regionBottom. The UpFacing source needs at least one target, and a plan that classifies or
// sets insideToList needs a contours list.
std::vector<SectionRing> PocketSections::buildRings(const Plan &plan, const MeshIndices &meshes,
                                                    std::vector<FlaggedContour> *contours,
                                                    const MeshIndices &targets)
{
    std::vector<SectionRing> out;
    Box3 box;
    const std::vector<FlaggedContour> outlines =
        outlineContours(targets, box, plan.ignoreHoleFaces);
    // The fields are written before the empty check, so they are updated even when no outline is
    // found.
    regionBottom = box.min.z;
    if (plan.fields == Plan::Fields::BottomTopFlat)
        regionTop = box.max.z;
    // A region less than 0.01 high counts as flat: -5.004 to -5 is flat, -5.02 to -5 is not.
    if (plan.fields != Plan::Fields::Bottom)
        flatRegion = std::fabs(static_cast<double>(box.max.z) - box.min.z) < 0.01;
    if (outlines.empty())
        return out;

    // At least one outline exists at this point, so index 0 is valid when only the first is drawn.
    const std::size_t drawnOutlines = plan.everyOutline ? outlines.size() : 1;
    for (std::size_t i = 0; i < drawnOutlines; ++i)
        out.push_back(sectionRing(outlines[i].points, regionBottom));

    std::vector<FlaggedContour> regions;
    // The crossing outlines go to the caller's list ahead of the undrawn regions; appended, so
    // what the caller already holds stays.
    std::vector<FlaggedContour> crossing;
    switch (plan.source) {
    case Plan::Source::UpFacing:
        regions = upFacingRegions(meshes, targets.front(), crossing, box, plan.ignoreHoleFaces);
        break;
    case Plan::Source::InnerMeshes:
        regions = innerMeshOutlines(meshes, box);
        break;
    case Plan::Source::InnerAndCrossing:
        regions = innerAndCrossingOutlines(meshes, targets, crossing, box);
        break;
    }
    if (contours)
        contours->insert(contours->end(), crossing.begin(), crossing.end());
    // Merging happens after the crossing outlines have been handed over, so it affects only the
    // regions.
    if (plan.merge)
        regions = mergeRegionContours(regions);

    std::vector<FlaggedContour> drawn;
    std::vector<FlaggedContour> inside;
    for (FlaggedContour &found : regions) {
        bool isInside = true;
        if (plan.classify == Plan::Classify::First) {
            isInside = insideOutline(outlines.front(), found);
        } else if (plan.classify == Plan::Classify::Every) {
            for (const FlaggedContour &outline : outlines) {
                if (!insideOutline(outline, found)) {
                    isInside = false;
                    break;
                }
            }
        }
        // Outside regions go straight to the caller while inside ones wait, which gives the list a
        // fixed order: crossing outlines, outside regions, then inside regions.
        if (!isInside)
            contours->push_back(std::move(found));
        else if (plan.insideToList)
            inside.push_back(std::move(found));
        else
            drawn.push_back(std::move(found));
    }
    for (FlaggedContour &found : inside)
        contours->push_back(std::move(found));
    if (plan.drawRegions) {
        for (const FlaggedContour &found : drawn)
            out.push_back(sectionRing(found.points, regionBottom));
    }
    return out;
}

// Draws the first outline and all the regions found without sorting or merging them, so contours
// receives only crossing outlines. The region's top is not updated.
std::vector<SectionRing> PocketSections::regionRings(const MeshIndices &meshes,
                                                     std::vector<FlaggedContour> &contours,
                                                     std::size_t target)
{
    Plan plan;
    plan.fields = Plan::Fields::BottomFlat;
    return buildRings(plan, meshes, &contours, {target});
}

// Merges the regions and draws those inside the first outline; the others are added to contours
// after the crossing outlines.
std::vector<SectionRing> PocketSections::regionRingsInsideOutline(
    const MeshIndices &meshes, std::vector<FlaggedContour> &contours, std::size_t target)
{
    Plan plan;
    plan.ignoreHoleFaces = true;
    plan.merge = true;
    plan.classify = Plan::Classify::First;
    plan.fields = Plan::Fields::BottomTopFlat;
    return buildRings(plan, meshes, &contours, {target});
}

// Returns the target's outlines alone. The merged regions all end up in contours, with those
// inside the first outline last.
std::vector<SectionRing> PocketSections::outlineRingsOnly(const MeshIndices &meshes,
                                                          std::vector<FlaggedContour> &contours,
                                                          std::size_t target)
{
    Plan plan;
    plan.ignoreHoleFaces = true;
    plan.everyOutline = true;
    plan.merge = true;
    plan.classify = Plan::Classify::First;
    plan.drawRegions = false;
    plan.insideToList = true;
    plan.fields = Plan::Fields::BottomTopFlat;
    return buildRings(plan, meshes, &contours, {target});
}

// Treats several targets as one region and skips them when looking for inner and crossing meshes.
// A merged region is drawn only if it lies inside every outline, so with two separate outlines a
// region inside just one goes to contours. Without targets it returns at once and leaves the
// region fields unchanged.
std::vector<SectionRing> PocketSections::groupInnerOutlineRings(
    const MeshIndices &meshes, std::vector<FlaggedContour> &contours, const MeshIndices &targets)
{
    if (targets.empty())
        return {};
    Plan plan;
    plan.everyOutline = true;
    plan.source = Plan::Source::InnerAndCrossing;
    plan.merge = true;
    plan.classify = Plan::Classify::Every;
    plan.fields = Plan::Fields::BottomTopFlat;
    return buildRings(plan, meshes, &contours, targets);
}

} // namespace cam
