#include "MeshFixtures.h"
#include "SliceTriangles.h"

#include <simulation/meshkernels/VertexCurvature.h>
#include <compute/opencl/ClRuntime.h>

#include <support/ScopedEnvironment.h>

#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include <cmath>
#include <functional>
#include <vector>

namespace curvature_test {
namespace {

SliceTriangle record(glm::vec3 a, glm::vec3 b, glm::vec3 c)
{
    return fenrik::test::sliceTriangle(a, b, c);
}

// A grid surface (s, t) in [0, 1]^2 with rows x cols cells, two triangles a cell, each turned
// so that its normal leans towards `inside` of the surface point (the concave side).
std::vector<SliceTriangle> gridSurface(const std::function<glm::vec3(float, float)> &at,
                                       const std::function<glm::vec3(glm::vec3)> &inside,
                                       int rows, int cols)
{
    std::vector<SliceTriangle> records;
    auto corner = [&](int i, int j) {
        return at(static_cast<float>(i) / rows, static_cast<float>(j) / cols);
    };
    auto add = [&](glm::vec3 a, glm::vec3 b, glm::vec3 c) {
        const glm::vec3 n = glm::cross(b - a, c - b);
        if (glm::dot(n, inside((a + b + c) / 3.0f)) < 0.0f)
            std::swap(b, c);
        records.push_back(record(a, b, c));
    };
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j) {
            add(corner(i, j), corner(i + 1, j), corner(i + 1, j + 1));
            add(corner(i, j), corner(i + 1, j + 1), corner(i, j + 1));
        }
    return records;
}

// The inside of a sphere of radius r around (0, 0, r): a bowl over +-45 degrees on both axes.
std::vector<SliceTriangle> sphereBowl(float r, bool concave = true)
{
    const glm::vec3 centre(0.0f, 0.0f, r);
    const float span = glm::pi<float>() / 2.0f;
    return gridSurface(
        [=](float s, float t) {
            const float u = (s - 0.5f) * span, v = (t - 0.5f) * span;
            const glm::vec3 dir = glm::normalize(glm::vec3(std::tan(u), std::tan(v), -1.0f));
            return centre + r * dir;
        },
        [=](glm::vec3 p) { return concave ? centre - p : p - centre; }, 24, 24);
}

// The inside of a cylinder of radius r along x, axis at height r: a trough.
std::vector<SliceTriangle> cylinderTrough(float r)
{
    const glm::vec3 axis(0.0f, 0.0f, r);
    return gridSurface(
        [=](float s, float t) {
            const float a = (t - 0.5f) * glm::pi<float>() / 1.5f;
            return glm::vec3(s * 10.0f, r * std::sin(a), r - r * std::cos(a));
        },
        [=](glm::vec3 p) { return glm::vec3(0.0f, axis.y - p.y, axis.z - p.z); }, 20, 24);
}

// The fitted mean of every vertex with a full ring of six faces (the grid's interior).
std::vector<float> interiorMeans(const std::vector<SliceTriangle> &records)
{
    const geometry::HalfEdgeMesh mesh = simulation::buildHalfEdgeMesh(records);
    std::vector<float> means;
    for (const auto &v : mesh.vertices) {
        float m = 0.0f, d = 0.0f;
        if (v->outgoing.size() == 6 && simulation::vertexQuadricCurvature(*v, m, d))
            means.push_back(m);
    }
    return means;
}

TEST(VertexCurvature, ConcaveSphereAndCylinderGiveTwoAndFourTimesTheirRadius)
{
    struct Case
    {
        const char *name;
        std::vector<SliceTriangle> records;
        float expected;
    };
    const Case cases[] = {
        {"sphere r 3", sphereBowl(3.0f), 6.0f},
        {"sphere r 1.5", sphereBowl(1.5f), 3.0f},
        {"cylinder r 2", cylinderTrough(2.0f), 8.0f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<float> means = interiorMeans(c.records);
        ASSERT_GT(means.size(), 300u);
        for (float m : means)
            ASSERT_NEAR(1.0f / m, c.expected, 0.02f * c.expected);
        const std::vector<float> radii = simulation::vertexCurvatureRadii(c.records);
        ASSERT_GE(radii.size(), means.size());
        for (std::size_t i = 1; i < radii.size(); ++i)
            ASSERT_LE(radii[i - 1], radii[i]);
    }
}

TEST(VertexCurvature, ConvexSurfacesCurveTheOtherWay)
{
    const std::vector<float> means = interiorMeans(sphereBowl(3.0f, false));
    ASSERT_GT(means.size(), 300u);
    for (float m : means)
        ASSERT_NEAR(m, -1.0f / 6.0f, 0.02f / 6.0f);
}

TEST(VertexCurvature, NothingFoundIsMinusOne)
{
    // Empty lists, lone triangles, vertical fans and radii of 20 or more all mean "none".
    const MeshData empty;
    EXPECT_EQ(simulation::verticalRoundCornerRadius({}), -1.0f);
    EXPECT_EQ(simulation::verticalRoundCornerRadius({&empty}), -1.0f);

    MeshData triangle;
    triangle.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    triangle.indices = {0, 1, 2};
    EXPECT_EQ(simulation::verticalRoundCornerRadius({&triangle}), -1.0f);

    // Four vertical faces around the vertex at the origin: projected areas are all zero.
    MeshData fan;
    fan.positions = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}, {-1, 0, 1}, {-1, 0, 0}};
    fan.indices = {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 5};
    EXPECT_TRUE(simulation::vertexCurvatureRadii(simulation::meshTriangleRecords({&fan})).empty());

    // A sphere of radius 12.5 curves with radius 25 at every vertex: too large to report.
    const std::vector<SliceTriangle> wide = sphereBowl(12.5f);
    EXPECT_NEAR(1.0f / interiorMeans(wide).front(), 25.0f, 0.5f);
    MeshData wideMesh;
    for (const SliceTriangle &r : wide)
        for (const glm::vec3 &p : {r.corner0, r.corner1, r.corner2}) {
            wideMesh.indices.push_back(static_cast<std::uint32_t>(wideMesh.positions.size()));
            wideMesh.positions.push_back(p);
        }
    EXPECT_EQ(simulation::verticalRoundCornerRadius({&wideMesh}), -1.0f);
}

TEST(VertexCurvature, SmallestReportedRadiusOfAMeshList)
{
    MeshData bowl;
    for (const SliceTriangle &r : sphereBowl(4.0f))
        for (const glm::vec3 &p : {r.corner0, r.corner1, r.corner2}) {
            bowl.indices.push_back(static_cast<std::uint32_t>(bowl.positions.size()));
            bowl.positions.push_back(p);
        }
    const float radius = simulation::verticalRoundCornerRadius({&bowl});
    EXPECT_GT(radius, 0.8f * 8.0f);
    EXPECT_LT(radius, 8.0f * 1.02f);
}

TEST(QuadricLeastSquares, RecoversExactCoefficientsAndRefusesSingularSystems)
{
    const double a = 0.25, b = -0.5, c = 2.0;
    std::vector<std::array<double, 3>> rows;
    std::vector<double> rhs;
    for (double u : {-1.0, 0.5, 2.0})
        for (double w : {-1.5, 1.0}) {
            rows.push_back({u * u, u * w, w * w});
            rhs.push_back(a * u * u + b * u * w + c * w * w);
        }
    std::array<double, 3> abc{};
    ASSERT_TRUE(simulation::solveQuadricLeastSquares(rows, rhs, abc));
    EXPECT_NEAR(abc[0], a, 1e-12);
    EXPECT_NEAR(abc[1], b, 1e-12);
    EXPECT_NEAR(abc[2], c, 1e-12);

    // Neighbours on one line through the vertex: every row is (u^2, 0, 0).
    const std::vector<std::array<double, 3>> line = {{1, 0, 0}, {4, 0, 0}, {9, 0, 0}};
    EXPECT_FALSE(simulation::solveQuadricLeastSquares(line, {1, 2, 3}, abc));
    EXPECT_FALSE(simulation::solveQuadricLeastSquares(line, {1, 2}, abc));
}

TEST(VertexCurvature, DeviceTwinAgreesWithTheDoubleFit)
{
    // The kernel's float fit against the host's double fit: the twin takes at most 19 faces,
    // fewer than any vertex has here, so both see the same points. The convex bowl faces
    // down, so its projected areas are negative and must still weigh its normal outwards.
    for (bool concave : {true, false}) {
        SCOPED_TRACE(concave ? "concave" : "convex");
        const std::vector<SliceTriangle> bowl = sphereBowl(3.0f, concave);
        const simulation::VertexCurvature twin = simulation::vertexCurvatureHost(bowl);
        const geometry::HalfEdgeMesh mesh = simulation::buildHalfEdgeMesh(bowl);
        ASSERT_EQ(twin.mean.size(), mesh.vertices.size());
        int compared = 0;
        for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
            float m = 0.0f, d = 0.0f;
            if (!simulation::vertexQuadricCurvature(*mesh.vertices[i], m, d))
                continue;
            ASSERT_FALSE(std::isnan(twin.mean[i])) << i;
            EXPECT_NEAR(twin.mean[i], m, 1e-3f * std::abs(m) + 1e-5f) << i;
            EXPECT_NEAR(twin.gauss[i], 4.0f * d, 2e-3f * std::abs(4.0f * d) + 1e-5f) << i;
            ++compared;
        }
        EXPECT_GT(compared, 400);
    }
}

TEST(VertexCurvature, NearRecordsHoldNineteenFacesAndTheVertex)
{
    // A shallow cone of 30 faces around its apex: more faces than a record holds.
    std::vector<SliceTriangle> cone;
    const int sides = 30;
    for (int i = 0; i < sides; ++i) {
        const float a0 = 2.0f * glm::pi<float>() * i / sides;
        const float a1 = 2.0f * glm::pi<float>() * (i + 1) / sides;
        cone.push_back(record({0, 0, 0}, {std::cos(a0), std::sin(a0), 0.3f},
                              {std::cos(a1), std::sin(a1), 0.3f}));
    }
    const geometry::HalfEdgeMesh mesh = simulation::buildHalfEdgeMesh(cone);
    const geometry::HalfEdgeVertex &apex = *mesh.vertices[0];
    ASSERT_EQ(apex.outgoing.size(), 30u);
    const simulation::NearInfo_CL near = simulation::nearInfoOf(apex);
    EXPECT_EQ(near.real_near_face, 19);
    EXPECT_EQ(near.real_near_point, 20);
    EXPECT_EQ(near.near_points[19].x, 0.0f);
    EXPECT_EQ(near.near_points[19].z, 0.0f);
    for (int i = 0; i < 19; ++i)
        EXPECT_GT(near.near_face_areas[i], 0.0f) << i;
    // The apex of a cone opening upwards curves concavely; device and twin agree on it.
    const simulation::VertexCurvature device = simulation::vertexCurvatureOpenCl(cone);
    const simulation::VertexCurvature twin = simulation::vertexCurvatureHost(cone);
    ASSERT_FALSE(std::isnan(twin.mean[0]));
    EXPECT_GT(twin.mean[0], 0.0f);
    EXPECT_EQ(device.mean[0], twin.mean[0]);
    EXPECT_EQ(device.gauss[0], twin.gauss[0]);
}

void expectSameCurvature(const simulation::VertexCurvature &device,
                         const simulation::VertexCurvature &twin)
{
    ASSERT_EQ(device.mean.size(), twin.mean.size());
    ASSERT_EQ(device.gauss.size(), twin.gauss.size());
    for (std::size_t i = 0; i < twin.mean.size(); ++i) {
        ASSERT_EQ(std::isnan(device.mean[i]), std::isnan(twin.mean[i])) << i;
        if (std::isnan(twin.mean[i]))
            continue;
        // pocl runs the same float operations without contraction: bit-equal results.
        ASSERT_EQ(device.mean[i], twin.mean[i]) << i;
        ASSERT_EQ(device.gauss[i], twin.gauss[i]) << i;
    }
}

TEST(VertexCurvature, DeviceEqualsTwinOnRealMeshes)
{
    if (!simulation::openClAvailable())
        GTEST_SKIP() << "no OpenCL device";
    std::vector<fenrik::test::NamedMesh> meshes = fenrik::test::realMeshes();
    // Two larger parts with dense fans, when their package is installed.
    for (const char *name : {"bearing.stl", "head.stl"}) {
        MeshData mesh =
            fenrik::test::systemStl(QStringLiteral("/usr/share/opencascade/data/stl/") + name);
        if (!mesh.indices.empty())
            meshes.push_back({QString::fromLatin1(name), std::move(mesh)});
    }
    if (meshes.empty())
        GTEST_SKIP() << "no real meshes installed";
    for (const fenrik::test::NamedMesh &named : meshes) {
        SCOPED_TRACE(named.name.toStdString());
        const std::vector<SliceTriangle> records = simulation::meshTriangleRecords({&named.mesh});
        const simulation::VertexCurvature device = simulation::vertexCurvatureOpenCl(records);
        const simulation::VertexCurvature twin = simulation::vertexCurvatureHost(records);
        expectSameCurvature(device, twin);
        int fitted = 0;
        for (float m : twin.mean)
            fitted += std::isnan(m) ? 0 : 1;
        EXPECT_GT(fitted, 0);
    }
}

TEST(VertexCurvature, DeviceEqualsTwinOnABowl)
{
    // Runs on the device when one is usable and on the twin otherwise; the answer is the same.
    const std::vector<SliceTriangle> bowl = sphereBowl(2.0f);
    expectSameCurvature(simulation::vertexCurvatureOpenCl(bowl),
                        simulation::vertexCurvatureHost(bowl));
    fenrik::test::ScopedEnvironment environment;
    environment.set(simulation::kOpenClSwitch, "off");
    expectSameCurvature(simulation::vertexCurvatureOpenCl(bowl),
                        simulation::vertexCurvatureHost(bowl));
    EXPECT_TRUE(simulation::vertexCurvatureOpenCl({}).mean.empty());
}

} // namespace
} // namespace curvature_test
