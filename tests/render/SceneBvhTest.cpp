#include "SceneFixture.h"

#include <render/primitives/CubeGeometry.h>
#include <render/primitives/Geometry.h>
#include <render/primitives/MeshPhongMaterial.h>
#include <render/scene/SceneBvh.h>

#include <compute/bvh/Bvh.h>

#include <support/LogCapture.h>

#include <glm/gtc/matrix_transform.hpp>

namespace {

using simulation::BVHImp::BVH;

// Height of the first surface below (x, y) seen from z = 100, in the BVH's frame.
float surfaceBelow(const BVH &bvh, float x, float y)
{
    float d = -1.0f;
    if (!bvh.raycastBvhNearest(x, y, 100.0f, 0.0f, 0.0f, -1.0f, &d))
        return -1000.0f;
    return 100.0f - d;
}

TEST_F(SceneTest, MeshBvhOfAnEmptyListIsNull)
{
    EXPECT_EQ(buildMeshBvh(*scene, {}), nullptr);
}

TEST_F(SceneTest, MeshBvhWithoutACurrentNodeIsNullWithALogLine)
{
    Scene bare;
    Mesh cube(new CubeGeometry({0, 0, 0}, {1, 1, 1}), new MeshPhongMaterial, MeshKind::Ordinary);
    fenrik::test::LogCapture log;
    EXPECT_EQ(buildMeshBvh(bare, {&cube}), nullptr);
    EXPECT_EQ(log.warnings().size(), 1) << log.text().toStdString();
}

// Two boxes under a coordinate node that is itself moved and turned: the BVH holds their
// triangles in the node's frame, in list order, wherever the node and the meshes stand.
TEST_F(SceneTest, MeshBvhLivesInTheFrameOfTheCurrentNode)
{
    // The node's frame: turned 90 degrees about z and lifted by 7.
    node()->localMatrix = glm::rotate(glm::translate(glm::mat4(1.0f), {3.0f, 0.0f, 7.0f}),
                                      glm::radians(90.0f), glm::vec3(0, 0, 1));
    auto *low = new CountedMesh("low");
    low->setGeometry(new CubeGeometry({0, 0, 0}, {10, 10, 2}));
    node()->add(low);
    auto *high = new CountedMesh("high");
    high->setGeometry(new CubeGeometry({0, 0, 0}, {2, 2, 2}));
    high->localMatrix = glm::translate(glm::mat4(1.0f), {20.0f, 0.0f, 5.0f});
    node()->add(high);
    // A line geometry adds no triangles.
    auto *lines = new CountedMesh("lines");
    lines->setGeometry(new CubeGeometry({0, 0, 0}, {50, 50, 50}));
    lines->geometry->drawMode = 1;
    node()->add(lines);

    const std::shared_ptr<BVH> bvh = buildMeshBvh(*scene, {low, lines, high});
    ASSERT_NE(bvh, nullptr);
    const std::size_t lowTriangles = low->geometry->unindexedPositions().size() / 3;
    EXPECT_EQ(bvh->triangleCount(), lowTriangles + high->geometry->unindexedPositions().size() / 3);
    // In the node's frame the meshes stand where their local matrices put them.
    EXPECT_NEAR(surfaceBelow(*bvh, 5.0f, 5.0f), 2.0f, 1e-4f);
    EXPECT_NEAR(surfaceBelow(*bvh, 21.0f, 1.0f), 7.0f, 1e-4f);
    EXPECT_EQ(surfaceBelow(*bvh, 40.0f, 40.0f), -1000.0f) << "the line mesh left nothing";
    // Within the rounding of the turn there and back.
    for (int a = 0; a < 3; ++a) {
        EXPECT_NEAR(bvh->boundsMin()[a], 0.0f, 1e-5f);
        EXPECT_NEAR(bvh->boundsExtent()[a], glm::vec3(22.0f, 10.0f, 7.0f)[a], 1e-5f);
    }
    // Hits report list-order triangle numbers: the high box's triangles come after the low's.
    simulation::BVHImp::BvhRay ray({21.0f, 1.0f, 100.0f}, {0.0f, 0.0f, -1.0f});
    ASSERT_TRUE(bvh->intersectBvh(ray));
    EXPECT_GE(ray.hit.primitive, lowTriangles);
}

} // namespace
