// A board's regions cut side by side on the shared workers give what they give one after
// another, move for move, in the same order: every pass of every tool, the requests, the
// machining time, what the first tool left uncut and the code, for clearing and contour kinds,
// depths per group and tabs. Stop ends a run side by side at once.

#include <cam/ShapeRun.h>

#include <platform/Job.h>

#include <support/HeldWorkers.h>

#include <geometry/mesh/ThreadPool.h>

#include <glm/gtc/matrix_transform.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace {

using namespace toolpath;

cam::LineShape rectangle(const std::string &id, double x0, double y0, double x1, double y1,
                         float z = 0.0f)
{
    const std::vector<glm::dvec2> ring{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
    cam::LineShape shape =
        cam::regionShape(ring, glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, 0.0f, z)));
    shape.id = id;
    return shape;
}

PathGenParams request(std::int32_t kind, float toolRadius)
{
    PathGenParams p;
    p.pathKind = kind;
    p.toolRadius = toolRadius;
    p.stepOver = 40.0;
    p.stepDown = 0.1f;
    p.startDepth = 0.0f;
    p.endDepth = 0.2f;
    p.objectEndDepth = 0.2f;
    p.startZ = 5.0f;
    p.safeZ = 5.0f;
    // Kept off the outlines as a board's copper is: the first tool's first level offsets once
    // more.
    p.offset = 0.01f;
    return p;
}

// A board in small: rooms in a grid, each with a pad (a few with a drill in the pad, a region
// of its own), and slivers the first tool cannot enter: every other one so thin that no tool
// does, the rest cut by a further tool where the run has one thin enough. With heights, every third
// room stands 0.3 higher, so depths counted from each group's shapes differ from group to group.
std::vector<cam::LineShape> board(bool heights)
{
    std::vector<cam::LineShape> shapes;
    int n = 0;
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 6; ++j, ++n) {
            const double x = 12.0 * i, y = 9.0 * j;
            const float z = heights && n % 3 == 0 ? 0.3f : 0.0f;
            shapes.push_back(rectangle("room" + std::to_string(n), x, y, x + 10, y + 7, z));
            shapes.push_back(
                rectangle("pad" + std::to_string(n), x + 3, y + 2, x + 5.5 + 0.1 * i, y + 4.5, z));
            if (n % 5 == 0)
                shapes.push_back(
                    rectangle("drill" + std::to_string(n), x + 3.5, y + 2.5, x + 5, y + 4, z));
        }
    for (int k = 0; k < 6; ++k)
        shapes.push_back(rectangle("sliver" + std::to_string(k), 100.0, 6.0 * k, 108.0,
                                   6.0 * k + (k % 2 == 0 ? 0.6 : 0.15)));
    return shapes;
}

// A board's copper as it is cut: one large region around many pads, beside many small rooms
// before and after it in the order, slivers as the board's, and islands nested three deep (a
// pad in a drill in a pad).
// The large region is the longest group by far, handed out before the small ones.
std::vector<cam::LineShape> oneLargeBesideSmall()
{
    std::vector<cam::LineShape> shapes;
    const auto rooms = [&](int first, double y) {
        for (int k = 0; k < 12; ++k) {
            const double x = 5.0 * k;
            shapes.push_back(rectangle("room" + std::to_string(first + k), x, y, x + 4, y + 3));
        }
    };
    rooms(0, -6.0);
    shapes.push_back(rectangle("large", 0.0, 0.0, 60.0, 30.0));
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 5; ++j) {
            const double x = 2.0 + 5.8 * i, y = 2.0 + 5.6 * j;
            const std::string n = std::to_string(i * 5 + j);
            shapes.push_back(rectangle("pad" + n, x, y, x + 3.6 + 0.05 * i, y + 3.4));
            if ((i + j) % 4 == 0) {
                shapes.push_back(rectangle("drill" + n, x + 0.4, y + 0.4, x + 3.2, y + 3.0));
                shapes.push_back(rectangle("island" + n, x + 1.4, y + 1.3, x + 2.2, y + 2.1));
            }
        }
    rooms(12, 33.0);
    for (int k = 0; k < 3; ++k)
        shapes.push_back(rectangle("sliver" + std::to_string(k), 64.0, 6.0 * k, 72.0,
                                   6.0 * k + (k % 2 == 0 ? 0.6 : 0.15)));
    return shapes;
}

struct Case
{
    const char *name;
    std::int32_t kind;
    cam::GroupDepths depths;
    bool tabs;
    bool large = false;
};

cam::OperationResult run(const Case &c, bool sideBySide, JobContext &job,
                         double progressStep = cam::ShapeRunInput().progressStep)
{
    static const std::vector<cam::LineShape> flat = board(false);
    static const std::vector<cam::LineShape> raised = board(true);
    static const std::vector<cam::LineShape> large = oneLargeBesideSmall();
    PathGenParams primary = request(c.kind, c.kind == Offset ? 0.8f : 0.5f);
    std::vector<PathGenParams> further;
    // A board's two tools; the line fill leaves enough for a third.
    if (c.kind == Offset)
        further = {request(Offset, 0.3f)};
    if (c.kind == TwoWay)
        further = {request(Offset, 0.2f), request(Offset, 0.1f)};
    // A tab on the lower side of two rooms, each marker under its room.
    std::vector<cam::TabMesh> tabs;
    if (c.tabs)
        for (const int room : {7, 20}) {
            const double x = 12.0 * (room / 6), y = 9.0 * (room % 6);
            SupportTabItem tab;
            tab.shape = 1;
            tab.length = 2;
            tab.width = 1;
            tab.position = {float(x + 5.0), float(y + 0.5)};
            tab.meshId = "tab" + std::to_string(room);
            tab.meshUuid = "room" + std::to_string(room);
            tab.normal = {0, -1, 0};
            primary.supportTabList.push_back(tab);
            cam::TabMesh marker;
            marker.id = tab.meshId;
            marker.parentId = tab.meshUuid;
            cam::TabMesh shape;
            shape.id = tab.meshUuid;
            tabs.push_back(marker);
            tabs.push_back(shape);
        }
    primary.tabsEnabled = c.tabs ? 1.0f : 0.0f;
    cam::ShapeRunInput in;
    in.primary = &primary;
    in.furtherTools = &further;
    in.shapes = c.large ? &large : c.depths == cam::GroupDepths::Request ? &flat : &raised;
    in.tabs = &tabs;
    in.depths = c.depths;
    in.groupsSideBySide = sideBySide;
    in.progressStep = progressStep;
    return cam::runShapes(in, job, nullptr, nullptr);
}

template <class T> bool sameBytes(const std::vector<T> &a, const std::vector<T> &b)
{
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

void expectSame(const cam::OperationResult &plain, const cam::OperationResult &shared)
{
    EXPECT_EQ(shared.code, plain.code);
    EXPECT_EQ(shared.uncutShapes, plain.uncutShapes);
    // Summed in the same order: the same bits.
    EXPECT_EQ(shared.processingTime, plain.processingTime);
    ASSERT_EQ(shared.passParams.size(), plain.passParams.size());
    for (std::size_t k = 0; k < plain.passParams.size(); ++k) {
        EXPECT_EQ(shared.passParams[k].startDepth, plain.passParams[k].startDepth) << k;
        EXPECT_EQ(shared.passParams[k].endDepth, plain.passParams[k].endDepth) << k;
    }
    ASSERT_EQ(shared.passes.size(), plain.passes.size());
    for (const auto &[layer, paths] : plain.passes) {
        SCOPED_TRACE(layer);
        ASSERT_EQ(shared.passes.count(layer), 1u);
        const auto &other = shared.passes.at(layer);
        ASSERT_EQ(other.size(), paths.size());
        for (std::size_t k = 0; k < paths.size(); ++k) {
            EXPECT_TRUE(sameBytes(other[k]->positions, paths[k]->positions)) << "path " << k;
            EXPECT_TRUE(sameBytes(other[k]->kinds, paths[k]->kinds)) << "path " << k;
            EXPECT_TRUE(sameBytes(other[k]->retractBefore, paths[k]->retractBefore))
                << "path " << k;
        }
    }
}

class ShapeGroupsSideBySide : public testing::TestWithParam<Case>
{
};

TEST_P(ShapeGroupsSideBySide, CutsWhatTheGroupsCutOneAfterAnother)
{
    InlineJobContext job;
    const cam::OperationResult plain = run(GetParam(), false, job);
    ASSERT_EQ(plain.code, kGenerationDone);
    ASSERT_GT(plain.passes.size(), 0u);
    // The run is a board's: many groups, some left uncut, later tools on what was left.
    EXPECT_GT(plain.passes.begin()->second.size(), 20u);
    if (GetParam().kind == Offset || GetParam().kind == TwoWay) {
        EXPECT_GE(plain.passes.size(), 2u);
        // Named uncut: the slivers too thin for every tool, and none the line fill's third
        // tool enters.
        const auto named = [&](const std::string &id) {
            return std::find(plain.uncutShapes.begin(), plain.uncutShapes.end(), id) !=
                   plain.uncutShapes.end();
        };
        for (int k = 0; k < (GetParam().large ? 3 : 6); ++k) {
            const std::string sliver = "sliver" + std::to_string(k);
            if (k % 2 == 1)
                EXPECT_TRUE(named(sliver)) << sliver;
            else if (GetParam().kind == TwoWay)
                EXPECT_FALSE(named(sliver)) << sliver;
        }
    }
    {
        SCOPED_TRACE("on the workers");
        expectSame(plain, run(GetParam(), true, job));
    }
    {
        // With every worker busy elsewhere this thread cuts them all.
        SCOPED_TRACE("every worker held");
        const fenrik::test::HeldWorkers held;
        expectSame(plain, run(GetParam(), true, job));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ShapeGroupsSideBySide,
    testing::Values(Case{"offset", Offset, cam::GroupDepths::Request, false},
                    Case{"zigzag", TwoWay, cam::GroupDepths::Request, false},
                    Case{"offset_own_depths", Offset, cam::GroupDepths::ShapeTop, false},
                    Case{"inside_tabs", OnPathInside, cam::GroupDepths::Request, true},
                    Case{"outside_own_depths", OnPathOutside, cam::GroupDepths::ObjectTop, false},
                    Case{"offset_one_large", Offset, cam::GroupDepths::Request, false, true},
                    Case{"zigzag_one_large", TwoWay, cam::GroupDepths::Request, false, true},
                    Case{"inside_one_large", OnPathInside, cam::GroupDepths::Request, false, true}),
    [](const testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

// Says stop from the given ask on and counts the asks after it, from any thread.
class StopAtAsk : public JobContext
{
public:
    explicit StopAtAsk(int stopAt) : m_stopAt(stopAt) {}
    bool cancelled() const override
    {
        const int ask = ++asks;
        if (m_stopAt > 0 && ask > m_stopAt)
            ++asksAfter;
        return m_stopAt > 0 && ask >= m_stopAt;
    }
    void progress(double, const QString &) override { ++reports; }
    mutable std::atomic<int> asks{0};
    mutable std::atomic<int> asksAfter{0};
    std::atomic<int> reports{0};

private:
    int m_stopAt;
};

// Seen on any thread, a stop ends the run there: each thread that cuts a group asks once more
// at most, at its next pass or ring level, and no group starts after it.
// The same with one large group beside the small ones, which go through lanes of their own.
TEST(ShapeGroupsSideBySideStop, EndsTheRunAtTheNextAskOfEachThread)
{
    for (const Case &offset :
         {Case{"offset", Offset, cam::GroupDepths::Request, false},
          Case{"offset_one_large", Offset, cam::GroupDepths::Request, false, true}}) {
        SCOPED_TRACE(offset.name);
        StopAtAsk whole(0);
        ASSERT_EQ(run(offset, true, whole).code, kGenerationDone);
        ASSERT_GT(whole.asks.load(), 100);
        const int threads = int(geometry::ThreadPool::sharedWorkers()) + 1;
        for (const int at : {1, whole.asks.load() / 3, whole.asks.load() * 2 / 3}) {
            SCOPED_TRACE(at);
            StopAtAsk job(at);
            bool stopped = false;
            try {
                run(offset, true, job);
            } catch (const JobCancelled &) {
                stopped = true;
            }
            // The waiting thread asks as often as it waits, so a run may end before the ask
            // that says stop; one that saw it must stop.
            if (!stopped) {
                EXPECT_LT(job.asks.load(), at);
                EXPECT_GT(at, 1);
                continue;
            }
            // Every thread's last ask, and the waiting thread's own between the groups.
            EXPECT_LE(job.asksAfter.load(), 2 * threads);
        }
    }
}

// Keeps every report, from any thread.
class Reports : public JobContext
{
public:
    bool cancelled() const override { return false; }
    void progress(double fraction, const QString &) override
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        values.push_back(fraction);
    }
    std::vector<double> values;

private:
    std::mutex m_mutex;
};

double largestMove(const std::vector<double> &values)
{
    double most = 0.0;
    for (std::size_t k = 1; k < values.size(); ++k)
        most = std::max(most, values[k] - values[k - 1]);
    return most;
}

// Side by side, passes that move the run less than the step are not told, and no more: the
// reports never fall back, none is further from the one before than the step and one pass,
// and the last is the one every pass told gives.
TEST(ShapeGroupsSideBySideProgress, TellsEveryStepAndTheEnd)
{
    for (const Case &c :
         {Case{"offset", Offset, cam::GroupDepths::Request, false},
          Case{"offset_one_large", Offset, cam::GroupDepths::Request, false, true},
          Case{"zigzag_one_large", TwoWay, cam::GroupDepths::Request, false, true}}) {
        SCOPED_TRACE(c.name);
        Reports plain, everyPass;
        ASSERT_EQ(run(c, false, plain).code, kGenerationDone);
        ASSERT_EQ(run(c, true, everyPass, 0.0).code, kGenerationDone);
        ASSERT_FALSE(everyPass.values.empty());
        const double pass = std::max(largestMove(plain.values), largestMove(everyPass.values));
        const std::size_t tools = c.kind == TwoWay ? 3 : 2;
        for (const double step : {0.02, 0.005}) {
            SCOPED_TRACE(step);
            // Each tool: its start, its groups' first pass and last, and a report a step.
            const std::size_t most = std::size_t(1.0 / step) + 3 * tools;
            ASSERT_GT(everyPass.values.size(), most);
            Reports shared;
            ASSERT_EQ(run(c, true, shared, step).code, kGenerationDone);
            ASSERT_FALSE(shared.values.empty());
            EXPECT_TRUE(std::is_sorted(shared.values.begin(), shared.values.end()));
            EXPECT_LE(shared.values.size(), most);
            EXPECT_LE(largestMove(shared.values), step + pass + 1e-12);
            EXPECT_NEAR(shared.values.back(), everyPass.values.back(), 1e-12);
        }
    }
}

} // namespace
