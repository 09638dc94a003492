#include "GlFixture.h"

#include <gcode/reader/CNC.h>
#include <gcode/reader/GcodeViewer.h>
#include <render/gcode/GcodeRenderer.h>
#include <render/gcode/internal/GcodeToolMesh.h>
#include <render/gcode/internal/GcodeToolMeshSet.h>
#include <render/gcode/GcodeViewerGl.h>

#include <QOpenGLExtraFunctions>

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <functional>

namespace {

// Looking down -Z at a 100 mm square around the origin: x = -50..50 maps to pixels 0..256
// (the fixture's target size).
glm::mat4 topView()
{
    return glm::lookAt(glm::vec3(0, 0, 100), glm::vec3(0), glm::vec3(0, 1, 0));
}

glm::mat4 topProjection()
{
    return glm::ortho(-50.0f, 50.0f, -50.0f, 50.0f, 0.1f, 1000.0f);
}

int pixelX(float x)
{
    return int(std::lround((x + 50.0f) / 100.0f * 256));
}

int pixelY(float y)
{
    return int(std::lround((50.0f - y) / 100.0f * 256));
}

GcodeVertex vertex(float x, float y, float power, float line, float tool = 1)
{
    GcodeVertex v;
    v.x = x;
    v.y = y;
    v.power = power;
    v.line = line;
    v.tool = tool;
    return v;
}

bool isRapidRed(const QColor &c)
{
    return c.red() > 200 && c.green() < 40 && c.blue() < 40;
}

bool isCutGreen(const QColor &c)
{
    return c.green() > 200 && c.red() < 40 && c.blue() < 40;
}

// A rapid (line 5) from x -40 to -10 and a full-power cut (line 12) from 10 to 40, at y 30.
GcodeLineGeometry twoMoves()
{
    GcodeLineGeometry geometry;
    geometry.vertices = {vertex(-40, 30, 0, 5), vertex(-10, 30, 0, 5), vertex(10, 30, 1, 12),
                         vertex(40, 30, 1, 12)};
    geometry.boxMin = {-40, 30, 0};
    geometry.boxMax = {40, 30, 0};
    geometry.maxLine = 12;
    return geometry;
}

} // namespace

class GcodeRendererGl : public GlTest
{
protected:
    // Whether any pixel within two of (x, y) mm passes the test; 1-pixel lines may land a
    // pixel off.
    bool near(float x, float y, const std::function<bool(const QColor &)> &test) const
    {
        const QImage picture = image();
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                if (test(picture.pixelColor(pixelX(x) + dx, pixelY(y) + dy)))
                    return true;
        return false;
    }

    void drawFrame(GcodeRenderer &renderer)
    {
        clear();
        renderer.draw(topView(), topProjection());
        EXPECT_EQ(gl().glGetError(), GLenum(GL_NO_ERROR));
    }
};

TEST_F(GcodeRendererGl, DrawsRapidsRedAndCutsGreenAndHidesRapidsOnRequest)
{
    GcodeRenderer renderer(twoMoves());
    ASSERT_TRUE(renderer.programValid());
    renderer.setDisplayIndex(renderer.displayRange().second);
    drawFrame(renderer);
    save("gcode-renderer-moves.png");
    EXPECT_TRUE(near(-25, 30, isRapidRed));
    EXPECT_TRUE(near(25, 30, isCutGreen));
    // The X arrow along +x at the origin (80 mm wide program: 20 mm long).
    const auto xAxis = [](const QColor &c) { return c.red() > 150 && c.green() < 90; };
    EXPECT_TRUE(near(8, 0, xAxis));

    renderer.hideFastMoves = true;
    drawFrame(renderer);
    EXPECT_FALSE(near(-25, 30, isRapidRed));
    EXPECT_TRUE(near(25, 30, isCutGreen));
    // The axis is no rapid move, though it is red too.
    EXPECT_TRUE(near(8, 0, xAxis));
}

TEST_F(GcodeRendererGl, DisplayIndexHidesLaterLinesButKeepsTheAxes)
{
    GcodeRenderer renderer(twoMoves());
    renderer.setDisplayIndex(10);
    drawFrame(renderer);
    EXPECT_TRUE(near(-25, 30, isRapidRed));
    EXPECT_FALSE(near(25, 30, isCutGreen));
    const auto yAxis = [](const QColor &c) { return c.green() > 150 && c.red() < 120; };
    EXPECT_TRUE(near(0, 8, yAxis));
}

TEST_F(GcodeRendererGl, GizmoFollowsTheToolpathSize)
{
    // Smaller than 1 mm in every direction: the arrows are 0.25 mm long.
    GcodeLineGeometry tiny;
    tiny.vertices = {vertex(0, 0, 1, 1), vertex(0.2f, 0.1f, 1, 1)};
    tiny.boxMax = {0.2f, 0.1f, 0};
    tiny.maxLine = 1;
    GcodeRenderer renderer(std::move(tiny));
    EXPECT_FLOAT_EQ(renderer.labelAnchors()[0].x, 1.28f * 0.25f);
    EXPECT_FLOAT_EQ(renderer.labelAnchors()[2].z, 1.28f * 0.25f);
    // Three arrows of 32 shaft and 16 head triangles; eight letter segments join the lines.
    EXPECT_EQ(renderer.axisTriangleCount(), std::size_t(3 * 48));
    EXPECT_EQ(renderer.lineVertexCount(), 2 + 16);

    GcodeLineGeometry none;
    none.vertices = {vertex(0, 0, 1, 0), vertex(1, 0, 1, 0)};
    renderer.upload(std::move(none));
    EXPECT_EQ(renderer.axisTriangleCount(), 0u);
    EXPECT_EQ(renderer.lineVertexCount(), 2);
}

TEST_F(GcodeRendererGl, ClampedDisplayIndex)
{
    GcodeRenderer renderer(twoMoves());
    renderer.setDisplayIndexClamped(-5);
    EXPECT_EQ(renderer.displayRange().first, 0);
    renderer.setDisplayIndexClamped(500);
    EXPECT_EQ(renderer.displayRange().first, 12);
    renderer.upload(GcodeLineGeometry());
    renderer.setDisplayIndexClamped(500);
    EXPECT_EQ(renderer.displayRange(), std::make_pair(500, 0));
}

TEST(GcodeToolColour, NeighbouringToolsSitApartOnTheWheel)
{
    auto hueOf = [](const glm::vec3 &c) {
        // Inverse of 0.5 + 0.5 cos(h + shift): the red channel gives cos h, the others its sign.
        const double cosine = 2.0 * c.r - 1.0;
        const double sine = 2.0 * (c.b - c.g) / std::sqrt(3.0);
        double h = std::atan2(sine, cosine) * 180.0 / M_PI;
        return h < 0 ? h + 360.0 : h;
    };
    EXPECT_NEAR(hueOf(GcodeToolMesh::toolColor(1)), 137.5, 1e-3);
    EXPECT_NEAR(hueOf(GcodeToolMesh::toolColor(2)), 275.0, 1e-3);
}

TEST(GcodeToolPlacement, AQuarterTurnAboutX)
{
    const glm::mat4 turned = GcodeToolMesh::placement({1, 2, 3}, 90.0f);
    const glm::vec4 tip = turned * glm::vec4(0, 0, 10, 1);
    EXPECT_NEAR(tip.x, 1.0f, 1e-5f);
    EXPECT_NEAR(tip.y, 2.0f - 10.0f, 1e-5f);
    EXPECT_NEAR(tip.z, 3.0f, 1e-5f);
    EXPECT_EQ(GcodeToolMesh::placement({1, 2, 3}, 0.0f),
              glm::translate(glm::mat4(1.0f), glm::vec3(1, 2, 3)));
}

TEST_F(GcodeRendererGl, ToolMeshesAreBuiltFromTheProfilesAndSkipBadOnes)
{
    gcode::CNC program;
    gcode::CncTool flat;
    flat.number = 1;
    flat.type = "flat end";
    flat.diameter = 6;
    flat.fluteLength = 12;
    flat.buildToolProfile();
    gcode::CncTool vbit = flat;
    vbit.number = 2;
    vbit.type = "v-bit";
    vbit.halfAngle = 30;
    vbit.tipDiameter = 0;
    vbit.buildToolProfile();
    gcode::CncTool broken = flat;
    broken.number = 3;
    broken.outlineRadii = {-1, 2};
    broken.outlineHeights = {0, 1};
    gcode::CncTool unnumbered = flat;
    unnumbered.number = 0;
    gcode::CncTool bare = flat;
    bare.number = 4;
    bare.outlineRadii.clear();
    program.tools = {flat, vbit, broken, unnumbered, bare};

    GcodeToolMeshSet set;
    set.build(program);
    ASSERT_EQ(set.toolMeshes().size(), 2u);
    EXPECT_TRUE(set.toolMeshes().count(1));
    EXPECT_TRUE(set.toolMeshes().count(2));
    // The flat end's outline ends at its radius: only the stub is added, so three rings of
    // 48 give two bands of 2 x 48 side triangles and two caps of 48.
    EXPECT_EQ(set.toolMeshes().at(1)->vertexCount, 3 * 6 * 48);

    // Nothing is drawn without a placement; a placed tool is.
    clear();
    set.draw(topView(), topProjection());
    EXPECT_EQ(pixel(kWidth / 2, kHeight / 2), QColor(0, 0, 0));
    set.place(1, {0, 0, 0}, 0);
    set.draw(topView(), topProjection());
    EXPECT_NE(pixel(kWidth / 2, kHeight / 2), QColor(0, 0, 0));
    EXPECT_EQ(gl().glGetError(), GLenum(GL_NO_ERROR));
}

// The viewer's read, handed to the GL side: the whole program shows, the tool stands at the
// end of the move at the display line, and clearing leaves nothing drawn.
TEST_F(GcodeRendererGl, ViewerProgramDrawsWithItsToolAtTheDisplayLine)
{
    GcodeViewer viewer;
    viewer.loadText(";@FNK|TOOL|number=1|type=Flat End|diameter=4|flutelength=10\n"
                    "G21 G90\nT1 M6\nM3 S1\n"
                    "G0 X-40 Y30 Z0\n"
                    "G1 X-10 F600\n"
                    "G0 X10\n"
                    "G1 X40\n"
                    "G2 X20 Y10 I-20 J0\n");
    // The reader places the moves on the stock; the offset takes the drawing back to the
    // program's own coordinates.
    const gcode::CncMove &last = viewer.program()->moves.back();
    const float shiftX = last.position[0] - viewer.program()->localPosition(last)[0];
    const float shiftY = last.position[1] - viewer.program()->localPosition(last)[1];
    GcodeViewerGl view;
    view.finishLoad(viewer);
    ASSERT_NE(view.renderer(), nullptr);
    EXPECT_EQ(view.displayRange().first, view.displayRange().second);
    EXPECT_GT(view.toolMeshes().toolMeshes().size(), 0u);
    ASSERT_EQ(view.toolMeshes().toolPlacements().size(), 1u);
    EXPECT_NEAR(view.toolMeshes().toolPlacements().at(1).first.x, 20.0f + shiftX, 1e-3f);

    view.setDisplayLine(7);
    EXPECT_NEAR(view.toolMeshes().toolPlacements().at(1).first.x, 10.0f + shiftX, 1e-3f);
    view.setOffset({-shiftX, -shiftY, 0});
    EXPECT_NEAR(view.toolMeshes().toolPlacements().at(1).first.x, 10.0f, 1e-3f);
    // Before the first drawn move no tool is placed.
    view.setDisplayLine(1);
    EXPECT_TRUE(view.toolMeshes().toolPlacements().empty());

    view.setDisplayLineUnclamped(viewer.totalLines());
    clear();
    view.render(topView(), topProjection());
    save("gcode-viewer-program.png");
    EXPECT_TRUE(near(-25, 30, isCutGreen));
    EXPECT_TRUE(near(0, 30, isRapidRed));
    // The arc's midpoint: centre (20, 30), radius 20, from (40, 30) clockwise to (20, 10).
    EXPECT_TRUE(near(20 + 20 * std::cos(-M_PI / 4), 30 + 20 * std::sin(-M_PI / 4), isCutGreen));
    // The letter X stands at the tip of its arrow, moved with the drawing (the 80 mm wide
    // program has 20 mm arrows); it used to stay where the arrow would be without the offset.
    const auto xAxis = [](const QColor &c) { return c.red() > 150 && c.green() < 90; };
    EXPECT_TRUE(near(-shiftX + 1.28f * 20, -shiftY, xAxis));

    viewer.clear();
    view.clear();
    clear();
    view.render(topView(), topProjection());
    EXPECT_FALSE(near(-25, 30, isCutGreen));
}
