// Face records of face-numbered solids: splitting with validation, shared
// points, ray tests against the hierarchy and plainly, and shells with
// inner-shell snapping, on small solids built face by face.

#include "StepSolidFixture.h"

#include <geometry/mesh/step/StepFaceRays.h>
#include <geometry/mesh/step/StepFaceSplit.h>
#include <geometry/mesh/step/StepShellGroups.h>

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

TEST(StepFaceSplit, KeepsOnlyWholeValidTrianglesOfEachFace)
{
    const glm::vec3 a(0, 0, 0), b(1, 0, 0), c(0, 1, 0);
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char *what;
        std::vector<glm::vec3> positions;
        std::vector<std::uint32_t> indices;
        std::vector<float> faceIds;
        std::size_t records;
        std::size_t triangles;
    };
    // The last two numbers are the faces expected and the triangles over all of them. In the
    // second case six indices make two triangles and the seventh is dropped. Where four points
    // have only three face numbers, the triangle using point 3 goes, since its face is unknown;
    // 3e9 goes because an int ends at 2147483647. A mesh left without good triangles gives no
    // record rather than an empty one.
    const Case cases[] = {
        {"a trailing index pair", {a, b, c}, {0, 1, 2, 0, 1}, {1, 1, 1}, 1, 1},
        {"a lone trailing index", {a, b, c}, {0, 1, 2, 2, 1, 0, 1}, {1, 1, 1}, 1, 2},
        {"an index past the positions", {a, b, c}, {0, 1, 2, 0, 1, 3}, {1, 1, 1}, 1, 1},
        {"face numbers missing for a corner", {a, b, c, c}, {0, 1, 2, 3, 1, 0}, {1, 1, 1}, 1, 1},
        {"a face number that is not a number",
         {a, b, c, c},
         {0, 1, 2, 3, 1, 0},
         {1, 1, 1, nan},
         1,
         1},
        {"a face number past int", {a, b, c, c}, {0, 1, 2, 3, 1, 0}, {1, 1, 1, 3e9f}, 1, 1},
        {"a corner at infinity", {a, b, c, {inf, 0, 0}}, {0, 1, 2, 3, 1, 0}, {1, 1, 1, 1}, 1, 1},
        {"no face numbers: one face", {a, b, c}, {0, 1, 2, 2, 1, 0}, {}, 1, 2},
        {"two face numbers", {a, b, c, a, b, c}, {0, 1, 2, 3, 5, 4}, {2, 2, 2, 1, 1, 1}, 2, 2},
        {"only bad triangles", {a, b, c}, {0, 1, 7}, {1, 1, 1}, 0, 0},
    };
    for (const Case &k : cases) {
        MeshData mesh;
        mesh.positions = k.positions;
        mesh.indices = k.indices;
        mesh.faceIds = k.faceIds;
        const std::vector<StepFaceRecord> records = split({mesh});
        EXPECT_EQ(records.size(), k.records) << k.what;
        std::size_t triangles = 0;
        for (const StepFaceRecord &r : records) {
            triangles += r.triangleCount();
            EXPECT_EQ(r.indices.size() % 3, 0u) << k.what;
            for (std::size_t t = 0; t < r.triangleCount(); ++t)
                EXPECT_TRUE(r.triangleValid(t)) << k.what;
            ASSERT_EQ(r.normals.size(), r.positions.size()) << k.what;
            // Where the indices are 0, 1, 2 and 2, 1, 0, the two triangles face opposite ways over
            // the same points, so their normals cancel; the length must still be 1.
            for (const glm::vec3 &n : r.normals)
                EXPECT_NEAR(glm::length(n), 1.0f, 1e-5f) << k.what;
        }
        EXPECT_EQ(triangles, k.triangles) << k.what;
    }
}

TEST(StepFaceSplit, SkipsMeshesThatAreNoFaceNumberedSolids)
{
    MeshData triangles = pocketBlock();
    MeshData lines = triangles;
    lines.primitive = MeshPrimitive::Lines;
    // Each entry fails one condition: no mesh, a kind other than StepSolidKind, lines instead of
    // triangles.
    std::vector<SliceMesh> list{{nullptr, glm::mat4(1.0f), StepSolidKind},
                                {&triangles, glm::mat4(1.0f), 0},
                                {&lines, glm::mat4(1.0f), StepSolidKind}};
    // Starts with three records, so that an empty result shows the old contents were cleared.
    std::vector<StepFaceRecord> out(3);
    splitStepMeshesIntoFaces(list, out);
    EXPECT_TRUE(out.empty());
}

TEST(StepFaceSplit, OrdersFacesByNumberInWorldCoordinates)
{
    StepSolidFixture f;
    f.rect(2, 1.0f, {0, 0}, {1, 1}, {0, 0, 1});
    f.rect(2, 0.0f, {0, 0}, {1, 1}, {0, 0, -1});
    // 3 - id reverses the order of the two numbers, so sorting by number gives the reverse of the
    // order in the mesh.
    for (float &id : f.mesh.faceIds)
        id = 3.0f - id; // the second face gets the lower number
    // The shift of 10 along x puts the unit squares at x 10 to 11, hence the centroid of 10.5
    // below.
    const auto records =
        split({f.mesh}, {glm::translate(glm::mat4(1.0f), glm::vec3(10.0f, 0.0f, 0.0f))});
    ASSERT_EQ(records.size(), 2u);
    EXPECT_FLOAT_EQ(records[0].maxZ(), 0.0f);
    EXPECT_FLOAT_EQ(records[1].maxZ(), 1.0f);
    for (const glm::vec3 &p : records[0].positions)
        EXPECT_GE(p.x, 10.0f);
    // A face's shared corners are stored once.
    EXPECT_EQ(records[0].positions.size(), 4u);
    EXPECT_EQ(records[0].indices.size(), 6u);
    EXPECT_NEAR(records[0].centroid.x, 10.5f, 1e-6f);
}

TEST(StepFaceSplit, JoinsFacesThatShareAPointWithinTheTolerance)
{
    // Two triangles meeting at one corner, the second moved along x by dx,
    // in one mesh or in two.
    struct Case
    {
        float dx;
        bool twoMeshes;
        bool neighbours;
    };
    // The tolerance lies between 0.5e-5, which still joins, and 2e-5, which does not; a point
    // shared across two meshes counts the same.
    for (const Case &k :
         {Case{0.0f, false, true}, Case{0.5e-5f, false, true}, Case{2e-5f, false, false},
          Case{0.0f, true, true}, Case{2e-5f, true, false}}) {
        StepSolidFixture f, g;
        f.face({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {0, 0, 1});
        StepSolidFixture &second = k.twoMeshes ? g : f;
        // A number of its own keeps the second triangle from merging into the first face.
        // Neighbours are record positions, so the first record expects 1, not 7.
        second.nextFace = 7;
        second.face({{1 + k.dx, 1, 0}, {2, 1, 0}, {2, 2, 0}}, {0, 0, 1});
        const auto records = k.twoMeshes ? split({f.mesh, g.mesh}) : split({f.mesh});
        ASSERT_EQ(records.size(), 2u);
        const std::vector<std::int32_t> expected0 =
            k.neighbours ? std::vector<std::int32_t>{1} : std::vector<std::int32_t>{};
        EXPECT_EQ(records[0].neighbours, expected0) << k.dx << " " << k.twoMeshes;
        EXPECT_EQ(records[1].neighbours.size(), k.neighbours ? 1u : 0u);
    }
}

TEST(StepFaceRecord, VertexNormalsIgnoreZeroAreaTriangles)
{
    StepFaceRecord r;
    r.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {2, 0, 0}};
    // The second triangle is a sliver of collinear points; the last point is
    // used by it alone.
    r.indices = {0, 1, 2, 0, 1, 3};
    // The cross product of the collinear points is zero, and normalising it would give NaN. Points
    // 0 to 2 get +z from the first triangle; point 3 has no other triangle, so its +z is a
    // fallback.
    r.computeVertexNormals();
    ASSERT_EQ(r.normals.size(), 4u);
    for (const glm::vec3 &n : r.normals) {
        EXPECT_FALSE(std::isnan(n.x) || std::isnan(n.y) || std::isnan(n.z));
        EXPECT_NEAR(n.z, 1.0f, 1e-6f);
    }
    EXPECT_EQ(r.pairs.size(), 4u);
    EXPECT_EQ(r.faceIds, std::vector<float>(4, -1.0f));
}

TEST(StepFaceRays, HierarchyAnswersAsEveryTriangleDoes)
{
    const std::vector<StepFaceRecord> faces = split({pocketBlock(), ledgeBlock()});
    // Both answer over the same faces; the last argument makes the second one test the triangles
    // without the hierarchy.
    const StepFaceRays fast(faces), plain(faces, nullptr, true);
    const glm::vec3 directions[] = {{0, 0, -1}, {0, 0, 1}, {1, 0, 0}, {-0.6f, 0.8f, 0}};
    // Steps of 0.5 are exact in float and give 33 by 25 origins, each with 4 directions. Whole
    // coordinates can put rays right on edges, where both ways must pick the same face.
    for (float x = -1.0f; x <= 15.0f; x += 0.5f) {
        for (float y = -1.0f; y <= 11.0f; y += 0.5f) {
            for (const glm::vec3 &d : directions) {
                const glm::vec3 o(x, y, d.z < 0 ? 20.0f : (d.z > 0 ? -5.0f : 3.0f));
                const auto a = fast.nearest(o, d, 1e30f, true);
                const auto b = plain.nearest(o, d, 1e30f, true);
                EXPECT_EQ(a.face, b.face) << x << " " << y;
                EXPECT_EQ(a.t, b.t);
                EXPECT_EQ(fast.countHits(o, d), plain.countHits(o, d));
            }
            // Starts at a value that is no record position, so a miss that left it unwritten would
            // show.
            std::int32_t face = -2;
            castRayAtFaces({x, y, 20.0f}, {0, 0, -1}, faces, face);
            EXPECT_EQ(face, plain.nearest({x, y, 20.0f}, {0, 0, -1}, 1e30f, true).face);
        }
    }
}

TEST(StepFaceMeasures, FaceNormalFallsBackToTrianglesThenUp)
{
    StepFaceRecord cancelled;
    // The vertex normals sum to zero, so the triangle decides: (0, 1, 0) x (1, 0, 0) is (0, 0,
    // -1), which tells this fallback from the last one, +z.
    cancelled.positions = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}};
    cancelled.indices = {0, 1, 2};
    cancelled.normals = {{0, 0, 1}, {0, 0, -1}, {0, 0, 0}};
    EXPECT_NEAR(faceNormal(cancelled).z, -1.0f, 1e-6f);
    StepFaceRecord bare;
    EXPECT_EQ(faceNormal(bare), glm::vec3(0, 0, 1));
    const auto faces = split({pocketBlock()});
    EXPECT_FLOAT_EQ(overhangTopZ(faces, -0.3f), 0.0f);
    // A sheet facing up has no downward face; the answer is then the sheet's own height, 3.
    StepSolidFixture sheet;
    sheet.rect(2, 3.0f, {0, 0}, {1, 1}, {0, 0, 1});
    EXPECT_FLOAT_EQ(overhangTopZ(split({sheet.mesh}), -0.3f), 3.0f);
}

TEST(StepShellGroups, SnapsEveryPointOfAnInnerVoidOntoTheOuterSkin)
{
    StepSolidFixture f;
    f.box({0, 0, 0}, {10, 10, 10});
    f.box({4, 4, 4}, {6, 6, 6}, true);
    std::vector<StepFaceRecord> faces = split({f.mesh});
    // The boxes share no point, so they form two groups; the outer box's faces are records 0 to 5
    // and the void's 6 to 11.
    ASSERT_EQ(connectedFaceGroups(faces).size(), 2u);
    const auto grouped = groupFacesIntoShells(faces);
    ASSERT_EQ(grouped.size(), 12u);
    for (std::size_t k = 6; k < 12; ++k) {
        for (const glm::vec3 &p : grouped[k].positions) {
            // Distance to the nearest of the outer box's six planes, negative outside it. A void
            // corner starts at 4: for (6, 6, 6) the smallest term is 10 - 6.
            const float toSkin = std::min({p.x, p.y, p.z, 10.0f - p.x, 10.0f - p.y, 10.0f - p.z});
            EXPECT_GE(toSkin, 0.0f);
            EXPECT_LE(toSkin, 0.002f) << p.x << " " << p.y << " " << p.z;
        }
    }
    // The outer skin itself stays where it was.
    for (std::size_t k = 0; k < 6; ++k)
        for (const glm::vec3 &p : grouped[k].positions)
            EXPECT_TRUE(p.x == 0 || p.x == 10 || p.y == 0 || p.y == 10 || p.z == 0 || p.z == 10);
}

TEST(StepShellGroups, BodiesSideBySideAreNeitherInner)
{
    StepSolidFixture f;
    f.box({0, 0, 0}, {4, 4, 4});
    f.box({6, 0, 0}, {8, 2, 2});
    std::vector<StepFaceRecord> faces = split({f.mesh});
    // A copy from before the grouping, to show that the points in faces stay put where neither
    // body holds the other.
    const std::vector<StepFaceRecord> before = faces;
    const auto groups = connectedFaceGroups(faces);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].front(), 0);
    const auto grouped = groupFacesIntoShells(faces);
    ASSERT_EQ(grouped.size(), before.size());
    for (std::size_t k = 0; k < before.size(); ++k)
        EXPECT_EQ(faces[k].positions, before[k].positions);
}
