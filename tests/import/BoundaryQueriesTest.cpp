// Queries on group boundaries: on a chamfer strip's outline, and on small chains of edges
// built here with hand-made support records.

#include <import/step/internal/BrepFaceAnalysis.h>
#include <import/step/internal/EdgeFaceTable.h>
#include <import/step/internal/GroupBoundaries.h>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepFilletAPI_MakeChamfer.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRep_Tool.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopoDS.hxx>
#include <gp_Circ.hxx>

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct QuerySolid
{
    // The records are in the order of the faces map, so face number n has its record at n - 1.
    TopTools_IndexedMapOfShape faces, edges;
    EdgeFaceTable table;
    std::vector<FaceRecord> records;
};

// A 20 x 10 x 5 box whose edge along X at y = 0, z = 0 is chamfered (2 by 1) or rounded (2).
QuerySolid edgedBox(bool round)
{
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(20, 10, 5).Shape();
    TopTools_IndexedDataMapOfShapeListOfShape ancestors;
    TopExp::MapShapesAndAncestors(box, TopAbs_EDGE, TopAbs_FACE, ancestors);
    BRepFilletAPI_MakeChamfer chamfer(box);
    BRepFilletAPI_MakeFillet fillet(box);
    for (int k = 1; k <= ancestors.Extent(); ++k) {
        const TopoDS_Edge e = TopoDS::Edge(ancestors.FindKey(k));
        TopoDS_Vertex a, b;
        TopExp::Vertices(e, a, b);
        const gp_Pnt p = BRep_Tool::Pnt(a), q = BRep_Tool::Pnt(b);
        if (std::fabs(p.Y()) + std::fabs(q.Y()) + std::fabs(p.Z()) + std::fabs(q.Z()) < 1e-9) {
            chamfer.Add(2.0, 1.0, e, TopoDS::Face(ancestors(k).First()));
            fillet.Add(2.0, e);
        }
    }
    const TopoDS_Shape shape = round ? fillet.Shape() : chamfer.Shape();
    QuerySolid s;
    TopExp::MapShapes(shape, TopAbs_FACE, s.faces);
    TopExp::MapShapes(shape, TopAbs_EDGE, s.edges);
    s.table = mapEdgeFaces(s.faces, s.edges);
    s.records = analyzeBrepFaces(s.faces, s.edges).records;
    return s;
}

// The one face that is no plane of the box's six directions.
int edgeFace(const QuerySolid &s)
{
    for (const FaceRecord &r : s.records) {
        const float m = std::max({std::fabs(r.axis.x), std::fabs(r.axis.y), std::fabs(r.axis.z)});
        if (r.surfaceKind != SurfaceKind::Plane || m < 0.999f)
            return r.faceId;
    }
    return 0;
}

// Takes the face as a group of its own, so all its edges are outline. An incomplete outline is
// reported here, and the caller still gets what was built.
std::vector<Boundary> outline(const QuerySolid &s, int face)
{
    bool complete = false;
    std::vector<Boundary> b =
        buildGroupBoundaries({face}, s.faces, s.edges, s.table, s.records, complete);
    EXPECT_TRUE(complete);
    return b;
}

// Makes a straight edge on the given vertices, so edges made from the same TopoDS_Vertex really
// share it. The face inside is always 1, and a negative outside number marks a free edge.
BoundaryEdge edgeOf(const TopoDS_Vertex &a, const TopoDS_Vertex &b, std::int32_t outside)
{
    BoundaryEdge e;
    e.edge = BRepBuilderAPI_MakeEdge(a, b).Edge();
    e.insideFace = 1;
    e.outsideFace = outside;
    e.isFree = outside < 0;
    e.length = BRep_Tool::Pnt(a).Distance(BRep_Tool::Pnt(b));
    return e;
}

// Adds up the totals by hand, without putting the edges in order. Free edges count in the total
// length and the free length but not as shared edges. The smallest outside face number stands for
// the whole chain: edges against 4 and 3 give 3.
Boundary chain(const std::vector<BoundaryEdge> &edges)
{
    Boundary b;
    for (const BoundaryEdge &e : edges) {
        b.edges.push_back(e);
        b.totalLength += e.length;
        if (e.isFree)
            b.freeLength += e.length;
        else
            ++b.sharedEdgeCount;
        if (e.outsideFace > 0 && (b.outsideFace < 0 || e.outsideFace < b.outsideFace))
            b.outsideFace = e.outsideFace;
    }
    return b;
}

// Each call makes a new vertex, even for a point used before, so a test that wants edges to meet
// has to keep the vertex and pass it again.
TopoDS_Vertex vertexAt(double x, double y)
{
    return BRepBuilderAPI_MakeVertex(gp_Pnt(x, y, 0));
}

FaceRecord planeRecord(std::int32_t id, glm::vec3 normal, glm::vec3 point)
{
    FaceRecord r;
    r.faceId = id;
    r.surfaceKind = SurfaceKind::Plane;
    r.axis = normal;
    r.axisPoint = point;
    return r;
}

} // namespace

TEST(BoundaryQueries, ChamferOutlineSidesEndsAndTheirMergedLoop)
{
    const QuerySolid s = edgedBox(false);
    const std::vector<Boundary> b = outline(s, edgeFace(s));
    ASSERT_EQ(b.size(), 4u);
    // The outline lists the two long sides first, then the two short ends. The sides have no
    // vertex in common, and each end meets a side in one.
    EXPECT_FALSE(boundariesTouch(b[0], b[1]));
    EXPECT_TRUE(boundariesTouch(b[0], b[2]));
    EXPECT_EQ(countSharedVertices(b[0], b[1]), 0);
    EXPECT_EQ(countSharedVertices(b[0], b[3]), 1);
    for (const Boundary &x : b)
        EXPECT_FALSE(x.isClosedLoop());

    std::vector<TopoDS_Vertex> ends;
    std::int32_t first = 0;
    ASSERT_TRUE(findChainEndVertices(s.records, b[0], ends, first));
    EXPECT_EQ(ends.size(), 2u);
    EXPECT_EQ(first, b[0].outsideFace);

    gp_Dir t;
    ASSERT_TRUE(b[0].longestEdgeTangent(t));
    // The tangent may point either way along the edge, so only its size along x is checked.
    EXPECT_NEAR(std::fabs(t.X()), 1.0, 1e-12);
    // The side's support normal is the outward normal of the face it runs along.
    gp_Dir n;
    std::int32_t support = 0;
    ASSERT_TRUE(b[0].supportNormal(s.faces, n, &support));
    EXPECT_EQ(support, b[0].outsideFace);
    const glm::vec3 a = s.records[static_cast<std::size_t>(support) - 1].axis;
    EXPECT_NEAR(n.Dot(gp_Dir(a.x, a.y, a.z)), 1.0, 1e-6);

    const std::vector<Boundary> merged = mergeTouchingBoundaries(b);
    ASSERT_EQ(merged.size(), 1u);
    EXPECT_TRUE(merged[0].isClosedLoop());
    EXPECT_EQ(merged[0].edges.size(), 4u);
    EXPECT_EQ(merged[0].sharedEdgeCount, 4);
    // Two sides of 20 and two ends of sqrt(2 * 2 + 1 * 1).
    EXPECT_NEAR(merged[0].totalLength, 40 + 2 * std::sqrt(5.0), 1e-9);
    EXPECT_EQ(merged[0].outsideFace,
              std::min({b[0].outsideFace, b[1].outsideFace, b[2].outsideFace, b[3].outsideFace}));
    // A closed loop has no ends. The vector still holds the two found above, so the next check
    // shows that it is emptied on failure and the face number set to -1.
    EXPECT_FALSE(findChainEndVertices(s.records, merged[0], ends, first));
    EXPECT_TRUE(ends.empty());
    EXPECT_EQ(first, -1);
    std::vector<TopoDS_Vertex> vertices;
    merged[0].collectVertices(vertices);
    EXPECT_EQ(vertices.size(), 4u);
    TopoDS_Shape compound;
    ASSERT_TRUE(merged[0].makeCompound(compound));
    TopTools_IndexedMapOfShape inCompound;
    TopExp::MapShapes(compound, TopAbs_EDGE, inCompound);
    EXPECT_EQ(inCompound.Extent(), 4);
    EXPECT_FALSE(Boundary().makeCompound(compound));
    EXPECT_FALSE(hasToleratedFreeGaps(b)); // no free edge to tolerate
}

TEST(BoundaryQueries, FilletSidesAreTangentItsEndsAreNot)
{
    const QuerySolid s = edgedBox(true);
    const std::vector<Boundary> b = outline(s, edgeFace(s));
    ASSERT_EQ(b.size(), 4u);
    // The flag asks whether every edge must be tangent or one is enough. The sides run smoothly
    // into the box planes, while the ends meet planes at right angles and fail even the weaker
    // question. The merged loop has both kinds, so it fails with true and passes with false.
    EXPECT_TRUE(b[0].isTangentToNeighbours(s.faces, true));
    EXPECT_TRUE(b[1].isTangentToNeighbours(s.faces, true));
    EXPECT_FALSE(b[2].isTangentToNeighbours(s.faces, false));
    const std::vector<Boundary> merged = mergeTouchingBoundaries(b);
    ASSERT_EQ(merged.size(), 1u);
    EXPECT_FALSE(merged[0].isTangentToNeighbours(s.faces, true));
    EXPECT_TRUE(merged[0].isTangentToNeighbours(s.faces, false));
    EXPECT_FALSE(Boundary().isTangentToNeighbours(s.faces, true));
}

TEST(BoundaryQueries, SharedEndsPairNeedsTwoSupportsMeetingAtBothEnds)
{
    // Two sides from (0, 0) to (10, 0): a straight one and a bent one over (5, 2).
    const TopoDS_Vertex a = vertexAt(0, 0), b = vertexAt(10, 0), m = vertexAt(5, 2);
    // The records are looked up by face number, so they stand in the order 1 to 4. Faces 3 and 4
    // lie on the same plane, y = 4, which makes the bent side a chain along one surface although
    // it borders two faces.
    const std::vector<FaceRecord> records = {
        planeRecord(1, {0, 0, 1}, {0, 0, 0}), planeRecord(2, {0, -1, 0}, {0, 0, 0}),
        planeRecord(3, {0, 1, 0}, {0, 4, 0}), planeRecord(4, {0, 1, 0}, {0, 4, 0})};
    const Boundary straight = chain({edgeOf(a, b, 2)});
    // The two edges are given from the far end first, so the answer cannot depend on their order
    // in the chain.
    const Boundary bent = chain({edgeOf(m, b, 4), edgeOf(a, m, 3)});
    EXPECT_TRUE(isSharedEndsPair({straight, bent}, records));
    EXPECT_TRUE(isSharedEndsPair({bent, straight}, records));
    // Both sides against one surface, or one side only.
    EXPECT_FALSE(isSharedEndsPair({chain({edgeOf(a, b, 3)}), bent}, records));
    EXPECT_FALSE(isSharedEndsPair({straight}, records));
    // A bent side against two unrelated faces is no one-surface chain.
    EXPECT_FALSE(isSharedEndsPair({straight, chain({edgeOf(m, b, 2), edgeOf(a, m, 3)})}, records));
    // A side that stops short of one end.
    const TopoDS_Vertex c = vertexAt(9, 0);
    EXPECT_FALSE(isSharedEndsPair({straight, chain({edgeOf(m, c, 4), edgeOf(a, m, 3)})}, records));
    // A side with a free edge is no chain of shared edges.
    EXPECT_FALSE(isSharedEndsPair({straight, chain({edgeOf(m, b, -1), edgeOf(a, m, 3)})}, records));
}

TEST(BoundaryQueries, FreeGapsAreToleratedOnlyWhenShortAndPresent)
{
    // A 20 x 2 strip: the lower side against face 1 with a free stretch at x 10, the upper
    // side against face 2, short ends against faces 3 and 4.
    const TopoDS_Vertex a = vertexAt(0, 0), g0 = vertexAt(10, 0), b = vertexAt(20, 0);
    const TopoDS_Vertex c = vertexAt(0, 2), d = vertexAt(20, 2);
    // The gap is cut out of the lower side, whose total length stays 20. With 0.05 the free part
    // is about 0.25 percent of the shared 19.95; with 0.5 it is about 2.6 percent of 19.5.
    auto lower = [&](double gap) {
        const TopoDS_Vertex g1 = vertexAt(10 + gap, 0);
        return chain({edgeOf(a, g0, 1), edgeOf(g0, g1, -1), edgeOf(g1, b, 1)});
    };
    const Boundary upper = chain({edgeOf(c, d, 2)});
    const Boundary left = chain({edgeOf(a, c, 3)});
    const Boundary right = chain({edgeOf(b, d, 4)});
    EXPECT_TRUE(hasToleratedFreeGaps({lower(0.05), upper, left, right}));
    EXPECT_TRUE(hasToleratedFreeGaps({lower(0.05), upper}));
    // 0.5 free against 19.5 shared is more than 1%.
    EXPECT_FALSE(hasToleratedFreeGaps({lower(0.5), upper, left, right}));
    // Without any free edge there is nothing to tolerate.
    EXPECT_FALSE(hasToleratedFreeGaps({chain({edgeOf(a, b, 1)}), upper, left, right}));
    // Sides that touch, or an end touching one side only, or too long.
    EXPECT_FALSE(hasToleratedFreeGaps({lower(0.05), left, upper}));
    // This end starts at the lower side's vertex a, but its other vertex, at (0, 1), is new and
    // belongs to no side.
    EXPECT_FALSE(hasToleratedFreeGaps({lower(0.05), upper, chain({edgeOf(a, vertexAt(0, 1), 3)})}));
    // A single side has no opposite one, so it is refused even with a gap that is short enough.
    EXPECT_FALSE(hasToleratedFreeGaps({lower(0.05)}));
}

TEST(BoundaryQueries, EdgePointAtFollowsTheCurveAndItsLocation)
{
    const gp_Circ circle(gp_Ax2(gp_Pnt(1, 2, 3), gp_Dir(0, 0, 1), gp_Dir(1, 0, 0)), 2.0);
    // Half a circle of radius 2 around (1, 2, 3), starting in the direction of x. The fraction 0.5
    // is a quarter turn and gives (1, 4, 3); 1.0 is the far end, (-1, 2, 3).
    TopoDS_Edge arc = BRepBuilderAPI_MakeEdge(circle, 0.0, M_PI).Edge();
    gp_Pnt p;
    ASSERT_TRUE(edgePointAt(arc, 0.5, p));
    EXPECT_NEAR(p.Distance(gp_Pnt(1, 4, 3)), 0.0, 1e-12);
    gp_Trsf shift;
    shift.SetTranslation(gp_Vec(0, 0, 10));
    // Moves the edge by its location and leaves the circle underneath as it was, so the z of 13 is
    // reached only if the location is applied to the point.
    arc.Move(TopLoc_Location(shift));
    ASSERT_TRUE(edgePointAt(arc, 1.0, p));
    EXPECT_NEAR(p.Distance(gp_Pnt(-1, 2, 13)), 0.0, 1e-12);
    EXPECT_FALSE(edgePointAt(TopoDS_Edge(), 0.5, p));
}
