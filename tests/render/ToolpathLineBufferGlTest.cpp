/*
 * Draws toolpath lines into an image and counts pixels by colour, red for rapids and blue for
 * cuts. The flow is build, clear, draw up to a vertex count, read back, release. The second half
 * rebuilds the buffer with points behind the camera, which must leave no pixels.
 */
#include "GlFixture.h"

#include <gcode/reader/CNC.h>
#include <render/dexel/ToolpathLineBuffer.h>

#include <glm/gtc/matrix_transform.hpp>

namespace {

gcode::CncRunMove move(const char *command, glm::vec3 p)
{
    gcode::CncRunMove m;
    m.move.command = gcode::motionOfWord(command).value();
    m.move.position = {p.x, p.y, p.z};
    m.run.toolNumber = 1;
    m.run.toolpathNumber = 1;
    return m;
}

// The gap between the thresholds leaves blended edge pixels uncounted.
int countColour(const QImage &image, bool red)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            n += red ? (c.red() > 200 && c.blue() < 60) : (c.blue() > 200 && c.red() < 60);
        }
    return n;
}

class ToolpathLinesGl : public GlTest
{
};

TEST_F(ToolpathLinesGl, TheLinesAreDrawnUpToTheGivenVertexAndNeverThroughTheEye)
{
    // Perspective from z = 50 toward the origin: a rapid across the view, then a cut.
    gcode::CNC cnc;
    // Three moves give two segments, so four vertices; the first move only supplies a start point.
    cnc.appendMoves({move("G0", {-20, 0, 0}), move("G0", {20, 0, 0}), move("G1", {20, 20, 0})});
    ToolpathLineBuffer buffer = buildToolpathLines(cnc, {}, {}, {});
    ASSERT_EQ(buffer.vertexCount, 4);
    ASSERT_NE(buffer.vertexArray, 0u);
    const glm::mat4 view = glm::lookAt(glm::vec3(0, 0, 50), glm::vec3(0), glm::vec3(0, 1, 0));
    const glm::mat4 projection = glm::perspective(0.7853982f, 1.0f, 0.1f, 1000.0f);

    clear();
    // The limit counts vertices, so 2 draws the rapid alone.
    drawToolpathLines(buffer, 2, view, projection);
    EXPECT_GT(countColour(image(), true), 50);
    EXPECT_EQ(countColour(image(), false), 0) << "only the first segment";
    clear();
    drawToolpathLines(buffer, 4, view, projection);
    EXPECT_GT(countColour(image(), false), 30);
    save("toolpath-lines.png");
    releaseToolpathLines(buffer);

    // Both ends behind the camera: nothing.
    cnc.moves.clear();
    // The runs are cleared along with the moves so that the new program does not keep run data of
    // the old one.
    cnc.runs.clear();
    // The eye is at z = 50 looking down, so z = 80 is behind it.
    cnc.appendMoves({move("G0", {-20, 5, 80}), move("G0", {20, 5, 80})});
    buffer = buildToolpathLines(cnc, {}, {}, {});
    clear();
    drawToolpathLines(buffer, buffer.vertexCount, view, projection);
    EXPECT_EQ(countColour(image(), true), 0);
    releaseToolpathLines(buffer);
}

} // namespace
