// The diagnostics' preview polyline drawn on Mesa under Xvfb: its geometry uploads in the
// view's context and draws in the two greys at the points' world place, though it hangs under
// a shifted coordinate node.
#include "GlFixture.h"

#include <preview/HeightMapDiagnostics.h>

#include <render/core/Camera.h>
#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>

#include <glm/gtc/matrix_transform.hpp>

namespace {

using DiagnosticsPolylineGl = GlTest;

TEST_F(DiagnosticsPolylineGl, DrawsBothGreysWhereThePointsAre)
{
    Scene scene;
    const std::string node = scene.addAxisNode({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, "");
    scene.setCurrentAxisNode(node);
    AxisNodeMesh *axis = scene.currentAxisNode();
    ASSERT_NE(axis, nullptr);
    axis->setMatrix(glm::translate(glm::mat4(1.0f), glm::vec3(12, -9, 3)), true);
    axis->updateMatrixWorld();

    std::vector<std::string> ids;
    // Along y 20 from a plain point (light grey), then down x 40 from a break point (dark).
    Mesh *mesh = preview::addPolylinePreviewMesh(
        scene, {{-40, 20, 0, 0}, {40, 20, 0, 1}, {40, -20, 0, 0}}, ids);
    ASSERT_NE(mesh, nullptr);
    ASSERT_TRUE(mesh->geometry->bindVertexArray());
    EXPECT_NE(mesh->geometry->vao, 0u);
    mesh->updateMatrixWorld();

    clear();
    // 2 pixels per unit about the origin.
    Camera camera(kWidth, kHeight, false, glm::vec3(0, 0, 100), glm::vec3(0), glm::vec3(0, 1, 0));
    mesh->draw(&camera, false, 0);
    save("diagnostics_polyline.png");
    const auto drawnNear = [&](int x, int y, bool alongX) {
        for (int d = -2; d <= 2; ++d) {
            const QColor c = alongX ? pixel(x, y + d) : pixel(x + d, y);
            if (colorDistance(c, QColor(0, 0, 0)) > 60)
                return c;
        }
        return QColor(0, 0, 0);
    };
    EXPECT_EQ(drawnNear(128, 128 - 40, true), QColor(220, 220, 220));
    EXPECT_EQ(drawnNear(128 + 80, 128, false), QColor(135, 135, 135));
    EXPECT_EQ(pixel(128, 128), QColor(0, 0, 0)) << "nothing drawn away from the segments";
}

} // namespace
