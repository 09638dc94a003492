// The 3D pocket's section rings (cam::PocketSections) of outlines and regions on a copy of
// headless scenes, and the contour previews the area slicer hangs into the scene.

#include "SlicerScene.h"

#include <render/primitives/Material.h>
#include <render/primitives/MeshBasicMaterial.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace areaslicer {

using glm::dvec2;
using glm::vec3;

TEST(SectionLinePositions, PairsEveryPointWithTheNext)
{
    EXPECT_TRUE(cam::sectionLinePositions({}, 1.0f).empty());
    EXPECT_EQ(
        cam::sectionLinePositions({{0, 0}, {1, 0}, {1, 1}}, 2.0f),
        (std::vector<vec3>{{0, 0, 2}, {1, 0, 2}, {1, 0, 2}, {1, 1, 2}, {1, 1, 2}, {0, 0, 2}}));
    // A ring that repeats its first point closes with one zero-length segment.
    const std::vector<vec3> closed =
        cam::sectionLinePositions({{0, 0}, {1, 0}, {1, 1}, {0, 0}}, 0.0f);
    ASSERT_EQ(closed.size(), 8u);
    EXPECT_EQ(closed[6], closed[7]);
}

TEST_F(AreaSlicerTest, RegionRingsDrawTheFirstOutlineOrEvery)
{
    // Two separate plates, 0.005 high: a flat region.
    Mesh *target =
        addModel(soupMesh(joined({rectangle(0, 0, 4, 4, 1), rectangle(0, 0, 4, 4, 1.005f),
                                  rectangle(10, 0, 12, 2, 1)}),
                          {}, MeshKind::Ordinary));
    Mesh *taller = addModel(soupMesh(
        joined({rectangle(0, 0, 4, 4, 1), rectangle(0, 0, 4, 4, 1.02f)}), {}, MeshKind::Ordinary));
    std::unique_ptr<Mesh> empty(new Mesh("group"));
    Taken t = take(scene, {target, taller, empty.get()});
    cam::PocketSections sections(t.scene);
    std::vector<FlaggedContour> contours;
    const std::vector<cam::SectionRing> first = sections.regionRings({t.at[0]}, contours, t.at[0]);
    ASSERT_EQ(first.size(), 1u);
    const cam::SectionRing &outline = first[0];
    EXPECT_TRUE(outline.closed());
    EXPECT_NEAR(ringArea(outline.positions), 16.0, 1e-2);
    // In the work frame, where the plate's bottom lies at 1.
    EXPECT_EQ(outline.positions.front().z, 1.0f);
    EXPECT_EQ(sections.regionBottom, 1.0f);
    EXPECT_TRUE(sections.flatRegion);
    EXPECT_TRUE(contours.empty());

    EXPECT_EQ(sections.outlineRingsOnly({t.at[0]}, contours, t.at[0]).size(), 2u);

    // 0.02 high is no longer flat.
    sections.regionRings({}, contours, t.at[1]);
    EXPECT_FALSE(sections.flatRegion);

    // No outline: nothing drawn, the caller's list untouched, the bottom written.
    contours.assign(1, FlaggedContour({{0, 0}, {1, 0}}));
    EXPECT_TRUE(sections.regionRings({t.at[1]}, contours, t.at[2]).empty());
    EXPECT_EQ(contours.size(), 1u);
    EXPECT_EQ(sections.regionBottom, 1.0f) << "an empty box's bottom";
}

// An L-shaped plate of 9 x 9 with its notch at (3..9, 3..9) and three blocks: one inside the
// bar, one touching the notch corner, one in the notch.
class SectionRegions : public AreaSlicerTest
{
protected:
    void SetUp() override
    {
        AreaSlicerTest::SetUp();
        plate = addModel(soupMesh(joined({rectangle(0, 0, 9, 3, 0), rectangle(0, 3, 3, 9, 0)}), {},
                                  MeshKind::Ordinary));
        for (float x : {1.0f, 3.0f, 6.0f})
            blocks.push_back(addModel(soupMesh(
                joined({rectangle(x, x, x + 1, x + 1, 0), rectangle(x, x, x + 1, x + 1, 1)}), {},
                MeshKind::Ordinary)));
    }

    Mesh *plate = nullptr;
    std::vector<Mesh *> blocks;
};

TEST_F(SectionRegions, RegionsInsideTheOutlineAreDrawnTheOthersHandedBack)
{
    Taken t = take(scene, {plate, blocks[0], blocks[1], blocks[2]});
    const cam::MeshIndices blockIndices(t.at.begin() + 1, t.at.end());
    cam::PocketSections sections(t.scene);
    std::vector<FlaggedContour> contours{FlaggedContour({{50, 50}, {51, 50}})};
    const std::vector<cam::SectionRing> rings =
        sections.regionRingsInsideOutline(blockIndices, contours, t.at[0]);
    // The outline, and the block inside the bar.
    ASSERT_EQ(rings.size(), 2u);
    EXPECT_NEAR(std::fabs(ringArea(rings[0].positions)), 45.0, 1e-2);
    EXPECT_NEAR(std::fabs(ringArea(rings[1].positions)), 1.0, 1e-2);
    // What the caller held stays; the touching block and the one in the notch follow it.
    ASSERT_EQ(contours.size(), 3u);
    EXPECT_EQ(contours[0].points.front(), dvec2(50, 50));
    EXPECT_EQ(sections.regionTop, 0.0f);

    // Only outlines: every region goes back, those outside the outline first.
    std::vector<FlaggedContour> all;
    const std::vector<cam::SectionRing> outlines =
        sections.outlineRingsOnly(blockIndices, all, t.at[0]);
    ASSERT_EQ(outlines.size(), 1u);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all.back().bounds.min.x, 1.0f);
}

TEST_F(SectionRegions, GroupInnerOutlinesMustLieInsideEveryOutline)
{
    // With a second, disjoint plate no block lies inside both outlines.
    Mesh *other = addModel(soupMesh(rectangle(20, 0, 25, 5, 0), {}, MeshKind::Ordinary));
    Taken t = take(scene, {plate, other, blocks[0], blocks[1], blocks[2]});
    const cam::MeshIndices blockIndices(t.at.begin() + 2, t.at.end());
    cam::PocketSections sections(t.scene);
    std::vector<FlaggedContour> contours;
    EXPECT_EQ(sections.groupInnerOutlineRings(blockIndices, contours, {t.at[0], t.at[1]}).size(),
              2u)
        << "the two outlines only";

    // One plate: the outline and the block inside the bar.
    contours.clear();
    EXPECT_EQ(sections.groupInnerOutlineRings(blockIndices, contours, {t.at[0]}).size(), 2u);
}

TEST_F(AreaSlicerTest, ContourPreviewsAreMagentaAndPlacedAsTheWorkAreaKeepsThem)
{
    Mesh *plate = addModel(soupMesh(joined({rectangle(0, 0, 4, 2, 2), rectangle(0, 0, 4, 2, 1)}),
                                    {}, MeshKind::Ordinary));
    Mesh *block =
        addModel(soupMesh(joined({rectangle(1, 0.5f, 2, 1.5f, 1), rectangle(1, 0.5f, 2, 1.5f, 3)}),
                          {}, MeshKind::Ordinary));
    const std::size_t childrenBefore = node->children.size();
    AreaSlicer::PreviewMeshes previews = slicer.previewContours({plate, block}, plate);
    ASSERT_EQ(previews.attached.size(), 1u);
    EXPECT_EQ(previews.attached[0]->parent, node);
    EXPECT_EQ(node->children.size(), childrenBefore + 1);
    EXPECT_EQ(previews.attached[0]->name, "tempMeshFaceContour_" + previews.attached[0]->id);
    const vec3 magenta(1.0f, 0.0f, 217.0f / 255.0f);
    EXPECT_EQ(previews.attached[0]->material->color, magenta);
    ASSERT_EQ(previews.inner.size(), 1u) << "the block inside, not in the scene";
    EXPECT_EQ(previews.inner[0]->parent, nullptr);
}

} // namespace areaslicer
