// The selection relief preview of an installed sample part drawn on Mesa under Xvfb: its
// vertices are the generator's pass points, and the passes show grey where the part lies.
#include "GlFixture.h"
#include "ReliefScene.h"

#include <preview/SelectionHeightMapPreviewBuilder.h>
#include <render/core/Camera.h>
#include <render/primitives/GCodeGeometry.h>
#include <toolpath/heightmap/FBVH.h>

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace relieftest {
namespace {

using glm::vec3;

// The scene is declared before the builder that points to it, so it is constructed first and
// outlives the builder.
class SelectionReliefPreviewGl : public GlTest
{
protected:
    Scene scene;
    preview::SelectionHeightMapPreviewBuilder builder{&scene};
};

TEST_F(SelectionReliefPreviewGl, SelectedHeadPreviewIsItsPassPointsAndDrawsGrey)
{
    // A tenth of its size about the origin, its top at z 0.
    const std::vector<vec3> soup = tenthSizeHead(vec3(0.0f, 115.5f, 0.0f));
    // The sample part is optional on a machine. Without it the test is skipped, not failed.
    if (soup.empty())
        GTEST_SKIP() << "occt-misc head.stl is not installed";
    AxisNodeMesh *node = addCurrentAxisNode(scene);
    ASSERT_NE(node, nullptr);
    Mesh *head = soupModel(soup);
    node->add(head);
    head->updateMatrixWorld();
    scene.selection = {head};

    toolpath::PathGenParams q = ballRequest(0.75f, 2.0f);
    q.bounding = 0;
    // With finishing on, the toolpath has as many points as the pass list, with no point doubled
    // by a rapid and its plunge, so the two can be compared index by index.
    q.finishing = true;
    std::int32_t status = 1;
    const std::vector<std::string> ids = builder.build(q, &status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(ids.size(), 1u);
    Mesh *preview = scene.findMeshRecursive(ids.front());
    ASSERT_NE(preview, nullptr);

    const std::vector<glm::vec4> passes = builder.heightMapGenerator()->passList();
    ASSERT_GT(passes.size(), 100u);
    std::vector<vec3> expected, colours;
    std::vector<std::int32_t> flags;
    // The expected vertices are made from the generator's pass list, independently of the mesh in
    // the scene.
    preview::SelectionHeightMapPreviewBuilder::passMeshVertices(passes, expected, colours, flags);
    EXPECT_EQ(preview->geometry->position.values, expected);
    const auto *g = dynamic_cast<const GCodeGeometry *>(preview->geometry);
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->sourceToolpath->positions.size(), passes.size());
    for (std::size_t i = 0; i < passes.size(); ++i)
        ASSERT_EQ(g->sourceToolpath->positions[i], vec3(passes[i])) << i;

    ASSERT_TRUE(preview->geometry->bindVertexArray());
    preview->updateMatrixWorld();
    clear();
    // The camera looks straight down at the origin, where the head was centred, with y upwards in
    // the picture.
    Camera camera(kWidth, kHeight, false, vec3(0, 0, 28), vec3(0), vec3(0, 1, 0));
    preview->draw(&camera, false, 0);
    save("selection_relief_head_preview.png");
    int grey = 0;
    int coloured = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const QColor c = pixel(x, y);
            // The spread between the strongest and weakest channel separates grey from colour. A
            // pixel of (135, 135, 135) has spread 0 and counts as grey, while pure blue has 255
            // and counts as coloured. The black background fails the brightness test, and spreads
            // from 12 to 60 count as neither.
            const int spread =
                std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()});
            if (c.red() > 100 && spread < 12)
                ++grey;
            else if (spread > 60)
                ++coloured;
        }
    EXPECT_GT(grey, 500) << "the passes are not drawn";
    EXPECT_EQ(coloured, 0) << "a pass drawn in a colour";
    // A pixel near the corner must still be background, which shows that the grey counted above
    // does not come from a filled picture.
    EXPECT_EQ(pixel(2, 2), QColor(0, 0, 0)) << "something drawn away from the part";
}

} // namespace
} // namespace relieftest
