/*
 * Marks faces that look like fillets or chamfers, then joins neighbouring faces of one surface
 * into groups and has the width of each group measured. Face and edge numbers start at 1, so a
 * face's record sits at its number minus one, while the edge table is indexed by the edge number
 * itself. Joining uses a union-find over face numbers, and the root's number becomes the group id.
 * Groups are measured in parallel, and spherical corners are merged once all of them are done.
 */
#include "internal/BlendGroups.h"

#include "internal/EdgeSmoothness.h"
#include "internal/GroupWidths.h"
#include "internal/ParallelItems.h"

#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopoDS.hxx>
#include <gp_Dir.hxx>

#include <glm/geometric.hpp>

#include <algorithm>

#include <cmath>
#include <map>

namespace {

constexpr double kFullTurn = 6.283185307179586;

// Only faces of the same group kind can be joined. Spheres and freeform faces stay ungrouped in
// this step.
FaceGroupKind groupKindOf(SurfaceKind kind)
{
    switch (kind) {
    case SurfaceKind::Plane:
    case SurfaceKind::Cone:
        return FaceGroupKind::PlanarConical;
    case SurfaceKind::Cylinder:
    case SurfaceKind::Torus:
        return FaceGroupKind::CylindricalToroidal;
    default:
        return FaceGroupKind::Ungrouped;
    }
}

// A plane joined by at least two edges each to two or three faces, the first two of which
// meet at an angle: a chamfer-like bridge.
bool isBridgingPlane(std::int32_t id, const TopTools_IndexedMapOfShape &faces,
                     const TopTools_IndexedMapOfShape &edges, const EdgeFaceTable &table)
{
    TopTools_IndexedMapOfShape own;
    TopExp::MapShapes(faces(id), TopAbs_EDGE, own);
    // The indexed map holds each edge once, so this counts distinct edges. Faces with many edges
    // are left out as too complex for a bridge.
    if (own.Extent() < 3 || own.Extent() > 10)
        return false;
    std::map<std::int32_t, int> shared;
    for (int k = 1; k <= own.Extent(); ++k) {
        const int e = edges.FindIndex(own(k));
        if (e <= 0 || static_cast<std::size_t>(e) >= table.size())
            continue;
        // Counts how many edges each neighbour shares with this face. A neighbour met along edges
        // 4 and 9 reaches 2 and is kept; one met along a single edge is dropped.
        for (const std::int32_t f : table[static_cast<std::size_t>(e)])
            if (f != id)
                ++shared[f];
    }
    std::vector<std::int32_t> kept;
    for (const auto &[f, count] : shared)
        if (count >= 2)
            kept.push_back(f);
    if (kept.size() != 2 && kept.size() != 3)
        return false;
    const std::int32_t n = faces.Extent();
    // Only the first two neighbours are read below, so only they are checked. The map is ordered,
    // which makes them the ones with the lowest numbers.
    if (kept[0] < 1 || kept[0] > n || kept[1] < 1 || kept[1] > n)
        return false;
    gp_Dir a, b;
    if (!faceNormal(TopoDS::Face(faces(kept[0])), a) ||
        !faceNormal(TopoDS::Face(faces(kept[1])), b))
        return false;
    // |cosine| below 0.99 means the two neighbours differ by more than about 8 degrees. Opposite
    // normals count as parallel.
    return std::fabs(a.Dot(b)) < 0.99;
}

} // namespace

// A fillet here is a partial cylinder that meets at least two planes along its axis, and two of
// those planes must not be parallel.
bool isFilletCylinder(std::int32_t id, const TopTools_IndexedMapOfShape &faces,
                      const TopTools_IndexedMapOfShape &edges, const EdgeFaceTable &table,
                      const std::vector<FaceRecord> &records)
{
    const std::int32_t n = faces.Extent();
    if (id < 1 || id > n || static_cast<std::size_t>(id) > records.size())
        return false;
    const FaceRecord &r = records[static_cast<std::size_t>(id) - 1];
    // The span must be clear of both zero and a full turn, which drops slivers and closed bores.
    // The negated comparisons refuse NaN as well.
    if (r.surfaceKind != SurfaceKind::Cylinder || !(r.angularSpan > 0.05) ||
        !(r.angularSpan < kFullTurn - 0.05) || !(glm::length(r.axis) >= 1e-6f))
        return false;
    TopTools_IndexedMapOfShape own;
    TopExp::MapShapes(faces(id), TopAbs_EDGE, own);
    std::vector<std::int32_t> planes;
    std::vector<gp_Dir> normals;
    for (int k = 1; k <= own.Extent(); ++k) {
        glm::vec3 direction;
        // Only edges that run along the axis lead to a neighbour worth looking at. A plane that
        // meets the cylinder only across its axis, such as an end cap, does not count.
        if (!edgeDirection(TopoDS::Edge(own(k)), direction) ||
            !isParallel(direction, r.axis, 0.985))
            continue;
        const int e = edges.FindIndex(own(k));
        if (e <= 0 || static_cast<std::size_t>(e) >= table.size())
            continue;
        for (const std::int32_t f : table[static_cast<std::size_t>(e)]) {
            if (f == id || f < 1 || f > n || static_cast<std::size_t>(f) > records.size() ||
                records[static_cast<std::size_t>(f) - 1].surfaceKind != SurfaceKind::Plane ||
                std::find(planes.begin(), planes.end(), f) != planes.end())
                continue;
            // Noted before its normal is asked for, so a plane without a normal is not tried again
            // at the next edge. normals can therefore be shorter than planes.
            planes.push_back(f);
            gp_Dir normal;
            if (faceNormal(TopoDS::Face(faces(f)), normal))
                normals.push_back(normal);
        }
    }
    // Walls at a right angle give a dot product of 0 and make a fillet. The rounded end of a slot
    // lies between parallel walls, gives 1 and is not one.
    for (std::size_t j = 0; j < normals.size(); ++j)
        for (std::size_t k = j + 1; k < normals.size(); ++k)
            if (std::fabs(normals[j].Dot(normals[k])) < 0.99)
                return true;
    return false;
}

// Rebuilds the group fields of all records. With fewer records than faces it returns at once and
// changes nothing.
void groupFacesAndMeasureWidths(const TopTools_IndexedMapOfShape &faces,
                                const TopTools_IndexedMapOfShape &edges, const EdgeFaceTable &table,
                                std::vector<FaceRecord> &records,
                                const std::function<void()> &checkpoint)
{
    const std::int32_t n = faces.Extent();
    if (n <= 0 || records.size() < static_cast<std::size_t>(n))
        return;
    // One slot more than there are faces, so that face numbers index directly. Slot 0 is unused.
    std::vector<FaceGroupKind> kinds(static_cast<std::size_t>(n) + 1, FaceGroupKind::Ungrouped);
    std::vector<std::int32_t> parent(static_cast<std::size_t>(n) + 1);
    for (std::int32_t k = 0; k <= n; ++k)
        parent[static_cast<std::size_t>(k)] = k;
    for (std::int32_t k = 1; k <= n; ++k) {
        FaceRecord &r = records[static_cast<std::size_t>(k) - 1];
        // Old group data is cleared first, so a second run starts from the same state as the
        // first.
        r.groupKind = FaceGroupKind::Ungrouped;
        r.groupWidth = 0.0;
        r.widthPointA = r.widthPointB = glm::vec3(0.0f);
        r.widthVectors.clear();
        r.hasGroupWidth = false;
        r.groupId = -1;
        kinds[static_cast<std::size_t>(k)] = groupKindOf(r.surfaceKind);
    }
    for (std::int32_t e = 1; e <= edges.Extent() && static_cast<std::size_t>(e) < table.size();
         ++e) {
        const std::vector<std::int32_t> &list = table[static_cast<std::size_t>(e)];
        // An edge joins faces only when exactly two meet there. Open borders and edges with three
        // or more faces are passed over.
        if (list.size() != 2)
            continue;
        const std::int32_t a = list[0], b = list[1];
        if (a < 1 || b < 1 || a > n || b > n)
            continue;
        const FaceGroupKind ka = kinds[static_cast<std::size_t>(a)];
        const FaceRecord &ra = records[static_cast<std::size_t>(a) - 1];
        const FaceRecord &rb = records[static_cast<std::size_t>(b) - 1];
        // Both faces need the same kind, the same side and the same underlying surface. Two halves
        // of a bore pass and become one group; a bore and a boss of equal radius do not.
        if (ka == FaceGroupKind::Ungrouped || ka != kinds[static_cast<std::size_t>(b)] ||
            ra.facesInward != rb.facesInward || !ra.isSameSurfaceAs(rb))
            continue;
        unionFaces(parent, a, b);
    }
    // Every grouped face lands under its root, and a face without partners forms a group of one.
    std::map<std::int32_t, std::vector<std::int32_t>> byRoot;
    for (std::int32_t g = 1; g <= n; ++g)
        if (kinds[static_cast<std::size_t>(g)] != FaceGroupKind::Ungrouped)
            byRoot[findFaceRoot(parent, g)].push_back(g);
    std::vector<const std::pair<const std::int32_t, std::vector<std::int32_t>> *> groups;
    for (const auto &entry : byRoot) {
        // The pointers into byRoot stay valid because the map is not changed after this loop. They
        // give the parallel loop an index to work with.
        groups.push_back(&entry);
        // The root's kind holds for all members, since only faces of equal kind were joined.
        const FaceGroupKind kind = kinds[static_cast<std::size_t>(entry.first)];
        for (const std::int32_t m : entry.second) {
            FaceRecord &r = records[static_cast<std::size_t>(m) - 1];
            r.groupKind = kind;
            r.groupId = entry.first;
        }
    }
    // A group's width reads only the surfaces of the records and writes only its own members,
    // so the groups are measured side by side.
    forEachItemInParallel(static_cast<int>(groups.size()), checkpoint, [&](int g) {
        const auto &[root, members] = *groups[static_cast<std::size_t>(g)];
        const FaceGroupKind kind = kinds[static_cast<std::size_t>(root)];
        // A group OpenCASCADE cannot measure keeps no width; the others still get theirs.
        try {
            classifyGroupWidth(members, kind, faces, edges, table, records);
        } catch (const Standard_Failure &) {
            // A failure may come after some members were already written, so all of them are put
            // back to no width. Their group id and kind remain.
            for (const std::int32_t m : members) {
                FaceRecord &r = records[static_cast<std::size_t>(m) - 1];
                r.groupWidth = 0.0;
                r.widthPointA = r.widthPointB = glm::vec3(0.0f);
                r.widthVectors.clear();
                r.hasGroupWidth = false;
            }
        }
    });
    // Runs after the parallel loop has ended, because it is handed the whole record list and the
    // union table.
    mergeSphericalCorners(faces, edges, table, parent, records);
}

void analyseBlendsAndGroups(const TopTools_IndexedMapOfShape &faces,
                            const TopTools_IndexedMapOfShape &edges, const EdgeFaceTable &table,
                            std::vector<FaceRecord> &records,
                            const std::function<void()> &checkpoint)
{
    const std::int32_t n =
        std::min<std::int32_t>(faces.Extent(), static_cast<std::int32_t>(records.size()));
    for (std::int32_t i = 1; i <= n; ++i) {
        FaceRecord &r = records[static_cast<std::size_t>(i) - 1];
        // One face OpenCASCADE cannot evaluate stays unmarked.
        try {
            // A torus that faces inward gets mark 1; one that faces outward is left as it was.
            if (r.surfaceKind == SurfaceKind::Torus) {
                if (r.facesInward)
                    r.blendMark = 1;
            } else if (r.surfaceKind == SurfaceKind::Cylinder && r.blendMark == 0 &&
                       isFilletCylinder(i, faces, edges, table, records)) {
                r.blendMark = 2;
                // A radius of 0.01 or less is not used as a size. The side of a square of equal
                // area stands in, so an area of 4 gives 2.
                r.blendSize = r.radius > 0.01 ? r.radius : std::sqrt(std::max(r.area, 0.0));
            }
            if (r.surfaceKind == SurfaceKind::Plane && isBridgingPlane(i, faces, edges, table)) {
                r.blendMark = 2;
                r.blendSize = std::sqrt(std::max(r.area, 0.0));
            }
        } catch (const Standard_Failure &) {
        }
    }
    groupFacesAndMeasureWidths(faces, edges, table, records, checkpoint);
}
