// The height-map generator's part built from scene meshes: in the work frame, and never kept
// once the part is gone.

#include <preview/PartMeshBvh.h>

#include <render/primitives/CubeGeometry.h>
#include <render/primitives/MeshPhongMaterial.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>

#include <toolpath/heightmap/FBVH.h>

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <memory>

namespace {

// A 10 x 10 x 2 box in a work frame lifted by 7: the ball dropped on it rests on its top, z 2
// in the work frame; an empty or null part afterwards leaves the heights alone.
TEST(PartMeshBvh, DropsRestOnSceneMeshesInTheWorkFrameUntilThePartIsGone)
{
    Scene scene;
    const std::string node = scene.addAxisNode({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, "");
    scene.setCurrentAxisNode(node);
    AxisNodeMesh *axis = scene.currentAxisNode();
    ASSERT_NE(axis, nullptr);
    axis->setMatrix(glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, 7)), true);
    axis->updateMatrixWorld();
    auto *box = new Mesh(new CubeGeometry({0, 0, 0}, {10, 10, 2}), new MeshPhongMaterial,
                         MeshKind::Ordinary);
    axis->add(box);
    axis->updateMatrixWorld();

    fbvh::FBVH generator;
    generator.cellSize = 0.1f;
    generator.bottomZ = -30.0f;
    generator.buildKnifeMap(2.0f, 2.0f, 0.0f, 0.0f, fbvh::BallEnd, 0.0f, 0.0f);
    const std::vector<std::vector<glm::vec3>> points{{{5, 5, 50}, {30, 30, 50}}};

    preview::setPartMesh(generator, scene, {box});
    ASSERT_TRUE(generator.bvh);
    auto dropped = generator.dropOntoPart(points);
    EXPECT_NEAR(dropped[0][0].z, 2.0f, 1e-4f);
    EXPECT_EQ(dropped[0][1].z, -30.0f) << "nothing under the tool: the bottom";

    generator.setPartMeshes({box});
    preview::setPartMesh(generator, scene, {});
    EXPECT_FALSE(generator.bvh);
    EXPECT_EQ(generator.dropOntoPart(points), points);

    preview::buildBvhFromPartMeshes(generator, scene);
    ASSERT_TRUE(generator.bvh);
    preview::setSinglePartMesh(generator, scene, nullptr);
    EXPECT_FALSE(generator.bvh);
    preview::buildBvhFromResidualMeshes(generator, scene); // none listed
    EXPECT_FALSE(generator.bvh);
}

} // namespace
