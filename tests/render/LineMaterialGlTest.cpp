#include "GlFixture.h"

#include <render/core/Camera.h>
#include <render/core/ShaderProgram.h>
#include <render/primitives/GCodeGeometry.h>
#include <render/primitives/GCodeMaterial.h>
#include <render/primitives/Line3DGeometry.h>
#include <render/primitives/Mesh.h>
#include <render/primitives/internal/MeshDashedLineMaterial.h>
#include <render/primitives/MeshInstanceLineMaterial.h>
#include <render/primitives/internal/MeshLineMaterial.h>

#include <QOpenGLExtraFunctions>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Rows of column x covered by something other than the background.
int coveredRows(const QImage &picture, int x)
{
    int rows = 0;
    for (int y = 0; y < picture.height(); ++y)
        rows += colorDistance(picture.pixelColor(x, y), QColor(0, 0, 0)) > 60 ? 1 : 0;
    return rows;
}

// Alternations between drawn and empty pixels along row y.
int dashEdges(const QImage &picture, int y, int from, int to)
{
    int edges = 0;
    bool previous = false;
    for (int x = from; x < to; ++x) {
        const bool drawn = colorDistance(picture.pixelColor(x, y), QColor(0, 0, 0)) > 60;
        if (x > from && drawn != previous)
            ++edges;
        previous = drawn;
    }
    return edges;
}

Camera topCamera()
{
    // 2 pixels per unit: the window spans +-64 units.
    return Camera(256, 256, false, glm::vec3(0, 0, 100), glm::vec3(0), glm::vec3(0, 1, 0));
}

} // namespace

using LineMaterialGl = GlTest;

TEST_F(LineMaterialGl, WideAndDashedLines)
{
    Camera camera = topCamera();
    Mesh thin(new Line3DGeometry({{-50, 40, 0}, {50, 40, 0}}),
              new MeshLineMaterial(glm::vec3(1, 1, 1), 1.0f), MeshKind::Ordinary);
    Mesh wide(new Line3DGeometry({{-50, 10, 0}, {50, 10, 0}}),
              new MeshLineMaterial(glm::vec3(1, 1, 0), 9.0f), MeshKind::Ordinary);
    auto *dashedMaterial = new MeshDashedLineMaterial;
    dashedMaterial->setColor({0, 1, 1});
    dashedMaterial->dashSize = 8.0f;
    dashedMaterial->gapSize = 8.0f;
    Mesh dashed(new Line3DGeometry({{-50, -20, 0}, {50, -20, 0}}), dashedMaterial,
                MeshKind::Ordinary);
    auto *instanced = new MeshInstanceLineMaterial(glm::vec3(1, 0.5f, 0));
    instanced->lineWidth = 7.0f;
    instanced->dotted = true;
    instanced->dashSize = 12.0f;
    instanced->gapSize = 6.0f;
    Mesh strokes(new Line3DGeometry({{-50, -45, 0}, {50, -45, 0}}), instanced,
                 MeshKind::Ordinary);
    thin.draw(&camera, false, 0);
    wide.draw(&camera, false, 0);
    dashed.draw(&camera, false, 0);
    strokes.draw(&camera, false, 0);
    save("lines.png");
    const QImage picture = image();
    // Column 60 crosses all four lines, away from dashes only if lucky:
    // measure each line in its own row band.
    const auto bandRows = [&](int yCentre) {
        int rows = 0;
        for (int y = yCentre - 12; y <= yCentre + 12; ++y)
            rows += colorDistance(picture.pixelColor(100, y), QColor(0, 0, 0)) > 60 ? 1 : 0;
        return rows;
    };
    EXPECT_LE(bandRows(128 - 80), 2);
    EXPECT_GE(bandRows(128 - 20), 8);
    EXPECT_GE(dashEdges(picture, 128 + 40, 40, 220), 10);
    EXPECT_GE(dashEdges(picture, 128 + 90, 40, 220), 10);
    Q_UNUSED(coveredRows)
}

// Instanced strokes keep their pixel width whatever the zoom.
TEST_F(LineMaterialGl, InstancedStrokeWidthIsConstantInPixels)
{
    int widths[2] = {};
    for (int zoom = 0; zoom < 2; ++zoom) {
        Camera camera = topCamera();
        if (zoom == 1) {
            camera.curX = 128;
            camera.curY = 128;
            camera.zoom(true);
            camera.zoom(true);
        }
        auto *material = new MeshInstanceLineMaterial(glm::vec3(1, 1, 1));
        material->lineWidth = 10.0f;
        Mesh stroke(new Line3DGeometry({{-30, 0, 0}, {30, 0, 0}}), material, MeshKind::Ordinary);
        clear();
        stroke.draw(&camera, false, 0);
        widths[zoom] = coveredRows(image(), 128);
    }
    EXPECT_NEAR(widths[0], 10, 2);
    // Within one pixel of anti-aliased fringe, whatever the zoom.
    EXPECT_NEAR(widths[1], widths[0], 1);
}

TEST_F(LineMaterialGl, InstancedDrawRestoresTheCallersState)
{
    Camera camera = topCamera();
    auto *material = new MeshInstanceLineMaterial(glm::vec3(1, 1, 1));
    Mesh stroke(new Line3DGeometry({{-30, 0, 0}, {30, 0, 0}}), material, MeshKind::Ordinary);
    gl().glDepthMask(GL_FALSE);
    gl().glDisable(GL_BLEND);
    stroke.draw(&camera, false, 0);
    GLboolean mask = GL_TRUE;
    gl().glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
    EXPECT_EQ(mask, GL_FALSE);
    EXPECT_FALSE(gl().glIsEnabled(GL_BLEND));
    EXPECT_FALSE(material->drawInstanced(nullptr, &camera, glm::mat4(1.0f)));
}

// A board's outlines come each with a material of its own: they draw with one program, not one
// compiled for each, which kept the window frozen for as long as a board took to compile.
TEST_F(LineMaterialGl, InstancedLinesOfManyMeshesShareOneProgram)
{
    Camera camera = topCamera();
    std::vector<std::unique_ptr<Mesh>> strokes;
    const auto addStroke = [&](int k) {
        auto *material = new MeshInstanceLineMaterial(glm::vec3(1, 1, 1));
        material->lineWidth = 3.0f;
        const float y = -60.0f + 3.0f * float(k);
        strokes.push_back(std::make_unique<Mesh>(new Line3DGeometry({{-30, y, 0}, {30, y, 0}}),
                                                 material, MeshKind::Ordinary));
        strokes.back()->draw(&camera, false, 0);
    };
    clear();
    // The first one builds what any drawing needs.
    addStroke(0);
    const std::size_t before = ShaderProgram::compiledPrograms();
    for (int k = 1; k < 40; ++k)
        addStroke(k);
    EXPECT_EQ(ShaderProgram::compiledPrograms(), before);
    // Every one of them drawn: a stroke every six pixels down the middle column.
    EXPECT_GE(coveredRows(image(), 128), 40 * 2);
    // The last one gone, the others keep the program.
    strokes.pop_back();
    clear();
    strokes.front()->draw(&camera, false, 0);
    EXPECT_GT(coveredRows(image(), 128), 0);
}

TEST_F(LineMaterialGl, GCodeLinesShowTheirVertexColours)
{
    Camera camera = topCamera();
    const glm::vec3 red(1, 0, 0), blue(0, 0, 1);
    auto *geometry = new GCodeGeometry({{-50, 20, 0}, {50, 20, 0}, {-50, -20, 0}, {50, -20, 0}},
                                       {red, red, blue, blue});
    auto *material = new GCodeMaterial;
    Mesh path(geometry, material, MeshKind::Ordinary);
    path.draw(&camera, false, 0);
    save("gcode_lines.png");
    const auto colourAt = [&](int yCentre) {
        const QImage picture = image();
        for (int y = yCentre - 2; y <= yCentre + 2; ++y) {
            const QColor c = picture.pixelColor(128, y);
            if (colorDistance(c, QColor(0, 0, 0)) > 60)
                return c;
        }
        return QColor(0, 0, 0);
    };
    EXPECT_EQ(colourAt(128 - 40), QColor(255, 0, 0));
    EXPECT_EQ(colourAt(128 + 40), QColor(0, 0, 255));
    // Only the slow (blue) moves when asked.
    material->showOnlySlowMove = true;
    clear();
    path.draw(&camera, false, 0);
    EXPECT_EQ(colourAt(128 - 40), QColor(0, 0, 0));
    EXPECT_EQ(colourAt(128 + 40), QColor(0, 0, 255));
    // Dimmed: the material colour instead of the vertex colours.
    material->showOnlySlowMove = false;
    path.setState(-1, true);
    clear();
    path.draw(&camera, false, 0);
    EXPECT_EQ(colourAt(128 - 40), colourAt(128 + 40));
}

// A list that grows and shrinks between frames draws every segment it has and none it had.
TEST_F(LineMaterialGl, InstancedLinesFollowTheSegmentCountFromFrameToFrame)
{
    Camera camera = topCamera();
    auto *material = new MeshInstanceLineMaterial(glm::vec3(1, 1, 1));
    material->lineWidth = 3.0f;
    Mesh strokes(new Line3DGeometry({{-30, 0, 0}, {30, 0, 0}}), material, MeshKind::Ordinary);
    const auto rowsWith = [&](int count) {
        std::vector<glm::vec3> points;
        std::vector<std::uint32_t> order;
        for (int k = 0; k < count; ++k) {
            const float y = -57.0f + 6.0f * float(k);
            points.push_back({-30, y, 0});
            points.push_back({30, y, 0});
            order.push_back(static_cast<std::uint32_t>(2 * k));
            order.push_back(static_cast<std::uint32_t>(2 * k + 1));
        }
        strokes.geometry->position.setData(points);
        strokes.geometry->indices.setData(order);
        clear();
        strokes.draw(&camera, false, 0);
        return coveredRows(image(), 128);
    };
    const int one = rowsWith(1);
    EXPECT_GE(one, 2);
    EXPECT_LE(one, 6);
    // Twelve pixels apart and three wide: each of the twenty shows on its own.
    EXPECT_GE(rowsWith(20), 20 * 2);
    EXPECT_LE(rowsWith(2), 2 * one);
    EXPECT_GE(rowsWith(20), 20 * 2);
}

// A board's outlines as the import lays them out, several outlines to a mesh: copper rims a few
// pixels across, pads far smaller than a pixel (their segments a hundredth of one) and outlines
// half off the window. Every outline must leave a mark where it lies; a frame that skipped short
// or edge segments would leave some blank.
TEST_F(LineMaterialGl, BoardOutlinesOfEverySizeLeaveTheirMark)
{
    Camera camera = topCamera();
    struct Outline
    {
        glm::vec2 centre;
        float radius;
    };
    std::vector<Outline> outlines;
    for (int i = 0; i < 11; ++i)
        for (int j = 0; j < 11; ++j) {
            const float radius = (i + j) % 3 == 0 ? 0.1f : ((i + j) % 3 == 1 ? 1.0f : 3.5f);
            outlines.push_back({{-55.0f + 11.0f * float(i), -55.0f + 11.0f * float(j)}, radius});
        }
    // Across the window's edges: only part of each rim is on screen.
    outlines.push_back({{64.0f, 0.0f}, 4.0f});
    outlines.push_back({{0.0f, -64.0f}, 4.0f});
    constexpr int kSides = 60;
    constexpr std::size_t kPerMesh = 40;
    std::vector<std::unique_ptr<Mesh>> meshes;
    std::vector<glm::vec3> points;
    const auto flush = [&] {
        auto *material = new MeshInstanceLineMaterial(glm::vec3(0.8f, 0.6f, 0.2f));
        material->lineWidth = 1.5f;
        meshes.push_back(
            std::make_unique<Mesh>(new Line3DGeometry(points), material, MeshKind::Ordinary));
        points.clear();
    };
    for (std::size_t n = 0; n < outlines.size(); ++n) {
        const Outline &o = outlines[n];
        for (int k = 0; k < kSides; ++k) {
            const float a0 = 6.2831853f * float(k) / kSides;
            const float a1 = 6.2831853f * float(k + 1) / kSides;
            points.push_back(
                glm::vec3(o.centre + o.radius * glm::vec2(std::cos(a0), std::sin(a0)), 0));
            points.push_back(
                glm::vec3(o.centre + o.radius * glm::vec2(std::cos(a1), std::sin(a1)), 0));
        }
        if ((n + 1) % kPerMesh == 0)
            flush();
    }
    if (!points.empty())
        flush();
    clear();
    for (auto &mesh : meshes)
        mesh->draw(&camera, false, 0);
    const QImage picture = image();
    // Two pixels a unit, the window's centre at the origin, rows counted from the top.
    const auto lit = [&](glm::vec2 p) {
        const int x = static_cast<int>(std::floor(128.0f + 2.0f * p.x));
        const int y = static_cast<int>(std::floor(128.0f - 2.0f * p.y));
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int px = std::clamp(x + dx, 0, kWidth - 1);
                const int py = std::clamp(y + dy, 0, kHeight - 1);
                if (colorDistance(picture.pixelColor(px, py), QColor(0, 0, 0)) > 60)
                    return true;
            }
        return false;
    };
    for (const Outline &o : outlines) {
        for (int k = 0; k < 8; ++k) {
            const float a = 6.2831853f * float(k) / 8.0f;
            const glm::vec2 rim = o.centre + o.radius * glm::vec2(std::cos(a), std::sin(a));
            if (std::fabs(rim.x) > 63.0f || std::fabs(rim.y) > 63.0f)
                continue;
            EXPECT_TRUE(lit(rim)) << "outline at " << o.centre.x << ", " << o.centre.y << " radius "
                                  << o.radius << " blank at angle " << k;
        }
    }
    // The middle of a rim seven units across (at -55, -33) stays dark: nothing is drawn where no
    // segment lies.
    EXPECT_LT(colorDistance(picture.pixelColor(18, 194), QColor(0, 0, 0)), 10);
    // The same picture, pixel for pixel, from the program with texture and dashes, here a dash
    // longer than every outline: solid lines draw with a cheaper one.
    for (auto &mesh : meshes) {
        auto *material = static_cast<MeshInstanceLineMaterial *>(mesh->material);
        material->dotted = true;
        material->dashSize = 1e9f;
        material->gapSize = 0.0f;
    }
    clear();
    for (auto &mesh : meshes)
        mesh->draw(&camera, false, 0);
    EXPECT_EQ(image(), picture);
}

// A stroke hides what lies behind it exactly where its solid core is (a half coverage or
// more) and lets it show through its fringe.
TEST_F(LineMaterialGl, InstancedStrokeHidesWhatLiesBehindItsCoreOnly)
{
    Camera camera = topCamera();
    const auto stroke = [](float z, float width, const glm::vec3 &colour) {
        auto *material = new MeshInstanceLineMaterial(colour);
        material->lineWidth = width;
        return std::make_unique<Mesh>(new Line3DGeometry({{-40, 0.3f, z}, {40, 0.3f, z}}), material,
                                      MeshKind::Ordinary);
    };
    const std::unique_ptr<Mesh> front = stroke(10.0f, 9.0f, glm::vec3(0, 1, 0));
    const std::unique_ptr<Mesh> back = stroke(0.0f, 40.0f, glm::vec3(1, 0, 0));
    clear();
    front->draw(&camera, false, 0);
    const QImage alone = image();
    back->draw(&camera, false, 0);
    const QImage both = image();
    int hidden = 0;
    // Rows well inside the far stroke's forty pixels.
    for (int y = 112; y < 144; ++y) {
        const int green = alone.pixelColor(128, y).green();
        const int red = both.pixelColor(128, y).red();
        if (green > 140) {
            ++hidden;
            EXPECT_EQ(red, 0) << "row " << y << " of the core lets the far stroke through";
        } else if (green < 115) {
            EXPECT_GT(red, 60) << "row " << y << " of the fringe hides the far stroke";
        }
    }
    EXPECT_GE(hidden, 7);
}
