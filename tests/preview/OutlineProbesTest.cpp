// Outlines moved along their vertex normals: to a distance at a height, and outwards until the
// part surface has dropped to a height.

#include <preview/internal/OutlineProbes.h>

#include <render/primitives/AxisGeometry.h>
#include <render/primitives/Mesh.h>
#include <render/primitives/MeshBasicMaterial.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>

#include <toolpath/heightmap/FBVH.h>

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr float kDiagonal = 0.70710678f;

const std::vector<glm::dvec2> kProbeSquare{{0, 0}, {10, 0}, {10, 10}, {0, 10}};

TEST(OutlineProbes, OffsetMovesEveryVertexAlongItsNormalAtTheHeightOfTheNodeFrame)
{
    Scene scene;
    const std::string node = scene.addAxisNode({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, "");
    scene.setCurrentAxisNode(node);
    AxisNodeMesh *axis = scene.currentAxisNode();
    ASSERT_NE(axis, nullptr);
    axis->setMatrix(glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, 7)), true);
    axis->updateMatrixWorld();

    const std::vector<glm::vec4> out = preview::offsetOutlineAtHeight(scene, kProbeSquare, false, 2, 1);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_NEAR(out[0].x, -kDiagonal, 1e-5);
    EXPECT_NEAR(out[0].y, -kDiagonal, 1e-5);
    EXPECT_NEAR(out[0].z, 9.0f, 1e-5) << "height 2 in a frame lifted by 7";
    EXPECT_EQ(out[0].w, 0.0f);
    EXPECT_NEAR(out[2].x, 10 + kDiagonal, 1e-5);
    EXPECT_NEAR(out[2].y, 10 + kDiagonal, 1e-5);

    const std::vector<glm::vec4> in = preview::offsetOutlineAtHeight(scene, kProbeSquare, true, 2, 1);
    ASSERT_EQ(in.size(), 4u);
    EXPECT_NEAR(in[0].x, kDiagonal, 1e-5);
    EXPECT_NEAR(in[0].y, kDiagonal, 1e-5);

    EXPECT_TRUE(preview::offsetOutlineAtHeight(scene, {{0, 0}, {1, 0}}, false, 2, 1).empty());
}

class SurfaceProbe : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A plateau at z 5 over [0, 10] x [0, 10]; nothing around it.
        generator.loadTriangles({fbvh::BvhTriangle({0, 0, 5}, {10, 0, 5}, {10, 10, 5}),
                                 fbvh::BvhTriangle({0, 0, 5}, {10, 10, 5}, {0, 10, 5})});

        // The closed square [2, 8] x [2, 8] as segment pairs.
        const std::vector<glm::vec3> corners{{2, 2, 0}, {8, 2, 0}, {8, 8, 0}, {2, 8, 0}};
        std::vector<glm::vec3> segments;
        for (std::size_t i = 0; i < corners.size(); ++i) {
            segments.push_back(corners[i]);
            segments.push_back(corners[(i + 1) % corners.size()]);
        }
        outline = std::make_unique<Mesh>(new AxisGeometry(segments, glm::vec3(1.0f)),
                                         new MeshBasicMaterial(glm::vec3(1.0f)), MeshKind::Shape);
    }

    Scene scene;
    std::unique_ptr<Mesh> outline;
    fbvh::FBVH generator;
};

TEST_F(SurfaceProbe, RaisesOnlyWhereThePartLiesBelow)
{
    const std::vector<glm::vec4> raised =
        preview::raiseToPartSurface(generator, {{5, 5, -999, 0}, {20, 5, -999, 0}, {5, 5, 9, 0}});
    EXPECT_FLOAT_EQ(raised[0].z, 5.0f);
    EXPECT_FLOAT_EQ(raised[1].z, -999.0f);
    EXPECT_FLOAT_EQ(raised[2].z, 9.0f) << "never lowered";
}

TEST_F(SurfaceProbe, EachVertexStopsAtTheFirstCoarseStepOffThePlateau)
{
    const std::vector<glm::vec4> out =
        preview::probeSurfaceOutline(scene, generator, outline.get(), false, 1.0, 5.0);
    ASSERT_EQ(out.size(), 4u);
    // Steps of 1 along the diagonal from (2, 2): the third leaves the plateau.
    const float off = 2.0f - 3.0f * kDiagonal;
    EXPECT_NEAR(out[0].x, off, 1e-4);
    EXPECT_NEAR(out[0].y, off, 1e-4);
    EXPECT_FLOAT_EQ(out[0].z, 1.0f);
    EXPECT_NEAR(out[2].x, 10.0f - off, 1e-4);
}

TEST_F(SurfaceProbe, VerticesThatNeverLeaveOrStartLowEnoughAsTheyShould)
{
    // A walk that never leaves the plateau gives no point for any vertex.
    EXPECT_TRUE(preview::probeSurfaceOutline(scene, generator, outline.get(), false, 1.0, 1.0)
                    .empty());
    // A surface already at or below the height at the vertex: the vertex itself, at the height.
    const std::vector<glm::vec4> low =
        preview::probeSurfaceOutline(scene, generator, outline.get(), false, 6.0, 5.0);
    ASSERT_EQ(low.size(), 4u);
    EXPECT_NEAR(low[0].x, 2.0f, 1e-5);
    EXPECT_NEAR(low[0].y, 2.0f, 1e-5);
    EXPECT_FLOAT_EQ(low[0].z, 6.0f);
    EXPECT_TRUE(preview::probeSurfaceOutline(scene, generator, nullptr, false, 1.0, 5.0).empty());
    EXPECT_TRUE(
        preview::probeSurfaceOutline(scene, generator, outline.get(), false, 1.0, 0.0).empty());
}

} // namespace
