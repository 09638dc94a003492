/*
 * Checks how dexel results become scene meshes, along two paths. One runs a program through the
 * rebuilder and turns its result into a tinted mesh; the other turns a column volume into boxes
 * under the scene's current node. Both also cover the cases that must yield no mesh, and the
 * second counts live meshes to show that none outlives its scene.
 */
#include <preview/internal/DexelVolumeScene.h>
#include <preview/internal/DexelVoxelMesh.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>
#include <simulation/dexel/CompressedVolume.h>
#include <render/primitives/Geometry.h>
#include <render/primitives/Material.h>
#include <render/primitives/Mesh.h>
#include <simulation/dexel/DexelVoxelRebuilder.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(DexelVoxelMesh, TheFinalStockBecomesATintedSceneMesh)
{
    DexelVoxelRebuilder builder;
    // Before a run the builder holds no result, so there is no mesh to make.
    EXPECT_EQ(makeDexelVoxelMesh(builder), nullptr);

    // The single rapid stays above the stock, so the block is left uncut.
    const std::string program = ";@FNK|STOCK|id=cuboid|length=20|width=10|height=5\n"
                                "G0 X0 Y0 Z10\n";
    FinalResultOptions options;
    options.cellSize = 0.5f;
    DexelVoxelResult result;
    ASSERT_TRUE(builder.runFinalResultFromText(program, result, options));
    const std::unique_ptr<Mesh> mesh(makeDexelVoxelMesh(builder));
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->name, "DexelVoxelMesh");
    ASSERT_NE(mesh->geometry, nullptr);
    EXPECT_EQ(mesh->geometry->indexCount(), 3 * result.mesh.triangles.size());
    ASSERT_NE(mesh->material, nullptr);
    const float w = float(mesh->colorBlend);
    // The starting colour is read from a throwaway Phong mesh, so the check follows that default.
    // The blend is linear: a weight of 0 would keep the fresh colour and 1 would give the full
    // tint.
    const glm::vec3 fresh =
        std::unique_ptr<Mesh>(
            Mesh::createPhongMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2}, {}, {}))
            ->material->color;
    EXPECT_FLOAT_EQ(mesh->material->color.r, fresh.r * (1 - w) + 0.72f * w);
    EXPECT_FLOAT_EQ(mesh->material->color.b, fresh.b * (1 - w) + 0.74f * w);
    EXPECT_EQ(mesh->material->baseColor, mesh->material->color);
}

TEST(DexelVolumeScene, ColumnBoxesHangUnderTheCurrentNode)
{
    // Taken before the scene exists and compared after the inner block has destroyed it, so meshes
    // added along the way must be gone by then.
    const int before = Mesh::liveCount();
    {
        Scene scene;
        DexelNS::CompressedVolume volume(2, 1, 50);
        // No current node: nothing added and nothing left over.
        EXPECT_EQ(addVolumeToScene(scene, volume), nullptr);
        EXPECT_EQ(Mesh::liveCount(), before);

        const std::string node = scene.addAxisNode(glm::vec3(0.0f), glm::vec3(0, 1, 0),
                                                   glm::vec3(0, 0, 1), std::string());
        scene.setCurrentAxisNode(node);
        Mesh *mesh = addVolumeToScene(scene, volume);
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->parent, scene.currentAxisNode());
        // Two 5 mm columns: 12 triangles each.
        ASSERT_NE(mesh->geometry, nullptr);
        // A full box has six sides of two triangles, so two columns give 72 indices.
        EXPECT_EQ(mesh->geometry->indexCount(), 2u * 12u * 3u);

        // Short columns get caps only.
        DexelNS::CompressedVolume flat(2, 1, 8);
        Mesh *caps = addVolumeToScene(scene, flat);
        ASSERT_NE(caps, nullptr);
        // A top and a bottom cap make four triangles per column, 24 indices in all.
        EXPECT_EQ(caps->geometry->indexCount(), 2u * 4u * 3u);

        // Nothing left of the stock: no mesh.
        DexelNS::CompressedVolume cut(2, 1, 8);
        // The columns stay in the volume but hold no material, so this differs from a volume
        // without columns.
        for (DexelNS::DexelColumn &c : cut.columns)
            c.clear();
        EXPECT_EQ(addVolumeToScene(scene, cut), nullptr);
    }
    EXPECT_EQ(Mesh::liveCount(), before);
}

} // namespace
