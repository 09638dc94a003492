/*
 * Checks the CPU side of tool drawing: how a tool description becomes a revolved cutter outline,
 * then vertices, then one mesh set per tool number, and how a program step becomes a tool pose.
 * Small builders make tools and outlines, and extentOf reduces a vertex list to its radius and
 * height range, so that lengths can be compared without listing triangles. The height at which the
 * holder starts links the tests: it is derived from the collar and spindle outlines and decides
 * how far up the cutter is carried. The pose tests are separate and go from move index to
 * position, visibility and model matrix.
 */
#include <gcode/reader/CNC.h>
#include <geometry/mesh/MeshData.h>
#include <render/dexel/ToolMeshes.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using Samples = std::vector<std::pair<float, float>>;

// The profile is built last because it is derived from the type and dimensions set above it;
// changing a dimension afterwards would leave the old profile in place.
gcode::CncTool flatTool(std::int32_t number, float diameter, float flute)
{
    gcode::CncTool tool;
    tool.number = number;
    tool.type = "flat end";
    tool.diameter = diameter;
    tool.fluteLength = flute;
    tool.buildToolProfile();
    return tool;
}

// Stops at the shorter list, so radii and heights of unequal length show up as missing samples in
// the comparison instead of an out-of-range read.
Samples samples(const std::vector<float> &radii, const std::vector<float> &heights)
{
    Samples out;
    for (std::size_t i = 0; i < radii.size() && i < heights.size(); ++i)
        out.emplace_back(radii[i], heights[i]);
    return out;
}

struct Extent
{
    float radius = 0;
    // The range starts inverted so that the first vertex replaces both ends. An empty vertex list
    // leaves zLow above zHigh and fails the height checks.
    float zLow = 1e9f;
    float zHigh = -1e9f;
};

Extent extentOf(const std::vector<float> &vertices)
{
    Extent e;
    // A vertex is six floats, position then normal. Testing i + 5 keeps a truncated last vertex
    // from being read.
    for (std::size_t i = 0; i + 5 < vertices.size(); i += 6) {
        e.radius = std::max(e.radius, std::hypot(vertices[i], vertices[i + 1]));
        e.zLow = std::min(e.zLow, vertices[i + 2]);
        e.zHigh = std::max(e.zHigh, vertices[i + 2]);
    }
    return e;
}

std::vector<stocksim::ProfilePoint> outline(std::initializer_list<stocksim::ProfilePoint> points)
{
    return points;
}

TEST(ToolMeshes, CutterWithoutHolderIsClosedByAStubAboveTheFlutes)
{
    const gcode::CncTool tool = flatTool(1, 6.0f, 10.0f);
    const Extent e = extentOf(cuttingToolVertices(tool, false, 0.0f));
    EXPECT_NEAR(e.radius, 3.0f, 1e-4f);
    EXPECT_NEAR(e.zLow, 0.0f, 1e-5f);
    // The flutes end at 10, so the closing stub accounts for the remaining 20.
    EXPECT_NEAR(e.zHigh, 30.0f, 1e-4f);
}

TEST(ToolMeshes, CutterUnderAHolderIsCarriedUpToItByTheShank)
{
    struct Case
    {
        float handleDiameter;
        float shoulderLength;
        float holderStart;
        Samples appended;
    };
    // In the second case the 8 mm handle is wider than the 6 mm cutter, so the outline steps out
    // to radius 4 at height 10 before rising to 25. With equal diameters a single sample at the
    // holder start is enough.
    const Case cases[] = {
        {6.0f, 0.0f, 25.0f, {{3, 25}}},
        {8.0f, 0.0f, 25.0f, {{4, 10}, {4, 25}}},
        // The shoulder reaches past the flutes: the cutter rises to it first.
        {6.0f, 14.0f, 25.0f, {{3, 14}, {3, 25}}},
        // A holder below the flute end never shortens the cutter.
        {6.0f, 0.0f, 4.0f, {{3, 10}}},
    };
    for (const Case &c : cases) {
        gcode::CncTool tool;
        tool.diameter = 6.0f;
        tool.handleDiameter = c.handleDiameter;
        tool.fluteLength = 10.0f;
        tool.shoulderLength = c.shoulderLength;
        tool.cuttingRadii = {3, 3};
        tool.cuttingHeights = {0, 10};
        // The outline is ignored once a holder is known.
        tool.outlineRadii = {9, 9};
        tool.outlineHeights = {0, 50};
        std::vector<float> radii, heights;
        cuttingToolDisplayProfile(tool, c.holderStart, radii, heights);
        // The two cutting samples come first in every case. For the holder at 4 the appended
        // sample repeats {3, 10}, so the result holds that point twice.
        Samples expected{{3, 0}, {3, 10}};
        expected.insert(expected.end(), c.appended.begin(), c.appended.end());
        EXPECT_EQ(samples(radii, heights), expected) << "handle " << c.handleDiameter;
    }
}

TEST(ToolMeshes, NoProfileGivesNoSamples)
{
    gcode::CncTool tool;
    // The lists start non-empty to show that the call clears old samples even when it has none to
    // add.
    std::vector<float> radii{1}, heights{1};
    cuttingToolDisplayProfile(tool, 0.0f, radii, heights);
    EXPECT_TRUE(radii.empty());
    EXPECT_TRUE(cuttingToolVertices(tool, false, 25.0f).empty());
}

TEST(ToolMeshes, HolderStartIgnoresOutlinesThatCannotBeRevolved)
{
    stocksim::ToolAssemblyProfile profile;
    EXPECT_EQ(holderStartHeight(nullptr), 0.0f);
    // Points are height first, then radius. A collar of one point spans nothing, and the spindle
    // has a negative radius, so neither counts and the start stays 0.
    profile.stopCollar = outline({{12, 5}});
    profile.spindle = outline({{8, -1}, {20, 6}});
    EXPECT_EQ(holderStartHeight(&profile), 0.0f);
    profile.spindle = outline({{30, 10}, {60, 10}});
    EXPECT_EQ(holderStartHeight(&profile), 30.0f);
    profile.stopCollar = outline({{25, 6}, {30, 6}});
    // With both outlines usable the collar begins at 25 and the spindle at 30, and the result is
    // 25.
    EXPECT_EQ(holderStartHeight(&profile), 25.0f);
}

TEST(ToolMeshes, FlatShadingDropsTrianglesOfNoAreaAndKeepsCornerOrder)
{
    MeshData mesh;
    // Points 0, 1 and 3 all lie on the X axis, so the second triangle has zero area. Only the
    // first contributes, as three vertices with normal +Z, 18 floats in all.
    mesh.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {2, 0, 0}};
    // The second triangle is a line: its normal is undefined.
    mesh.indices = {0, 1, 2, 0, 1, 3};
    const std::vector<float> flat = flattenMeshForShading(mesh);
    const std::vector<float> expected{0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 1};
    EXPECT_EQ(flat, expected);
}

TEST(ToolMeshes, BottomSideToolsAreBuiltDownwards)
{
    const Extent e = extentOf(cuttingToolVertices(flatTool(1, 6.0f, 10.0f), true, 0.0f));
    EXPECT_NEAR(e.zHigh, 0.0f, 1e-5f);
    EXPECT_NEAR(e.zLow, -30.0f, 1e-4f);
}

TEST(ToolMeshes, OneSetPerToolNumberTheFirstToolWinning)
{
    gcode::CNC cnc;
    // Tool 1 appears twice with different sizes to show which one is kept. The default tool gets
    // number 2 below but has no cutting samples, so it produces no set.
    cnc.tools = {flatTool(1, 6.0f, 10.0f), flatTool(1, 2.0f, 4.0f), gcode::CncTool{},
                 flatTool(3, 4.0f, 8.0f)};
    cnc.tools[2].number = 2;
    ToolAssemblyProfileMap profiles;
    profiles[3].stopCollar = outline({{25, 8}, {35, 8}});
    // One point: no spindle.
    profiles[3].spindle = outline({{35, 20}});

    ToolMeshMap meshes = buildToolMeshSets(cnc, false, profiles);
    ASSERT_EQ(meshes.size(), 2u);
    EXPECT_EQ(meshes.count(2), 0u) << "a tool without a cutting profile";
    // The mesh counts vertices while the list counts floats, hence the division by 6.
    EXPECT_EQ(meshes.at(1).cuttingTool.vertexCount,
              std::int32_t(cuttingToolVertices(cnc.tools[0], false, 0.0f).size() / 6));
    EXPECT_EQ(meshes.at(1).stopCollar.vertexCount, 0);
    EXPECT_GT(meshes.at(3).stopCollar.vertexCount, 0);
    EXPECT_EQ(meshes.at(3).spindle.vertexCount, 0);
    EXPECT_EQ(meshes.at(3).stopCollar.baseColor, tool_mesh_colors::kStopCollarBase);
    // The colours are set even on a part without vertices, as the spindle is here.
    EXPECT_EQ(meshes.at(3).spindle.ambientColor, tool_mesh_colors::kSpindleAmbient);
    // The cutter under the collar ends at 25 mm, not at the flute end plus the stub.
    EXPECT_EQ(meshes.at(3).cuttingTool.vertexCount,
              std::int32_t(cuttingToolVertices(cnc.tools[3], false, 25.0f).size() / 6));
    releaseToolMeshes(meshes);
    EXPECT_TRUE(meshes.empty());
}

TEST(ToolMeshes, PoseIsTakenFromTheClampedMove)
{
    gcode::CncRunMove second;
    second.run.toolNumber = 4;
    second.move.position = {1, 2, 3};
    second.move.a = 90;
    gcode::CncRunMove third = second;
    third.move.position = {7, 8, 9};
    gcode::CNC moves;
    // Index 0 is a default move with tool number 0. The third move copies the second and differs
    // in position only, so the position tells which of the two was picked.
    moves.appendMoves({gcode::CncRunMove(), second, third});

    EXPECT_EQ(toolPoseAt(gcode::CNC(), 0, false).toolNumber, 0);
    const ToolPose none = toolPoseAt(moves, 0, false);
    EXPECT_EQ(none.toolNumber, 0);
    EXPECT_TRUE(none.visible);
    // Index 99 is clamped to the last move, index 2.
    const ToolPose pose = toolPoseAt(moves, 99, false);
    EXPECT_EQ(pose.toolNumber, 4);
    EXPECT_FALSE(pose.visible);
    EXPECT_EQ(pose.position, glm::vec3(7, 8, 9));
    EXPECT_EQ(pose.aAngle, 90.0f);

    // The frame of status 2 shows the stock cut up to move 1.
    const ToolPose shown = toolPoseForFrame(moves, 2, true, glm::vec3(10, 0, 0));
    // Status 2 maps to move 1 at (1, 2, 3), and the offset of 10 in X makes it 11. Status 1 maps
    // to move 0, which has no tool.
    EXPECT_EQ(shown.position, glm::vec3(11, 2, 3));
    EXPECT_EQ(toolPoseForFrame(moves, 1, true, {}).toolNumber, 0);
}

TEST(ToolMeshes, PoseTurnsMinusAAboutX)
{
    ToolPose pose;
    pose.position = {1, 2, 3};
    pose.aAngle = 90;
    // With w = 0 the translation drops out and the rotation is tested alone. Turning by -90
    // degrees about X carries +Z to +Y.
    const glm::vec4 tipAxis = toolPoseModel(pose) * glm::vec4(0, 0, 1, 0);
    EXPECT_NEAR(tipAxis.y, 1.0f, 1e-5f);
    EXPECT_NEAR(tipAxis.z, 0.0f, 1e-5f);
    // With w = 1 the origin is the tool tip; it must land on the pose position whatever the angle,
    // so the rotation has to be applied before the translation.
    const glm::vec4 tip = toolPoseModel(pose) * glm::vec4(0, 0, 0, 1);
    EXPECT_EQ(glm::vec3(tip), pose.position);
}

} // namespace
