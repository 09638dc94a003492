// The relief preview of an installed sample part drawn on Mesa under Xvfb: its vertices are the
// generator's pass points, and the cutting moves show blue where the part lies.
#include "GlFixture.h"
#include "ReliefScene.h"

#include <render/core/Camera.h>
#include <render/primitives/GCodeGeometry.h>
#include <toolpath/heightmap/FBVH.h>

#include <algorithm>
#include <limits>

namespace relieftest {
namespace {

using glm::vec3;

class ReliefPreviewGl : public GlTest
{
protected:
    Scene scene;
    preview::HeightMapPreviewBuilder builder{&scene};
};

TEST_F(ReliefPreviewGl, HeadReliefPreviewIsItsPassPointsAndDraws)
{
    // A tenth of its size about the origin, its top at z 0.
    const std::vector<vec3> soup = tenthSizeHead(vec3(0.0f, 115.5f, 0.0f));
    if (soup.empty())
        GTEST_SKIP() << "occt-misc head.stl is not installed";
    AxisNodeMesh *node = addCurrentAxisNode(scene);
    ASSERT_NE(node, nullptr);
    Mesh *head = soupModel(soup);
    node->add(head);
    head->updateMatrixWorld();
    builder.setTargetMeshes({head});

    toolpath::PathGenParams q = ballRequest(0.75f, 2.0f);
    q.bounding = 0;
    q.finishing = true;
    std::int32_t status = 1;
    const preview::MeshNameMap map = builder.build(q, &status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(map.size(), 1u);
    ASSERT_EQ(map.at(0).size(), 1u);
    Mesh *preview = scene.findMeshRecursive(map.at(0).front());
    ASSERT_NE(preview, nullptr);

    // The drawn vertices are the pass list of the one tool, segment by segment.
    const std::vector<glm::vec4> passes = builder.heightMapGenerator()->passList();
    ASSERT_GT(passes.size(), 100u);
    std::vector<vec3> expected, colours;
    std::vector<std::int32_t> flags;
    preview::HeightMapPreviewBuilder::passMeshVertices(passes, expected, colours, flags);
    EXPECT_EQ(preview->geometry->position.values, expected);
    const auto *g = dynamic_cast<const GCodeGeometry *>(preview->geometry);
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->sourceToolpath->positions.size(), passes.size());
    for (std::size_t i = 0; i < passes.size(); ++i)
        ASSERT_EQ(g->sourceToolpath->positions[i], vec3(passes[i])) << i;

    ASSERT_TRUE(preview->geometry->bindVertexArray());
    preview->updateMatrixWorld();
    clear();
    // Seen from above, the part's 21.6 x 36.2 mm filling most of the picture.
    Camera camera(kWidth, kHeight, false, vec3(0, 0, 28), vec3(0), vec3(0, 1, 0));
    preview->draw(&camera, false, 0);
    save("relief_head_preview.png");
    int blue = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const QColor c = pixel(x, y);
            if (c.blue() > 150 && c.red() < 80 && c.green() < 80)
                ++blue;
        }
    EXPECT_GT(blue, 500) << "the cutting moves are not drawn";
    EXPECT_EQ(pixel(2, 2), QColor(0, 0, 0)) << "something drawn away from the part";
}

} // namespace
} // namespace relieftest
