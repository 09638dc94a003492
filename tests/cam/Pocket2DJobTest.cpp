// The 2D pocket as a headless job: regions from plain shapes, every cut inside the region the
// tool may reach, further tools on what the first left, refusals by code, progress and Stop
// through the job's context.

#include <cam/PassRules.h>
#include <cam/Pocket2DGenerator.h>
#include <cam/SupportLevels.h>
#include <cam/ToolpathStore.h>

#include <platform/Job.h>
#include <toolpath/core/OutlineNesting.h>
#include <toolpath/fitting/PathGenParams.h>
#include <toolpath/path/PassRequest.h>
#include <toolpath/path/PathHelper.h>
#include <toolpath/ToolpathError.h>

#include <support/BoostRegions.h>
#include <support/HeldWorkers.h>
#include <support/LogCapture.h>

#include <QCoreApplication>

#include <boost/geometry/algorithms/area.hpp>
#include <boost/geometry/algorithms/correct.hpp>
#include <boost/geometry/algorithms/perimeter.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace toolpath;

// A closed drawing of the corners in segment pairs, as an imported rectangle holds them.
cam::LineShape rectangle(const std::string &id, double x0, double y0, double x1, double y1)
{
    const std::vector<glm::dvec2> ring{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
    cam::LineShape shape = cam::regionShape(ring, glm::mat4(1.0f));
    shape.id = id;
    return shape;
}

// Slots across x 7 to 27, off the origin and apart: 3 mm and 0.5 mm wide, and strips 0.0005 mm
// and 0.002 mm across.
const struct Groove
{
    const char *id;
    double y0, y1;
} kGrooves[] = {
    {"wide", 4.0, 7.0}, {"narrow", 14.0, 14.5}, {"sliver", 20.0, 20.0005}, {"thin", 24.0, 24.002}};

bool among(const std::vector<std::string> &ids, const char *id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// The grooves named, as rectangles in the table's order.
std::vector<cam::LineShape> grooveShapes(const std::vector<std::string> &ids)
{
    std::vector<cam::LineShape> shapes;
    for (const Groove &g : kGrooves)
        if (among(ids, g.id))
            shapes.push_back(rectangle(g.id, 7, g.y0, 27, g.y1));
    return shapes;
}

PathGenParams pocketRequest(std::int32_t kind, float toolRadius = 3.0f)
{
    PathGenParams p;
    p.pathKind = kind;
    p.toolRadius = toolRadius;
    p.stepOver = 40.0;
    p.stepDown = 1.0f;
    p.startDepth = 0.0f;
    p.endDepth = 2.0f;
    p.startZ = 5.0f;
    p.safeZ = 5.0f;
    return p;
}

cam::Pocket2DInput frameWithIsland(std::int32_t kind)
{
    cam::Pocket2DInput in;
    in.primary = pocketRequest(kind);
    in.shapes = {rectangle("outer", 0, 0, 60, 40), rectangle("island", 25, 15, 35, 25)};
    return in;
}

// Whether a point lies where the tool's centre may go: inside the outer rectangle and outside
// the island, both by the tool radius (a small tolerance for the ring offsets' arcs).
bool reachable(const glm::vec3 &p, double radius)
{
    const double e = 1e-3;
    const bool inOuter =
        p.x >= radius - e && p.x <= 60 - radius + e && p.y >= radius - e && p.y <= 40 - radius + e;
    const double dx = std::max({25.0 - p.x, 0.0, p.x - 35.0});
    const double dy = std::max({15.0 - p.y, 0.0, p.y - 25.0});
    return inOuter && std::hypot(dx, dy) >= radius - e;
}

std::size_t cutsOutside(const cam::OperationResult &result, std::int32_t layer, double radius)
{
    std::size_t outside = 0;
    for (const auto &path : result.passes.at(layer))
        for (std::size_t i = 0; i < path->size(); ++i)
            if (isCutting(path->kinds[i]) && path->positions[i].z < 0.0f &&
                !reachable(path->positions[i], radius))
                ++outside;
    return outside;
}

TEST(Pocket2DJob, RunsWithoutAGuiApplication)
{
    ASSERT_NE(QCoreApplication::instance(), nullptr);
    EXPECT_FALSE(QCoreApplication::instance()->inherits("QGuiApplication"));
}

TEST(Pocket2DJob, ClearsAroundTheIslandWithinTheToolsReach)
{
    for (const std::int32_t kind : {TwoWay, Offset}) {
        SCOPED_TRACE(kind);
        InlineJobContext job;
        const cam::OperationResult result = cam::generatePocket2D(frameWithIsland(kind), job);
        ASSERT_EQ(result.code, kGenerationDone);
        ASSERT_EQ(result.passes.size(), 1u);
        ASSERT_FALSE(result.passes.at(0).empty());
        EXPECT_EQ(cutsOutside(result, 0, 3.0), 0u);
        // Both levels are cut, the last at the end depth.
        float lowest = 0.0f;
        for (const auto &path : result.passes.at(0)) {
            EXPECT_TRUE(path->consistent());
            for (const glm::vec3 &p : path->positions)
                lowest = std::min(lowest, p.z);
        }
        EXPECT_FLOAT_EQ(lowest, -2.0f);
        EXPECT_GT(result.processingTime, 0.0);
        EXPECT_EQ(result.passParams.size(), 1u);
    }
}

TEST(Pocket2DJob, AFurtherToolCutsOnlyWhatTheFirstLeft)
{
    cam::Pocket2DInput in = frameWithIsland(Offset);
    in.primary.toolRadius = 4.0f;
    PathGenParams small = pocketRequest(Offset, 1.0f);
    in.furtherTools = {small};
    InlineJobContext job;
    const cam::OperationResult result = cam::generatePocket2D(in, job);
    ASSERT_EQ(result.code, kGenerationDone);
    ASSERT_EQ(result.passes.size(), 2u) << "one layer per tool";
    EXPECT_EQ(cutsOutside(result, 0, 4.0), 0u);
    EXPECT_EQ(cutsOutside(result, 1, 1.0), 0u);
    // The small tool works in the corners the large one could not reach, never in the middle
    // of the area the large one cleared.
    for (const auto &path : result.passes.at(1))
        for (std::size_t i = 0; i < path->size(); ++i)
            if (isCutting(path->kinds[i]) && path->positions[i].z < 0.0f) {
                const glm::vec3 &p = path->positions[i];
                EXPECT_FALSE(p.x > 12 && p.x < 48 && p.y > 5 && p.y < 10)
                    << "cut at " << p.x << ", " << p.y;
            }
}

// The outlines named uncut are those no tool of the run cut in: a slot the first tool cannot
// enter but a further one clears is not among them, and a third tool counts as the second.
TEST(Pocket2DJob, NamesUncutOnlyTheOutlinesNoToolCutIn)
{
    const struct
    {
        const char *name;
        std::vector<float> further;
        std::vector<std::string> uncut;
    } cases[] = {
        {"the first tool alone", {}, {"wide", "narrow"}},
        {"a further tool in the wide slot", {0.5f}, {"narrow"}},
        {"the third tool in the wide slot", {1.8f, 0.5f}, {"narrow"}},
        {"a further tool in both", {0.2f}, {}},
    };
    const std::vector<std::string> chosen{"wide", "narrow"};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        cam::Pocket2DInput in;
        in.primary = pocketRequest(Offset, 2.0f);
        in.shapes = grooveShapes(chosen);
        for (const float r : c.further)
            in.furtherTools.push_back(pocketRequest(Offset, r));
        InlineJobContext job;
        const cam::OperationResult result = cam::generatePocket2D(in, job);
        ASSERT_EQ(result.code, kGenerationDone);
        EXPECT_EQ(result.uncutShapes, c.uncut);
        // What is not named was cut: some tool's cutting move lies in each slot below its top.
        for (const Groove &slot : kGrooves) {
            if (!among(chosen, slot.id) || among(c.uncut, slot.id))
                continue;
            bool cut = false;
            for (const auto &[layer, paths] : result.passes)
                for (const auto &path : paths)
                    for (std::size_t i = 0; i < path->size(); ++i) {
                        const glm::vec3 &p = path->positions[i];
                        cut = cut || (isCutting(path->kinds[i]) && p.z < 0.0f && p.y > slot.y0 &&
                                      p.y < slot.y1 && p.x > 7.0 && p.x < 27.0);
                    }
            EXPECT_TRUE(cut) << slot.id << " is not named uncut but got no cut";
        }
    }
}

// A region thinner than a thousandth of a millimetre on average (what a board's union leaves
// between copper that meets) is not named while anything was cut; a thin one above that is,
// and a sliver is named when it is all there was and nothing was cut.
TEST(Pocket2DJob, LeavesSliversUnnamedUnlessNothingWasCut)
{
    const struct
    {
        const char *name;
        std::vector<std::string> shapes;
        std::vector<std::string> uncut;
    } cases[] = {
        {"beside a cut slot", {"wide", "sliver", "narrow"}, {"narrow"}},
        {"a thin slot above the bound", {"wide", "thin"}, {"thin"}},
        {"nothing cut", {"sliver"}, {"sliver"}},
    };
    // The 2 mm tool clears the wide slot and cannot enter the narrow one.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        cam::Pocket2DInput in;
        in.primary = pocketRequest(Offset, 1.0f);
        in.shapes = grooveShapes(c.shapes);
        InlineJobContext job;
        const cam::OperationResult result = cam::generatePocket2D(in, job);
        EXPECT_EQ(result.uncutShapes, c.uncut);
    }
}

// Two squares joined by a neck the first tool's allowance closes: each square is cleared on
// its own, and the further tool finishes the corners of both, not only of the last one ringed.
TEST(Pocket2DJob, AFurtherToolCutsWhatTheFirstLeftInEveryPartTheAllowanceMakes)
{
    const std::vector<glm::dvec2> dumbbell{{0, 0},   {20, 0},  {20, 9},  {30, 9},  {30, 0},
                                           {50, 0},  {50, 20}, {30, 20}, {30, 11}, {20, 11},
                                           {20, 20}, {0, 20},  {0, 0}};
    cam::Pocket2DInput in;
    in.primary = pocketRequest(Offset, 3.0f);
    in.primary.offset = 2.0f;
    in.furtherTools = {pocketRequest(Offset, 1.0f)};
    in.shapes = {cam::regionShape(dumbbell, glm::mat4(1.0f))};
    in.shapes.front().id = "dumbbell";
    InlineJobContext job;
    const cam::OperationResult result = cam::generatePocket2D(in, job);
    ASSERT_EQ(result.code, kGenerationDone);
    ASSERT_EQ(result.passes.size(), 2u);
    bool left = false, right = false;
    for (const auto &path : result.passes.at(1))
        for (std::size_t i = 0; i < path->size(); ++i)
            if (isCutting(path->kinds[i]) && path->positions[i].z < 0.0f) {
                left = left || path->positions[i].x < 20.0f;
                right = right || path->positions[i].x > 30.0f;
            }
    EXPECT_TRUE(left);
    EXPECT_TRUE(right);
}

// The level passes over the same parted region keep the remainder of both parts too.
TEST(Pocket2DJob, LevelPassesKeepWhatEveryPartTheAllowanceMakesLeaves)
{
    std::vector<glm::dvec2> dumbbell{{0, 0},   {20, 0},  {20, 9},  {30, 9},  {30, 0},
                                     {50, 0},  {50, 20}, {30, 20}, {30, 11}, {20, 11},
                                     {20, 20}, {0, 20},  {0, 0}};
    PathGenParams params = pocketRequest(Offset, 3.0f);
    params.offset = 2.0f;
    // Planned as the shape runs plan a first tool with one of radius 1 after it.
    cam::DepthLevels levels;
    ASSERT_TRUE(cam::depthLevels(params, levels));
    const cam::SupportLevelPlan plan =
        cam::supportLevelPlan(params, cam::passPatternForRequest(params), levels, 1.0f);
    PathHelper helper;
    cam::generateSupportAwareLevels(helper, {polygon(dumbbell)}, params, plan, {});
    ASSERT_FALSE(helper.moves.empty());
    bool left = false, right = false;
    for (const Polyline &region : helper.offsetPaths)
        for (const glm::dvec2 &p : region) {
            left = left || p.x < 20.0;
            right = right || p.x > 30.0;
        }
    EXPECT_TRUE(left);
    EXPECT_TRUE(right);
}

namespace bgref = fenrik::test::bgref;

// The area the discs of the radius sweep along a layer's cuts at the depth, each run of cuts
// one line: Boost buffers a few long lines far faster than their thousands of segments apart.
bgref::Region sweptAt(const cam::OperationResult &result, std::int32_t layer, double radius,
                      float depth, int pointsPerCircle = 360)
{
    bgref::Lines runs;
    for (const auto &path : result.passes.at(layer)) {
        bool open = false;
        for (std::size_t i = 1; i < path->size(); ++i) {
            const glm::vec3 &a = path->positions[i - 1];
            const glm::vec3 &b = path->positions[i];
            if (!isCutting(path->kinds[i]) || a.z > depth + 1e-4f || b.z > depth + 1e-4f) {
                open = false;
                continue;
            }
            if (a.x == b.x && a.y == b.y)
                continue;
            if (!open)
                runs.push_back(bgref::Line{{a.x, a.y}});
            runs.back().push_back({b.x, b.y});
            open = true;
        }
    }
    bgref::Region swept;
    bgref::buffer(runs, swept, radius, pointsPerCircle);
    return swept;
}

// The region closed outlines bound as nested (an outline inside an odd number of others is a
// hole), for Boost.Geometry.
bgref::Region ringsRegion(const std::vector<std::vector<glm::dvec2>> &rings)
{
    std::vector<bgref::Polygon::ring_type> out(rings.size());
    for (std::size_t r = 0; r < rings.size(); ++r)
        for (const glm::dvec2 &q : rings[r])
            out[r].emplace_back(q.x, q.y);
    return bgref::evenOddFill(out);
}

// The region less the allowance (target), what a disc of the further tool reaches of it from
// inside (reach), and the job of the first tool with the further one after it, each request
// holding the allowance as the window gives it.
struct FurtherToolJob
{
    bgref::Region target;
    bgref::Region reach;
    cam::OperationResult result;
};

FurtherToolJob furtherToolJob(const std::vector<std::vector<glm::dvec2>> &rings, std::int32_t kind,
                              double allowance, double big, double small, int pointsPerCircle)
{
    FurtherToolJob job;
    // The first ring bounds the region, the others are its islands.
    const bgref::Region whole = ringsRegion(rings);
    bgref::Region centres;
    bgref::buffer(whole, job.target, -allowance, pointsPerCircle);
    bgref::buffer(whole, centres, -(allowance + small), pointsPerCircle);
    bgref::buffer(centres, job.reach, small, pointsPerCircle);
    cam::Pocket2DInput in;
    in.primary = pocketRequest(kind, float(big));
    in.primary.offset = float(allowance);
    in.furtherTools = {pocketRequest(kind, float(small))};
    in.furtherTools.front().offset = float(allowance);
    for (std::size_t i = 0; i < rings.size(); ++i) {
        in.shapes.push_back(cam::regionShape(rings[i], glm::mat4(1.0f)));
        in.shapes.back().id = "shape" + std::to_string(i);
    }
    InlineJobContext context;
    job.result = cam::generatePocket2D(in, context);
    return job;
}

// What the first tool leaves is the region (less its allowance) outside the discs it swept;
// the further tool is to cut all of it that a disc of its own can reach inside the region. A
// gap narrower than the first tool beside each island, round and square islands, corners:
// nothing of that rest is left uncut but slivers of the arcs' tolerance, and none of the
// allowance is cut. The pocket lies square from the origin as drawn, or turned and moved off
// it, cleared by either kind: the line fill's further tool's regions come from its deepest
// level's boundary rings, not from the lines it cut, and are held here against the discs
// those lines swept. Also measures what the further tool cuts again that the first had
// cleared.
TEST(Pocket2DJob, AFurtherToolCutsAllTheRestItsDiscReaches)
{
    const double allowance = 0.2, big = 2.0, small = 0.5;
    const auto box = [](double x0, double y0, double x1, double y1) {
        return std::vector<glm::dvec2>{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
    };
    std::vector<glm::dvec2> round;
    for (int k = 0; k <= 24; ++k) {
        const double a = 2 * 3.14159265358979 * (k % 24) / 24;
        round.emplace_back(30 + 3 * std::cos(a), 12 + 3 * std::sin(a));
    }
    // A gap of 3 beside the narrow island, under the first tool's 4; one of 0.3 under the low.
    const std::vector<std::vector<glm::dvec2>> drawn = {box(0, 0, 42, 24), box(3.2, 6, 12, 18),
                                                        round, box(18, 0.5, 22, 3)};
    struct Case
    {
        const char *name;
        std::int32_t kind;
        double turn; // radians
        glm::dvec2 shift;
    };
    // Square, the lines run along the edges; turned, none does.
    const Case cases[] = {{"rings_square", Offset, 0.0, {0.0, 0.0}},
                          {"lines_square", TwoWay, 0.0, {0.0, 0.0}},
                          {"lines", TwoWay, 0.41, {57.3, -31.9}},
                          {"rings", Offset, 0.41, {57.3, -31.9}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::vector<glm::dvec2>> rings = drawn;
        for (std::vector<glm::dvec2> &ring : rings)
            for (glm::dvec2 &p : ring)
                p = c.shift + glm::dvec2(std::cos(c.turn) * p.x - std::sin(c.turn) * p.y,
                                         std::sin(c.turn) * p.x + std::cos(c.turn) * p.y);
        const FurtherToolJob job = furtherToolJob(rings, c.kind, allowance, big, small, 360);
        const bgref::Region &target = job.target;
        const bgref::Region &reach = job.reach;
        const cam::OperationResult &result = job.result;
        ASSERT_EQ(result.code, kGenerationDone);
        ASSERT_EQ(result.passes.size(), 2u);

        const bgref::Region first = sweptAt(result, 0, big, -2.0f);
        const bgref::Region second = sweptAt(result, 1, small, -2.0f);
        bgref::Region rest, reachable, uncut, again;
        bgref::difference(target, first, rest);
        bgref::intersection(rest, reach, reachable);
        ASSERT_GT(boost::geometry::area(reachable), 1.0) << "the fixture leaves rest to the tool";
        bgref::difference(reachable, second, uncut);
        bgref::intersection(second, first, again);
        // A disc reaching no rest at all sweeps only what lies past the rest by its diameter.
        bgref::Region near, needless;
        bgref::buffer(rest, near, 2 * small, 360);
        bgref::difference(second, near, needless);
        const double widest = bgref::widestPiece(uncut);
        const std::string where = bgref::piecesWhere(uncut, 1e-3);
        // The waste, for the record: what the further tool cuts again, and of it what lies
        // farther than its diameter from any rest.
        const std::string name = std::string(c.name) + "_";
        RecordProperty(name + "rest_mm2", std::to_string(boost::geometry::area(reachable)));
        RecordProperty(name + "cut_again_mm2", std::to_string(boost::geometry::area(again)));
        RecordProperty(name + "needless_mm2", std::to_string(boost::geometry::area(needless)));
        EXPECT_LT(widest, 5e-3) << boost::geometry::area(uncut)
                                << " mm2 of rest left uncut:" << where;
        // The allowance is left on the walls by the further tool as by the first.
        bgref::Region intoAllowance;
        bgref::difference(second, target, intoAllowance);
        EXPECT_LT(bgref::widestPiece(intoAllowance), 5e-3)
            << boost::geometry::area(intoAllowance) << " mm2 of the allowance cut";
    }
}

// A region whose last ring lies farther from its middle than the tool reaches, while the step
// to the next ring goes past the middle: a round hole alone, a round end beside a wide room
// joined by a neck (the end's rings stop while the room's go on), a hole in a pad cut by an
// engraving bit, whose rings step by its tip while it reaches by its cone at the depth, and a
// level's ring-shaped region whose hole holds an island with a hole of its own (the island's
// rings go on inside the hole while the region's stop: they are not the region's). Held
// against Boost: all of the region less the allowance that the tool's disc reaches from inside
// its first ring is swept, and nothing past the region less the allowance.
TEST(Pocket2DJob, ClearsTheMiddleTheLastRingLeavesBeyondTheToolsReach)
{
    const double pi = 3.14159265358979;
    const auto arc = [](std::vector<glm::dvec2> &ring, glm::dvec2 c, double r, double from,
                        double to) {
        const int n = 720;
        for (int k = 0; k <= n; ++k) {
            const double a = from + (to - from) * k / n;
            ring.emplace_back(c.x + r * std::cos(a), c.y + r * std::sin(a));
        }
    };
    const auto circle = [&](double r) {
        std::vector<glm::dvec2> ring;
        arc(ring, {10, 10}, r, 0, 2 * pi);
        return ring;
    };
    // A disc of r joined to a disc of R by a neck 2 h wide.
    const auto dumbbell = [&](double r, double h, double R) {
        const double a = std::asin(h / r), b = std::asin(h / R);
        std::vector<glm::dvec2> ring;
        arc(ring, {10, 10}, r, a, 2 * pi - a);
        arc(ring, {10 + r + R + 0.1, 10}, R, pi + b, 3 * pi - b);
        ring.push_back(ring.front());
        return ring;
    };
    // A round drawn about c, its first point turned from the x axis.
    const auto roundAbout = [&](glm::dvec2 c, double r, double turn) {
        std::vector<glm::dvec2> ring;
        arc(ring, c, r, turn, turn + 2 * pi);
        return ring;
    };
    struct Case
    {
        const char *name;
        // Every outline of the region; one inside an odd number of others bounds a hole.
        std::vector<std::vector<glm::dvec2>> rings;
        bool engraving;
        // The half angle the bit's requests carry, and the step-over.
        double halfAngle = 30.0, stepOver = 60.0;
    };
    // An engraved pocket round a ring-shaped boss split by a slit the bit cannot enter, a
    // pin in the middle, off the origin with the slit turned. Once the first ring closes the
    // slit, the pocket's ring outside the boss holds in its hole the middle with the pin's
    // hole: the outside is a thin ring but for a round bulge, whose middle lies beyond the
    // reach when the step goes past it, while the middle's rings go on. The wider half angle
    // keeps the first ring off the wall by more than the step.
    const glm::dvec2 far{63.4, -27.9};
    std::vector<glm::dvec2> outside;
    {
        const glm::dvec2 bulge = far + 1.32 * glm::dvec2(std::cos(2.3), std::sin(2.3));
        bgref::Region both;
        const auto disc = [&](glm::dvec2 c, double r) {
            return ringsRegion({roundAbout(c, r, 0.0)});
        };
        bgref::union_(disc(far, 1.414), disc(bulge, 0.22), both);
        for (const bgref::Point &q : both.front().outer())
            outside.emplace_back(q.x(), q.y());
    }
    const double slit = 0.7, half = 0.075;
    std::vector<glm::dvec2> boss;
    arc(boss, far, 1.1, slit + std::asin(half / 1.1), slit + 2 * pi - std::asin(half / 1.1));
    arc(boss, far, 0.8, slit + 2 * pi - std::asin(half / 0.8), slit + std::asin(half / 0.8));
    boss.push_back(boss.front());
    const std::vector<std::vector<glm::dvec2>> splitBoss = {outside, boss,
                                                            roundAbout(far, 0.1, 1.91)};
    // The bit's requests carry the cone's included angle and a half angle of their own, as
    // the tool records give a bit that sets none: its first ring keeps off the wall by the
    // wider cone, while it cuts by the narrower.
    const std::vector<Case> cases = {{"round", {circle(1.08)}, false},
                                     {"pad_hole", {circle(0.154)}, true},
                                     {"round_end", {dumbbell(0.154, 0.05, 0.5)}, true},
                                     {"split_boss", splitBoss, true, 60.0, 90.0}};
    const double allowance = 0.01, depth = 0.05;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PathGenParams p = pocketRequest(Offset, 0.5f);
        p.offset = float(allowance);
        p.stepOver = c.stepOver;
        p.stepDown = 0.2f;
        p.endDepth = float(depth);
        // How far the tool cuts from its centre, and how far its first ring keeps off the wall.
        double reach = 0.5, first = 0.5;
        if (c.engraving) {
            p.toolType = kEngravingToolType;
            p.toolRadius = 1.5875f;
            p.tipRadius = 0.05f;
            p.toolAngle = 20.0f;
            p.toolHalfAngle = float(c.halfAngle);
            reach = 0.05 + depth * std::tan(10.0 * pi / 180.0);
            first = 0.05 + depth * std::tan(c.halfAngle * pi / 180.0);
        }
        cam::Pocket2DInput in;
        in.primary = p;
        // Each outline drawn as a shape of its own, the region theirs as nested.
        for (std::size_t r = 0; r < c.rings.size(); ++r) {
            in.shapes.push_back(cam::regionShape(c.rings[r], glm::mat4(1.0f)));
            in.shapes.back().id = std::string(c.name) + std::to_string(r);
        }
        const bgref::Region region = ringsRegion(c.rings);
        InlineJobContext job;
        const cam::OperationResult result = cam::generatePocket2D(in, job);
        ASSERT_EQ(result.code, kGenerationDone);
        ASSERT_EQ(result.passes.size(), 1u);

        bgref::Region target, centres, reachable, uncut, past;
        bgref::buffer(region, target, -allowance, 360);
        bgref::buffer(target, centres, -first, 360);
        bgref::buffer(centres, reachable, reach, 360);
        ASSERT_GT(boost::geometry::area(reachable), 0.0);
        const bgref::Region swept = sweptAt(result, 0, reach, -float(depth));
        bgref::difference(reachable, swept, uncut);
        EXPECT_LT(bgref::widestPiece(uncut), 2e-3)
            << boost::geometry::area(uncut) << " mm2 uncut:" << bgref::piecesWhere(uncut, 1e-6);
        bgref::difference(swept, target, past);
        EXPECT_LT(bgref::widestPiece(past), 2e-3)
            << boost::geometry::area(past) << " mm2 of the allowance cut";
    }
}

// A line fill's further tool on a region large enough that the first tool's boundary rings
// are offset a column of the plane at a time (thousands of island points): a plate with a
// notch, turned and moved off the origin, with rows of round islands the first tool cannot
// pass between but the further one can. The rest the first leaves in every column is held
// against Boost's true rest: all of it the further tool's disc reaches is cut, none of the
// allowance.
TEST(Pocket2DJob, AFurtherToolAfterALineFillCutsTheRestOfEveryColumn)
{
    const double allowance = 0.2, big = 2.0, small = 0.5;
    const double turn = -0.37;
    const glm::dvec2 shift{-211.6, 148.3};
    const auto place = [&](const glm::dvec2 &p) {
        return shift + glm::dvec2(std::cos(turn) * p.x - std::sin(turn) * p.y,
                                  std::sin(turn) * p.x + std::cos(turn) * p.y);
    };
    // The notch from the top parts the plate's upper half in two.
    std::vector<std::vector<glm::dvec2>> rings = {
        {{0, 0}, {150, 0}, {150, 64}, {81, 64}, {81, 35}, {71, 35}, {71, 64}, {0, 64}, {0, 0}}};
    // Islands 5 apart across x (the first tool's lane) and 3 apart along y (the further
    // tool's alone), each a round of 128 points.
    for (int i = 0; i < 17; ++i)
        for (int j = 0; j < 9; ++j) {
            const glm::dvec2 c(8.0 + 8.0 * i, 8.0 + 6.0 * j);
            if (c.x > 67.0 && c.x < 85.0 && c.y > 31.0)
                continue;
            std::vector<glm::dvec2> round;
            for (int k = 0; k <= 128; ++k) {
                const double a = 2 * 3.14159265358979 * (k % 128) / 128;
                round.push_back(c + 1.5 * glm::dvec2(std::cos(a), std::sin(a)));
            }
            rings.push_back(round);
        }
    for (std::vector<glm::dvec2> &ring : rings)
        for (glm::dvec2 &p : ring)
            p = place(p);
    const FurtherToolJob job = furtherToolJob(rings, TwoWay, allowance, big, small, 72);
    const bgref::Region &target = job.target;
    const bgref::Region &reach = job.reach;
    const cam::OperationResult &result = job.result;
    ASSERT_EQ(result.code, kGenerationDone);
    ASSERT_EQ(result.passes.size(), 2u);

    bgref::Region rest, reachable, uncut, intoAllowance;
    const bgref::Region second = sweptAt(result, 1, small, -2.0f, 72);
    bgref::difference(target, sweptAt(result, 0, big, -2.0f, 72), rest);
    bgref::intersection(rest, reach, reachable);
    // Rest between the islands of every column, on either side of the notch.
    ASSERT_GT(boost::geometry::area(reachable), 100.0) << "the fixture leaves rest to the tool";
    bgref::difference(reachable, second, uncut);
    EXPECT_LT(bgref::widestPiece(uncut), 5e-3)
        << boost::geometry::area(uncut)
        << " mm2 of rest left uncut:" << bgref::piecesWhere(uncut, 1e-3);
    bgref::difference(second, target, intoAllowance);
    EXPECT_LT(bgref::widestPiece(intoAllowance), 5e-3)
        << boost::geometry::area(intoAllowance) << " mm2 of the allowance cut";
}

TEST(Pocket2DJob, RefusesWhatBoundsNoRegion)
{
    struct Case
    {
        const char *name;
        std::vector<cam::LineShape> shapes;
        std::int32_t code;
    };
    cam::LineShape open = rectangle("open", 0, 0, 10, 10);
    open.positions.resize(open.positions.size() - 2);
    const std::vector<Case> cases = {
        {"open drawing", {rectangle("a", 0, 0, 40, 30), open}, kShapeNotClosed},
        {"crossing outlines",
         {rectangle("a", 0, 0, 40, 30), rectangle("b", 20, 10, 60, 50)},
         kNoMachinableRegion},
        {"no shape points", {cam::LineShape{}}, kShapeNotClosed},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        cam::Pocket2DInput in;
        in.primary = pocketRequest(TwoWay);
        in.shapes = c.shapes;
        InlineJobContext job;
        const cam::OperationResult result = cam::generatePocket2D(in, job);
        EXPECT_EQ(result.code, c.code);
        EXPECT_TRUE(result.empty());
    }
    cam::Pocket2DInput flat = frameWithIsland(TwoWay);
    flat.primary.stepDown = 0.0f;
    InlineJobContext job;
    EXPECT_EQ(cam::generatePocket2D(flat, job).code, kInvalidRequest);
}

// A clearing step below a micron, from a tiny step-over or a tiny tool, is refused by either
// clearing kind before anything is made: the rings ran for minutes where the lines refused.
TEST(Pocket2DJob, RefusesAClearingStepBelowAMicron)
{
    for (const std::int32_t kind : {TwoWay, Offset}) {
        SCOPED_TRACE(kind);
        cam::Pocket2DInput tinyStep = frameWithIsland(kind);
        tinyStep.primary.stepOver = 1e-9;
        cam::Pocket2DInput tinyTool = frameWithIsland(kind);
        tinyTool.primary.toolRadius = 1e-9f;
        for (const cam::Pocket2DInput *in : {&tinyStep, &tinyTool}) {
            InlineJobContext job;
            const cam::OperationResult result = cam::generatePocket2D(*in, job);
            EXPECT_EQ(result.code, kInvalidRequest);
            EXPECT_TRUE(result.empty());
        }
    }
}

// Stops once the run has made progress a few times.
class StopAfter : public JobContext
{
public:
    explicit StopAfter(int reports) : m_left(reports) {}
    bool cancelled() const override { return m_left <= 0; }
    void progress(double, const QString &) override
    {
        ++reports;
        --m_left;
    }
    int reports = 0;

private:
    int m_left;
};

TEST(Pocket2DJob, StopsAtTheNextPassItsContextAsksFor)
{
    StopAfter job(3);
    EXPECT_THROW(cam::generatePocket2D(frameWithIsland(Offset), job), JobCancelled);
    // The report that saw the stop is the last: no pass runs after it.
    EXPECT_EQ(job.reports, 3);
}

// A whole board's rings take long before the first pass: a Stop asked for once the run has
// started ends it in their levels, before any pass is cut or reported.
TEST(Pocket2DJob, StopsWhileTheRingsAreOffset)
{
    for (const std::int32_t kind : {Offset, TwoWay}) {
        SCOPED_TRACE(kind);
        StopAfter job(1);
        EXPECT_THROW(cam::generatePocket2D(frameWithIsland(kind), job), JobCancelled);
        EXPECT_EQ(job.reports, 1);
    }
}

// Counts the times it is asked whether to stop, and says so from the given ask on (never
// when 0); the asks made between the run's opening report and its first pass are kept apart.
class StopAtAsk : public JobContext
{
public:
    explicit StopAtAsk(int stopAt) : m_stopAt(stopAt) {}
    bool cancelled() const override
    {
        ++asks;
        if (reports == 1)
            ++asksBeforeReport;
        return m_stopAt > 0 && asks >= m_stopAt;
    }
    void progress(double, const QString &) override { ++reports; }
    mutable int asks = 0;
    mutable int asksBeforeReport = 0;
    int reports = 0;

private:
    int m_stopAt;
};

// A board-like region: 144 pads in a square, whose rings are offset level by level before
// the first pass is cut.
cam::Pocket2DInput padGrid()
{
    cam::Pocket2DInput in;
    in.primary = pocketRequest(Offset, 0.5f);
    in.primary.endDepth = 0.1f;
    in.primary.stepDown = 0.1f;
    in.shapes = {rectangle("edge", 0, 0, 60, 60)};
    for (int i = 0; i < 12; ++i)
        for (int j = 0; j < 12; ++j)
            in.shapes.push_back(rectangle("pad" + std::to_string(i * 12 + j), 3.0 + 4.8 * i,
                                          3.0 + 4.8 * j, 5.0 + 4.8 * i, 5.0 + 4.8 * j));
    return in;
}

// Stop is asked inside the rings' levels, before each offset and between the rings filed into
// chains, not once a level only; at whichever ask it is seen, the run ends there.
TEST(Pocket2DJob, StopIsAskedThroughoutTheRingsOfABoard)
{
    StopAtAsk whole(0);
    const cam::OperationResult made = cam::generatePocket2D(padGrid(), whole);
    ASSERT_EQ(made.code, kGenerationDone);
    // A level of this board is several offsets and 144 rings to file: asked once a level, the
    // rings are asked nine times.
    EXPECT_GE(whole.asksBeforeReport, 30) << whole.asksBeforeReport;
    const int step = std::max(1, whole.asksBeforeReport / 7);
    for (int at = 1; at <= whole.asksBeforeReport; at += step) {
        SCOPED_TRACE(at);
        StopAtAsk job(at);
        EXPECT_THROW(cam::generatePocket2D(padGrid(), job), JobCancelled);
        // The ask that said stop is the last one: nothing runs on after it.
        EXPECT_EQ(job.asks, at);
        EXPECT_LE(job.reports, 2);
    }
}

// Says stop from its second ask on, as a Stop pressed just after the run's first ask, keeping
// how many outlines had been checked for crossing themselves at each of the two.
class StopAfterFirstAsk : public JobContext
{
public:
    bool cancelled() const override
    {
        const std::size_t checked = toolpath::outlinesCheckedForCrossing();
        if (asks == 0)
            checkedAtFirst = checked;
        else if (asks == 1)
            checkedAtStop = checked;
        return ++asks > 1;
    }
    void progress(double, const QString &) override {}
    mutable int asks = 0;
    mutable std::size_t checkedAtFirst = 0;
    mutable std::size_t checkedAtStop = 0;
};

// A Stop pressed as a board's 1601 outlines are about to be grouped is heard within a group of
// their self-crossing checks, not once all of them are done.
TEST(Pocket2DJob, StopIsHeardAmongTheSelfCrossingChecksOfABoard)
{
    cam::Pocket2DInput in;
    in.primary = pocketRequest(Offset, 0.5f);
    in.primary.endDepth = 0.1f;
    in.primary.stepDown = 0.1f;
    in.shapes = {rectangle("edge", 0, 0, 82, 82)};
    for (int i = 0; i < 40; ++i)
        for (int j = 0; j < 40; ++j)
            in.shapes.push_back(rectangle("pad" + std::to_string(i * 40 + j), 2.0 + 2.0 * i,
                                          2.0 + 2.0 * j, 2.8 + 2.0 * i, 2.8 + 2.0 * j));
    const std::size_t before = toolpath::outlinesCheckedForCrossing();
    StopAfterFirstAsk job;
    EXPECT_THROW(cam::generatePocket2D(in, job), JobCancelled);
    const std::size_t after = toolpath::outlinesCheckedForCrossing();
    // The first ask comes before the grouping, the second after the first group of 256.
    EXPECT_EQ(job.checkedAtFirst, before);
    EXPECT_EQ(job.checkedAtStop - before, 256u);
    EXPECT_EQ(after, job.checkedAtStop);
    EXPECT_EQ(job.asks, 2);
}

// A board's copper clears thousands of regions: the log takes one line for the run, not
// lines for each region's offsets.
TEST(Pocket2DJob, LogsOneLineForTheWholeRun)
{
    fenrik::test::LogCapture log({QStringLiteral("fenrik.cam.shapes"),
                                  QStringLiteral("fenrik.toolpath"),
                                  QStringLiteral("fenrik.geometry")});
    cam::Pocket2DInput in;
    in.primary = pocketRequest(Offset, 0.5f);
    in.primary.endDepth = 0.1f;
    in.primary.stepDown = 0.1f;
    // A finer tool after it, as a board's isolation takes: the rings are offset for it too.
    PathGenParams fine = pocketRequest(Offset, 0.2f);
    fine.endDepth = 0.1f;
    fine.stepDown = 0.1f;
    in.furtherTools = {fine};
    for (int i = 0; i < 6; ++i)
        in.shapes.push_back(rectangle("room" + std::to_string(i), 12.0 * i, 0, 12.0 * i + 10, 10));
    StopAtAsk job(0);
    ASSERT_EQ(cam::generatePocket2D(in, job).code, kGenerationDone);
    const QStringList lines = log.messagesIn(QStringLiteral("fenrik.cam.shapes"));
    ASSERT_EQ(lines.size(), 1) << log.text().toStdString();
    EXPECT_TRUE(lines.front().contains(QStringLiteral("6 regions"))) << lines.front().toStdString();
    // Nothing below logs a line for each region.
    for (const QString &category :
         {QStringLiteral("fenrik.toolpath"), QStringLiteral("fenrik.geometry")})
        EXPECT_LT(log.messagesIn(category).size(), 6) << log.text().toStdString();
}

// The offsets run aside ask no Stop on whichever thread they run: with every worker held this
// thread runs them all, and the board's rings are asked as often as when the workers took them.
TEST(Pocket2DJob, StopIsAskedAsOftenWhenThisThreadRunsTheOffsetsAside)
{
    const auto asks = [] {
        StopAtAsk job(0);
        EXPECT_EQ(cam::generatePocket2D(padGrid(), job).code, kGenerationDone);
        return std::make_pair(job.asks, job.asksBeforeReport);
    };
    const std::pair<int, int> shared = asks();
    std::pair<int, int> alone;
    {
        const fenrik::test::HeldWorkers held;
        alone = asks();
    }
    EXPECT_EQ(alone, shared);
}

// Every fraction the run reports, in order.
class RecordProgress : public JobContext
{
public:
    bool cancelled() const override { return false; }
    void progress(double fraction, const QString &) override { fractions.push_back(fraction); }
    std::vector<double> fractions;
};

// The display must not show the end long before it: rings are many passes each.
TEST(Pocket2DJob, ProgressRisesEvenlyToTheEndOfTheRun)
{
    for (const std::int32_t kind : {TwoWay, Offset}) {
        SCOPED_TRACE(kind);
        cam::Pocket2DInput in = frameWithIsland(kind);
        in.primary.toolRadius = 4.0f;
        in.primary.endDepth = 4.0f;
        in.furtherTools = {pocketRequest(kind, 1.0f)};
        in.furtherTools.front().endDepth = 4.0f;
        RecordProgress job;
        ASSERT_EQ(cam::generatePocket2D(in, job).code, kGenerationDone);
        const std::vector<double> &f = job.fractions;
        ASSERT_GT(f.size(), 10u);
        EXPECT_TRUE(std::is_sorted(f.begin(), f.end()));
        EXPECT_GE(f.front(), 0.0);
        EXPECT_NEAR(f.back(), 1.0, 1e-9);
        // Halfway through the reports the run is neither at its start nor at its end.
        const double middle = f[f.size() / 2];
        EXPECT_GT(middle, 0.15);
        EXPECT_LT(middle, 0.85);
        // Nor does it reach the end before its last passes.
        const std::size_t early = f.size() - std::max<std::size_t>(1, f.size() / 20) - 1;
        EXPECT_LT(f[early], 0.99);
        EXPECT_LT(f[f.size() / 4], f[3 * f.size() / 4]);
    }
}

} // namespace

namespace {

TEST(ToolpathStore, AnswersOnlyForThePreviewsTheRecordNames)
{
    InlineJobContext job;
    const cam::OperationResult result = cam::generatePocket2D(frameWithIsland(TwoWay), job);
    ASSERT_EQ(result.passes.at(0).size(), 1u);
    const cam::PreviewNames names{{0, {"preview-a"}}};
    cam::ToolpathStore store;
    cam::StoredLayers layers;
    cam::StoredToolpath stored0;
    stored0.previewId = "preview-a";
    stored0.value.path = result.passes.at(0).front();
    layers[0].push_back(stored0);
    store.put("record", layers);
    const cam::StoredLayers *stored = store.find("record", names);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->at(0).front().value.path, result.passes.at(0).front())
        << "the value is shared with the run, not copied";
    EXPECT_EQ(store.find("record", {{0, {"preview-b"}}}), nullptr) << "regenerated elsewhere";
    EXPECT_EQ(store.find("record", {}), nullptr) << "previews removed";
    EXPECT_EQ(store.find("other", names), nullptr);
    store.erase("record");
    EXPECT_EQ(store.find("record", names), nullptr);
}

} // namespace
