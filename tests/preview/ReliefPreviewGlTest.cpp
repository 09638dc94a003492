// The relief of an installed sample part drawn on Mesa under Xvfb as the program shows a job's
// toolpath: its vertices are the job's pass points, and the cutting moves show blue where the
// part lies.
#include "GlFixture.h"
#include "ReliefScene.h"

#include <platform/Job.h>
#include <preview/ReliefSnapshot.h>

#include <render/core/Camera.h>
#include <preview/ToolpathMesh.h>
#include <render/primitives/GCodeGeometry.h>
#include <render/primitives/Mesh.h>

#include <algorithm>
#include <limits>

namespace relieftest {
namespace {

using glm::vec3;

class ReliefPreviewGl : public GlTest
{
protected:
    Scene scene;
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

    toolpath::PathGenParams q = ballRequest(0.75f, 2.0f);
    q.bounding = 0;
    q.finishing = true;
    InlineJobContext job;
    const cam::OperationResult made =
        cam::generateRelief3D(preview::relief3DInputOf(scene, {head}, q, {}), job);
    ASSERT_EQ(made.code, 0);
    ASSERT_EQ(made.passes.size(), 1u);
    ASSERT_EQ(made.passes.at(0).size(), 1u);
    const std::shared_ptr<const toolpath::Toolpath> path = made.passes.at(0).front();
    ASSERT_GT(path->size(), 100u);
    std::unique_ptr<Mesh> owned = preview::makeToolpathMesh(path);
    Mesh *preview = owned.get();

    // The drawn vertices are the job's pass points, one per move, and the export's value.
    EXPECT_EQ(preview->geometry->position.values, path->positions);
    const auto *g = dynamic_cast<const GCodeGeometry *>(preview->geometry);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->sourceToolpath, path);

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
