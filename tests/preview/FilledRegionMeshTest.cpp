/*
 * Checks how nested contours become filled meshes: areas inside an odd number of contours are
 * drawn, those inside an even number stay open. Each test passes contours to makeFilledRegionMesh
 * and inspects the returned group, whose children each carry one region. The fixture compares the
 * number of live meshes before and after each test.
 */
#include <preview/internal/FilledRegionMesh.h>
#include <toolpath/path/FilledRegions.h>

#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/primitives/MeshBasicMaterial.h>

#include <gtest/gtest.h>

namespace {

using FillContour = std::vector<glm::vec3>;

FillContour fillSquare(float x0, float y0, float x1, float y1)
{
    return {{x0, y0, 2.0f}, {x1, y0, 2.0f}, {x1, y1, 2.0f}, {x0, y1, 2.0f}};
}

class FilledRegionMesh : public testing::Test
{
protected:
    void SetUp() override { meshesBefore = Mesh::liveCount(); }
    // The group is a local of the test body, so it is destroyed before this runs; a child that
    // outlived it would raise the count.
    void TearDown() override { EXPECT_EQ(Mesh::liveCount(), meshesBefore) << "meshes leaked"; }

    int meshesBefore = 0;
};

TEST_F(FilledRegionMesh, SquareGivesOneTranslucentChild)
{
    const std::unique_ptr<Mesh> group =
        preview::makeFilledRegionMesh({fillSquare(0, 0, 10, 10)}, 4, 2);
    EXPECT_EQ(group->name, "filled_region");
    EXPECT_EQ(group->kind, 256);
    EXPECT_EQ(group->geometry, nullptr);
    ASSERT_EQ(group->children.size(), 1u);

    const Mesh *child = group->children[0];
    EXPECT_EQ(child->kind, 256);
    EXPECT_FALSE(child->pickable);
    ASSERT_NE(child->geometry, nullptr);
    const Geometry &g = *child->geometry;
    EXPECT_EQ(g.drawMode, kDrawTriangles);
    EXPECT_EQ(g.position.values.size(), 4u);
    EXPECT_EQ(g.indices.values.size(), 6u);
    EXPECT_EQ(g.normal.values, std::vector<glm::vec3>(4, glm::vec3(0, 0, 1)));
    EXPECT_EQ(g.uv.values.size(), 4u);
    // The contour lies at z 2, yet the fill is expected flat at z 0.
    for (const glm::vec3 &p : g.position.values)
        EXPECT_EQ(p.z, 0.0f);

    const auto *material = dynamic_cast<const MeshBasicMaterial *>(child->material);
    ASSERT_NE(material, nullptr);
    EXPECT_FLOAT_EQ(material->alpha, 0.45f);
    EXPECT_EQ(material->role, 2);
    EXPECT_EQ(material->color, toolpath::kFilledRegionOddColour);
    EXPECT_EQ(material->baseColor, toolpath::kFilledRegionOddColour);
}

TEST_F(FilledRegionMesh, RingInsideOneContourIsOdd)
{
    // The outer ring's centre lies inside both contours, the ring itself inside one.
    const std::unique_ptr<Mesh> group =
        preview::makeFilledRegionMesh({fillSquare(0, 0, 10, 10), fillSquare(3, 3, 7, 7)}, 4, 2);
    ASSERT_EQ(group->children.size(), 1u);
    const Mesh *child = group->children[0];
    // Four outer and four inner corners: the hole's edge belongs to the same child, and the centre
    // gets no child of its own.
    EXPECT_EQ(child->geometry->position.values.size(), 8u);
    const auto *material = dynamic_cast<const MeshBasicMaterial *>(child->material);
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->role, 2);
    EXPECT_EQ(material->color, toolpath::kFilledRegionOddColour);
}

TEST_F(FilledRegionMesh, NestedSquaresGiveARingAndAnIsland)
{
    const std::unique_ptr<Mesh> group = preview::makeFilledRegionMesh(
        {fillSquare(0, 0, 10, 10), fillSquare(2, 2, 8, 8), fillSquare(4, 4, 6, 6)}, 4, 2);
    // From outside in, the depths are 1, 2 and 3: the outer ring is filled (8 vertices), the next
    // ring is left open, and the innermost square is filled (4 vertices).
    ASSERT_EQ(group->children.size(), 2u);
    EXPECT_EQ(group->children[0]->geometry->position.values.size(), 8u);
    EXPECT_EQ(group->children[1]->geometry->position.values.size(), 4u);
}

TEST_F(FilledRegionMesh, ShortContoursGiveAnEmptyGroup)
{
    // Two points enclose no area, so the contour is dropped, but the caller still gets a named
    // group and not null.
    const std::unique_ptr<Mesh> group =
        preview::makeFilledRegionMesh({{{0, 0, 0}, {4, 4, 0}}}, 4, 2);
    EXPECT_EQ(group->name, "filled_region");
    EXPECT_TRUE(group->children.empty());
}

} // namespace
