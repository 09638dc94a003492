// Blend marks, face groups with their widths, spherical corners and coaxial hole groups:
// small solids built here, and on the sample parts against OpenCASCADE's own adaptors.

#include "SolidParts.h"

#include <import/step/StepReader.h>
#include <import/step/internal/BlendGroups.h>
#include <import/step/internal/BrepFaceAnalysis.h>
#include <import/step/internal/EdgeFaceTable.h>
#include <import/step/internal/GroupWidths.h>
#include <import/step/internal/HoleGroups.h>

#include <BRepAdaptor_Surface.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepFilletAPI_MakeChamfer.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRep_Tool.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopoDS.hxx>
#include <gp_Ax2.hxx>
#include <gp_Cylinder.hxx>
#include <gp_Lin.hxx>

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <map>
#include <set>
#include <stdexcept>

namespace {

struct BlendSolid
{
    // Both maps count from 1 while records counts from 0, so the record of face k is records[k -
    // 1]. The table is indexed by the edge number itself, so its entry 0 belongs to no edge. Face
    // numbers found in the table are numbers in this faces map.
    TopTools_IndexedMapOfShape faces, edges;
    EdgeFaceTable table;
    BrepFaceAnalysis analysis;
};

// Numbers every face and edge once, then runs the edge table and the analysis on those same maps.
// The maps have to be filled first, and both calls must get the same pair, or the face numbers in
// the table and in the records would mean different faces.
BlendSolid blendSolidOf(const TopoDS_Shape &shape)
{
    BlendSolid s;
    TopExp::MapShapes(shape, TopAbs_FACE, s.faces);
    TopExp::MapShapes(shape, TopAbs_EDGE, s.edges);
    s.table = mapEdgeFaces(s.faces, s.edges);
    s.analysis = analyzeBrepFaces(s.faces, s.edges);
    return s;
}

// The edges of a 20 x 10 x 5 box that lie on the given lines through its corner at the origin.
template <typename Pick> std::vector<TopoDS_Edge> pickedBoxEdges(const TopoDS_Shape &box, Pick pick)
{
    // Mapping the edges first gives each box edge once, although two faces share it; a plain walk
    // over the faces would hand the same edge to the caller twice.
    std::vector<TopoDS_Edge> out;
    TopTools_IndexedMapOfShape edges;
    TopExp::MapShapes(box, TopAbs_EDGE, edges);
    for (int k = 1; k <= edges.Extent(); ++k) {
        const TopoDS_Edge e = TopoDS::Edge(edges(k));
        TopoDS_Vertex a, b;
        TopExp::Vertices(e, a, b);
        if (pick(BRep_Tool::Pnt(a), BRep_Tool::Pnt(b)))
            out.push_back(e);
    }
    return out;
}

// The four absolute values add up to zero only when both ends have y = 0 and z = 0, whichever end
// comes first. On the 20 x 10 x 5 box the edge from (0, 0, 0) to (20, 0, 0) gives 0, while the
// edge along y from the origin gives 10.
bool runsAlongXAtOrigin(const gp_Pnt &p, const gp_Pnt &q)
{
    return std::fabs(p.Y()) + std::fabs(q.Y()) + std::fabs(p.Z()) + std::fabs(q.Z()) < 1e-9;
}

// Rounds the box edge along x at the origin, or with threeAtCorner the three edges that meet
// there. The radius has to fit the shortest box side, 5; the tests use 3 for one edge and 2 for
// the corner.
TopoDS_Shape filletedBlendBox(double radius, bool threeAtCorner)
{
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(20, 10, 5).Shape();
    BRepFilletAPI_MakeFillet fillet(box);
    for (const TopoDS_Edge &e : pickedBoxEdges(box, [&](const gp_Pnt &p, const gp_Pnt &q) {
             // The x edge is taken in both modes, so threeAtCorner adds two edges to it and never
             // replaces it.
             if (runsAlongXAtOrigin(p, q))
                 return true;
             if (!threeAtCorner)
                 return false;
             // The edges along y and z from the origin as well.
             const bool alongY =
                 std::fabs(p.X()) + std::fabs(q.X()) + std::fabs(p.Z()) + std::fabs(q.Z()) < 1e-9;
             const bool alongZ =
                 std::fabs(p.X()) + std::fabs(q.X()) + std::fabs(p.Y()) + std::fabs(q.Y()) < 1e-9;
             return alongY || alongZ;
         }))
        fillet.Add(radius, e);
    return fillet.Shape();
}

// Chamfers the x edge at the origin with two different legs. d1 is laid off on the face passed to
// Add and d2 on the other one. That face is the first ancestor of the edge, so which box side gets
// d1 depends on the order of the map, and a test should not count on either side.
TopoDS_Shape chamferedBlendBox(double d1, double d2)
{
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(20, 10, 5).Shape();
    TopTools_IndexedDataMapOfShapeListOfShape ancestors;
    // The chamfer needs a face beside its edge, so the edges are mapped here together with the
    // faces that use them, unlike for the fillet, which takes the edge alone.
    TopExp::MapShapesAndAncestors(box, TopAbs_EDGE, TopAbs_FACE, ancestors);
    BRepFilletAPI_MakeChamfer chamfer(box);
    for (int k = 1; k <= ancestors.Extent(); ++k) {
        const TopoDS_Edge e = TopoDS::Edge(ancestors.FindKey(k));
        TopoDS_Vertex a, b;
        TopExp::Vertices(e, a, b);
        if (runsAlongXAtOrigin(BRep_Tool::Pnt(a), BRep_Tool::Pnt(b)))
            chamfer.Add(d1, d2, e, TopoDS::Face(ancestors(k).First()));
    }
    return chamfer.Shape();
}

// A 40 x 40 x 10 block with, from its top: a blind hole r 3, 4 deep; a through hole r 2; and a
// counterbore r 5, 3 deep over a through hole r 2.5.
TopoDS_Shape drilledTestBlock()
{
    TopoDS_Shape block = BRepPrimAPI_MakeBox(40, 40, 10).Shape();
    // Each cut works on the result of the one before. The cylinders run 1 past the block's faces
    // where a hole is open, so no cylinder end is coplanar with a block face. The blind hole's
    // cylinder goes from z = 6 to 11 in a block that ends at 10, which leaves a depth of 4.
    const auto cut = [&block](const gp_Pnt &base, double r, double h) {
        block =
            BRepAlgoAPI_Cut(block, BRepPrimAPI_MakeCylinder(gp_Ax2(base, gp::DZ()), r, h).Shape())
                .Shape();
    };
    cut(gp_Pnt(10, 10, 6), 3, 5);
    cut(gp_Pnt(30, 10, -1), 2, 12);
    cut(gp_Pnt(20, 30, 7), 5, 4);
    // The counterbore has already taken z = 7 to 10 here, so this cylinder leaves a wall of radius
    // 2.5 only from z = 0 to 7, with a ring-shaped shoulder at z = 7 between the radii 2.5 and 5.
    cut(gp_Pnt(20, 30, -1), 2.5, 12);
    return block;
}

// Returns the first match in face order, or null when there is none, so callers check before they
// read. The pointer leads into the records of s and is good only as long as that BlendSolid lives.
const FaceRecord *faceOfRadius(const BlendSolid &s, SurfaceKind kind, double radius)
{
    for (const FaceRecord &r : s.analysis.records)
        if (r.surfaceKind == kind && std::fabs(r.radius - radius) < 1e-6)
            return &r;
    return nullptr;
}

// A boundary of one straight edge that belongs to no solid. Just the edge and the lengths are
// filled in; support faces and counts keep their defaults, which is enough for measuring widths.
Boundary straightTestBoundary(const gp_Pnt &a, const gp_Pnt &b)
{
    Boundary out;
    BoundaryEdge e;
    e.edge = BRepBuilderAPI_MakeEdge(a, b).Edge();
    e.length = a.Distance(b);
    out.edges.push_back(e);
    out.totalLength = e.length;
    return out;
}

} // namespace

TEST(WidthMetric, ChordAndSetbackWidths)
{
    struct Case
    {
        gp_Vec s;
        bool setback;
        gp_Vec nA, nB;
        bool ok;
        double width;
        std::size_t vectors;
    };
    // The first two rows enclose the smallest accepted chord: 0.01 is refused and 0.011 passes. In
    // the setback rows the cross product of the two normals is the corner line, here x. The part
    // of s along it is dropped, so the 7 in (7, -2, 2) does not count, and the larger of the
    // remaining legs is the width. Opposite normals or a zero normal give no corner line, so the
    // last two rows fail.
    const Case cases[] = {
        {gp_Vec(0.01, 0, 0), false, {}, {}, false, 0.0, 0},
        {gp_Vec(0, 0.011, 0), false, {}, {}, true, 0.011, 1},
        {gp_Vec(3, 4, 0), false, {}, {}, true, 5.0, 1},
        // A 45 degree chamfer between a floor (normal z) and a wall (normal -y), legs 2 and 2:
        // from the floor edge (y = 2, z = 0) to the wall edge (y = 0, z = 2), along x too.
        {gp_Vec(7, -2, 2), true, gp_Vec(0, 0, 1), gp_Vec(0, -1, 0), true, 2.0, 2},
        // Legs 1 (floor) and 3 (wall).
        {gp_Vec(0, -1, 3), true, gp_Vec(0, 0, 1), gp_Vec(0, -1, 0), true, 3.0, 2},
        {gp_Vec(0, -1, 3), true, gp_Vec(0, 0, 1), gp_Vec(0, 0, -1), false, 0.0, 0},
        {gp_Vec(0, -1, 3), true, gp_Vec(0, 0, 0), gp_Vec(0, -1, 0), false, 0.0, 0},
    };
    for (const Case &c : cases) {
        std::vector<glm::dvec3> vectors;
        // No row expects -1, so a call that reports success without writing the width is caught.
        double width = -1.0;
        EXPECT_EQ(widthMetric(c.s, c.setback, c.nA, c.nB, vectors, width), c.ok)
            << c.s.X() << " " << c.s.Y() << " " << c.s.Z();
        // Width and vectors are compared on success only; for the failing rows the return value is
        // the whole expectation.
        if (c.ok) {
            EXPECT_NEAR(width, c.width, 1e-9);
            EXPECT_EQ(vectors.size(), c.vectors);
        }
    }
}

// Measures from one fixed line along x to a series of others. The outputs and the diagnostics are
// reused from call to call, so every status checked must have been written by the call just before
// it.
TEST(BoundaryWidth, ParallelTaperedTouchingAndEmptyBoundaries)
{
    WidthDiagnostics diagnostics;
    double width = 0.0;
    gp_Pnt a, b;
    std::vector<glm::dvec3> vectors;
    // A zero vector, which would fail as a support normal. It will do here because the chord
    // measurement, chosen by the false before it, needs no normals.
    const gp_Vec none;

    const Boundary lower = straightTestBoundary(gp_Pnt(0, 0, 0), gp_Pnt(10, 0, 0));
    const Boundary upper = straightTestBoundary(gp_Pnt(0, 3, 0), gp_Pnt(10, 3, 0));
    ASSERT_TRUE(
        lower.measureWidthTo(upper, false, none, none, false, width, a, b, vectors, diagnostics));
    EXPECT_STREQ(diagnostics.status, WidthStatus::Ok);
    EXPECT_STREQ(diagnostics.method, WidthMethod::BoundaryChord);
    EXPECT_NEAR(width, 3.0, 1e-7);
    EXPECT_NEAR(diagnostics.exactDistance, 3.0, 1e-7);
    EXPECT_EQ(vectors.size(), 11u); // the exact pair and five samples from each side
    // The point a lies on the boundary that is asked and b on the one passed in, so the difference
    // is +3 and not -3.
    EXPECT_NEAR(b.Y() - a.Y(), 3.0, 1e-7);

    // The gap grows from 2 at x = 0 to 4 at x = 10. A width above 3.5 can be neither the nearest
    // distance, 2, nor the middle value, 3, so the result has to come from the wide end. The
    // allowance of 0.5 on the smallest sample leaves room for samples taken a little away from the
    // narrow end.
    const Boundary tapered = straightTestBoundary(gp_Pnt(0, 2, 0), gp_Pnt(10, 4, 0));
    ASSERT_TRUE(
        lower.measureWidthTo(tapered, false, none, none, false, width, a, b, vectors, diagnostics));
    EXPECT_STREQ(diagnostics.status, WidthStatus::OkVariableGroupWidth);
    EXPECT_GT(width, 3.5);
    EXPECT_NEAR(diagnostics.sampledMin, 2.0, 0.5);

    // A gap from 2 to 2.1 varies by 5 percent, which still counts as constant, so the status stays
    // plain Ok.
    const Boundary slight = straightTestBoundary(gp_Pnt(0, 2, 0), gp_Pnt(10, 2.1, 0));
    ASSERT_TRUE(
        lower.measureWidthTo(slight, false, none, none, false, width, a, b, vectors, diagnostics));
    EXPECT_STREQ(diagnostics.status, WidthStatus::Ok);

    const Boundary close = straightTestBoundary(gp_Pnt(0, 0.005, 0), gp_Pnt(10, 0.005, 0));
    // A marker value: after the refused measurement below, width must still hold it, which shows
    // that a failure leaves the caller's width alone.
    width = -7.0;
    EXPECT_FALSE(
        lower.measureWidthTo(close, false, none, none, false, width, a, b, vectors, diagnostics));
    EXPECT_STREQ(diagnostics.status, WidthStatus::ExactDistanceTooSmall);
    EXPECT_EQ(width, -7.0);

    // A default Boundary has no edges, so no compound can be made of it and the measurement stops
    // before any distance is taken.
    EXPECT_FALSE(lower.measureWidthTo(Boundary(), false, none, none, false, width, a, b, vectors,
                                      diagnostics));
    EXPECT_STREQ(diagnostics.status, WidthStatus::CompoundBuildFailed);

    // Parallel supports give no corner line to measure across.
    EXPECT_FALSE(lower.measureWidthTo(upper, true, gp_Vec(0, 0, 1), gp_Vec(0, 0, 1), false, width,
                                      a, b, vectors, diagnostics));
    EXPECT_STREQ(diagnostics.status, WidthStatus::ExactMetricFailed);
    // The method is reported even though the measurement failed, so a caller can tell which way of
    // measuring was tried.
    EXPECT_STREQ(diagnostics.method, WidthMethod::SupportSetback);
}

// The box side that gets the leg of 3 depends on the map order, but the larger leg is 3 either
// way. The straight distance across this chamfer would be sqrt(1 + 9), about 3.162, so the tight
// tolerance also proves that the legs are measured and not the chord.
TEST(BlendGroups, ChamferIsMeasuredAsTheLargerLeg)
{
    const BlendSolid s = blendSolidOf(chamferedBlendBox(1.0, 3.0));
    int chamfers = 0;
    for (const FaceRecord &r : s.analysis.records) {
        if (r.surfaceKind != SurfaceKind::Plane)
            continue;
        // The box's own faces have a normal along one axis, so y or z is 0 for each of them. The
        // chamfer's normal has the parts 1 / sqrt(10) and 3 / sqrt(10), about 0.316 and 0.949, and
        // both pass 0.1.
        const bool slanted = std::fabs(r.axis.y) > 0.1 && std::fabs(r.axis.z) > 0.1;
        if (!slanted)
            continue;
        ++chamfers;
        // It shares one edge with each neighbour: no bridge.
        EXPECT_EQ(r.blendMark, 0);
        ASSERT_TRUE(r.hasGroupWidth);
        EXPECT_NEAR(r.groupWidth, 3.0, 1e-6);
        EXPECT_EQ(r.groupKind, FaceGroupKind::PlanarConical);
        // A group is numbered after its smallest face, so a group number equal to the face number
        // fits a strip that forms a group by itself.
        EXPECT_EQ(r.groupId, r.faceId);
    }
    // Without this count the test would pass with nothing checked if no face counted as slanted.
    EXPECT_EQ(chamfers, 1);
}

// A rounded edge between two perpendicular planes begins one radius away from the corner on either
// side, so its setback width equals the radius, 3. The chord across it would be 3 * sqrt(2), about
// 4.243, which the tolerance rules out.
TEST(BlendGroups, FilletIsABlendOfItsRadiusAndNoHole)
{
    const BlendSolid s = blendSolidOf(filletedBlendBox(3.0, false));
    const FaceRecord *fillet = faceOfRadius(s, SurfaceKind::Cylinder, 3.0);
    ASSERT_NE(fillet, nullptr);
    EXPECT_EQ(fillet->blendMark, 2);
    EXPECT_NEAR(fillet->blendSize, 3.0, 1e-9);
    EXPECT_EQ(fillet->groupKind, FaceGroupKind::CylindricalToroidal);
    ASSERT_TRUE(fillet->hasGroupWidth);
    EXPECT_NEAR(fillet->groupWidth, 3.0, 1e-6);
    // A fillet is a cylinder just as a hole wall is, so the two analyses have to keep apart on the
    // same kind of surface.
    EXPECT_FALSE(fillet->isHoleFace);
    for (const FaceRecord &r : s.analysis.records) {
        // Holds for the box's planes as well as for the fillet: no face of this solid takes its
        // shading from another one.
        EXPECT_FALSE(r.topShaded);
        EXPECT_EQ(r.shadingFaceId, -1);
    }
}

// The patch where three fillets of radius 2 meet must land in their group instead of forming its
// own. The three group numbers are collected in a set, so one entry left means that the fillets
// already agree among themselves before the sphere is compared with them.
TEST(BlendGroups, SphericalCornerJoinsItsThreeFillets)
{
    const BlendSolid s = blendSolidOf(filletedBlendBox(2.0, true));
    const FaceRecord *sphere = faceOfRadius(s, SurfaceKind::Sphere, 2.0);
    if (!sphere)
        GTEST_SKIP() << "OpenCASCADE closed this corner without a spherical patch";
    std::set<std::int32_t> joined;
    // The search for the smallest face number starts with the sphere's own, because the group
    // takes the smallest number of all its members, and that may be the sphere.
    std::int32_t smallest = sphere->faceId;
    for (const FaceRecord &r : s.analysis.records)
        if (r.surfaceKind == SurfaceKind::Cylinder && std::fabs(r.radius - 2.0) < 1e-6) {
            joined.insert(r.groupId);
            smallest = std::min(smallest, r.faceId);
        }
    ASSERT_EQ(joined.size(), 1u);
    EXPECT_EQ(sphere->groupId, *joined.begin());
    EXPECT_EQ(sphere->groupId, smallest);
    EXPECT_EQ(sphere->groupKind, FaceGroupKind::CylindricalToroidal);
    ASSERT_TRUE(sphere->hasGroupWidth);
    EXPECT_NEAR(sphere->groupWidth, 2.0, 1e-6);
}

TEST(BlendGroups, PlanesOfOneSurfaceShareAGroupAndCurvedFacesNever)
{
    // The fused blocks leave the top split in two coplanar faces.
    const TopoDS_Shape a = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 10, 10, 5).Shape();
    const TopoDS_Shape b = BRepPrimAPI_MakeBox(gp_Pnt(10, 0, 0), 10, 10, 5).Shape();
    const BlendSolid s = blendSolidOf(BRepAlgoAPI_Fuse(a, b).Shape());
    // Counts upward planes per group number. With the top split in two, the expected content is
    // one key with the count 2; two keys with the count 1 would mean that the coplanar halves were
    // not joined.
    std::map<std::int32_t, int> tops;
    for (const FaceRecord &r : s.analysis.records)
        if (r.surfaceKind == SurfaceKind::Plane && r.axis.z > 0.99)
            ++tops[r.groupId];
    if (tops.size() == 1 && tops.begin()->second == 1)
        GTEST_SKIP() << "the fuse merged the top faces";
    ASSERT_EQ(tops.size(), 1u);
    EXPECT_EQ(tops.begin()->second, 2);
    // Face numbers start at 1, so 0 can stand for not found yet. The records are in face order,
    // which makes the first upward plane the one with the smaller number, and the group has to
    // carry that number.
    std::int32_t first = 0;
    for (const FaceRecord &r : s.analysis.records)
        if (r.surfaceKind == SurfaceKind::Plane && r.axis.z > 0.99 && first == 0)
            first = r.faceId;
    EXPECT_EQ(tops.begin()->first, first);
}

// The counterbore and the narrower hole below it share an axis but differ in radius, so they count
// as two holes and the block has four in all. Walls are gathered by hole number first, as one hole
// may consist of several faces.
TEST(HoleGroups, BlindThroughAndCounterboredHoles)
{
    const BlendSolid s = blendSolidOf(drilledTestBlock());
    std::map<std::int32_t, std::vector<const FaceRecord *>> holes;
    for (const FaceRecord &r : s.analysis.records)
        if (r.isHoleFace)
            holes[r.holeGroup].push_back(&r);
    ASSERT_EQ(holes.size(), 4u);
    // Numbers have no gaps.
    EXPECT_EQ(holes.begin()->first, 1);
    EXPECT_EQ(holes.rbegin()->first, 4);
    std::map<double, const FaceRecord *> byRadius;
    for (const auto &[group, faces] : holes)
        byRadius[faces.front()->holeRadius] = faces.front();
    ASSERT_EQ(byRadius.size(), 4u);
    const auto at = [&](double r) {
        // The radii are computed doubles, so an exact lookup could miss. Starting 1e-6 lower still
        // finds a key such as 4.9999999 when 5.0 is asked for.
        auto it = byRadius.lower_bound(r - 1e-6);
        EXPECT_NE(it, byRadius.end());
        return it->second;
    };
    EXPECT_TRUE(at(3.0)->hasFlatBottom);
    EXPECT_NEAR(at(3.0)->holeDepth, 4.0, 1e-6);
    EXPECT_FALSE(at(2.0)->hasFlatBottom);
    EXPECT_NEAR(at(2.0)->holeDepth, 10.0, 1e-6);
    EXPECT_TRUE(at(5.0)->hasFlatBottom); // the counterbore stands on its shoulder
    EXPECT_NEAR(at(5.0)->holeDepth, 3.0, 1e-6);
    EXPECT_FALSE(at(2.5)->hasFlatBottom);
    // The narrow hole is measured from the shoulder at z = 7 down to z = 0, not through the whole
    // block.
    EXPECT_NEAR(at(2.5)->holeDepth, 7.0, 1e-6);
}

// Works on hand-filled records, so that each rule can be broken alone: every variant is a copy of
// a good wall with one or two fields changed.
TEST(HoleGroups, CandidatesAndSameHoleRules)
{
    FaceRecord wall;
    wall.faceId = 1;
    wall.surfaceKind = SurfaceKind::Cylinder;
    wall.facesInward = true;
    wall.radius = 2.0;
    wall.height = 5.0;
    wall.axis = glm::vec3(0, 0, 1);
    wall.axialMin = 0.0;
    wall.axialMax = 5.0;
    // Half a turn is enough for a candidate; holes are often split into two half cylinders.
    wall.angularSpan = 3.14159;
    EXPECT_TRUE(isHoleWallCandidate(wall));
    FaceRecord boss = wall;
    boss.facesInward = false;
    EXPECT_FALSE(isHoleWallCandidate(boss));
    FaceRecord blend = wall;
    blend.blendMark = 2;
    EXPECT_FALSE(isHoleWallCandidate(blend));
    FaceRecord tilted = wall;
    // Two degrees off z is already too much: the axis keeps a z part of about 0.9994, while one
    // degree would leave 0.9998.
    const double a = 2.0 * 3.14159265358979 / 180.0;
    tilted.axis = glm::vec3(float(std::sin(a)), 0.0f, float(std::cos(a)));
    EXPECT_FALSE(isHoleWallCandidate(tilted));

    // Entry 0 is empty because edges count from 1. Edge 1 joins faces 1 and 2, edge 2 joins faces
    // 2 and 3, so faces 1 and 3 have no edge in common.
    const EdgeFaceTable table{{}, {1, 2}, {2, 3}};
    FaceRecord half = wall;
    half.faceId = 2;
    EXPECT_TRUE(isSameHole(wall, half, table));
    FaceRecord above = wall;
    above.faceId = 3;
    above.axialMin = 5.2;
    above.axialMax = 9.0;
    EXPECT_FALSE(isSameHole(wall, above, table)); // 0.2 apart
    above.axialMin = 5.0;
    EXPECT_FALSE(isSameHole(wall, above, table)); // touching, but no shared edge
    // Nothing but the face number changes here. As face 2 the upper wall shares edge 1 with the
    // lower one, and this alone turns the answer to yes.
    above.faceId = 2;
    EXPECT_TRUE(isSameHole(wall, above, table));
    FaceRecord wider = half;
    // This copy has the shared edge and the same height range as the wall, so the radius, 2.2
    // against 2.0, is what keeps them apart.
    wider.radius = 2.2;
    EXPECT_FALSE(isSameHole(wall, wider, table));
}

// Every partial cylinder whose straight edges along its axis border two planes that meet at an
// angle, by OpenCASCADE's adaptors alone, is a blend of its radius; no blend is a hole wall.
TEST(BlendGroups, PartsFilletCylindersMatchAdaptorAnalysis)
{
    int checked = 0;
    for (const SolidPart &part : installedSolidParts()) {
        const BlendSolid s = blendSolidOf(part.shape);
        for (int k = 1; k <= s.faces.Extent(); ++k) {
            const TopoDS_Face face = TopoDS::Face(s.faces(k));
            const BRepAdaptor_Surface surface(face);
            const FaceRecord &r = s.analysis.records[static_cast<std::size_t>(k) - 1];
            if (r.blendMark != 0) {
                EXPECT_FALSE(r.isHoleFace) << part.path << " face " << k;
            }
            if (surface.GetType() != GeomAbs_Cylinder)
                continue;
            const gp_Dir axis = surface.Cylinder().Axis().Direction();
            const double u0 = surface.FirstUParameter(), u1 = surface.LastUParameter();
            const double span = std::fabs(u1 - u0);
            // Drops slivers and cylinders that go nearly all the way round, so that partial ones
            // remain.
            if (span < 0.1 || span > 2 * M_PI - 0.1)
                continue;
            std::vector<gp_Dir> normals;
            std::set<int> seen;
            TopTools_IndexedMapOfShape own;
            TopExp::MapShapes(face, TopAbs_EDGE, own);
            for (int e = 1; e <= own.Extent(); ++e) {
                const TopoDS_Edge edge = TopoDS::Edge(own(e));
                TopoDS_Vertex va, vb;
                TopExp::Vertices(edge, va, vb);
                if (va.IsNull() || vb.IsNull())
                    continue;
                const gp_Vec d(BRep_Tool::Pnt(va), BRep_Tool::Pnt(vb));
                // Compares the line between the edge's ends with the axis. A closed edge starts
                // and ends in one point and is dropped by its length; an arc across the cylinder
                // has a chord at right angles to the axis and fails the 0.999.
                if (d.Magnitude() < 1e-6 || std::fabs(d.Normalized().Dot(gp_Vec(axis))) < 0.999)
                    continue;
                for (int f : s.table[static_cast<std::size_t>(s.edges.FindIndex(edge))]) {
                    // The table also lists face k itself for its own edges. The set keeps a
                    // neighbour from adding its normal twice when it meets the cylinder along
                    // several edge pieces.
                    if (f == k || !seen.insert(f).second)
                        continue;
                    const BRepAdaptor_Surface other(TopoDS::Face(s.faces(f)));
                    if (other.GetType() != GeomAbs_Plane)
                        continue;
                    normals.push_back(other.Plane().Axis().Direction());
                }
            }
            // The planes' axes are read without the face orientation, so the sign of their product
            // means nothing and its absolute value is used. Parallel planes are left out: the
            // round end of a slot also runs into two planes, but these give 1.0, above the limit
            // of 0.95, and it is no corner blend.
            if (normals.size() != 2 || std::fabs(normals[0].Dot(normals[1])) > 0.95)
                continue;
            ++checked;
            EXPECT_EQ(r.blendMark, 2) << part.path << " face " << k;
            EXPECT_NEAR(r.blendSize, surface.Cylinder().Radius(), 1e-6)
                << part.path << " face " << k;
        }
    }
    // On a machine without the sample parts the loop proves nothing, so the test reports a skip
    // and not a pass.
    if (checked == 0)
        GTEST_SKIP() << "no sample part with fillets installed (packages occt-misc, "
                        "freecad-common)";
}

// The records read again from a STEP file number its faces as OpenCASCADE's own face map of
// the file does, with the neighbours its edge ancestors give.
TEST(StepFaceRecords, ReadAgainMatchesTheFileFaceMap)
{
    const std::string path = "/usr/share/opencascade/data/step/screw.step";
    const TopoDS_Shape shape = readSolidShape(path);
    if (shape.IsNull())
        GTEST_SKIP() << "screw.step not installed (package occt-misc)";
    std::vector<FaceRecord> records;
    std::vector<std::vector<std::int32_t>> neighbours;
    // Starts with a failure value, so the None expected below must have been written by the call.
    StepReadFailure why = StepReadFailure::NotStep;
    std::int32_t numbered = 0;
    ASSERT_TRUE(readStepFaceRecords(path, records, neighbours, numbered, &why));
    EXPECT_EQ(why, StepReadFailure::None);
    TopTools_IndexedMapOfShape faces;
    TopExp::MapShapes(shape, TopAbs_FACE, faces);
    ASSERT_EQ(records.size(), static_cast<std::size_t>(faces.Extent()));
    EXPECT_EQ(numbered, faces.Extent()); // every face of screw.step has triangles
    ASSERT_EQ(neighbours.size(), records.size());
    TopTools_IndexedDataMapOfShapeListOfShape ancestors;
    TopExp::MapShapesAndAncestors(shape, TopAbs_EDGE, TopAbs_FACE, ancestors);
    // Builds the neighbour sets without the edge table under test. Both orders of every face pair
    // are visited, so each face gets the other. Faces that share several edges are entered once,
    // and an edge used twice by one face, such as a cylinder's seam, adds nothing because i equals
    // j.
    std::vector<std::set<std::int32_t>> expected(records.size());
    for (int e = 1; e <= ancestors.Extent(); ++e)
        for (const TopoDS_Shape &a : ancestors(e))
            for (const TopoDS_Shape &b : ancestors(e)) {
                const int i = faces.FindIndex(a), j = faces.FindIndex(b);
                if (i != j)
                    expected[static_cast<std::size_t>(i) - 1].insert(j);
            }
    for (std::size_t k = 0; k < records.size(); ++k) {
        EXPECT_EQ(records[k].faceId, static_cast<std::int32_t>(k) + 1);
        EXPECT_EQ(std::set<std::int32_t>(neighbours[k].begin(), neighbours[k].end()), expected[k])
            << "face " << k + 1;
        const BRepAdaptor_Surface surface(TopoDS::Face(faces(static_cast<int>(k) + 1)));
        if (surface.GetType() == GeomAbs_Plane) {
            EXPECT_EQ(records[k].surfaceKind, SurfaceKind::Plane) << "face " << k + 1;
        } else if (surface.GetType() == GeomAbs_Cylinder) {
            EXPECT_EQ(records[k].surfaceKind, SurfaceKind::Cylinder) << "face " << k + 1;
        }
    }

    // Emptied by hand, so the last check shows that a failed read puts no records in.
    records.clear();
    EXPECT_FALSE(
        readStepFaceRecords("/nonexistent/part.step", records, neighbours, numbered, &why));
    EXPECT_EQ(why, StepReadFailure::Unreadable);
    EXPECT_TRUE(records.empty());
}

// On the sample parts, by OpenCASCADE's adaptors alone: every full-turn cylinder face along z
// whose material lies outside it (its normal points to the axis) and that is no blend is a
// hole wall of its radius; every hole wall is such a cylinder or part of one, and the walls
// of one hole share one axis line.
TEST(HoleGroups, PartsHoleWallsMatchAdaptorAnalysis)
{
    int holes = 0;
    for (const SolidPart &part : installedSolidParts()) {
        const BlendSolid s = blendSolidOf(part.shape);
        // Made anew for each part, because hole numbers start over with each analysis.
        std::map<std::int32_t, gp_Ax1> axisOfGroup;
        for (int k = 1; k <= s.faces.Extent(); ++k) {
            const TopoDS_Face face = TopoDS::Face(s.faces(k));
            const FaceRecord &r = s.analysis.records[static_cast<std::size_t>(k) - 1];
            const BRepAdaptor_Surface surface(face);
            if (surface.GetType() != GeomAbs_Cylinder) {
                // A surface the adaptor does not call a cylinder may still be recorded as Cylinder
                // or Cone, and such a face is allowed to be part of a hole; a record of another
                // kind is not.
                if (r.surfaceKind != SurfaceKind::Cylinder && r.surfaceKind != SurfaceKind::Cone) {
                    EXPECT_FALSE(r.isHoleFace) << part.path << " face " << k;
                }
                continue;
            }
            const gp_Cylinder cylinder = surface.Cylinder();
            const gp_Ax1 axis = cylinder.Axis();
            const double u0 = surface.FirstUParameter(), u1 = surface.LastUParameter();
            const double v = 0.5 * (surface.FirstVParameter() + surface.LastVParameter());
            gp_Pnt p;
            gp_Vec du, dv;
            surface.D1(0.5 * (u0 + u1), v, p, du, dv);
            // The cross product of the two derivatives follows the surface, not the solid, so it
            // is turned round for a reversed face to point out of the material.
            gp_Vec normal = du.Crossed(dv);
            if (face.Orientation() == TopAbs_REVERSED)
                normal.Reverse();
            gp_Vec radial(axis.Location(), p);
            // Takes away the part along the axis, which leaves the vector straight out from the
            // axis to the point. A normal against this vector points to the axis, as in a hole;
            // along it, the face is the outside of a pin.
            radial -= gp_Vec(axis.Direction()) * radial.Dot(gp_Vec(axis.Direction()));
            const bool inward = normal.Dot(radial) < 0.0;
            const bool upright = std::fabs(axis.Direction().Z()) >= std::cos(M_PI / 180.0);
            if (r.isHoleFace) {
                EXPECT_TRUE(inward && upright) << part.path << " face " << k;
                EXPECT_NEAR(r.holeRadius, cylinder.Radius(), 0.1) << part.path << " face " << k;
                // The first wall of a group sets the axis and counts as one hole. Later walls are
                // compared by their distance from that line, since two axis locations may differ
                // along the line and still describe the same one.
                const auto [it, fresh] = axisOfGroup.emplace(r.holeGroup, axis);
                if (fresh) {
                    ++holes;
                } else {
                    EXPECT_LE(gp_Lin(it->second).Distance(axis.Location()), 0.1)
                        << part.path << " face " << k;
                }
            } else if (inward && upright && std::fabs(u1 - u0) >= 2 * M_PI - 0.05 &&
                       r.blendMark == 0 && r.height > 0.01) {
                ADD_FAILURE() << part.path << " face " << k << ": a full inward cylinder";
            }
        }
    }
    if (holes == 0)
        GTEST_SKIP() << "no sample part with holes installed (packages occt-misc, "
                        "freecad-common)";
    std::cout << holes << " holes checked\n";
}

// A stopped import: the checkpoint runs between faces, groups and hole walls, and what it
// throws ends the analysis.
TEST(HoleGroups, CheckpointRunsThroughEveryPassAndCanStopIt)
{
    TopTools_IndexedMapOfShape faces, edges;
    const TopoDS_Shape block = drilledTestBlock();
    TopExp::MapShapes(block, TopAbs_FACE, faces);
    TopExp::MapShapes(block, TopAbs_EDGE, edges);
    int calls = 0;
    // The callback only counts in this run, so the analysis has to finish with a record for every
    // face.
    const BrepFaceAnalysis all = analyzeBrepFaces(faces, edges, nullptr, [&calls] { ++calls; });
    // Once per face, once per face group and once per hole wall.
    EXPECT_GT(calls, faces.Extent() + 4);
    ASSERT_EQ(all.records.size(), static_cast<std::size_t>(faces.Extent()));

    // The callback throws when the counter falls below 0, so faces + 2 calls go through and the
    // next one throws. With 12 faces, 14 calls pass and the 15th ends the analysis.
    int left = faces.Extent() + 2; // beyond the faces, inside the group pass
    EXPECT_THROW(analyzeBrepFaces(faces, edges, nullptr,
                                  [&left] {
                                      if (--left < 0)
                                          throw std::runtime_error("stopped");
                                  }),
                 std::runtime_error);
}
