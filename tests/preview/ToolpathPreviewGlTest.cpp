// The preview of a pocket on a real drawing (librecad-data's A2 sheet with its marks as
// islands, scaled to 100 mm; skipped when not installed) drawn on Mesa under Xvfb: the
// "gcode_polyline" mesh holds exactly the generated pass points as segment pairs, and its cuts
// are drawn blue where the passes are. The picture is saved beside the program.
#include "DrawnOutlines.h"
#include "GlFixture.h"
#include "LineMeshes.h"

#include <preview/ToolpathBuilder.h>

#include <cam/MoveSegments.h>

#include <render/core/Camera.h>
#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>
#include <toolpath/path/PathHelper.h>
#include <toolpath/path/PathMove.h>

#include <glm/common.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using namespace toolpath;
using namespace preview;

const char *const kDrawing = "/usr/share/librecad/library/sheets/A2H.dxf";

using ToolpathPreviewGl = GlTest;

// The moves of the builder's last run; none before one.
std::vector<PathMove> workMoves(const ToolpathBuilder &builder)
{
    const std::shared_ptr<PathHelper> work = builder.ownedPathWork();
    return work ? work->moves : std::vector<PathMove>{};
}

TEST_F(ToolpathPreviewGl, PocketPreviewHoldsThePassPointsAndDrawsItsCutsBlue)
{
    if (!QFileInfo::exists(QString::fromUtf8(kDrawing)))
        GTEST_SKIP() << kDrawing << " is not installed";
    const auto pockets =
        pipelinetest::pocketsWithIslands(pipelinetest::drawingOutlines(kDrawing), 1000.0, 1);
    ASSERT_FALSE(pockets.empty());
    // Scaled to 100 mm across about the origin: 2 pixels per mm in the picture.
    glm::dvec2 low(std::numeric_limits<double>::max()), high(-low);
    for (const glm::dvec2 &p : pockets.front().front()) {
        low = glm::min(low, p);
        high = glm::max(high, p);
    }
    const double scale = 100.0 / std::max(high.x - low.x, high.y - low.y);
    const glm::dvec2 centre = (low + high) * 0.5;

    Scene scene;
    const std::string node = scene.addAxisNode({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, "");
    scene.setCurrentAxisNode(node);
    AxisNodeMesh *axis = scene.currentAxisNode();
    ASSERT_NE(axis, nullptr);
    axis->setMatrix(glm::translate(glm::mat4(1.0f), glm::vec3(4, -3, 0)), true);
    axis->updateMatrixWorld();
    std::vector<Mesh *> shapes;
    for (const pipelinetest::Ring &ring : pockets.front()) {
        std::vector<glm::vec2> outline;
        for (std::size_t i = 0; i + 1 < ring.size(); ++i)
            outline.emplace_back((ring[i] - centre) * scale);
        shapes.push_back(test::addLineMesh(scene, outline));
    }

    ToolpathBuilder builder(&scene);
    builder.setInputMeshes(shapes);
    PathGenParams params = test::flatEndRequest(Offset, 0.5f);
    std::int32_t result = -99;
    const MeshNameMap names = builder.generateForWorkArea(params, result, false, false);
    ASSERT_EQ(result, kGenerationDone);
    std::vector<Mesh *> previews;
    for (const auto &entry : names)
        for (const std::string &id : entry.second)
            if (Mesh *mesh = scene.findMeshRecursive(id))
                previews.push_back(mesh);
    ASSERT_EQ(previews.size(), 1u) << "one pocket, one preview";
    Mesh *preview = previews.front();
    EXPECT_EQ(preview->name, "gcode_polyline");
    EXPECT_EQ(preview->parent, axis);

    // The vertices are the generated points, as the segment pairs of the merged moves.
    const std::vector<PathMove> moves = workMoves(builder);
    ASSERT_GT(moves.size(), 100u);
    const std::vector<glm::vec3> &positions = preview->geometry->position.values;
    EXPECT_EQ(positions, cam::previewSegments(cam::mergeRepeatedTravels(moves)).positions);
    for (const PathMove &m : moves) {
        const glm::vec3 p(float(m.x), float(m.y), float(m.z));
        ASSERT_NE(std::find(positions.begin(), positions.end(), p), positions.end())
            << m.x << ", " << m.y << ", " << m.z;
    }

    ASSERT_TRUE(preview->geometry->bindVertexArray());
    refreshWorldMatrices(axis);
    clear();
    Camera camera(kWidth, kHeight, false, glm::vec3(0, 0, 100), glm::vec3(0), glm::vec3(0, 1, 0));
    preview->draw(&camera, false, 0);
    save("toolpath_preview_pocket.png");
    // Where the cuts run (in the world: the work frame moved by the node), blue is drawn.
    int checked = 0, blue = 0;
    for (std::size_t i = 1; i < moves.size(); i += std::max<std::size_t>(1, moves.size() / 50)) {
        if (moves[i].kind != kCutMoveKind || moves[i - 1].kind != kCutMoveKind)
            continue;
        const float x = float(moves[i].x) + 4.0f, y = float(moves[i].y) - 3.0f;
        const int px = int(std::lround(128 + 2 * x)), py = int(std::lround(128 - 2 * y));
        if (px < 2 || py < 2 || px >= kWidth - 2 || py >= kHeight - 2)
            continue;
        ++checked;
        bool found = false;
        for (int dy = -2; dy <= 2 && !found; ++dy)
            for (int dx = -2; dx <= 2 && !found; ++dx) {
                const QColor c = pixel(px + dx, py + dy);
                found = c.blue() > 200 && c.red() < 60 && c.green() < 60;
            }
        blue += found ? 1 : 0;
    }
    ASSERT_GT(checked, 10);
    EXPECT_EQ(blue, checked);
}

} // namespace
