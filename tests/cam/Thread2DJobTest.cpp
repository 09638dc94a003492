// The 2D thread milling as a headless job: an inside thread's helix keeps the radius the
// thread leaves for the mill about the fitted centre and goes down one pitch a turn, either
// hand; requests that cannot be milled are refused with their own codes and no passes; a
// circle narrower than the tool is left out while the others are cut; layers step the radius
// towards the thread; holes nearest first from the start; Stop.

#include <cam/Thread2DGenerator.h>

#include <platform/Job.h>

#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace {

using namespace toolpath;

// A drawn circle, closed: `count` corners from angle 0 (degrees) spread evenly over each of
// the spans, so spans of unequal sizes give an unevenly tessellated circle.
cam::LineShape drawnCircle(double cx, double cy, double r,
                           const std::vector<std::pair<double, int>> &spans = {{360.0, 48}})
{
    std::vector<glm::dvec2> ring;
    double from = 0.0;
    for (const auto &[to, count] : spans) {
        for (int i = 0; i < count; ++i) {
            const double a = glm::radians(from + (to - from) * i / count);
            ring.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a));
        }
        from = to;
    }
    ring.push_back(ring.front());
    cam::LineShape shape = cam::regionShape(ring, glm::mat4(1.0f));
    shape.id = "circle";
    return shape;
}

// An M10 x 1.5 inside thread for a 4 mm mill (by default) over an 8.5 mm pilot hole.
Thread2DPathRequest m10(double endDepth, float toolRadius = 2.0f)
{
    Thread2DPathRequest request;
    PathGenParams &p = request.params;
    p.toolRadius = toolRadius;
    p.startDepth = 0.0f;
    p.endDepth = static_cast<float>(endDepth);
    p.startZ = 5.0f;
    p.safeZ = 10.0f;
    p.feedRate = 600.0f;
    p.plungeFeedRate = 300.0f;
    request.dThreadDiameter = 10.0;
    request.dPitch = 1.5;
    request.dDrillDiameter = 8.5;
    request.bInside = true;
    return request;
}

std::vector<glm::vec3> threadCuts(const cam::OperationResult &made)
{
    std::vector<glm::vec3> cuts;
    for (const auto &[layer, paths] : made.passes)
        for (const auto &path : paths)
            for (std::size_t i = 0; i < path->size(); ++i)
                if (isCutting(path->kinds[i]) && path->positions[i].z < -1e-4f)
                    cuts.push_back(path->positions[i]);
    return cuts;
}

// The run's one toolpath as moves: the points the tool reaches in order, each with the kind
// of the move that reaches it (the first point's kind is that of the move leaving it).
struct Moves
{
    std::vector<glm::vec3> positions;
    std::vector<MoveKind> kinds;
};

Moves movesOf(const cam::OperationResult &made)
{
    Moves moves;
    EXPECT_EQ(made.passes.size(), 1u);
    if (made.passes.empty() || made.passes.begin()->second.size() != 1)
        return moves;
    EXPECT_EQ(made.passes.begin()->first, 0);
    const Toolpath &segments = *made.passes.begin()->second.front();
    for (std::size_t i = 0; i + 1 < segments.size(); i += 2) {
        const glm::vec3 &a = segments.positions[i];
        const glm::vec3 &b = segments.positions[i + 1];
        if (i == 0) {
            moves.positions.push_back(a);
            moves.kinds.push_back(segments.kinds[i + 1]);
        }
        if (a != b) {
            moves.positions.push_back(b);
            moves.kinds.push_back(segments.kinds[i + 1]);
        }
    }
    return moves;
}

// Points of the path away from the centre: the helix of an inside thread.
std::vector<glm::vec3> helixPoints(const Moves &moves, const glm::vec2 &centre)
{
    std::vector<glm::vec3> helix;
    for (const glm::vec3 &p : moves.positions)
        if (glm::distance(glm::vec2(p), centre) > 0.1f)
            helix.push_back(p);
    return helix;
}

TEST(Thread2DJob, HelixKeepsTheThreadsRadiusAndGoesDownAPitchATurn)
{
    struct HelixCase
    {
        const char *name;
        std::vector<std::pair<double, int>> spans;
        double endDepth;
        bool leftHand;
    };
    const HelixCase cases[] = {
        {"whole turns", {{360.0, 72}}, 6.0, false},
        {"half a turn left over", {{360.0, 72}}, 6.75, false},
        {"left hand", {{360.0, 72}}, 6.75, true},
        // Dense on one side: the mean of the points lies far off the true centre.
        {"uneven tessellation", {{90.0, 60}, {360.0, 6}}, 6.0, false},
    };
    const glm::vec2 centre(20.0f, -7.0f);
    for (const HelixCase &c : cases) {
        SCOPED_TRACE(c.name);
        cam::Thread2DInput in;
        in.request = m10(c.endDepth);
        in.request.bLeftHand = c.leftHand;
        in.circles = {drawnCircle(centre.x, centre.y, 4.25, c.spans)};
        InlineJobContext job;
        const cam::OperationResult made = cam::generateThread2D(in, job);
        ASSERT_EQ(made.code, kThreadDone);
        EXPECT_GT(made.processingTime, 0.0);
        const std::vector<glm::vec3> helix = helixPoints(movesOf(made), centre);
        ASSERT_GT(helix.size(), 100u);

        // The mill's centre runs the thread's radius less its own: 5 - 2.
        for (const glm::vec3 &p : helix)
            ASSERT_NEAR(glm::distance(glm::vec2(p), centre), 3.0f, 0.01f);

        double turned = 0.0; // degrees, unwrapped
        for (std::size_t i = 1; i < helix.size(); ++i) {
            const glm::vec2 a = glm::vec2(helix[i - 1]) - centre;
            const glm::vec2 b = glm::vec2(helix[i]) - centre;
            const double step = glm::degrees(std::atan2(double(a.x) * b.y - double(a.y) * b.x,
                                                        double(a.x) * b.x + double(a.y) * b.y));
            EXPECT_EQ(step < 0.0, c.leftHand) << "point " << i;
            turned += std::abs(step);
            ASSERT_NEAR(helix[i].z - helix[i - 1].z, 1.5 * std::abs(step) / 360.0, 1e-4)
                << "point " << i;
        }
        EXPECT_NEAR(helix.front().z, -c.endDepth, 1e-5);
        EXPECT_NEAR(helix.back().z, 0.0, 1e-5);
        EXPECT_NEAR(turned, c.endDepth / 1.5 * 360.0, 1e-2);
    }
}

TEST(Thread2DJob, UnusableRequestsMakeNoPassesAndSayWhy)
{
    struct CodeCase
    {
        const char *name;
        double circleRadius;
        float toolRadius;
        double drill;
        double thread;
        float startDepth;
        double pitch;
        std::int32_t result;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const CodeCase cases[] = {
        {"tool wider than the pilot hole", 4.25, 4.3f, 8.5, 10.0, 0.0f, 1.5, kThreadToolOverDrill},
        {"pilot hole wider than the thread", 4.25, 3.0f, 10.5, 10.0, 0.0f, 1.5,
         kThreadDrillOverThread},
        {"circle narrower than the tool", 2.5, 3.0f, 8.5, 10.0, 0.0f, 1.5, kThreadHoleUnderTool},
        {"start depth at the end depth", 4.25, 3.0f, 8.5, 10.0, 6.0f, 1.5, kThreadDepthReversed},
        {"no pitch", 4.25, 3.0f, 8.5, 10.0, 0.0f, 0.0, kThreadInvalidRequest},
        {"start depth not a number", 4.25, 3.0f, 8.5, 10.0, nan, 1.5, kThreadInvalidRequest},
        {"pitch too fine for the depth", 4.25, 3.0f, 8.5, 10.0, 0.0f, 1e-6, kThreadInvalidRequest},
    };
    for (const CodeCase &c : cases) {
        SCOPED_TRACE(c.name);
        cam::Thread2DInput in;
        in.request = m10(6.0, c.toolRadius);
        in.request.dDrillDiameter = c.drill;
        in.request.dThreadDiameter = c.thread;
        in.request.params.startDepth = c.startDepth;
        in.request.dPitch = c.pitch;
        in.circles = {drawnCircle(0, 0, c.circleRadius)};
        InlineJobContext job;
        const cam::OperationResult made = cam::generateThread2D(in, job);
        EXPECT_EQ(made.code, c.result);
        EXPECT_TRUE(made.passes.empty());
        EXPECT_EQ(made.processingTime, 0.0);
    }
}

TEST(Thread2DJob, LayersStepTheRadiusTowardsTheThread)
{
    struct LayerCase
    {
        const char *name;
        bool inside;
        double circleRadius;
        bool layered;
        std::int32_t layers;
        bool repeat;
        std::vector<float> radii; // helix radii in cutting order
    };
    // A 6 mm mill. Boss of radius 5: the tool starts at 3 + 5 and ends at the thread root,
    // (10 - 1.5 x 1.0825) / 2 + 3.
    const float root = float((10.0 - 1.5 * 1.0825) * 0.5 + 3.0);
    const LayerCase cases[] = {
        {"inside, layering off", true, 4.25, false, 3, false, {2.0f}},
        {"inside, three layers", true, 4.25, true, 3, false, {2.0f / 3, 4.0f / 3, 2.0f}},
        {"inside, last layer again", true, 4.25, true, 2, true, {1.0f, 2.0f, 2.0f}},
        {"outside, two layers", false, 5.0, true, 2, false, {(8.0f + root) / 2, root}},
        {"outside, last layer again", false, 5.0, false, 1, true, {root, root}},
        {"no layers", true, 4.25, true, 0, false, {}},
    };
    const glm::vec2 centre(3.0f, 4.0f);
    for (const LayerCase &c : cases) {
        SCOPED_TRACE(c.name);
        cam::Thread2DInput in;
        in.request = m10(3.0, 3.0f);
        in.request.bInside = c.inside;
        in.request.bLayered = c.layered;
        in.request.nLayerCount = c.layers;
        in.request.bRepeat = c.repeat;
        in.circles = {drawnCircle(centre.x, centre.y, c.circleRadius, {{360.0, 72}})};
        InlineJobContext job;
        const cam::OperationResult made = cam::generateThread2D(in, job);
        ASSERT_EQ(made.code, kThreadDone);

        if (c.radii.empty()) {
            // Nothing goes into the material.
            for (const auto &[layer, paths] : made.passes)
                for (const auto &path : paths)
                    for (const glm::vec3 &p : path->positions)
                        EXPECT_GT(p.z, 0.0f);
            continue;
        }
        // Each helix runs 2 turns from z -3 up to 0: one per return to the bottom.
        const std::vector<glm::vec3> positions = movesOf(made).positions;
        std::vector<float> radii;
        for (std::size_t i = 0; i < positions.size(); ++i) {
            const bool startsHelix = std::abs(positions[i].z + 3.0f) < 1e-4f &&
                                     std::abs(positions[i].y - centre.y) < 1e-4f &&
                                     positions[i].x > centre.x && i + 1 < positions.size() &&
                                     positions[i + 1].z > positions[i].z;
            if (startsHelix)
                radii.push_back(glm::distance(glm::vec2(positions[i]), centre));
        }
        ASSERT_EQ(radii.size(), c.radii.size());
        for (std::size_t i = 0; i < radii.size(); ++i)
            EXPECT_NEAR(radii[i], c.radii[i], 1e-3) << "helix " << i;
    }
}

TEST(Thread2DJob, HolesAreVisitedNearestFirstFromTheStart)
{
    // Equal distances from the start: the earlier selected circle wins.
    cam::Thread2DInput in;
    in.request = m10(1.5, 3.0f);
    in.circles = {drawnCircle(40, 0, 4.25), drawnCircle(10, 0, 4.25), drawnCircle(-10, 0, 4.25)};
    InlineJobContext job;
    const cam::OperationResult made = cam::generateThread2D(in, job);
    ASSERT_EQ(made.code, kThreadDone);
    const Moves path = movesOf(made);
    ASSERT_GT(path.positions.size(), 2u);

    std::vector<float> visited; // x of each hole in the order the tool plunges into it
    for (std::size_t i = 1; i < path.positions.size(); ++i)
        if (path.positions[i].z < -1.0f && path.positions[i - 1].z > 4.0f)
            visited.push_back(path.positions[i].x);
    EXPECT_EQ(visited, (std::vector<float>{10.0f, -10.0f, 40.0f}));

    // The passes start above the first hole; the later holes are reached by rapids at the
    // start height, the helices by feed moves; the tool ends above the last hole.
    EXPECT_LT(glm::distance(path.positions.front(), glm::vec3(10.0f, 0.0f, 5.0f)), 1e-4f);
    int hops = 0;
    for (std::size_t i = 1; i < path.positions.size(); ++i) {
        if (path.positions[i].z < 0.0f)
            EXPECT_EQ(path.kinds[i], MoveKind::Cut) << "move " << i;
        if (glm::distance(glm::vec2(path.positions[i]), glm::vec2(path.positions[i - 1])) > 5.0f) {
            ++hops;
            EXPECT_FALSE(isCutting(path.kinds[i])) << "move " << i;
            EXPECT_GE(std::min(path.positions[i].z, path.positions[i - 1].z), 5.0f - 1e-4f);
        }
    }
    EXPECT_EQ(hops, 2);
    EXPECT_LT(glm::distance(path.positions.back(), glm::vec3(40.0f, 0.0f, 5.0f)), 1e-4f);

    // A start position beyond the left hole makes that one first.
    in.request.params.enableStartPosition = true;
    in.request.params.startX = -30.0f;
    const Moves fromLeft = movesOf(cam::generateThread2D(in, job));
    ASSERT_FALSE(fromLeft.positions.empty());
    EXPECT_LT(glm::distance(fromLeft.positions.front(), glm::vec3(-10.0f, 0.0f, 5.0f)), 1e-4f);
}

TEST(Thread2DJob, NarrowCircleIsLeftOutNearestFirstAndStop)
{
    cam::Thread2DInput in;
    in.request = m10(3.0);
    in.request.params.enableStartPosition = true;
    in.request.params.startX = 60.0f;
    in.circles = {drawnCircle(0, 0, 4.25), drawnCircle(20, 0, 1.5), drawnCircle(40, 0, 4.25)};
    InlineJobContext job;
    const cam::OperationResult made = cam::generateThread2D(in, job);
    // The 1.5 circle is narrower than the 2 mm mill; the other two are cut, far one last.
    EXPECT_EQ(made.code, kThreadHoleUnderTool);
    const std::vector<glm::vec3> cuts = threadCuts(made);
    ASSERT_FALSE(cuts.empty());
    for (const glm::vec3 &c : cuts)
        EXPECT_GT(std::abs(c.x - 20.0f), 4.0f) << c.x;
    EXPECT_GT(cuts.front().x, 30.0f);
    EXPECT_LT(cuts.back().x, 10.0f);

    class StopAfterFirstHole : public JobContext
    {
    public:
        bool cancelled() const override { return m_reports > 1; }
        void progress(double, const QString &) override { ++m_reports; }

    private:
        int m_reports = 0;
    } stop;
    EXPECT_THROW(cam::generateThread2D(in, stop), JobCancelled);

    // A pilot hole wider than the thread is refused before any hole is looked at.
    in.request.dDrillDiameter = 12.0;
    EXPECT_EQ(cam::generateThread2D(in, job).code, kThreadDrillOverThread);
}

} // namespace
