#include "TriDexelTestSupport.h"

#include <tridexel/TriDexelCutting.h>
#include <tridexel/TriDexelMeshing.h>
#include <tridexel/TriDexelSimulation.h>
#include <tridexel/TriDexelStock.h>

#include <stocksim/SessionClock.h>

#include <support/Wait.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <thread>

namespace {

using namespace tridexel;
using tridexel::test::closedMeshProblem;

// Time moves only when the worker paces itself, and then at once to the deadline: no test
// waits on wall time.
class JumpingClock final : public stocksim::SessionClock
{
public:
    TimePoint now() override
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_now;
    }
    void waitUntil(std::condition_variable &, std::unique_lock<std::mutex> &, TimePoint deadline,
                   const std::function<bool()> &) override
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_now = std::max(m_now, deadline);
    }

private:
    std::mutex m_mutex;
    TimePoint m_now{};
};

// Holds the worker in its pacing wait until the test lets one more wait pass.
class GatedClock final : public stocksim::SessionClock
{
public:
    TimePoint now() override { return TimePoint{}; }
    void waitUntil(std::condition_variable &, std::unique_lock<std::mutex> &lock, TimePoint,
                   const std::function<bool()> &) override
    {
        lock.unlock();
        {
            std::unique_lock<std::mutex> gate(m_mutex);
            ++m_waiting;
            m_changed.notify_all();
            m_changed.wait(gate, [&] { return m_open || m_passes > 0; });
            if (m_passes > 0)
                --m_passes;
            --m_waiting;
        }
        lock.lock();
    }
    void pass()
    {
        const std::lock_guard<std::mutex> gate(m_mutex);
        ++m_passes;
        m_changed.notify_all();
    }
    void open()
    {
        const std::lock_guard<std::mutex> gate(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_waiting = 0;
    int m_passes = 0;
    bool m_open = false;
};

TriDexelSimulationHandle makeSession()
{
    return createTriDexelSimulation(std::make_shared<JumpingClock>());
}

// Waits for a state the worker reaches on its own; the bound only ends a test that hangs.
bool waitFor(TriDexelSimulation &s, const std::function<bool(const TriDexelStatus &)> &done)
{
    const auto give = std::chrono::steady_clock::now() + std::chrono::milliseconds(fenrik::test::guardMs(120000));
    while (std::chrono::steady_clock::now() < give) {
        if (done(getTriDexelStatus(s)))
            return true;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return false;
}

bool settled(const TriDexelStatus &st)
{
    return st.failed || (st.loaded && !st.running && !st.busy);
}

// The mesh of the first moves of program cut at once on a fresh stock, to the byte.
void expectMeshOfMoves(const TriDexelMesh &mesh, const TriDexelProgram &program, double cell,
                       std::uint64_t moves)
{
    TriDexelStock direct({program.stockMin, program.stockMax}, cell, program.cylinderStock, {});
    cutTriDexelMoves(direct, program, 0, moves);
    const TriDexelMesh expected = buildTriDexelDualContourMesh(direct);
    EXPECT_EQ(mesh.indices, expected.indices);
    ASSERT_EQ(mesh.vertices.size(), expected.vertices.size());
    EXPECT_EQ(std::memcmp(mesh.vertices.data(), expected.vertices.data(),
                          expected.vertices.size() * sizeof(TriDexelVertex)),
              0);
}

const char kSlot[] = ";@FNK|STOCK|id=cuboid|length=20|width=20|height=10\n"
                     ";@FNK|TOOL|number=1|type=Flat End|diameter=4|flutelength=15\n"
                     "T1 G0 X2 Y10 Z5\n"
                     "G1 Z-3\n"
                     "G1 X18\n";

// Ten feed moves of 1 mm along X.
std::string tenMoves()
{
    std::string text = ";@FNK|STOCK|id=cuboid|length=20|width=20|height=10\nG0 X0 Y10 Z-2\n";
    for (int i = 1; i <= 10; ++i)
        text += "G1 X" + std::to_string(i) + "\n";
    return text;
}

// A rapid and thirty-nine feed moves of 1 mm along X on a longer stock: forty moves.
std::string fortyMoves()
{
    std::string text = ";@FNK|STOCK|id=cuboid|length=50|width=20|height=10\nG0 X0 Y10 Z-2\n";
    for (int i = 1; i <= 39; ++i)
        text += "G1 X" + std::to_string(i) + "\n";
    return text;
}

void load(TriDexelSimulation &s, std::string text, const TriDexelLoadOptions &o = {})
{
    loadTriDexelGcodeWithOptions(s, text, 0.5, o);
    EXPECT_TRUE(text.empty());
    ASSERT_TRUE(waitFor(s, settled));
}

TEST(TriDexelSession, LoadsPlaysAndHandsTheMeshOverOnce)
{
    auto s = makeSession();
    EXPECT_EQ(getTriDexelStatus(*s).text, "Ready");
    load(*s, kSlot);
    TriDexelStatus st = getTriDexelStatus(*s);
    EXPECT_EQ(st.text, "Simulation ready");
    EXPECT_EQ(st.moveCount, 3u);
    EXPECT_EQ(st.stockMin, (std::array<float, 3>{0, 0, -10}));
    EXPECT_TRUE(st.cutterVisible);
    EXPECT_EQ(st.cutterDiameter, 4.0f);
    EXPECT_EQ(copyTriDexelPathSegments(*s)->size(), 3u);
    TriDexelMesh mesh;
    EXPECT_TRUE(takeTriDexelStockMesh(*s, mesh));
    EXPECT_FALSE(takeTriDexelStockMesh(*s, mesh));
    playTriDexelSimulation(*s);
    ASSERT_TRUE(waitFor(*s, [](const TriDexelStatus &t) {
        return t.loaded && !t.running && t.currentMove == t.moveCount;
    }));
    st = getTriDexelStatus(*s);
    EXPECT_EQ(st.text, "Simulation complete");
    EXPECT_FALSE(st.busy);
    TriDexelStatus withMesh;
    ASSERT_TRUE(takeTriDexelStockMeshAndStatus(*s, mesh, withMesh));
    EXPECT_EQ(withMesh.currentMove, 3u);
    EXPECT_EQ(closedMeshProblem(mesh), "");
    EXPECT_EQ(st.cutterPosition, (std::array<float, 3>{18, 10, -3}));
}

// A load asking for the stock as it is drawn gets, from the worker, the whole mesh thinned and
// flattened, at the load and after the cut: to the budget when the mesh is made whole, on the
// stock's fixed grid when it is made from kept blocks.
TEST(TriDexelSession, HandsTheStockOverThinnedAndFlattenedWhenAsked)
{
    struct Case
    {
        const char *name;
        bool reuseMeshBlocks;
    };
    for (const Case &c : {Case{"whole", false}, Case{"kept blocks", true}}) {
        SCOPED_TRACE(c.name);
        TriDexelLoadOptions plain;
        plain.reuseMeshBlocks = c.reuseMeshBlocks;
        auto whole = makeSession();
        load(*whole, kSlot, plain);
        TriDexelMesh uncut;
        ASSERT_TRUE(takeTriDexelStockMesh(*whole, uncut));
        // Small enough that the thinning merges faces.
        const std::size_t budget = uncut.indices.size() / 3 / 4;
        ASSERT_GT(budget, 0u);

        TriDexelLoadOptions drawnOptions = plain;
        drawnOptions.drawnTriangles = budget;
        auto drawn = makeSession();
        load(*drawn, kSlot, drawnOptions);
        // From kept blocks each block is thinned on a grid fixed for the stock.
        const TriDexelProgram program = parseTriDexelProgram(kSlot, plain);
        const TriDexelStock stock({program.stockMin, program.stockMax}, 0.5, false, plain);
        const TriDexelDrawnGrid grid = triDexelDrawnGrid(stock, budget);
        const auto expectDrawn = [&](TriDexelSimulation &s, TriDexelMesh mesh,
                                     std::uint64_t move) {
            const std::size_t triangles = mesh.indices.size() / 3;
            if (c.reuseMeshBlocks)
                thinTriDexelMeshOnGrid(mesh, grid);
            else
                thinTriDexelMeshForDrawing(mesh, budget);
            const std::vector<float> expected = flatTriDexelMeshVertices(mesh);
            ASSERT_LT(expected.size() / 18, triangles);
            std::shared_ptr<const TriDexelDrawnStock> drawnStock;
            TriDexelStatus status;
            ASSERT_TRUE(takeTriDexelDrawnStock(s, drawnStock, status));
            ASSERT_TRUE(drawnStock);
            EXPECT_EQ(status.currentMove, move);
            // The pieces in block order are the whole mesh's triangles in its order.
            std::vector<float> vertices;
            for (const auto &piece : drawnStock->pieces)
                if (piece)
                    vertices.insert(vertices.end(), piece->begin(), piece->end());
            EXPECT_EQ(vertices.size(), expected.size());
            EXPECT_TRUE(vertices == expected);
            EXPECT_FALSE(takeTriDexelDrawnStock(s, drawnStock, status));
            TriDexelMesh none;
            EXPECT_FALSE(takeTriDexelStockMesh(s, none));
        };
        expectDrawn(*drawn, uncut, 0);

        for (TriDexelSimulation *s : {whole.get(), drawn.get()})
            playTriDexelSimulation(*s);
        for (TriDexelSimulation *s : {whole.get(), drawn.get()})
            ASSERT_TRUE(waitFor(*s, [](const TriDexelStatus &t) {
                return t.loaded && !t.running && t.currentMove == t.moveCount;
            }));
        TriDexelMesh cut;
        ASSERT_TRUE(takeTriDexelStockMesh(*whole, cut));
        expectDrawn(*drawn, cut, 3);
    }
}

TEST(TriDexelSession, FailedLoadShowsTheParserMessage)
{
    auto s = makeSession();
    load(*s, "G0 X1\n");
    const TriDexelStatus st = getTriDexelStatus(*s);
    EXPECT_TRUE(st.failed);
    EXPECT_FALSE(st.loaded);
    EXPECT_EQ(st.text, "G-code contains no cutting movement");
    playTriDexelSimulation(*s);
    EXPECT_FALSE(getTriDexelStatus(*s).running);
    // The next load recovers.
    load(*s, kSlot);
    EXPECT_TRUE(getTriDexelStatus(*s).loaded);
}

TEST(TriDexelSession, OnlyTheLastOfTwoLoadsCounts)
{
    auto s = makeSession();
    std::string first = "G0 X1\n", second = kSlot;
    loadTriDexelGcode(*s, first, 0.5);
    loadTriDexelGcode(*s, second, 0.5);
    ASSERT_TRUE(waitFor(*s, settled));
    const TriDexelStatus st = getTriDexelStatus(*s);
    EXPECT_TRUE(st.loaded);
    EXPECT_FALSE(st.failed);
    EXPECT_EQ(st.moveCount, 3u);
}

TEST(TriDexelSession, SeekScrubStepAndSourceTargets)
{
    auto s = makeSession();
    load(*s, tenMoves());
    ASSERT_EQ(getTriDexelStatus(*s).moveCount, 11u);
    const auto at = [&](std::uint64_t move) {
        return waitFor(*s, [move](const TriDexelStatus &t) {
            return t.currentMove == move && !t.busy && !t.running;
        });
    };
    seekTriDexelPosition(*s, std::numeric_limits<float>::quiet_NaN());
    seekTriDexelPosition(*s, 0.5f);
    // 5.5 rounds away from zero.
    EXPECT_TRUE(at(6));
    EXPECT_EQ(getTriDexelStatus(*s).text, "Paused");
    seekTriDexelPosition(*s, -1.0f);
    EXPECT_TRUE(at(6));
    scrubTriDexelSimulation(*s, 0.2f);
    EXPECT_TRUE(at(2));
    stepTriDexelSimulation(*s);
    EXPECT_TRUE(at(3));
    seekTriDexelSource(*s, 5, 1.0, false);
    EXPECT_TRUE(at(4));
    seekTriDexelSource(*s, 0, 0.0, false);
    EXPECT_TRUE(at(0));
    seekTriDexelSource(*s, 1000, 0.0, false);
    EXPECT_TRUE(at(11));
    EXPECT_EQ(getTriDexelStatus(*s).text, "Simulation complete");
}

TEST(TriDexelSession, StopAtTheEndRewindsAndPlayRunsAgain)
{
    auto s = makeSession();
    setTriDexelSpeedPreset(*s, 0);
    load(*s, tenMoves());
    playTriDexelSimulation(*s);
    ASSERT_TRUE(waitFor(*s, [](const TriDexelStatus &t) { return t.currentMove == 11; }));
    stopTriDexelSimulation(*s);
    ASSERT_TRUE(waitFor(*s, [](const TriDexelStatus &t) { return t.currentMove == 0; }));
    TriDexelMesh uncut;
    ASSERT_TRUE(waitFor(*s, settled));
    playTriDexelSimulation(*s);
    EXPECT_TRUE(getTriDexelStatus(*s).running);
    ASSERT_TRUE(
        waitFor(*s, [](const TriDexelStatus &t) { return t.currentMove == 11 && !t.running; }));
}

TEST(TriDexelSession, SlowPresetsCutChunksByPace)
{
    auto clock = std::make_shared<GatedClock>();
    auto s = createTriDexelSimulation(clock);
    setTriDexelSpeedPreset(*s, 0);
    load(*s, fortyMoves());
    playTriDexelSimulation(*s);
    // Preset 0 paces 16 moves of pace 1 per chunk and waits after each.
    ASSERT_TRUE(waitFor(*s, [](const TriDexelStatus &t) { return t.currentMove == 16; }));
    EXPECT_TRUE(getTriDexelStatus(*s).running);
    EXPECT_EQ(getTriDexelStatus(*s).text, "Simulating");
    clock->pass();
    ASSERT_TRUE(waitFor(*s, [](const TriDexelStatus &t) { return t.currentMove == 32; }));
    clock->pass();
    ASSERT_TRUE(waitFor(*s, [](const TriDexelStatus &t) { return t.currentMove == 40; }));
    EXPECT_EQ(getTriDexelStatus(*s).text, "Simulation complete");
    clock->open();
}

TEST(TriDexelSession, PauseStopsWhereTheWorkerIsUnlessPlayFollows)
{
    auto clock = std::make_shared<GatedClock>();
    auto s = createTriDexelSimulation(clock);
    setTriDexelSpeedPreset(*s, 0);
    load(*s, fortyMoves());
    playTriDexelSimulation(*s);
    ASSERT_TRUE(waitFor(*s, [](const TriDexelStatus &t) { return t.currentMove == 16; }));
    // A pause at once undone by play keeps the target at the end.
    pauseTriDexelSimulation(*s);
    playTriDexelSimulation(*s);
    clock->pass();
    ASSERT_TRUE(waitFor(*s, [](const TriDexelStatus &t) { return t.currentMove == 32; }));
    // A pause alone pins the target where the worker stands.
    pauseTriDexelSimulation(*s);
    clock->pass();
    ASSERT_TRUE(waitFor(*s, [](const TriDexelStatus &t) { return !t.busy; }));
    const TriDexelStatus st = getTriDexelStatus(*s);
    EXPECT_EQ(st.currentMove, 32u);
    EXPECT_FALSE(st.running);
    EXPECT_EQ(st.text, "Paused");
    clock->open();
}

TEST(TriDexelSession, BlockMeshingPublishesDeltas)
{
    auto s = makeSession();
    TriDexelLoadOptions o;
    o.blockMeshing = true;
    o.trackTopFace = true;
    o.trackAssemblyTags = true;
    load(*s, kSlot, o);
    TriDexelMeshDelta delta;
    TriDexelStatus st;
    ASSERT_TRUE(takeTriDexelMeshDelta(*s, delta, st));
    EXPECT_TRUE(delta.fullRebuild);
    EXPECT_FALSE(delta.chunks.empty());
    EXPECT_TRUE(delta.trackerMask.has_value());
    EXPECT_TRUE(delta.removedVolume != nullptr);
    EXPECT_FALSE(takeTriDexelMeshDelta(*s, delta, st));
    playTriDexelSimulation(*s);
    ASSERT_TRUE(waitFor(*s, [](const TriDexelStatus &t) { return t.currentMove == 3; }));
    ASSERT_TRUE(waitFor(*s, settled));
    ASSERT_TRUE(takeTriDexelMeshDelta(*s, delta, st));
    EXPECT_FALSE(delta.fullRebuild);
    EXPECT_EQ(st.currentMove, 3u);
    EXPECT_FALSE(delta.chunks.empty());
    EXPECT_TRUE(
        std::is_sorted(delta.chunks.begin(), delta.chunks.end(),
                       [](const auto &a, const auto &b) { return a.blockIndex < b.blockIndex; }));
}

TEST(TriDexelSession, ResetReturnsToReady)
{
    auto s = makeSession();
    load(*s, kSlot);
    resetTriDexelSimulation(*s);
    const TriDexelStatus st = getTriDexelStatus(*s);
    EXPECT_EQ(st.text, "Ready");
    EXPECT_FALSE(st.loaded);
    EXPECT_TRUE(copyTriDexelPathSegments(*s)->empty());
    TriDexelMesh mesh;
    EXPECT_FALSE(takeTriDexelStockMesh(*s, mesh));
}

// A 12 mm end mill across a 30 x 30 stock at the finest cell: passes long enough that the
// worker looks at its commands after each, all within its first chunk.
std::string widePasses()
{
    std::string text = ";@FNK|STOCK|id=cuboid|length=30|width=30|height=10\n"
                       ";@FNK|TOOL|number=1|type=Flat End|diameter=12|flutelength=15\n"
                       "T1 G0 X0 Y4 Z2\nG1 Z-2\n";
    for (int pass = 0; pass < 6; ++pass) {
        text += pass % 2 == 0 ? "G1 X30\n" : "G1 X0\n";
        text += "G1 Y" + std::to_string(8 + 4 * pass) + "\n";
    }
    return text;
}

// Where the worker stood when a command came between two of its slices, and whether it cut
// on after that.
struct SliceWatch
{
    std::mutex mutex;
    std::uint64_t requestedAt = 0;
    bool requested = false;
    int slicesAfter = 0;
};

// A pause or a stop sent while the worker is inside a chunk ends its cutting at the slice in
// hand: it cuts no further move after the command, and a pause shows the stock where it stood.
// Played on from there, the run ends with the stock of one uninterrupted cut, to the byte.
TEST(TriDexelSession, PauseAndStopEndTheChunkAtTheSliceInHand)
{
    const TriDexelProgram program = parseTriDexelProgram(widePasses(), {});
    for (const bool pause : {true, false}) {
        SCOPED_TRACE(pause ? "pause" : "stop");
        auto s = makeSession();
        std::string text = widePasses();
        loadTriDexelGcode(*s, text, 0.2);
        ASSERT_TRUE(waitFor(*s, settled));
        const std::uint64_t count = getTriDexelStatus(*s).moveCount;
        ASSERT_EQ(count, program.moves.size());
        auto watch = std::make_shared<SliceWatch>();
        TriDexelSimulation &session = *s;
        setTriDexelSliceObserver(session, [watch, &session, pause](std::uint64_t reached) {
            const std::lock_guard<std::mutex> lock(watch->mutex);
            if (watch->requested) {
                ++watch->slicesAfter;
                return;
            }
            watch->requested = true;
            watch->requestedAt = reached;
            if (pause)
                pauseTriDexelSimulation(session);
            else
                stopTriDexelSimulation(session);
        });
        playTriDexelSimulation(*s);
        ASSERT_TRUE(waitFor(*s, [](const TriDexelStatus &t) { return !t.running; }));
        ASSERT_TRUE(waitFor(*s, settled));
        std::uint64_t requestedAt = 0;
        {
            const std::lock_guard<std::mutex> lock(watch->mutex);
            ASSERT_TRUE(watch->requested);
            EXPECT_EQ(watch->slicesAfter, 0);
            requestedAt = watch->requestedAt;
        }
        // The command came inside the first chunk, which holds the whole program.
        EXPECT_LT(requestedAt, count);
        const TriDexelStatus st = getTriDexelStatus(*s);
        EXPECT_EQ(st.currentMove, pause ? requestedAt : 0u);
        if (!pause)
            continue;
        EXPECT_EQ(st.text, "Paused");

        setTriDexelSliceObserver(*s, nullptr);
        playTriDexelSimulation(*s);
        ASSERT_TRUE(waitFor(
            *s, [&](const TriDexelStatus &t) { return t.currentMove == count && !t.running; }));
        TriDexelMesh played;
        ASSERT_TRUE(takeTriDexelStockMesh(*s, played));
        expectMeshOfMoves(played, program, 0.2, count);
    }
}

// Six hundred short moves zigzagging along X over shifting rows: every chunk of them is a
// single slice, so the worker looks at its commands once per chunk, right after cutting it.
std::string sixHundredMoves()
{
    std::string text = ";@FNK|STOCK|id=cuboid|length=50|width=20|height=10\nG0 X0 Y4 Z-2\n";
    for (int i = 1; i < 600; ++i) {
        const int x = i % 80 < 40 ? i % 40 : 40 - i % 40;
        text += "G1 X" + std::to_string(x) + " Y" + std::to_string(4 + i / 40) + "\n";
    }
    return text;
}

struct SliceRecord
{
    std::uint64_t reached = 0;
    TriDexelStatus status;
    bool meshHandedOver = false;
    TriDexelMesh mesh;
    TriDexelStatus meshStatus;
};

// A view following a run seeks forward on every frame, which may come more often than the
// worker cuts a chunk: each chunk cut is still shown, with the state the newest command set.
// A command going back behind the chunk, or stopping, must not show it.
TEST(TriDexelSession, CommandsDuringAChunkShowItOnlyWhenTheyDoNotGoBack)
{
    const TriDexelProgram program = parseTriDexelProgram(sixHundredMoves(), {});
    const std::uint64_t count = program.moves.size();
    ASSERT_EQ(count, 600u);
    // The source position of the hundredth move's end.
    const std::uint64_t hundredthLine = program.moves[99].sourceLine;
    using Command = std::function<void(TriDexelSimulation &, std::uint64_t reached)>;
    const auto fraction = [count](std::uint64_t move) { return float(move) / float(count); };
    struct Case
    {
        const char *name;
        // Issued after every slice when forward, else once, after the first.
        bool forward;
        Command command;
        // Where the run ends.
        std::uint64_t finalMove;
        const char *finalText;
        // A seek to this move starts the run instead of a play when not 0.
        std::uint64_t seekFirst = 0;
    };
    // The first chunk's end, where a pause leaves the run: filled in by the first slice.
    constexpr std::uint64_t kFirstEnd = ~std::uint64_t(0);
    const Case cases[] = {
        {"play", true, [](TriDexelSimulation &s, std::uint64_t) { playTriDexelSimulation(s); },
         count, "Simulation complete"},
        {"seek to the end", true,
         [](TriDexelSimulation &s, std::uint64_t) { seekTriDexelPosition(s, 1.0f); }, count,
         "Simulation complete"},
        {"seek ahead", true,
         [&](TriDexelSimulation &s, std::uint64_t reached) {
             seekTriDexelPosition(s, fraction(std::min(reached + 100, count)));
         },
         count, "Simulation complete"},
        {"seek the source ahead", true,
         [](TriDexelSimulation &s, std::uint64_t) { seekTriDexelSource(s, 100000, 0.0, true); },
         count, "Simulation complete"},
        // The first chunk ends at the seek's target; the play still runs on.
        {"play after a seek", true,
         [](TriDexelSimulation &s, std::uint64_t) { playTriDexelSimulation(s); }, count,
         "Simulation complete", 200},
        {"scrub back", false,
         [&](TriDexelSimulation &s, std::uint64_t) { scrubTriDexelSimulation(s, fraction(100)); },
         100, "Paused"},
        {"seek back", false,
         [&](TriDexelSimulation &s, std::uint64_t) { seekTriDexelPosition(s, fraction(100)); }, 100,
         "Paused"},
        {"seek the source back", false,
         [&](TriDexelSimulation &s, std::uint64_t) {
             seekTriDexelSource(s, hundredthLine, 1.0, false);
         },
         100, "Paused"},
        {"stop", false, [](TriDexelSimulation &s, std::uint64_t) { stopTriDexelSimulation(s); }, 0,
         "Paused"},
        {"pause", false, [](TriDexelSimulation &s, std::uint64_t) { pauseTriDexelSimulation(s); },
         kFirstEnd, "Paused"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto s = makeSession();
        load(*s, sixHundredMoves());
        TriDexelMesh mesh;
        ASSERT_TRUE(takeTriDexelStockMesh(*s, mesh));
        auto records = std::make_shared<std::vector<SliceRecord>>();
        TriDexelSimulation &session = *s;
        // Runs on the worker between its slices; the test thread reads the records once the
        // run has settled.
        setTriDexelSliceObserver(session, [records, &session, &c](std::uint64_t reached) {
            SliceRecord r;
            r.reached = reached;
            r.status = getTriDexelStatus(session);
            r.meshHandedOver = takeTriDexelStockMeshAndStatus(session, r.mesh, r.meshStatus);
            records->push_back(std::move(r));
            if (c.forward || records->size() == 1)
                c.command(session, reached);
        });
        if (c.seekFirst)
            seekTriDexelPosition(*s, fraction(c.seekFirst));
        else
            playTriDexelSimulation(*s);
        ASSERT_TRUE(waitFor(*s, settled));
        setTriDexelSliceObserver(*s, nullptr);

        ASSERT_GE(records->size(), 1u);
        const std::uint64_t firstEnd = records->front().reached;
        ASSERT_LT(firstEnd, count);
        EXPECT_FALSE(records->front().meshHandedOver);
        if (c.forward) {
            ASSERT_GE(records->size(), 2u);
            // While the second chunk is cut, the first one is shown, mesh and all, and the run
            // goes on as the newest command has it.
            const SliceRecord &second = (*records)[1];
            EXPECT_EQ(second.status.currentMove, firstEnd);
            EXPECT_TRUE(second.status.running);
            EXPECT_EQ(second.status.text, "Simulating");
            EXPECT_TRUE(second.meshHandedOver);
            if (second.meshHandedOver) {
                EXPECT_EQ(second.meshStatus.currentMove, firstEnd);
                expectMeshOfMoves(second.mesh, program, 0.5, firstEnd);
            }
        } else {
            // The stock cut past the new target was never shown.
            for (const SliceRecord &r : *records) {
                EXPECT_EQ(r.status.currentMove, 0u);
                EXPECT_FALSE(r.meshHandedOver);
            }
        }
        const std::uint64_t finalMove = c.finalMove == kFirstEnd ? firstEnd : c.finalMove;
        const TriDexelStatus st = getTriDexelStatus(*s);
        EXPECT_EQ(st.currentMove, finalMove);
        EXPECT_FALSE(st.running);
        EXPECT_EQ(st.text, c.finalText);
        TriDexelStatus published;
        ASSERT_TRUE(takeTriDexelStockMeshAndStatus(*s, mesh, published));
        EXPECT_EQ(published.currentMove, finalMove);
        expectMeshOfMoves(mesh, program, 0.5, finalMove);
    }
}

TEST(TriDexelSession, DestroyWhileRunningJoinsTheWorker)
{
    auto s = makeSession();
    load(*s, tenMoves());
    playTriDexelSimulation(*s);
    destroyTriDexelSimulation(s);
    EXPECT_EQ(s, nullptr);
    destroyTriDexelSimulation(s);
}

// Random commands from two threads; the status stays consistent and destroy returns.
TEST(TriDexelSession, RandomCommandsKeepTheStatusConsistent)
{
    auto s = makeSession();
    const auto drive = [&](unsigned seed) {
        std::mt19937 random(seed);
        for (int i = 0; i < 500; ++i) {
            switch (random() % 11) {
            case 0: {
                std::string text = (random() % 4) ? tenMoves() : std::string("G0 X1\n");
                loadTriDexelGcode(*s, text, 1.0);
                break;
            }
            case 1:
                playTriDexelSimulation(*s);
                break;
            case 2:
                pauseTriDexelSimulation(*s);
                break;
            case 3:
                seekTriDexelPosition(*s, float(random() % 100) / 80.0f);
                break;
            case 4:
                scrubTriDexelSimulation(*s, float(random() % 100) / 100.0f);
                break;
            case 5:
                stepTriDexelSimulation(*s);
                break;
            case 6:
                stopTriDexelSimulation(*s);
                break;
            case 7:
                if (random() % 8 == 0)
                    resetTriDexelSimulation(*s);
                break;
            case 8:
                setTriDexelSpeedPreset(*s, int(random() % 7) - 1);
                break;
            case 9: {
                TriDexelMesh m;
                takeTriDexelStockMesh(*s, m);
                copyTriDexelPathSegments(*s);
                break;
            }
            default: {
                const TriDexelStatus st = getTriDexelStatus(*s);
                EXPECT_LE(st.currentMove, st.moveCount);
                EXPECT_FALSE(st.loaded && st.failed);
                break;
            }
            }
        }
    };
    std::thread other(drive, 2u);
    drive(1u);
    other.join();
    destroyTriDexelSimulation(s);
}

TEST(TriDexelCutterMeshes, FlatBallAndLaserCutters)
{
    TriDexelStatus flat;
    flat.cutterVisible = flat.cutterCuts = true;
    flat.cutterDiameter = flat.cutterTipDiameter = 6;
    flat.cutterFluteLength = 20;
    const TriDexelMesh body = buildTriDexelCutterBodyMesh(flat);
    EXPECT_EQ(body.vertices.size(), 2u * 36 + 2 * 37);
    const TriDexelCutterMeshes holder = buildTriDexelHolderMeshes(flat);
    const auto zRange = [](const TriDexelMesh &m) {
        float lo = 1e9f, hi = -1e9f;
        for (const TriDexelVertex &v : m.vertices) {
            lo = std::min(lo, v.z);
            hi = std::max(hi, v.z);
        }
        return std::pair<float, float>{lo, hi};
    };
    EXPECT_EQ(zRange(holder.shank), (std::pair<float, float>{20, 27}));
    EXPECT_EQ(zRange(holder.collet), (std::pair<float, float>{27, 31}));
    EXPECT_EQ(zRange(holder.holder), (std::pair<float, float>{31, 47}));

    TriDexelStatus ball = flat;
    ball.cutterIsBall = true;
    const TriDexelMesh ballBody = buildTriDexelCutterBodyMesh(ball);
    // Level 0, 18 ball rings and the top: 20 rings, and only the top cap.
    EXPECT_EQ(ballBody.vertices.size(), 20u * 36 + 37);

    TriDexelStatus laser = flat;
    laser.cutterCuts = false;
    EXPECT_TRUE(buildTriDexelHolderMeshes(laser).shank.vertices.empty());
    TriDexelStatus bad = flat;
    bad.cutterDiameter = 0;
    EXPECT_THROW(buildTriDexelCutterBodyMesh(bad), std::invalid_argument);
}

} // namespace
