/*
 * Checks the outer shell from its small records up to the finished mesh. Triangles are collected
 * in world coordinates, DentaFill turns them into a grid of heights and then into shell triangles,
 * and processOriMeshs runs the whole road and makes the shell the target of the slicer it is
 * given. A DentaFill is constructed, then run, then read or triangulated. Expected heights are
 * worked out apart from the fill, by cones, by rays or from plain boxes. The tests on installed
 * sample parts skip themselves when no file is there.
 */
#include "GeometryTestSupport.h"

#include <geometry/GeometryError.h>
#include <geometry/mesh/internal/DentaFill.h>
#include <geometry/mesh/MeshSlicer.h>
#include <geometry/mesh/OuterShell.h>
#include <import/mesh/StlFile.h>
#include <platform/Job.h>

#include <support/LogCapture.h>

#include <QFile>
#include <QRegularExpression>

#include <glm/gtc/matrix_transform.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace OuterShell;

// Both are used as bad input as well as expected values; a NaN fails every ordered comparison, so
// a plain range check can miss it.
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// A closed box from lo to hi, faces turned outwards.
MeshData boxMesh(const glm::vec3 &lo, const glm::vec3 &hi)
{
    MeshData mesh;
    // Corners 0 to 3 go around the bottom, 4 to 7 around the top in the same order. Triangle 0
    // therefore starts at lo, which the test of world coordinates relies on.
    mesh.positions = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z},
                      {lo.x, hi.y, lo.z}, {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z},
                      {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
    mesh.indices = {0, 3, 2, 0, 2, 1, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4,
                    1, 2, 6, 1, 6, 5, 2, 3, 7, 2, 7, 6, 3, 0, 4, 3, 4, 7};
    return mesh;
}

// Gives the list with its bounding box already set, since collecting fills both.
VMesh_T worldTriangles(const std::vector<SliceMesh> &meshes)
{
    VMesh_T out;
    collectWorldTriangles(meshes, out);
    return out;
}

using GeometryTest::closedPaths;

// Uses a slicer of its own, so a cut taken here leaves the target and results of a caller's slicer
// alone. The polygons are copied out before that slicer goes away.
std::vector<SlicePolygon> sliceAt(const SliceMesh &mesh, float z)
{
    MeshSlicer slicer;
    slicer.setTargetMesh(mesh);
    slicer.sliceAtPlanes({z}, {0, 0, 1});
    return slicer.planePolygons().at(0);
}

TEST(OuterShellRecords, FoldFaceAndMeetAsTheShellExpects)
{
    BoundingBox box;
    // A box that has taken in nothing has height minus infinity, which tells it from a flat one of
    // height 0.
    EXPECT_EQ(box.height(), -kInf);
    box.fold(VTriangle_T({0, 0, 0}, {1, 0, 0}, {0, 2, 3}, {}));
    EXPECT_EQ(box.xmin, 0.0);
    EXPECT_EQ(box.xmax, 1.0);
    EXPECT_EQ(box.ymax, 2.0);
    EXPECT_EQ(box.zmax, 3.0);

    // The same three corners in both orders: the winding alone decides whether the normal points
    // up or down.
    VTriangle_T up({0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {});
    VTriangle_T down({0, 0, 0}, {1, 1, 0}, {1, 0, 0}, {});
    EXPECT_EQ(up.computeNormal().z, 1.0);
    EXPECT_EQ(down.computeNormal().z, -1.0);

    // The plane's normal has length 2: the hit must not depend on a unit normal. The vertical line
    // through (2, 3) meets the plane at z = 5.
    const VPlane_T plane({0, 0, 5}, {0, 0, 2});
    const LinePlaneHit hit = intersectLinePlane(VLine_T({2, 3, 0}, {0, 0, 1}), plane);
    ASSERT_TRUE(hit.found);
    EXPECT_EQ(hit.point.x, 2.0);
    EXPECT_EQ(hit.point.y, 3.0);
    EXPECT_EQ(hit.point.z, 5.0);
    EXPECT_EQ(hit.point.w, 1.0);
    // Points carry w = 1, so the difference of two points has w = 0 and is a direction.
    EXPECT_EQ((hit.point - VPoint_T()).w, 0.0);
    // A line parallel to the plane reports no hit.
    EXPECT_FALSE(intersectLinePlane(VLine_T({2, 3, 0}, {1, 0, 0}), plane).found);
}

TEST(OuterShell, CollectsTheTrianglesOfEveryMeshInWorldCoordinates)
{
    const MeshData cube = boxMesh({0, 0, 0}, {1, 1, 1});
    MeshData lines = cube;
    lines.primitive = MeshPrimitive::Lines;
    MeshData broken = cube;
    broken.indices.back() = 99; // its last triangle points past the positions
    const std::vector<SliceMesh> meshes = {
        SliceMesh{&cube}, SliceMesh{}, SliceMesh{&lines},
        SliceMesh{&broken, glm::translate(glm::mat4(1.0f), glm::vec3(5, -2, 3))}};
    VMesh_T out;
    out.triangles.resize(7); // emptied first
    collectWorldTriangles(meshes, out);
    // 12 triangles come from the cube and 11 from the broken mesh, which loses just the triangle
    // with the bad index. The null entry and the line mesh add none.
    ASSERT_EQ(out.triangles.size(), 12u + 11u);
    for (const VTriangle_T &t : out.triangles) {
        // computeNormal writes the normal into the triangle as well as returning it, so it runs on
        // a copy and the stored normal stays as collected.
        VTriangle_T again = t;
        const VVector_T n = again.computeNormal();
        EXPECT_NEAR(t.normal.x, n.x, 1e-12);
        EXPECT_NEAR(t.normal.y, n.y, 1e-12);
        EXPECT_NEAR(t.normal.z, n.z, 1e-12);
    }
    // Meshes keep their order in the list, so triangle 12 is the first of the moved box and its p0
    // is lo after the move: (0, 0, 0) becomes (5, -2, 3).
    EXPECT_EQ(out.triangles[12].p0.x, 5.0);
    EXPECT_EQ(out.triangles[12].p0.y, -2.0);
    EXPECT_EQ(out.triangles[12].p0.z, 3.0);
    // Copied before computeBoundingBox runs, so the comparison below sets the box made while
    // collecting against one made afresh. It spans both boxes: x from 0 to 5 + 1, y from -2 to 1,
    // z up to 3 + 1.
    const BoundingBox box = out.box;
    EXPECT_EQ(box.xmin, 0.0);
    EXPECT_EQ(box.xmax, 6.0);
    EXPECT_EQ(box.ymin, -2.0);
    EXPECT_EQ(box.ymax, 1.0);
    EXPECT_EQ(box.zmax, 4.0);
    EXPECT_EQ(out.computeBoundingBox().xmax, box.xmax);

    // Nothing collected: the list is emptied, the box kept.
    collectWorldTriangles({SliceMesh{&lines}}, out);
    EXPECT_TRUE(out.triangles.empty());
    EXPECT_EQ(out.box.xmax, 6.0);
}

TEST(DentaFill, ClampsTheTaperAngleAndStepItCannotUse)
{
    struct Case
    {
        double taper, step;
        double usedTaperDeg, usedStep;
        const char *warning;
    };
    // A taper outside 0 to 10 degrees is moved to the nearer end with a warning, and NaN counts as
    // too small. A step that is zero, negative, NaN or infinite becomes 0.5 without any warning.
    const Case cases[] = {
        {12.0, 0.05, 10.0, 0.05, "Warning. The taper angle must not exceed 10 degree..."},
        {-1.0, 0.05, 0.0, 0.05, "Warning. The taper angle must not be smaller than 0 degree..."},
        {kNan, 0.05, 0.0, 0.05, "Warning. The taper angle must not be smaller than 0 degree..."},
        {0.1, 0.0, 0.1, 0.5, nullptr},
        {0.1, -0.05, 0.1, 0.5, nullptr},
        {0.1, kNan, 0.1, 0.5, nullptr},
        {0.1, kInf, 0.1, 0.5, nullptr},
    };
    const VMesh_T mesh;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.taper) + " deg, step " + std::to_string(c.step));
        // Must exist before the fill, because the constructor is what clamps and warns.
        fenrik::test::LogCapture log;
        const DentaFill fill(mesh, c.taper, c.step);
        EXPECT_NEAR(fill.taperAngle(), c.usedTaperDeg * M_PI / 180.0, 1e-15);
        EXPECT_EQ(fill.step(), c.usedStep);
        const QStringList warnings = log.messagesOfType(QtWarningMsg);
        if (c.warning)
            EXPECT_EQ(warnings, QStringList{QString::fromLatin1(c.warning)});
        else
            EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
    }
}

// A floor plate at the lowest z with a block floating over it: the space under the block fills
// up to its top; the plate raises nothing, and bare floor gives no triangles.
TEST(DentaFill, FillsUnderAnOverhangAndLeavesBareFloorOut)
{
    VMesh_T mesh;
    mesh.triangles.emplace_back(VPoint_T(-3, -3, 0), VPoint_T(3, -3, 0), VPoint_T(3, 3, 0),
                                VVector_T(0, 0, 1));
    mesh.triangles.emplace_back(VPoint_T(-3, -3, 0), VPoint_T(3, 3, 0), VPoint_T(-3, 3, 0),
                                VVector_T(0, 0, 1));
    const MeshData block = boxMesh({-1, -1, 4}, {1, 1, 6});
    VMesh_T blockTriangles = worldTriangles({SliceMesh{&block}});
    mesh.triangles.insert(mesh.triangles.end(), blockTriangles.triangles.begin(),
                          blockTriangles.triangles.end());
    // Triangles put straight into the list leave the box as it was, so it is worked out once they
    // are all there.
    mesh.computeBoundingBox();

    DentaFill fill(mesh, 0.1, 0.05);
    fill.run();
    ASSERT_GT(fill.rows(), 2u);
    int under = 0;
    for (std::size_t i = 0; i < fill.rows(); ++i) {
        for (std::size_t k = 0; k < fill.columns(); ++k) {
            const double x = fill.gridX()[i], y = fill.gridY()[k];
            // Nodes within 0.001 of the block's edges are left unchecked, as rounding may put them
            // on either side.
            const bool inside = std::fabs(x) <= 0.999 && std::fabs(y) <= 0.999;
            const bool outside = std::fabs(x) >= 1.001 || std::fabs(y) >= 1.001;
            if (inside) {
                ++under;
                // The height is the block's top at 6, not its underside at 4: the shell looks from
                // above.
                ASSERT_EQ(fill.height(i, k), 6.0f) << x << ", " << y;
            } else if (outside) {
                // The taper adds nothing here. At 0.1 degrees a cone falls 0.05 / tan(0.1°), about
                // 28.6 mm, per node, so a block 6 mm high is back on the floor at the next one.
                ASSERT_EQ(fill.height(i, k), 0.0f) << x << ", " << y;
            }
        }
    }
    // A 2 by 2 mm block at a step of 0.05 covers about 1600 nodes; this makes sure the loop did
    // test the inside.
    EXPECT_GT(under, 1000);

    VMesh_T shell;
    fill.triangulate(shell);
    ASSERT_FALSE(shell.triangles.empty());
    // Without this flag the check of the split would also pass when no level triangle was met.
    bool tieSplitSeen = false;
    for (const VTriangle_T &t : shell.triangles) {
        EXPECT_GT(t.normal.z, 0.0);
        EXPECT_FALSE(t.p0.z == 0.0 && t.p1.z == 0.0 && t.p2.z == 0.0) << "bare floor";
        // A level cell's diagonals are equally long: it is split along q-s, so its first
        // triangle runs p, q (one row on), s (one column on).
        if (t.p0.z == 6.0 && t.p1.z == 6.0 && t.p2.z == 6.0 && t.p1.y == t.p0.y) {
            EXPECT_GT(t.p1.x, t.p0.x);
            EXPECT_EQ(t.p2.x, t.p0.x);
            EXPECT_GT(t.p2.y, t.p0.y);
            tieSplitSeen = true;
        }
    }
    EXPECT_TRUE(tieSplitSeen);
    // The count must agree with what triangulate really adds, left-out floor cells included.
    EXPECT_EQ(shell.triangles.size(), fill.shellTriangleCount());
}

// Open or badly wound meshes: a sheet whose only face over some nodes turns down still stands
// above them, so the shell must cover it.
TEST(DentaFill, CoversSheetsWhicheverWayTheyFace)
{
    VMesh_T mesh;
    mesh.triangles.emplace_back(VPoint_T(-3, -3, 0), VPoint_T(3, -3, 0), VPoint_T(3, 3, 0),
                                VVector_T(0, 0, 1));
    // Clockwise seen from above: its normal points down.
    mesh.triangles.emplace_back(VPoint_T(-1, -1, 3), VPoint_T(-1, 1, 3), VPoint_T(1, -1, 3),
                                VVector_T());
    // The triangle was added with a zero normal. This sets it from the corners, and the check
    // after it confirms that the sheet faces down.
    mesh.triangles.back().computeNormal();
    ASSERT_LT(mesh.triangles.back().normal.z, 0.0);
    mesh.computeBoundingBox();
    DentaFill fill(mesh, 0.1, 0.05);
    fill.run();
    int covered = 0;
    for (std::size_t i = 0; i < fill.rows(); ++i) {
        for (std::size_t k = 0; k < fill.columns(); ++k) {
            // Looks at x and y alone, so the sheet's height and facing play no part in choosing
            // the nodes.
            if (DentaFill::pointInTriangleXY(fill.gridX()[i], fill.gridY()[k],
                                             mesh.triangles.back())) {
                ASSERT_EQ(fill.height(i, k), 3.0f);
                ++covered;
            }
        }
    }
    EXPECT_GT(covered, 100);
}

// A stored normal that is nearly vertical made the plane over the nodes climb far above the
// triangle: spikes in the shell. Such triangles give no heights, and every height stays within
// the triangle's own z range.
TEST(DentaFill, SteepStoredNormalsRaiseNoSpikes)
{
    struct Case
    {
        const char *what;
        VVector_T normal;
    };
    // The corners give the plane z = 5y, from 0 up to 10. The stored normal (0, -1, 0.01)
    // describes z = 100y instead, which would reach 200 at y = 2, and the nearly vertical one
    // climbs far higher still.
    const Case cases[] = {
        {"nearly vertical", VVector_T(0, -1, 1e-9)},
        {"steep", VVector_T(0, -1, 0.01)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        VMesh_T mesh;
        mesh.triangles.emplace_back(VPoint_T(0, 0, 0), VPoint_T(2, 0, 0), VPoint_T(1, 2, 10),
                                    c.normal);
        mesh.computeBoundingBox();
        DentaFill fill(mesh, 0.0, 0.05);
        fill.run();
        float highest = -INFINITY;
        for (std::size_t i = 0; i < fill.rows(); ++i)
            for (std::size_t k = 0; k < fill.columns(); ++k)
                highest = std::max(highest, fill.height(i, k));
        EXPECT_LE(highest, 10.0f);
    }
}

// Walls of a tall block lean out by the taper angle: every node ends at the higher of its own
// height and the cones standing on the block's top, computed here node against node.
TEST(DentaFill, TapersWallsAsTheEnvelopeOfCones)
{
    struct Case
    {
        double taperDeg, height;
    };
    // At 0.1 degrees the cone drops about 28.65 mm per node, so 60 mm of height raises two nodes
    // beside the wall, to about 31.35 and 2.70. At 10 degrees it drops about 0.284 mm per node,
    // and 3 mm of height reaches ten nodes. The pair covers a short steep skirt and a long shallow
    // one.
    for (const Case &c : {Case{0.1, 60.0}, Case{10.0, 3.0}}) {
        SCOPED_TRACE(std::to_string(c.taperDeg) + " deg");
        const MeshData block = boxMesh({0, 0, 0}, {1.5f, 1.5f, float(c.height)});
        const VMesh_T mesh = worldTriangles({SliceMesh{&block}});
        DentaFill fill(mesh, c.taperDeg, 0.05);
        fill.run();
        const double coneStep = 0.05 / std::tan(c.taperDeg * M_PI / 180.0);
        EXPECT_NEAR(fill.coneStep(), coneStep, 1e-9);
        // The nodes surely on the block's top, each the tip of a cone. Those within 0.001 of an
        // edge are left out.
        std::vector<std::pair<std::size_t, std::size_t>> top;
        for (std::size_t i = 0; i < fill.rows(); ++i)
            for (std::size_t k = 0; k < fill.columns(); ++k)
                if (fill.gridX()[i] > 0.001 && fill.gridX()[i] < 1.499 && fill.gridY()[k] > 0.001 &&
                    fill.gridY()[k] < 1.499)
                    top.emplace_back(i, k);
        ASSERT_FALSE(top.empty());
        int raisedOutside = 0;
        for (std::size_t i = 0; i < fill.rows(); ++i) {
            for (std::size_t k = 0; k < fill.columns(); ++k) {
                const double x = fill.gridX()[i], y = fill.gridY()[k];
                if (x > -0.001 && x < 1.501 && y > -0.001 && y < 1.501)
                    continue; // on the block or its edges
                // 0 is the floor of the block, below which no cone may pull a node.
                double expected = 0.0;
                for (const auto &[ti, tk] : top) {
                    const double di = double(ti) - double(i), dk = double(tk) - double(k);
                    // The distance is counted in nodes, diagonals included, and each node of
                    // distance costs one coneStep. At 10 degrees and height 3 a diagonal neighbour
                    // gets 3 - 1.414 * 0.2836, about 2.6.
                    expected = std::max(expected, c.height - std::hypot(di, dk) * coneStep);
                }
                ASSERT_NEAR(fill.height(i, k), expected, 1e-4) << x << ", " << y;
                // Adds 1 for a raised node, so the check after the loops can tell that the taper
                // was really exercised.
                raisedOutside += expected > 0.0;
            }
        }
        EXPECT_GT(raisedOutside, 0);
    }
}

TEST(DentaFill, RefusesCoordinatesThatAreNotFiniteAndGridsTooLarge)
{
    struct Case
    {
        const char *what;
        VTriangle_T triangle;
        double step;
        const char *message;
    };
    // The wide model would need 2 million nodes along each side (1e5 / 0.05), the tiny step 10
    // million (10 / 1e-6). Either way the size has to be refused before the grid is built.
    const Case cases[] = {
        {"NaN x", {{kNan, 0, 0}, {1, 0, 0}, {0, 1, 1}, {0, 0, 1}}, 0.05, "not a finite number"},
        {"infinite z",
         {{0, 0, 0}, {1, 0, kInf}, {0, 1, 1}, {0, 0, 1}},
         0.05,
         "not a finite number"},
        {"wide model", {{0, 0, 0}, {1e5, 0, 0}, {0, 1e5, 1}, {0, 0, 1}}, 0.05, "exceeds the limit"},
        {"tiny step", {{0, 0, 0}, {10, 0, 0}, {0, 10, 1}, {0, 0, 1}}, 1e-6, "exceeds the limit"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        VMesh_T mesh;
        mesh.triangles.push_back(c.triangle);
        // Stands outside the try block: the constructor must accept this input, and run is where
        // the error comes from.
        DentaFill fill(mesh, 0.1, c.step);
        try {
            fill.run();
            ADD_FAILURE() << "no error";
        } catch (const GeometryError &e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST(DentaFill, AMeshWithoutTrianglesGivesNoShell)
{
    const VMesh_T mesh;
    DentaFill fill(mesh, 0.1, 0.05);
    // An empty mesh is not an error, although its box is not finite: run leaves a grid of no rows,
    // and triangulate may still be called on it.
    fill.run();
    EXPECT_EQ(fill.rows(), 0u);
    VMesh_T shell;
    fill.triangulate(shell);
    EXPECT_TRUE(shell.triangles.empty());
}

// Answers the cancel question the same way for the whole run, by a flag set beforehand, and keeps
// the reported fractions.
class RecordingJob : public JobContext
{
public:
    bool cancelled() const override { return stopAtStart; }
    void progress(double fraction, const QString &) override { fractions.push_back(fraction); }
    bool stopAtStart = false;
    std::vector<double> fractions;
};

TEST(DentaFill, ReportsProgressUpToTheEndAndStopsWhenAsked)
{
    const MeshData block = boxMesh({0, 0, 0}, {2, 2, 40});
    const VMesh_T mesh = worldTriangles({SliceMesh{&block}});
    RecordingJob job;
    DentaFill fill(mesh, 0.1, 0.05);
    fill.run(&job);
    ASSERT_FALSE(job.fractions.empty());
    EXPECT_TRUE(std::is_sorted(job.fractions.begin(), job.fractions.end()));
    EXPECT_EQ(job.fractions.back(), 1.0);

    RecordingJob stopping;
    stopping.stopAtStart = true;
    DentaFill stopped(mesh, 0.1, 0.05);
    // The exception type matters: a cancelled run must not look like a geometry error.
    EXPECT_THROW(stopped.run(&stopping), JobCancelled);
}

// A slicer whose target is a 10 mm cube: what it cuts at z = 5 tells whether a call changed
// the target.
struct ContextProbe
{
    // Declared before the slicer, so it is built first and destroyed last; the slicer is given its
    // address.
    MeshData cube = boxMesh({0, 0, 0}, {10, 10, 10});
    MeshSlicer slicer;
    ContextProbe() { slicer.setTargetMesh({&cube, glm::mat4(1.0f)}); }
    // Slices whatever the target is now. The untouched cube gives 10 * 10 = 100, and a shell that
    // ends below z = 5 gives 0.
    double cutArea()
    {
        slicer.sliceAtPlanes({5.0f}, {0, 0, 1});
        return GeometryTest::nestedArea(closedPaths(slicer.planePolygons().at(0)));
    }
};

TEST(ProcessOriMeshs, NothingToShellGivesNullAndLeavesTheContext)
{
    MeshData lines = boxMesh({0, 0, 0}, {1, 1, 1});
    lines.primitive = MeshPrimitive::Lines;
    const MeshData flat; // no triangles
    const std::vector<SliceMesh> none;
    // Two ways to have no mesh: a default entry and an explicit null with its matrix and kind.
    const std::vector<SliceMesh> nulls = {SliceMesh{}, SliceMesh{nullptr, glm::mat4(1.0f), 0}};
    const std::vector<SliceMesh> lineOnly = {SliceMesh{&lines}};
    const std::vector<SliceMesh> empty = {SliceMesh{&flat}};
    struct Case
    {
        const char *what;
        const std::vector<SliceMesh> *list;
    };
    for (const Case &c :
         {Case{"null list", nullptr}, Case{"empty list", &none}, Case{"only null entries", &nulls},
          Case{"only lines", &lineOnly}, Case{"mesh without triangles", &empty}}) {
        SCOPED_TRACE(c.what);
        // Made anew for each case, so a target changed by one case cannot hide in the next.
        ContextProbe probe;
        fenrik::test::LogCapture log;
        EXPECT_EQ(processOriMeshs(&probe.slicer, c.list), nullptr);
        // Returning early must also leave out the timing line that a built shell logs.
        EXPECT_TRUE(log.messages().isEmpty());
        EXPECT_NEAR(probe.cutArea(), 100.0, 1e-3);
    }
}

TEST(ProcessOriMeshs, AnyStepSolidInTheListTakesTheStepRoad)
{
    const MeshData model = boxMesh({0, 0, 0}, {2, 2, 2});
    const MeshData solidWithoutTriangles;
    struct Case
    {
        const char *what;
        std::vector<SliceMesh> list;
        bool step;
    };
    // One solid anywhere in the list decides the road for the whole list, even after an ordinary
    // mesh. An entry without mesh data is passed over before its kind counts, so the last case
    // stays on the STL road.
    const Case cases[] = {
        {"mesh then solid",
         {SliceMesh{&model}, SliceMesh{&solidWithoutTriangles, glm::mat4(1.0f), StepSolidKind}},
         true},
        {"solid alone", {SliceMesh{&solidWithoutTriangles, glm::mat4(1.0f), StepSolidKind}}, true},
        {"null solid entry is skipped",
         {SliceMesh{nullptr, glm::mat4(1.0f), StepSolidKind}, SliceMesh{&model}},
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ContextProbe probe;
        fenrik::test::LogCapture log;
        const std::unique_ptr<MeshData> shell = processOriMeshs(&probe.slicer, &c.list);
        // A solid without triangles gives an empty shell, not null. Null is kept for lists with
        // nothing to work on.
        ASSERT_NE(shell, nullptr);
        const QStringList lines = log.messagesIn(QStringLiteral("fenrik.geometry"));
        // Exactly one line in this category, naming the road taken and the time with three
        // decimals.
        ASSERT_EQ(lines.size(), 1);
        const QString road = c.step ? QStringLiteral("STEP") : QStringLiteral("STL");
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\[processOriMeshs\\] %1 Build Outer "
                                                      "Shell: \\d+\\.\\d{3} ms$")
                                           .arg(road))
                        .match(lines.front())
                        .hasMatch())
            << lines.front().toStdString();
        // The meshes that are not solids add nothing on the STEP road; the context cuts the
        // shell now, not the cube.
        if (c.step)
            EXPECT_TRUE(shell->positions.empty());
        else
            EXPECT_FALSE(shell->positions.empty());
        // Zero on both roads: the empty shell has nothing to cut, and the other one ends at 2 mm,
        // below the plane at 5. A value of 100 would mean the cube was still the target.
        EXPECT_NEAR(probe.cutArea(), 0.0, 1e-9);
    }
}

// The shell is in world coordinates: a model moved by 10 mm in x gives the same shell moved by
// 10 mm, and the context cuts it where it stands.
TEST(ProcessOriMeshs, ShellStandsWhereTheModelIsPlaced)
{
    const MeshData model = boxMesh({0, 0, 0}, {2, 3, 4});
    const std::vector<SliceMesh> here = {SliceMesh{&model}};
    const std::vector<SliceMesh> moved = {
        SliceMesh{&model, glm::translate(glm::mat4(1.0f), glm::vec3(10, 0, 0))}};
    MeshSlicer slicer;
    // The slicer may be null; the shell is then built and returned without a target being set.
    const std::unique_ptr<MeshData> a = processOriMeshs(nullptr, &here);
    const std::unique_ptr<MeshData> b = processOriMeshs(&slicer, &moved);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // The loop below compares corner by corner, so both shells must have the same triangles in the
    // same order, which holds when the grid moves along with the model.
    ASSERT_EQ(a->positions.size(), b->positions.size());
    ASSERT_EQ(a->normals.size(), a->positions.size());
    ASSERT_EQ(a->indices.size(), a->positions.size());
    for (std::size_t i = 0; i < a->positions.size(); ++i) {
        // x is compared with a tolerance because the shift by 10 costs float digits. The move
        // leaves y and z alone, so they must match exactly.
        ASSERT_NEAR(b->positions[i].x, a->positions[i].x + 10.0f, 1e-4f);
        ASSERT_EQ(b->positions[i].y, a->positions[i].y);
        ASSERT_EQ(b->positions[i].z, a->positions[i].z);
        // Indices simply count up: corners are not shared, so each triangle can carry its own
        // normal on all three.
        ASSERT_EQ(a->indices[i], i);
        ASSERT_NEAR(glm::length(a->normals[i]), 1.0f, 1e-5f);
        ASSERT_GT(a->normals[i].z, 0.0f);
    }
    // No target is set here, since processOriMeshs has already made the shell the target.
    slicer.sliceAtPlanes({2.0f}, {0, 0, 1});
    const std::vector<SlicePolygon> &cut = slicer.planePolygons().at(0);
    ASSERT_EQ(cut.size(), 1u);
    for (const glm::vec3 &p : cut[0].points) {
        // The model spans x = 10 to 12. The 0.1 mm on either side leaves room for walls that lean
        // out with the taper.
        EXPECT_GT(p.x, 9.9f);
        EXPECT_LT(p.x, 12.1f);
    }
}

TEST(ProcessOriMeshs, ShellNormalsAreUnitAndFallBackToTheCorners)
{
    struct Case
    {
        const char *what;
        VTriangle_T triangle;
        glm::vec3 normal;
    };
    const VPoint_T a(0, 0, 0), b(1, 0, 0), c(0, 1, 0);
    // The stored normal comes first and is scaled to unit length: (0, 0, 2) gives (0, 0, 1). If it
    // is zero or NaN, the corners decide, so the order a, c, b gives -z. If the corners span no
    // area either, the normal is +z.
    const Case cases[] = {
        {"stored", {a, b, c, {0, 0, 2}}, {0, 0, 1}},
        {"stored zero", {a, c, b, {0, 0, 0}}, {0, 0, -1}},
        {"stored NaN", {a, b, c, {kNan, 0, 0}}, {0, 0, 1}},
        {"corners in line", {a, b, {2, 0, 0}, {0, 0, 0}}, {0, 0, 1}},
        {"corners equal", {a, a, a, {kNan, kNan, kNan}}, {0, 0, 1}},
    };
    VMesh_T triangles;
    for (const Case &k : cases)
        triangles.triangles.push_back(k.triangle);
    const std::unique_ptr<MeshData> mesh = buildShellMeshFromTriangles(triangles);
    ASSERT_EQ(mesh->positions.size(), 3 * std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        for (std::size_t corner = 0; corner < 3; ++corner) {
            const glm::vec3 n = mesh->normals[3 * i + corner];
            EXPECT_NEAR(glm::length(n - cases[i].normal), 0.0f, 1e-6f);
            EXPECT_EQ(mesh->indices[3 * i + corner], 3 * i + corner);
        }
    }
}

// The highest z of the triangles over (x, y), whatever way they face, by testing each (the
// world corners of collectWorldTriangles); none when no triangle is there.
std::optional<double> highestOver(const VMesh_T &model, double x, double y)
{
    std::optional<double> top;
    for (const VTriangle_T &t : model.triangles) {
        // Skips triangles whose xy box misses the point, before the costlier test.
        if (x < std::min({t.p0.x, t.p1.x, t.p2.x}) || x > std::max({t.p0.x, t.p1.x, t.p2.x}) ||
            y < std::min({t.p0.y, t.p1.y, t.p2.y}) || y > std::max({t.p0.y, t.p1.y, t.p2.y}))
            continue;
        // Twice the signed area of the triangle seen from above. It is negative for a face turned
        // down, and dividing by it below cancels that sign, so the facing does not matter.
        const double d =
            (t.p1.x - t.p0.x) * (t.p2.y - t.p0.y) - (t.p2.x - t.p0.x) * (t.p1.y - t.p0.y);
        // A vertical wall has no area from above; dividing by it would be meaningless, and the
        // faces that meet its upper edge give the height there.
        if (std::fabs(d) < 1e-12)
            continue;
        // The weights of p1 and p2. For corners (0, 0), (1, 0), (0, 1) and the point (0.25, 0.5),
        // d is 1, u is 0.25 and v is 0.5; with corner heights 0, 4 and 8 the height is 1 + 4 = 5.
        const double u = ((x - t.p0.x) * (t.p2.y - t.p0.y) - (t.p2.x - t.p0.x) * (y - t.p0.y)) / d;
        const double v = ((t.p1.x - t.p0.x) * (y - t.p0.y) - (x - t.p0.x) * (t.p1.y - t.p0.y)) / d;
        // The small slack keeps a point on an edge shared by two triangles from being missed by
        // both.
        if (u < -1e-9 || v < -1e-9 || u + v > 1.0 + 1e-9)
            continue;
        const double z = t.p0.z + u * (t.p1.z - t.p0.z) + v * (t.p2.z - t.p0.z);
        top = top ? std::max(*top, z) : z;
    }
    return top;
}

// Installed sample parts, scaled to about 30 mm across so their grids stay small.
TEST(ProcessOriMeshs, ShellOfInstalledPartsCoversThemFromAbove)
{
    struct Part
    {
        const char *name;
        int loops; // of the shell's cut at mid-height, where the part's shape settles it
    };
    // A loop count of 0 means that the number of loops is not checked for that part.
    const Part parts[] = {{"/usr/share/opencascade/data/stl/propeller.stl", 1},
                          {"/usr/share/opencascade/data/stl/bearing.stl", 0},
                          {"/usr/share/opencascade/data/stl/motor.stl", 0}};
    // Counts the parts really tested, so that a run without any sample file shows as skipped and
    // not as passed.
    int checked = 0;
    for (const Part &part : parts) {
        const char *name = part.name;
        if (!QFile::exists(QString::fromUtf8(name)))
            continue;
        SCOPED_TRACE(name);
        MeshData model;
        ASSERT_EQ(loadStl(QString::fromUtf8(name), model), StlReadFailure::None);
        glm::vec3 lo(INFINITY), hi(-INFINITY);
        for (const glm::vec3 &p : model.positions) {
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
        // The wider of x and y becomes 30 mm. z does not count, since the grid lies in x and y.
        const float scale = 30.0f / std::max(hi.x - lo.x, hi.y - lo.y);
        const glm::mat4 world = glm::scale(glm::mat4(1.0f), glm::vec3(scale));
        const std::vector<SliceMesh> list = {SliceMesh{&model, world}};

        // Shell heights at the grid nodes against vertical rays through the model.
        const VMesh_T triangles = worldTriangles(list);
        DentaFill fill(triangles, kShellTaperDeg, kShellStep);
        fill.run();
        // Samples about 40 rows instead of every node: with 600 rows the stride is 15 and the
        // first row tested is 7. It is at least 1, or the loops would not advance on a small grid.
        const std::size_t stride = std::max<std::size_t>(1, fill.rows() / 40);
        int hits = 0;
        for (std::size_t i = stride / 2; i < fill.rows(); i += stride) {
            for (std::size_t k = stride / 2; k < fill.columns(); k += stride) {
                const double x = fill.gridX()[i], y = fill.gridY()[k];
                const std::optional<double> top = highestOver(triangles, x, y);
                const double shell = fill.height(i, k);
                if (!top) {
                    // Where no triangle lies above or below, the node must rest on the model's
                    // floor. The box holds doubles and the grid floats, hence the cast for an
                    // exact comparison.
                    EXPECT_EQ(shell, float(fill.box().zmin)) << x << ", " << y;
                    continue;
                }
                ++hits;
                // The shell may stand higher than the model, through a wall or the taper, but not
                // lower.
                EXPECT_GE(shell, *top - 1e-4) << x << ", " << y;
                // Up-facing where the four neighbours stand level with the node: no wall or
                // taper lifts it.
                bool level = i > 0 && k > 0 && i + 1 < fill.rows() && k + 1 < fill.columns();
                // di takes -1 and 1 and serves both directions, which makes four neighbours.
                // Adding -1 to an unsigned index wraps round to i - 1, which is valid because
                // level already demands i and k above 0. The loop ends once one neighbour differs.
                for (int di = -1; level && di <= 1; di += 2)
                    level = std::fabs(fill.height(i + di, k) - shell) < 0.05 &&
                            std::fabs(fill.height(i, k + di) - shell) < 0.05;
                if (level) {
                    EXPECT_LE(shell, *top + 0.05) << x << ", " << y;
                }
            }
        }
        // Makes sure that enough samples struck the part for the comparison to mean something.
        EXPECT_GT(hits, 100);

        // The shell cut at mid-height: closed loops holding the model's cut (the propeller's
        // blades merge into one).
        MeshSlicer slicer;
        const std::unique_ptr<MeshData> shell = processOriMeshs(&slicer, &list);
        ASSERT_NE(shell, nullptr);
        const float mid = float(0.5 * (fill.box().zmin + fill.box().zmax)) + 0.0137f;
        slicer.sliceAtPlanes({mid}, {0, 0, 1});
        const std::vector<SlicePolygon> &shellCut = slicer.planePolygons().at(0);
        // Cut by a separate slicer, because the one above now has the shell as its target.
        const std::vector<SlicePolygon> modelCut = sliceAt(list[0], mid);
        const auto outers = [](const std::vector<SlicePolygon> &cut) {
            return std::count_if(cut.begin(), cut.end(),
                                 [](const SlicePolygon &p) { return p.isClosed() && p.outer; });
        };
        EXPECT_GE(outers(shellCut), 1);
        if (part.loops > 0) {
            EXPECT_EQ(shellCut.size(), std::size_t(part.loops));
        }
        for (const SlicePolygon &loop : shellCut)
            EXPECT_TRUE(loop.isClosed());
        const Clip::PathsD shellPaths = closedPaths(shellCut);
        const Clip::PathsD modelPaths = closedPaths(modelCut);
        ASSERT_FALSE(modelPaths.empty());
        double perimeter = 0.0;
        for (const Clip::PathD &path : modelPaths)
            for (std::size_t k = 0; k < path.size(); ++k) {
                // The next point, wrapping from the last to the first, so the closing edge is
                // measured too.
                const Clip::PointD &p = path[k], &q = path[(k + 1) % path.size()];
                perimeter += std::hypot(q.x - p.x, q.y - p.y);
            }
        // The shell's wall stands within one grid step of the model's outline.
        EXPECT_LE(GeometryTest::boostDifferenceArea(modelPaths, shellPaths),
                  perimeter * kShellStep);
        // Reached once all checks for this part have run; a failed ASSERT leaves the test before
        // it.
        ++checked;
    }
    // One installed part is enough for the test to count as run.
    if (checked == 0)
        GTEST_SKIP() << "no OpenCASCADE STL samples installed";
}

// At its own size the propeller spans 950 mm: far more grid than a shell may take.
TEST(ProcessOriMeshs, AModelTooWideForTheGridIsRefusedBeforeMemoryIsSpent)
{
    const QString name = QStringLiteral("/usr/share/opencascade/data/stl/propeller.stl");
    if (!QFile::exists(name))
        GTEST_SKIP() << "propeller.stl not installed";
    MeshData model;
    ASSERT_EQ(loadStl(name, model), StlReadFailure::None);
    // No matrix is given, so the model keeps the size it has in its file.
    const std::vector<SliceMesh> list = {SliceMesh{&model}};
    ContextProbe probe;
    EXPECT_THROW(processOriMeshs(&probe.slicer, &list), GeometryError);
    // The call that threw must leave the slicer on its cube: the target may change only once a
    // shell exists.
    EXPECT_NEAR(probe.cutArea(), 100.0, 1e-3);
}

} // namespace
