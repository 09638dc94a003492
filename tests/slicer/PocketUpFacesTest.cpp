// The 3D pocket's up-facing face detection (cam::PocketSections) on a copy of headless scenes:
// which faces of a face mesh and which other meshes rise above a region's bottom, inside it or
// across its border.

#include "SlicerScene.h"

#include <platform/Job.h>

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

namespace areaslicer {

using glm::dvec2;

// The four vertical sides of the box x0..x1, y0..y1 from z0 to z1.
std::vector<glm::vec3> walls(float x0, float y0, float x1, float y1, float z0, float z1)
{
    const glm::vec3 c[4] = {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
    std::vector<glm::vec3> out;
    for (int i = 0; i < 4; ++i) {
        const glm::vec3 a = c[i], b = c[(i + 1) % 4];
        const glm::vec3 a0(a.x, a.y, z0), b0(b.x, b.y, z0), a1(a.x, a.y, z1), b1(b.x, b.y, z1);
        out.insert(out.end(), {a0, b0, b1, a0, b1, a1});
    }
    return out;
}

// A floor (face 1, selected) with a boss inside (top face 2, side walls face 3), a ramp that
// reaches across the right border (face 4) and a wall half a degree off vertical across the
// left one (face 5). The region is the floor's box, 3 high.
class UpFacingRegions : public AreaSlicerTest
{
protected:
    void SetUp() override
    {
        AreaSlicerTest::SetUp();
        const float lean = 2.5f * std::tan(0.5f * 3.14159265f / 180.0f);
        target = addModel(soupMesh(joined({rectangle(0, 0, 10, 10, 0),
                                           rectangle(4, 4, 6, 6, 2),
                                           walls(4, 4, 6, 6, 0, 2),
                                           {{9, 0, 0.5f},
                                            {11, 0, 1.5f},
                                            {11, 10, 1.5f},
                                            {9, 0, 0.5f},
                                            {11, 10, 1.5f},
                                            {9, 10, 0.5f}},
                                           {{-1, 0, 0.5f},
                                            {-1, 10, 0.5f},
                                            {-1 + lean, 10, 3},
                                            {-1, 0, 0.5f},
                                            {-1 + lean, 10, 3},
                                            {-1 + lean, 0, 3}}}),
                                   {1, 1, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3, 4, 4, 5, 5},
                                   MeshKind::FaceSelectable));
        target->selectedFaces = {1};
        target->pickedFace = 1;
    }

    const Box3 region = Box3::fromPoints({0, 0, 0}, {10, 10, 3});
    Mesh *target = nullptr;
};

TEST_F(UpFacingRegions, KeepsRaisedFacesInsideAndRampsAcrossTheBorder)
{
    Taken t = take(scene, {target});
    std::vector<FlaggedContour> crossing{FlaggedContour({{0, 0}, {1, 1}})};
    const std::vector<FlaggedContour> inner =
        cam::PocketSections(t.scene).upFacingRegions(t.at, t.at[0], crossing, region, false);

    // The boss top is projected; its walls are up faces too but stand vertical.
    ASSERT_EQ(inner.size(), 1u);
    EXPECT_NEAR(std::fabs(signedRingArea(inner[0].points)), 4.0, 1e-2);
    EXPECT_EQ(inner[0].bounds.min, glm::vec3(4, 4, 0));
    // The ramp crosses; the leaning wall is dropped as vertical within 1 degree.
    ASSERT_EQ(crossing.size(), 1u);
    EXPECT_NEAR(std::fabs(signedRingArea(crossing[0].points)), 20.0, 1e-2);

    EXPECT_EQ(t.scene.meshes[t.at[0]].selectedFaces, std::vector<int>{1});
    EXPECT_EQ(t.scene.meshes[t.at[0]].pickedFace, 1);
}

TEST_F(UpFacingRegions, OtherMeshesJoinInsideOrAcross)
{
    // A block inside the region, a slanted one across its top border (not a plain model, so
    // it may cross), and a flat plate at the region's top, which is ignored.
    Mesh *block = addModel(soupMesh(joined({rectangle(1, 1, 2, 2, 0), rectangle(1, 1, 2, 2, 1)}),
                                    {}, MeshKind::Ordinary));
    Mesh *slab = addModel(
        soupMesh({{2, 9, 0.5f}, {3, 9, 0.5f}, {3, 12, 2}, {2, 9, 0.5f}, {3, 12, 2}, {2, 12, 2}},
                 {7, 7}, MeshKind::FaceSelectable));
    Mesh *lid = addModel(soupMesh(rectangle(-1, -1, 3, 3, 3), {}, MeshKind::Ordinary));
    Taken t = take(scene, {block, slab, lid, target});
    std::vector<FlaggedContour> crossing;
    const std::vector<FlaggedContour> inner =
        cam::PocketSections(t.scene).upFacingRegions(t.at, t.at[3], crossing, region, false);
    ASSERT_EQ(inner.size(), 2u);
    EXPECT_EQ(inner[1].bounds.min, glm::vec3(1, 1, 0));
    ASSERT_EQ(crossing.size(), 2u);
    EXPECT_EQ(crossing[1].bounds.max, glm::vec3(3, 12, 0));
}

TEST_F(UpFacingRegions, OnlyVerticalUpFacesGiveNothingAndRestoreTheSelection)
{
    // Without the boss top only its walls rise inside: nothing to project, and the other
    // meshes are not looked at.
    Mesh *walled = addModel(soupMesh(joined({rectangle(0, 0, 10, 10, 0), walls(4, 4, 6, 6, 0, 2)}),
                                     {1, 1, 3, 3, 3, 3, 3, 3, 3, 3}, MeshKind::FaceSelectable));
    walled->selectedFaces = {1};
    Mesh *block = addModel(soupMesh(joined({rectangle(1, 1, 2, 2, 0), rectangle(1, 1, 2, 2, 1)}),
                                    {}, MeshKind::Ordinary));
    Taken t = take(scene, {block, walled});
    std::vector<FlaggedContour> crossing;
    EXPECT_TRUE(cam::PocketSections(t.scene)
                    .upFacingRegions({t.at[0]}, t.at[1], crossing, region, false)
                    .empty());
    EXPECT_TRUE(crossing.empty());
    EXPECT_EQ(t.scene.meshes[t.at[1]].selectedFaces, std::vector<int>{1});
    EXPECT_EQ(t.scene.meshes[t.at[1]].pickedFace, -1);
}

TEST_F(UpFacingRegions, RestoresTheSelectionWhenStopped)
{
    // Stop lands in the union of the projected faces, while they are selected.
    InlineJobContext job;
    job.cancelRequested = true;
    Taken t = take(scene, {target});
    std::vector<FlaggedContour> crossing;
    EXPECT_THROW(
        cam::PocketSections(t.scene, &job).upFacingRegions(t.at, t.at[0], crossing, region, false),
        JobCancelled);
    EXPECT_EQ(t.scene.meshes[t.at[0]].selectedFaces, std::vector<int>{1});
    EXPECT_EQ(t.scene.meshes[t.at[0]].pickedFace, 1);
}

TEST_F(AreaSlicerTest, UpFacingRegionsOfPlainMeshes)
{
    // No face mesh: the listed meshes alone, by their boxes. The block stands inside, the
    // slab crosses, the region-sized plate is neither.
    const Box3 region = Box3::fromPoints({0, 0, 0}, {10, 10, 3});
    Mesh *block = addModel(soupMesh(joined({rectangle(1, 1, 2, 2, 0), rectangle(1, 1, 2, 2, 1)}),
                                    {}, MeshKind::Ordinary));
    Mesh *slab = addModel(
        soupMesh({{8, 2, 0.5f}, {12, 2, 2}, {12, 4, 2}, {8, 2, 0.5f}, {12, 4, 2}, {8, 4, 0.5f}}, {},
                 MeshKind::Ordinary));
    Mesh *plate = addModel(soupMesh(rectangle(0, 0, 10, 10, 1), {}, MeshKind::Ordinary));
    Taken t = take(scene, {block, slab, plate});
    std::vector<FlaggedContour> crossing;
    const std::vector<FlaggedContour> inner =
        cam::PocketSections(t.scene).upFacingRegions(t.at, cam::kNoMesh, crossing, region, false);
    ASSERT_EQ(inner.size(), 1u);
    EXPECT_NEAR(std::fabs(signedRingArea(inner[0].points)), 1.0, 1e-2);
    ASSERT_EQ(crossing.size(), 1u);
    EXPECT_NEAR(std::fabs(signedRingArea(crossing[0].points)), 8.0, 1e-2);
}

} // namespace areaslicer
