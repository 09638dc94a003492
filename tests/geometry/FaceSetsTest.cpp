// Groups, similarity, curved-surface growth, heights and hole floors of face sets.

#include "FacePatches.h"

#include <geometry/features/FaceSets.h>
#include <geometry/features/MeshFaceRecords.h>

#include <glm/gtc/matrix_transform.hpp>

#include <gtest/gtest.h>

using namespace features;

namespace {

// Takes the half angle in degrees and stores radians. Cylinders and cones face inward by default,
// as hole walls do, so a test that wants a boss has to clear the flag.
FaceRecord face(std::int32_t id, SurfaceKind kind, glm::vec3 axis, double radius = 0.0,
                double semiAngleDegrees = 0.0)
{
    FaceRecord r;
    r.faceId = id;
    r.surfaceKind = kind;
    r.axis = axis;
    r.radius = radius;
    r.semiAngle = semiAngleDegrees * 0.017453292519943295;
    r.facesInward = kind == SurfaceKind::Cylinder || kind == SurfaceKind::Cone;
    return r;
}

// 1, 2: halves of a hole wall; 3: its floor; 4: a 45-degree chamfer cone; 5: a 0.5-degree
// cone below the wall; 6, 7: two vertical planes; 8: a floor beside 3, 0.05 higher.
struct Pocket
{
    std::vector<FaceRecord> records;
    // Entry i lists the neighbours of face i + 1, and each link is entered from both sides.
    FaceNeighbours neighbours;
    Pocket()
    {
        records = {face(1, SurfaceKind::Cylinder, {0, 0, 1}, 5.0),
                   face(2, SurfaceKind::Cylinder, {0, 0, 1}, 5.0),
                   face(3, SurfaceKind::Plane, {0, 0, 1}),
                   face(4, SurfaceKind::Cone, {0, 0, 1}, 7.0, 45.0),
                   face(5, SurfaceKind::Cone, {0, 0, 1}, 5.0, 0.5),
                   face(6, SurfaceKind::Plane, {1, 0, 0}),
                   face(7, SurfaceKind::Plane, {0, 1, 0}),
                   face(8, SurfaceKind::Plane, {0, 0, 1})};
        // Element 7 is face 8; the other records keep their default heights.
        records[7].zMin = records[7].zMax = 0.05;
        neighbours = {{2, 3, 4}, {1, 3, 5}, {1, 2, 8}, {1}, {2}, {7}, {6}, {3}};
    }
};

} // namespace

TEST(FaceSetGroups, ConnectedAndFeatureGroups)
{
    const Pocket p;
    const FaceMatchSettings s;
    // The list comes back sorted, without duplicates and without ids below 1.
    EXPECT_EQ(normalizeFaceIdList({7, 3, 0, -2, 7}), (FaceIds{3, 7}));
    // With no adjacency each id is a group of its own, and the repeated 2 counts once.
    EXPECT_EQ(connectedGroups({}, {4, 2, 2}), (std::vector<FaceIds>{{2}, {4}}));
    // Faces 4 and 5 do not touch each other but join through 1 and 2, while 6 and 7 touch nothing
    // else.
    EXPECT_EQ(connectedGroups(p.neighbours, {1, 2, 3, 4, 5, 6, 7}),
              (std::vector<FaceIds>{{1, 2, 3, 4, 5}, {6, 7}}));
    // The wall and its floor part; the steep cone is no wall, the slight one is.
    EXPECT_EQ(featureGroups(p.records, p.neighbours, {1, 2, 3, 4, 5, 6, 7}, s),
              (std::vector<FaceIds>{{1, 2, 5}, {3}, {4}, {6, 7}}));
    // With no records at all there are no classes to split by, so wall and floor stay together on
    // adjacency alone.
    EXPECT_EQ(featureGroups({}, p.neighbours, {1, 3}, s), (std::vector<FaceIds>{{1, 3}}));
}

TEST(FaceSetGroups, FaceWithoutRecordGroupsAlone)
{
    Pocket p;
    p.records.erase(p.records.begin()); // face 1 has no record
    const FaceMatchSettings s;
    // Faces 1 and 2 are still neighbours, but a face without a record has no class to share. The
    // erase also shifts every record one place, so the others must be found by id rather than by
    // position.
    EXPECT_EQ(featureGroups(p.records, p.neighbours, {1, 2, 5}, s),
              (std::vector<FaceIds>{{1}, {2, 5}}));
}

TEST(FaceSimilarity, CylinderRadiusWithinTenPercent)
{
    const FaceMatchSettings s;
    const FaceRecord a = face(1, SurfaceKind::Cylinder, {0, 0, 1}, 5.0);
    // 5.4 is 8 percent above 5.0 and passes; 5.6 is 12 percent above and fails.
    EXPECT_TRUE(isSimilarFace(a, face(2, SurfaceKind::Cylinder, {0, 0, 1}, 5.4), s));
    EXPECT_FALSE(isSimilarFace(a, face(2, SurfaceKind::Cylinder, {0, 0, 1}, 5.6), s));
    FaceRecord boss = face(2, SurfaceKind::Cylinder, {0, 0, 1}, 5.0);
    boss.facesInward = false;
    EXPECT_FALSE(isSimilarFace(a, boss, s));
    // A cone of half a degree counts as a cylinder of its radius; at 2 degrees it no longer does.
    EXPECT_TRUE(isSimilarFace(a, face(2, SurfaceKind::Cone, {0, 0, 1}, 5.0, 0.5), s));
    EXPECT_FALSE(isSimilarFace(a, face(2, SurfaceKind::Cone, {0, 0, 1}, 5.0, 2.0), s));
}

TEST(FaceSetGrowth, CurvedSelectionTakesTheRestOfItsSurface)
{
    const Pocket p;
    // Face 2 shares the cylinder of face 1 and is taken. The cone 5 touches 2 at the same radius
    // but is another surface.
    EXPECT_EQ(expandSimilarCurved(p.records, p.neighbours, {1}, 0.1), (FaceIds{1, 2}));
    // Flat faces do not grow: 8 lies beside 3 and is level with it, yet stays out.
    EXPECT_EQ(expandSimilarCurved(p.records, p.neighbours, {6, 3}, 0.1), (FaceIds{3, 6}));
}

TEST(FaceSetHeights, RangeCoversTheWholeSurfaceAlongTheToolAxis)
{
    FacePatches parts;
    parts.patch(cylinderPatch(5.0, 0.0, kPatchPi, 0.0, 10.0), 16, 2, true);
    parts.patch(cylinderPatch(5.0, kPatchPi, 2 * kPatchPi, 0.0, 10.0), 16, 2, true);
    std::vector<FaceRecord> records;
    FaceNeighbours neighbours;
    ASSERT_TRUE(buildFaceRecordsFromMesh(parts.mesh, 0, records, neighbours));
    // The growth from face 1 to face 2 below relies on this link.
    ASSERT_EQ(neighbours[0], (FaceIds{2}));

    const FaceSetZRange up = zRange(parts.mesh, records, neighbours, {1}, glm::mat4(1.0f), 0.1);
    ASSERT_TRUE(up.found);
    EXPECT_EQ(up.faceIds, (FaceIds{1, 2}));
    EXPECT_NEAR(up.zMin, 0.0, 1e-6);
    EXPECT_NEAR(up.zMax, 10.0, 1e-6);

    // Along a tool axis that is the model's y, the wall spans its diameter.
    const glm::mat4 turn = glm::rotate(glm::mat4(1.0f), float(kPatchPi / 2), glm::vec3(1, 0, 0));
    // Face 1 alone covers y from 0 to 5, so a span of 10 also shows that the other half was
    // measured.
    const FaceSetZRange side = zRange(parts.mesh, records, neighbours, {1}, turn, 0.1);
    ASSERT_TRUE(side.found);
    EXPECT_NEAR(side.zMax - side.zMin, 10.0, 1e-4);

    // Only the first half's triangles left: the second has none to measure.
    MeshData half = parts.mesh;
    // Both patches have the same number of triangles, so half the index list ends exactly where
    // face 2 begins.
    half.indices.resize(half.indices.size() / 2);
    const FaceSetZRange none = zRange(half, records, {}, {2}, glm::mat4(1.0f), 0.1);
    EXPECT_FALSE(none.found);
    EXPECT_TRUE(none.faceIds.empty());
}

TEST(FaceSetHeights, HoleFloorsNearTheHeight)
{
    const Pocket p;
    const FaceMatchSettings s;
    // Face 3 touches the wall and 8 is reached through 3. At 0.1 the height of 8 is 0.05 off and
    // accepted; at 0.2 it is 0.15 off and no floor is left.
    EXPECT_EQ(holeFloorFaces(p.records, p.neighbours, {1, 2}, 0.1, s), (FaceIds{3, 8}));
    EXPECT_TRUE(holeFloorFaces(p.records, p.neighbours, {1, 2}, 0.2, s).empty());
    // Floors are found through neighbours, so without adjacency there are none at any height.
    EXPECT_TRUE(holeFloorFaces(p.records, {}, {1, 2}, 0.0, s).empty());
}
