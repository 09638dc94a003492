// The tangential cut's input taken from headless scenes: which outlines are cut and in which
// frame, and the knife on the closed outlines of installed drawings read through the DXF
// import, its toolpath written back by the knife's G-code writer.
#include "DrawnOutlines.h"
#include "KnifeAngles.h"
#include "LineMeshes.h"

#include <preview/CamShapes.h>
#include <preview/ToolpathMesh.h>

#include <platform/Job.h>

#include <gcode/writer/GcodeWriter.h>
#include <render/primitives/GCodeGeometry.h>
#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>

#include <glm/gtc/matrix_transform.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

using namespace toolpath;

namespace preview {
namespace {

using knifetest::programAngles;
using knifetest::writtenForm;

using test::makeLineMesh;
using test::rectOutline;

// Safe and start height 0, 1 deep, feeds 600 and plunges 300, a knife without offset.
PathGenParams squareRequest()
{
    PathGenParams p;
    p.safeZ = 0.0f;
    p.startZ = 0.0f;
    p.startDepth = 0.0f;
    p.endDepth = 1.0f;
    p.feedRate = 600.0f;
    p.plungeFeedRate = 300.0f;
    p.maxFeedRate = 3000.0;
    p.toolRadius = 0.0f;
    return p;
}

class TangentialCutInput : public ::testing::Test
{
protected:
    void SetUp() override
    {
        scene.addAxisNode({0.0f, 0.0f, 0.0f}, {0, 1, 0}, {0, 0, 1}, "");
        ASSERT_NE(scene.currentAxisNode(), nullptr);
    }

    // A line mesh in the scene's layer, its world matrix refreshed.
    Mesh *addOutline(const std::vector<glm::vec2> &outline)
    {
        return test::addLineMesh(scene, outline);
    }

    std::vector<FlaggedContour> contoursOf(Scene &in, const std::vector<Mesh *> &targets)
    {
        return preview::tangentialCutInputOf(targets, squareRequest(), preview::workFrameOf(in))
            .contours;
    }

    Scene scene;
};

// The knife's one toolpath of the targets, cut on this thread.
cam::OperationResult cutOf(Scene &in, const std::vector<Mesh *> &targets,
                           const PathGenParams &request)
{
    InlineJobContext job;
    return cam::generateTangentialCut(
        preview::tangentialCutInputOf(targets, request, preview::workFrameOf(in)), job);
}

TEST_F(TangentialCutInput, LineMeshesAnywhereInTheTargetsAreCollected)
{
    // Segment pairs repeat every inner point: one contour of the distinct points.
    Mesh *square = addOutline(rectOutline(0, 0, 10, 10));
    std::vector<FlaggedContour> contours = contoursOf(scene, {square});
    ASSERT_EQ(contours.size(), 1u);
    EXPECT_EQ(contours[0].points, (std::vector<glm::dvec2>{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}));
    EXPECT_TRUE(contours[0].closed);

    // A line mesh under a model mesh, moved by its parent; the model itself gives nothing.
    auto *model = new Mesh(new Geometry, nullptr, MeshKind::Ordinary);
    model->geometry->position.setData({{0, 0, 0}, {1, 1, 1}, {2, 0, 0}});
    model->setMatrix(glm::translate(glm::mat4(1.0f), glm::vec3(100, 0, 0)), false);
    model->add(makeLineMesh(rectOutline(0, 0, 5, 5)).release());
    scene.add(model);
    model->updateMatrixWorld();
    contours = contoursOf(scene, {model});
    ASSERT_EQ(contours.size(), 1u);
    EXPECT_EQ(contours[0].points.front(), glm::dvec2(100, 0));
    EXPECT_EQ(contours[0].points[2], glm::dvec2(105, 5));

}

TEST(TangentialCutFrames, PreviewLiesOnTheOutlineUnderTurnedAndFlippedNodes)
{
    const float s = std::sqrt(0.5f);
    struct Case
    {
        const char *name;
        glm::vec3 origin, d1, d2;
    };
    const Case cases[] = {
        {"identity", {0, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {"turned 45 degrees", {5, -3, 0}, {-s, s, 0}, {0, 0, 1}},
        {"flipped", {0, 0, 2}, {0, -1, 0}, {0, 0, -1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        scene.addAxisNode(c.origin, c.d1, c.d2, "");
        AxisNodeMesh *node = scene.currentAxisNode();
        ASSERT_NE(node, nullptr);
        node->updateMatrixWorld();
        Mesh *outline = test::addLineMesh(scene, rectOutline(10, 10, 30, 20));
        const cam::OperationResult made = cutOf(scene, {outline}, squareRequest());
        ASSERT_EQ(made.code, kTangentialCutDone);
        // Its preview, placed under the node, lies where the outline is.
        const std::string id = preview::placeToolpathMesh(scene, made.passes.at(0).front());
        Mesh *mesh = scene.findMeshRecursive(id);
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->parent, scene.currentAxisNode());
        mesh->updateMatrixWorld();
        // Every cut vertex, in the world, lies on the outline's rectangle.
        const toolpath::Toolpath &path = *made.passes.at(0).front();
        std::size_t cuts = 0;
        for (std::size_t i = 0; i < path.size(); ++i) {
            if (std::fabs(path.positions[i].z + 1.0f) > 1e-4f)
                continue;
            const glm::vec3 w = glm::vec3(mesh->worldMatrix * glm::vec4(path.positions[i], 1.0f));
            const bool onX = std::fabs(w.x - 10) < 1e-3f || std::fabs(w.x - 30) < 1e-3f;
            const bool onY = std::fabs(w.y - 10) < 1e-3f || std::fabs(w.y - 20) < 1e-3f;
            EXPECT_TRUE((onX && w.y > 9.99f && w.y < 20.01f) || (onY && w.x > 9.99f && w.x < 30.01f))
                << w.x << " " << w.y;
            ++cuts;
        }
        EXPECT_GT(cuts, 8u);
    }
}

TEST(TangentialCutDrawings, KnifeFollowsTheClosedOutlinesOfInstalledDrawings)
{
    std::size_t drawings = 0, corners = 0;
    for (const char *drawing : pipelinetest::kDrawings) {
        std::vector<pipelinetest::Ring> rings = pipelinetest::drawingOutlines(drawing);
        if (rings.empty())
            continue;
        SCOPED_TRACE(drawing);
        if (rings.size() > 40)
            rings.resize(40);
        ++drawings;

        Scene drawn;
        drawn.addAxisNode({0.0f, 0.0f, 0.0f}, {0, 1, 0}, {0, 0, 1}, "");
        std::vector<Mesh *> targets;
        for (const pipelinetest::Ring &ring : rings) {
            std::vector<glm::vec2> outline;
            for (const glm::dvec2 &p : ring)
                outline.emplace_back(p);
            targets.push_back(test::addLineMesh(drawn, outline));
        }
        PathGenParams request = squareRequest();
        request.startZ = 5.0f;
        request.toolRadius = 0.25f; // the blade trails its point of contact
        const cam::OperationResult made = cutOf(drawn, targets, request);
        ASSERT_EQ(made.code, kTangentialCutDone);

        // The commands the job cut, again from the same contours.
        const KnifeParams params = tangentialKnifeParams(request);
        std::vector<KnifeCommand> commands;
        for (const auto &group : groupKnifeContours(
                 preview::tangentialCutInputOf(targets, request, preview::workFrameOf(drawn))
                     .contours))
            for (const FlaggedContour &contour : group) {
                const std::vector<KnifeCommand> more = buildKnifeCommands(contour, params);
                commands.insert(commands.end(), more.begin(), more.end());
            }
        ASSERT_FALSE(commands.empty());
        const std::vector<KnifeVertex> vertices = commandsToVertices(commands);

        glm::dvec2 at(commands.front().x, commands.front().y);
        bool down = false;
        std::size_t cuts = 0, lifts = 0;
        for (std::size_t i = 0; i < commands.size(); ++i) {
            const KnifeCommand &c = commands[i];
            const glm::dvec2 to(c.x, c.y);
            if (c.kind == kKnifeCut && glm::length(to - at) > 1e-9) {
                // The blade points along the cut.
                const double expected =
                    normalizeAngle360(180.0 - std::atan2(to.y - at.y, to.x - at.x) * 180.0 / M_PI);
                EXPECT_NEAR(wrapAngle180(c.angle - expected), 0.0, 1e-6) << i;
                ++cuts;
            }
            if (i > 0) {
                const double turn = std::fabs(wrapAngle180(c.angle - commands[i - 1].angle));
                // The blade never turns by more than the limit while it is down.
                if (turn > params.swivelLimit + 1e-9) {
                    // A turn in the air after a lift, or a move to the next outline.
                    EXPECT_FALSE(down) << i;
                    EXPECT_TRUE(c.kind == kKnifeTurn || c.kind == kKnifeMove) << i;
                    EXPECT_EQ(c.z, params.liftZ) << i;
                    ++lifts;
                }
            }
            if (c.kind == kKnifePlunge)
                down = true;
            if (c.kind == kKnifeLift)
                down = false;
            at = to;
        }
        EXPECT_GE(cuts, 3u);
        EXPECT_FALSE(down);

        // The toolpath carries the commands' angles, vertex by vertex, and the knife's writer
        // puts them back.
        ASSERT_EQ(made.passes.size(), 1u);
        ASSERT_EQ(made.passes.at(0).size(), 1u);
        const Toolpath &path = *made.passes.at(0).front();
        EXPECT_EQ(path, knifePreviewToolpath(mergeKnifeVertices(vertices)));
        ASSERT_EQ(path.knifeAngles.size(), path.size());
        std::vector<double> commandAngles;
        for (const KnifeCommand &c : commands)
            commandAngles.push_back(c.angle);
        EXPECT_EQ(writtenForm(path.knifeAngles), writtenForm(commandAngles));

        gcode::GcodeWriter writer;
        const std::string program =
            writer.writeTangentialKnifePath(gcode::ToolpathGeometry(path), request, true);
        EXPECT_EQ(programAngles(program), writtenForm(commandAngles));
        corners += lifts;
    }
    if (drawings == 0)
        GTEST_SKIP() << "librecad-data is not installed";
    // The drawings have corners sharper than the limit.
    EXPECT_GT(corners, drawings);
}

} // namespace
} // namespace preview
