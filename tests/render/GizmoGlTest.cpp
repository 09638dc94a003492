/*
 * Draws the transform gizmo into an offscreen GL target and checks the GL state and the pixels it
 * leaves. Manipulate, called directly or through the controller's update, collects triangles, and
 * Flush draws them and empties the list. The gizmo's state is static and outlives a test, so the
 * fixture resets it before and after each one.
 */
#include "GlFixture.h"

#include <render/core/Camera.h>
#include <render/primitives/CubeGeometry.h>
#include <render/primitives/MatcapMaterial.h>
#include <render/primitives/Mesh.h>
#include <render/primitives/MeshFactory.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>
#include <render/scene/gizmo/GizmoController.h>
#include <render/scene/gizmo/TransformGizmo.h>

#include <QOpenGLExtraFunctions>

#include <glm/gtc/matrix_transform.hpp>

class GizmoGl : public FreshTexturesGlTest
{
protected:
    void SetUp() override
    {
        // A skip in the base class returns from the base SetUp alone, so it has to be asked for
        // here before anything uses GL.
        FreshTexturesGlTest::SetUp();
        if (IsSkipped())
            return;
        TransformGizmo::ResetContext();
        TransformGizmo::InitRenderer();
        TransformGizmo::SetViewportSize(kWidth, kHeight);
    }
    void TearDown() override
    {
        // The renderer's GL objects go first, while the context still exists. The base TearDown
        // releases it afterwards. GoogleTest runs TearDown after a skipped SetUp too, so this can
        // be reached without InitRenderer.
        TransformGizmo::ShutdownRenderer();
        TransformGizmo::ResetContext();
        GlTest::TearDown();
    }

    // Projects a world point to a pixel counted from the top, as pixel() expects. The centre of
    // the view gives (128, 128), and a point at the upper edge has y = 0, hence the minus sign for
    // y.
    glm::ivec2 windowOf(const glm::vec3 &world) const
    {
        const glm::vec4 c = camera.projectionMatrix() * camera.viewMatrix() * glm::vec4(world, 1);
        return {static_cast<int>((c.x / c.w * 0.5f + 0.5f) * kWidth),
                static_cast<int>((0.5f - c.y / c.w * 0.5f) * kHeight)};
    }

    Camera camera{kWidth, kHeight, false, glm::vec3(0, 0, 100), glm::vec3(0), glm::vec3(0, 1, 0)};
};

TEST_F(GizmoGl, FlushRestoresTheStateItChanges)
{
    QOpenGLExtraFunctions &f = gl();
    // Known values to compare with after Flush. The blend function is set although blending is
    // off, because it is state of its own that Flush could leave changed.
    f.glEnable(GL_DEPTH_TEST);
    f.glEnable(GL_CULL_FACE);
    f.glDisable(GL_BLEND);
    f.glBlendFunc(GL_ONE, GL_ZERO);
    f.glDepthMask(GL_FALSE);
    TransformGizmo::Transform t;
    TransformGizmo::Manipulate(camera.viewMatrix(), camera.projectionMatrix(), false, {0, 0},
                               TransformGizmo::Translate | TransformGizmo::Rotate, t, 0, false);
    // Without collected triangles Flush would have nothing to draw, and the checks below would
    // prove nothing.
    ASSERT_GT(TransformGizmo::GetStatus().triangleVertices, 0u);
    TransformGizmo::Flush(camera);
    EXPECT_EQ(TransformGizmo::GetStatus().triangleVertices, 0u);
    EXPECT_TRUE(f.glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(f.glIsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(f.glIsEnabled(GL_BLEND));
    // Starts with the opposite of the expected value, so a query that writes nothing fails the
    // test.
    GLboolean mask = GL_TRUE;
    f.glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
    EXPECT_EQ(mask, GL_FALSE);
    GLint src = 0;
    f.glGetIntegerv(GL_BLEND_SRC_RGB, &src);
    EXPECT_EQ(src, GL_ONE);
    EXPECT_EQ(f.glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    f.glDepthMask(GL_TRUE);
    f.glDisable(GL_CULL_FACE);
}

TEST_F(GizmoGl, SceneWithModelsMarkersGizmoAndSelection)
{
    Scene scene;
    const std::string uuid =
        scene.addAxisNode(glm::vec3(0), glm::vec3(0, 1, 0), glm::vec3(0, 0, 1), std::string());
    scene.setCurrentAxisNode(uuid);
    AxisNodeMesh *node = scene.currentAxisNode();
    Mesh *left = scene.createCubeMesh(glm::vec3(-50, 20, 0), 24, 24, 24);
    Mesh *right = scene.createCylinderMesh(glm::vec3(5, -25, 0), 14, 8, 30, 36, 1);
    node->add(left);
    node->add(right);
    node->add(makeMarkerMesh(glm::vec3(-60, -60, 0), 6.0f));
    node->add(makeMarkerMesh(glm::vec3(60, 60, 0), 6.0f));
    scene.selectMeshes({right}, true);

    GizmoController controller(&scene);
    controller.visible = true;
    // Both bit groups at once: 7 for translating and 56 for rotating make 63.
    controller.setMode(56 | 7);
    controller.setTargets(scene.selection);
    clear(QColor(40, 44, 52));
    // The scene comes first, then update collects the handles for this camera, and Flush draws
    // them over the finished picture.
    scene.draw(&camera);
    controller.update(&camera);
    TransformGizmo::Flush(camera);
    save("scene_gizmo_selection.png");

    // The X arrow of the gizmo lies right of the selected cylinder.
    const float s = (2.0f / camera.projectionMatrix()[1][1]) * 0.2f * 1.5f;
    // Half of the handle length along +X from the target is a point on the arrow's shaft. s is 0.3
    // of the view's world height, which 2 / projection[1][1] gives for an orthographic camera.
    const glm::ivec2 arrow = windowOf(controller.target.position + glm::vec3(0.5f * s, 0, 0));
    const QColor c = pixel(arrow.x, arrow.y);
    // Bounds instead of an exact colour leave room for blending. The background, with a red of 40,
    // would fail.
    EXPECT_GT(c.red(), 150) << c.name().toStdString();
    EXPECT_LT(c.green(), 140) << c.name().toStdString();
}
