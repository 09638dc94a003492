// The in-program dexel simulator on several threads at once: its stamps made side by side, its
// bands of rows cut side by side, and the store of upright stamps kept across simulators hit by
// two simulators on two threads while a third forgets what it keeps. Every stock comes out byte
// for byte as one thread alone cuts it. A ThreadSanitizer build runs this program (label tsan).
#include <simulation/dexel/CompressedVolume.h>
#include <simulation/dexel/DexelSimulator.h>
#include <simulation/dexel/DexelTools.h>
#include <simulation/dexel/internal/WorkerTeam.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <exception>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace DexelNS;

std::string number(double v)
{
    return std::to_string(v);
}

// A three-axis program that changes its tool every few passes, so one tick of the replay meets
// several tools: their stamps are made on threads of their own. The passes sit below the short
// flutes' reach, so they are cut as solids, not only as floors, in bands of rows.
std::string threeAxis(const std::vector<std::string> &tools, double shift)
{
    std::string text = ";@FNK|BEGIN\n;@FNK|STOCK|id=cuboid|length=30|width=24|height=8\n";
    for (std::size_t t = 0; t < tools.size(); ++t)
        text += ";@FNK|TOOL|number=" + std::to_string(t + 1) + "|" + tools[t] + "\n";
    text += ";@FNK|END\nG21 G90\nM3 S12000\n";
    for (int pass = 0; pass < 9; ++pass) {
        const std::size_t tool = std::size_t(pass) % tools.size();
        const double y = 3.0 + 2.2 * pass + shift;
        text += "G0 Z5\nT" + std::to_string(tool + 1) + " M6\nG0 X2 Y" + number(y) + "\n";
        text += "G1 Z-" + number(1.0 + 0.4 * double(pass % 4)) + " F400\n";
        for (int step = 0; step <= 13; ++step) {
            const double x = 2.0 + 2.0 * step;
            const double z = -1.0 - 1.2 * std::abs(std::sin(0.5 * step + pass));
            text += "G1 X" + number(x) + " Y" + number(y + 0.7 * std::sin(0.3 * step)) + " Z" +
                    number(z) + "\n";
        }
    }
    return text + "G0 Z5\n";
}

// Programs as the window's two replays may hold them: the same tools as `kTools`, a program
// sharing only some of their bodies, and one of other bodies altogether.
const std::vector<std::string> kTools = {
    "type=Flat End|diameter=4|flutelength=1.5",
    "type=Ball Nose|diameter=3|flutelength=1.5",
    "type=Flat End|diameter=2.4|flutelength=1",
};
const std::vector<std::string> kSomeOfTheTools = {
    "type=Ball Nose|diameter=3|flutelength=1.5",
    "type=Ball Nose|diameter=5|flutelength=2",
};
const std::vector<std::string> kOtherTools = {
    "type=Ball Nose|diameter=2|flutelength=1",
    "type=Flat End|diameter=5|flutelength=1.2",
    "type=Tapered Flat End|diameter=4|tipdiameter=2|halfAngle=0|flutelength=2",
};

// A four-axis program turning its tool through angles of several quarter-turn classes as it
// moves along and across the bar: turned solids, made side by side, beside an upright one.
std::string fourAxis()
{
    std::string text = ";@FNK|TOOL|number=1|type=Flat End|diameter=4|flutelength=8\n"
                       "T1 M3 S1000\nG0 X0 Y-4 Z12 A0\n";
    for (int i = 0; i <= 60; ++i)
        text += "G1 X" + number(i * 0.4) + " Y" + number(-4.0 + 8.0 * std::abs(std::sin(0.2 * i))) +
                " Z8 A" + number(std::fmod(37.0 * i, 360.0)) + " F500\n";
    return text;
}

std::vector<DexelColumn> columnsOf(const DexelSimulator &sim)
{
    return sim.volume()->columns;
}

bool sameStock(const std::vector<DexelColumn> &a, const std::vector<DexelColumn> &b)
{
    return a.size() == b.size() &&
           std::memcmp(a.data(), b.data(), a.size() * sizeof(DexelColumn)) == 0;
}

// The stock one thread cuts, the whole program at once, with nothing kept from before.
std::vector<DexelColumn> aloneStock(const std::string &text)
{
    Tool::dropKeptStamps();
    DexelSimulator sim;
    sim.threadCap = 1;
    sim.load(text, true);
    sim.runAll();
    return columnsOf(sim);
}

// Plays the program as the view does, `perTick` moves a tick; half way the view seeks back to
// the start (the program is loaded again) and then plays on to the end.
std::vector<DexelColumn> replayedStock(DexelSimulator &sim, const std::string &text, int perTick)
{
    sim.load(text, true);
    const int half = int(sim.moves().size()) / 2;
    sim.playing = true;
    while (sim.playing && sim.nextMove() < half)
        sim.step(perTick);
    sim.load(text, true);
    sim.playing = true;
    while (sim.playing)
        sim.step(perTick);
    return columnsOf(sim);
}

// How much of the stock a program took away: a program cutting nothing would prove nothing.
std::size_t cutColumns(const std::vector<DexelColumn> &stock)
{
    const float top = stock.front().top();
    std::size_t cut = 0;
    for (const DexelColumn &c : stock)
        cut += c.count != 1 || c.top() < top ? 1 : 0;
    return cut;
}

struct Replay
{
    const char *name;
    std::string text;
};

TEST(DexelSimulatorThreads, OneReplayOnFourThreadsCutsWhatOneThreadCuts)
{
    const std::vector<Replay> replays = {
        {"three tools", threeAxis(kTools, 0.0)},
        {"four-axis", fourAxis()},
    };
    for (const Replay &r : replays) {
        const std::vector<DexelColumn> alone = aloneStock(r.text);
        ASSERT_GT(cutColumns(alone), 2000u) << r.name;
        // Cold, then again with the upright stamps kept from the first run.
        Tool::dropKeptStamps();
        for (const char *pass : {"cold", "kept"}) {
            DexelSimulator sim;
            sim.threadCap = 4;
            EXPECT_TRUE(sameStock(replayedStock(sim, r.text, 400), alone))
                << r.name << ", " << pass;
            for (const auto &[tool, angles] : sim.toolCache())
                for (const auto &[angle, solid] : angles)
                    EXPECT_EQ(solid->wholeStampCuts(), 0u)
                        << r.name << " T" << tool << " A" << angle;
        }
        DexelSimulator whole;
        whole.threadCap = 4;
        whole.load(r.text, true);
        whole.runAll();
        EXPECT_TRUE(sameStock(columnsOf(whole), alone)) << r.name << ", whole program";
    }
}

// Two replays of the window on two threads, each cutting on four, meeting the same upright
// bodies (whose stamps the process keeps for both) and others, while a third thread keeps
// forgetting the kept stamps: a solid holding one keeps its own, so forgetting is safe at any
// time and only makes the next load build its stamps again.
TEST(DexelSimulatorThreads, TwoReplaysAndForgettingKeptStampsCutWhatOneThreadCuts)
{
    const std::vector<Replay> first = {
        {"three tools", threeAxis(kTools, 0.0)},
        {"the same tools elsewhere", threeAxis(kTools, 0.9)},
        {"four-axis", fourAxis()},
    };
    const std::vector<Replay> second = {
        {"the same tools", threeAxis(kTools, 0.0)},
        {"some of the tools", threeAxis(kSomeOfTheTools, 0.4)},
        {"other tools", threeAxis(kOtherTools, 0.2)},
    };
    struct Lane
    {
        const std::vector<Replay> *replays;
        std::vector<std::vector<DexelColumn>> alone;
        std::vector<std::vector<DexelColumn>> stocks;
        std::exception_ptr failure;
    };
    Lane lanes[2] = {{&first, {}, {}, nullptr}, {&second, {}, {}, nullptr}};
    for (Lane &lane : lanes)
        for (const Replay &r : *lane.replays) {
            lane.alone.push_back(aloneStock(r.text));
            ASSERT_GT(cutColumns(lane.alone.back()), 2000u) << r.name;
        }
    Tool::dropKeptStamps();

    std::atomic<int> running{2};
    // Now and then, not in a tight loop: each forgetting orders the players' threads through
    // the store's lock, which would hide races between them that the store does not guard.
    std::thread forgetting([&] {
        do {
            Tool::dropKeptStamps();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        } while (running.load() > 0);
    });
    std::vector<std::thread> players;
    for (Lane &lane : lanes)
        players.emplace_back([&lane, &running] {
            try {
                DexelSimulator sim;
                sim.threadCap = 4;
                // Each program twice: the second load meets the stamps the first kept, unless
                // they were forgotten meanwhile.
                for (int round = 0; round < 2; ++round)
                    for (const Replay &r : *lane.replays)
                        lane.stocks.push_back(replayedStock(sim, r.text, 300));
            } catch (...) {
                lane.failure = std::current_exception();
            }
            running.fetch_sub(1);
        });
    for (std::thread &t : players)
        t.join();
    forgetting.join();

    for (const Lane &lane : lanes) {
        if (lane.failure)
            std::rethrow_exception(lane.failure);
        const std::size_t count = lane.replays->size();
        ASSERT_EQ(lane.stocks.size(), 2 * count);
        for (std::size_t i = 0; i < lane.stocks.size(); ++i)
            EXPECT_TRUE(sameStock(lane.stocks[i], lane.alone[i % count]))
                << (*lane.replays)[i % count].name << ", round " << i / count;
    }
}

// A flat end's raster cut wholly from above, read once at the end: the floors pending over most
// of the stock are cut into the columns by several threads, each its own rows.
TEST(DexelSimulatorThreads, PendingFloorsReadOnSeveralThreadsAsOnOne)
{
    std::string text = ";@FNK|BEGIN\n;@FNK|STOCK|id=cuboid|length=30|width=24|height=8\n"
                       ";@FNK|TOOL|number=1|type=Flat End|diameter=3|flutelength=20\n"
                       ";@FNK|END\nG21 G90\nT1 M6\nM3 S12000\nG0 Z5\nG0 X3 Y3\nG1 Z-2 F400\n";
    for (int row = 0; row < 8; ++row) {
        const double y = 3.0 + 2.6 * row;
        text += "G1 Y" + number(y) + "\nG1 X" + (row % 2 == 0 ? "27" : "3") + "\n";
    }
    text += "G0 Z5\n";
    const std::vector<DexelColumn> alone = aloneStock(text);
    ASSERT_GT(cutColumns(alone), 40000u) << "most of the stock waits as floors";
    for (int round = 0; round < 3; ++round) {
        DexelSimulator sim;
        sim.threadCap = 4;
        sim.load(text, true);
        sim.playing = true;
        while (sim.playing)
            sim.step(150);
        EXPECT_TRUE(sameStock(columnsOf(sim), alone)) << "round " << round;
    }
}

// The threads kept between ticks, run after run, on fewer and more of them: every piece is
// done once and its results seen by the caller as the run returns, nothing after.
TEST(DexelWorkerTeam, EveryPieceOnceAndDoneWhenTheRunReturns)
{
    internal::WorkerTeam team;
    constexpr int kPieces = 48;
    std::vector<int> hits(kPieces, 0);
    std::set<std::thread::id> ran;
    std::mutex ranLock;
    for (int round = 1; round <= 200; ++round) {
        const int count = 1 + round % 5;
        std::atomic<int> next{0};
        team.run(count, [&] {
            bool any = false;
            for (int i = next++; i < kPieces; i = next++) {
                // Long enough that a caller returning early would find pieces unfinished.
                volatile double v = 0.0;
                for (int k = 0; k < 2000; ++k)
                    v = v * 0.5 + 1.0;
                ++hits[std::size_t(i)];
                any = true;
            }
            if (any) {
                const std::lock_guard<std::mutex> lock(ranLock);
                ran.insert(std::this_thread::get_id());
            }
        });
        ASSERT_LE(team.size(), 4) << "no more threads than a run asked for";
        std::size_t wrong = 0;
        for (int &h : hits) {
            wrong += h == 1 ? 0 : 1;
            h = 0;
        }
        ASSERT_EQ(wrong, 0u) << "round " << round << " on " << count << " threads";
    }
    EXPECT_TRUE(ran.count(std::this_thread::get_id()) == 1) << "the caller takes pieces too";
}

} // namespace
