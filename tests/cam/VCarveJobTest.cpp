// The carving as a headless job: the real engine's cuts on a rectangle never reach deeper than
// a 90 degree cone fits, by Boost.Geometry's distance to the outline; what outlines reach the
// engine (the work frame, open drawings left out), one toolpath per tool in layer order,
// refusals by code and reason, and Stop between groups, inside one and during the engine's long
// library calls.

#include <cam/VCarveGenerator.h>

#include <platform/Job.h>
#include <platform/StoppableWork.h>

#include <support/HeldCall.h>

#include <boost/geometry/algorithms/append.hpp>
#include <boost/geometry/algorithms/correct.hpp>
#include <boost/geometry/algorithms/covered_by.hpp>
#include <boost/geometry/geometries/linestring.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>
#include <support/BoostDistance.h>

#include <glm/gtc/matrix_transform.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace {

using namespace toolpath;
namespace bg = boost::geometry;
using Point = bg::model::d2::point_xy<double>;

PathGenParams vbit()
{
    PathGenParams p;
    p.toolType = kVBitToolType;
    p.toolAngle = 90.0f;
    p.tipRadius = 0.0f;
    p.startDepth = 0.0f;
    p.endDepth = 10.0f;
    p.stepDown = 1.0f;
    p.feedRate = 600.0f;
    p.plungeFeedRate = 300.0f;
    p.maxFeedRate = 3000.0;
    p.safeZ = 10.0f;
    p.startZ = 5.0f;
    return p;
}

// A closed drawing through the corners in segment pairs, placed by the matrix.
cam::LineShape drawing(std::vector<glm::dvec2> ring, const glm::mat4 &placed = glm::mat4(1.0f))
{
    ring.push_back(ring.front());
    cam::LineShape shape = cam::regionShape(ring, placed);
    shape.id = "outline";
    return shape;
}

VCarvePolyline line(std::vector<glm::vec3> points, std::uint32_t tool)
{
    VCarvePolyline p;
    p.points = std::move(points);
    p.toolIndex = tool;
    return p;
}

VCarveLayer layer(std::int64_t index, std::vector<VCarvePolyline> polylines)
{
    VCarveLayer l;
    l.index = index;
    l.polylines = std::move(polylines);
    return l;
}

// Each outline its own group; the carve answers from the table by group, and counts.
struct RecordingEngine
{
    std::vector<Clip::PathsD> grouped;
    std::vector<std::vector<VCarveLayer>> answers;
    int carved = 0;

    cam::VCarveEngine engine()
    {
        cam::VCarveEngine e;
        e.group = [this](const Clip::PathsD &outlines) {
            grouped.push_back(outlines);
            std::vector<Clip::PathsD> groups;
            for (const Clip::PathD &p : outlines)
                groups.push_back({p});
            return groups;
        };
        e.carve = [this](const Clip::PathsD &, const VCarveLimits &,
                         const std::vector<PathGenParams> &, const MedialAxisOptions &,
                         const ChainOrderOptions &, const JobContext *) {
            const std::size_t n = std::size_t(carved++);
            return n < answers.size() ? answers[n] : std::vector<VCarveLayer>{};
        };
        return e;
    }
};

TEST(VCarveJob, CutsNoDeeperThanTheConeFitsIntoTheOutline)
{
    cam::VCarveInput in;
    in.requests = {vbit()};
    in.shapes = {drawing({{0, 0}, {20, 0}, {20, 10}, {0, 10}})};
    InlineJobContext job;
    const cam::OperationResult made = cam::generateVCarve(in, job);
    ASSERT_EQ(made.code, kGenerationDone) << made.refusal;
    ASSERT_EQ(made.passes.size(), 1u);
    EXPECT_GT(made.processingTime, 0.0);

    bg::model::linestring<Point> outline{{0, 0}, {20, 0}, {20, 10}, {0, 10}, {0, 0}};
    bg::model::polygon<Point> part;
    bg::append(part.outer(), outline);
    bg::correct(part);
    float deepest = 0.0f;
    std::size_t cuts = 0;
    for (const auto &path : made.passes.at(0))
        for (std::size_t i = 0; i < path->size(); ++i) {
            if (!isCutting(path->kinds[i]))
                continue;
            const glm::vec3 &c = path->positions[i];
            const Point p(c.x, c.y);
            ++cuts;
            deepest = std::min(deepest, c.z);
            // A 90 degree cone at depth d is d wide on each side: it reaches d from the wall.
            EXPECT_TRUE(bg::covered_by(p, part)) << c.x << " " << c.y;
            EXPECT_LE(-c.z, bg::distance(p, outline) + 0.01) << c.x << " " << c.y << " " << c.z;
        }
    ASSERT_GT(cuts, 20u);
    // Halfway across the 10 mm side the cone reaches 5 deep.
    EXPECT_NEAR(deepest, -5.0f, 0.05f);
}

TEST(VCarveJob, OutlinesReachTheEngineInTheWorkFrameOpenOnesLeftOut)
{
    const glm::mat4 placed = glm::translate(glm::mat4(1.0f), glm::vec3(100, 50, 0));
    cam::LineShape open = drawing({{0, 0}, {10, 0}, {10, 10}}, placed);
    open.positions.resize(open.positions.size() - 2);
    RecordingEngine engine;
    cam::VCarveInput in;
    in.requests = {vbit()};
    in.shapes = {drawing({{0, 0}, {20, 0}, {20, 10}, {0, 10}}, placed), open};
    in.workFrame = glm::inverse(placed);
    in.engine = engine.engine();
    InlineJobContext job;
    const cam::OperationResult made = cam::generateVCarve(in, job);
    EXPECT_EQ(made.code, kGenerationDone);
    EXPECT_TRUE(made.empty());
    ASSERT_EQ(engine.grouped.size(), 1u);
    ASSERT_EQ(engine.grouped[0].size(), 1u);
    double low = 1e9, high = -1e9;
    for (const Clip::PointD &p : engine.grouped[0][0]) {
        low = std::min({low, p.x, p.y});
        high = std::max({high, p.x, p.y});
    }
    EXPECT_NEAR(low, 0.0, 1e-4);
    EXPECT_NEAR(high, 20.0, 1e-4);

    // Without a coordinate node, or without a V-bit, nothing reaches the engine.
    for (const bool node : {false, true}) {
        cam::VCarveInput none = in;
        none.hasWorkFrame = node;
        if (node)
            none.requests.front().toolType = 1;
        const cam::OperationResult refused = cam::generateVCarve(none, job);
        EXPECT_EQ(refused.code, kNoMachinableRegion);
        EXPECT_FALSE(refused.refusal.empty());
    }
    EXPECT_EQ(engine.grouped.size(), 1u);
}

TEST(VCarveJob, OneToolpathPerToolInLayerOrderWithItsTime)
{
    RecordingEngine engine;
    // Two groups, each with a layer 0 and a layer 1; tool 1 cuts layer 1 of both.
    engine.answers = {{layer(0, {line({{0, 0, -1}, {1, 0, -1}}, 0)}),
                       layer(1, {line({{0, 5, -2}, {1, 5, -2}}, 1)})},
                      {layer(0, {line({{30, 0, -1}, {31, 0, -1}}, 0)}),
                       layer(1, {line({{30, 5, -2}, {31, 5, -2}}, 1)})}};
    PathGenParams mill = vbit();
    mill.toolType = 1;
    cam::VCarveInput in;
    in.requests = {vbit(), mill};
    in.shapes = {drawing({{0, 0}, {20, 0}, {20, 10}, {0, 10}}),
                 drawing({{30, 0}, {50, 0}, {50, 10}, {30, 10}})};
    in.engine = engine.engine();
    InlineJobContext job;
    const cam::OperationResult made = cam::generateVCarve(in, job);
    ASSERT_EQ(made.code, kGenerationDone);
    ASSERT_EQ(made.passes.size(), 2u);
    // Every group's layer 0 before any layer 1: tool 0's lines at x 0 then 30.
    const Toolpath &first = *made.passes.at(0).front();
    ASSERT_GE(first.size(), 4u);
    EXPECT_FLOAT_EQ(first.positions.front().x, 0.0f);
    EXPECT_FLOAT_EQ(first.positions.back().x, 31.0f);
    const std::vector<VCarvePolyline> zero = {line({{0, 0, -1}, {1, 0, -1}}, 0),
                                              line({{30, 0, -1}, {31, 0, -1}}, 0)};
    const std::vector<VCarvePolyline> one = {line({{0, 5, -2}, {1, 5, -2}}, 1),
                                             line({{30, 5, -2}, {31, 5, -2}}, 1)};
    EXPECT_DOUBLE_EQ(made.processingTime,
                     cam::carvingTime(zero, in.requests[0]) + cam::carvingTime(one, mill));
}

TEST(VCarveJob, RefusalsCarryTheirReasonAndStopComesBetweenGroups)
{
    cam::VCarveInput in;
    in.shapes = {drawing({{0, 0}, {20, 0}, {20, 10}, {0, 10}}),
                 drawing({{30, 0}, {50, 0}, {50, 10}, {30, 10}})};
    // A step the engine refuses.
    in.requests = {vbit()};
    in.requests.front().stepDown = 0.0f;
    InlineJobContext job;
    const cam::OperationResult refused = cam::generateVCarve(in, job);
    EXPECT_EQ(refused.code, kInvalidRequest);
    EXPECT_FALSE(refused.refusal.empty());
    EXPECT_TRUE(refused.empty());

    // A polyline of a tool the requests lack is a failure, not a toolpath.
    RecordingEngine engine;
    engine.answers = {{layer(0, {line({{0, 0, -1}, {1, 0, -1}}, 4)})}};
    in.requests = {vbit()};
    in.engine = engine.engine();
    EXPECT_THROW(cam::generateVCarve(in, job), std::out_of_range);

    // Stop once the first group is carved: the second is not.
    class StopAfterFirstGroup : public JobContext
    {
    public:
        bool cancelled() const override { return m_reports > 1; }
        void progress(double, const QString &) override { ++m_reports; }

    private:
        int m_reports = 0;
    } stop;
    RecordingEngine counted;
    in.engine = counted.engine();
    EXPECT_THROW(cam::generateVCarve(in, stop), JobCancelled);
    EXPECT_EQ(counted.carved, 1);
}

// One large group on the real engine: a Stop asked once the group is under way ends the run
// inside it, before the group is done.
TEST(VCarveJob, StopInsideOneLargeGroupEndsTheRunBeforeTheGroupEnds)
{
    // Cancelled from the given check after the run's first report (fraction 0, just before the
    // group): the check ahead of the group passes, the later ones fall inside the engine.
    class StopInsideTheGroup : public JobContext
    {
    public:
        explicit StopInsideTheGroup(int from) : m_from(from) {}
        bool cancelled() const override
        {
            if (m_reports == 0)
                return false;
            // The library calls run aside read Stop by the clock: not counted.
            if (inStoppableWait())
                return m_checks >= m_from;
            return ++m_checks >= m_from;
        }
        void progress(double fraction, const QString &) override
        {
            ++m_reports;
            m_last = fraction;
        }
        int checks() const { return m_checks; }
        double last() const { return m_last; }

    private:
        int m_from;
        int m_reports = 0;
        mutable int m_checks = 0;
        double m_last = -1.0;
    };
    cam::VCarveInput in;
    // Hundreds of layers, each clearing its flat area in many rings: long when not stopped.
    in.requests = {vbit()};
    in.requests.front().stepDown = 0.05f;
    in.shapes = {drawing({{0, 0}, {200, 0}, {200, 100}, {0, 100}})};
    // Around the medial axis, at the first layer, at a ring pass.
    for (const int from : {2, 3, 5}) {
        SCOPED_TRACE(from);
        StopInsideTheGroup stop(from);
        EXPECT_THROW(cam::generateVCarve(in, stop), JobCancelled);
        EXPECT_EQ(stop.checks(), from);
        EXPECT_EQ(stop.last(), 0.0) << "the group ran to its end";
    }
}

// A star of n corners, every other one 1 mm further out: no corner is simplified away.
cam::LineShape star(int n)
{
    std::vector<glm::dvec2> ring;
    for (int i = 0; i < n; ++i) {
        const double a = 2.0 * M_PI * i / n;
        const double r = i % 2 ? 49.0 : 50.0;
        ring.emplace_back(60.0 + r * std::cos(a), 60.0 + r * std::sin(a));
    }
    return drawing(ring);
}

// The engine's library calls that cannot look at Stop on a large drawing (the union of the
// rounded outlines and the Voronoi diagram, or OpenCASCADE's locus), each held where it
// starts: a Stop raised meanwhile ends the run while the call still runs, and the run returns
// nothing.
TEST(VCarveJob, AStopDuringALongLibraryCallEndsTheRunWhileTheCallRuns)
{
    struct Case
    {
        const char *call;
        std::uint32_t medialMethod;
        int corners;
    };
    for (const Case c : {Case{"medial axis union", 0, 10000}, Case{"medial axis diagram", 0, 10000},
                         Case{"medial axis locus", 1, 300}}) {
        SCOPED_TRACE(c.call);
        cam::VCarveInput in;
        in.requests = {vbit()};
        in.shapes = {star(c.corners)};
        in.medialMethod = c.medialMethod;
        int returned = 0;
        fenrik::test::HeldCall held(c.call);
        fenrik::test::StoppedRun run(held, [&in, &returned](JobContext &job) {
            cam::generateVCarve(in, job);
            ++returned;
        });
        ASSERT_TRUE(held.waitHeld());
        EXPECT_EQ(run.stopWhileHeld(), fenrik::test::RunEnd::Cancelled);
        EXPECT_EQ(returned, 0);
    }
}

TEST(VCarveJob, EveryPathOfASelfTouchingOutlineIsKept)
{
    // One outline through two squares that meet at (10, 10): its union has two paths.
    RecordingEngine engine;
    cam::VCarveInput in;
    in.requests = {vbit()};
    in.shapes = {drawing({{0, 0}, {10, 0}, {10, 10}, {20, 10}, {20, 20}, {10, 20}, {10, 10},
                          {0, 10}})};
    in.engine = engine.engine();
    InlineJobContext job;
    EXPECT_EQ(cam::generateVCarve(in, job).code, kGenerationDone);
    ASSERT_EQ(engine.grouped.size(), 1u);
    EXPECT_EQ(engine.grouped[0].size(), 2u);
    EXPECT_NEAR(std::fabs(Clip::Area(engine.grouped[0])), 200.0, 1e-6);
}

// An ellipse of 100 by 50 mm in chords a thousandth inside it, as drawings bring one: the
// outline the engine gets keeps within the simplification's 0.002 mm (and half a cell of the
// 0.001 mm grid) of the drawing both ways, by Boost.Geometry's distances. United on a 0.01 mm
// grid it strayed 0.005 mm.
TEST(VCarveJob, TheOutlineKeepsToTheDrawingWithinTheSimplification)
{
    std::vector<glm::dvec2> ring;
    const double step = 2.0 * std::acos(1.0 - 0.001 / 100.0);
    const int chords = int(std::ceil(2.0 * M_PI / step));
    for (int i = 0; i < chords; ++i) {
        const double t = 2.0 * M_PI * i / chords;
        ring.push_back({100.0 * std::cos(t), 50.0 * std::sin(t)});
    }
    const glm::mat4 placed = glm::translate(glm::mat4(1.0f), glm::vec3(20, -30, 0));
    RecordingEngine engine;
    cam::VCarveInput in;
    in.requests = {vbit()};
    in.shapes = {drawing(ring, placed)};
    in.workFrame = glm::inverse(placed);
    in.engine = engine.engine();
    InlineJobContext job;
    ASSERT_EQ(cam::generateVCarve(in, job).code, kGenerationDone);
    ASSERT_EQ(engine.grouped.size(), 1u);
    ASSERT_EQ(engine.grouped[0].size(), 1u);
    const Clip::PathD &carved = engine.grouped[0][0];
    ASSERT_GE(carved.size(), 3u);

    bg::model::linestring<Point> drawn, outline;
    for (const glm::dvec2 &p : ring)
        bg::append(drawn, Point(p.x, p.y));
    bg::append(drawn, Point(ring.front().x, ring.front().y));
    for (const Clip::PointD &p : carved)
        bg::append(outline, Point(p.x, p.y));
    bg::append(outline, Point(carved.front().x, carved.front().y));
    const double allowed = 0.002 + 0.0005 * std::sqrt(2.0) + 1e-5;
    double worstDrawn = 0.0, worstOutline = 0.0;
    // The chords' middles too: a long chord of the outline sags between the drawn points.
    for (std::size_t i = 0; i + 1 < drawn.size(); ++i) {
        const Point &a = drawn[i], &b = drawn[i + 1];
        for (const Point &p : {a, Point((a.x() + b.x()) / 2, (a.y() + b.y()) / 2)})
            worstDrawn = std::max(worstDrawn, double(bg::distance(p, outline)));
    }
    for (std::size_t i = 0; i + 1 < outline.size(); ++i) {
        const Point &a = outline[i], &b = outline[i + 1];
        for (const Point &p : {a, Point((a.x() + b.x()) / 2, (a.y() + b.y()) / 2)})
            worstOutline = std::max(worstOutline, double(bg::distance(p, drawn)));
    }
    EXPECT_LE(worstDrawn, allowed);
    EXPECT_LE(worstOutline, allowed);
}

TEST(VCarveJob, TheLastVBitSetsTheLimitsAndTheMedialMethodReachesTheEngine)
{
    std::vector<VCarveLimits> limits;
    std::vector<std::uint32_t> methods;
    RecordingEngine grouping;
    cam::VCarveInput in;
    in.engine = grouping.engine();
    in.engine.carve = [&](const Clip::PathsD &, const VCarveLimits &l,
                          const std::vector<PathGenParams> &, const MedialAxisOptions &medial,
                          const ChainOrderOptions &, const JobContext *) {
        limits.push_back(l);
        methods.push_back(medial.medial_axis_method);
        return std::vector<VCarveLayer>{};
    };
    PathGenParams first = vbit();
    first.toolAngle = 60.0f;
    PathGenParams last = vbit();
    last.startDepth = 0.5f;
    last.stepDown = 2.0f;
    last.enableLastLayer = true;
    last.finishStepDown = 3.0f;
    PathGenParams mill = vbit();
    mill.toolType = 1;
    in.requests = {first, last, mill};
    in.shapes = {drawing({{0, 0}, {20, 0}, {20, 10}, {0, 10}})};
    in.medialMethod = 1;
    InlineJobContext job;
    EXPECT_EQ(cam::generateVCarve(in, job).code, kGenerationDone);
    ASSERT_EQ(limits.size(), 1u);
    EXPECT_EQ(limits[0].included_angle_degrees, 90.0);
    EXPECT_EQ(limits[0].top_depth, 0.5);
    EXPECT_EQ(limits[0].step_down, 2.0);
    EXPECT_EQ(limits[0].depth_limit, 3.0);
    EXPECT_EQ(methods[0], 1u);
    // Without the flat depth nothing bounds the depth.
    EXPECT_EQ(vcarveLimits(first).depth_limit, 1000000.0);
}

TEST(VCarveJob, TheCarvingPathClosesRingsAndLinksOnlyGaps)
{
    // The first polyline is a closed ring; a single point cuts nothing.
    std::vector<VCarvePolyline> lines = {line({{0, 0, -1}, {1, 0, -1}, {1, 1, -1}}, 0),
                                         line({{0, 0, -1}, {0, 5, -1}}, 0),
                                         line({{7, 7, -1}}, 0), line({{0, 6, -1}, {0, 7, -1}}, 0)};
    lines[0].closed = true;
    const Toolpath closed = cam::carvingPath(lines);
    const std::vector<glm::vec3> expected = {
        {0, 0, -1}, {1, 0, -1}, {1, 0, -1}, {1, 1, -1}, {1, 1, -1}, {0, 0, -1}, // ring, closed
        {0, 0, -1}, {0, 5, -1},                                                 // starts at ring end
        {0, 5, -1}, {0, 6, -1},                                                 // link over the gap
        {0, 6, -1}, {0, 7, -1}};
    EXPECT_EQ(closed.positions, expected);
    ASSERT_EQ(closed.kinds.size(), expected.size());
    EXPECT_EQ(closed.kinds[8], MoveKind::Rapid);
    EXPECT_EQ(closed.kinds[7], MoveKind::Cut);
    EXPECT_TRUE(closed.consistent());
}

TEST(VCarveJob, TheTimeEstimateSumsRapidFeedAndPlungeDistances)
{
    PathGenParams p = vbit();
    const std::vector<VCarvePolyline> lines = {
        line({{0, 0, -1}, {3, 4, -1}}, 0),
        line({{3, 8, -2}, {3, 9, -2}}, 0),
    };
    EXPECT_EQ(cam::carvingTime({}, p), 0.0);
    // Rapid: |5 - 10| + (4 + |5 + 2| + |-2 + 2 - 5|) = 21; feed: 6 + 5 + 2 + 1 = 14.
    EXPECT_NEAR(cam::carvingTime(lines, p), 21.0 / 3000 * 60 + 14.0 / 600 * 60, 1e-9);
    // From a start position the first descent is a plunge and the way there a rapid.
    p.enableStartPosition = true;
    p.startX = 0.0f;
    p.startY = -10.0f;
    EXPECT_NEAR(cam::carvingTime(lines, p), 31.0 / 3000 * 60 + 8.0 / 600 * 60 + 6.0 / 300 * 60,
                1e-9);
}

} // namespace
