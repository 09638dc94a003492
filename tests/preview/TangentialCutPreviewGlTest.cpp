// The knife's preview of a drawing's outlines on Mesa under Xvfb: the preview uploads in the view's
// context and draws its cuts in blue along the outline, through the outline mesh's own matrix.
#include "DrawnOutlines.h"
#include "GlFixture.h"
#include "LineMeshes.h"

#include <cam/TangentialCutGenerator.h>
#include <platform/Job.h>
#include <preview/CamShapes.h>
#include <preview/ToolpathMesh.h>
#include <render/core/Camera.h>
#include <render/primitives/GCodeGeometry.h>
#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

namespace {

using namespace toolpath;
using namespace preview;
using KnifePreviewGl = GlTest;

// The closed outlines of the first installed drawing that has some, at most 40.
std::vector<pipelinetest::Ring> drawnOutlines()
{
    for (const char *drawing : pipelinetest::kDrawings) {
        std::vector<pipelinetest::Ring> rings = pipelinetest::drawingOutlines(drawing);
        if (rings.size() > 40)
            rings.resize(40);
        if (!rings.empty())
            return rings;
    }
    return {};
}

TEST_F(KnifePreviewGl, DrawnOutlinesAreCutInBlueAlongThemselves)
{
    const std::vector<pipelinetest::Ring> rings = drawnOutlines();
    if (rings.empty())
        GTEST_SKIP() << "librecad-data is not installed";
    Scene scene;
    scene.addAxisNode({0, 0, 0}, {0, 1, 0}, {0, 0, 1}, "");
    ASSERT_NE(scene.currentAxisNode(), nullptr);

    // The outlines as drawn; their mesh matrices bring the drawing into a 100 mm box about the
    // origin.
    glm::dvec2 lo(1e300), hi(-1e300);
    for (const pipelinetest::Ring &ring : rings)
        for (const glm::dvec2 &p : ring) {
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
    const glm::dvec2 centre = (lo + hi) * 0.5;
    const float scale = float(100.0 / std::max(hi.x - lo.x, hi.y - lo.y));
    const glm::mat4 placed =
        glm::translate(glm::scale(glm::mat4(1.0f), glm::vec3(scale, scale, 1.0f)),
                       glm::vec3(-centre.x, -centre.y, 0.0));
    std::vector<Mesh *> lines;
    for (const pipelinetest::Ring &ring : rings) {
        std::vector<glm::vec2> outline;
        for (const glm::dvec2 &p : ring)
            outline.emplace_back(p);
        Mesh *line = test::addLineMesh(scene, outline);
        line->setMatrix(placed, false);
        line->updateMatrixWorld();
        lines.push_back(line);
    }

    PathGenParams request;
    request.startZ = 2.0f;
    request.endDepth = 0.5f;
    request.toolRadius = 0.0f;
    InlineJobContext job;
    const cam::OperationResult made = cam::generateTangentialCut(
        preview::tangentialCutInputOf(lines, request, preview::workFrameOf(scene)), job);
    ASSERT_EQ(made.code, kTangentialCutDone);
    Mesh *mesh = scene.findMeshRecursive(preview::placeToolpathMesh(scene, made.passes.at(0).front()));
    ASSERT_NE(mesh, nullptr);
    ASSERT_TRUE(mesh->geometry->bindVertexArray());
    EXPECT_NE(mesh->geometry->vao, 0u);
    mesh->updateMatrixWorld();
    const auto *geometry = dynamic_cast<const GCodeGeometry *>(mesh->geometry);
    ASSERT_NE(geometry, nullptr);
    ASSERT_NE(geometry->sourceToolpath, nullptr);

    clear();
    // 2 pixels per unit about the origin.
    Camera camera(kWidth, kHeight, false, glm::vec3(0, 0, 100), glm::vec3(0), glm::vec3(0, 1, 0));
    mesh->draw(&camera, false, 0);
    save("tangential_knife_preview.png");

    const auto blueNear = [&](glm::vec3 world) {
        const glm::vec4 clip =
            camera.projectionMatrix() * camera.viewMatrix() * glm::vec4(world, 1.0f);
        const int x = int((clip.x / clip.w + 1.0f) * 0.5f * kWidth);
        const int y = int((1.0f - clip.y / clip.w) * 0.5f * kHeight);
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                const int px = x + dx, py = y + dy;
                if (px < 0 || py < 0 || px >= kWidth || py >= kHeight)
                    continue;
                const QColor c = pixel(px, py);
                if (c.blue() > 150 && c.red() < 100 && c.green() < 100)
                    return true;
            }
        return false;
    };
    // The middle of every long cut of the preview, where no other line crosses, is blue.
    const toolpath::Toolpath &path = *geometry->sourceToolpath;
    std::size_t checked = 0, blue = 0;
    for (std::size_t i = 0; i + 1 < path.size(); i += 2) {
        const glm::vec3 a = path.positions[i], b = path.positions[i + 1];
        if (path.kinds[i + 1] != MoveKind::Cut || a.z != b.z || glm::distance(a, b) < 8.0f)
            continue;
        ++checked;
        blue += blueNear((a + b) * 0.5f) ? 1 : 0;
    }
    ASSERT_GT(checked, 0u);
    EXPECT_GE(double(blue), 0.9 * double(checked));
    // The preview lies on the outline: nothing is drawn far outside its box.
    EXPECT_EQ(pixel(2, 2), QColor(0, 0, 0));
    EXPECT_EQ(pixel(kWidth - 3, kHeight - 3), QColor(0, 0, 0));
}

} // namespace
