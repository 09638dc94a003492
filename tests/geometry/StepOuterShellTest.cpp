// The outer shell of face-numbered solids: the face selection and its skirt,
// and the shell mesh, on small solids built face by face.

#include "StepSolidFixture.h"

#include <geometry/mesh/StepOuterShell.h>
#include <geometry/mesh/step/StepFaceRays.h>
#include <geometry/mesh/step/StepFaceSplit.h>
#include <geometry/mesh/step/StepOuterFaces.h>
#include <geometry/mesh/step/StepShellGroups.h>

#include <platform/Job.h>

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

bool near(float a, float b, float tol = 1e-4f)
{
    return std::fabs(a - b) <= tol;
}

// How a record looks from outside: its facing and z range.
struct Seen
{
    glm::vec3 normal;
    float lo, hi;
};

Seen seen(const StepFaceRecord &r)
{
    return {faceNormal(r), r.minZ(), r.maxZ()};
}

int countMatching(const std::vector<StepFaceRecord> &records, const glm::vec3 &normal, float lo,
                  float hi)
{
    int n = 0;
    for (const StepFaceRecord &r : records) {
        const Seen s = seen(r);
        if (glm::length(s.normal - normal) < 1e-3f && near(s.lo, lo) && near(s.hi, hi))
            ++n;
    }
    return n;
}

std::vector<StepFaceRecord> shellFaces(const MeshData &mesh, bool bruteForce = false)
{
    std::vector<StepFaceRecord> faces = split({mesh});
    std::vector<StepFaceRecord> grouped = groupFacesIntoShells(faces);
    return selectOuterShellFaces(grouped, nullptr, bruteForce);
}

} // namespace

TEST(StepOuterFaces, BoxKeepsTopAndSidesWithoutSkirt)
{
    StepSolidFixture f;
    f.box({0, 0, 0}, {10, 8, 4});
    const auto shell = shellFaces(f.mesh);
    ASSERT_EQ(shell.size(), 5u);
    EXPECT_EQ(countMatching(shell, {0, 0, 1}, 4, 4), 1);
    EXPECT_EQ(countMatching(shell, {0, 0, -1}, 0, 0), 0);
    for (const StepFaceRecord &r : shell)
        EXPECT_EQ(r.faceId, -1);
}

// A ring-shaped top (a plate with a hole or a pocket) has its mean point off
// the face; seen through that point the face is hidden by the pocket floor.
TEST(StepOuterFaces, KeepsRingShapedTopOverAPocketButNotThePocketFloor)
{
    const auto shell = shellFaces(pocketBlock());
    EXPECT_EQ(countMatching(shell, {0, 0, 1}, 5, 5), 1) << "the ring top";
    EXPECT_EQ(countMatching(shell, {0, 0, 1}, 2, 2), 0) << "the walled-in floor";
    EXPECT_EQ(countMatching(shell, {1, 0, 0}, 2, 5), 1) << "a pocket wall";
    EXPECT_EQ(countMatching(shell, {1, 0, 0}, 0, 5), 1) << "an outer side";
    EXPECT_EQ(shell.size(), 9u) << "four sides, the ring and four pocket walls, no skirt";
}

TEST(StepOuterFaces, HangsASkirtUnderAnOverhangingLedge)
{
    const auto shell = shellFaces(ledgeBlock());
    ASSERT_FALSE(shell.empty());
    const StepFaceRecord &skirt = shell.back();
    EXPECT_EQ(skirt.faceId, -1);
    EXPECT_TRUE(skirt.faceIds.empty());
    EXPECT_EQ(countMatching(shell, {1, 0, 0}, 0, 8), 0) << "the side under the ledge";
    EXPECT_EQ(countMatching(shell, {0, 0, -1}, 8, 8), 0) << "the ledge's underside";
    ASSERT_FALSE(skirt.positions.empty());
    bool reachesFloor = false, hangsFromLedge = false;
    for (const glm::vec3 &p : skirt.positions) {
        EXPECT_GE(p.x, 10.0f - 1e-4f);
        reachesFloor = reachesFloor || p.z == 0.0f;
        hangsFromLedge = hangsFromLedge || (p.x > 13.9f && near(p.z, 8.0f));
    }
    EXPECT_TRUE(reachesFloor);
    EXPECT_TRUE(hangsFromLedge);
    for (const glm::vec3 &n : skirt.normals)
        EXPECT_FALSE(std::isnan(n.x) || std::isnan(n.y) || std::isnan(n.z));
}

TEST(StepOuterFaces, SheetIsKeptWithoutSkirt)
{
    StepSolidFixture f;
    f.rect(2, 2.0f, {0, 0}, {5, 5}, {0, 0, 1});
    const auto shell = shellFaces(f.mesh);
    ASSERT_EQ(shell.size(), 1u);
    EXPECT_FLOAT_EQ(shell[0].maxZ(), 2.0f);
}

TEST(StepOuterFaces, HierarchyAndPlainRaysSelectTheSame)
{
    for (const MeshData &mesh : {pocketBlock(), ledgeBlock()}) {
        const auto fast = shellFaces(mesh, false);
        const auto plain = shellFaces(mesh, true);
        ASSERT_EQ(fast.size(), plain.size());
        for (std::size_t k = 0; k < fast.size(); ++k)
            EXPECT_EQ(fast[k].positions, plain[k].positions);
    }
}

TEST(StepOuterFaces, PointIndexKeysOnTheLattice)
{
    PointIndex index;
    EXPECT_EQ(index.idOf({0, 0, 0}), 0u);
    EXPECT_EQ(index.idOf({0.000004f, 0, 0}), 0u);
    EXPECT_EQ(index.idOf({0.000006f, 0, 0}), 1u);
    EXPECT_EQ(index.points().size(), 2u);
    const std::vector<glm::vec3> square{{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};
    EXPECT_DOUBLE_EQ(loopArea({0, 1, 2, 3}, square), 4.0);
    EXPECT_DOUBLE_EQ(loopArea({3, 2, 1, 0}, square), -4.0);
    EXPECT_DOUBLE_EQ(loopArea({0, 1}, square), 0.0);
}

TEST(StepOuterShell, SkipsRecordsWithoutTrianglesWhenJoining)
{
    StepFaceRecord a, empty, c;
    a.appendTriangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    empty.positions = {{5, 5, 5}, {6, 5, 5}};
    c.appendTriangle({0, 0, 1}, {1, 0, 1}, {0, 1, 1});
    c.normals.pop_back(); // a point without its normal gets (0, 0, 1)
    const MeshData mesh = buildShellMeshFromFaces({a, empty, c});
    ASSERT_EQ(mesh.positions.size(), 6u);
    EXPECT_EQ(mesh.indices, (std::vector<std::uint32_t>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(mesh.normals.back(), glm::vec3(0, 0, 1));
}

TEST(StepOuterShell, BuildsWorldShellOfTheSolidsAmongOtherMeshes)
{
    const MeshData block = pocketBlock();
    MeshData plain = ledgeBlock();
    const glm::mat4 moved = glm::translate(glm::mat4(1.0f), glm::vec3(100.0f, 0.0f, 0.0f));
    const MeshData shell = buildStepOuterShell(
        {{&plain, glm::mat4(1.0f), 0}, {&block, moved, StepSolidKind}, {nullptr, moved, 0}});
    ASSERT_FALSE(shell.positions.empty());
    ASSERT_EQ(shell.normals.size(), shell.positions.size());
    for (const glm::vec3 &p : shell.positions) {
        EXPECT_GE(p.x, 100.0f);
        EXPECT_LE(p.x, 110.0f);
    }
    for (const glm::vec3 &n : shell.normals)
        EXPECT_NEAR(glm::length(n), 1.0f, 1e-5f);
    for (const std::uint32_t i : shell.indices)
        EXPECT_LT(i, shell.positions.size());
    EXPECT_TRUE(buildStepOuterShell({}).positions.empty());
}

TEST(StepOuterShell, StopsWhenTheJobIsCancelled)
{
    const MeshData block = pocketBlock();
    InlineJobContext context;
    context.cancelRequested = true;
    EXPECT_THROW(buildStepOuterShell({{&block, glm::mat4(1.0f), StepSolidKind}}, &context),
                 JobCancelled);
}

TEST(StepOuterFaces, ReachesTheTopsOfBodiesSideBySide)
{
    StepSolidFixture f;
    f.box({0, 0, 0}, {4, 4, 4});
    f.box({6, 0, 0}, {8, 2, 2});
    const auto shell = shellFaces(f.mesh);
    EXPECT_EQ(countMatching(shell, {0, 0, 1}, 4, 4), 1);
    EXPECT_EQ(countMatching(shell, {0, 0, 1}, 2, 2), 1);
}

namespace {

// A 10 x 10 cap from z = 6 to 8 on a stem from x = 4 to 6, with a slot
// across the cap from x = 4.5 to 5.5 down to the stem's top: the cap
// overhangs the stem, and the slot floor, too low to be part of the shell,
// is all that joins the cap's two halves.
MeshData slottedMushroom()
{
    StepSolidFixture f;
    f.rect(2, 8.0f, {0, 0}, {4.5f, 10}, {0, 0, 1});
    f.rect(2, 8.0f, {5.5f, 0}, {10, 10}, {0, 0, 1});
    f.rect(0, 4.5f, {0, 6}, {10, 8}, {1, 0, 0});
    f.rect(0, 5.5f, {0, 6}, {10, 8}, {-1, 0, 0});
    f.rect(2, 6.0f, {4.5f, 0}, {5.5f, 10}, {0, 0, 1});
    f.rect(0, 0.0f, {0, 6}, {10, 8}, {-1, 0, 0});
    f.rect(0, 10.0f, {0, 6}, {10, 8}, {1, 0, 0});
    for (const float y : {0.0f, 10.0f}) {
        const glm::vec3 n(0, y > 0 ? 1 : -1, 0);
        auto q = [y](float x0, float z0, float x1, float z1) {
            return std::vector<glm::vec3>{{x0, y, z0}, {x1, y, z0}, {x1, y, z1},
                                          {x0, y, z0}, {x1, y, z1}, {x0, y, z1}};
        };
        f.face(q(0, 6, 4.5f, 8), n);
        f.face(q(5.5f, 6, 10, 8), n);
        f.face(q(4, 0, 6, 6), n);
    }
    f.rect(2, 6.0f, {0, 0}, {4, 10}, {0, 0, -1});
    f.rect(2, 6.0f, {6, 0}, {10, 10}, {0, 0, -1});
    f.rect(0, 4.0f, {0, 0}, {10, 6}, {-1, 0, 0});
    f.rect(0, 6.0f, {0, 0}, {10, 6}, {1, 0, 0});
    f.rect(2, 0.0f, {4, 0}, {6, 10}, {0, 0, -1});
    return f.mesh;
}

MeshData shellOf(const MeshData &mesh)
{
    return buildStepOuterShell({{&mesh, glm::mat4(1.0f), StepSolidKind}});
}

} // namespace

// Each overhang's boundary gets its skirt, not only the largest: the slices
// under the cap of a slotted mushroom, and under each of two ledges apart,
// hold the part's own slices.
TEST(StepOuterShell, SlicesUnderEveryOverhangHoldThePart)
{
    MeshData twoLedges = ledgeBlock();
    const MeshData second = ledgeBlock();
    const auto base = static_cast<std::uint32_t>(twoLedges.positions.size());
    for (const glm::vec3 &p : second.positions)
        twoLedges.positions.push_back(p + glm::vec3(0.0f, 20.0f, 0.0f));
    for (const std::uint32_t i : second.indices)
        twoLedges.indices.push_back(base + i);
    for (const float id : second.faceIds)
        twoLedges.faceIds.push_back(id + 100.0f);

    struct Case
    {
        const char *what;
        MeshData part;
        float z;
    };
    const Case cases[] = {{"mushroom, under the slot floor", slottedMushroom(), 3.0f},
                          {"mushroom, in the cap", slottedMushroom(), 7.0f},
                          {"two ledges", twoLedges, 4.0f}};
    for (const Case &k : cases) {
        const MeshData shell = shellOf(k.part);
        ASSERT_FALSE(shell.positions.empty()) << k.what;
        EXPECT_EQ(uncoveredCutPoints(k.part, shell, k.z, 1e-3), 0u) << k.what;
    }
}

// The wall index answers StepFaceRecord::liesAlongSegment from nearby
// candidates only; it must name exactly the walls the plain test does, on
// the routes through points near the segment, points near a sample and
// triangle centroids.
TEST(StepWallIndex, NamesTheWallsThePlainTestDoes)
{
    StepSolidFixture f;
    f.rect(0, 0.0f, {0, 0}, {10, 5}, {-1, 0, 0});   // x = 0, y 0..10
    f.rect(1, 10.0f, {0, 0}, {5, 10}, {0, 1, 0});   // y = 10, x 0..10
    f.rect(0, 20.0f, {0, 0}, {0.3f, 5}, {1, 0, 0}); // a sliver, y 0..0.3
    // A big triangle whose corners lie far away but whose centroid sits at
    // (30, 1).
    f.face({{27, -2, 0}, {33, -2, 0}, {30, 7, 5}}, {0, -1, 0.3f});
    const auto faces = split({f.mesh});
    std::vector<std::int32_t> walls(faces.size());
    for (std::size_t k = 0; k < walls.size(); ++k)
        walls[k] = static_cast<std::int32_t>(k);
    const StepFaceRays rays(faces);
    const StepWallIndex index(rays, walls);
    const glm::vec3 segments[][2] = {
        {{0.05f, 2, 0}, {0.05f, 8, 0}},         // along the first wall
        {{0.5f, 2, 0}, {0.5f, 8, 0}},           // too far from it
        {{2, 10.05f, 0}, {3, 10.05f, 0}},       // between corners of the second
        {{-0.2f, 9.9f, 0}, {0.2f, 10.1f, 0}},   // over both walls' shared corner
        {{19.95f, 0.1f, 0}, {19.95f, 0.4f, 0}}, // short, at the sliver
        {{29.9f, 1, 0}, {30.1f, 1, 0}},         // at the big triangle's centroid only
        {{5, 5, 0}, {5, 5, 0}},                 // a point, near nothing
        {{0, 0, 0}, {0, 0, 0}},                 // a point on a corner
    };
    std::size_t named = 0;
    for (const auto &s : segments) {
        for (const float r : {0.1f, 0.3f}) {
            std::vector<std::int32_t> plain;
            for (const std::int32_t w : walls)
                if (faces[static_cast<std::size_t>(w)].liesAlongSegment(s[0], s[1], r))
                    plain.push_back(w);
            named += plain.size();
            EXPECT_EQ(index.wallsAlongSegment(s[0], s[1], r), plain)
                << s[0].x << "," << s[0].y << " r " << r;
        }
    }
    EXPECT_GE(named, 8u) << "the cases reach walls on every route";
}

TEST(StepWallIndex, EdgeSupportFollowsTheWallsUnderIt)
{
    // A 10 mm high wall along y at x = 0, and one 4 mm high at x = 20.
    StepSolidFixture f;
    f.rect(0, 0.0f, {0, 0}, {10, 10}, {-1, 0, 0});
    f.rect(0, 20.0f, {0, 0}, {10, 4}, {-1, 0, 0});
    const auto faces = split({f.mesh});
    const StepFaceRays rays(faces);
    const StepWallIndex walls(rays, {0, 1});
    struct Case
    {
        const char *what;
        glm::vec3 p0, p1;
        std::int32_t owner;
        bool supported;
    };
    const Case cases[] = {
        {"on the floor", {50, 0, 0.04f}, {50, 5, 0.02f}, -1, true},
        {"on top of the high wall", {0, 2, 10}, {0, 8, 10}, -1, true},
        {"owned by the high wall", {0, 2, 10}, {0, 8, 10}, 0, true},
        {"beside the high wall", {3, 2, 10}, {3, 8, 10}, -1, false},
        {"above the low wall", {20, 2, 10}, {20, 8, 10}, -1, false},
        {"on top of the low wall", {20, 2, 4}, {20, 8, 4}, -1, true},
        {"in the air", {50, 2, 6}, {50, 8, 6}, -1, false},
    };
    for (const Case &k : cases)
        EXPECT_EQ(isEdgeSupported(k.p0, k.p1, walls, k.owner, 0.0f, 0.05f), k.supported) << k.what;
}
