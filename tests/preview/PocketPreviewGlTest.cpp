// The multi-tool pocket preview drawn on Mesa under Xvfb: the previews of both tools upload in
// the view's context and draw at their pass points, while the island, which no tool enters,
// stays empty. The picture is saved beside the program.
#include "GlFixture.h"

#include "LineMeshes.h"

#include <preview/MultiToolPocketPreviewBuilder.h>
#include <render/core/Camera.h>
#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/scene/Scene.h>

#include <glm/geometric.hpp>

#include <algorithm>

namespace {

using namespace toolpath;
using namespace preview;
using PocketPreviewGl = GlTest;

TEST_F(PocketPreviewGl, BothToolsAreDrawnAtTheirPassPoints)
{
    Scene scene;
    scene.selection = {test::addLineMesh(scene, test::rectOutline(0, 0, 40, 30)),
                       test::addLineMesh(scene, test::rectOutline(15, 10, 25, 20))};
    MultiToolPocketPreviewBuilder builder(&scene);
    PocketOperationRecord op;
    op.toolType = 1;
    op.radius = 3.0f;
    op.stepOver = 2.4;
    op.endDepth = 2.0f;
    op.singleRing = false;
    PocketOperationRecord second = op;
    second.radius = 0.5f;
    second.stepOver = 0.5;
    builder.setOperation(op, {ToolPassRecord(second)});
    ASSERT_EQ(builder.build(op), 0);

    clear();
    // The pocket's centre seen from above.
    Camera camera(kWidth, kHeight, false, glm::vec3(20, 15, 100), glm::vec3(20, 15, 0),
                  glm::vec3(0, 1, 0));
    std::vector<Mesh *> drawn;
    for (const std::string &id : builder.previewMeshNames()) {
        Mesh *mesh = scene.findMeshRecursive(id);
        ASSERT_NE(mesh, nullptr);
        ASSERT_TRUE(mesh->geometry->bindVertexArray());
        mesh->updateMatrixWorld();
        mesh->draw(&camera, false, 0);
        drawn.push_back(mesh);
    }
    ASSERT_GE(drawn.size(), 2u);
    save("pocket_preview.png");

    // The pixel of a world point on the XY plane, y counted from the top.
    const auto lit = [&](const glm::vec3 &p) {
        const glm::vec4 clip =
            camera.projectionMatrix() * camera.viewMatrix() * glm::vec4(p.x, p.y, 0.0f, 1.0f);
        const int x = static_cast<int>((clip.x / clip.w + 1.0f) * 0.5f * kWidth);
        const int y = static_cast<int>((1.0f - clip.y / clip.w) * 0.5f * kHeight);
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (colorDistance(pixel(x + dx, y + dy), QColor(0, 0, 0)) > 60)
                    return true;
        return false;
    };
    // Every tool's preview shows at its own vertices, sampled along each mesh.
    for (Mesh *mesh : drawn) {
        const std::vector<glm::vec3> &v = mesh->geometry->position.values;
        ASSERT_FALSE(v.empty());
        std::size_t shown = 0, sampled = 0;
        for (std::size_t k = 0; k < v.size(); k += std::max<std::size_t>(1, v.size() / 40)) {
            ++sampled;
            shown += lit(v[k]) ? 1 : 0;
        }
        EXPECT_EQ(shown, sampled) << mesh->id;
    }
    // Inside the island only the links between rings pass (rapids, drawn straight): every
    // point of it away from the drawn segments stays dark.
    const auto nearSegment = [&](const glm::vec2 &p) {
        for (Mesh *mesh : drawn) {
            const std::vector<glm::vec3> &v = mesh->geometry->position.values;
            for (std::size_t k = 0; k + 1 < v.size(); k += 2) {
                const glm::vec2 a(v[k]), b(v[k + 1]);
                const glm::vec2 ab = b - a;
                const float len2 = glm::dot(ab, ab);
                const float t = len2 > 0 ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0;
                if (glm::length(p - (a + t * ab)) < 1.5f)
                    return true;
            }
        }
        return false;
    };
    std::size_t empty = 0;
    for (float x = 15.5f; x < 25.0f; x += 1.0f)
        for (float y = 10.5f; y < 20.0f; y += 1.0f) {
            if (nearSegment({x, y}))
                continue;
            ++empty;
            EXPECT_FALSE(lit({x, y, 0})) << x << ", " << y;
        }
    EXPECT_GT(empty, 20u) << "the island is left alone";
}

} // namespace
