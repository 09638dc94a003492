/*
 * Builds primitive geometries without a GL context and compares their positions, indices and boxes
 * with numbers worked out by hand. The outline tests check closed point pairs, whose count follows
 * the curve's length. The line material tests feed a geometry, a camera and a model matrix to
 * rebuildInstances and read back the records it leaves in instances. The camera matters there in
 * two ways: it scales the dash distances to pixels, and it decides which segments can be
 * projected.
 */
#include <render/core/Camera.h>
#include <render/primitives/CircleGeometry.h>
#include <render/primitives/internal/CubeLineGeometry.h>
#include <render/primitives/internal/CuboidSupportGeometry.h>
#include <render/primitives/DrillGeometry.h>
#include <render/primitives/internal/EllipseGeometry.h>
#include <render/primitives/Geometry.h>
#include <render/primitives/MeshInstanceLineMaterial.h>
#include <render/primitives/PlaneGeometry.h>
#include <render/primitives/internal/RectGeometry.h>
#include <render/primitives/internal/SphereGeometry.h>
#include <render/primitives/internal/TriSupportGeometry.h>

#include <glm/geometric.hpp>

#include <gtest/gtest.h>

#include <any>
#include <cmath>
#include <limits>
#include <stdexcept>

// Without a context the geometry keeps its data and box; GL objects wait
// for the first draw.
TEST(Geometry, UploadWithoutContextComputesTheBoxAndMakesNoGlObject)
{
    // A box has 12 edges, and each takes two indices, so 24 indices share the 8 corners.
    CubeLineGeometry cube({0, 0, 0}, {1, 2, 3});
    EXPECT_EQ(cube.position.values.size(), 8u);
    EXPECT_EQ(cube.indices.values.size(), 24u);
    EXPECT_EQ(cube.boundingBox.max, glm::vec3(1, 2, 3));
    EXPECT_EQ(cube.vao, 0u);
    EXPECT_EQ(cube.position.buffer, 0u);
    EXPECT_FALSE(cube.uploaded);
}

TEST(Geometry, UnindexedPositionsFollowTheIndexOrder)
{
    Geometry g;
    g.position.setData({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    // Without indices the positions come back as they are. With {0, 2, 1} the second entry is
    // vertex 2.
    EXPECT_EQ(g.unindexedPositions(), g.position.values);
    g.indices.setData({0, 2, 1});
    EXPECT_EQ(g.unindexedPositions()[1], glm::vec3(2, 0, 0));
    // Index 3 is one past the last of three vertices. It has to throw rather than read beyond the
    // array.
    g.indices.setData({0, 3});
    EXPECT_THROW(g.unindexedPositions(), std::out_of_range);
}

TEST(Geometry, SetAttributeIgnoresWrongTypesAndNames)
{
    Geometry g;
    // A value of the wrong type is dropped without an exception and leaves the attribute empty.
    g.setAttribute("uv", std::vector<glm::vec3>{{1, 2, 3}});
    EXPECT_TRUE(g.uv.values.empty());
    // An unknown name is dropped as well, and the valid call after it still takes effect.
    g.setAttribute("colour", std::vector<glm::vec3>{{1, 2, 3}});
    g.setAttribute("normal", std::vector<glm::vec3>{{0, 0, 1}});
    EXPECT_TRUE(g.normal.enabled);
    EXPECT_EQ(g.normal.values.size(), 1u);
}

TEST(PrimitiveGeometries, SphereDrillAndSupportsHaveTheirVertexCounts)
{
    const SphereGeometry sphere(1.0f);
    // 441 is a grid of 21 x 21 vertices, and 2400 is its 20 x 20 cells with two triangles of three
    // indices each. The first vertex is the pole at +Y, the last one (440) the pole at -Y.
    EXPECT_EQ(sphere.position.values.size(), 441u);
    EXPECT_EQ(sphere.indices.values.size(), 2400u);
    EXPECT_NEAR(glm::length(sphere.position.values[0] - glm::vec3(0, 1, 0)), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::length(sphere.position.values[440] - glm::vec3(0, -1, 0)), 0.0f, 1e-5f);

    const DrillGeometry drill;
    EXPECT_FLOAT_EQ(drill.radius, 2.5f);
    EXPECT_EQ(drill.position.values.size(), 44u);
    EXPECT_NEAR(glm::length(drill.position.values[4] - glm::vec3(2.5f, 0, 0)), 0.0f, 1e-5f);

    // The direction is given with length 5 and kept with length 1. The 24 vertices are four for
    // each of six faces, so no corner is shared between faces. Width 2 and height 1 lie centred on
    // the start point, which puts the first vertex at -1 and 0.5.
    const CuboidSupportGeometry cuboid({0, 0, 0}, {2, 1, 3}, {5, 0, 0});
    EXPECT_EQ(cuboid.position.values.size(), 24u);
    EXPECT_EQ(cuboid.direction, glm::vec3(1, 0, 0));
    EXPECT_EQ(cuboid.position.values[0], glm::vec3(-1, 0.5f, 0));
    // Two triangular ends with 3 vertices and three sides with 4 make 18. Vertex 3 already belongs
    // to the far end, at the length of 3.
    const TriSupportGeometry prism({0, 0, 0}, {2, 1, 3}, {1, 0, 0});
    EXPECT_EQ(prism.position.values.size(), 18u);
    EXPECT_EQ(prism.position.values[3], glm::vec3(0, 0.5f, 3));
}

// One curve length with the segment count expected for it. The name becomes the suffix of the
// test's name, so it has to be unique and free of spaces.
struct SegmentCountCase
{
    const char *name;
    double length;
    int segments;
};

class CircleSegments : public ::testing::TestWithParam<SegmentCountCase>
{
};

TEST_P(CircleSegments, FollowTheCurveLength)
{
    EXPECT_EQ(circleSegmentCount(GetParam().length), GetParam().segments);
}

// The count is 200 for each unit of length, held between 12 and 65536: 0.001 would give less than
// one segment and gets 12, and 1e9 stops at the upper bound. Zero and NaN give 0, which means no
// outline at all.
INSTANTIATE_TEST_SUITE_P(
    Cases, CircleSegments,
    ::testing::Values(SegmentCountCase{"Zero", 0.0, 0}, SegmentCountCase{"Tiny", 0.001, 12},
                      SegmentCountCase{"One", 1.0, 200}, SegmentCountCase{"Huge", 1e9, 65536},
                      SegmentCountCase{"NaN", std::numeric_limits<double>::quiet_NaN(), 0}),
    [](const ::testing::TestParamInfo<SegmentCountCase> &param) { return param.param.name; });

TEST(PrimitiveGeometries, InvalidCircleIsEmptyUntilGivenARadius)
{
    CircleGeometry circle(0.0f);
    EXPECT_EQ(circle.segmentCount, 0);
    EXPECT_TRUE(circle.position.values.empty());
    // The circumference is 6.2832, times 200 is 1256.6, rounded up to 1257.
    circle.setCircle({0, 0}, 1.0f, 0.0f);
    EXPECT_EQ(circle.segmentCount, 1257);
    // Compared exactly: a last point computed from the sine and cosine of a full turn could miss
    // the first one by a rounding error.
    EXPECT_EQ(circle.position.values.back(), circle.position.values.front());
    const EllipseGeometry ellipse(0, 0, 2, 1);
    // The length is taken as pi * (rx + ry): 3.1416 * 3 * 200 = 1884.96, so 1885.
    EXPECT_EQ(ellipse.segmentCount, 1885);
}

TEST(PrimitiveGeometries, CircleAndEllipseOutlinesAreClosedLinePairsOnTheirCurve)
{
    // An outline with the centre, radii, height and segment count it should have. The pointer
    // refers to a local of the test and owns nothing.
    struct Case
    {
        const char *name;
        Geometry *outline;
        float cx, cy, rx, ry, z;
        int segments;
    };
    CircleGeometry circle(1.0f, -2.0f, 0.5f);
    circle.setCircle({1.0f, -2.0f}, 0.5f, 3.0f);
    EllipseGeometry ellipse(-1.0f, 4.0f, 2.0f, 0.5f);
    EllipseGeometry coarse(0.0f, 0.0f, 1.0f, 1.0f);
    // Fewer than 13 segments asked for are 12.
    coarse.rebuild(5);
    // The counts follow from the lengths: the circle has 2 * pi * 0.5 * 200 = 628.3, so 629, and
    // the ellipse pi * 2.5 * 200 = 1570.8, so 1571.
    const Case cases[] = {{"circle", &circle, 1.0f, -2.0f, 0.5f, 0.5f, 3.0f, 629},
                          {"ellipse", &ellipse, -1.0f, 4.0f, 2.0f, 0.5f, 0.0f, 1571},
                          {"coarse", &coarse, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 12}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<glm::vec3> &points = c.outline->position.values;
        const std::vector<std::uint32_t> &order = c.outline->indices.values;
        // Each segment stores both of its ends, so 12 segments have 24 points. The loops below
        // index both arrays by this size, hence the ASSERT.
        ASSERT_EQ(points.size(), 2u * std::size_t(c.segments));
        ASSERT_EQ(order.size(), points.size());
        for (std::size_t i = 0; i < points.size(); ++i) {
            EXPECT_EQ(order[i], i);
            // Dividing by the radii maps the curve to the unit circle, so one check serves circles
            // and ellipses alike.
            const float u = (points[i].x - c.cx) / c.rx;
            const float v = (points[i].y - c.cy) / c.ry;
            EXPECT_NEAR(u * u + v * v, 1.0f, 1e-4f) << i;
            EXPECT_EQ(points[i].z, c.z);
        }
        // Each segment starts where the one before ends, and the last ends at the first.
        for (std::size_t i = 1; i + 1 < points.size(); i += 2)
            EXPECT_EQ(points[i], points[i + 1]) << i;
        EXPECT_EQ(points.back(), points.front());
    }
}

TEST(PrimitiveGeometries, RectangleForms)
{
    // Centre (1, 2) and size 4 x 2 span x from -1 to 3 and y from 1 to 3. The four edges are
    // separate point pairs, which makes 8 positions.
    const RectGeometry plain(1, 2, 4, 2);
    ASSERT_EQ(plain.position.values.size(), 8u);
    EXPECT_EQ(plain.position.values[0], glm::vec3(-1, 1, 0));
    EXPECT_EQ(plain.position.values[1], glm::vec3(3, 1, 0));
    // With false the rectangle starts at the origin instead of being centred on it.
    const RectGeometry corner(4, 2, false);
    for (const glm::vec3 &p : corner.position.values)
        EXPECT_TRUE(p.x >= 0 && p.x <= 4 && p.y >= 0 && p.y <= 2);
    // Even a corner radius of 0.01 is divided into 3 segments. Four radii of zero add no corner
    // points and give the 8 positions of the plain form.
    const RectGeometry rounded(0, 0, 4, 2, 0.01f);
    EXPECT_EQ(rounded.cornerSegments, 3);
    const RectGeometry sharp(0, 0, 4, 2, 0, 0, 0, 0);
    EXPECT_EQ(sharp.position.values.size(), 8u);
}

// The instanced line material's segment records: CPU only, no context.
TEST(InstancedLines, SegmentDistancesContinueAlongTheIndexPairs)
{
    Camera camera(200, 200, false, glm::vec3(0, 0, 100), glm::vec3(0), glm::vec3(0, 1, 0));
    Geometry g;
    g.drawMode = kDrawLines;
    g.position.setData({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}});
    g.indices.setData({0, 1, 1, 2, 2, 3});
    MeshInstanceLineMaterial material;
    // Distances are added up for dotted lines. A solid line keeps them at 0.
    material.dotted = true;
    material.rebuildInstances(g, camera, glm::mat4(1.0f));
    ASSERT_EQ(material.instances.size(), 3u);
    // 400 pixels over 200 world units horizontally: 2 pixels per unit.
    EXPECT_NEAR(material.instances[0].endDistance, 20.0f, 1e-3f);
    EXPECT_NEAR(material.instances[1].startDistance, 20.0f, 1e-3f);
    EXPECT_NEAR(material.instances[2].endDistance, 60.0f, 1e-3f);

    // The fifth index has no partner. It is dropped, not paired with something beyond the end.
    g.indices.setData({0, 1, 1, 2, 2});
    material.rebuildInstances(g, camera, glm::mat4(1.0f));
    EXPECT_EQ(material.instances.size(), 2u);
    // Without indices the positions themselves are taken in pairs: five of them give two segments,
    // and the last one is left over.
    g.indices.setData({});
    g.position.values.push_back({5, 5, 0});
    material.rebuildInstances(g, camera, glm::mat4(1.0f));
    EXPECT_EQ(material.instances.size(), 2u);
}

// Only dashes read the distances: a solid line's records do not follow the view, so a board's
// thousands of outlines are not sent to the driver again at every turn of the view.
TEST(InstancedLines, ASolidLinesRecordsStayAsTheViewMovesADashedOnesFollowIt)
{
    Geometry g;
    g.drawMode = kDrawLines;
    g.position.setData({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}});
    g.indices.setData({0, 1, 1, 2, 2, 3});
    Camera near(200, 200, false, glm::vec3(0, 0, 100), glm::vec3(0), glm::vec3(0, 1, 0));
    // Differs from the near camera in both position and distance, so any view dependence would
    // show in the records.
    Camera far(200, 200, false, glm::vec3(5, 0, 300), glm::vec3(5, 0, 0), glm::vec3(0, 1, 0));
    // Each call uses a new material, so nothing carries over from the call before. The records are
    // flattened to 8 floats each so that two runs can be compared with ==.
    const auto records = [&](bool dashed, const Camera &camera) {
        MeshInstanceLineMaterial material;
        material.dotted = dashed;
        material.rebuildInstances(g, camera, glm::mat4(1.0f));
        std::vector<float> out;
        for (const InstanceSegment &r : material.instances)
            out.insert(out.end(), {r.start.x, r.start.y, r.start.z, r.end.x, r.end.y, r.end.z,
                                   r.startDistance, r.endDistance});
        return out;
    };
    ASSERT_EQ(records(false, near).size(), 3u * 8u);
    EXPECT_EQ(records(false, near), records(false, far));
    // Element 7 is the end distance of the first record.
    EXPECT_EQ(records(false, far)[7], 0.0f);
    EXPECT_NE(records(true, near), records(true, far));
}

TEST(InstancedLines, UnprojectableAndNonFiniteSegmentsAreSkipped)
{
    Camera camera(200, 200, true, glm::vec3(0, 0, 100), glm::vec3(0), glm::vec3(0, 1, 0));
    Geometry g;
    g.drawMode = kDrawLines;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Four pairs without indices. The second starts at the camera's own position, where a
    // perspective projection would divide by zero, and the third starts at NaN. The first and
    // fourth remain, so instances[1] is the pair that starts at (0, 1, 0).
    g.position.setData({{0, 0, 0}, {1, 0, 0}, {0, 0, 100}, {1, 0, 0}, {nan, 0, 0}, {1, 1, 0},
                        {0, 1, 0}, {1, 1, 0}});
    MeshInstanceLineMaterial material;
    material.rebuildInstances(g, camera, glm::mat4(1.0f));
    ASSERT_EQ(material.instances.size(), 2u);
    EXPECT_EQ(material.instances[1].start, glm::vec3(0, 1, 0));
    // A view without width cannot give pixel distances. The list has to end up empty, not keep the
    // two records of the previous call.
    camera.width = 0.0f;
    material.rebuildInstances(g, camera, glm::mat4(1.0f));
    EXPECT_TRUE(material.instances.empty());
}

TEST(PlaneGeometry, DefaultIsTheUnitSquareOfTheXzPlane)
{
    const PlaneGeometry plane;
    // The square runs from -1 to 1, so its sides are 2 long. The corner order matches the normal:
    // the first triangle's edges (0, 0, 2) and (2, 0, 0) have a cross product along +Y.
    EXPECT_EQ(plane.position.values,
              (std::vector<glm::vec3>{{-1, 0, -1}, {-1, 0, 1}, {1, 0, 1}, {1, 0, -1}}));
    EXPECT_EQ(plane.indices.values, (std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(plane.normal.values.front(), glm::vec3(0, 1, 0));
}
