// Face records of real solid parts against OpenCASCADE's own view of the same shapes: every
// face's kind and frame against BRepAdaptor_Surface, the neighbour lists against TopExp's
// edge ancestors, and the records fitted from the triangulation against the B-rep records.

#include "SolidParts.h"

#include <import/step/StepImport.h>
#include <import/step/StepReader.h>
#include <import/step/internal/BrepFaceAnalysis.h>

#include <geometry/features/MeshFaceRecords.h>

#include <BRepAdaptor_Surface.hxx>
#include <BRepTools.hxx>
#include <BRep_Tool.hxx>
#include <Poly_Triangulation.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <gp_Cone.hxx>
#include <gp_Cylinder.hxx>
#include <gp_Pln.hxx>
#include <gp_Sphere.hxx>
#include <gp_Torus.hxx>

#include <glm/geometric.hpp>

#include <QFileInfo>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

namespace {

// Returns a reference, so the tests in this file work on one shared list and the shapes in it, not
// on copies.
std::vector<SolidPart> &parts()
{
    return sharedSolidParts();
}

// This has to be a macro because GTEST_SKIP returns from the function it stands in; inside a
// helper it would leave only the helper and the test would run on. Nine parts skip the test, ten
// run it.
#define SKIP_WITHOUT_PARTS()                                                                       \
    if (parts().size() < 10)                                                                       \
    GTEST_SKIP() << "fewer than ten sample parts installed (packages occt-misc, freecad-common)"

// gp_Dir scales its input to unit length and raises an exception for a zero vector, so v must not
// be zero.
gp_Dir dirOf(const glm::vec3 &v)
{
    return gp_Dir(v.x, v.y, v.z);
}

gp_Pnt pointOf(const glm::vec3 &v)
{
    return gp_Pnt(v.x, v.y, v.z);
}

// Takes away the part of d that runs along the axis and measures the rest. For the Z axis through
// the origin and p = (3, 4, 7), the part along is 7, the rest is (3, 4, 0) and the distance is 5.
double lineDistance(const gp_Pnt &p, const gp_Ax1 &axis)
{
    const gp_Vec d(axis.Location(), p);
    const gp_Vec along(axis.Direction());
    return (d - along * d.Dot(along)).Magnitude();
}

// True for the same and for the opposite direction, to about 1.4e-3 rad. The length test must come
// first: it turns a zero axis into a plain false before dirOf could throw on it.
bool parallel(const glm::vec3 &a, const gp_Dir &b)
{
    return glm::length(a) > 0.5f && std::fabs(dirOf(a).Dot(b)) > 1.0 - 1e-6;
}

// The outward normal at the middle of the face's UV box as OCCT evaluates it.
gp_Dir occtNormal(const TopoDS_Face &face, const BRepAdaptor_Surface &s)
{
    double u0, u1, v0, v1;
    // The middle of the UV box may fall in a hole or outside the trimmed outline. That does no
    // harm for a plane, the one kind this is called for, since its normal is the same everywhere.
    BRepTools::UVBounds(face, u0, u1, v0, v1);
    gp_Pnt p;
    gp_Vec du, dv;
    s.D1((u0 + u1) / 2, (v0 + v1) / 2, p, du, dv);
    gp_Dir n(du.Crossed(dv));
    // The adaptor evaluates the underlying surface and takes no account of the face's orientation
    // flag, so the normal of a reversed face has to be turned here to point out of the material.
    return face.Orientation() == TopAbs_REVERSED ? n.Reversed() : n;
}

// Triangulation nodes of the face: points OCCT put on its surface.
std::vector<gp_Pnt> faceNodes(const TopoDS_Face &face)
{
    std::vector<gp_Pnt> nodes;
    TopLoc_Location location;
    // The nodes are stored in the face's local coordinates. This call also fills location, which
    // must be applied to each node to bring it into the frame of the part.
    const Handle(Poly_Triangulation) t = BRep_Tool::Triangulation(face, location);
    // A face that was never meshed has no triangulation. The list is then empty, and a caller's
    // loop over it checks nothing.
    if (t.IsNull())
        return nodes;
    // Poly_Triangulation numbers its nodes from 1, so the last index is included.
    for (int i = 1; i <= t->NbNodes(); ++i)
        nodes.push_back(t->Node(i).Transformed(location.Transformation()));
    return nodes;
}

// How far OCCT's triangulation nodes may lie from the face's surface: the face's own
// tolerance, and float storage of the nodes.
double nodeTolerance(const TopoDS_Face &face)
{
    // A face tolerance of 1e-4 doubles to 2e-4, so the floor of 5e-4 applies; a tolerance of 1e-3
    // gives 2e-3.
    return std::max(5e-4, 2.0 * BRep_Tool::Tolerance(face));
}

struct KindCounts
{
    // Reading a kind that was never counted through operator[] adds it with 0, so the checks and
    // the printout need no lookup first.
    std::map<SurfaceKind, int> kinds;
    int splinesRecognised = 0;
};

} // namespace

TEST(BrepFaceRecords, KindAndFrameMatchOcctAdaptorFaceByFace)
{
    SKIP_WITHOUT_PARTS();
    // Counts run over all parts, since a single part need not contain every kind.
    KindCounts total;
    for (const SolidPart &part : parts()) {
        SCOPED_TRACE(part.path);
        // Indexed maps number their shapes from 1 and keep one entry for a shape met several
        // times. Face k of this map has faceId k and sits at records[k - 1].
        TopTools_IndexedMapOfShape faces, edges;
        TopExp::MapShapes(part.shape, TopAbs_FACE, faces);
        TopExp::MapShapes(part.shape, TopAbs_EDGE, edges);
        // faceNodes reads the triangulation kept on the faces. Without one, the distance loops
        // below would pass without testing a single point, so meshing comes before them.
        triangulateByFace(part.shape);
        const BrepFaceAnalysis analysis = analyzeBrepFaces(faces, edges);
        // Fatal, because the loop below indexes records by face number and would read past the end
        // of a shorter vector.
        ASSERT_EQ(analysis.records.size(), static_cast<std::size_t>(faces.Extent()));
        for (int k = 1; k <= faces.Extent(); ++k) {
            SCOPED_TRACE("face " + std::to_string(k));
            const TopoDS_Face face = TopoDS::Face(faces(k));
            const FaceRecord &r = analysis.records[static_cast<std::size_t>(k) - 1];
            ASSERT_EQ(r.faceId, k);
            ++total.kinds[r.surfaceKind];
            const BRepAdaptor_Surface s(face);
            switch (s.GetType()) {
            case GeomAbs_Plane: {
                ASSERT_EQ(r.surfaceKind, SurfaceKind::Plane);
                const gp_Pln pln = s.Plane();
                EXPECT_TRUE(parallel(r.axis, pln.Axis().Direction()));
                // parallel accepts both signs, so this check settles the side: a plane's axis must
                // point the way the face's outward normal does.
                EXPECT_GT(dirOf(r.axis).Dot(occtNormal(face, s)), 0.999999);
                // Any point of the plane may serve as axisPoint, so it is tested for lying on the
                // plane and not for matching the plane's own origin.
                EXPECT_LT(pln.Distance(pointOf(r.axisPoint)), 1e-4);
                EXPECT_LT(pln.Distance(pointOf(r.centroid)), 1e-4);
                break;
            }
            case GeomAbs_Cylinder: {
                ASSERT_EQ(r.surfaceKind, SurfaceKind::Cylinder);
                const gp_Cylinder c = s.Cylinder();
                // EXPECT_DOUBLE_EQ allows only 4 units in the last place, so the radius must be
                // carried over from the surface; a fitted value would hardly pass.
                EXPECT_DOUBLE_EQ(r.radius, c.Radius());
                EXPECT_TRUE(parallel(r.axis, c.Axis().Direction()));
                // The point may sit anywhere along the axis, as sliding it does not change the
                // cylinder.
                EXPECT_LT(lineDistance(pointOf(r.axisPoint), c.Axis()), 1e-4);
                EXPECT_GT(r.angularSpan, 0.0);
                // A full turn is allowed and counts as 2 pi, not as 0.
                EXPECT_LE(r.angularSpan, 2 * M_PI);
                break;
            }
            case GeomAbs_Cone: {
                ASSERT_EQ(r.surfaceKind, SurfaceKind::Cone);
                const gp_Cone c = s.Cone();
                EXPECT_DOUBLE_EQ(r.radius, c.RefRadius());
                // The sign of the angle depends on which way the axis points: turning the axis and
                // negating the angle gives the same cone. Only sizes are compared here, and the
                // node distances below catch a sign that does not fit the axis.
                EXPECT_DOUBLE_EQ(std::fabs(r.semiAngle), std::fabs(c.SemiAngle()));
                EXPECT_TRUE(parallel(r.axis, c.Axis().Direction()));
                // Unlike on a cylinder, the point cannot slide along the axis, because the radius
                // holds only at the height of this point.
                EXPECT_LT(pointOf(r.axisPoint).Distance(c.Location()), 1e-4);
                // Axis and angle name the same cone whichever way the face is turned.
                for (const gp_Pnt &p : faceNodes(face))
                    ASSERT_LT(std::fabs(r.surfaceDistance({p.X(), p.Y(), p.Z()})),
                              nodeTolerance(face));
                break;
            }
            case GeomAbs_Sphere: {
                ASSERT_EQ(r.surfaceKind, SurfaceKind::Sphere);
                EXPECT_DOUBLE_EQ(r.radius, s.Sphere().Radius());
                EXPECT_LT(pointOf(r.axisPoint).Distance(s.Sphere().Location()), 1e-4);
                break;
            }
            case GeomAbs_Torus: {
                ASSERT_EQ(r.surfaceKind, SurfaceKind::Torus);
                const gp_Torus t = s.Torus();
                // For a torus, radius is that of the tube and majorRadius that of the ring.
                EXPECT_DOUBLE_EQ(r.radius, t.MinorRadius());
                EXPECT_DOUBLE_EQ(r.majorRadius, t.MajorRadius());
                EXPECT_TRUE(parallel(r.axis, t.Axis().Direction()));
                EXPECT_LT(pointOf(r.axisPoint).Distance(t.Location()), 1e-4);
                for (const gp_Pnt &p : faceNodes(face))
                    ASSERT_LT(std::fabs(r.surfaceDistance({p.X(), p.Y(), p.Z()})),
                              nodeTolerance(face));
                break;
            }
            default: {
                // Free-form surfaces: either left freeform, or recognised as an elementary
                // surface that OCCT's own points of the face lie on.
                if (r.surfaceKind == SurfaceKind::Freeform)
                    break;
                // Unset would mean that the analysis reached no decision; a surface it cannot name
                // must be Freeform.
                ASSERT_NE(r.surfaceKind, SurfaceKind::Unset);
                ++total.splinesRecognised;
                for (const gp_Pnt &p : faceNodes(face))
                    ASSERT_LT(std::fabs(r.surfaceDistance({p.X(), p.Y(), p.Z()})), 1e-3)
                        << "kind " << int(r.surfaceKind);
                break;
            }
            }
        }
    }
    // The parts cover every kind the records tell apart.
    for (SurfaceKind kind : {SurfaceKind::Plane, SurfaceKind::Cylinder, SurfaceKind::Cone,
                             SurfaceKind::Torus, SurfaceKind::Freeform})
        EXPECT_GT(total.kinds[kind], 0) << int(kind);
    // Spheres are missing from the list of required kinds above, so a count of zero for them shows
    // up here without failing the test.
    std::cout << "kinds: plane " << total.kinds[SurfaceKind::Plane] << ", cylinder "
              << total.kinds[SurfaceKind::Cylinder] << ", cone " << total.kinds[SurfaceKind::Cone]
              << ", sphere " << total.kinds[SurfaceKind::Sphere] << ", torus "
              << total.kinds[SurfaceKind::Torus] << ", freeform "
              << total.kinds[SurfaceKind::Freeform] << "; spline faces recognised "
              << total.splinesRecognised << std::endl;
}

TEST(BrepFaceRecords, NeighboursEqualTopExpEdgeAncestors)
{
    SKIP_WITHOUT_PARTS();
    for (const SolidPart &part : parts()) {
        SCOPED_TRACE(part.path);
        TopTools_IndexedMapOfShape faces, edges;
        TopExp::MapShapes(part.shape, TopAbs_FACE, faces);
        TopExp::MapShapes(part.shape, TopAbs_EDGE, edges);
        const BrepFaceAnalysis analysis = analyzeBrepFaces(faces, edges);
        TopTools_IndexedDataMapOfShapeListOfShape ancestors;
        // The unique variant lists a face once per edge even where the edge occurs twice in it, as
        // a cylinder's seam does.
        TopExp::MapShapesAndUniqueAncestors(part.shape, TopAbs_EDGE, TopAbs_FACE, ancestors);
        // A set drops the repeats from faces that share several edges and keeps the ids ascending,
        // the order in which they are compared below.
        std::vector<std::set<std::int32_t>> expected(static_cast<std::size_t>(faces.Extent()));
        for (int e = 1; e <= ancestors.Extent(); ++e) {
            std::vector<int> ids;
            for (const TopoDS_Shape &f : ancestors(e))
                ids.push_back(faces.FindIndex(f));
            // Both orders of each pair are visited, so the relation is entered from both sides: an
            // edge on faces 3 and 7 puts 7 into expected[2] and 3 into expected[6]. An edge with a
            // single face adds nothing.
            for (int a : ids)
                for (int b : ids)
                    if (a != b)
                        expected[static_cast<std::size_t>(a) - 1].insert(b);
        }
        // The vectors are compared element by element, so each neighbour list must be ascending
        // and free of repeats, besides holding the right faces.
        ASSERT_EQ(analysis.adjacency.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(analysis.adjacency[i],
                      std::vector<std::int32_t>(expected[i].begin(), expected[i].end()))
                << "face " << i + 1;
    }
}

namespace {

// Within 1e-3, relative for lengths above 1.
bool near(double a, double b)
{
    // b is the reference value: for b = 50 the allowed difference is 0.05, for b = 0.2 it stays at
    // 0.001.
    return std::fabs(a - b) <= 1e-3 * std::max(1.0, std::fabs(b));
}

// The record's axis turned so that a cone's angle is positive (the radius grows along it).
glm::dvec3 openingAxis(const FaceRecord &r)
{
    // With axis (0, 0, 1) and semiAngle -0.3 the result is (0, 0, -1). For the other kinds the
    // axis is only normalised.
    const glm::dvec3 a = glm::normalize(glm::dvec3(r.axis));
    return r.surfaceKind == SurfaceKind::Cone && r.semiAngle < 0.0 ? -a : a;
}

glm::dvec3 coneApex(const FaceRecord &r)
{
    // The radius changes by tan(semiAngle) per unit along the axis and reaches zero at the apex.
    // With radius 2 and a tangent of 0.5, the apex lies 4 units behind axisPoint; a negative angle
    // puts it ahead. The angle must not be zero.
    const glm::dvec3 a = glm::normalize(glm::dvec3(r.axis));
    return glm::dvec3(r.axisPoint) - (r.radius / std::tan(r.semiAngle)) * a;
}

// Why the mesh alone cannot give this face's B-rep kind: its nodes are off the surface by
// more than the fits' tolerance (the file's geometry is loose there), or it is too small for
// the kinds to differ within that tolerance. Empty when it can.
std::string undeterminable(const FaceRecord &brep, const MeshData &mesh)
{
    // The box starts inside out, so the first node of the face sets both corners.
    glm::dvec3 low(1e300), high(-1e300);
    double off = 0.0;
    int count = 0;
    // Face ids are stored per vertex as floats. The exact comparison works because a float holds
    // whole numbers up to 2^24 without rounding.
    for (std::size_t v = 0; v < mesh.positions.size(); ++v)
        if (mesh.faceIds[v] == static_cast<float>(brep.faceId)) {
            const glm::dvec3 p(mesh.positions[v]);
            low = glm::min(low, p);
            high = glm::max(high, p);
            off = std::max(off, std::fabs(brep.surfaceDistance(p)));
            ++count;
        }
    if (count == 0)
        return "no triangles";
    if (off > 1e-3)
        return "nodes " + std::to_string(off) + " off the surface";
    // Measures the diagonal of the box around the nodes: a face filling a box of 0.1 by 0.1 by 0.1
    // has 0.17 and is left out.
    if (glm::length(high - low) < 0.2)
        return "sliver of " + std::to_string(glm::length(high - low));
    return {};
}

} // namespace

TEST(MeshFaceRecords, TriangulatedPartsGiveTheBrepKindsAndParameters)
{
    SKIP_WITHOUT_PARTS();
    int compared = 0;
    int excused = 0;
    for (const SolidPart &part : parts()) {
        SCOPED_TRACE(part.path);
        TopTools_IndexedMapOfShape faces, edges;
        TopExp::MapShapes(part.shape, TopAbs_FACE, faces);
        TopExp::MapShapes(part.shape, TopAbs_EDGE, edges);
        const MeshData mesh = triangulateByFace(part.shape);
        const BrepFaceAnalysis brep = analyzeBrepFaces(faces, edges);
        std::vector<FaceRecord> fitted;
        // Each list must be ascending, since it is looked up by binary search below. The check
        // goes one way: every B-rep neighbour must be found here, while additional mesh neighbours
        // are accepted.
        std::vector<std::vector<std::int32_t>> neighbours;
        ASSERT_TRUE(features::buildFaceRecordsFromMesh(mesh, faces.Extent(), fitted, neighbours));
        // Both vectors are indexed with the same i below, so their sizes must agree.
        ASSERT_EQ(fitted.size(), brep.records.size());
        // Mesh neighbours come from shared node positions, which OCCT's mesher gives both
        // faces of every shared edge; faces of unsewn shells may touch without sharing one.
        for (std::size_t i = 0; i < neighbours.size(); ++i)
            for (std::int32_t j : brep.adjacency[i])
                EXPECT_TRUE(std::binary_search(neighbours[i].begin(), neighbours[i].end(), j))
                    << "faces " << i + 1 << " and " << j;
        for (std::size_t i = 0; i < fitted.size(); ++i) {
            const FaceRecord &b = brep.records[i];
            const FaceRecord &m = fitted[i];
            if (b.surfaceKind == SurfaceKind::Freeform || b.surfaceKind == SurfaceKind::Unset)
                continue;
            const std::string why = undeterminable(b, mesh);
            if (!why.empty()) {
                ++excused;
                std::cout << part.path << " face " << i + 1 << " kind " << int(b.surfaceKind)
                          << " not compared: " << why << std::endl;
                continue;
            }
            ++compared;
            SCOPED_TRACE("face " + std::to_string(i + 1));
            // Fatal, because the fields compared below have different meanings for different
            // kinds.
            ASSERT_EQ(m.surfaceKind, b.surfaceKind);
            // The cosine of the angle between the two axes. As cos(1e-3) is about 1 - 5e-7, the
            // limits below allow 1e-3 rad.
            const double along = glm::dot(openingAxis(m), openingAxis(b));
            switch (b.surfaceKind) {
            case SurfaceKind::Plane:
                EXPECT_GT(along, 1.0 - 5e-7); // within 1e-3 rad, the same side out
                break;
            case SurfaceKind::Cylinder:
                // A cylinder's axis may point either way, so the sign is ignored; which side the
                // material is on is compared through facesInward.
                EXPECT_GT(std::fabs(along), 1.0 - 5e-7);
                EXPECT_TRUE(near(m.radius, b.radius)) << m.radius << " vs " << b.radius;
                EXPECT_EQ(m.facesInward, b.facesInward);
                EXPECT_NEAR(m.angularSpan, b.angularSpan, 0.05);
                break;
            case SurfaceKind::Cone:
                // A B-rep face may lie on the far nappe of its cone: the same axis line and
                // apex, opening the other way.
                EXPECT_GT(std::fabs(along), 1.0 - 5e-7);
                EXPECT_NEAR(std::fabs(m.semiAngle), std::fabs(b.semiAngle), 1e-3);
                // The fit may place its reference point elsewhere along the axis, and the radius
                // changes with it. The apex combines point, radius and angle into one position
                // that does not depend on that choice.
                EXPECT_LT(glm::length(coneApex(m) - coneApex(b)), 1e-2 * std::max(1.0, b.radius));
                break;
            case SurfaceKind::Sphere:
                EXPECT_TRUE(near(m.radius, b.radius)) << m.radius << " vs " << b.radius;
                break;
            case SurfaceKind::Torus:
                EXPECT_GT(std::fabs(along), 1.0 - 5e-7);
                EXPECT_TRUE(near(m.radius, b.radius)) << m.radius << " vs " << b.radius;
                EXPECT_TRUE(near(m.majorRadius, b.majorRadius))
                    << m.majorRadius << " vs " << b.majorRadius;
                break;
            default:
                break;
            }
        }
    }
    std::cout << "compared " << compared << " analytic faces, " << excused << " not determinable"
              << std::endl;
    // Keeps the excuses rare: with 2 faces excused at least 41 must have been compared, and with
    // none excused at least one.
    EXPECT_GT(compared, 20 * excused);
}

// Face counts by kind that other tools give for the same files (FreeCAD's and OCCT DRAW's
// surveys), through the STEP reader itself.
TEST(BrepFaceRecords, StepReaderRecordsMatchSurveyedKindCounts)
{
    struct Survey
    {
        const char *path;
        int faces;
        // In both entries the four counts add up to faces (4 + 1 + 2 + 3 = 10 and 54 + 16 = 70),
        // so no face is left over for another kind.
        int planes, cylinders, cones, tori;
    } surveys[] = {
        {"/usr/share/opencascade/data/step/screw.step", 10, 4, 1, 2, 3},
        {"/usr/share/freecad/Mod/Idf/Idflibs/TCMT1107_4.stp", 70, 54, 16, 0, 0},
    };
    int checked = 0;
    for (const Survey &s : surveys) {
        // A missing file is passed over; the test is skipped only when neither file is there.
        if (!QFileInfo::exists(s.path))
            continue;
        SCOPED_TRACE(s.path);
        StepMeshData faces, edges;
        ASSERT_TRUE(readStepFile(s.path, faces, edges));
        ASSERT_EQ(faces.faceRecords.size(), static_cast<std::size_t>(s.faces));
        ASSERT_EQ(faces.faceAdjacency.size(), static_cast<std::size_t>(s.faces));
        std::map<SurfaceKind, int> kinds;
        for (std::size_t i = 0; i < faces.faceRecords.size(); ++i) {
            // Ids follow the order of the records and start at 1.
            EXPECT_EQ(faces.faceRecords[i].faceId, static_cast<int>(i) + 1);
            ++kinds[faces.faceRecords[i].surfaceKind];
        }
        EXPECT_EQ(kinds[SurfaceKind::Plane], s.planes);
        EXPECT_EQ(kinds[SurfaceKind::Cylinder], s.cylinders);
        EXPECT_EQ(kinds[SurfaceKind::Cone], s.cones);
        EXPECT_EQ(kinds[SurfaceKind::Torus], s.tori);
        // Only the screw has a radius to compare; the survey above counts one cylinder in it.
        if (std::string(s.path).find("screw") != std::string::npos) {
            for (const FaceRecord &r : faces.faceRecords) {
                if (r.surfaceKind == SurfaceKind::Cylinder) {
                    EXPECT_DOUBLE_EQ(r.radius, 5.0);
                }
            }
        }
        ++checked;
    }
    if (checked == 0)
        GTEST_SKIP() << "no surveyed part installed (packages occt-misc, freecad-common)";
}
