// The quadric simplifier: counts against the target, valid triangles, the distance and volume
// it gives up, the border and flip rules, and calls on separate threads.

#include "SimplifierTestSupport.h"

#include <geometry/GeometryError.h>
#include <geometry/mesh/QuadricSimplifier.h>
#include <geometry/mesh/SimplifyMesh.h>
#include <import/mesh/StlReader.h>
#include <platform/Job.h>

#include <QFile>

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <cmath>
#include <thread>

namespace {

using SimplifierTest::IndexedMesh;

IndexedMesh resultMesh(const SimplifiedMesh &s)
{
    return {s.vertices, s.triangles};
}

void expectAllValid(const SimplifiedMesh &s)
{
    for (std::size_t k = 0; k < s.triangles.size(); k += 3) {
        const std::uint32_t a = s.triangles[k], b = s.triangles[k + 1], c = s.triangles[k + 2];
        ASSERT_LT(a, s.vertices.size());
        ASSERT_LT(b, s.vertices.size());
        ASSERT_LT(c, s.vertices.size());
        ASSERT_TRUE(a != b && b != c && a != c) << "triangle " << k / 3;
        const glm::vec3 n =
            glm::cross(s.vertices[b] - s.vertices[a], s.vertices[c] - s.vertices[a]);
        ASSERT_GT(glm::dot(n, n), 1e-12f) << "triangle " << k / 3;
    }
}

std::size_t ceilRatio(std::size_t n, double ratio)
{
    return static_cast<std::size_t>(std::ceil(static_cast<double>(n) * ratio));
}

TEST(QuadricSimplifier, DenseBallMeetsTheTargetWithValidTriangles)
{
    const IndexedMesh ball = SimplifierTest::bumpyBall(200, 260);
    ASSERT_GT(ball.triangleCount(), 100000u);
    ASSERT_TRUE(SimplifierTest::isClosed(ball));
    const SimplifiedMesh s = simplifyMesh(ball.vertices, ball.triangles, 0.2f);
    EXPECT_EQ(s.report.targetTriangles, ceilRatio(ball.triangleCount(), 0.2));
    EXPECT_LE(s.triangleCount(), ceilRatio(ball.triangleCount(), 0.2));
    EXPECT_TRUE(s.reachedTarget());
    // A collapse that empties a ball has nothing left to hide behind: far from the target
    // means collapses were refused wholesale.
    EXPECT_GT(s.triangleCount(), ceilRatio(ball.triangleCount(), 0.19));
    expectAllValid(s);
    const double before = SimplifierTest::enclosedVolume(ball);
    const double after = SimplifierTest::enclosedVolume(resultMesh(s));
    EXPECT_LT(std::fabs(after - before) / before, 0.002);
}

// Both ways by brute force on a modest ball: every original vertex lies near the simplified
// surface, and every simplified vertex near the original one.
TEST(QuadricSimplifier, SimplifiedSurfaceStaysNearTheOriginal)
{
    const IndexedMesh ball = SimplifierTest::bumpyBall(40, 60);
    const SimplifiedMesh s = simplifyMesh(ball.vertices, ball.triangles, 0.2f);
    ASSERT_LE(s.triangleCount(), ceilRatio(ball.triangleCount(), 0.2));
    expectAllValid(s);
    // The original's edges are about 5 mm on a 50 mm ball; the bumps are 2 mm high.
    EXPECT_LT(SimplifierTest::largestDistance(ball, resultMesh(s)), 0.6);
    EXPECT_LT(SimplifierTest::largestDistance(resultMesh(s), ball), 0.6);
}

TEST(QuadricSimplifier, InstalledHeadModelAtAFifth)
{
    QFile file(QStringLiteral("/usr/share/opencascade/data/stl/head.stl"));
    if (!file.open(QIODevice::ReadOnly))
        GTEST_SKIP() << "OpenCASCADE's sample head.stl is not installed";
    const QByteArray bytes = file.readAll();
    MeshData stl;
    ASSERT_EQ(readStl(bytes.constData(), static_cast<std::size_t>(bytes.size()), stl),
              StlReadFailure::None);
    const IndexedMesh head = SimplifierTest::weld(stl.positions, stl.indices);
    const SimplifiedMesh s = simplifyMesh(head.vertices, head.triangles, 0.2f);
    EXPECT_TRUE(s.triangleCount() <= s.report.targetTriangles ||
                s.report.shortfall(s.triangleCount()) > 0);
    EXPECT_LE(s.triangleCount(), ceilRatio(head.triangleCount(), 0.2));
    expectAllValid(s);
    // The sample has open borders, which the simplifier may shorten: its volume says nothing.
    if (SimplifierTest::isClosed(head)) {
        const double before = SimplifierTest::enclosedVolume(head);
        const double after = SimplifierTest::enclosedVolume(resultMesh(s));
        EXPECT_LT(std::fabs(after - before) / std::fabs(before), 0.01);
    }
    // Every 200th original vertex against the whole simplified surface; 1 % of the model's size.
    float extent = 0.0f;
    for (const glm::vec3 &p : head.vertices)
        extent = std::max(extent, glm::length(p - head.vertices.front()));
    EXPECT_LT(SimplifierTest::largestDistance(head, resultMesh(s), 200), 0.01 * extent);
}

// Thresholds grow with the pass, not with the model: a ball a thousand times larger runs out
// of passes first and says so instead of pretending.
TEST(QuadricSimplifier, ReportsTheShortfallWhenPassesRunOut)
{
    const IndexedMesh ball = SimplifierTest::bumpyBall(20, 30, 5.0e6f);
    const SimplifiedMesh s = simplifyMesh(ball.vertices, ball.triangles, 0.2f);
    EXPECT_FALSE(s.reachedTarget());
    EXPECT_EQ(s.report.shortfall(s.triangleCount()), s.triangleCount() - s.report.targetTriangles);
    EXPECT_GT(s.report.shortfall(s.triangleCount()), 0u);
    expectAllValid(s);
}

// Two simplifications at once on separate threads give exactly what each gives alone: the
// simplifier keeps no state outside its object.
TEST(QuadricSimplifier, SeparateThreadsGiveTheSameResultsAsOneAtATime)
{
    const IndexedMesh a = SimplifierTest::bumpyBall(60, 90);
    const IndexedMesh b = SimplifierTest::bumpyBall(70, 80, 30.0f, glm::vec3(5.0f, -3.0f, 2.0f));
    const SimplifiedMesh aAlone = simplifyMesh(a.vertices, a.triangles, 0.2f);
    const SimplifiedMesh bAlone = simplifyMesh(b.vertices, b.triangles, 0.3f);
    for (int round = 0; round < 3; ++round) {
        SimplifiedMesh aTogether, bTogether;
        std::thread first([&] { aTogether = simplifyMesh(a.vertices, a.triangles, 0.2f); });
        std::thread second([&] { bTogether = simplifyMesh(b.vertices, b.triangles, 0.3f); });
        first.join();
        second.join();
        EXPECT_EQ(aTogether.vertices, aAlone.vertices);
        EXPECT_EQ(aTogether.triangles, aAlone.triangles);
        EXPECT_EQ(bTogether.vertices, bAlone.vertices);
        EXPECT_EQ(bTogether.triangles, bAlone.triangles);
    }
}

// A flat grid has zero error everywhere; the border rule keeps the outline and the flip rule
// keeps every triangle facing up.
TEST(QuadricSimplifier, FlatGridKeepsItsPlaneOutlineAndFacing)
{
    const IndexedMesh grid = SimplifierTest::flatGrid(30);
    const SimplifiedMesh s = simplifyMesh(grid.vertices, grid.triangles, 0.1f);
    EXPECT_LE(s.triangleCount(), ceilRatio(grid.triangleCount(), 0.5));
    expectAllValid(s);
    for (const glm::vec3 &p : s.vertices) {
        EXPECT_EQ(p.z, 0.0f);
        EXPECT_TRUE(p.x >= 0.0f && p.x <= 30.0f && p.y >= 0.0f && p.y <= 30.0f)
            << p.x << " " << p.y;
    }
    for (std::size_t k = 0; k < s.triangles.size(); k += 3) {
        const glm::vec3 n = glm::cross(s.vertices[s.triangles[k + 1]] - s.vertices[s.triangles[k]],
                                       s.vertices[s.triangles[k + 2]] - s.vertices[s.triangles[k]]);
        EXPECT_GT(n.z, 0.0f) << "triangle " << k / 3 << " turned over";
    }
}

// What the entry asks of its input, and the target it derives from the ratio.
TEST(SimplifyMesh, LeavesOutInvalidTrianglesAndClampsTheRatio)
{
    const std::vector<glm::vec3> v = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {2, 0, 0}, {1e-7f, 0, 0}};
    struct Case
    {
        const char *name;
        std::vector<std::uint32_t> triangles;
        float ratio;
        std::size_t skipped;
        std::size_t target;
        std::size_t kept;
    };
    const Case cases[] = {
        {"one valid triangle, ratio 0 acts as 0.01", {0, 1, 2}, 0.0f, 0, 1, 1},
        {"ratio 5 acts as 1", {0, 1, 2, 1, 3, 2}, 5.0f, 0, 2, 2},
        {"index past the vertices", {0, 1, 7, 0, 1, 2}, 1.0f, 1, 1, 1},
        {"repeated index", {0, 0, 2, 0, 1, 2}, 1.0f, 1, 1, 1},
        {"collinear corners", {0, 1, 3, 0, 1, 2}, 1.0f, 1, 1, 1},
        {"area below the float limit", {0, 4, 2, 0, 1, 2}, 1.0f, 1, 1, 1},
        {"nothing valid", {0, 1, 3}, 1.0f, 1, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const SimplifiedMesh s = simplifyMesh(v, c.triangles, c.ratio);
        EXPECT_EQ(s.report.inputTriangles, c.triangles.size() / 3);
        EXPECT_EQ(s.report.skippedTriangles, c.skipped);
        EXPECT_EQ(s.report.targetTriangles, c.target);
        EXPECT_EQ(s.triangleCount(), c.kept);
        if (c.kept == 0) {
            EXPECT_TRUE(s.vertices.empty());
        }
    }
}

TEST(SimplifyMesh, DropsUnusedVerticesAndRenumbersInOrder)
{
    // Vertex 0 and 3 are in no triangle; a ratio of 1 collapses nothing.
    const std::vector<glm::vec3> v = {{9, 9, 9}, {0, 0, 0}, {1, 0, 0}, {5, 5, 5}, {0, 1, 0}};
    const SimplifiedMesh s = simplifyMesh(v, {1, 2, 4}, 1.0f);
    EXPECT_EQ(s.vertices, (std::vector<glm::vec3>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}));
    EXPECT_EQ(s.triangles, (std::vector<std::uint32_t>{0, 1, 2}));
}

TEST(SimplifyMesh, RefusesMalformedArgumentsAndStopsOnCancel)
{
    const IndexedMesh ball = SimplifierTest::bumpyBall(10, 12);
    EXPECT_THROW(simplifyMesh(ball.vertices, {0, 1}, 0.5f), GeometryError);
    EXPECT_THROW(simplifyMesh(ball.vertices, ball.triangles, NAN), GeometryError);

    InlineJobContext job;
    job.cancelRequested = true;
    EXPECT_THROW(simplifyMesh(ball.vertices, ball.triangles, 0.5f, &job), JobCancelled);

    QuadricSimplifier tables;
    tables.vertices.resize(3);
    tables.triangles.resize(1);
    tables.triangles[0].vertices = {0, 1, 3};
    EXPECT_THROW(tables.simplify(1, 7.0, false), GeometryError);
}

TEST(QuadricSimplifier, TargetAtTheCountOnlyCompacts)
{
    QuadricSimplifier s;
    s.vertices.resize(5);
    const glm::dvec3 at[] = {{7, 7, 7}, {0, 0, 0}, {1, 0, 0}, {3, 3, 3}, {0, 1, 0}};
    for (std::size_t i = 0; i < 5; ++i)
        s.vertices[i].position = at[i];
    s.triangles.resize(2);
    s.triangles[0].vertices = {1, 2, 4};
    s.triangles[1].vertices = {4, 2, 1};
    s.triangles[1].material = 3;
    s.simplify(2, 7.0, false);
    ASSERT_EQ(s.vertices.size(), 3u);
    EXPECT_EQ(s.vertices[0].position, glm::dvec3(0, 0, 0));
    EXPECT_EQ(s.vertices[2].position, glm::dvec3(0, 1, 0));
    ASSERT_EQ(s.triangles.size(), 2u);
    EXPECT_EQ(s.triangles[0].vertices, (std::array<std::int32_t, 3>{0, 1, 2}));
    EXPECT_EQ(s.triangles[1].vertices, (std::array<std::int32_t, 3>{2, 1, 0}));
    EXPECT_EQ(s.triangles[1].material, 3);
}

// The simplifier's tables filled with a mesh, every other field at its default.
QuadricSimplifier tablesOf(const IndexedMesh &mesh)
{
    QuadricSimplifier s;
    s.vertices.resize(mesh.vertices.size());
    for (std::size_t i = 0; i < mesh.vertices.size(); ++i)
        s.vertices[i].position = glm::dvec3(mesh.vertices[i]);
    s.triangles.resize(mesh.triangleCount());
    for (std::size_t k = 0; k < mesh.triangles.size(); ++k)
        s.triangles[k / 3].vertices[k % 3] = static_cast<std::int32_t>(mesh.triangles[k]);
    return s;
}

TEST(QuadricSimplifier, LosslessModeCollapsesOnlyFlatRegions)
{
    const IndexedMesh grid = SimplifierTest::flatGrid(8);
    QuadricSimplifier flat = tablesOf(grid);
    flat.simplify_lossless(false);
    EXPECT_LT(flat.triangles.size(), grid.triangleCount());
    for (const SimplifierVertex &v : flat.vertices)
        EXPECT_EQ(v.position.z, 0.0);

    // Every edge of a ball bends the surface: nothing goes.
    const IndexedMesh ball = SimplifierTest::bumpyBall(12, 16);
    QuadricSimplifier round = tablesOf(ball);
    round.simplify_lossless(false);
    EXPECT_EQ(round.triangles.size(), ball.triangleCount());
    EXPECT_EQ(round.vertices.size(), ball.vertices.size());
}

// Texture coordinates follow a moved corner: on a flat, evenly mapped grid, u and v stay the
// x and y of every corner after collapses.
TEST(QuadricSimplifier, MovedCornersKeepTheirTextureMapping)
{
    const IndexedMesh grid = SimplifierTest::flatGrid(10);
    QuadricSimplifier s = tablesOf(grid);
    for (SimplifierTriangle &t : s.triangles) {
        for (std::size_t c = 0; c < 3; ++c) {
            const glm::dvec3 &p = s.vertices[static_cast<std::size_t>(t.vertices[c])].position;
            t.uvs[c] = glm::dvec3(p.x / 10.0, p.y / 10.0, 0.0);
        }
        t.attributes = SimplifierTriangle::kHasUvs;
    }
    s.simplify(40, 7.0, false);
    ASSERT_LT(s.triangles.size(), grid.triangleCount());
    for (const SimplifierTriangle &t : s.triangles) {
        for (std::size_t c = 0; c < 3; ++c) {
            const glm::dvec3 &p = s.vertices[static_cast<std::size_t>(t.vertices[c])].position;
            EXPECT_NEAR(t.uvs[c].x, p.x / 10.0, 1e-9);
            EXPECT_NEAR(t.uvs[c].y, p.y / 10.0, 1e-9);
        }
    }
}

TEST(Quadric, ErrorIsTheSquaredDistanceToThePlanes)
{
    // z = 2 and x = -1: the error at a point is the sum of its squared distances to both.
    const Quadric q = Quadric::plane(0, 0, 1, -2) + Quadric::plane(1, 0, 0, 1);
    EXPECT_DOUBLE_EQ(q.evaluate(0, 5, 2), 1.0);
    EXPECT_DOUBLE_EQ(q.evaluate(-1, 0, 5), 9.0);
    EXPECT_DOUBLE_EQ(q.evaluate(2, 0, 0), 13.0);
    // Three independent planes make the 3 x 3 part invertible.
    const Quadric three = q + Quadric::plane(0, 1, 0, 0);
    EXPECT_DOUBLE_EQ(three.determinant3(0, 1, 2, 1, 4, 5, 2, 5, 7), 1.0);
    EXPECT_DOUBLE_EQ(q.determinant3(0, 1, 2, 1, 4, 5, 2, 5, 7), 0.0);
}

} // namespace
