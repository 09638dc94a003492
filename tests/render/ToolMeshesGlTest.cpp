#include "GlFixture.h"

#include <gcode/reader/CNC.h>
#include <render/core/ShaderProgram.h>
#include <render/dexel/ToolMeshes.h>

#include <glm/gtc/matrix_transform.hpp>

#include <memory>

namespace {

// Pixels near the colour of the lit cutter (yellow: red and green well above blue).
int cutterPixels(const QImage &image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            n += c.red() > 120 && c.green() > 90 && c.blue() < 90;
        }
    return n;
}

class ToolMeshesGl : public GlTest
{
};

TEST_F(ToolMeshesGl, ThePosedToolIsDrawnAndReleasedWithItsMap)
{
    gcode::CNC cnc;
    gcode::CncTool tool;
    tool.number = 2;
    tool.type = "flat end";
    tool.diameter = 6.0f;
    tool.fluteLength = 10.0f;
    tool.buildToolProfile();
    cnc.tools = {tool};
    ToolMeshMap meshes = buildToolMeshSets(cnc, false, {});
    ASSERT_EQ(meshes.size(), 1u);
    ASSERT_NE(meshes.at(2).cuttingTool.vertexBuffer, 0u);
    EXPECT_EQ(meshes.at(2).stopCollar.vertexBuffer, 0u);

    std::unique_ptr<ShaderProgram> program(createToolProgram());
    const glm::mat4 view = glm::lookAt(glm::vec3(0, -80, 15), glm::vec3(0, 0, 15), glm::vec3(0, 0, 1));
    const glm::mat4 projection = glm::perspective(0.7853982f, 1.0f, 0.1f, 1000.0f);
    ToolPose pose;
    pose.toolNumber = 2;

    clear();
    drawToolPose(meshes, pose, *program, view, projection);
    const int drawn = cutterPixels(image());
    EXPECT_GT(drawn, 500);
    save("tool-mesh.png");

    // Pose on the other tool number, or hidden: nothing.
    for (const ToolPose &other : {ToolPose{true, {}, 0, 7}, ToolPose{false, {}, 0, 2}}) {
        clear();
        drawToolPose(meshes, other, *program, view, projection);
        EXPECT_EQ(cutterPixels(image()), 0);
    }

    // Turned by A = 90 the tool lies along +Y, away from the camera: it covers fewer pixels.
    pose.aAngle = 90;
    clear();
    drawToolPose(meshes, pose, *program, view, projection);
    EXPECT_LT(cutterPixels(image()), drawn / 2);

    releaseToolMeshes(meshes);
    EXPECT_TRUE(meshes.empty());
}

} // namespace
