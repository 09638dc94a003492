// Outer edges of face groups chained into boundaries: small solids built here, and on the
// sample parts the group's outer edges against the edges TopExp finds on one group face only.

#include "SolidParts.h"

#include <import/step/internal/BrepFaceAnalysis.h>
#include <import/step/internal/EdgeFaceTable.h>
#include <import/step/internal/GroupBoundaries.h>

#include <BRepAdaptor_Surface.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepFilletAPI_MakeChamfer.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Circ.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopoDS.hxx>
#include <gp_Cylinder.hxx>
#include <gp_Pln.hxx>

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <set>

namespace {

// The two maps give the numbers, starting at 1, by which table and records refer to faces and
// edges. All four must therefore come from the same shape; face k has its record at records[k -
// 1].
struct GroupSolid
{
    TopTools_IndexedMapOfShape faces, edges;
    EdgeFaceTable table;
    std::vector<FaceRecord> records;
};

GroupSolid groupSolidOf(const TopoDS_Shape &shape)
{
    GroupSolid s;
    TopExp::MapShapes(shape, TopAbs_FACE, s.faces);
    TopExp::MapShapes(shape, TopAbs_EDGE, s.edges);
    // The table and the records are built from the maps, so both maps must be filled first.
    s.table = mapEdgeFaces(s.faces, s.edges);
    s.records = analyzeBrepFaces(s.faces, s.edges).records;
    return s;
}

// A 20 x 10 x 5 box with its edge along X at y = 0, z = 0 chamfered by 2 and 1.
TopoDS_Shape chamferedBox()
{
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(20, 10, 5).Shape();
    TopTools_IndexedDataMapOfShapeListOfShape ancestors;
    TopExp::MapShapesAndAncestors(box, TopAbs_EDGE, TopAbs_FACE, ancestors);
    BRepFilletAPI_MakeChamfer chamfer(box);
    for (int k = 1; k <= ancestors.Extent(); ++k) {
        const TopoDS_Edge e = TopoDS::Edge(ancestors.FindKey(k));
        TopoDS_Vertex a, b;
        TopExp::Vertices(e, a, b);
        const gp_Pnt p = BRep_Tool::Pnt(a), q = BRep_Tool::Pnt(b);
        // The sum is zero only if both ends lie on the X axis, which holds for one of the box's
        // twelve edges, the one from (0, 0, 0) to (20, 0, 0).
        if (std::fabs(p.Y()) + std::fabs(q.Y()) + std::fabs(p.Z()) + std::fabs(q.Z()) < 1e-9)
            chamfer.Add(2.0, 1.0, e, TopoDS::Face(ancestors(k).First()));
    }
    return chamfer.Shape();
}

// The face whose plane normal is closest to direction.
int planeFacing(const GroupSolid &s, const gp_Dir &direction)
{
    // Stays 0 when the solid has no plane, which is no valid face number.
    int best = 0;
    // Lies below any cosine, so the first plane is always taken. Later ones must be strictly
    // better, so a tie keeps the lower face number.
    double dot = -2;
    for (int k = 1; k <= s.faces.Extent(); ++k) {
        const FaceRecord &r = s.records[static_cast<std::size_t>(k) - 1];
        if (r.surfaceKind != SurfaceKind::Plane)
            continue;
        const double d = gp_Dir(r.axis.x, r.axis.y, r.axis.z).Dot(direction);
        if (d > dot)
            dot = d, best = k;
    }
    return best;
}

} // namespace

TEST(GroupBoundaries, ChamferStripGivesFourSidesLongOnesFirst)
{
    const GroupSolid s = groupSolidOf(chamferedBox());
    // The strip's normal runs along (0, -1, -2) or (0, -2, -1). Its cosine with this direction is
    // 3 / sqrt(10) = 0.95 either way, against 0.71 for the bottom and the front, so the strip is
    // found in both cases.
    const int strip = planeFacing(s, gp_Dir(0, -1, -1));
    ASSERT_GT(strip, 0);
    bool complete = false;
    const std::vector<Boundary> b =
        buildGroupBoundaries({strip}, s.faces, s.edges, s.table, s.records, complete);
    ASSERT_TRUE(complete);
    // Fatal, because the checks below index b up to 3.
    ASSERT_EQ(b.size(), 4u);
    std::set<int> outside;
    for (const Boundary &x : b) {
        ASSERT_EQ(x.edges.size(), 1u);
        EXPECT_EQ(x.sharedEdgeCount, 1);
        EXPECT_EQ(x.freeLength, 0.0);
        EXPECT_EQ(x.edges[0].insideFace, strip);
        outside.insert(x.outsideFace);
    }
    // Each side borders a different face: the bottom and the front along the strip, and the two
    // end faces across it.
    EXPECT_EQ(outside.size(), 4u);
    EXPECT_NEAR(b[0].totalLength, 20.0, 1e-9);
    EXPECT_NEAR(b[1].totalLength, 20.0, 1e-9);
    // The two long sides are equally long, so the lower outside face number decides their order;
    // the same holds for the short pair below.
    EXPECT_LT(b[0].outsideFace, b[1].outsideFace);
    EXPECT_NEAR(b[2].totalLength, std::sqrt(5.0), 1e-9);
    EXPECT_LT(b[2].outsideFace, b[3].outsideFace);
}

TEST(GroupBoundaries, EdgesBetweenMembersAreNoBoundary)
{
    const GroupSolid s = groupSolidOf(chamferedBox());
    const int strip = planeFacing(s, gp_Dir(0, -1, -1));
    const int bottom = planeFacing(s, gp_Dir(0, 0, -1));
    bool complete = false;
    // The members are handed over in ascending order, whichever of the two faces has the lower
    // number.
    const std::vector<Boundary> b =
        buildGroupBoundaries({std::min(strip, bottom), std::max(strip, bottom)}, s.faces, s.edges,
                             s.table, s.records, complete);
    ASSERT_TRUE(complete);
    std::size_t edges = 0;
    for (const Boundary &x : b)
        for (const BoundaryEdge &e : x.edges) {
            // An edge between the two members would name one of them as its outside face.
            EXPECT_NE(e.outsideFace, strip);
            EXPECT_NE(e.outsideFace, bottom);
            ++edges;
        }
    // Four edges each, one of them shared.
    EXPECT_EQ(edges, 6u);
}

TEST(GroupBoundaries, FreeEdgesOnAPlaneAndFailureOnACylinder)
{
    // A single 4 by 3 rectangle in the plane z = 0. It has no neighbouring faces, so all of its
    // edges are free.
    const TopoDS_Face sheet =
        BRepBuilderAPI_MakeFace(gp_Pln(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), 0, 4, 0, 3).Face();
    GroupSolid s = groupSolidOf(sheet);
    bool complete = false;
    std::vector<Boundary> b =
        buildGroupBoundaries({1}, s.faces, s.edges, s.table, s.records, complete);
    ASSERT_TRUE(complete);
    ASSERT_EQ(b.size(), 4u); // the sides meet at right angles: no straight continuation
    for (const Boundary &x : b) {
        // -1 stands for no face on the other side.
        EXPECT_EQ(x.outsideFace, -1);
        EXPECT_EQ(x.sharedEdgeCount, 0);
        EXPECT_DOUBLE_EQ(x.freeLength, x.totalLength);
        EXPECT_TRUE(x.edges[0].isFree);
    }
    // Longer sides come first, so the order is 4, 4, 3, 3.
    EXPECT_NEAR(b[0].totalLength, 4.0, 1e-9);
    EXPECT_NEAR(b[3].totalLength, 3.0, 1e-9);

    // Half a cylinder of radius 5 and height 3, again without neighbours. Free edges are accepted
    // on the plane above but make the call fail here.
    const TopoDS_Face wall =
        BRepBuilderAPI_MakeFace(gp_Cylinder(gp_Ax3(), 5.0), 0, M_PI, 0, 3).Face();
    s = groupSolidOf(wall);
    // complete still holds true from the sheet, so the check below also shows that a failing call
    // sets it to false.
    b = buildGroupBoundaries({1}, s.faces, s.edges, s.table, s.records, complete);
    EXPECT_FALSE(complete);
    EXPECT_TRUE(b.empty());

    // The shape has one face, so number 2 is out of range. This must end in the same way, with
    // complete false and an empty list.
    b = buildGroupBoundaries({2}, s.faces, s.edges, s.table, s.records, complete);
    EXPECT_FALSE(complete);
    EXPECT_TRUE(b.empty());
}

TEST(GroupBoundaries, StraightContinuationAndAShortArc)
{
    const gp_Pnt o(0, 0, 0), x(5, 0, 0), far(9, 0, 0), up(5, 4, 0);
    // The edges are built on these vertex objects, so those meeting at x share one vertex. Edges
    // made from bare points would each get vertices of their own and merely touch.
    const TopoDS_Vertex vo = BRepBuilderAPI_MakeVertex(o), vx = BRepBuilderAPI_MakeVertex(x);
    const TopoDS_Vertex vf = BRepBuilderAPI_MakeVertex(far), vu = BRepBuilderAPI_MakeVertex(up);
    const TopoDS_Edge a = BRepBuilderAPI_MakeEdge(vo, vx).Edge();
    const TopoDS_Edge b = BRepBuilderAPI_MakeEdge(vx, vf).Edge();
    const TopoDS_Edge c = BRepBuilderAPI_MakeEdge(vx, vu).Edge();
    // The numbers passed are the lengths of the edges: 5 from o to x and 4 from x to far.
    EXPECT_TRUE(continuesStraight(a, 5, b, 4));
    // Both edges meet at vx, but c leaves at a right angle.
    EXPECT_FALSE(continuesStraight(a, 5, c, 4));
    EXPECT_TRUE(edgesShareVertex(a, c));
    EXPECT_FALSE(edgesShareVertex(a, BRepBuilderAPI_MakeEdge(vf, vu).Edge()));
    // An arc of 0.005 beside a line counts as straight, a longer one does not.
    const gp_Circ circle(gp_Ax2(gp_Pnt(5, 1, 0), gp_Dir(0, 0, 1)), 1.0);
    // The circle has radius 1 and its centre at (5, 1), so it touches the line at x = (5, 0).
    // Going 0.005 rad round from there gives an arc 0.005 long.
    const gp_Pnt arcEnd(5 + std::sin(0.005), 1 - std::cos(0.005), 0);
    // The order of the vertices matters: the edge follows the circle's own direction from the
    // first to the second, and swapped it would be the rest of the circle.
    const TopoDS_Edge arc =
        BRepBuilderAPI_MakeEdge(circle, vx, BRepBuilderAPI_MakeVertex(arcEnd)).Edge();
    ASSERT_FALSE(arc.IsNull());
    EXPECT_TRUE(continuesStraight(a, 5, arc, 0.005));
    // The same edge with a larger length passed in: the verdict depends on the length argument,
    // with the limit between 0.005 and 0.02.
    EXPECT_FALSE(continuesStraight(a, 5, arc, 0.02));
}

TEST(GroupBoundaries, SamplePartsOuterEdgesAreTheEdgesOnOneGroupFace)
{
    const std::vector<SolidPart> parts = installedSolidParts();
    if (parts.empty())
        GTEST_SKIP() << "no sample parts installed (packages occt-misc, freecad-common)";
    int groups = 0, planes = 0;
    for (const SolidPart &part : parts) {
        SCOPED_TRACE(part.path);
        const GroupSolid s = groupSolidOf(part.shape);
        const int n = s.faces.Extent();
        // Groups: each face with its neighbours on the same surface.
        const std::vector<std::vector<std::int32_t>> next = buildFaceNeighbours(n, s.table);
        for (int f = 1; f <= n; ++f) {
            // The group is face f and those direct neighbours that lie on its surface. The
            // neighbours' own neighbours are not followed.
            std::vector<std::int32_t> members = {f};
            for (const std::int32_t g : next[static_cast<std::size_t>(f) - 1])
                if (s.records[static_cast<std::size_t>(g) - 1].isSameSurfaceAs(
                        s.records[static_cast<std::size_t>(f) - 1]))
                    members.push_back(g);
            // The binary searches below need the members in ascending order.
            std::sort(members.begin(), members.end());
            bool complete = false;
            const std::vector<Boundary> b =
                buildGroupBoundaries(members, s.faces, s.edges, s.table, s.records, complete);
            // Groups whose boundary cannot be completed are not compared; the count at the end
            // makes sure that some were.
            if (!complete)
                continue;
            ++groups;
            // The truth: the group faces' edges that TopExp finds on exactly one of them and
            // on some face outside, leaving out degenerated edges and seams.
            TopoDS_Compound group;
            BRep_Builder builder;
            builder.MakeCompound(group);
            for (const std::int32_t m : members)
                builder.Add(group, s.faces(m));
            TopTools_IndexedDataMapOfShapeListOfShape inGroup;
            TopExp::MapShapesAndAncestors(group, TopAbs_EDGE, TopAbs_FACE, inGroup);
            std::set<int> expected;
            for (int e = 1; e <= inGroup.Extent(); ++e) {
                const TopoDS_Edge edge = TopoDS::Edge(inGroup.FindKey(e));
                std::set<int> own;
                // Looks the face up in the map of the whole part, so the numbers match members.
                // The set counts a face once even if it is listed twice for a seam.
                for (const TopoDS_Shape &face : inGroup(e))
                    own.insert(s.faces.FindIndex(face));
                // An edge with two own faces lies inside the group, and one that is closed on its
                // face is a seam. The size test must come before IsClosed, which takes the one
                // face left in own.
                if (BRep_Tool::Degenerated(edge) || own.size() != 1 ||
                    BRep_Tool::IsClosed(edge, TopoDS::Face(s.faces(*own.begin()))))
                    continue;
                expected.insert(s.edges.FindIndex(edge));
            }
            std::set<int> got;
            bool againstFaceFirst = true;
            for (std::size_t i = 0; i < b.size(); ++i) {
                const Boundary &x = b[i];
                // Becomes the lowest outside face number among the boundary's edges: edges against
                // faces 9 and 4 and a free one give 4. It stays -1 if all edges are free.
                int smallest = -1;
                for (const BoundaryEdge &e : x.edges) {
                    // insert reports false for an edge already seen, so an edge may appear only
                    // once over all boundaries of the group.
                    EXPECT_TRUE(got.insert(s.edges.FindIndex(e.edge)).second);
                    EXPECT_TRUE(std::binary_search(members.begin(), members.end(), e.insideFace));
                    EXPECT_FALSE(std::binary_search(members.begin(), members.end(), e.outsideFace));
                    if (e.outsideFace > 0 && (smallest < 0 || e.outsideFace < smallest))
                        smallest = e.outsideFace;
                }
                EXPECT_EQ(x.outsideFace, smallest);
                // Boundaries with an outside face must come before the free ones; one that follows
                // a free boundary breaks the order.
                if (i > 0 && x.outsideFace > 0 && b[i - 1].outsideFace < 0)
                    againstFaceFirst = false;
                // Lengths may not grow within the part against faces or within the free part.
                // Where one part changes to the other they are not compared, since the first free
                // boundary may be longer than the last one before it.
                if (i > 0 && (x.outsideFace > 0) == (b[i - 1].outsideFace > 0)) {
                    EXPECT_LE(x.totalLength, b[i - 1].totalLength + 1e-9);
                }
            }
            EXPECT_TRUE(againstFaceFirst);
            ASSERT_EQ(got, expected) << "group of face " << f;
            // A lone plane's outline merges into its wires, each a closed loop.
            if (members.size() == 1 &&
                s.records[static_cast<std::size_t>(f) - 1].surfaceKind == SurfaceKind::Plane) {
                // A face has one outer wire and one more for each hole, so a plate with two holes
                // must give three loops.
                TopTools_IndexedMapOfShape wires;
                TopExp::MapShapes(s.faces(f), TopAbs_WIRE, wires);
                const std::vector<Boundary> loops = mergeTouchingBoundaries(b);
                EXPECT_EQ(static_cast<int>(loops.size()), wires.Extent()) << "face " << f;
                for (const Boundary &loop : loops)
                    EXPECT_TRUE(loop.isClosedLoop()) << "face " << f;
                ++planes;
            }
        }
    }
    std::cout << "face groups with complete boundaries over the sample parts: " << groups
              << ", lone planes among them: " << planes << "\n";
    // Without this the test would pass even if every group had been left out as incomplete.
    EXPECT_GT(groups, 0);
}
