// The 2D profile, the 2D drilling and the 2D chamfer as headless jobs: the profile's and the
// chamfer's cuts checked against Boost.Geometry's distance to the part, tabs only on their own
// shape, lines in chain order; drill points at the holes' centres with their retract cycles;
// refusals by code and Stop.

#include <cam/Chamfer2DGenerator.h>
#include <cam/Drill2DGenerator.h>
#include <cam/PassRules.h>
#include <cam/Profile2DGenerator.h>

#include <platform/Job.h>

#include <QCoreApplication>

#include <boost/geometry/algorithms/append.hpp>
#include <boost/geometry/algorithms/centroid.hpp>
#include <boost/geometry/algorithms/correct.hpp>
#include <boost/geometry/algorithms/within.hpp>
#include <boost/geometry/geometries/linestring.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>
#include <boost/geometry/strategies/cartesian/centroid_average.hpp>
#include <boost/geometry/strategies/cartesian/centroid_bashein_detmer.hpp>
#include <boost/geometry/strategies/cartesian/centroid_weighted_length.hpp>
#include <support/BoostDistance.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace toolpath;
namespace bg = boost::geometry;
using Point = bg::model::d2::point_xy<double>;
using Polygon = bg::model::polygon<Point>;
using Line = bg::model::linestring<Point>;

// A closed drawing through the corners, in segment pairs as an imported outline holds them.
cam::LineShape drawing(const std::string &id, std::vector<glm::dvec2> ring)
{
    ring.push_back(ring.front());
    cam::LineShape shape = cam::regionShape(ring, glm::mat4(1.0f));
    shape.id = id;
    return shape;
}

// An L-shaped part: a reflex corner the outside ring must round, the inside ring must not cut.
const std::vector<glm::dvec2> kPart{{0, 0}, {40, 0}, {40, 15}, {15, 15}, {15, 30}, {0, 30}};

Polygon polygonOf(const std::vector<glm::dvec2> &corners)
{
    Polygon p;
    for (const glm::dvec2 &c : corners)
        bg::append(p.outer(), Point(c.x, c.y));
    bg::append(p.outer(), Point(corners.front().x, corners.front().y));
    bg::correct(p);
    return p;
}

Line boundaryOf(const Polygon &p)
{
    return Line(p.outer().begin(), p.outer().end());
}

PathGenParams profileRequest(std::int32_t kind, float toolRadius = 2.0f)
{
    PathGenParams p;
    p.pathKind = kind;
    p.toolRadius = toolRadius;
    p.stepDown = 1.0f;
    p.startDepth = 0.0f;
    p.endDepth = 2.0f;
    p.startZ = 5.0f;
    p.safeZ = 5.0f;
    p.clearDirection = 4;
    return p;
}

cam::Profile2DInput profileOf(std::int32_t kind)
{
    cam::Profile2DInput in;
    in.params = profileRequest(kind);
    in.shapes = {drawing("part", kPart)};
    return in;
}

std::vector<glm::vec3> cutsBelowTop(const cam::OperationResult &result)
{
    std::vector<glm::vec3> cuts;
    for (const auto &[layer, paths] : result.passes)
        for (const auto &path : paths)
            for (std::size_t i = 0; i < path->size(); ++i)
                if (isCutting(path->kinds[i]) && path->positions[i].z < -1e-4f)
                    cuts.push_back(path->positions[i]);
    return cuts;
}

// The cuts whose distance from the part's outline is not the tool's radius, or which lie on
// the wrong side of it.
std::size_t offsetErrors(const cam::OperationResult &result, const Polygon &part, double radius,
                         bool outside)
{
    const Line boundary = boundaryOf(part);
    std::size_t errors = 0;
    for (const glm::vec3 &c : cutsBelowTop(result)) {
        const Point p(c.x, c.y);
        const double d = bg::distance(p, boundary);
        // The rings' arcs are drawn as chords: a hundredth is what they may fall short by.
        const bool onRing = std::abs(d - radius) <= 0.01;
        const bool sideOk = outside ? !bg::within(p, part) : bg::within(p, part);
        if (!onRing || !sideOk)
            ++errors;
    }
    return errors;
}

TEST(Profile2DJob, RunsWithoutAGuiApplication)
{
    ASSERT_NE(QCoreApplication::instance(), nullptr);
    EXPECT_FALSE(QCoreApplication::instance()->inherits("QGuiApplication"));
}

TEST(Profile2DJob, RingStaysTheToolRadiusFromThePartOnItsSide)
{
    const Polygon part = polygonOf(kPart);
    for (const bool outside : {true, false}) {
        SCOPED_TRACE(outside ? "outside" : "inside");
        InlineJobContext job;
        const cam::OperationResult made =
            cam::generateProfile2D(profileOf(outside ? OnPathOutside : OnPathInside), job);
        ASSERT_EQ(made.code, kGenerationDone);
        ASSERT_EQ(made.passes.size(), 1u);
        const std::vector<glm::vec3> cuts = cutsBelowTop(made);
        ASSERT_GT(cuts.size(), 8u);
        EXPECT_EQ(offsetErrors(made, part, 2.0, outside), 0u);
        float lowest = 0.0f;
        for (const glm::vec3 &c : cuts)
            lowest = std::min(lowest, c.z);
        EXPECT_FLOAT_EQ(lowest, -2.0f);
        EXPECT_GT(made.processingTime, 0.0);

        // The check sees a ring half a millimetre off, and a ring on the other side.
        cam::Profile2DInput off = profileOf(outside ? OnPathOutside : OnPathInside);
        off.params.offset = 0.5f;
        const cam::OperationResult wider = cam::generateProfile2D(off, job);
        ASSERT_EQ(wider.code, kGenerationDone);
        EXPECT_GT(offsetErrors(wider, part, 2.0, outside), cutsBelowTop(wider).size() / 2);
        EXPECT_GT(offsetErrors(made, part, 2.0, !outside), cuts.size() / 2);
    }
}

TEST(Profile2DJob, LinesAreCutOnThemselvesTheNearestStartFirst)
{
    // Two open strokes; the far one's end lies nearest the start position.
    cam::LineShape near = drawing("near", {{10, 0}, {20, 0}});
    near.positions = {{10, 0, 0}, {20, 0, 0}};
    cam::LineShape far = drawing("far", {{50, 0}, {22, 0}});
    far.positions = {{22, 0, 0}, {50, 0, 0}};
    near.contourPositions = near.positions;
    far.contourPositions = far.positions;
    cam::Profile2DInput in;
    in.params = profileRequest(OnLine);
    in.params.startX = 60.0f;
    in.params.startY = 0.0f;
    in.shapes = {near, far};
    InlineJobContext job;
    const cam::OperationResult made = cam::generateProfile2D(in, job);
    ASSERT_EQ(made.code, kGenerationDone);
    const std::vector<glm::vec3> cuts = cutsBelowTop(made);
    ASSERT_FALSE(cuts.empty());
    for (const glm::vec3 &c : cuts)
        EXPECT_NEAR(c.y, 0.0f, 1e-4f) << "a cut off the line at " << c.x;
    // The run starts with the stroke whose start is nearest (60, 0): far (22..50) before near.
    EXPECT_GE(cuts.front().x, 22.0f - 1e-4f);
    EXPECT_LE(cuts.back().x, 20.0f + 1e-4f);
}

TEST(Profile2DJob, TabsLiftTheLastLevelOnlyOverTheirOwnShape)
{
    // An outside ring 1 from a 20 x 10 rectangle; a box tab 1 high on its lower side.
    SupportTabItem tab;
    tab.shape = 1;
    tab.length = 2;
    tab.width = 1;
    tab.position = {10, -1};
    tab.meshId = "tab";
    tab.meshUuid = "part";
    tab.normal = {1, 0, 0};
    for (const std::string owner : {"part", "other"}) {
        SCOPED_TRACE(owner);
        cam::Profile2DInput in;
        in.params = profileRequest(OnPathOutside, 1.0f);
        in.params.supportTabList = {tab};
        in.shapes = {drawing("part", {{0, 0}, {20, 0}, {20, 10}, {0, 10}})};
        cam::TabMesh marker;
        marker.id = "tab";
        marker.parentId = owner;
        cam::TabMesh shape;
        shape.id = "part";
        in.tabs = {marker, shape};
        InlineJobContext job;
        const cam::OperationResult made = cam::generateProfile2D(in, job);
        ASSERT_EQ(made.code, kGenerationDone);
        // The cut segments along the lower side that pass the tab's middle: over its own
        // shape's tab they run no deeper than the tab's top, else at the end depth.
        float lowestOverTab = 0.0f;
        bool overTab = false;
        for (const auto &path : made.passes.at(0))
            for (std::size_t i = 0; i + 1 < path->size(); i += 2) {
                const glm::vec3 &a = path->positions[i];
                const glm::vec3 &b = path->positions[i + 1];
                if (!isCutting(path->kinds[i + 1]) || std::abs(a.y + 1.0f) > 1e-3f ||
                    std::abs(b.y + 1.0f) > 1e-3f)
                    continue;
                if (std::max(a.x, b.x) > 9.0f && std::min(a.x, b.x) < 11.0f) {
                    overTab = true;
                    lowestOverTab = std::min({lowestOverTab, a.z, b.z});
                }
            }
        ASSERT_TRUE(overTab);
        EXPECT_NEAR(lowestOverTab, owner == "part" ? -1.0f : -2.0f, 1e-4f);
    }
}

TEST(Profile2DJob, RefusesByCode)
{
    struct Case
    {
        const char *name;
        std::int32_t kind;
        std::vector<cam::LineShape> shapes;
        float stepDown;
        std::int32_t code;
    };
    cam::LineShape open = drawing("open", {{0, 0}, {10, 0}, {10, 10}});
    open.positions.resize(open.positions.size() - 2);
    const std::vector<Case> cases = {
        {"open outline outside", OnPathOutside, {open}, 1.0f, kShapeNotClosed},
        {"crossing outlines",
         OnPathInside,
         {drawing("a", {{0, 0}, {40, 0}, {40, 30}, {0, 30}}),
          drawing("b", {{20, 10}, {60, 10}, {60, 50}, {20, 50}})},
         1.0f,
         kNoMachinableRegion},
        {"no step down", OnPathInside, {drawing("part", kPart)}, 0.0f, kInvalidRequest},
        {"a clearing kind", Offset, {drawing("part", kPart)}, 1.0f, kInvalidRequest},
        {"drilling", Drill, {drawing("part", kPart)}, 1.0f, kInvalidRequest},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        cam::Profile2DInput in;
        in.params = profileRequest(c.kind);
        in.params.stepOver = 40.0;
        in.params.stepDown = c.stepDown;
        in.shapes = c.shapes;
        InlineJobContext job;
        const cam::OperationResult made = cam::generateProfile2D(in, job);
        EXPECT_EQ(made.code, c.code);
        EXPECT_TRUE(made.empty());
    }
    // An open stroke is what a line is cut along.
    cam::Profile2DInput line;
    line.params = profileRequest(OnLine);
    line.shapes = {open};
    InlineJobContext job;
    EXPECT_EQ(cam::generateProfile2D(line, job).code, kGenerationDone);
}

// ---- drilling ----

// A circle drawing of 16 corners about the centre.
cam::DrillHole circleHole(const std::string &id, double cx, double cy, double r)
{
    std::vector<glm::dvec2> ring;
    for (int i = 0; i < 16; ++i) {
        const double a = 2.0 * M_PI * i / 16.0;
        ring.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a));
    }
    const cam::LineShape shape = drawing(id, ring);
    cam::DrillHole hole;
    hole.id = id;
    hole.positions = shape.positions;
    hole.worldBox = shape.worldBox;
    hole.drawings = {{shape.positions, glm::mat4(1.0f)}};
    return hole;
}

PathGenParams drillRequest(std::int32_t retractMode)
{
    PathGenParams p = profileRequest(Drill, 1.5f);
    p.endDepth = 3.0f;
    p.retractMode = retractMode;
    p.retractZ = 2.0f;
    p.retractDistance = 0.5f;
    return p;
}

// The drill points (x, y, z) of a path: where its moves end, repeats dropped.
std::vector<glm::vec3> pointsOf(const Toolpath &path)
{
    std::vector<glm::vec3> points;
    for (const glm::vec3 &p : path.positions)
        if (points.empty() || glm::length(points.back() - p) > 1e-5f)
            points.push_back(p);
    return points;
}

TEST(Drill2DJob, DrillsAtTheHoleCentreWithItsRetractCycle)
{
    struct Case
    {
        std::int32_t retractMode;
        bool finalLevel;
        std::vector<float> depths; // the z of the points below the top, in order
    };
    const std::vector<Case> cases = {
        {0, false, {-1.0f, -2.0f, -3.0f}},
        {1, false, {-1.0f, -2.0f, -3.0f}},
        {2, false, {-1.0f, -0.5f, -2.0f, -1.5f, -3.0f, -2.5f}},
        // The final level's allowance: the drill stops half a millimetre short of the end
        // (the levels from the shared depth rule).
        {0, true, {}},
        // No cycle: the marker, no points.
        {7, false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "cycle " << c.retractMode << " final " << c.finalLevel);
        cam::Drill2DInput in;
        in.params = drillRequest(c.retractMode);
        in.params.enableLastLayer = c.finalLevel;
        in.params.finishStepDown = 0.5f;
        in.holes = {circleHole("hole", 12.0, -7.0, 3.0)};
        std::vector<float> expected = c.depths;
        if (c.finalLevel) {
            cam::DepthLevels levels;
            ASSERT_TRUE(cam::depthLevels(in.params, levels));
            for (std::int32_t i = 1; i <= levels.count; ++i)
                expected.push_back(float(levels.levelZ(i)));
            ASSERT_FALSE(expected.empty());
            EXPECT_NEAR(expected.back(), -2.5f, 1e-4f);
        }
        InlineJobContext job;
        const cam::OperationResult made = cam::generateDrill2D(in, job);
        ASSERT_EQ(made.code, kGenerationDone);
        ASSERT_EQ(made.drillMarks.size(), 1u);
        EXPECT_NEAR(made.drillMarks[0].pivot.x, 12.0f, 1e-4f);
        EXPECT_NEAR(made.drillMarks[0].pivot.y, -7.0f, 1e-4f);
        EXPECT_FLOAT_EQ(made.drillMarks[0].radius, 1.5f);
        EXPECT_EQ(made.drillMarks[0].beforePath, 0u);
        if (expected.empty()) {
            EXPECT_TRUE(made.passes.empty());
            continue;
        }
        ASSERT_EQ(made.passes.at(0).size(), 1u);
        // The centre Boost.Geometry finds for the circle drawing.
        Polygon circle;
        for (const glm::vec3 &p : in.holes[0].positions)
            bg::append(circle.outer(), Point(p.x, p.y));
        bg::correct(circle);
        Point centre;
        bg::centroid(circle, centre);
        std::vector<float> depths;
        for (const glm::vec3 &p : pointsOf(*made.passes.at(0).front())) {
            EXPECT_NEAR(p.x, centre.x(), 1e-3);
            EXPECT_NEAR(p.y, centre.y(), 1e-3);
            if (p.z < -1e-4f)
                depths.push_back(p.z);
        }
        if (c.retractMode == 1) {
            // Every level is followed by the rise to the retract height above the top.
            std::vector<float> levels;
            for (const glm::vec3 &p : pointsOf(*made.passes.at(0).front()))
                levels.push_back(p.z);
            for (float z : expected) {
                const auto at = std::find(levels.begin(), levels.end(), z);
                ASSERT_NE(at, levels.end());
                ASSERT_NE(at + 1, levels.end());
                EXPECT_FLOAT_EQ(*(at + 1), 2.0f);
            }
        }
        ASSERT_EQ(depths.size(), expected.size());
        for (std::size_t i = 0; i < depths.size(); ++i)
            EXPECT_NEAR(depths[i], expected[i], 1e-4f) << i;
    }
}

TEST(Drill2DJob, HolesGoNearestFirstEachFromTheOneBefore)
{
    cam::Drill2DInput in;
    in.params = drillRequest(0);
    in.params.startX = 100.0f;
    in.holes = {circleHole("a", 0, 0, 2), circleHole("b", 90, 0, 2), circleHole("c", 40, 0, 2),
                cam::DrillHole{}};
    InlineJobContext job;
    const cam::OperationResult made = cam::generateDrill2D(in, job);
    ASSERT_EQ(made.code, kGenerationDone);
    ASSERT_EQ(made.drillMarks.size(), 3u) << "a graphic without drawings drills nothing";
    ASSERT_EQ(made.passes.at(0).size(), 3u);
    const std::vector<float> order{90.0f, 40.0f, 0.0f};
    for (std::size_t i = 0; i < order.size(); ++i) {
        EXPECT_NEAR(made.drillMarks[i].pivot.x, order[i], 1e-4f);
        EXPECT_EQ(made.drillMarks[i].beforePath, i);
        EXPECT_NEAR(pointsOf(*made.passes.at(0)[i]).back().x, order[i], 1e-3f);
    }
}

TEST(Drill2DJob, RefusesRetractsThatWouldNotLiftTheDrill)
{
    cam::Drill2DInput in;
    in.params = drillRequest(1);
    in.params.retractZ = -1.0f;
    in.holes = {circleHole("a", 0, 0, 2)};
    InlineJobContext job;
    EXPECT_EQ(cam::generateDrill2D(in, job).code, kInvalidRequest);
    in.params = drillRequest(2);
    in.params.retractDistance = -0.5f;
    EXPECT_EQ(cam::generateDrill2D(in, job).code, kInvalidRequest);
    in.params = profileRequest(OnPathInside);
    EXPECT_EQ(cam::generateDrill2D(in, job).code, kInvalidRequest);
}

// Stops after the first report that follows a hole.
class StopAfterFirstHole : public JobContext
{
public:
    bool cancelled() const override { return m_holes > 0; }
    void progress(double fraction, const QString &) override
    {
        if (fraction > 0.0)
            ++m_holes;
    }

private:
    int m_holes = 0;
};

TEST(Drill2DJob, AStopKeepsTheHolesDrilledSoFar)
{
    cam::Drill2DInput in;
    in.params = drillRequest(0);
    in.holes = {circleHole("a", 0, 0, 2), circleHole("b", 10, 0, 2), circleHole("c", 20, 0, 2)};
    StopAfterFirstHole stop;
    const cam::OperationResult made = cam::generateDrill2D(in, stop);
    EXPECT_EQ(made.code, kGenerationStopped);
    EXPECT_EQ(made.drillMarks.size(), 1u);
    EXPECT_EQ(made.passes.at(0).size(), 1u);
    InlineJobContext stopped;
    stopped.cancelRequested = true;
    EXPECT_THROW(cam::generateDrill2D(in, stopped), JobCancelled);
}

// ---- chamfer ----

// A 90 degree V-bit 0.3 below the edges: the cone meets them 0.3 out from its tip.
cam::Chamfer2DInput chamferOf(std::int32_t kind, std::vector<cam::LineShape> shapes)
{
    cam::Chamfer2DInput in;
    in.params = profileRequest(kind, 3.0f);
    in.params.toolType = kVBitToolType;
    in.params.toolAngle = 90.0f;
    in.params.isChamfer = true;
    in.params.offset = 0.3f;
    in.params.startDepth = 0.3f;
    in.params.endDepth = 1.3f;
    in.params.stepDown = 0.5f;
    in.shapes = std::move(shapes);
    return in;
}

TEST(Chamfer2DJob, RingLiesTheConesReachFromThePartNotTheToolRadius)
{
    const Polygon part = polygonOf(kPart);
    for (const bool outside : {true, false}) {
        SCOPED_TRACE(outside ? "outside" : "inside");
        InlineJobContext job;
        const cam::OperationResult made = cam::generateChamfer2D(
            chamferOf(outside ? OnPathOutside : OnPathInside, {drawing("part", kPart)}), job);
        ASSERT_EQ(made.code, kGenerationDone);
        ASSERT_EQ(made.passes.size(), 1u);
        const std::vector<glm::vec3> cuts = cutsBelowTop(made);
        ASSERT_GT(cuts.size(), 8u);
        EXPECT_EQ(offsetErrors(made, part, 0.3, outside), 0u);
        // Two levels of 0.5 below the tip offset.
        std::vector<float> levels;
        for (const glm::vec3 &c : cuts)
            if (std::none_of(levels.begin(), levels.end(),
                             [&](float z) { return std::abs(z - c.z) < 1e-4f; }))
                levels.push_back(c.z);
        std::sort(levels.begin(), levels.end());
        ASSERT_EQ(levels.size(), 2u);
        EXPECT_FLOAT_EQ(levels[0], -1.3f);
        EXPECT_FLOAT_EQ(levels[1], -0.8f);
        // The check sees the ring a profile of the same tool would cut.
        EXPECT_GT(offsetErrors(made, part, 3.3, outside), cuts.size() / 2);
    }
}

TEST(Chamfer2DJob, LinesChainFromEachLinesFirstPosition)
{
    auto stroke = [](const std::string &id, glm::vec3 from, glm::vec3 to) {
        cam::LineShape s = drawing(id, {{from.x, from.y}, {to.x, to.y}});
        s.positions = {from, to};
        s.contourPositions = s.positions;
        return s;
    };
    // From the start at the origin: the long stroke first; measured from its first position the
    // stroke beside that comes next, measured from its last the one at its far end would.
    const std::vector<cam::LineShape> strokes = {stroke("far", {48, 2, 0}, {48, 10, 0}),
                                                 stroke("side", {5, 10, 0}, {5, 20, 0}),
                                                 stroke("long", {0, 0, 0}, {50, 0, 0})};
    // The line each toolpath cuts, by where it first goes below the top (a line may be cut
    // from either end).
    auto linesCut = [](const cam::OperationResult &made) {
        std::string lines;
        for (const auto &path : made.passes.at(0))
            for (std::size_t i = 0; i < path->size(); ++i)
                if (path->positions[i].z < -1e-4f) {
                    const float x = path->positions[i].x;
                    if (std::abs(x - 5.0f) < 1e-3f)
                        lines += 's';
                    else if (std::abs(x - 48.0f) < 1e-3f)
                        lines += 'f';
                    else
                        lines += 'l';
                    break;
                }
        return lines;
    };
    InlineJobContext job;
    const cam::OperationResult made = cam::generateChamfer2D(chamferOf(OnLine, strokes), job);
    ASSERT_EQ(made.code, kGenerationDone);
    EXPECT_EQ(linesCut(made), "lsf");

    // The profile chains from where each line ended: the other order.
    cam::Profile2DInput profile;
    profile.params = chamferOf(OnLine, strokes).params;
    profile.params.isChamfer = false;
    profile.shapes = strokes;
    EXPECT_EQ(linesCut(cam::generateProfile2D(profile, job)), "lfs");
}

TEST(Chamfer2DJob, RefusesByCodeAndStops)
{
    cam::LineShape open = drawing("open", {{0, 0}, {10, 0}, {10, 10}});
    open.positions.resize(open.positions.size() - 2);
    struct Case
    {
        const char *name;
        std::int32_t kind;
        cam::LineShape shape;
        float stepDown;
        std::int32_t code;
    };
    const std::vector<Case> cases = {
        {"open outline inside", OnPathInside, open, 0.5f, kShapeNotClosed},
        {"no step down", OnPathOutside, drawing("part", kPart), 0.0f, kInvalidRequest},
        {"a clearing kind", TwoWay, drawing("part", kPart), 0.5f, kInvalidRequest},
        {"drilling", Drill, drawing("part", kPart), 0.5f, kInvalidRequest},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        cam::Chamfer2DInput in = chamferOf(c.kind, {c.shape});
        in.params.stepOver = 40.0f;
        in.params.stepDown = c.stepDown;
        InlineJobContext job;
        const cam::OperationResult made = cam::generateChamfer2D(in, job);
        EXPECT_EQ(made.code, c.code);
        EXPECT_TRUE(made.empty());
    }

    // Stop after the first level: the run ends with JobCancelled, not with what it made.
    class StopAfterFirstLevel : public JobContext
    {
    public:
        bool cancelled() const override { return m_reports > 1; }
        void progress(double, const QString &) override { ++m_reports; }

    private:
        int m_reports = 0;
    } stop;
    EXPECT_THROW(cam::generateChamfer2D(chamferOf(OnPathInside, {drawing("part", kPart)}), stop),
                 JobCancelled);
}

} // namespace
