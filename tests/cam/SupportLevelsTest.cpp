// The level passes of one group: every level of a contour or a line fill cut along one ring
// set made for the whole group, equal to the same levels each made alone, and a stop between
// levels keeping just the levels before it.

#include <cam/PassRules.h>
#include <cam/SupportLevels.h>

#include <geometry/RingLevelStop.h>
#include <geometry/mesh/ThreadPool.h>
#include <platform/Job.h>
#include <toolpath/fitting/PathGenParams.h>
#include <toolpath/path/OffsetRingWorkers.h>
#include <toolpath/path/PassRequest.h>
#include <toolpath/path/PathHelper.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <future>
#include <string>
#include <vector>

namespace {

using namespace toolpath;

// A concave comb with two islands, turned 23 degrees and moved well off the origin.
std::vector<polygon> combWithIslands()
{
    const std::vector<std::vector<glm::dvec2>> rings{
        {{0, 0}, {70, 0}, {70, 45}, {55, 45}, {55, 18}, {42, 18}, {42, 45}, {0, 45}, {0, 0}},
        {{8, 8}, {20, 8}, {20, 20}, {8, 20}, {8, 8}},
        {{12, 28}, {32, 30}, {22, 38}, {12, 28}}};
    const double a = 23.0 * 3.14159265358979323846 / 180.0;
    const double c = std::cos(a), s = std::sin(a);
    std::vector<polygon> out;
    for (const std::vector<glm::dvec2> &ring : rings) {
        std::vector<glm::dvec2> placed;
        for (const glm::dvec2 &p : ring)
            placed.emplace_back(c * p.x - s * p.y + 141.5, s * p.x + c * p.y - 77.25);
        out.emplace_back(placed);
    }
    return out;
}

// A request as the window gives it: a 2 mm tool from 0.5 mm down to 3 mm in steps of 0.5, a
// finishing level a quarter of a millimetre deep, fill lines and rings 40% of the tool apart.
PathGenParams levelRequest(std::int32_t pathKind)
{
    PathGenParams p;
    p.pathKind = pathKind;
    p.toolRadius = 2.0f;
    p.stepOver = 40.0;
    p.startDepth = 0.5f;
    p.endDepth = 3.0f;
    p.stepDown = 0.5f;
    p.startZ = 5.0f;
    p.parallelAngle = 30.0f;
    p.enableLastLayer = true;
    p.finishStepDown = 0.25f;
    p.workDirection = 1;
    // Ramps make a level's entry its own: the first ramps in at the entry angle from above.
    p.useRamping = true;
    p.rampDistance = 4.0f;
    p.rampAngle = 0.2f;
    p.rampEntryAngle = 0.45f;
    p.rampZ = 1.5f;
    return p;
}

// The plan the shape runs make of the request, with no tool after it.
cam::SupportLevelPlan levelPlan(const PathGenParams &params)
{
    cam::DepthLevels levels;
    EXPECT_TRUE(cam::depthLevels(params, levels));
    return cam::supportLevelPlan(params, cam::passPatternForRequest(params), levels, 0.0f);
}

// The depths the request's levels are to cut at: five levels evenly apart from the start to the
// finishing allowance above the end, then the end.
const double kLevelDepths[] = {-0.95, -1.4, -1.85, -2.3, -2.75, -3.0};

// Every depth of kLevelDepths holds a cut, and no cut lies below the end depth.
void expectTheLevelDepths(const std::vector<PathMove> &moves)
{
    for (const double z : kLevelDepths) {
        bool cuts = false;
        for (const PathMove &m : moves)
            cuts = cuts || (m.kind == kCutMoveKind && std::fabs(m.z - z) < 1e-5);
        EXPECT_TRUE(cuts) << "nothing cut at z " << z;
    }
    for (const PathMove &m : moves)
        ASSERT_GE(m.z, -3.0 - 1e-5) << "cut below the end depth";
}

std::string describe(const std::vector<PathMove> &moves, std::size_t i)
{
    const PathMove &m = moves[i];
    return "move " + std::to_string(i) + " (" + std::to_string(m.x) + ", " + std::to_string(m.y) +
           ", " + std::to_string(m.z) + ") kind " + std::to_string(m.kind);
}

void expectSameMoves(const std::vector<PathMove> &got, const std::vector<PathMove> &alone)
{
    ASSERT_EQ(got.size(), alone.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        const bool same = got[i].x == alone[i].x && got[i].y == alone[i].y &&
                          got[i].z == alone[i].z && got[i].kind == alone[i].kind;
        ASSERT_TRUE(same) << describe(got, i) << " where alone " << describe(alone, i);
    }
}

struct LevelCase
{
    const char *name;
    std::int32_t pathKind;
};

const LevelCase kLevelCases[] = {
    {"zig-zag fill inside the tool radius", TwoWay},
    {"one-way fill inside the tool radius", OneWay},
    {"contour inside", OnPathInside},
    {"contour outside", OnPathOutside},
};

TEST(SupportLevels, EveryLevelOnTheSharedRingSetIsTheLevelMadeAlone)
{
    const std::vector<polygon> contours = combWithIslands();
    for (const LevelCase &c : kLevelCases) {
        SCOPED_TRACE(c.name);
        const PathGenParams params = levelRequest(c.pathKind);
        const cam::SupportLevelPlan plan = levelPlan(params);
        PathHelper levels;
        std::int32_t steps = 0;
        cam::generateSupportAwareLevels(levels, contours, params, plan,
                                        [&steps](std::int32_t, std::int32_t) { ++steps; });

        // The same requests, each level offsetting the contours on its own.
        PathHelper alone;
        const std::vector<PassRequest> requests = cam::supportLevelRequests(params, plan);
        for (const PassRequest &r : requests)
            alone.processPassWithSupports(params, contours, r);
        alone.moves.push_back(toolpathPoint(alone.moves.back().x, alone.moves.back().y,
                                            params.startZ, kTravelMoveKind));

        EXPECT_EQ(steps, std::int32_t(requests.size()));
        expectTheLevelDepths(levels.moves);
        expectSameMoves(levels.moves, alone.moves);
        EXPECT_EQ(levels.gcodeLines, alone.gcodeLines);
    }
}

// Helical contours: each ring of the contours is lapped down level by level on its own.
TEST(SupportLevels, HelicalLapsOnTheSharedRingAreTheLapsMadeAlone)
{
    const std::vector<polygon> contours = combWithIslands();
    for (const std::int32_t kind : {OnPathInside, OnPathOutside}) {
        SCOPED_TRACE(kind);
        PathGenParams params = levelRequest(kind);
        params.useRamping = false;
        params.useHelix = true;
        params.useHelixRetract = true;
        params.retractLayerDepth = 0.75f;
        const cam::SupportLevelPlan plan = levelPlan(params);
        PathHelper levels;
        cam::generateSupportAwareLevels(levels, contours, params, plan, {});

        PathHelper alone;
        RingOffsetSettings once;
        once.firstOffset = plan.contourOffset;
        once.keepDirection = plan.keepDirection;
        const std::vector<polygon> rings = alone.offsetRings(contours, once, plan.orderCode);
        ASSERT_GE(rings.size(), 2u);
        const std::vector<PassRequest> requests = cam::supportLevelRequests(params, plan);
        for (const polygon &ring : rings) {
            const std::vector<polygon> one{ring};
            for (const PassRequest &r : requests)
                alone.processPassWithSupports(params, one, r);
        }
        expectTheLevelDepths(levels.moves);
        expectSameMoves(levels.moves, alone.moves);
        EXPECT_EQ(levels.gcodeLines, alone.gcodeLines);
    }
}

struct Stopped
{
};

TEST(SupportLevels, AStopBetweenLevelsKeepsTheLevelsBeforeIt)
{
    const std::vector<polygon> contours = combWithIslands();
    for (const LevelCase &c : kLevelCases) {
        SCOPED_TRACE(c.name);
        const PathGenParams params = levelRequest(c.pathKind);
        const cam::SupportLevelPlan plan = levelPlan(params);
        constexpr std::int32_t kStopAfter = 3;
        PathHelper levels;
        std::int32_t calls = 0;
        EXPECT_THROW(cam::generateSupportAwareLevels(levels, contours, params, plan,
                                                     [&calls](std::int32_t done, std::int32_t) {
                                                         ++calls;
                                                         if (done == kStopAfter)
                                                             throw Stopped{};
                                                     }),
                     Stopped);
        EXPECT_EQ(calls, kStopAfter);

        PathHelper alone;
        const std::vector<PassRequest> requests = cam::supportLevelRequests(params, plan);
        for (std::int32_t i = 0; i < kStopAfter; ++i)
            alone.processPassWithSupports(params, contours, requests[std::size_t(i)]);
        expectSameMoves(levels.moves, alone.moves);
    }
}

// Offset clearing's rings: concentric rings of the comb, and a field of small squares and
// triangles of many sizes, more than are made at once, each cut at every level on its own.
std::vector<polygon> clearingRings(const cam::SupportLevelPlan &plan)
{
    PathHelper helper;
    RingOffsetSettings all;
    all.ringCount = 100000;
    all.ringSpacing = -plan.stepSpacing;
    all.firstOffset = plan.contourOffset;
    all.keepDirection = plan.keepDirection;
    return helper.offsetFlaggedRings(combWithIslands(), all);
}

std::vector<polygon> fieldOfRings(std::size_t count)
{
    std::vector<polygon> out;
    for (std::size_t i = 0; i < count; ++i) {
        const double x = double(i % 40) * 9.0 + 0.37 * double(i % 7);
        const double y = double(i / 40) * 9.0;
        const double a = 5.0 + double(i % 5) * 0.6;
        std::vector<glm::dvec2> ring;
        if (i % 3 == 0)
            ring = {{x, y}, {x + a, y + 0.5}, {x + 0.5 * a, y + a}, {x, y}};
        else
            ring = {{x, y}, {x + a, y}, {x + a, y + a}, {x, y + a}, {x, y}};
        out.emplace_back(ring);
    }
    return out;
}

// The rings one after another, each at every request, then up to the start height; the
// first `passes` passes only.
PathHelper ringAfterRing(const std::vector<polygon> &rings, const PathGenParams &params,
                         const std::vector<PassRequest> &requests, std::size_t passes)
{
    PathHelper alone;
    std::size_t done = 0;
    for (const polygon &ring : rings) {
        const std::vector<polygon> one{ring};
        for (const PassRequest &r : requests) {
            alone.processPassWithSupports(params, one, r);
            // The stop comes with the pass done, before the ring's retract.
            if (++done == passes)
                return alone;
        }
        if (!alone.moves.empty())
            alone.moves.push_back(toolpathPoint(alone.moves.back().x, alone.moves.back().y,
                                                params.startZ, kTravelMoveKind));
    }
    return alone;
}

struct ClearingCase
{
    const char *name;
    bool ramped;
    bool field;
    std::size_t fieldRings;
};

const ClearingCase kClearingCases[] = {
    {"the comb's rings, ramped in", true, false, 0},
    {"the comb's rings, entered by rapids", false, false, 0},
    {"one small ring", true, true, 1},
    {"no ring", true, true, 0},
    {"a field of more rings than are made at once, ramped in", true, true, 4500},
    {"a field of rings, entered by rapids", false, true, 700},
};

TEST(SupportLevels, ClearingRingsSideBySideJoinAsRingAfterRing)
{
    for (const ClearingCase &c : kClearingCases) {
        SCOPED_TRACE(c.name);
        PathGenParams params = levelRequest(Offset);
        params.useRamping = c.ramped;
        params.toolRadius = c.field ? 0.5f : 2.0f;
        const cam::SupportLevelPlan plan = levelPlan(params);
        const std::vector<polygon> rings =
            c.field ? fieldOfRings(c.fieldRings) : clearingRings(plan);
        if (!c.field)
            ASSERT_GE(rings.size(), 4u);
        const std::vector<PassRequest> requests = cam::supportLevelRequests(params, plan);
        ASSERT_GE(requests.size(), 2u);

        PathHelper side;
        std::size_t passes = 0;
        cam::clearRingsSideBySide(side, rings, params, requests, [&passes] { ++passes; });
        const PathHelper alone = ringAfterRing(rings, params, requests, std::size_t(-1));
        EXPECT_EQ(passes, rings.size() * requests.size());
        expectSameMoves(side.moves, alone.moves);
        if (!rings.empty())
            expectTheLevelDepths(side.moves);
    }
}

TEST(SupportLevels, AStopBetweenClearingPassesKeepsThePassesBeforeIt)
{
    PathGenParams params = levelRequest(Offset);
    params.toolRadius = 0.5f;
    const cam::SupportLevelPlan plan = levelPlan(params);
    const std::vector<polygon> rings = fieldOfRings(4300);
    const std::vector<PassRequest> requests = cam::supportLevelRequests(params, plan);
    // Within the first rings made at once, on a ring's last pass, and in the next ones.
    for (const std::size_t stopAfter :
         {std::size_t(3), requests.size() * 5, requests.size() * 4200 + 1}) {
        SCOPED_TRACE(stopAfter);
        PathHelper side;
        std::size_t passes = 0;
        EXPECT_THROW(cam::clearRingsSideBySide(side, rings, params, requests,
                                               [&passes, stopAfter] {
                                                   if (++passes == stopAfter)
                                                       throw Stopped{};
                                               }),
                     Stopped);
        EXPECT_EQ(passes, stopAfter);
        expectSameMoves(side.moves, ringAfterRing(rings, params, requests, stopAfter).moves);
    }
}

// A job whose Stop was asked: the workers see it unasked and the join stops at once.
class StoppedJob : public JobContext
{
public:
    bool cancelled() const override
    {
        asks.fetch_add(1);
        return true;
    }
    bool stopRequested() const override { return true; }
    void progress(double, const QString &) override {}
    mutable std::atomic<int> asks{0};
};

TEST(SupportLevels, ClearingRingsStopOnTheRunsJob)
{
    PathGenParams params = levelRequest(Offset);
    params.toolRadius = 0.5f;
    const cam::SupportLevelPlan plan = levelPlan(params);
    const std::vector<polygon> rings = fieldOfRings(200);
    const std::vector<PassRequest> requests = cam::supportLevelRequests(params, plan);
    StoppedJob job;
    const Utility::RingLevelJobScope scope(job);
    PathHelper side;
    std::size_t passes = 0;
    EXPECT_THROW(cam::clearRingsSideBySide(side, rings, params, requests, [&passes] { ++passes; }),
                 JobCancelled);
    EXPECT_EQ(passes, 0u);
    EXPECT_TRUE(side.moves.empty());
    // Asked once, by the join: the workers only read it.
    EXPECT_EQ(job.asks.load(), 1);
}

// The rings one after another as processPassWithSupports makes them, up to the first ring
// whose pass fails; started after the moves already there.
PathHelper ringAfterRingUntilAFailure(const std::vector<polygon> &rings,
                                      const PathGenParams &params,
                                      const std::vector<PassRequest> &requests,
                                      const std::vector<ToolpathPoint> &before, std::size_t &passes)
{
    PathHelper alone;
    alone.moves = before;
    passes = 0;
    for (const polygon &ring : rings) {
        const std::vector<polygon> one{ring};
        for (const PassRequest &r : requests) {
            try {
                alone.processPassWithSupports(params, one, r);
            } catch (const std::exception &) {
                return alone;
            }
            ++passes;
        }
        if (!alone.moves.empty())
            alone.moves.push_back(toolpathPoint(alone.moves.back().x, alone.moves.back().y,
                                                params.startZ, kTravelMoveKind));
    }
    return alone;
}

polygon ringWithoutANumber()
{
    const double nan = std::nan("");
    return polygon(std::vector<glm::dvec2>{{0, 0}, {6, 0}, {nan, 6}, {0, 6}, {0, 0}});
}

TEST(SupportLevels, AFailedRingComesOutWithTheRingsBeforeItJoined)
{
    PathGenParams params = levelRequest(Offset);
    params.toolRadius = 0.5f;
    const cam::SupportLevelPlan plan = levelPlan(params);
    const std::vector<PassRequest> requests = cam::supportLevelRequests(params, plan);
    // A cut already there, ending low: the first ring's ramped entry links over the plane.
    const std::vector<ToolpathPoint> before{toolpathPoint(-3.0, -4.0, 1.0, kTravelMoveKind),
                                            toolpathPoint(-3.0, -4.0, -0.4, kCutMoveKind)};
    struct FailCase
    {
        const char *name;
        std::size_t rings;
        std::size_t failing; // the ring that fails, or past the end for none
    };
    const FailCase cases[] = {
        {"the first ring", 30, 0},
        {"a ring in the first window", 500, 321},
        {"a ring past the first window", 4300, 4200},
        {"none, after other moves", 90, 1000},
    };
    for (const FailCase &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<polygon> rings = fieldOfRings(c.rings);
        if (c.failing < rings.size())
            rings[c.failing] = ringWithoutANumber();
        std::size_t expected = 0;
        const PathHelper alone =
            ringAfterRingUntilAFailure(rings, params, requests, before, expected);
        ASSERT_EQ(expected, std::min(c.failing, c.rings) * requests.size());
        PathHelper side;
        side.moves = before;
        std::size_t passes = 0;
        if (c.failing < rings.size())
            EXPECT_ANY_THROW(
                cam::clearRingsSideBySide(side, rings, params, requests, [&passes] { ++passes; }));
        else
            cam::clearRingsSideBySide(side, rings, params, requests, [&passes] { ++passes; });
        EXPECT_EQ(passes, expected);
        expectSameMoves(side.moves, alone.moves);
    }
}

TEST(SupportLevels, ARefusedLevelComesOutWithThePassesBeforeItJoined)
{
    PathGenParams params = levelRequest(Offset);
    params.toolRadius = 0.5f;
    const cam::SupportLevelPlan plan = levelPlan(params);
    std::vector<PassRequest> requests = cam::supportLevelRequests(params, plan);
    ASSERT_GE(requests.size(), 2u);
    // The second level's depth is no number: the first ring's first level is all that is made.
    requests[1].passZ = std::nanf("");
    const std::vector<polygon> rings = fieldOfRings(40);
    std::size_t expected = 0;
    const PathHelper alone = ringAfterRingUntilAFailure(rings, params, requests, {}, expected);
    ASSERT_EQ(expected, 1u);
    PathHelper side;
    std::size_t passes = 0;
    EXPECT_THROW(cam::clearRingsSideBySide(side, rings, params, requests, [&passes] { ++passes; }),
                 ToolpathError);
    EXPECT_EQ(passes, expected);
    expectSameMoves(side.moves, alone.moves);
}

// A job whose Stop comes once the passes of the first rings made at once are told done.
class StopAfterPasses : public JobContext
{
public:
    bool cancelled() const override { return stopRequested(); }
    bool stopRequested() const override { return done.load() >= stopAt; }
    void progress(double, const QString &) override {}
    std::atomic<std::size_t> done{0};
    std::size_t stopAt = 0;
};

TEST(SupportLevels, AStopHeardByTheWorkersKeepsTheWindowsJoinedBeforeIt)
{
    PathGenParams params = levelRequest(Offset);
    params.toolRadius = 0.5f;
    const cam::SupportLevelPlan plan = levelPlan(params);
    const std::vector<polygon> rings = fieldOfRings(4300);
    const std::vector<PassRequest> requests = cam::supportLevelRequests(params, plan);
    // The rings made at once before the workers hear the Stop.
    constexpr std::size_t kFirstWindow = 4096;
    const std::vector<polygon> heard(rings.begin(), rings.begin() + kFirstWindow);
    const PathHelper alone = ringAfterRing(heard, params, requests, std::size_t(-1));
    StopAfterPasses job;
    job.stopAt = kFirstWindow * requests.size();
    PathHelper side;
    {
        const Utility::RingLevelJobScope scope(job);
        EXPECT_THROW(
            cam::clearRingsSideBySide(side, rings, params, requests, [&job] { ++job.done; }),
            JobCancelled);
    }
    EXPECT_EQ(job.done.load(), job.stopAt);
    expectSameMoves(side.moves, alone.moves);
}

// A job that counts the clearing's passes begun (each reads Stop, unasked, as it begins) and
// says Stop once `stopAt` passes are told done.
class CountingPassesJob : public JobContext
{
public:
    bool cancelled() const override { return told.load() >= stopAt; }
    bool stopRequested() const override
    {
        begun.fetch_add(1);
        return told.load() >= stopAt;
    }
    void progress(double, const QString &) override {}
    mutable std::atomic<std::size_t> begun{0};
    std::atomic<std::size_t> told{0};
    std::size_t stopAt = std::size_t(-1);
};

TEST(SupportLevels, ClearingPassesAreToldDoneAsTheyAreMade)
{
    PathGenParams params = levelRequest(Offset);
    params.toolRadius = 0.5f;
    const cam::SupportLevelPlan plan = levelPlan(params);
    const std::vector<PassRequest> requests = cam::supportLevelRequests(params, plan);
    const std::size_t perRing = requests.size();
    ASSERT_GE(perRing, 2u);
    constexpr std::size_t kNone = std::size_t(-1);
    struct ToldCase
    {
        const char *name;
        std::size_t rings;
        std::size_t ringsAtOnce;
        std::size_t failing; // the ring that fails
        std::size_t stopAt;  // the passes told when the job says Stop
        std::size_t throwAt; // the pass whose passDone throws
    };
    const ToldCase cases[] = {
        {"one window", 5, 8, kNone, kNone, kNone},
        {"several windows", 7, 3, kNone, kNone, kNone},
        {"a failed ring in the second window", 7, 3, 4, kNone, kNone},
        {"a Stop in the second window", 7, 3, kNone, 4 * perRing + 2, kNone},
        {"passDone throws in the first window", 7, 3, kNone, kNone, perRing + 1},
    };
    // Every shared worker held: the calling thread makes the passes one after another, so a
    // pass told done before the next one is begun is told as it is made.
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    geometry::ThreadPool busy(geometry::ThreadPool::sharedWorkers());
    for (unsigned k = 0; k < busy.concurrency(); ++k)
        busy.enqueue([released] { released.wait(); });
    // Let go before the pool waits for its tasks, however the test ends.
    struct Release
    {
        std::promise<void> &promise;
        ~Release() { promise.set_value(); }
    } const letGo{release};
    for (const ToldCase &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<polygon> rings = fieldOfRings(c.rings);
        if (c.failing != kNone)
            rings[c.failing] = ringWithoutANumber();
        CountingPassesJob job;
        job.stopAt = c.stopAt;
        std::vector<std::size_t> begunWhenTold;
        PathHelper side;
        bool failed = false;
        bool stopped = false;
        bool thrown = false;
        {
            const Utility::RingLevelJobScope scope(job);
            try {
                cam::clearRingsSideBySide(
                    side, rings, params, requests,
                    [&] {
                        if (begunWhenTold.size() == c.throwAt)
                            throw Stopped{};
                        begunWhenTold.push_back(job.begun.load());
                        ++job.told;
                    },
                    c.ringsAtOnce);
            } catch (const JobCancelled &) {
                stopped = true;
            } catch (const Stopped &) {
                thrown = true;
            } catch (const std::exception &) {
                failed = true;
            }
        }
        EXPECT_EQ(failed, c.failing != kNone);
        EXPECT_EQ(stopped, c.stopAt != kNone);
        EXPECT_EQ(thrown, c.throwAt != kNone);
        std::size_t expected = c.rings * perRing;
        PathHelper alone;
        if (c.failing != kNone) {
            alone = ringAfterRingUntilAFailure(rings, params, requests, {}, expected);
        } else if (c.stopAt != kNone) {
            // The windows before the one the Stop was heard in.
            const std::size_t kept = c.stopAt / perRing / c.ringsAtOnce * c.ringsAtOnce;
            alone = ringAfterRing(std::vector<polygon>(rings.begin(), rings.begin() + kept), params,
                                  requests, kNone);
            expected = c.stopAt;
        } else {
            expected = std::min(expected, c.throwAt);
            alone =
                ringAfterRing(rings, params, requests, c.throwAt == kNone ? kNone : c.throwAt + 1);
        }
        EXPECT_EQ(begunWhenTold.size(), expected);
        for (std::size_t i = 0; i < begunWhenTold.size(); ++i)
            EXPECT_EQ(begunWhenTold[i], i + 1) << "pass " << i;
        expectSameMoves(side.moves, alone.moves);
    }
}

// Offset clearing of separate regions: the allowance first, then each part ringed alone, what
// each leaves kept in the parts' order (not just the last part's), then every ring cut at
// every level.
struct PartsCase
{
    const char *name;
    std::vector<std::vector<glm::dvec2>> outlines;
    std::size_t parts; // the parts the allowance leaves
};

std::vector<glm::dvec2> square(double x, double y, double a)
{
    return {{x, y}, {x + a, y}, {x + a, y + a}, {x, y + a}, {x, y}};
}

std::vector<glm::dvec2> hole(double x, double y, double a)
{
    return {{x, y}, {x, y + a}, {x + a, y + a}, {x + a, y}, {x, y}};
}

TEST(SupportLevels, ClearingSeparateRegionsRingsEachPartAndKeepsWhatEachLeaves)
{
    const PartsCase cases[] = {
        {"one region", {square(0, 0, 30)}, 1},
        {"three regions of different sizes",
         {square(0, 0, 30), square(40, 3, 12), square(60, -20, 21)},
         3},
        {"regions with holes and an island",
         {square(0, 0, 40), hole(8, 8, 20), square(12, 12, 8), square(50, 0, 25), hole(55, 5, 6)},
         3},
        // A neck narrower than the allowance's rings parts the region in two.
        {"a region with a narrow neck",
         {{{0, 0},
           {20, 0},
           {20, 9.8},
           {21, 9.8},
           {21, 0},
           {41, 0},
           {41, 20},
           {21, 20},
           {21, 10.2},
           {20, 10.2},
           {20, 20},
           {0, 20},
           {0, 0}}},
         2},
    };
    for (const PartsCase &c : cases) {
        SCOPED_TRACE(c.name);
        PathGenParams params = levelRequest(Offset);
        params.toolRadius = 0.5f;
        params.offset = 0.3f;
        cam::DepthLevels levels;
        ASSERT_TRUE(cam::depthLevels(params, levels));
        const cam::SupportLevelPlan plan =
            cam::supportLevelPlan(params, cam::passPatternForRequest(params), levels, 0.1f);
        std::vector<polygon> contours;
        for (const std::vector<glm::dvec2> &o : c.outlines)
            contours.emplace_back(o);

        PathHelper side;
        side.firstRun = true;
        cam::generateSupportAwareLevels(side, contours, params, plan, nullptr);

        PathHelper alone;
        RingOffsetSettings allowance;
        allowance.firstOffset = -params.offset;
        allowance.keepDirection = plan.keepDirection;
        const std::vector<polygon> source = alone.offsetFlaggedRings(contours, allowance);
        RingOffsetSettings all;
        all.ringCount = 100000;
        all.ringSpacing = -plan.stepSpacing;
        all.firstOffset = plan.contourOffset;
        all.secondRadius = plan.secondRadius;
        all.keepDirection = plan.keepDirection;
        all.reach = cam::restRadius(params);
        std::vector<polygon> rings;
        Polylines left;
        const std::vector<std::vector<polygon>> parts = toolpath::partsSideBySide(source);
        for (const std::vector<polygon> &part : parts) {
            const std::vector<polygon> more = alone.offsetFlaggedRings(part, all);
            rings.insert(rings.end(), more.begin(), more.end());
            left.insert(left.end(), alone.offsetPaths.begin(), alone.offsetPaths.end());
        }
        EXPECT_EQ(parts.size(), c.parts);
        ASSERT_FALSE(rings.empty());
        const std::vector<PassRequest> requests = cam::supportLevelRequests(params, plan);
        const PathHelper cut = ringAfterRing(rings, params, requests, std::size_t(-1));

        expectSameMoves(side.moves, cut.moves);
        ASSERT_EQ(side.offsetPaths.size(), left.size());
        for (std::size_t i = 0; i < left.size(); ++i)
            ASSERT_EQ(side.offsetPaths[i], left[i]) << "kept path " << i;
    }
}

} // namespace
