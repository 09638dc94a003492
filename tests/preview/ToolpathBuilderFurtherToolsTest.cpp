// Further tools of a pocket clear what the tools before them left, in the current coordinate
// node's frame, whatever plane that node lies in.
#include "LineMeshes.h"

#include <preview/ToolpathBuilder.h>

#include <render/primitives/Mesh.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <string>
#include <vector>

using namespace toolpath;

namespace preview {
namespace {

struct NodeCase
{
    const char *name;
    glm::vec3 origin;
    glm::vec3 yAxis;
    glm::vec3 zAxis;
};

// The outline lies in the node's XY plane: under the node, in its own coordinates.
Mesh *addOutlineUnderNode(Scene &scene, const std::vector<glm::vec2> &outline)
{
    Mesh *mesh = scene.attachToAxisNode(test::makeLineMesh(outline, 0.0f).release());
    if (mesh)
        mesh->updateMatrixWorld();
    return mesh;
}

TEST(PocketFurtherTools, ClearWhatTheFirstLeftInEveryNodePlane)
{
    const std::vector<NodeCase> nodes = {
        {"the world's frame", {0, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {"a shifted origin", {12, -7, 3}, {0, 1, 0}, {0, 0, 1}},
        {"turned about z", {0, 0, 0}, {-1, 0, 0}, {0, 0, 1}},
        {"a side face", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
        {"a tilted face",
         {5, 5, 5},
         glm::normalize(glm::vec3(0, 1, 1)),
         glm::normalize(glm::vec3(0, -1, 1))},
    };
    for (const bool supportAware : {false, true}) {
        for (const NodeCase &node : nodes) {
            SCOPED_TRACE(std::string(node.name) + (supportAware ? ", support route" : ""));
            Scene scene;
            ASSERT_TRUE(scene.setCurrentAxisNode(
                scene.addAxisNode(node.origin, node.yAxis, node.zAxis, std::string())));
            // Two apart pockets, one round an island: the rings of the wide tool leave their
            // corners, several regions at once, to the narrow one.
            Mesh *left = addOutlineUnderNode(scene, test::rectOutline(0, 0, 40, 30));
            Mesh *island = addOutlineUnderNode(scene, test::rectOutline(15, 10, 25, 20));
            Mesh *right = addOutlineUnderNode(scene, test::rectOutline(60, 0, 100, 30));
            ASSERT_NE(left, nullptr);
            ASSERT_NE(island, nullptr);
            ASSERT_NE(right, nullptr);

            ToolpathBuilder builder(&scene);
            builder.setInputMeshes({left, island, right});
            PathGenParams first = test::flatEndRequest(Offset, 3.0f);
            first.toolNumber = 1;
            PathGenParams second = test::flatEndRequest(Offset, 0.5f);
            second.toolNumber = 2;
            builder.setLayerParams({second});
            std::int32_t result = 99;
            const MeshNameMap names =
                builder.generateForWorkArea(first, result, supportAware, false);
            EXPECT_EQ(result, 0);
            // Both tools made previews.
            EXPECT_EQ(names.size(), 2u);
            EXPECT_EQ(test::previewsInScene(scene, names), [&] {
                std::size_t n = 0;
                for (const auto &entry : names)
                    n += entry.second.size();
                return n;
            }());
        }
    }
}

} // namespace
} // namespace preview
