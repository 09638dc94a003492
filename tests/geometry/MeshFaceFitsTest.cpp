// Mesh face fits: sampled planes, cylinders, cones, spheres and tori come back as their kind
// with their parameters; the numeric routines keep their tie and failure rules; the builder
// rejects malformed face ids and finds neighbours by exact shared edges.

#include "FacePatches.h"

#include <geometry/features/MeshFaceFits.h>
#include <geometry/features/MeshFaceRecords.h>

#include <glm/geometric.hpp>

#include <gtest/gtest.h>

#include <cmath>

using namespace features;

namespace {

bool build(const MeshData &mesh, std::vector<FaceRecord> &records,
           std::vector<std::vector<std::int32_t>> &neighbours, int count = 0)
{
    return buildFaceRecordsFromMesh(mesh, count, records, neighbours);
}

double axisAngle(const glm::vec3 &a, const glm::dvec3 &b)
{
    return std::acos(
        std::min(1.0, std::fabs(glm::dot(glm::normalize(glm::dvec3(a)), glm::normalize(b)))));
}

// Distance of p from the line through o along d.
double lineDistance(const glm::dvec3 &p, const glm::dvec3 &o, const glm::dvec3 &d)
{
    const glm::dvec3 u = glm::normalize(d);
    const glm::dvec3 q = p - o;
    return glm::length(q - glm::dot(q, u) * u);
}

} // namespace

TEST(MeshFitRoutines, EigenvectorsLeastSquaresAndAcceptance)
{
    glm::dvec3 v;
    ASSERT_TRUE(smallestEigenvector(glm::dmat3(3, 0, 0, 0, 1, 0, 0, 0, 5), v));
    EXPECT_NEAR(std::fabs(v.y), 1.0, 1e-12);

    EXPECT_EQ(perpendicularUnit({0, 0, 1}), glm::dvec3(0, 1, 0));
    const glm::dvec3 p = perpendicularUnit({1, 1, 0});
    EXPECT_NEAR(p.x, 1 / std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(p.y, -1 / std::sqrt(2.0), 1e-12);

    std::vector<double> x;
    EXPECT_FALSE(solveLeastSquares({{1, 2, 3}}, {1}, x));
    EXPECT_FALSE(solveLeastSquares({}, {}, x));
    ASSERT_TRUE(solveLeastSquares({{1, 0}, {0, 1}, {1, 1}}, {1, 2, 3}, x));
    EXPECT_NEAR(x[0], 1.0, 1e-12);
    EXPECT_NEAR(x[1], 2.0, 1e-12);

    EXPECT_FALSE(acceptFit(0.011, 0.0, 1, 10, 0.002));
    EXPECT_FALSE(acceptFit(0.001, 0.006 * 0.006, 1, 10, 0.002));
    EXPECT_TRUE(acceptFit(0.009, 0.004 * 0.004, 1, 10, 0.002));
    EXPECT_FALSE(acceptFit(0.0, 0.0, 0, 10, 0.002));
}

TEST(MeshFaceClassification, SampledSurfacesComeBackWithTheirParameters)
{
    const glm::dvec3 o(3.0, -2.0, 1.0);
    FacePatches parts;
    // 1: tilted plane
    parts.patch([&](double u, double v) { return o + glm::dvec3(10 * u, 7 * v, 2 * u + v); }, 4, 4);
    // 2: quarter cylinder r 5 round z through (1, 2)
    parts.patch(cylinderPatch(5.0, 0.3, 0.3 + kPatchPi / 2, 0.0, 8.0, 1.0, 2.0), 24, 6);
    // 3: cone round z, apex at the origin, semi-angle 30 degrees, heights 2..6
    const double tanA = std::tan(kPatchPi / 6);
    parts.patch(
        [&](double u, double v) {
            const double h = 2 + 4 * v, a = 2 * kPatchPi * 0.7 * u;
            return glm::dvec3(h * tanA * std::cos(a), h * tanA * std::sin(a), 20 + h);
        },
        40, 8);
    // 4: spherical cap r 3 round (0, 0, -10)
    parts.patch(
        [&](double u, double v) {
            const double a = 2 * kPatchPi * u, b = 0.2 + 1.0 * v;
            return glm::dvec3(3 * std::sin(b) * std::cos(a), 3 * std::sin(b) * std::sin(a),
                              -10 + 3 * std::cos(b));
        },
        32, 10);
    // 5: torus patch, major 10 minor 2, round x through (40, 0, 0)
    parts.patch(
        [&](double u, double v) {
            const double a = kPatchPi * u, b = 2 * kPatchPi * 0.5 * v;
            const double rho = 10 + 2 * std::cos(b);
            return glm::dvec3(40 + 2 * std::sin(b), rho * std::cos(a), rho * std::sin(a));
        },
        40, 20);
    std::vector<FaceRecord> r;
    std::vector<std::vector<std::int32_t>> n;
    ASSERT_TRUE(build(parts.mesh, r, n));
    ASSERT_EQ(r.size(), 5u);

    EXPECT_EQ(r[0].surfaceKind, SurfaceKind::Plane);
    EXPECT_LT(axisAngle(r[0].axis, glm::cross(glm::dvec3(10, 0, 2), glm::dvec3(0, 7, 1))), 1e-5);

    EXPECT_EQ(r[1].surfaceKind, SurfaceKind::Cylinder);
    EXPECT_NEAR(r[1].radius, 5.0, 1e-3);
    EXPECT_LT(axisAngle(r[1].axis, {0, 0, 1}), 1e-4);
    EXPECT_LT(lineDistance(glm::dvec3(r[1].axisPoint), {1, 2, 0}, {0, 0, 1}), 1e-3);
    EXPECT_NEAR(r[1].angularSpan, kPatchPi / 2, 1e-6);
    EXPECT_FALSE(r[1].facesInward);

    ASSERT_EQ(r[2].surfaceKind, SurfaceKind::Cone);
    EXPECT_NEAR(r[2].semiAngle, kPatchPi / 6, 1e-3);
    EXPECT_LT(axisAngle(r[2].axis, {0, 0, 1}), 1e-3);
    EXPECT_GT(r[2].axis.z, 0.0f);              // from the apex into the face
    EXPECT_NEAR(r[2].axisPoint.z, 26.0, 1e-2); // the wide end
    EXPECT_NEAR(r[2].radius, 6 * tanA, 1e-2);
    EXPECT_NEAR(r[2].angularSpan, 2 * kPatchPi * 0.7, 1e-6);

    ASSERT_EQ(r[3].surfaceKind, SurfaceKind::Sphere);
    EXPECT_NEAR(r[3].radius, 3.0, 1e-3);
    EXPECT_LT(glm::length(glm::dvec3(r[3].axisPoint) - glm::dvec3(0, 0, -10)), 1e-3);

    ASSERT_EQ(r[4].surfaceKind, SurfaceKind::Torus);
    EXPECT_NEAR(r[4].radius, 2.0, 1e-3);
    EXPECT_NEAR(r[4].majorRadius, 10.0, 1e-3);
    EXPECT_LT(axisAngle(r[4].axis, {1, 0, 0}), 1e-3);
}

TEST(MeshFaceClassification, SmallPatchOfALargeTorusIsATorus)
{
    // A 2 mm patch of a torus of major radius 11 and tube radius 1: the quartic's start is
    // ill-conditioned here, the normals give one.
    FacePatches parts;
    parts.patch(
        [](double u, double v) {
            const double a = 0.15 * u, b = -0.9 + 1.8 * v;
            const double rho = 11 + std::cos(b);
            return glm::dvec3(rho * std::cos(a), rho * std::sin(a), std::sin(b));
        },
        12, 12);
    std::vector<FaceRecord> r;
    std::vector<std::vector<std::int32_t>> n;
    ASSERT_TRUE(build(parts.mesh, r, n));
    ASSERT_EQ(r[0].surfaceKind, SurfaceKind::Torus);
    EXPECT_NEAR(r[0].radius, 1.0, 1e-3);
    EXPECT_NEAR(r[0].majorRadius, 11.0, 1e-3);
    EXPECT_LT(axisAngle(r[0].axis, {0, 0, 1}), 1e-3);
}

TEST(FaceSurfaceDistance, CountsTheFarNappeOfAConeAndTheLemonOfASpindleTorus)
{
    FaceRecord cone;
    cone.surfaceKind = SurfaceKind::Cone;
    cone.axis = {0, 0, 1};
    cone.radius = 2.0;
    cone.semiAngle = kPatchPi / 4; // apex at z = -2
    EXPECT_NEAR(cone.surfaceDistance({3, 0, 1}), 0.0, 1e-12);
    EXPECT_NEAR(cone.surfaceDistance({3, 0, -5}), 0.0, 1e-12); // beyond the apex
    EXPECT_NEAR(cone.surfaceDistance({4, 0, 1}), std::cos(kPatchPi / 4), 1e-12);

    FaceRecord spindle;
    spindle.surfaceKind = SurfaceKind::Torus;
    spindle.axis = {0, 0, 1};
    spindle.majorRadius = 1.0;
    spindle.radius = 3.0;
    // On the inner (lemon) part: 3 from the tube circle's far side.
    const double h = std::sqrt(9.0 - 1.5 * 1.5);
    EXPECT_NEAR(spindle.surfaceDistance({0.5, 0, h}), 0.0, 1e-12);
    EXPECT_NEAR(spindle.surfaceDistance({4, 0, 0}), 0.0, 1e-12);
}

TEST(MeshFaceClassification, HoleWallFacesInwardAndFullRingSpansTwoPi)
{
    FacePatches parts;
    parts.patch(cylinderPatch(4.0, 0.0, 2 * kPatchPi, 0.0, 3.0), 48, 2, true);
    parts.patch(cylinderPatch(4.0, 0.0, kPatchPi / 2, 5.0, 6.0), 12, 1);
    parts.patch(cylinderPatch(4.0, kPatchPi, 1.5 * kPatchPi, 5.0, 6.0), 12, 1);
    std::vector<FaceRecord> r;
    std::vector<std::vector<std::int32_t>> n;
    ASSERT_TRUE(build(parts.mesh, r, n));
    ASSERT_EQ(r[0].surfaceKind, SurfaceKind::Cylinder);
    EXPECT_TRUE(r[0].facesInward);
    EXPECT_NEAR(r[0].angularSpan, 2 * kPatchPi, 1e-9);
    ASSERT_EQ(r[1].surfaceKind, SurfaceKind::Cylinder);
    EXPECT_FALSE(r[1].facesInward);
}

TEST(MeshFaceClassification, ThinCylinderIsNeverACylinder)
{
    FacePatches parts;
    parts.patch(cylinderPatch(0.0008, 0.0, kPatchPi, 0.0, 1.0), 16, 2);
    std::vector<FaceRecord> r;
    std::vector<std::vector<std::int32_t>> n;
    ASSERT_TRUE(build(parts.mesh, r, n));
    EXPECT_NE(r[0].surfaceKind, SurfaceKind::Cylinder);
}

TEST(MeshFaceClassification, FreeformNeighbourOfAPlaneBecomesAConeAlongItsNormal)
{
    // A cone round z, too coarse for the fit on its own normals, beside the plane z = 0.
    FacePatches parts;
    parts.patch([](double u, double v) { return glm::dvec3(20 + 10 * u, 10 * v, 0.0); }, 1, 1);
    const double tanA = std::tan(0.4);
    parts.patch(
        [&](double u, double v) {
            const double h = 1 + 2 * v, a = 0.5 * u;
            return glm::dvec3(h * tanA * std::cos(a), h * tanA * std::sin(a), h);
        },
        6, 3);
    std::vector<FaceRecord> r;
    std::vector<std::vector<std::int32_t>> n;
    ASSERT_TRUE(build(parts.mesh, r, n));
    EXPECT_EQ(r[1].surfaceKind, SurfaceKind::Cone);
}

TEST(MeshFaceRecordsBuild, RejectsMalformedIdsAndCounts)
{
    FacePatches good;
    good.patch([](double u, double v) { return glm::dvec3(u, v, 0.0); }, 2, 2);
    good.patch([](double u, double v) { return glm::dvec3(u, v, 1.0); }, 2, 2);
    std::vector<FaceRecord> r;
    std::vector<std::vector<std::int32_t>> n;
    ASSERT_TRUE(build(good.mesh, r, n));
    EXPECT_FALSE(build(good.mesh, r, n, 1));
    EXPECT_TRUE(build(good.mesh, r, n, 2));

    const auto withId = [&](float id) {
        MeshData m = good.mesh;
        for (std::size_t i = 0; i < m.faceIds.size(); ++i)
            if (m.faceIds[i] == 2.0f)
                m.faceIds[i] = id;
        return m;
    };
    for (float bad : {0.0f, 2.5f, 1e6f, std::nanf("")}) {
        std::vector<FaceRecord> kept = r;
        EXPECT_FALSE(build(withId(bad), kept, n)) << bad;
        EXPECT_EQ(kept.size(), r.size());
    }

    MeshData mixed = good.mesh;
    mixed.faceIds[mixed.indices[1]] = 2.0f; // one corner of the first triangle elsewhere
    EXPECT_FALSE(build(mixed, r, n));

    MeshData shortIds = good.mesh;
    shortIds.faceIds.pop_back();
    EXPECT_FALSE(build(shortIds, r, n));

    MeshData outOfRange = good.mesh;
    outOfRange.indices[0] = static_cast<std::uint32_t>(outOfRange.positions.size());
    EXPECT_FALSE(build(outOfRange, r, n));

    MeshData none;
    none.positions = {{5, 5, 5}, {5, 5, 5}, {6, 6, 6}};
    none.faceIds = {1, 1, 1};
    EXPECT_FALSE(build(none, r, n));
}

TEST(MeshFaceRecordsBuild, FaceWithoutTrianglesKeepsAnUnanalysedRecord)
{
    // Face 2 has only a degenerate triangle, face 3 none at all; face 4 follows the gap.
    MeshData m;
    m.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 5, 5}, {5, 5, 5},
                   {6, 6, 6}, {0, 0, 1}, {1, 0, 1}, {0, 1, 1}};
    m.faceIds = {1, 1, 1, 2, 2, 2, 4, 4, 4};
    std::vector<FaceRecord> r;
    std::vector<std::vector<std::int32_t>> n;
    ASSERT_TRUE(build(m, r, n, 5));
    ASSERT_EQ(r.size(), 5u);
    ASSERT_EQ(n.size(), 5u);
    for (std::size_t i = 0; i < r.size(); ++i)
        EXPECT_EQ(r[i].faceId, static_cast<int>(i) + 1);
    EXPECT_EQ(r[0].surfaceKind, SurfaceKind::Plane);
    EXPECT_EQ(r[1].surfaceKind, SurfaceKind::Unset);
    EXPECT_EQ(r[2].surfaceKind, SurfaceKind::Unset);
    EXPECT_EQ(r[3].surfaceKind, SurfaceKind::Plane);
    EXPECT_EQ(r[4].surfaceKind, SurfaceKind::Unset);
    ASSERT_TRUE(build(m, r, n));
    EXPECT_EQ(r.size(), 4u);
}

TEST(MeshFaceRecordsBuild, UnindexedTriplesAndNeighboursByExactEdges)
{
    // Three faces on one edge (0,0,0)-(1,0,0), a fourth touching only at a vertex, and a
    // fifth beside face 1 along an edge split differently (a T-junction).
    MeshData m;
    const auto tri = [&](glm::vec3 a, glm::vec3 b, glm::vec3 c, float id) {
        for (const glm::vec3 &p : {a, b, c}) {
            m.positions.push_back(p);
            m.faceIds.push_back(id);
        }
    };
    tri({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1);
    tri({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, 2);
    tri({1, 0, 0}, {0, 0, 0}, {0, -1, 0}, 3);
    tri({0, 1, 0}, {-1, 2, 0}, {-1, 1, 0}, 4);
    tri({0, 1, 0}, {0.5f, 0.5f, 0}, {0.5f, 1, 0}, 5);
    tri({0.5f, 0.5f, 0}, {1, 0, 0}, {0.5f, 1, 0}, 5);
    tri({0, 0, 0}, {0, 1, 0}, {0, 0, 0.5f}, 1); // same face again along its own edge: no neighbour
    std::vector<FaceRecord> r;
    std::vector<std::vector<std::int32_t>> n;
    ASSERT_TRUE(build(m, r, n));
    ASSERT_EQ(n.size(), 5u);
    EXPECT_EQ(n[0], (std::vector<std::int32_t>{2, 3}));
    EXPECT_EQ(n[1], (std::vector<std::int32_t>{1, 3}));
    EXPECT_EQ(n[2], (std::vector<std::int32_t>{1, 2}));
    EXPECT_TRUE(n[3].empty());
    EXPECT_TRUE(n[4].empty());
    for (std::size_t i = 0; i < r.size(); ++i)
        EXPECT_EQ(r[i].faceId, static_cast<int>(i) + 1);
}

// Records read for a mesh must describe its faces where its vertices are: a record off them, or
// a plane facing away from its vertices' normals, does not; kinds without a surface are not
// asked.
TEST(MeshFaceRecordsFit, RecordsLieOnTheVerticesOfTheirFaces)
{
    FaceRecord floor;
    floor.faceId = 1;
    floor.surfaceKind = SurfaceKind::Plane;
    floor.axis = {0, 0, 1};
    floor.centroid = {1, 1, 2};
    FaceRecord wall;
    wall.faceId = 2;
    wall.surfaceKind = SurfaceKind::Cylinder;
    wall.axis = {0, 0, 1};
    wall.axisPoint = {5, 0, 0};
    wall.radius = 2.0;
    FaceRecord loose;
    loose.faceId = 3;
    loose.surfaceKind = SurfaceKind::Freeform;
    const std::vector<glm::vec3> positions = {{0, 0, 2}, {3, 0, 2}, {0, 3, 2},   {7, 0, 0},
                                              {5, 2, 1}, {3, 0, 4}, {40, 40, 40}};
    const std::vector<float> ids = {1, 1, 1, 2, 2, 2, 3};
    const std::vector<glm::vec3> up(7, glm::vec3(0, 0, 1));
    EXPECT_TRUE(recordsLieOnVertices({floor, wall, loose}, positions, up, ids, 1e-3));
    // Without normals, and for ids that have no record, nothing more is asked.
    EXPECT_TRUE(recordsLieOnVertices({floor}, positions, {}, ids, 1e-3));

    FaceRecord wider = wall;
    wider.radius = 2.5;
    EXPECT_FALSE(recordsLieOnVertices({floor, wider}, positions, up, ids, 1e-3));
    EXPECT_TRUE(recordsLieOnVertices({floor, wider}, positions, up, ids, 0.6));
    FaceRecord lower = floor;
    lower.centroid.z = 1.5f;
    EXPECT_FALSE(recordsLieOnVertices({lower, wall}, positions, up, ids, 1e-3));
    // The plane where the vertices are, its normal away from where they face.
    FaceRecord flipped = floor;
    flipped.axis = {0, 0, -1};
    EXPECT_FALSE(recordsLieOnVertices({flipped, wall}, positions, up, ids, 1e-3));
    EXPECT_TRUE(recordsLieOnVertices({flipped, wall}, positions, {}, ids, 1e-3));
    // A vertex that is not finite lies on no face.
    std::vector<glm::vec3> broken = positions;
    broken[4].x = NAN;
    EXPECT_FALSE(recordsLieOnVertices({floor, wall}, broken, up, ids, 1e-3));
}
