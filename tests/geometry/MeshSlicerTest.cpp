// The mesh slicer's frames and planes: plane spacing on the 0.004 mm grid, the slicing frame of
// a direction and back, and the slicer's results on a cube and a cylinder lying along x.

#include "GeometryTestSupport.h"

#include <geometry/GeometryError.h>
#include <geometry/mesh/MeshSlicer.h>
#include <geometry/mesh/internal/SlicePlanes.h>
#include <geometry/mesh/TriangleList.h>

#include <platform/Job.h>

#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// The x and y sides stay at 0 to 1, so a case varies nothing but the z range.
Box3 zRange(float zMin, float zMax)
{
    return Box3::fromPoints({0, 0, zMin}, {1, 1, zMax});
}

// The first plane stands one grid step above zMin, and the others follow at the snapped spacing
// while they stay inside the box. From 0 to 1.2 with spacing 0.504 that gives 0.004, 0.508 and
// 1.012; the next, 1.516, is past the top. A box 0.003 high ends below its first plane at 0.004,
// so it has no planes, yet the spacing is still reported as 1.0.
TEST(SlicePlanes, SnapsSpacingAndPlanesToTheGrid)
{
    struct Case
    {
        const char *what;
        float zMin, zMax, thickness;
        float spacing;
        std::vector<float> planes;
    };
    // 0.5 is already 125 steps of 0.004, yet 126 steps (0.504) are expected, while 1.0, which is
    // 250 steps, stays as it is. Snapping to the nearest multiple of the grid would therefore fail
    // the second case.
    const Case cases[] = {
        {"ten layers",
         0.0f,
         10.0f,
         1.0f,
         1.0f,
         {0.004f, 1.004f, 2.004f, 3.004f, 4.004f, 5.004f, 6.004f, 7.004f, 8.004f, 9.004f}},
        {"half a millimetre rounds to 0.504", 0.0f, 1.2f, 0.5f, 0.504f, {0.004f, 0.508f, 1.012f}},
        {"thinner than a layer", 0.0f, 0.5f, 1.0f, 1.0f, {0.004f}},
        {"thinner than the grid", 0.0f, 0.003f, 1.0f, 1.0f, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Starts at a value no case expects, so a call that leaves the output parameter unwritten
        // fails.
        float spacing = -1.0f;
        const std::vector<float> planes =
            computeSlicePlanes(zRange(c.zMin, c.zMax), c.thickness, 0.004, spacing);
        EXPECT_FLOAT_EQ(spacing, c.spacing);
        // Stops the case on a wrong count, because the loop below indexes both lists by the length
        // of the first.
        ASSERT_EQ(planes.size(), c.planes.size());
        for (std::size_t i = 0; i < planes.size(); ++i)
            EXPECT_NEAR(planes[i], c.planes[i], 1e-5f);
    }
}

// A refusal is an empty list together with a spacing of 0. The spacing is what tells it from a
// model merely too thin to be cut, which also has no planes but keeps its usable spacing.
TEST(SlicePlanes, RefusesSpacingsItCannotUse)
{
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char *what;
        Box3 box;
        float thickness;
        double eps;
    };
    // The case with too many planes asks for about 125 million of them: 1e6 divided by 0.008. The
    // infinite and the empty box have no countable number at all.
    const Case cases[] = {
        {"thickness below the grid", zRange(0, 10), 0.003f, 0.004},
        {"zero thickness", zRange(0, 10), 0.0f, 0.004},
        {"negative thickness", zRange(0, 10), -1.0f, 0.004},
        {"zero grid", zRange(0, 10), 1.0f, 0.0},
        {"endless model", zRange(0, inf), 1.0f, 0.004},
        {"too many planes", zRange(0, 1e6f), 0.008f, 0.004},
        {"empty box", Box3::makeEmpty(), 1.0f, 0.004},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        float spacing = -1.0f;
        EXPECT_TRUE(computeSlicePlanes(c.box, c.thickness, c.eps, spacing).empty());
        EXPECT_EQ(spacing, 0.0f);
    }
}

// Checks the frame by its properties, since a direction leaves the turn around itself open: the
// component along it, lengths, handedness and the way back.
TEST(TriangleList, MapsTheDirectionToZAndBack)
{
    const std::vector<glm::vec3> points = {{1, 2, 3}, {-4, 0.5f, 7}};
    // Compared exactly: for +z the frame must be the identity, without rounding.
    EXPECT_EQ(TriangleList::transformCopy(points, {0, 0, 1}), points);
    const auto alongX = TriangleList::transformCopy(points, {1, 0, 0});
    // For +x the axes change places in a cycle: y becomes x, z becomes y and x becomes z, so (1,
    // 2, 3) turns into (2, 3, 1).
    EXPECT_EQ(alongX[0], glm::vec3(2, 3, 1));
    // Includes -z, the exact opposite of the target axis, and (1, 2, 3), which is not of unit
    // length and must be normalised by the code under test.
    const glm::vec3 directions[] = {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, 0, -1}, {1, 2, 3}};
    for (const glm::vec3 &d : directions) {
        // Folds the direction into one number for the failure message: (1, 2, 3) prints as 321, -z
        // as -100.
        SCOPED_TRACE(d.x + 10 * d.y + 100 * d.z);
        const auto there = TriangleList::transformCopy(points, d);
        // The direction's component becomes z, and the frame keeps lengths and handedness.
        EXPECT_NEAR(there[0].z, glm::dot(points[0], glm::normalize(d)), 1e-5f);
        const glm::vec3 a = there[1] - there[0];
        EXPECT_NEAR(glm::length(a), glm::length(points[1] - points[0]), 1e-4f);
        // The images of the three axes have a triple product of +1 under a rotation and -1 under a
        // mirroring, which the length check alone would let pass.
        const auto axes = TriangleList::transformCopy({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, d);
        EXPECT_NEAR(glm::dot(glm::cross(axes[0], axes[1]), axes[2]), 1.0f, 1e-5f);
        // The restored points come as the return value; the argument is const here and keeps its
        // turned coordinates.
        const auto back = TriangleList::transformInPlace(there, d);
        for (std::size_t i = 0; i < points.size(); ++i)
            EXPECT_NEAR(glm::length(back[i] - points[i]), 0.0f, 1e-5f);
    }
    EXPECT_THROW(TriangleList::transformCopy(points, {0, 0, 0}), GeometryError);
}

MeshData cube(float side)
{
    MeshData mesh;
    // Corners 0 to 3 run around the bottom and 4 to 7 stand above them in the same order. Triangle
    // 0, 3, 2 is clockwise seen from above, so the bottom faces down, outwards.
    mesh.positions = {{0, 0, 0},    {side, 0, 0},    {side, side, 0},    {0, side, 0},
                      {0, 0, side}, {side, 0, side}, {side, side, side}, {0, side, side}};
    mesh.indices = {0, 3, 2, 0, 2, 1, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4,
                    1, 2, 6, 1, 6, 5, 2, 3, 7, 2, 7, 6, 3, 0, 4, 3, 4, 7};
    return mesh;
}

// A closed cylinder of radius r from x = 0 to x = length, around the line y = 0, z = 0.
MeshData cylinderAlongX(float r, float length, int around)
{
    MeshData mesh;
    auto ring = [&](float x, int j) {
        // At j = around the sine of the full turn is not exactly 0, so the last seam meets the
        // first one only within rounding.
        const double a = 2.0 * M_PI * j / around;
        return glm::vec3(x, r * static_cast<float>(std::cos(a)),
                         r * static_cast<float>(std::sin(a)));
    };
    for (int j = 0; j < around; ++j) {
        const glm::vec3 a = ring(0, j), b = ring(0, j + 1), c = ring(length, j + 1),
                        d = ring(length, j);
        // Two triangles for the strip of wall between steps j and j + 1, then one for each end
        // cap, fanned from its centre. No indices are set: each three positions in a row are one
        // triangle, 12 positions per step.
        mesh.positions.insert(mesh.positions.end(), {a, c, b, a, d, c});
        mesh.positions.insert(mesh.positions.end(), {{0, 0, 0}, a, b, {length, 0, 0}, c, d});
    }
    return mesh;
}

TEST(MeshSlicer, SlicesACubeIntoOuterSquares)
{
    const MeshData mesh = cube(10.0f);
    MeshSlicer slicer;
    slicer.setTargetMesh({&mesh, glm::mat4(1.0f)});
    slicer.addPlanePolylineMeshes({0, 0, 1}, 1.0f);
    ASSERT_EQ(slicer.planes().size(), 10u);
    ASSERT_EQ(slicer.planePolygons().size(), 10u);
    for (std::size_t i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        // Because the first plane is at 0.004 and not at 0, it misses the bottom face and cuts a
        // full square like the rest.
        EXPECT_NEAR(slicer.planes()[i], 0.004f + static_cast<float>(i), 1e-5f);
        ASSERT_EQ(slicer.planePolygons()[i].size(), 1u);
        const SlicePolygon &square = slicer.planePolygons()[i][0];
        EXPECT_TRUE(square.outer);
        EXPECT_FALSE(square.clockwise);
        // The last point is left out as the repeat of the first; the path closes by itself.
        EXPECT_NEAR(GeometryTest::nestedArea({[&] {
                        Clip::PathD path;
                        for (std::size_t k = 0; k + 1 < square.points.size(); ++k)
                            path.push_back({square.points[k].x, square.points[k].y});
                        return path;
                    }()}),
                    100.0, 1e-3);
        EXPECT_EQ(slicer.planeTriangles()[i].size(), 8u); // two per side face
    }
    // Moved by its world matrix, the cube is cut where it stands.
    slicer.setTargetMesh({&mesh, glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, 20))});
    // The cube now spans z = 20 to 30, so height 5 misses it. A missed height still keeps its
    // entry, an empty one, so results stay aligned with the heights asked for.
    slicer.sliceAtPlanes({5.0f, 25.0f}, {0, 0, 1});
    EXPECT_TRUE(slicer.planePolygons()[0].empty());
    EXPECT_EQ(slicer.planePolygons()[1].size(), 1u);
}

TEST(MeshSlicer, CentresOfACylinderAlongXLieOnItsAxis)
{
    const MeshData mesh = cylinderAlongX(3.0f, 20.0f, 32);
    MeshSlicer slicer;
    // The user coordinate system stands 5 mm up: centres come back in its frame.
    slicer.setAxisMatrix(glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, 5)));
    slicer.setMeshes({{&mesh, glm::mat4(1.0f)}});
    const std::vector<glm::vec3> centres = slicer.sliceCentres({1, 0, 0});
    // One centre per plane: 0.004 to 19.004 along the 20 mm length.
    ASSERT_EQ(centres.size(), 20u);
    for (std::size_t i = 0; i < centres.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(centres[i].x, 0.004f + static_cast<float>(i), 1e-4f);
        EXPECT_NEAR(centres[i].y, 0.0f, 1e-4f);
        EXPECT_NEAR(centres[i].z, -5.0f, 1e-4f);
    }
    // A second call must give the same count and not add to the first result.
    EXPECT_TRUE(slicer.sliceCentres({1, 0, 0}).size() == 20u);
    MeshSlicer none;
    EXPECT_TRUE(none.sliceCentres({1, 0, 0}).empty());
}

TEST(MeshSlicer, SegmentMapKeysAreTheHeightsThatCut)
{
    const MeshData mesh = cube(4.0f);
    MeshSlicer slicer;
    slicer.setMeshes({{&mesh, glm::mat4(1.0f)}});
    EXPECT_FLOAT_EQ(slicer.modelBox().max.z, 4.0f);
    // Height 5 lies above the 4 mm cube and must get no key, unlike an empty entry in
    // planePolygons(). The heights are given in falling order on purpose of the lookup by key
    // below, which does not depend on it.
    const auto segments = slicer.sliceToSegmentMap({5.0f, 3.0f, 1.0f}, {0, 0, 1});
    ASSERT_EQ(segments.size(), 2u);
    for (float key : {1.0f, 3.0f}) {
        SCOPED_TRACE(key);
        ASSERT_EQ(segments.count(key), 1u);
        const std::vector<glm::vec3> &pairs = segments.at(key);
        ASSERT_EQ(pairs.size() % 2, 0u);
        double length = 0.0;
        // Each two points are one loose segment. Adding up lengths needs no order among them.
        for (std::size_t i = 0; i < pairs.size(); i += 2) {
            EXPECT_EQ(pairs[i].z, key);
            length += glm::length(pairs[i + 1] - pairs[i]);
        }
        EXPECT_NEAR(length, 16.0, 1e-4); // the square's perimeter
    }
}

// Records the progress it is given and cancels itself after a set number of reports.
class CancellingContext : public JobContext
{
public:
    explicit CancellingContext(int cancelAfter) : m_cancelAfter(cancelAfter) {}
    bool cancelled() const override
    {
        // The number of reports so far is the counter: 0 cancels before the first report, 1 after
        // it, and a negative limit does not cancel.
        return m_cancelAfter >= 0 && static_cast<int>(fractions.size()) >= m_cancelAfter;
    }
    void progress(double fraction, const QString & = QString()) override
    {
        fractions.push_back(fraction);
    }
    std::vector<double> fractions;

private:
    int m_cancelAfter;
};

TEST(MeshSlicer, ReportsProgressPerBatchOfPlanes)
{
    const MeshData mesh = cube(10.0f);
    MeshSlicer slicer;
    slicer.setTargetMesh({&mesh, glm::mat4(1.0f)});
    CancellingContext context(-1);
    slicer.addPlanePolylineMeshes({0, 0, 1}, 0.1f, &context);
    ASSERT_GT(slicer.planes().size(), 64u);
    // Several reports, rising, the last one the whole.
    ASSERT_GE(context.fractions.size(), 4u);
    EXPECT_TRUE(std::is_sorted(context.fractions.begin(), context.fractions.end()));
    EXPECT_EQ(context.fractions.front(), 0.0);
    EXPECT_EQ(context.fractions.back(), 1.0);
    for (const auto &plane : slicer.planePolygons())
        EXPECT_EQ(plane.size(), 1u);
}

TEST(MeshSlicer, CancelEndsTheCallAndKeepsThePreviousResult)
{
    const MeshData mesh = cube(100.0f);
    MeshSlicer slicer;
    // sliceCentres and sliceToSegmentMap are fed through setMeshes, the other two calls through
    // setTargetMesh, so both are set here.
    slicer.setMeshes({{&mesh, glm::mat4(1.0f)}});
    slicer.setTargetMesh({&mesh, glm::mat4(1.0f)});
    slicer.sliceAtPlanes({5.0f}, {0, 0, 1});
    ASSERT_EQ(slicer.planePolygons().size(), 1u);
    const glm::vec3 direction = slicer.direction();

    // Cancelled before the work and after the first batch, through every entry point.
    for (const int cancelAfter : {0, 1}) {
        SCOPED_TRACE(cancelAfter);
        std::vector<float> many;
        for (int i = 0; i < 200; ++i)
            many.push_back(0.05f * static_cast<float>(i));
        // One context per call: the count lives in the context, so a shared one would already be
        // cancelled when the second call starts.
        CancellingContext a(cancelAfter), b(cancelAfter), c(cancelAfter), d(cancelAfter);
        // The calls slice along x while the kept result was cut along z, so a direction stored too
        // early would show below.
        EXPECT_THROW(slicer.addPlanePolylineMeshes({1, 0, 0}, 0.05f, &a), JobCancelled);
        EXPECT_THROW(slicer.sliceAtPlanes(many, {1, 0, 0}, &b), JobCancelled);
        EXPECT_THROW(slicer.sliceCentres({1, 0, 0}, &c), JobCancelled);
        EXPECT_THROW(slicer.sliceToSegmentMap(many, {1, 0, 0}, &d), JobCancelled);
        for (const CancellingContext *context : {&a, &b, &c, &d})
            EXPECT_EQ(context->fractions.size(), static_cast<std::size_t>(cancelAfter));
        ASSERT_EQ(slicer.planePolygons().size(), 1u);
        EXPECT_EQ(slicer.planes(), std::vector<float>{5.0f});
        EXPECT_EQ(slicer.direction(), direction);
    }
}

} // namespace
