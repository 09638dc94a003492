// Face normals, edge directions, edge smoothness and smooth freeform patches, on small solids
// built here and on the installed sample parts against OpenCASCADE's own continuity answer.

#include "SolidParts.h"

#include <import/step/internal/BrepFaceAnalysis.h>
#include <import/step/internal/EdgeFaceTable.h>
#include <import/step/internal/EdgeSmoothness.h>

#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepLib.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRep_Tool.hxx>
#include <Geom_Curve.hxx>
#include <BRepTools.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopoDS.hxx>
#include <gp_Circ.hxx>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <map>
#include <set>

namespace {

// A shape with its numbering. Face and edge ids are indices into the two maps and start at 1.
// table[e] lists the ids of the faces at edge e, while records is an ordinary vector, so face k is
// records[k - 1].
struct Solid
{
    TopoDS_Shape shape;
    TopTools_IndexedMapOfShape faces, edges;
    EdgeFaceTable table;
    std::vector<FaceRecord> records;
};

// Records of the given kind for every face, ids in face-map order.
Solid solidOf(const TopoDS_Shape &shape, SurfaceKind kind)
{
    Solid s;
    s.shape = shape;
    TopExp::MapShapes(shape, TopAbs_FACE, s.faces);
    TopExp::MapShapes(shape, TopAbs_EDGE, s.edges);
    // Needs both maps filled first, since the table is expressed in their indices.
    s.table = mapEdgeFaces(s.faces, s.edges);
    s.records.resize(static_cast<std::size_t>(s.faces.Extent()));
    for (int k = 1; k <= s.faces.Extent(); ++k) {
        s.records[static_cast<std::size_t>(k) - 1].faceId = k;
        // The kind is imposed, whatever the surface really is, so that grouping can be tested
        // apart from face analysis; even the planes of a box can pass as freeform.
        s.records[static_cast<std::size_t>(k) - 1].surfaceKind = kind;
    }
    return s;
}

// A 20 x 10 x 5 box with its edge along X at y = 0, z = 0 rounded with radius 2.
TopoDS_Shape filletedBox()
{
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(20, 10, 5).Shape();
    BRepFilletAPI_MakeFillet fillet(box);
    // The map holds each of the 12 edges once, whereas walking the faces would meet every edge
    // twice.
    TopTools_IndexedMapOfShape edges;
    TopExp::MapShapes(box, TopAbs_EDGE, edges);
    for (int k = 1; k <= edges.Extent(); ++k) {
        const TopoDS_Edge e = TopoDS::Edge(edges(k));
        TopoDS_Vertex a, b;
        TopExp::Vertices(e, a, b);
        const gp_Pnt p = BRep_Tool::Pnt(a), q = BRep_Tool::Pnt(b);
        // Both ends must have y = 0 and z = 0. Only the edge from (0, 0, 0) to (20, 0, 0) passes;
        // its neighbours share just one end with it.
        if (std::fabs(p.Y()) < 1e-9 && std::fabs(q.Y()) < 1e-9 && std::fabs(p.Z()) < 1e-9 &&
            std::fabs(q.Z()) < 1e-9)
            fillet.Add(2.0, e);
    }
    return fillet.Shape();
}

int cylinderFace(const Solid &s)
{
    for (int k = 1; k <= s.faces.Extent(); ++k)
        if (BRepAdaptor_Surface(TopoDS::Face(s.faces(k))).GetType() == GeomAbs_Cylinder)
            return k;
    // Map indices start at 1, so 0 can mean "no cylinder".
    return 0;
}

// The faces next to face k (by the edge table).
std::set<int> neighboursOf(const Solid &s, int k)
{
    // A set lists a face once even if it shares several edges with k, and keeps the ids sorted, so
    // begin() is the smallest.
    std::set<int> out;
    for (const std::vector<std::int32_t> &entry : s.table)
        if (std::find(entry.begin(), entry.end(), k) != entry.end())
            for (std::int32_t f : entry)
                if (f != k)
                    out.insert(f);
    return out;
}

// The pointer refers to the edge held in s.edges, so it is valid only as long as s lives. The
// order of a and b does not matter, as they are compared as a set.
const TopoDS_Edge *edgeBetween(const Solid &s, int a, int b)
{
    for (std::size_t e = 1; e < s.table.size(); ++e)
        if (s.table[e].size() == 2 &&
            std::set<int>(s.table[e].begin(), s.table[e].end()) == std::set<int>{a, b})
            return &TopoDS::Edge(s.edges(static_cast<int>(e)));
    // Also the ordinary answer for two faces that do not touch, which one test relies on.
    return nullptr;
}

} // namespace

TEST(FaceNormal, OutwardOnABoxAndOppositeOnAReversedFace)
{
    // Reaches from (-1, -2, -3) to (1, 2, 3). The middle of each face therefore lies on an axis,
    // and the direction to it from the origin is the outward normal.
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(gp_Pnt(-1, -2, -3), 2, 4, 6).Shape();
    int checked = 0;
    for (TopExp_Explorer x(box, TopAbs_FACE); x.More(); x.Next()) {
        const TopoDS_Face face = TopoDS::Face(x.Current());
        gp_Dir n;
        ASSERT_TRUE(faceNormal(face, n));
        // The box is centred at the origin: the outward normal points away from it.
        double u0, u1, v0, v1;
        BRepTools::UVBounds(face, u0, u1, v0, v1);
        const gp_Pnt c = BRepAdaptor_Surface(face).Value((u0 + u1) / 2, (v0 + v1) / 2);
        EXPECT_NEAR(gp_Vec(c.XYZ()).Normalized().Dot(gp_Vec(n)), 1.0, 1e-12);
        gp_Dir r;
        // Reversing changes only the orientation flag and leaves the surface as it was, so the
        // normal must take that flag into account.
        ASSERT_TRUE(faceNormal(TopoDS::Face(face.Reversed()), r));
        EXPECT_NEAR(n.Dot(r), -1.0, 1e-12);
        ++checked;
    }
    // Without this the test would pass if the explorer found no faces.
    EXPECT_EQ(checked, 6);
}

TEST(EdgeDirection, StraightEdgeIsItsChordAndACircleItsMiddleTangent)
{
    glm::vec3 d;
    ASSERT_TRUE(edgeDirection(BRepBuilderAPI_MakeEdge(gp_Pnt(1, 2, 3), gp_Pnt(4, 2, 7)).Edge(), d));
    // The chord is (4 - 1, 2 - 2, 7 - 3) = (3, 0, 4) with length 5: the direction is not
    // normalised.
    EXPECT_NEAR(d.x, 3.0f, 1e-6f);
    EXPECT_NEAR(d.y, 0.0f, 1e-6f);
    EXPECT_NEAR(d.z, 4.0f, 1e-6f);

    // A full circle starts and ends at the same point, so its chord is zero and gives no
    // direction. Its parameter runs from 0 to 2 pi, with pi in the middle.
    const gp_Circ circle(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1), gp_Dir(1, 0, 0)), 3.0);
    ASSERT_TRUE(edgeDirection(BRepBuilderAPI_MakeEdge(circle).Edge(), d));
    // At parameter pi the point is (-3, 0, 0) and the tangent (0, -3, 0).
    EXPECT_NEAR(d.x, 0.0f, 1e-5f);
    // The tangent keeps its length too, which for a circle is the radius.
    EXPECT_NEAR(d.y, -3.0f, 1e-5f);
    EXPECT_NEAR(d.z, 0.0f, 1e-6f);
}

TEST(EdgeSmoothness, FilletEdgesAreSmoothBoxCreasesAreNot)
{
    const Solid s = solidOf(filletedBox(), SurfaceKind::Freeform);
    const int round = cylinderFace(s);
    ASSERT_GT(round, 0);
    int smooth = 0, creases = 0;
    for (std::size_t e = 1; e < s.table.size(); ++e) {
        // Both face ids are read below, so entries with any other number of faces are passed over.
        if (s.table[e].size() != 2)
            continue;
        const TopoDS_Edge &edge = TopoDS::Edge(s.edges(static_cast<int>(e)));
        const TopoDS_Face &a = TopoDS::Face(s.faces(s.table[e][0]));
        const TopoDS_Face &b = TopoDS::Face(s.faces(s.table[e][1]));
        const bool alongFillet = s.table[e][0] == round || s.table[e][1] == round;
        // The fillet's end edges lie on the two end planes, which it meets at a right angle.
        const bool tangent = alongFillet && BRepAdaptor_Curve(edge).GetType() == GeomAbs_Line;
        EXPECT_EQ(isSmoothEdge(edge, a, b), tangent) << "edge " << e;
        // The sampling check must reach the same verdict as the main one on every edge.
        EXPECT_EQ(isSmoothEdgeBySampling(edge, a, b, 0.0017453292519943296), tangent)
            << "edge " << e;
        (tangent ? smooth : creases)++;
    }
    // The two straight sides of the fillet. Rounding takes one of the 12 box edges away and adds
    // two lines and two arcs, which makes 15 edges, 13 of them creases.
    EXPECT_EQ(smooth, 2);
    EXPECT_GT(creases, 8);
}

TEST(EdgeSmoothness, NormalAtEdgePointNeedsThePointOnTheFace)
{
    const Solid s = solidOf(filletedBox(), SurfaceKind::Freeform);
    const int round = cylinderFace(s);
    // Any neighbour will do, since the checks below hold on a straight side of the fillet as well
    // as on an end arc.
    const int next = *neighboursOf(s, round).begin();
    const TopoDS_Edge *edge = edgeBetween(s, round, next);
    ASSERT_NE(edge, nullptr);
    double first, last;
    const Handle(Geom_Curve) curve = BRep_Tool::Curve(*edge, first, last);
    // 0.3 is a fraction of the parameter range, not a curve parameter, and the calls below take
    // the same kind of fraction.
    const gp_Pnt p = curve->Value(first + 0.3 * (last - first));
    gp_Dir n;
    ASSERT_TRUE(faceNormalAtEdgePoint(*edge, TopoDS::Face(s.faces(round)), 0.3, p, n));
    // A point 1 mm off the edge lies beyond the edge tolerance from both evaluations.
    EXPECT_FALSE(faceNormalAtEdgePoint(*edge, TopoDS::Face(s.faces(round)), 0.3,
                                       p.Translated(gp_Vec(0, 0, 1)), n));
    // Asked at 0.7 for the point at 0.3: the evaluation at 1 - 0.7 lands on it and is taken.
    gp_Dir m;
    ASSERT_TRUE(faceNormalAtEdgePoint(*edge, TopoDS::Face(s.faces(round)), 0.7, p, m));
    gp_Dir at;
    ASSERT_TRUE(faceNormalAtEdgePoint(*edge, TopoDS::Face(s.faces(round)), 0.3, p, at));
    // Both calls were given the same point, so the normal must not depend on which of the two
    // fractions was asked for.
    EXPECT_NEAR(m.Angle(at), 0.0, 1e-9);
}

TEST(SmoothPatches, TangentChainJoinsUnderItsSmallestIdCreasesAndOtherKindsDoNot)
{
    Solid s = solidOf(filletedBox(), SurfaceKind::Freeform);
    const int round = cylinderFace(s);
    std::set<int> chain = {round};
    for (int k : neighboursOf(s, round)) {
        const TopoDS_Edge *edge = edgeBetween(s, round, k);
        // Only the straight edges of the fillet are tangent, so this picks the two planes it
        // blends into and leaves out the two end planes.
        if (edge && BRepAdaptor_Curve(*edge).GetType() == GeomAbs_Line)
            chain.insert(k);
    }
    // Stops here if the chain is wrong, because planes[0] and planes[1] are used below.
    ASSERT_EQ(chain.size(), 3u);
    // The two planes either side of the fillet share no edge any more.
    std::vector<int> planes;
    for (int k : chain)
        if (k != round)
            planes.push_back(k);
    // With no common edge the planes can only be joined through the fillet, so one shared id shows
    // that smoothness is passed on along a chain.
    ASSERT_EQ(edgeBetween(s, planes[0], planes[1]), nullptr);

    groupSmoothPatches(s.faces, s.edges, s.table, s.records);
    // The chain is a sorted set, so *chain.begin() is its smallest id. The other four of the seven
    // faces belong to no patch and get -1.
    for (const FaceRecord &r : s.records)
        EXPECT_EQ(r.patchId, chain.count(r.faceId) ? *chain.begin() : -1) << r.faceId;

    // A freeform face tangent only to a cylinder forms no patch.
    s.records[static_cast<std::size_t>(round) - 1].surfaceKind = SurfaceKind::Cylinder;
    // Runs on the records that already carry patch ids, so the old ids have to be cleared. The
    // planes still count as freeform, but their only tangent neighbour no longer does.
    groupSmoothPatches(s.faces, s.edges, s.table, s.records);
    for (const FaceRecord &r : s.records)
        EXPECT_EQ(r.patchId, -1) << r.faceId;

    // Freeform faces meeting only at right angles stay apart.
    Solid box = solidOf(BRepPrimAPI_MakeBox(3, 4, 5).Shape(), SurfaceKind::Freeform);
    // A value that is neither -1 nor the result of a grouping here, so that -1 afterwards proves
    // the field was written and not just left alone.
    for (FaceRecord &r : box.records)
        r.patchId = 7;
    groupSmoothPatches(box.faces, box.edges, box.table, box.records);
    for (const FaceRecord &r : box.records)
        EXPECT_EQ(r.patchId, -1) << r.faceId;
}

TEST(SmoothPatches, SamplePartsJoinExactlyTheFacesOcctCallsTangent)
{
    const std::vector<SolidPart> parts = installedSolidParts();
    // The parts come from system packages, so a machine without them skips the test and does not
    // fail it.
    if (parts.empty())
        GTEST_SKIP() << "no sample parts installed (packages occt-misc, freecad-common)";
    int patches = 0;
    for (const SolidPart &part : parts) {
        // Adds the path of the part to each failure message inside the loop.
        SCOPED_TRACE(part.path);
        Solid s = solidOf(part.shape, SurfaceKind::Unset);
        // Replaces the placeholder kinds by the analysed ones. The records must stay in face-map
        // order, because they are read as records[k - 1] from here on.
        s.records = analyzeBrepFaces(s.faces, s.edges).records;
        groupSmoothPatches(s.faces, s.edges, s.table, s.records);
        // The truth: components of freeform faces over edges that OCCT's ancestor map gives
        // exactly two freeform faces and OCCT's continuity calls G1 or better.
        TopTools_IndexedDataMapOfShapeListOfShape ancestors;
        // A second edge-to-face map made by OCCT itself, so that the expected patches do not rest
        // on s.table.
        TopExp::MapShapesAndAncestors(part.shape, TopAbs_EDGE, TopAbs_FACE, ancestors);
        const int n = s.faces.Extent();
        // A union-find forest indexed by face id. Each face starts as its own root, and slot 0 is
        // there only so that ids need no shifting.
        std::vector<std::int32_t> parent(static_cast<std::size_t>(n) + 1);
        for (int k = 0; k <= n; ++k)
            parent[static_cast<std::size_t>(k)] = k;
        auto freeform = [&](int k) {
            return s.records[static_cast<std::size_t>(k) - 1].surfaceKind == SurfaceKind::Freeform;
        };
        for (int e = 1; e <= ancestors.Extent(); ++e) {
            std::set<int> ids;
            for (const TopoDS_Shape &f : ancestors(e))
                ids.insert(s.faces.FindIndex(f));
            // The set merges a face listed twice, as on the seam of a closed surface. Such edges,
            // open borders and edges with three or more faces do not have exactly two ids and join
            // nothing.
            if (ids.size() != 2 || !freeform(*ids.begin()) || !freeform(*ids.rbegin()))
                continue;
            const TopoDS_Edge edge = TopoDS::Edge(ancestors.FindKey(e));
            const TopoDS_Face a = TopoDS::Face(s.faces(*ids.begin()));
            const TopoDS_Face b = TopoDS::Face(s.faces(*ids.rbegin()));
            // The number is an angle in radians, a tenth of a degree. GeomAbs_Shape is ordered, so
            // >= accepts G1 and everything smoother. An edge the sampling check finds smooth is
            // joined as well.
            if (BRepLib::ContinuityOfFaces(edge, a, b, 0.0017453292519943296) >= GeomAbs_G1 ||
                isSmoothEdgeBySampling(edge, a, b, 0.0017453292519943296))
                unionFaces(parent, *ids.begin(), *ids.rbegin());
        }
        std::map<int, int> size;
        for (int k = 1; k <= n; ++k)
            if (freeform(k))
                ++size[findFaceRoot(parent, k)];
        for (int k = 1; k <= n; ++k) {
            // Compared directly with patchId, so unionFaces has to keep the smallest id of a group
            // as its root.
            const int root = findFaceRoot(parent, k);
            // A freeform face on its own has a group of size 1 and is expected to have no patch.
            const int expected = freeform(k) && size[root] > 1 ? root : -1;
            EXPECT_EQ(s.records[static_cast<std::size_t>(k) - 1].patchId, expected) << k;
            // True once per patch, at its root. If faces 3, 5 and 8 are joined, all three expect 3
            // and only k = 3 is counted.
            patches += expected == k;
        }
    }
    // Printed for information only; the number depends on which parts are installed.
    std::cout << "smooth freeform patches over the sample parts: " << patches << "\n";
}
