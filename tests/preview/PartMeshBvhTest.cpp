// The height-map generator's part built from scene meshes: in the work frame, and never kept
// once the part is gone.

#include <preview/internal/PartMeshBvh.h>

#include <render/primitives/CubeGeometry.h>
#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/primitives/MeshPhongMaterial.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>

#include <toolpath/heightmap/FBVH.h>

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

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

namespace {

// A model mesh (kind 1 unless given) of the positions and index list, held by the scene.
Mesh *addTriangleMesh(Scene &scene, std::vector<glm::vec3> positions,
                      std::vector<std::uint32_t> indices, int kind = MeshKind::Ordinary)
{
    auto *geometry = new Geometry;
    geometry->position.setData(std::move(positions));
    geometry->indices.setData(std::move(indices));
    auto *mesh = new Mesh(geometry, new MeshPhongMaterial, kind);
    mesh->kind = kind;
    scene.add(mesh);
    return mesh;
}

const std::vector<glm::vec3> kModelSquare{{0, 0, 1}, {10, 0, 1}, {10, 10, 1}, {0, 10, 1}};

TEST(PartTriangles, OnlyModelTrianglesWithValidIndicesEnterInTheWorkFrame)
{
    Scene scene;
    const std::string node = scene.addAxisNode({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, "");
    scene.setCurrentAxisNode(node);
    AxisNodeMesh *axis = scene.currentAxisNode();
    ASSERT_NE(axis, nullptr);
    axis->setMatrix(glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, 7)), true);
    axis->updateMatrixWorld();

    Mesh *model = addTriangleMesh(scene, kModelSquare, {0, 1, 2, 0, 2, 3});
    Mesh *line = addTriangleMesh(scene, kModelSquare, {0, 1, 2}, MeshKind::Shape);
    Mesh *unindexed = addTriangleMesh(scene, kModelSquare, {});
    // Seven entries: the seventh is no triangle. An index past the positions (an imported
    // mesh may hold any) drops its triangle alone.
    Mesh *ragged = addTriangleMesh(scene, kModelSquare, {0, 1, 2, 0, 2, 3, 1});
    Mesh *broken = addTriangleMesh(scene, kModelSquare, {0, 1, 2, 0, 2, 40});

    fbvh::FBVH generator;
    EXPECT_EQ(preview::setPartTriangles(generator, scene, {model, line, unindexed}), 2u);
    ASSERT_EQ(generator.triangles.size(), 2u);
    // Work frame: the node lifts the world by 7.
    EXPECT_EQ(generator.triangles[0].vertex0(), glm::vec3(0, 0, -6));
    EXPECT_EQ(generator.triangles[0].vertex1(), glm::vec3(10, 0, -6));
    EXPECT_EQ(generator.triangles[1].vertex2(), glm::vec3(0, 10, -6));
    EXPECT_EQ(generator.triangleBvh().nodeCount, 1u) << "two triangles fit one leaf";
    EXPECT_EQ(generator.triangleBvh().nodes[0].primitiveCount, 2u);

    // A second call replaces the list.
    EXPECT_EQ(preview::setPartTriangles(generator, scene, {ragged, broken}), 3u);
    EXPECT_EQ(generator.triangles.size(), 3u);
    // No meshes: nothing changes.
    EXPECT_EQ(preview::setPartTriangles(generator, scene, {}), 3u);
}

TEST(PartTriangles, OneMeshAlsoGivesItsOutlineFromAboveAsTheBoundary)
{
    Scene scene;
    Mesh *model = addTriangleMesh(scene, kModelSquare, {0, 1, 2, 0, 2, 3});
    fbvh::FBVH generator;
    EXPECT_EQ(preview::setPartTrianglesFromMesh(generator, scene, nullptr), 0u);
    EXPECT_TRUE(generator.boundaryContour.points.empty());

    EXPECT_EQ(preview::setPartTrianglesFromMesh(generator, scene, model), 2u);
    const FlaggedContour &outline = generator.boundaryContour;
    EXPECT_TRUE(outline.closed);
    ASSERT_EQ(outline.points.size(), 5u);
    double area = 0.0;
    for (std::size_t i = 0; i + 1 < outline.points.size(); ++i)
        area += outline.points[i].x * outline.points[i + 1].y -
                outline.points[i + 1].x * outline.points[i].y;
    EXPECT_NEAR(std::fabs(area) / 2.0, 100.0, 1e-9);

    // A mesh seen edge-on from above has triangles but no outline: the boundary stays.
    Mesh *wall = addTriangleMesh(scene, {{0, 0, 0}, {5, 0, 0}, {5, 0, 5}}, {0, 1, 2});
    EXPECT_EQ(preview::setPartTrianglesFromMesh(generator, scene, wall), 1u);
    EXPECT_EQ(generator.boundaryContour.points.size(), 5u);
}

} // namespace
