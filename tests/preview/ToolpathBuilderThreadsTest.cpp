/*
 * Checks thread milling with geometry of known centre and radius: outlines and point lists are
 * computed here, run through the path builder, the generator, the program exporter and the wall
 * measurement, and compared with values worked out by hand. In most milling tests a circle mesh
 * goes into a scene, setInputMeshes and a generate call turn it into a preview mesh, and that mesh
 * is found again through the name map. Result codes, the scene's contents and the recorded busy
 * states are checked beside the geometry. The milling tests share the log behind hubLog(), which
 * their fixture resets before each one; the later tests on point lists need neither scene nor log.
 */
#include "LineMeshes.h"

#include <gcode/export/GcodeExport.h>
#include <gcode/reader/GcodeMotionParser.h>
#include <cam/Thread3DHoles.h>
#include <preview/internal/ThreadPathGenerator.h>
#include <cam/ThreadPathRequest.h>
#include <preview/ToolpathBuilder.h>

#include <render/primitives/GCodeGeometry.h>
#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/primitives/MeshBasicMaterial.h>
#include <project/Paths.h>
#include <render/scene/Scene.h>
#include <toolpath/Toolpath.h>
#include <toolpath/fitting/CircleFit.h>

#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace toolpath;

namespace preview {
namespace threadstest {
namespace {

using test::addLineMesh;
using test::HubLog;
using test::hubLog;
using test::makeLineMesh;
using cam::measureThreadWall;
using cam::wallAxisAlongY;

// A circle's outline: `count` points from angle 0 (degrees) spread evenly over each of the
// spans, so spans of unequal sizes give an unevenly tessellated circle.
std::vector<glm::vec2> circleOutline(const glm::vec2 &centre, float radius,
                                     const std::vector<std::pair<double, int>> &spans)
{
    // The first number of a span is the absolute angle where it ends, not its width. The end
    // itself is left out, so spans join without a doubled point and the outline does not repeat
    // its first point. With {90, 60} and {360, 6} the first span gives 0, 1.5 ... 88.5 degrees and
    // the second 90, 135 ... 315.
    std::vector<glm::vec2> points;
    double from = 0.0;
    for (const auto &[to, count] : spans) {
        for (int i = 0; i < count; ++i) {
            const double a = glm::radians(from + (to - from) * i / count);
            points.emplace_back(centre.x + radius * float(std::cos(a)),
                                centre.y + radius * float(std::sin(a)));
        }
        from = to;
    }
    return points;
}

// The default of 72 segments puts a point every 5 degrees; at radius 4.25 the chords then stay
// within about 0.004 of the true circle.
std::vector<glm::vec2> evenCircle(const glm::vec2 &centre, float radius, int segments = 72)
{
    return circleOutline(centre, radius, {{360.0, segments}});
}

// The moves of one preview, as the export reads them.
struct PreviewPath
{
    // Where both lists are filled they run in parallel: kinds[i] belongs to positions[i]. A caller
    // that looks at the shape alone may leave kinds empty, as the helix test does.
    std::vector<glm::vec3> positions;
    std::vector<MoveKind> kinds;
};

// googletest builds a new fixture object for each test, so the scene starts afresh while the log,
// reached through a function, would carry over without SetUp. Tests that loop over cases create a
// scene per case instead, so that the meshes of one case cannot show up in the next.
class ThreadMilling : public ::testing::Test
{
protected:
    // Clears the recorded busy states as well as the step callback and the throwing step, so a
    // test that ends early on a failed assertion cannot disturb the one after it.
    void SetUp() override { hubLog() = HubLog{}; }

    // An M10x1.5 internal thread milled with a 6 mm tool in an 8.5 mm pilot hole.
    static Thread2DPathRequest m10Request(double endDepth)
    {
        // A valid request that tests then spoil or vary one field at a time. The tool's centre
        // runs at 10 / 2 - 3 = 2 from the hole's centre. The depth is given as a positive number
        // while the path goes down to -endDepth, so 6.0 means a helix from z -6 up to 0, four
        // turns at pitch 1.5. Layering, hand and start position keep their defaults.
        Thread2DPathRequest request;
        request.dThreadDiameter = 10.0;
        request.dPitch = 1.5;
        request.dDrillDiameter = 8.5;
        request.bInside = true;
        PathGenParams &p = request.params;
        p.toolRadius = 3.0f;
        p.startDepth = 0.0f;
        p.endDepth = float(endDepth);
        p.startZ = 5.0f;
        p.safeZ = 10.0f;
        p.feedRate = 600.0f;
        p.plungeFeedRate = 300.0f;
        return request;
    }

    // Takes the request by value, so a test can pass m10Request(...) directly while the builder
    // still gets a named object.
    std::int32_t run(ToolpathBuilder &builder, Thread2DPathRequest request)
    {
        return builder.generateThread2D(request);
    }

    // The one preview of the builder's last run.
    PreviewPath previewOf(const ToolpathBuilder &builder) const
    {
        // Returns a value, so the fatal ASSERT macros cannot be used here. A mismatch is recorded
        // with EXPECT and an empty path comes back, which callers have to expect before they use
        // front() or back().
        const MeshNameMap names = builder.getMeshNameMap();
        EXPECT_EQ(names.size(), 1u);
        // The early return protects the index [0] below: a run without a preview has an empty map,
        // and begin() must not be dereferenced then.
        if (names.empty() || names.begin()->second.size() != 1)
            return {};
        EXPECT_EQ(names.begin()->first, 0);
        const Mesh *mesh = scene.findMeshRecursive(names.begin()->second[0]);
        EXPECT_NE(mesh, nullptr);
        // The null test on mesh matters because the EXPECT_NE above does not leave the function.
        const auto *geometry = mesh ? dynamic_cast<const GCodeGeometry *>(mesh->geometry) : nullptr;
        if (!geometry || !geometry->sourceToolpath)
            return {};
        // The moves behind the preview, with the first move's own kind (a drawn segment takes
        // the kind of the move that reaches its end).
        PreviewPath path;
        for (const PathMove &m : builder.copyPathHelperVertices()) {
            path.positions.emplace_back(m.x, m.y, m.z);
            path.kinds.push_back(m.kind == kCutMoveKind ? MoveKind::Cut : MoveKind::Rapid);
        }
        return path;
    }

    // The builders hold a pointer to the scene. As a fixture member it is destroyed after the
    // locals of the test body, so it outlives them; the looping tests get the same order by
    // declaring their own scene before the builder.
    Scene scene;
};

// Points of the path away from the centre: the helix of an internal thread.
std::vector<glm::vec3> helixPoints(const PreviewPath &path, const glm::vec2 &centre)
{
    // The tool enters and leaves a hole over its centre, and those moves are dropped here. The
    // limit of 0.1 is far below the helix radius of 2 yet wide enough to absorb float rounding at
    // the centre.
    std::vector<glm::vec3> helix;
    for (const glm::vec3 &p : path.positions)
        if (glm::distance(glm::vec2(p), centre) > 0.1f)
            helix.push_back(p);
    return helix;
}

struct HelixCase
{
    // The depth decides the number of turns at pitch 1.5: 6.0 gives 4 and 6.75 gives 4.5, so the
    // second kind ends on the side opposite to its start.
    const char *name;
    std::vector<std::pair<double, int>> spans;
    double endDepth;
    bool leftHand;
};

// Walks the helix point by point and ties height to the angle turned, so the check does not depend
// on how finely the path is divided. The radius is measured from the true centre, which exposes a
// centre taken as the mean of unevenly spread points.
TEST_F(ThreadMilling, InternalHelixKeepsItsRadiusAndRisesOnePitchPerTurn)
{
    const glm::vec2 centre(20.0f, -7.0f);
    const std::vector<HelixCase> cases = {
        {"whole turns", {{360.0, 72}}, 6.0, false},
        {"half a turn left over", {{360.0, 72}}, 6.75, false},
        {"left hand", {{360.0, 72}}, 6.75, true},
        // Dense on one side: the mean of the points lies far off the true centre.
        {"uneven tessellation", {{90.0, 60}, {360.0, 6}}, 6.0, false},
    };
    for (const HelixCase &c : cases) {
        SCOPED_TRACE(c.name);
        Scene fresh;
        // The circle has the pilot hole's radius, 8.5 / 2.
        Mesh *circle = addLineMesh(fresh, circleOutline(centre, 4.25f, c.spans));
        ToolpathBuilder builder(&fresh);
        builder.setInputMeshes({circle});
        Thread2DPathRequest request = m10Request(c.endDepth);
        request.bLeftHand = c.leftHand;
        ASSERT_EQ(builder.generateThread2D(request), kThreadDone);

        const MeshNameMap names = builder.getMeshNameMap();
        ASSERT_EQ(names.size(), 1u);
        ASSERT_EQ(names.at(0).size(), 1u);
        const auto *geometry =
            dynamic_cast<const GCodeGeometry *>(fresh.findMeshRecursive(names.at(0)[0])->geometry);
        ASSERT_NE(geometry, nullptr);
        const std::vector<glm::vec3> helix =
            helixPoints({test::movesOfPreview(*geometry->sourceToolpath).positions, {}}, centre);
        // Keeps the loops below from passing on an empty or very coarse helix. Over 4 turns, 101
        // points mean steps of about 14 degrees on average.
        ASSERT_GT(helix.size(), 100u);

        // Thread radius 5 less the tool's 3.
        for (const glm::vec3 &p : helix)
            ASSERT_NEAR(glm::distance(glm::vec2(p), centre), 2.0f, 0.01f);

        double turned = 0.0; // degrees, unwrapped
        for (std::size_t i = 1; i < helix.size(); ++i) {
            const glm::vec2 a = glm::vec2(helix[i - 1]) - centre;
            const glm::vec2 b = glm::vec2(helix[i]) - centre;
            // The cross product over the dot product gives the signed angle between neighbouring
            // points, from -180 to 180. Going from 355 degrees to 0 therefore counts as +5 rather
            // than -355, and the sum needs no unwrapping.
            const double step = glm::degrees(std::atan2(double(a.x) * b.y - double(a.y) * b.x,
                                                        double(a.x) * b.x + double(a.y) * b.y));
            // The path climbs in both cases, so the hand of the thread shows in the turning
            // direction: anticlockwise, a positive step, for right hand and clockwise for left
            // hand.
            EXPECT_EQ(step < 0.0, c.leftHand) << "point " << i;
            turned += std::abs(step);
            // A step of 5 degrees has to rise 1.5 x 5 / 360, about 0.0208. Checking neighbours
            // rather than just the two ends also catches a helix that climbs unevenly.
            ASSERT_NEAR(helix[i].z - helix[i - 1].z, 1.5 * std::abs(step) / 360.0, 1e-4)
                << "point " << i;
        }
        // The cut runs from the bottom up, so the deepest point comes first. The total for depth
        // 6.75 is 4.5 x 360 = 1620 degrees.
        EXPECT_NEAR(helix.front().z, -c.endDepth, 1e-5);
        EXPECT_NEAR(helix.back().z, 0.0, 1e-5);
        EXPECT_NEAR(turned, c.endDepth / 1.5 * 360.0, 1e-2);
    }
}

struct CodeCase
{
    // The numbers after the name replace fields of the valid request; drill and thread are
    // diameters, the other two sizes radii.
    const char *name;
    float circleRadius;
    float toolRadius;
    double drill;
    double thread;
    float startDepth;
    double pitch;
    std::int32_t result;
};

// Each refused run follows a successful one on the same builder, so the test shows both the code
// returned and the clearing of what the earlier run left behind.
TEST_F(ThreadMilling, UnusableRequestsMakeNoPathAndSayWhy)
{
    // Comparisons with NaN are false, so a plain test of start against end depth would let it
    // through. The expected code is the one for an invalid request, not the one for reversed
    // depths.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The first row breaks two rules: a tool of radius 4.3 exceeds both the 8.5 drill (8.6 across)
    // and the circle of 4.25. Its expected code fixes the order, with the drill compared before
    // the circles. The fourth row shows that equal depths count as reversed. The last one would
    // need 6 / 1e-6, six million turns.
    const std::vector<CodeCase> cases = {
        {"tool wider than the pilot hole", 4.25f, 4.3f, 8.5, 10.0, 0.0f, 1.5, kThreadToolOverDrill},
        {"pilot hole wider than the thread", 4.25f, 3.0f, 10.5, 10.0, 0.0f, 1.5,
         kThreadDrillOverThread},
        {"circle narrower than the tool", 2.5f, 3.0f, 8.5, 10.0, 0.0f, 1.5, kThreadHoleUnderTool},
        {"start depth at the end depth", 4.25f, 3.0f, 8.5, 10.0, 6.0f, 1.5, kThreadDepthReversed},
        {"no pitch", 4.25f, 3.0f, 8.5, 10.0, 0.0f, 0.0, kThreadInvalidRequest},
        {"start depth not a number", 4.25f, 3.0f, 8.5, 10.0, nan, 1.5, kThreadInvalidRequest},
        {"pitch too fine for the depth", 4.25f, 3.0f, 8.5, 10.0, 0.0f, 1e-6, kThreadInvalidRequest},
    };
    for (const CodeCase &c : cases) {
        SCOPED_TRACE(c.name);
        Scene fresh;
        Mesh *circle = addLineMesh(fresh, evenCircle({0, 0}, c.circleRadius));
        ToolpathBuilder builder(&fresh);
        builder.setInputMeshes({circle});
        // A preview of an earlier run goes in any case.
        Thread2DPathRequest good = m10Request(6.0);
        // A circle the tool fits into, so that the first run does leave a preview to be removed;
        // the narrow circle of one of the cases could not provide it.
        Mesh *wide = addLineMesh(fresh, evenCircle({30, 0}, 4.25f));
        builder.setInputMeshes({wide});
        ASSERT_EQ(builder.generateThread2D(good), kThreadDone);
        // Copied as a string now, because the refused run empties the name map and the mesh could
        // not be looked up afterwards.
        const std::string earlier = builder.getMeshNameMap().at(0).at(0);
        // Without a time above zero here, the later check for exactly 0.0 would not show that the
        // value was reset.
        ASSERT_GT(builder.getProcessingTime(), 0.0);

        builder.setInputMeshes({circle});
        Thread2DPathRequest request = m10Request(6.0);
        request.params.toolRadius = c.toolRadius;
        request.dDrillDiameter = c.drill;
        request.dThreadDiameter = c.thread;
        request.params.startDepth = c.startDepth;
        request.dPitch = c.pitch;
        EXPECT_EQ(builder.generateThread2D(request), c.result);
        // Map and scene are checked separately: clearing the names alone would leave the old mesh
        // visible in the scene.
        EXPECT_TRUE(builder.getMeshNameMap().empty());
        EXPECT_EQ(fresh.findMeshRecursive(earlier), nullptr);
        EXPECT_EQ(builder.getProcessingTime(), 0.0);
        EXPECT_EQ(hubLog().busy.back(), false);
    }
}

// A code other than kThreadDone does not mean that there is no path. One circle too narrow for the
// tool is reported, while the remaining ones are still milled in the same run.
TEST_F(ThreadMilling, NarrowCircleIsLeftOutAndTheOthersAreCut)
{
    Mesh *narrow = addLineMesh(scene, evenCircle({0, 0}, 2.5f));
    Mesh *wide = addLineMesh(scene, evenCircle({15, 0}, 4.25f));
    ToolpathBuilder builder(&scene);
    builder.setInputMeshes({narrow, wide});
    EXPECT_EQ(run(builder, m10Request(6.0)), kThreadHoleUnderTool);
    const PreviewPath path = previewOf(builder);
    // The loop below would pass on an empty path, so this assertion carries the claim that the
    // wide circle was cut.
    ASSERT_FALSE(path.positions.empty());
    // Around x 15 the tool's centre stays between 13 and 17; a move for the skipped circle would
    // lie near 0 and fail.
    for (const glm::vec3 &p : path.positions)
        EXPECT_GT(p.x, 10.0f);
}

struct LayerCase
{
    const char *name;
    bool inside;
    float circleRadius;
    bool layered;
    std::int32_t layers;
    bool repeat;
    // An empty list stands for a run that succeeds without cutting anything.
    std::vector<float> radii; // helix radii in cutting order
};

// Internal layers divide the way from the hole's centre to the final radius evenly, not the way
// from the pilot wall: three layers to radius 2 give 0.667, 1.333 and 2. The last layer lands on
// the final radius, and the repeat option adds one more pass there.
TEST_F(ThreadMilling, LayersStepTheRadiusTowardsTheThread)
{
    // Boss of radius 5: the tool starts at 3 + 5 and ends at the thread root,
    // (10 - 1.5 x 1.0825) / 2 + 3.
    const float root = float((10.0 - 1.5 * 1.0825) * 0.5 + 3.0);
    // The first row asks for three layers with layering off and expects one, so the count must be
    // ignored then. For the boss, root is 8.37625 / 2 + 3 = 7.188; two layers from 8 down to it
    // pass 7.594 first. The last row has layering on with a count of zero, which is no error but
    // yields no helix.
    const std::vector<LayerCase> cases = {
        {"internal, layering off", true, 4.25f, false, 3, false, {2.0f}},
        {"internal, three layers", true, 4.25f, true, 3, false, {2.0f / 3, 4.0f / 3, 2.0f}},
        {"internal, last layer again", true, 4.25f, true, 2, true, {1.0f, 2.0f, 2.0f}},
        {"external, two layers", false, 5.0f, true, 2, false, {(8.0f + root) / 2, root}},
        {"external, last layer again", false, 5.0f, false, 1, true, {root, root}},
        {"no layers", true, 4.25f, true, 0, false, {}},
    };
    const glm::vec2 centre(3.0f, 4.0f);
    for (const LayerCase &c : cases) {
        SCOPED_TRACE(c.name);
        Scene fresh;
        Mesh *circle = addLineMesh(fresh, evenCircle(centre, c.circleRadius));
        ToolpathBuilder builder(&fresh);
        builder.setInputMeshes({circle});
        Thread2DPathRequest request = m10Request(3.0);
        request.bInside = c.inside;
        request.bLayered = c.layered;
        request.nLayerCount = c.layers;
        request.bRepeat = c.repeat;
        ASSERT_EQ(builder.generateThread2D(request), kThreadDone);

        // Each helix runs 2 turns from z -3 up to 0: one per return to the bottom.
        std::vector<float> radii;
        const MeshNameMap names = builder.getMeshNameMap();
        // Without layers a preview may be absent or hold just moves above the surface; both
        // satisfy this branch. It has to come before names.at(0), which throws when the key is
        // missing.
        if (c.radii.empty()) {
            for (const auto &entry : names)
                for (const std::string &id : entry.second) {
                    const auto *g =
                        dynamic_cast<const GCodeGeometry *>(fresh.findMeshRecursive(id)->geometry);
                    for (const glm::vec3 &p : g->sourceToolpath->positions)
                        EXPECT_GT(p.z, 0.0f);
                }
            continue;
        }
        ASSERT_EQ(names.at(0).size(), 1u);
        const auto *g =
            dynamic_cast<const GCodeGeometry *>(fresh.findMeshRecursive(names.at(0)[0])->geometry);
        const std::vector<glm::vec3> positions = test::movesOfPreview(*g->sourceToolpath).positions;
        for (std::size_t i = 0; i < positions.size(); ++i) {
            // Equals the layer's radius whenever the point turns out to be the start of a helix.
            const float d = glm::distance(glm::vec2(positions[i]), centre);
            // A helix starts on the +x side of the centre at z -3 and its next point is higher.
            // The centre at the same depth fails the strict x comparison, and after one turn the
            // path is back on that side at z -1.5, so a helix is counted once. The bound on i
            // keeps positions[i + 1] inside the list.
            const bool startsHelix = std::abs(positions[i].z + 3.0f) < 1e-4f &&
                                     std::abs(positions[i].y - centre.y) < 1e-4f &&
                                     positions[i].x > centre.x && i + 1 < positions.size() &&
                                     positions[i + 1].z > positions[i].z;
            if (startsHelix)
                radii.push_back(d);
        }
        // Has to be fatal, since the loop below indexes the expected radii with the same i.
        ASSERT_EQ(radii.size(), c.radii.size());
        for (std::size_t i = 0; i < radii.size(); ++i)
            EXPECT_NEAR(radii[i], c.radii[i], 1e-3) << "helix " << i;
    }
}

// The next hole is the one nearest to the tool's current place. From 0 the circles at 10 and -10
// tie and the one selected first is taken; from 10 the one at -10 is 20 away and the one at 40 is
// 30 away. The farthest circle is selected first on purpose, so plain selection order would fail.
TEST_F(ThreadMilling, HolesAreVisitedNearestFirstFromTheStart)
{
    // Equal distances from the start: the earlier selected circle wins.
    Mesh *far = addLineMesh(scene, evenCircle({40, 0}, 4.25f));
    Mesh *right = addLineMesh(scene, evenCircle({10, 0}, 4.25f));
    Mesh *left = addLineMesh(scene, evenCircle({-10, 0}, 4.25f));
    ToolpathBuilder builder(&scene);
    builder.setInputMeshes({far, right, left});
    ASSERT_EQ(run(builder, m10Request(1.5)), kThreadDone);
    const PreviewPath path = previewOf(builder);

    std::vector<float> visited; // x of each hole in the order the tool plunges into it
    // A plunge is a single move from the retract height of 5 to the bottom at -1.5, and the limits
    // 4 and -1 separate it from the helix points. It goes down at the hole's centre, which lets
    // its x be compared exactly below.
    for (std::size_t i = 1; i < path.positions.size(); ++i)
        if (path.positions[i].z < -1.0f && path.positions[i - 1].z > 4.0f)
            visited.push_back(path.positions[i].x);
    EXPECT_EQ(visited, (std::vector<float>{10.0f, -10.0f, 40.0f}));

    // The first and every later hole are reached by rapids at the retract height, the
    // helices by feed moves; the tool ends above the last hole.
    ASSERT_EQ(path.kinds.size(), path.positions.size());
    for (std::size_t i = 0; i < path.positions.size(); ++i) {
        if (path.positions[i].z < 0.0f) {
            EXPECT_EQ(path.kinds[i], MoveKind::Cut) << "move " << i;
        }
    }
    EXPECT_EQ(path.kinds.front(), MoveKind::Rapid);
    // The final height is startZ, 5, and not the safeZ of 10 from the same request.
    EXPECT_LT(glm::distance(path.positions.back(), glm::vec3(40.0f, 0.0f, 5.0f)), 1e-4f);
    EXPECT_GT(builder.getProcessingTime(), 0.0);
}

// With the default start the two circles tie and the right one, selected first, would win. From x
// -30 the left one is 20 away and the right one 40, so the order turns round.
TEST_F(ThreadMilling, StartPositionChangesTheFirstHole)
{
    Mesh *right = addLineMesh(scene, evenCircle({10, 0}, 4.25f));
    Mesh *left = addLineMesh(scene, evenCircle({-10, 0}, 4.25f));
    ToolpathBuilder builder(&scene);
    builder.setInputMeshes({right, left});
    Thread2DPathRequest request = m10Request(1.5);
    // The flag is set together with the coordinate; startY keeps its default.
    request.params.enableStartPosition = true;
    request.params.startX = -30.0f;
    ASSERT_EQ(run(builder, request), kThreadDone);
    const PreviewPath path = previewOf(builder);
    ASSERT_FALSE(path.positions.empty());
    // The path begins above the first hole, so the start position influences the order but is not
    // itself a point of the path.
    EXPECT_LT(glm::distance(path.positions.front(), glm::vec3(-10.0f, 0.0f, 5.0f)), 1e-4f);
}

// The log's hooks act in the middle of a run, at a given step. One builder is used throughout,
// which also shows that neither a stopped nor a failed run leaves it unusable.
TEST_F(ThreadMilling, StopAndFailureEndTheRunWithTheirOwnCodes)
{
    Mesh *a = addLineMesh(scene, evenCircle({0, 0}, 4.25f));
    Mesh *b = addLineMesh(scene, evenCircle({20, 0}, 4.25f));
    ToolpathBuilder builder(&scene);
    builder.setInputMeshes({a, b});

    // The lambda refers to the local builder, while the log lives on after the test.
    hubLog().onStep = [&builder](int step) {
        if (step == 2)
            builder.requestStop();
    };
    EXPECT_EQ(run(builder, m10Request(3.0)), kThreadGenerationStopped);
    EXPECT_EQ(hubLog().busy.back(), false);
    // Removed before the next run; otherwise step 2 would ask for a stop again and hide the
    // failure that is tested next.
    hubLog().onStep = nullptr;

    // Makes the hook throw during the run. The exception must not reach the caller: it is turned
    // into a result code, and the busy state still ends as false.
    hubLog().throwAtStep = 2;
    EXPECT_EQ(run(builder, m10Request(3.0)), kThreadGenerationFailed);
    EXPECT_EQ(hubLog().busy.back(), false);
    // Switches the throwing off again, so the last run can go through to the end.
    hubLog().throwAtStep = -1;

    // A stop asked for in an earlier run does not end the next one.
    EXPECT_EQ(run(builder, m10Request(3.0)), kThreadDone);
}

// Two generators work on the same scene and the same circle. A run replaces the meshes named in
// the generator's own map, so the second generator's rerun must leave the first one's preview in
// place.
TEST_F(ThreadMilling, GeneratorsKeepTheirOwnPreviews)
{
    Mesh *circle = addLineMesh(scene, evenCircle({0, 0}, 4.25f));
    Thread2DPathGenerator first(&scene);
    Thread2DPathGenerator second(&scene);
    first.setInputMeshes({circle});
    second.setInputMeshes({circle});
    Thread2DPathRequest request = m10Request(3.0);
    ASSERT_EQ(first.generate(request), kThreadDone);
    ASSERT_EQ(second.generate(request), kThreadDone);
    // Both names are taken before the rerun, as the second generator's map holds a new name
    // afterwards.
    const std::string kept = first.getMeshNameMap().at(0).at(0);
    const std::string replaced = second.getMeshNameMap().at(0).at(0);
    ASSERT_EQ(second.generate(request), kThreadDone);
    EXPECT_NE(scene.findMeshRecursive(kept), nullptr);
    EXPECT_EQ(scene.findMeshRecursive(replaced), nullptr);
    EXPECT_GT(first.getProcessingTime(), 0.0);

    // The operation's names of an earlier session go with the next run.
    Thread2DPathGenerator restored(&scene);
    restored.setInputMeshes({circle});
    // Handing over a name map also hands over the right to remove those meshes: the next run
    // deletes the first generator's preview although another object created it.
    restored.setMeshNameMap(first.getMeshNameMap());
    ASSERT_EQ(restored.generate(request), kThreadDone);
    EXPECT_EQ(scene.findMeshRecursive(kept), nullptr);
}

TEST_F(ThreadMilling, GroupColoursStayInRangeAndRepeat)
{
    auto paint = [this](const std::vector<glm::vec2> &outline) {
        Mesh *mesh = addLineMesh(scene, outline);
        // Colours are written into the material, so each mesh gets one of its own; a shared one
        // would give boundary and hole the same colour.
        mesh->material = new MeshBasicMaterial();
        return mesh;
    };
    std::vector<glm::vec3> firstColours;
    // The second round uses new meshes and a new generator. Equal colours then mean that the
    // choice depends neither on chance nor on how many groups were coloured before.
    for (int round = 0; round < 2; ++round) {
        Mesh *outer = paint(test::rectOutline(0, 0, 50, 50));
        Mesh *hole = paint(test::rectOutline(10, 10, 20, 20));
        Mesh *otherHole = paint(test::rectOutline(30, 30, 40, 40));
        Mesh *apart = paint(test::rectOutline(100, 0, 120, 20));
        Thread2DPathGenerator generator(&scene);
        const auto groups = generator.groupClosedMeshes({outer, hole, otherHole, apart});
        ASSERT_EQ(groups.size(), 2u);
        EXPECT_EQ(outer->material->color, glm::vec3(1.0f));
        EXPECT_EQ(apart->material->color, glm::vec3(1.0f));
        const glm::vec3 c = hole->material->color;
        EXPECT_EQ(otherHole->material->color, c);
        for (int k = 0; k < 3; ++k) {
            EXPECT_GE(c[k], 0.0f);
            EXPECT_LE(c[k], 0.85f);
        }
        firstColours.push_back(c);
    }
    EXPECT_EQ(firstColours[0], firstColours[1]);
}

// The distance from p to the nearest segment of the polyline.
double distanceToPolyline(const glm::dvec3 &p, const std::vector<glm::dvec3> &line)
{
    // Starts at infinity, so a line of fewer than two points fails a tolerance check instead of
    // passing it.
    double best = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
        const glm::dvec3 d = line[i + 1] - line[i];
        const double length2 = glm::dot(d, d);
        // The projection onto the segment is clamped to its ends. For p (3, 4, 0) and a segment
        // from the origin to (2, 0, 0), t is 6 / 4 = 1.5, becomes 1, and the distance is taken to
        // the end point, about 4.12. A segment of zero length would divide by zero, so its start
        // point is used.
        const double t =
            length2 > 0.0 ? glm::clamp(glm::dot(p - line[i], d) / length2, 0.0, 1.0) : 0.0;
        best = std::min(best, glm::distance(p, line[i] + d * t));
    }
    return best;
}

// Takes the preview's own toolpath through the exporter to program text and back through the
// reader, once with straight moves and once with arcs. The depth of 6.75 gives 4.5 turns, so the
// arc case also has to deal with a part turn at the end.
TEST_F(ThreadMilling, ExportedProgramReadsBackAlongThePreview)
{
    const glm::vec2 centre(20.0f, -7.0f);
    ToolpathBuilder builder(&scene);
    builder.setInputMeshes({addLineMesh(scene, evenCircle(centre, 4.25f))});
    ASSERT_EQ(run(builder, m10Request(6.75)), kThreadDone);
    const Mesh *preview = scene.findMeshRecursive(builder.getMeshNameMap().at(0).at(0));
    const auto *geometry = dynamic_cast<const GCodeGeometry *>(preview->geometry);
    ASSERT_NE(geometry, nullptr);

    // These settings repeat m10Request by hand: diameter 6 is twice the tool radius 3, and feeds,
    // depth, start height and pitch are the same numbers. A change there has to be made here as
    // well.
    gcode::ExportOperation thread;
    thread.type = PathType::kThread2D;
    thread.name = "Thread";
    gcode::ExportTool mill;
    mill.number = 1;
    mill.diameter = 6.0;
    mill.feedRate = 600;
    mill.plungeFeedRate = 300;
    mill.spindleSpeed = 12000;
    thread.tools = {mill};
    thread.endDepth = 6.75f;
    thread.startZ = 5.0f;
    thread.threadPitch = 1.5;
    gcode::ExportToolpath mesh;
    mesh.path = geometry->sourceToolpath;
    thread.toolpaths[0] = {mesh};

    std::vector<glm::dvec3> drawn;
    for (const glm::vec3 &p : geometry->sourceToolpath->positions)
        drawn.emplace_back(p);
    for (bool arcs : {false, true}) {
        SCOPED_TRACE(arcs ? "arcs" : "lines");
        gcode::ExportProject project;
        project.arcFitting = arcs;
        const gcode::ExportResult program = gcode::exportProgram(project, {thread});
        ASSERT_EQ(program.status, gcode::ExportStatus::Done);
        std::istringstream text(program.text);
        GcodeMotionParser reader;
        ASSERT_TRUE(reader.parseProgram(text));
        std::vector<glm::dvec3> read;
        for (const GcodePathPoint &p : reader.points)
            read.emplace_back(p.x, p.y, p.z);
        // With fewer than two points there is no line to measure against.
        ASSERT_GT(read.size(), 2u);
        // Every drawn point is on the machine's path within the writers' 0.01 mm (with arcs
        // also the reader's chords), and every cut below the top on the helix or the centre.
        const double tolerance = arcs ? 0.02 : 0.01;
        double worst = 0.0;
        for (const glm::dvec3 &p : drawn)
            worst = std::max(worst, distanceToPolyline(p, read));
        EXPECT_LT(worst, tolerance);
        // The opposite direction of the check: the loop before it finds drawn points the program
        // misses, this one finds program points that stray from the drawing. Points at the top and
        // above are skipped, since moves between positions belong there; below it the tool is
        // either on the centre line or at radius 2.
        for (const glm::dvec3 &p : read) {
            if (p.z > -1e-3)
                continue;
            const double r = glm::distance(glm::dvec2(p), glm::dvec2(centre));
            ASSERT_TRUE(r < 1e-3 || std::abs(r - 2.0) < 0.01) << p.x << " " << p.y << " " << p.z;
        }
    }
}

// ---- 3D threads ----

// Points of an arc of the circle about an axis along y (across = x-z, the angle from +x
// towards +z) or along z (across = x-y), repeated on each of the levels along the axis.
std::vector<glm::dvec3> arcAboutAxis(bool alongY, const glm::dvec3 &centre, double radius,
                                     double fromDeg, double toDeg, int count,
                                     const std::vector<double> &levels)
{
    // Both end angles are included, so a level gets count + 1 points: 60 to 300 degrees with count
    // 48 gives 49 points, 5 degrees apart. Full circles are therefore asked for as 0 to 350,
    // because 360 would double the first point. The component of centre along the axis is not
    // used; the levels are absolute.
    std::vector<glm::dvec3> points;
    for (double level : levels) {
        for (int i = 0; i <= count; ++i) {
            const double a = glm::radians(fromDeg + (toDeg - fromDeg) * i / count);
            const double u = radius * std::cos(a), v = radius * std::sin(a);
            points.push_back(alongY ? glm::dvec3(centre.x + u, level, centre.z + v)
                                    : glm::dvec3(centre.x + u, centre.y + v, level));
        }
    }
    return points;
}

// The open arcs leave out 120 degrees, which pulls the mean of the points away from the centre, so
// the cases pass only with a real fit. Along the axis the expected centre is 1.0, the mean of the
// levels 0.5 and 1.5.
TEST(PointCloudCircle, FitsTheCircleAcrossEitherAxis)
{
    struct FitCase
    {
        const char *name;
        bool alongY;
        glm::dvec3 centre; // the component along the axis is the levels' mean
        double radius;
        double fromDeg, toDeg;
    };
    const std::vector<FitCase> cases = {
        {"along y, full circle", true, {3.0, 1.0, -5.0}, 4.25, 0.0, 350.0},
        {"along y, a third open", true, {-12.0, 1.0, 7.5}, 2.0, 60.0, 300.0},
        {"along z, full circle", false, {3.0, -5.0, 1.0}, 4.25, 0.0, 350.0},
        {"along z, a third open", false, {40.0, 25.0, 1.0}, 0.8, 100.0, 340.0},
    };
    for (const FitCase &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<glm::dvec3> points =
            arcAboutAxis(c.alongY, c.centre, c.radius, c.fromDeg, c.toDeg, 36, {0.5, 1.5});
        const glm::dvec3 axis = c.alongY ? glm::dvec3(0, 1, 0) : glm::dvec3(0, 0, 1);
        glm::dvec3 centre;
        double radius = 0.0;
        // Starts at a value that is no valid error, so a fit that forgets to write it fails the
        // comparison.
        double error = -1.0;
        ASSERT_TRUE(PointCloud3f::fitCircleAboutAxis(points, axis, centre, radius));
        EXPECT_NEAR(centre.x, c.centre.x, 1e-3);
        EXPECT_NEAR(centre.y, c.centre.y, 1e-3);
        EXPECT_NEAR(centre.z, c.centre.z, 1e-3);
        EXPECT_NEAR(radius, c.radius, 1e-3);
        // The error is taken in space: the rims lie 0.5 mm off the middle plane.
        ASSERT_TRUE(PointCloud3f::fitCircleAboutAxis(points, axis, centre, radius, &error));
        // For radius 4.25 the points lie hypot(4.25, 0.5) = 4.279 from the fitted centre, which
        // makes the error about 0.029 even though the circle itself is exact.
        EXPECT_NEAR(error, std::hypot(c.radius, 0.5) - c.radius, 1e-3);
    }
}

TEST(PointCloudCircle, RefusesWhatIsNoCircle)
{
    // The values 7 match none of the shapes below, so a write by one of the refused fits would
    // show at the end.
    glm::dvec3 centre(7.0);
    double radius = 7.0;
    // In the x-z plane across the axis these points are collinear, so no finite circle passes
    // through them. The following inputs fail for other reasons: too few points, then an axis of
    // zero length.
    const std::vector<glm::dvec3> line = {{0, 0, 0}, {1, 0, 1}, {2, 0, 2}, {3, 0, 3}};
    EXPECT_FALSE(PointCloud3f::fitCircleAboutAxis(line, {0, 1, 0}, centre, radius));
    const std::vector<glm::dvec3> two = {{0, 0, 0}, {1, 0, 1}};
    EXPECT_FALSE(PointCloud3f::fitCircleAboutAxis(two, {0, 1, 0}, centre, radius));
    const std::vector<glm::dvec3> circle = arcAboutAxis(true, {0, 0, 0}, 1.0, 0, 350, 36, {0.0});
    EXPECT_FALSE(PointCloud3f::fitCircleAboutAxis(circle, {0, 0, 0}, centre, radius));
    // Rims far apart against a small circle: the error in space is too large to pass.
    const std::vector<glm::dvec3> rims = arcAboutAxis(true, {0, 0, 0}, 1.0, 0, 350, 36, {-5, 5});
    // With the rims 5 from the middle plane and a radius of 1, the points are sqrt(26) = 5.1 from
    // the centre, about 4.1 more than the radius.
    double error = 0.0;
    EXPECT_FALSE(PointCloud3f::fitCircleAboutAxis(rims, {0, 1, 0}, centre, radius, &error));
    // A failed fit leaves the outputs alone.
    EXPECT_EQ(centre, glm::dvec3(7.0));
    EXPECT_EQ(radius, 7.0);
}

TEST(SideWall, TwoRimsAlongYAreMeasuredInTheXzPlane)
{
    // A side hole's wall: two rims at y = -2 and y = 4, 240 degrees of the circle, so its box
    // middle lies off the circle's centre.
    const glm::dvec3 truth(5.0, 1.0, -3.0);
    // In x the wall reaches from 0.75 to 7.125, whose middle is 3.94 and not 5, so a centre taken
    // from the box would miss the tolerance clearly.
    const std::vector<glm::dvec3> wall =
        arcAboutAxis(true, truth, 4.25, 60.0, 300.0, 48, {-2.0, 4.0});
    ASSERT_TRUE(wallAxisAlongY(wall));
    glm::dvec3 centre;
    double diameter = 0.0;
    // The solid's middle passed in differs from the truth in x and z, which proves that those two
    // come from the fit. In y it agrees with the rims' middle, so this case does not tell the two
    // sources apart.
    ASSERT_TRUE(measureThreadWall(wall, {-7.0, 1.0, 9.0}, centre, diameter));
    EXPECT_NEAR(centre.x, truth.x, 1e-3);
    EXPECT_NEAR(centre.y, 1.0, 1e-3);
    EXPECT_NEAR(centre.z, truth.z, 1e-3);
    EXPECT_NEAR(diameter, 8.5, 1e-3);

    // Upright walls, and walls with a third level or too few heights, keep the upright axis.
    EXPECT_FALSE(wallAxisAlongY(arcAboutAxis(false, truth, 4.25, 0, 350, 36, {-2.0, 4.0})));
    EXPECT_FALSE(wallAxisAlongY(arcAboutAxis(true, truth, 4.25, 60, 300, 48, {-2.0, 1.0, 4.0})));
    EXPECT_FALSE(wallAxisAlongY({{0, 0, 0}, {1, 1, 0}, {2, 0, 1}, {3, 1, 1}, {4, 0, 2}}));
    // Six points on two y levels with six different heights are enough. The list before it has two
    // y levels too, but its five points share three heights.
    EXPECT_TRUE(wallAxisAlongY({{0, 0, 0}, {1, 1, 1}, {2, 0, 2}, {3, 1, 3}, {4, 0, 4}, {5, 1, 5}}));
}

TEST(ThreadWall, UprightWallsAreFittedAboutTheVerticalAxis)
{
    // 240 degrees of an upright wall on three levels: the box middle lies off the centre.
    const glm::dvec3 truth(-4.0, 6.0, 0.0);
    const std::vector<glm::dvec3> wall =
        arcAboutAxis(false, truth, 3.0, 30.0, 270.0, 40, {-6.0, -3.0, 0.0});
    ASSERT_FALSE(wallAxisAlongY(wall));
    glm::dvec3 centre;
    double diameter = 0.0;
    // Height and section have different sources here: x and y come from the fitted circle, while z
    // is taken from the solid's middle, -3.5, and not from the wall's mid height, -3.
    ASSERT_TRUE(measureThreadWall(wall, {0.0, 0.0, -3.5}, centre, diameter));
    EXPECT_NEAR(centre.x, truth.x, 1e-6);
    EXPECT_NEAR(centre.y, truth.y, 1e-6);
    EXPECT_NEAR(centre.z, -3.5, 1e-9);
    EXPECT_NEAR(diameter, 6.0, 1e-6);
}

TEST(ThreadWall, WithoutACircleTheSolidOrTheWallsBoxGivesTheCentre)
{
    // Points on a line across the axis fit no circle; the farthest pair is the diameter.
    std::vector<glm::dvec3> sideLine;
    // Two y levels and seven heights make this a wall along y. Across that axis its extents are 6
    // in x and 12 in z, so the farthest pair is sqrt(180) apart.
    for (int i = 0; i <= 6; ++i) {
        sideLine.emplace_back(1.0 + i, -1.0, 2.0 * i);
        sideLine.emplace_back(1.0 + i, 1.0, 2.0 * i);
    }
    std::vector<glm::dvec3> diagonal; // upright, as wide in x as in y
    for (int i = 0; i <= 6; ++i)
        for (double z : {0.0, 1.0, 2.0})
            diagonal.emplace_back(i, i, z);
    struct FallbackCase
    {
        const char *name;
        // A reference, so the two lists above have to stay alive for as long as the cases do.
        const std::vector<glm::dvec3> &wall;
        glm::dvec3 meshCentre;
        glm::dvec3 centre;
        double diameter;
    };
    const FallbackCase cases[] = {
        // Unequal extents that the pair spans: the solid's middle.
        {"side line", sideLine, {0.0, 0.5, 9.0}, {0.0, 0.5, 9.0}, 13.416},
        // Equal extents: the wall's box middle, as the solid's lies well away from it...
        {"diagonal, solid elsewhere", diagonal, {20.0, 0.0, 0.0}, {3.0, 3.0, 1.0}, 8.485},
        // ...but the solid's middle when the two nearly agree.
        {"diagonal, solid near", diagonal, {3.1, 3.0, 1.0}, {3.1, 3.0, 1.0}, 8.485},
    };
    for (const FallbackCase &c : cases) {
        SCOPED_TRACE(c.name);
        glm::dvec3 centre;
        double diameter = 0.0;
        ASSERT_TRUE(measureThreadWall(c.wall, c.meshCentre, centre, diameter));
        EXPECT_NEAR(centre.x, c.centre.x, 1e-9);
        EXPECT_NEAR(centre.y, c.centre.y, 1e-9);
        EXPECT_NEAR(centre.z, c.centre.z, 1e-9);
        // With a tolerance of 1e-9 the expected values are exact to three decimals: sqrt(180) =
        // 13.41641 has to come back as 13.416 and sqrt(72) = 8.48528 as 8.485. The 2 between the
        // levels along the axis does not enter the distance.
        EXPECT_NEAR(diameter, c.diameter, 1e-9);
    }
}

TEST(ThreadWall, HalfACircleIsMeasuredByItsFarthestPair)
{
    // One extent twice the other: the pair's middle at the wall's mid height, whatever the
    // solid's middle says; few points search every pair, many the extremes along the section's
    // principal axis.
    const glm::dvec3 truth(2.0, -1.0, 0.0);
    // Two levels of count + 1 points give 122 and 2402, one on either side of the limit of 1000
    // where the search changes.
    for (int count : {60, 1200}) {
        SCOPED_TRACE(count);
        const std::vector<glm::dvec3> wall =
            arcAboutAxis(false, truth, 5.0, 0.0, 180.0, count, {-4.0, 0.0});
        // Ties the two counts to that limit; if they were changed so that both fell on one side,
        // one of the searches would go untested.
        ASSERT_EQ(wall.size() > 1000, count > 1000);
        glm::dvec3 centre;
        double diameter = 0.0;
        ASSERT_TRUE(measureThreadWall(wall, {9.0, 9.0, 9.0}, centre, diameter));
        // The pair is the two ends of the arc, (7, -1) and (-3, -1), with the middle (2, -1). The
        // height is the middle of -4 and 0, so nothing of the solid's middle at 9 may appear in
        // the result.
        EXPECT_NEAR(centre.x, truth.x, 1e-6);
        EXPECT_NEAR(centre.y, truth.y, 1e-6);
        EXPECT_NEAR(centre.z, -2.0, 1e-9);
        EXPECT_NEAR(diameter, 10.0, 1e-3);
    }
}

} // namespace
} // namespace threadstest
} // namespace preview
