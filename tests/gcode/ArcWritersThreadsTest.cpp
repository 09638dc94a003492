// The arc writers fit large toolpaths on helper threads and the milling writer writes a long
// walk in blocks on them: the program and the writer's state after it must be those written on
// the calling thread.
#include "TestToolpaths.h"

#include <gcode/writer/GcodeWriter.h>
#include <platform/Job.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <string>
#include <thread>

namespace {

using gcodetest::PathBuilder;
using gcodetest::TestPath;

constexpr double kPi = 3.14159265358979323846;

// Rings of many sizes at several depths, some noisy, some cut in two levels, with ramps,
// zig-zags and points in place between them, joined by lifts: several hundred thousand
// points, far more than one piece of fitting work. With held, each ring ends with the cutter
// held in place for that many points, which write nothing.
TestPath largeMixedPocket(int held = 0)
{
    std::uint32_t seed = 777;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return double(seed >> 8) / double(1u << 24);
    };
    PathBuilder path({0.0f, 0.0f, 5.0f});
    glm::vec3 at(0.0f, 0.0f, 5.0f);
    auto cut = [&](glm::vec3 to) {
        path.cut(to);
        at = to;
    };
    for (int ring = 0; ring < 1500; ++ring) {
        const double radius = 0.3 + 30.0 * next();
        const double cx = 100.0 * next(), cy = 100.0 * next();
        const float z = -0.5f * static_cast<float>(1 + ring % 6);
        const glm::vec3 start(static_cast<float>(cx + radius), static_cast<float>(cy), z);
        path.travel({at.x, at.y, 2.0f}, 1);
        path.travel({start.x, start.y, 2.0f});
        at = {start.x, start.y, 2.0f};
        cut(start);
        const int steps = 20 + int(200.0 * next());
        const double noise = ring % 3 == 0 ? 0.02 * radius * next() : 0.0;
        for (int k = 1; k <= steps; ++k) {
            const double a = 2.0 * kPi * k / steps;
            const double r = radius + noise * (next() - 0.5);
            const float depth = ring % 5 == 0 && k > steps / 2 ? z - 0.25f : z;
            cut({static_cast<float>(cx + r * std::cos(a)), static_cast<float>(cy + r * std::sin(a)),
                 depth});
            if (ring % 7 == 0 && k % 40 == 0)
                cut({at.x, at.y, at.z - 0.1f}); // down in place
        }
        for (int k = 0; k < held; ++k)
            cut(at);
        if (ring % 4 == 1)
            for (int k = 0; k < 30; ++k)
                cut({at.x + 0.2f, at.y + (k % 2 == 0 ? 0.3f : -0.3f), at.z - 0.01f * float(k % 3)});
    }
    return path.build();
}

std::string writeArcs(unsigned threads, const TestPath &path, const toolpath::PathGenParams &p,
                      gcode::GcodeWriter &w)
{
    w.fitThreads = threads;
    return w.writeFullPathArcs(path.geometry(), p, false);
}

void expectSameState(const gcode::GcodeWriter &a, const gcode::GcodeWriter &b)
{
    EXPECT_EQ(a.lastX, b.lastX);
    EXPECT_EQ(a.lastY, b.lastY);
    EXPECT_EQ(a.lastZ, b.lastZ);
    EXPECT_EQ(a.lastPointZ, b.lastPointZ);
    EXPECT_EQ(a.lastFeed, b.lastFeed);
    EXPECT_EQ(a.lastS, b.lastS);
    EXPECT_EQ(a.currentTool, b.currentTool);
}

TEST(ArcWritersOnThreads, ArcPathProgramIsTheOneFittedOnTheCallingThread)
{
    const TestPath path = largeMixedPocket();
    ASSERT_GT(path.positions.size(), 200000u);
    toolpath::PathGenParams milling = gcodetest::millingParams();
    toolpath::PathGenParams laser = milling;
    laser.toolType = -1;
    laser.spindleSpeed = 0.6f;
    toolpath::PathGenParams helical = milling;
    helical.helicalArcs = true;
    helical.threadPitch = 1.0;
    for (const toolpath::PathGenParams &p : {milling, laser, helical}) {
        SCOPED_TRACE(p.toolType);
        gcode::GcodeWriter one, many, machine;
        const std::string alone = writeArcs(1, path, p, one);
        ASSERT_GT(alone.size(), 100000u);
        EXPECT_TRUE(alone == writeArcs(6, path, p, many));
        EXPECT_TRUE(alone == writeArcs(0, path, p, machine));
        expectSameState(one, many);
        expectSameState(one, machine);
    }
}

TEST(ArcWritersOnThreads, ArcPolylineProgramIsTheOneFittedOnTheCallingThread)
{
    const TestPath line = gcodetest::asPolyline(largeMixedPocket());
    ASSERT_GT(line.positions.size(), 150000u);
    const toolpath::PathGenParams p = gcodetest::millingParams();
    gcode::GcodeWriter one, many, machine;
    one.fitThreads = 1;
    many.fitThreads = 6;
    const std::string alone = one.writeArcPath(line.geometry(), p, false);
    ASSERT_GT(alone.size(), 100000u);
    EXPECT_TRUE(alone == many.writeArcPath(line.geometry(), p, false));
    EXPECT_TRUE(alone == machine.writeArcPath(line.geometry(), p, false));
    expectSameState(one, many);
    expectSameState(one, machine);
}

// Stops at the writer's first ask, that is at its first take of a piece a helper wrote, and
// counts the Stop reads the helpers make after it: each is a stride of points written to no
// use. Each such read lingers a moment, so that a loaded machine's slow unwinding on the
// taking thread cannot pass for helpers that write on.
class StopAtFirstTake : public JobContext
{
public:
    bool cancelled() const override
    {
        thrown = true;
        return true;
    }
    bool stopRequested() const override
    {
        if (thrown) {
            ++reads;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
    void progress(double, const QString & = QString()) override {}

    mutable std::atomic<bool> thrown{false};
    mutable std::atomic<int> reads{0};
};

TEST(ArcWritersOnThreads, ArcPolylineTakeThatThrowsDropsTheLongPieceInFlight)
{
    // A short first chain, then a descending spiral of a million points: the spiral starts in
    // the second piece, whose helper writes it to its end while the first piece is taken. Both
    // slope all along, so that no fit of a long run (which hears no Stop) holds either up.
    TestPath line;
    line.append({0.0f, 0.0f, -1.0f}, gcodetest::kTravel);
    for (int k = 1; k <= 10000; ++k)
        line.append({0.01f * float(k), 0.0f, -1.0f - 0.0001f * float(k)}, gcodetest::kCut);
    line.append({50.0f, 0.0f, -1.0f}, gcodetest::kTravel);
    constexpr int kSpiral = 1000000;
    for (int k = 0; k < kSpiral; ++k) {
        const double a = 0.002 * k, r = 5.0 + 0.00002 * k;
        line.append({float(50.0 + r * std::cos(a) - 5.0), float(r * std::sin(a)),
                     float(-1.0 - 0.00001 * k)},
                    gcodetest::kCut);
    }
    StopAtFirstTake job;
    gcode::GcodeWriter w;
    w.fitThreads = 4;
    w.job = &job;
    EXPECT_THROW(w.writeArcPath(line.geometry(), gcodetest::millingParams(), true),
                 JobCancelled);
    ASSERT_TRUE(job.thrown.load());
    // Written to its end, the spiral reads Stop some 60 times after the throw; dropped, about
    // once per helper before it sees the pieces are dropped. Half the whole leaves the taking
    // thread some 60 ms to unwind.
    EXPECT_LT(job.reads.load(), 30);
}

// Every walk of the milling writer, on pockets whose block starts fall anywhere, some after the
// cutter was held in place longer than a block's lead reaches back.
TEST(MillingWriterOnThreads, WalkWrittenInBlocksIsTheOneOnTheCallingThread)
{
    toolpath::PathGenParams general = gcodetest::millingParams();
    toolpath::PathGenParams drilling = general;
    drilling.writeRawPoints = true;
    toolpath::PathGenParams thread = general;
    thread.helicalArcs = true;
    thread.threadPitch = 1.0;
    for (const int held : {0, 40, 300}) {
        const TestPath path = largeMixedPocket(held);
        for (const toolpath::PathGenParams *p : {&general, &drilling, &thread}) {
            SCOPED_TRACE(std::to_string(held) + " held, walk " +
                         (p == &general    ? "general"
                          : p == &drilling ? "drilling"
                                           : "thread"));
            gcode::GcodeWriter one, many, machine;
            one.fitThreads = 1;
            many.fitThreads = 6;
            const std::string alone = one.writeMillingPath(path.geometry(), *p, false);
            ASSERT_GT(alone.size(), 1000000u);
            EXPECT_TRUE(alone == many.writeMillingPath(path.geometry(), *p, false));
            EXPECT_TRUE(alone == machine.writeMillingPath(path.geometry(), *p, false));
            many.fitThreads = machine.fitThreads = 1;
            EXPECT_TRUE(one.sameAs(many));
            EXPECT_TRUE(one.sameAs(machine));
        }
    }
}

} // namespace
