// Section and preview meshes of the area slicer: outlines and regions as line meshes.

#include "SlicerScene.h"

#include <render/primitives/Material.h>
#include <render/primitives/MeshBasicMaterial.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace areaslicer {

using glm::dvec2;
using glm::vec3;

TEST(SectionLineList, PairsEveryPointWithTheNext)
{
    EXPECT_TRUE(sectionLineList({}, 1.0f).empty());
    EXPECT_EQ(sectionLineList({{0, 0}, {1, 0}, {1, 1}}, 2.0f),
              (std::vector<vec3>{{0, 0, 2}, {1, 0, 2}, {1, 0, 2}, {1, 1, 2}, {1, 1, 2}, {0, 0, 2}}));
    // A ring that repeats its first point closes with one zero-length segment.
    const std::vector<vec3> closed = sectionLineList({{0, 0}, {1, 0}, {1, 1}, {0, 0}}, 0.0f);
    ASSERT_EQ(closed.size(), 8u);
    EXPECT_EQ(closed[6], closed[7]);
}

TEST_F(AreaSlicerTest, RegionMeshesDrawTheFirstOutlineOrEvery)
{
    // Two separate plates, 0.005 high: a flat region.
    Mesh *target = addModel(soupMesh(joined({rectangle(0, 0, 4, 4, 1), rectangle(0, 0, 4, 4, 1.005f),
                                             rectangle(10, 0, 12, 2, 1)}),
                                     {}, MeshKind::Ordinary));
    std::vector<FlaggedContour> contours;
    AreaSlicer::MeshList first = slicer.regionMeshes({target}, contours, target);
    ASSERT_EQ(first.size(), 1u);
    const Mesh &outline = *first[0];
    EXPECT_EQ(outline.name, "tempmesh");
    EXPECT_EQ(outline.kind, MeshKind::Shape);
    EXPECT_TRUE(outline.isClosedPolyline());
    EXPECT_EQ(outline.parent, nullptr) << "the caller owns the section meshes";
    EXPECT_NEAR(lineMeshArea(outline), 16.0, 1e-2);
    EXPECT_EQ(outline.geometry->position.values.front().z, 1.0f);
    EXPECT_EQ(outline.geometry->color.values.front(), vec3(1, 0, 0));
    EXPECT_EQ(outline.material->color, vec3(1, 1, 1));
    // Drawn in the coordinate node's frame, 5 up.
    EXPECT_EQ(outline.worldMatrix[3], glm::vec4(0, 0, 5, 1));
    EXPECT_EQ(slicer.regionBottom(), 1.0f);
    EXPECT_TRUE(slicer.isFlatRegion());
    EXPECT_TRUE(contours.empty());

    EXPECT_EQ(slicer.outlineMeshesOnly({target}, contours, target).size(), 2u);

    // 0.02 high is no longer flat.
    Mesh *taller = addModel(soupMesh(joined({rectangle(0, 0, 4, 4, 1), rectangle(0, 0, 4, 4, 1.02f)}),
                                     {}, MeshKind::Ordinary));
    slicer.regionMeshes({}, contours, taller);
    EXPECT_FALSE(slicer.isFlatRegion());

    // No outline: nothing drawn, the caller's list untouched, the bottom written.
    std::unique_ptr<Mesh> empty(new Mesh("group"));
    contours.push_back(FlaggedContour({{0, 0}, {1, 0}}));
    EXPECT_TRUE(slicer.regionMeshes({taller}, contours, empty.get()).empty());
    EXPECT_EQ(contours.size(), 1u);
    EXPECT_EQ(slicer.regionBottom(), 1.0f) << "an empty box's bottom";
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
            blocks.push_back(addModel(soupMesh(joined({rectangle(x, x, x + 1, x + 1, 0),
                                                       rectangle(x, x, x + 1, x + 1, 1)}),
                                               {}, MeshKind::Ordinary)));
    }

    Mesh *plate = nullptr;
    std::vector<Mesh *> blocks;
};

TEST_F(SectionRegions, RegionsInsideTheOutlineAreDrawnTheOthersHandedBack)
{
    std::vector<FlaggedContour> contours{FlaggedContour({{50, 50}, {51, 50}})};
    const AreaSlicer::MeshList meshes = slicer.regionMeshesInsideOutline(blocks, contours, plate);
    ASSERT_EQ(meshes.size(), 2u);
    EXPECT_EQ(meshes[0]->material->color, vec3(0, 1, 0)) << "outline green";
    EXPECT_EQ(meshes[1]->material->color, vec3(1, 0, 0)) << "region red";
    EXPECT_EQ(meshes[1]->geometry->color.values.front(), vec3(0, 1, 1));
    EXPECT_NEAR(lineMeshArea(*meshes[1]), 1.0, 1e-2);
    // What the caller held stays; the touching block and the one in the notch follow it.
    ASSERT_EQ(contours.size(), 3u);
    EXPECT_EQ(contours[0].points.front(), dvec2(50, 50));
    EXPECT_EQ(slicer.regionTop(), 0.0f);

    // Only outlines: every region goes back, those outside the outline first.
    std::vector<FlaggedContour> all;
    const AreaSlicer::MeshList outlines = slicer.outlineMeshesOnly(blocks, all, plate);
    ASSERT_EQ(outlines.size(), 1u);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all.back().bounds.min.x, 1.0f);
}

TEST_F(SectionRegions, GroupRegionsMustLieInsideEveryOutline)
{
    // With a second, disjoint plate no region lies inside both outlines.
    Mesh *other = addModel(soupMesh(rectangle(20, 0, 25, 5, 0), {}, MeshKind::Ordinary));
    std::vector<FlaggedContour> contours;
    const AreaSlicer::MeshList meshes =
        slicer.groupRegionMeshes(blocks, contours, {plate, other});
    EXPECT_EQ(meshes.size(), 2u) << "the two outlines only";
    EXPECT_EQ(contours.size(), 3u);

    // One plate: the inner outline meshes draw every block inside its box.
    const AreaSlicer::MeshList inner = slicer.innerOutlineMeshes(blocks, plate);
    EXPECT_EQ(inner.size(), 4u);
}

TEST_F(AreaSlicerTest, ContourPreviewsAreMagentaAndPlacedAsTheWorkAreaKeepsThem)
{
    Mesh *plate = addModel(soupMesh(joined({rectangle(0, 0, 4, 2, 2), rectangle(0, 0, 4, 2, 1)}),
                                    {}, MeshKind::Ordinary));
    Mesh *block = addModel(soupMesh(joined({rectangle(1, 0.5f, 2, 1.5f, 1), rectangle(1, 0.5f, 2, 1.5f, 3)}),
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

    // The face contour joins consecutive bottom corners only: three segments.
    std::unique_ptr<Mesh> face = slicer.faceContourMesh(plate);
    ASSERT_NE(face, nullptr);
    const std::vector<vec3> &v = face->geometry->position.values;
    ASSERT_EQ(v.size(), 6u);
    EXPECT_EQ(v.front(), vec3(0, 0, 1));
    EXPECT_EQ(v.back(), vec3(0, 2, 1));
    EXPECT_TRUE(face->pickable);
    EXPECT_EQ(face->material->color, magenta);
}

TEST_F(AreaSlicerTest, PolylineMeshNeedsTwoPoints)
{
    const std::size_t before = node->children.size();
    EXPECT_EQ(addPolylineMesh(&scene, {{{0, 0}}, {{1, 1}}}, vec3(1, 0, 0), "lines", 2.0f), nullptr);
    EXPECT_EQ(addPolylineMesh(nullptr, {{{0, 0}, {1, 0}}}, vec3(1, 0, 0), "lines", 2.0f), nullptr);
    EXPECT_EQ(node->children.size(), before);
    Mesh *mesh = addPolylineMesh(&scene, {{{0, 0}, {1, 0}}, {{5, 5}}}, vec3(1, 0, 0), "lines", 2.0f);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->parent, node);
    EXPECT_EQ(mesh->name, "lines");
    EXPECT_EQ(mesh->geometry->position.values,
              (std::vector<vec3>{{0, 0, 2}, {1, 0, 2}, {1, 0, 2}, {0, 0, 2}}));
}

} // namespace areaslicer
