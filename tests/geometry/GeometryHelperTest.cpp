// The triangle mesh services: welding of the selected meshes on the 1e-5 mm lattice, convex
// hulls against a brute-force hull and as closed outward-turning surfaces, display meshes and
// the text dump.

#include "MeshShapes.h"
#include "SampleParts.h"

#include <geometry/GeometryError.h>
#include <geometry/mesh/GeometryHelper.h>

#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using GeometryTest::boxMesh;
using Triangle = TriangleMesh::Triangle;

MeshData triangleSoup(std::vector<glm::vec3> positions, std::vector<std::uint32_t> indices = {})
{
    MeshData mesh;
    mesh.positions = std::move(positions);
    mesh.indices = std::move(indices);
    return mesh;
}

// ---- welding ------------------------------------------------------------------------------

TEST(WeldKey, RoundsHalvesAwayFromZeroAndClampsTheEnds)
{
    // 1/64 mm is exactly 1562.5 lattice steps.
    EXPECT_EQ(GeometryHelper::quantizePoint({0.015625f, -0.015625f, 0.5f}),
              (GeometryHelper::WeldKey{1563, -1563, 50000}));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(GeometryHelper::quantizePoint({1e30f, -1e30f, nan}),
              (GeometryHelper::WeldKey{std::numeric_limits<std::int64_t>::max(),
                                       std::numeric_limits<std::int64_t>::min(), 0}));
}

// Two meshes meeting along an edge whose copies differ by less than half a lattice step weld
// into one vertex each; positions closer than a step that round to different lattice points
// stay apart.
TEST(CollectSelectedTriangles, WeldsOnTheLatticeNotByDistance)
{
    const MeshData left = triangleSoup({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    // The shared edge from (1, 0) to (0, 1), moved by 3e-6 mm: the same lattice points.
    const MeshData right = triangleSoup({{1.000003f, 0, 0}, {1, 1, 0}, {0, 1.000003f, 0}});
    const TriangleMesh welded = GeometryHelper::collectSelectedTriangles(
        {{&left, glm::mat4(1.0f)}, {&right, glm::mat4(1.0f)}});
    ASSERT_EQ(welded.vertices.size(), 4u);
    EXPECT_EQ(welded.triangles, (std::vector<Triangle>{{0, 1, 2}, {1, 3, 2}}));
    // The first position to reach a lattice point is the one kept.
    EXPECT_EQ(welded.vertices[1], glm::vec3(1, 0, 0));

    // 2.4e-6 and 8.4e-6 are 6e-6 apart but round to lattice points 0 and 1.
    const MeshData near = triangleSoup({{0.0000024f, 0, 0}, {1, 0, 0}, {0, 1, 0},
                                        {0.0000084f, 0, 0}, {0, -1, 0}, {1, 0, 0}});
    const TriangleMesh apart = GeometryHelper::collectSelectedTriangles({{&near}});
    EXPECT_EQ(apart.vertices.size(), 5u);
    EXPECT_EQ(apart.triangles.size(), 2u);
}

struct CollectCase
{
    const char *name;
    MeshData mesh;
    std::vector<Triangle> triangles;
    std::size_t vertices;
};

TEST(CollectSelectedTriangles, TakesTrianglesAsTheMeshListsThem)
{
    MeshData lines = triangleSoup({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    lines.primitive = MeshPrimitive::Lines;
    const std::vector<glm::vec3> square{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    const float inf = std::numeric_limits<float>::infinity();
    const CollectCase cases[] = {
        {"seven indices give two triangles", triangleSoup(square, {0, 1, 2, 0, 2, 3, 1}),
         {{0, 1, 2}, {0, 2, 3}}, 4},
        {"a triple past the positions is skipped", triangleSoup(square, {0, 1, 7, 0, 2, 3}),
         {{0, 1, 2}}, 3},
        {"unindexed trailing positions are ignored",
         triangleSoup({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 5, 5}, {6, 6, 6}}), {{0, 1, 2}}, 3},
        {"fewer than three indices read the positions", triangleSoup(square, {0, 1}),
         {{0, 1, 2}}, 3},
        {"a triangle that welds to two vertices is dropped",
         triangleSoup({{0, 0, 0}, {0.000001f, 0, 0}, {0, 1, 0}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}}),
         {{0, 2, 1}}, 3},
        {"a corner that is not finite drops its triangle",
         triangleSoup({{inf, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}}),
         {{0, 1, 2}}, 3},
        {"a line mesh contributes nothing", lines, {}, 0},
        {"fewer than three positions contribute nothing",
         triangleSoup({{0, 0, 0}, {1, 0, 0}}, {0, 1, 0}), {}, 0},
    };
    for (const CollectCase &c : cases) {
        SCOPED_TRACE(c.name);
        const TriangleMesh out = GeometryHelper::collectSelectedTriangles({{&c.mesh}});
        EXPECT_EQ(out.triangles, c.triangles);
        EXPECT_EQ(out.vertices.size(), c.vertices);
    }
}

// The world matrix moves every corner before welding; null entries are skipped, and a child
// listed after its line-mesh parent still counts.
TEST(CollectSelectedTriangles, WeldsInWorldCoordinates)
{
    const MeshData part = triangleSoup({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    MeshData parent = part;
    parent.primitive = MeshPrimitive::Lines;
    const glm::mat4 shifted = glm::translate(glm::mat4(1.0f), glm::vec3(1, 0, 0));
    // Half a turn about z, then shifted: it shares one edge with the unmoved copy.
    const glm::mat4 turned = glm::rotate(shifted, glm::pi<float>(), glm::vec3(0, 0, 1));
    const TriangleMesh out = GeometryHelper::collectSelectedTriangles(
        {{nullptr}, {&parent}, {&part, shifted}, {&part, turned}, {&part, glm::mat4(1.0f)}});
    // (1,0)(2,0)(1,1); (1,0)(0,0)(1,-1); (0,0)(1,0)(0,1): six distinct corners.
    ASSERT_EQ(out.triangles.size(), 3u);
    EXPECT_EQ(out.vertices.size(), 6u);
    EXPECT_EQ(out.vertices[0], glm::vec3(1, 0, 0));
    EXPECT_EQ(out.triangles[2][0], out.triangles[1][1]);
    EXPECT_EQ(out.triangles[2][1], out.triangles[1][0]);
}

// ---- convex hull --------------------------------------------------------------------------

double signedVolume(const TriangleMesh &mesh)
{
    double sum = 0.0;
    for (const Triangle &t : mesh.triangles) {
        const glm::dvec3 a(mesh.vertices[t[0]]), b(mesh.vertices[t[1]]), c(mesh.vertices[t[2]]);
        sum += glm::dot(a, glm::cross(b, c));
    }
    return sum / 6.0;
}

// Every triangle turns counter-clockwise seen from outside: its normal points away from the
// hull's centre, and each edge is walked once each way (a closed, consistently turned shell).
void expectOutwardClosedShell(const TriangleMesh &hull)
{
    glm::dvec3 centre(0.0);
    for (const glm::vec3 &v : hull.vertices)
        centre += glm::dvec3(v);
    centre /= static_cast<double>(hull.vertices.size());
    std::map<std::pair<std::uint32_t, std::uint32_t>, int> edges;
    int inward = 0;
    for (const Triangle &t : hull.triangles) {
        const glm::dvec3 a(hull.vertices[t[0]]), b(hull.vertices[t[1]]), c(hull.vertices[t[2]]);
        if (glm::dot(glm::cross(b - a, c - a), (a + b + c) / 3.0 - centre) <= 0.0)
            ++inward;
        for (int k = 0; k < 3; ++k)
            ++edges[{t[static_cast<std::size_t>(k)], t[static_cast<std::size_t>((k + 1) % 3)]}];
    }
    EXPECT_EQ(inward, 0) << "triangles facing into the hull";
    int unpaired = 0;
    for (const auto &[edge, count] : edges)
        if (count != 1 || edges.count({edge.second, edge.first}) != 1)
            ++unpaired;
    EXPECT_EQ(unpaired, 0) << "edges not walked exactly once each way";
}

// The hull by brute force: every triple of points whose plane has all points on one side.
// Points must be in general position (no four on a plane).
struct BruteHull
{
    std::set<std::size_t> vertices;
    double volume = 0.0;
};

BruteHull bruteForceHull(const std::vector<glm::vec3> &points)
{
    BruteHull hull;
    const std::size_t n = points.size();
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + 1; j < n; ++j)
            for (std::size_t k = j + 1; k < n; ++k) {
                const glm::dvec3 a(points[i]), b(points[j]), c(points[k]);
                const glm::dvec3 normal = glm::cross(b - a, c - a);
                int above = 0, below = 0;
                for (std::size_t l = 0; l < n; ++l) {
                    if (l == i || l == j || l == k)
                        continue;
                    const double s = glm::dot(normal, glm::dvec3(points[l]) - a);
                    above += s > 0.0;
                    below += s < 0.0;
                }
                if (above && below)
                    continue;
                hull.vertices.insert({i, j, k});
                // Outward when every other point is below.
                const double v = glm::dot(a, glm::cross(b, c)) / 6.0;
                hull.volume += above ? -v : v;
            }
    return hull;
}

std::vector<glm::vec3> randomPoints(unsigned seed, std::size_t count, float spread)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> coordinate(-spread, spread);
    std::vector<glm::vec3> points(count);
    for (glm::vec3 &p : points)
        p = {coordinate(random), coordinate(random), coordinate(random)};
    return points;
}

TEST(ConvexHull, MatchesABruteForceHull)
{
    for (const unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        const std::vector<glm::vec3> points = randomPoints(seed, 40, 10.0f);
        const TriangleMesh hull = GeometryHelper::convexHull(points);
        const BruteHull expected = bruteForceHull(points);

        std::set<std::size_t> vertices;
        for (const glm::vec3 &v : hull.vertices)
            vertices.insert(static_cast<std::size_t>(
                std::find(points.begin(), points.end(), v) - points.begin()));
        EXPECT_EQ(vertices, expected.vertices);
        EXPECT_EQ(hull.vertices.size(), expected.vertices.size());
        EXPECT_NEAR(signedVolume(hull), expected.volume, 1e-9 * expected.volume);
        expectOutwardClosedShell(hull);
    }
}

// Points inside the hull or on its faces and edges are no hull vertices.
TEST(ConvexHull, LeavesInteriorAndCoplanarPointsOut)
{
    std::vector<glm::vec3> grid;
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 3; ++y)
            for (int z = 0; z < 3; ++z)
                grid.emplace_back(x, y, z);
    const TriangleMesh hull = GeometryHelper::convexHull(grid);
    EXPECT_EQ(hull.vertices.size(), 8u);
    EXPECT_EQ(hull.triangles.size(), 12u);
    EXPECT_NEAR(signedVolume(hull), 8.0, 1e-12);
    expectOutwardClosedShell(hull);
}

TEST(ConvexHull, SmallAndFlatInputs)
{
    const TriangleMesh tetra =
        GeometryHelper::convexHull({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
    EXPECT_EQ(tetra.vertices.size(), 4u);
    EXPECT_EQ(tetra.triangles.size(), 4u);
    EXPECT_NEAR(signedVolume(tetra), 1.0 / 6.0, 1e-12);

    EXPECT_TRUE(GeometryHelper::convexHull({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}).isEmpty());
    EXPECT_EQ(GeometryHelper::convexHullBounds({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}),
              (std::array<float, 6>{0, 0, 0, 0, 0, 0}));

    try {
        GeometryHelper::convexHull({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}});
        ADD_FAILURE() << "four points in a plane made a hull";
    } catch (const std::runtime_error &e) {
        // The hull library's own explanation comes through.
        EXPECT_NE(std::string(e.what()).find("QH"), std::string::npos) << e.what();
    }
    EXPECT_THROW(GeometryHelper::convexHull(
                     {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, std::nanf("")}}),
                 std::invalid_argument);
}

TEST(ConvexHull, BoundsAreThoseOfThePoints)
{
    const std::vector<glm::vec3> points = randomPoints(7, 500, 3.0f);
    glm::vec3 lo = points.front(), hi = points.front();
    for (const glm::vec3 &p : points) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    EXPECT_EQ(GeometryHelper::convexHullBounds(points),
              (std::array<float, 6>{lo.x, lo.y, lo.z, hi.x, hi.y, hi.z}));
}

// Hulls of installed sample parts: a closed outward shell of input points with every input
// point on the inner side of every hull face.
TEST(ConvexHull, HullsInstalledSampleParts)
{
    const char *names[] = {"/usr/share/opencascade/data/stl/bearing.stl",
                           "/usr/share/opencascade/data/stl/head.stl"};
    int hulled = 0;
    for (const char *name : names) {
        const std::optional<MeshData> part = GeometryTest::readSamplePart(name);
        if (!part)
            continue;
        SCOPED_TRACE(name);
        const MeshData &mesh = *part;
        const TriangleMesh hull = GeometryHelper::convexHull(mesh.positions);
        ASSERT_GE(hull.vertices.size(), 4u);
        expectOutwardClosedShell(hull);
        const std::set<std::vector<float>> inputs = [&] {
            std::set<std::vector<float>> s;
            for (const glm::vec3 &p : mesh.positions)
                s.insert({p.x, p.y, p.z});
            return s;
        }();
        for (const glm::vec3 &v : hull.vertices)
            EXPECT_TRUE(inputs.count({v.x, v.y, v.z})) << "hull vertex not among the inputs";
        double extent = 0.0;
        for (const glm::vec3 &p : mesh.positions)
            extent = std::max(extent, static_cast<double>(glm::length(p)));
        double worst = 0.0;
        for (const Triangle &t : hull.triangles) {
            const glm::dvec3 a(hull.vertices[t[0]]), b(hull.vertices[t[1]]),
                c(hull.vertices[t[2]]);
            const glm::dvec3 normal = glm::normalize(glm::cross(b - a, c - a));
            for (const glm::vec3 &p : mesh.positions)
                worst = std::max(worst, glm::dot(normal, glm::dvec3(p) - a));
        }
        EXPECT_LE(worst, 1e-6 * extent) << "an input point lies outside a hull face";
        ++hulled;
    }
    if (hulled == 0)
        GTEST_SKIP() << "no OpenCASCADE STL samples installed";
}

// ---- display mesh -------------------------------------------------------------------------

// A hull drawn through toMesh is lit from outside: area-weighted vertex normals of a box's
// hull point away from its centre instead of cancelling.
TEST(ToMesh, HullNormalsPointOutward)
{
    const TriangleMesh hull =
        GeometryHelper::convexHull(boxMesh({-1, -2, -3}, {4, 5, 6}).vertices);
    const MeshData mesh = GeometryHelper::toMesh(hull);
    ASSERT_EQ(mesh.positions.size(), 8u);
    ASSERT_EQ(mesh.normals.size(), 8u);
    const glm::vec3 centre(1.5f, 1.5f, 1.5f);
    for (std::size_t i = 0; i < 8; ++i) {
        EXPECT_NEAR(glm::length(mesh.normals[i]), 1.0f, 1e-6f);
        // Each corner's normal leans into its own octant.
        const glm::vec3 out = mesh.positions[i] - centre;
        EXPECT_GT(mesh.normals[i].x * out.x, 0.0f);
        EXPECT_GT(mesh.normals[i].y * out.y, 0.0f);
        EXPECT_GT(mesh.normals[i].z * out.z, 0.0f);
    }
}

TEST(ToMesh, ListsTrianglesWithWeightedNormals)
{
    TriangleMesh mesh;
    // Two triangles on vertex 0: a large one in z = 0 and a small one in x = 0; vertex 4 is in
    // no triangle.
    mesh.vertices = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {0, 0, 1}, {7, 7, 7}, {0, 1, 0}};
    mesh.triangles = {{0, 1, 2}, {0, 5, 3}};
    const MeshData out = GeometryHelper::toMesh(mesh);
    EXPECT_EQ(out.primitive, MeshPrimitive::Triangles);
    EXPECT_EQ(out.indices, (std::vector<std::uint32_t>{0, 1, 2, 0, 5, 3}));
    EXPECT_EQ(out.uvs, std::vector<glm::vec2>(6, glm::vec2(0.0f)));
    EXPECT_EQ(out.normals[1], glm::vec3(0, 0, 1));
    EXPECT_EQ(out.normals[3], glm::vec3(1, 0, 0));
    EXPECT_EQ(out.normals[4], glm::vec3(0, 1, 0));
    // 100 parts +z to 1 part +x.
    EXPECT_NEAR(out.normals[0].z / out.normals[0].x, 100.0f, 1e-3f);

    EXPECT_TRUE(GeometryHelper::toMesh(TriangleMesh{}).isEmpty());
    TriangleMesh pointsOnly;
    pointsOnly.vertices = {{0, 0, 0}};
    EXPECT_TRUE(GeometryHelper::toMesh(pointsOnly).isEmpty());
}

TEST(IsValidTriangle, NeedsDistinctIndicesInRangeAndArea)
{
    TriangleMesh mesh;
    mesh.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {2, 0, 0}, {0, 0.000001f, 0}};
    EXPECT_TRUE(GeometryHelper::isValidTriangle(mesh, {0, 1, 2}));
    EXPECT_FALSE(GeometryHelper::isValidTriangle(mesh, {0, 1, 5}));
    EXPECT_FALSE(GeometryHelper::isValidTriangle(mesh, {0, 1, 1}));
    EXPECT_FALSE(GeometryHelper::isValidTriangle(mesh, {0, 1, 3})); // collinear
    // |cross|^2 = 1e-12: not above the limit.
    EXPECT_FALSE(GeometryHelper::isValidTriangle(mesh, {0, 1, 4}));
}

// ---- simplification ------------------------------------------------------------------------

TEST(GeometryHelperSimplify, ReducesToTheRatioWithValidTriangles)
{
    const TriangleMesh ball = GeometryTest::sphereMesh({0, 0, 0}, 10.0f, 64, 32);
    const TriangleMesh simplified = GeometryHelper::simplify(ball, ball.triangles, 0.2f);
    ASSERT_FALSE(simplified.triangles.empty());
    EXPECT_LE(simplified.triangles.size(),
              std::size_t(std::ceil(0.2 * double(ball.triangles.size()))));
    for (const TriangleMesh::Triangle &t : simplified.triangles)
        EXPECT_TRUE(GeometryHelper::isValidTriangle(simplified, t));
    // The shape stays a ball: every kept vertex near the sphere.
    for (const glm::vec3 &v : simplified.vertices)
        EXPECT_NEAR(glm::length(v), 10.0f, 0.5f);
}

TEST(GeometryHelperSimplify, NothingToSimplifyGivesTheEmptyMesh)
{
    TriangleMesh two;
    two.vertices = {{0, 0, 0}, {1, 0, 0}};
    EXPECT_TRUE(GeometryHelper::simplify(two, {{0, 1, 1}}, 0.5f).vertices.empty());
    const TriangleMesh box = GeometryTest::boxMesh({0, 0, 0}, {1, 1, 1});
    // Only the given list counts, and a list of invalid triangles leaves nothing.
    EXPECT_TRUE(GeometryHelper::simplify(box, {}, 0.5f).triangles.empty());
    const TriangleMesh none = GeometryHelper::simplify(box, {{0, 0, 1}, {0, 1, 99}}, 0.5f);
    EXPECT_TRUE(none.vertices.empty());
    EXPECT_TRUE(none.triangles.empty());
}

// ---- text dump ----------------------------------------------------------------------------

class LocaleGuard
{
public:
    explicit LocaleGuard(const char *name) : m_old(std::setlocale(LC_ALL, nullptr))
    {
        m_set = std::setlocale(LC_ALL, name) != nullptr;
    }
    ~LocaleGuard() { std::setlocale(LC_ALL, m_old.c_str()); }
    bool isSet() const { return m_set; }

private:
    std::string m_old;
    bool m_set = false;
};

TEST(WriteTriangleMesh, WritesPointNumbersInAnyLocaleForItsOwnerOnly)
{
    TriangleMesh mesh;
    mesh.vertices = {{0.1f, -2.5f, 123456789.0f}, {0.00001f, 1.0f, 0.0f}, {3.0f, 4.0f, 5.0f}};
    mesh.triangles = {{0, 1, 2}, {2, 1, 0}};
    const LocaleGuard comma("de_DE.UTF-8");
    if (!comma.isSet())
        std::printf("de_DE.UTF-8 is not installed: writing in the C locale only\n");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("mesh.txt"));
    std::string error;
    ASSERT_TRUE(GeometryHelper::writeTriangleMesh(mesh, QFile::encodeName(path).toStdString(),
                                                  &error))
        << error;
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().toStdString(), "# Triangle mesh generated by GeometryHelper\n"
                                            "v 0.1 -2.5 1.23457e+08\n"
                                            "v 1e-05 1 0\n"
                                            "v 3 4 5\n"
                                            "f 1 2 3\n"
                                            "f 3 2 1\n");
    EXPECT_EQ(QFileInfo(path).permissions() & (QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                               QFileDevice::ReadOther | QFileDevice::WriteOther),
              QFileDevice::Permissions());
}

// A write that cannot be made says why and leaves what is at the path alone.
TEST(WriteTriangleMesh, ReportsAWriteItCannotMake)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const TriangleMesh mesh = boxMesh({0, 0, 0}, {1, 1, 1});
    const QString folder = dir.filePath(QStringLiteral("folder"));
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString inside = folder + QStringLiteral("/kept.txt");
    {
        QFile kept(inside);
        ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
        kept.write("old");
    }
    for (const QString &path : {folder, dir.filePath(QStringLiteral("missing/mesh.txt"))}) {
        SCOPED_TRACE(path.toStdString());
        std::string error;
        EXPECT_FALSE(GeometryHelper::writeTriangleMesh(mesh, QFile::encodeName(path).toStdString(),
                                                       &error));
        EXPECT_FALSE(error.empty());
    }
    EXPECT_TRUE(QFileInfo(folder).isDir());
    QFile kept(inside);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("old"));
}

} // namespace
