// The milling session: lifecycle, load states and errors, preview deltas that rebuild the
// stock on the client's side, versions, restart, and random calls from several threads.

#include "GeneratedPrograms.h"
#include "SteppingClock.h"

#include <stocksim/DexelMillingSession.h>
#include <stocksim/SessionClock.h>
#include <stocksim/ToolMapSource.h>

#include <support/Wait.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <new>
#include <random>
#include <stdexcept>
#include <thread>

namespace {

using gcode::CNC;
using stocksim::CompressVolume;
using stocksim::DexelMillingSession;
using stocksim::MillingPreviewDelta;
using stocksim::MillingProgress;
using LoadState = DexelMillingSession::LoadState;
using SpeedPreset = DexelMillingSession::SpeedPreset;

using stocksim::test::SteppingClock;

// Waits for a state the session reaches on its own; the bound only ends a test that hangs.
bool eventually(const std::function<bool()> &reached)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(fenrik::test::guardMs(60000));
    while (!reached()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

const CNC &smallProgram()
{
    static const CNC cnc = stocksimtest::readProgram(stocksimtest::drillingProgram());
    return cnc;
}

const CNC &pocket()
{
    static const CNC cnc = stocksimtest::readProgram(stocksimtest::pocketProgram());
    return cnc;
}

DexelMillingSession makeSession(std::shared_ptr<stocksim::ToolMapSource> maps = nullptr)
{
    return DexelMillingSession(std::make_shared<SteppingClock>(), std::move(maps));
}

CompressVolume sharedVolume(const DexelMillingSession &session, int *version = nullptr)
{
    CompressVolume copy;
    EXPECT_TRUE(session.VisitSharedVolumeWithVersion(
        [&](const CompressVolume &v, const MillingProgress &, int seen) {
            copy = v;
            if (version)
                *version = seen;
        }));
    return copy;
}

CompressVolume finalResult(const CNC &cnc)
{
    DexelMillingSession session(std::make_shared<SteppingClock>());
    session.StartCNCFinalResult(cnc, 0.1f, 256, 1000, false, {});
    session.Wait();
    return sharedVolume(session);
}

void apply(CompressVolume &v, const MillingPreviewDelta &delta)
{
    for (const stocksim::PreviewRun &run : delta.runs)
        std::memcpy(&v.columns[std::size_t(run.row) * v.countX + std::size_t(run.columnBegin)],
                    &delta.columns[run.firstColumn],
                    std::size_t(run.columnEnd - run.columnBegin) * sizeof(stocksim::DexelColumn));
}

TEST(MillingSession, StartsIdleAndStopsWhenNeverStarted)
{
    DexelMillingSession session = makeSession();
    EXPECT_TRUE(session.IsFinished());
    EXPECT_EQ(session.GetLoadState(), LoadState::Idle);
    EXPECT_TRUE(session.GetLoadError().empty());
    MillingProgress progress;
    int version = -1;
    EXPECT_FALSE(session.TryGetProgressOnly(progress, version));
    EXPECT_FALSE(session.RestartFromCachedStock());
    session.Stop();
    EXPECT_EQ(session.GetLoadState(), LoadState::Idle);
}

TEST(MillingSession, ASecondStartBeforeJoiningIsRefused)
{
    DexelMillingSession session = makeSession();
    session.StartCNCFinalResult(smallProgram(), 0.1f, 256, 1000, false, {});
    ASSERT_TRUE(eventually([&] { return session.IsFinished(); }));
    try {
        session.StartCNC(smallProgram(), 0.1f, 1, 1, false, {});
        ADD_FAILURE();
    } catch (const std::logic_error &e) {
        EXPECT_STREQ(e.what(), "DexelMillingSession is already running.");
    }
    session.Wait();
    EXPECT_NO_THROW(session.StartCNC(smallProgram(), 0.1f, 1, 1, false, {}));
}

TEST(MillingSession, DeltasRebuildTheFinalStockOnTheClientsSide)
{
    // The steady clock: the end-of-run delta waits for this client in real time, as it waits
    // for the view. The fastest preset does not pace, so no step waits on it.
    DexelMillingSession session;
    session.StartCNC(pocket(), 0.1f, 1, 1, false, {});
    EXPECT_TRUE(session.IsPaused());
    ASSERT_TRUE(eventually([&] { return session.GetLoadState() == LoadState::Ready; }));
    int version = 0;
    CompressVolume client = sharedVolume(session, &version);
    session.SetSpeedPreset(SpeedPreset::Factor12);
    session.SetPaused(false);
    int applied = 0;
    int lastVersion = 0;
    bool sawFinished = false;
    std::shared_ptr<const MillingPreviewDelta> delta;
    while (!session.IsFinished() || session.TryTakePreviewDelta(delta)) {
        if (!delta && !session.TryTakePreviewDelta(delta)) {
            std::this_thread::yield();
            continue;
        }
        EXPECT_GT(delta->version, lastVersion);
        EXPECT_EQ(delta->countX, 400);
        apply(client, *delta);
        lastVersion = delta->version;
        sawFinished = sawFinished || delta->progress.finished;
        ++applied;
        session.AcknowledgePreviewDelta(delta->version);
        delta.reset();
    }
    session.Wait();
    EXPECT_GT(applied, 1);
    EXPECT_TRUE(sawFinished) << "the end-of-run delta went out";
    MillingProgress progress;
    ASSERT_TRUE(session.TryGetProgressOnly(progress, version));
    EXPECT_TRUE(progress.finished);
    EXPECT_EQ(version, lastVersion) << "a client that applied the last delta has nothing to reload";
    int visible = 0;
    const CompressVolume final = sharedVolume(session, &visible);
    EXPECT_EQ(visible, lastVersion);
    EXPECT_TRUE(stocksimtest::sameColumns(client, final));
    EXPECT_TRUE(stocksimtest::sameColumns(final, finalResult(pocket())));
}

TEST(MillingSession, APausedRunPublishesWhatItCutAndThenNothing)
{
    // The steady clock: at one move per 33 ms the run is far from its end when it pauses.
    DexelMillingSession session;
    session.StartCNC(pocket(), 0.1f, 1, 1, false, {});
    ASSERT_TRUE(eventually([&] { return session.GetLoadState() == LoadState::Ready; }));
    session.SetPaused(false); // the slowest preset: one move per step, paced
    // The moves of the last delta taken; how many deltas each drain took.
    int cut = -1;
    auto drain = [&] {
        std::shared_ptr<const MillingPreviewDelta> delta;
        int taken = 0;
        while (session.TryTakePreviewDelta(delta)) {
            cut = delta->progress.processedMoves;
            session.AcknowledgePreviewDelta(delta->version);
            ++taken;
        }
        return taken;
    };
    MillingProgress progress;
    int version = 0;
    ASSERT_TRUE(eventually([&] {
        drain();
        return session.TryGetProgressOnly(progress, version) && progress.processedMoves >= 3;
    }));
    session.SetPaused(true);
    // The moves cut before the pause arrive in a delta, then the run stands still.
    ASSERT_TRUE(eventually([&] {
        drain();
        return session.TryGetProgressOnly(progress, version) && cut == progress.processedMoves;
    }));
    const int versionWhilePaused = version;
    // A window in which a run that ignored the pause would cut on; nothing waits for it to
    // order threads, and a loaded machine can only make it miss a fault, never fail.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(drain(), 0);
    ASSERT_TRUE(session.TryGetProgressOnly(progress, version));
    EXPECT_EQ(progress.processedMoves, cut);
    EXPECT_EQ(version, versionWhilePaused);
    EXPECT_LT(cut, progress.totalMoves);
    session.Stop();
}

// A seek's pause point is the run's own: it stops there at full speed with nobody looking
// (a window that polls late on a loaded machine saw the run finish instead), and runs on to
// the end when let go.
TEST(MillingSession, ARunPausesAtItsPausePointWithoutBeingPolled)
{
    DexelMillingSession session = makeSession();
    session.StartCNC(pocket(), 0.1f, 64, 1, false, {});
    session.SetSpeedPreset(SpeedPreset::Factor12);
    ASSERT_TRUE(eventually([&] { return session.GetLoadState() == LoadState::Ready; }));
    MillingProgress progress;
    int version = 0;
    ASSERT_TRUE(session.TryGetProgressOnly(progress, version));
    const int total = progress.totalMoves;
    ASSERT_GT(total, 12);
    for (const int point : {total / 3, total / 3 + 1, 2 * total / 3}) {
        SCOPED_TRACE(point);
        session.PauseAtMove(point);
        session.SetPaused(false);
        ASSERT_TRUE(eventually([&] { return session.IsPaused() || session.IsFinished(); }));
        EXPECT_FALSE(session.IsFinished());
        // Progress comes with the deltas, which the window takes.
        ASSERT_TRUE(eventually([&] {
            std::shared_ptr<const MillingPreviewDelta> delta;
            while (session.TryTakePreviewDelta(delta))
                session.AcknowledgePreviewDelta(delta->version);
            return session.TryGetProgressOnly(progress, version) &&
                   progress.processedMoves >= point;
        }));
        EXPECT_EQ(progress.processedMoves, point);
        EXPECT_TRUE(session.IsPaused());
    }
    session.SetPaused(false);
    ASSERT_TRUE(eventually([&] { return session.IsFinished(); }));
    session.Wait();
    ASSERT_TRUE(session.TryGetProgressOnly(progress, version));
    EXPECT_EQ(progress.processedMoves, total);
}

bool sameCollisions(const CompressVolume &a, const CompressVolume &b)
{
    for (std::size_t p = 0; p < stocksim::kCollisionKinds; ++p) {
        const auto &x = a.collisionRanges[p];
        const auto &y = b.collisionRanges[p];
        if (x.size() != y.size() ||
            (!x.empty() && std::memcmp(x.data(), y.data(), x.size() * sizeof(x[0])) != 0))
            return false;
    }
    return true;
}

// Snapshots taken along a paused run: each shows the stock the deltas built up to its move,
// and one a reader still holds stays as it was while later ones are taken.
TEST(MillingSession, SnapshotsShowTheirMoveWhileAHolderKeepsAnEarlierOne)
{
    DexelMillingSession session = makeSession();
    session.StartCNC(pocket(), 0.1f, 64, 1, false, {});
    session.SetSpeedPreset(SpeedPreset::Factor12);
    ASSERT_TRUE(eventually([&] { return session.GetLoadState() == LoadState::Ready; }));
    int seen = 0;
    CompressVolume client = sharedVolume(session, &seen);
    MillingProgress progress;
    int version = 0;
    ASSERT_TRUE(session.TryGetProgressOnly(progress, version));
    const int total = progress.totalMoves;
    ASSERT_GT(total, 12);

    auto drain = [&] {
        std::shared_ptr<const MillingPreviewDelta> delta;
        while (session.TryTakePreviewDelta(delta)) {
            apply(client, *delta);
            session.AcknowledgePreviewDelta(delta->version);
        }
    };
    auto snapshot = [&] {
        session.RequestSharedSnapshot();
        // Polled by version alone: a reader copying the volume meanwhile would keep it from
        // being reused.
        EXPECT_TRUE(eventually([&] {
            drain();
            int now = 0;
            session.VisitSharedVolumeWithVersion(
                [&](const CompressVolume &, const MillingProgress &, int visited) { now = visited; });
            return now > seen;
        }));
        return sharedVolume(session, &seen);
    };

    // The holder copies the volume it is handed, keeps it until let go, then compares.
    std::mutex mutex;
    std::condition_variable changed;
    bool holding = false;
    bool release = false;
    int heldVersion = 0;
    bool heldUnchanged = false;
    std::thread holder;

    for (int step = 1; step <= 5; ++step) {
        SCOPED_TRACE(step);
        const int point = step * total / 6;
        session.PauseAtMove(point);
        session.SetPaused(false);
        ASSERT_TRUE(eventually([&] {
            drain();
            return session.IsPaused() && session.TryGetProgressOnly(progress, version) &&
                   progress.processedMoves == point;
        }));
        const CompressVolume taken = snapshot();
        EXPECT_TRUE(stocksimtest::sameColumns(taken, client));
        if (step == 1) {
            const int expected = seen;
            holder = std::thread([&, expected] {
                session.VisitSharedVolumeWithVersion(
                    [&](const CompressVolume &v, const MillingProgress &, int visited) {
                        const CompressVolume entry = v;
                        std::unique_lock<std::mutex> lock(mutex);
                        holding = true;
                        heldVersion = visited;
                        changed.notify_all();
                        changed.wait(lock, [&] { return release; });
                        heldUnchanged = visited == expected && stocksimtest::sameColumns(v, entry) &&
                                        sameCollisions(v, entry);
                    });
            });
            std::unique_lock<std::mutex> lock(mutex);
            changed.wait(lock, [&] { return holding; });
            ASSERT_EQ(heldVersion, seen) << "the holder took the first snapshot";
        }
    }
    {
        const std::lock_guard<std::mutex> lock(mutex);
        release = true;
    }
    changed.notify_all();
    holder.join();
    EXPECT_TRUE(heldUnchanged) << "a held snapshot was written while it was read";
    session.Stop();
}

TEST(MillingSession, AClientThatNeverAcknowledgesReloadsTheFinalVolume)
{
    // The clock stands still until the first delta is taken: however slowly this thread runs,
    // the run cannot give up on its final delta before the client has one in hand.
    auto clock = std::make_shared<SteppingClock>();
    clock->held = true;
    DexelMillingSession session(clock);
    session.StartCNC(smallProgram(), 0.1f, 1, 1, false, {});
    session.SetSpeedPreset(SpeedPreset::Factor12);
    session.SetPaused(false);
    std::shared_ptr<const MillingPreviewDelta> taken;
    ASSERT_TRUE(eventually([&] { return session.TryTakePreviewDelta(taken); }));
    std::shared_ptr<const MillingPreviewDelta> second;
    EXPECT_FALSE(session.TryTakePreviewDelta(second)) << "one delta in flight";
    session.AcknowledgePreviewDelta(taken->version + 7); // stale: no effect
    clock->held = false;
    ASSERT_TRUE(eventually([&] { return session.IsFinished(); }));
    session.Wait();
    EXPECT_FALSE(session.TryTakePreviewDelta(second));
    MillingProgress progress;
    int version = 0;
    ASSERT_TRUE(session.TryGetProgressOnly(progress, version));
    EXPECT_TRUE(progress.finished);
    EXPECT_GT(version, taken->version);
    int visible = 0;
    const CompressVolume final = sharedVolume(session, &visible);
    EXPECT_EQ(visible, version);
    EXPECT_TRUE(stocksimtest::sameColumns(final, finalResult(smallProgram())));
}

TEST(MillingSession, AFinalResultRunPublishesNoDeltaAndCannotBeReplayed)
{
    DexelMillingSession session = makeSession();
    session.StartCNCFinalResult(smallProgram(), 0.1f, 4, 10, false, {});
    EXPECT_FALSE(session.IsPaused());
    session.Wait();
    std::shared_ptr<const MillingPreviewDelta> delta;
    EXPECT_FALSE(session.TryTakePreviewDelta(delta));
    MillingProgress progress;
    int version = 0;
    ASSERT_TRUE(session.TryGetProgressOnly(progress, version));
    EXPECT_TRUE(progress.finished);
    EXPECT_EQ(progress.processedMoves, progress.totalMoves);
    EXPECT_EQ(session.GetLoadState(), LoadState::Ready);
    EXPECT_FALSE(session.RestartFromCachedStock());
}

TEST(MillingSession, RestartsFromTheCachedStockPausedAtTheFirstMove)
{
    DexelMillingSession session = makeSession();
    session.StartCNC(smallProgram(), 0.1f, 1, 1, false, {});
    session.SetSpeedPreset(SpeedPreset::Factor12);
    session.SetPaused(false);
    ASSERT_TRUE(eventually([&] { return session.IsFinished(); }));
    session.Wait();
    const CompressVolume first = sharedVolume(session);

    // A visitor holding the finished volume while the replay starts sees it unchanged.
    std::atomic<bool> visiting{true};
    std::thread visitor([&] {
        while (visiting)
            session.VisitSharedVolumeWithVersion([&](const CompressVolume &v, auto, int) {
                volatile float sum = 0;
                for (std::size_t i = 0; i < v.columns.size(); i += 97)
                    sum = sum + v.columns[i].segments[0][1];
            });
    });
    ASSERT_TRUE(session.RestartFromCachedStock());
    EXPECT_TRUE(session.IsPaused());
    ASSERT_TRUE(eventually([&] { return session.GetLoadState() == LoadState::Ready; }));
    MillingProgress progress;
    int version = 0;
    ASSERT_TRUE(session.TryGetProgressOnly(progress, version));
    EXPECT_EQ(progress.processedMoves, 0);
    const CompressVolume stock = sharedVolume(session);
    EXPECT_FALSE(stocksimtest::sameColumns(stock, first)) << "the replay shows the uncut stock";
    session.SetPaused(false);
    ASSERT_TRUE(eventually([&] { return session.IsFinished(); }));
    session.Wait();
    visiting = false;
    visitor.join();
    EXPECT_TRUE(stocksimtest::sameColumns(sharedVolume(session), first));

    session.Stop();
    EXPECT_EQ(session.GetLoadState(), LoadState::Idle);
    EXPECT_FALSE(session.RestartFromCachedStock()) << "stopped";
}

// Blocks the map preparation until the build is cancelled.
class BlockingSource final : public stocksim::ToolMapSource
{
public:
    bool buildMaps(const stocksim::ToolMapRequest &, std::vector<stocksim::ToolDexelMap> &out,
                   const std::atomic<bool> *cancel) override
    {
        entered = true;
        while (!cancel->load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        out.clear();
        return false;
    }
    std::atomic<bool> entered{false};
};

TEST(MillingSession, StoppingDuringTheStockBuildEndsIdle)
{
    auto source = std::make_shared<BlockingSource>();
    DexelMillingSession session = makeSession(source);
    session.StartCNC(pocket(), 0.1f, 1, 1, false, {});
    ASSERT_TRUE(eventually([&] { return source->entered.load(); }));
    EXPECT_EQ(session.GetLoadState(), LoadState::PreparingToolCollisionData);
    int version = 0;
    EXPECT_TRUE(session.VisitSharedVolumeWithVersion([&](const CompressVolume &v, auto, int seen) {
        EXPECT_EQ(v.countX, 400u);
        version = seen;
    })) << "the stock shows while the maps are prepared";
    EXPECT_GT(version, 0);
    session.Stop();
    EXPECT_EQ(session.GetLoadState(), LoadState::Idle);
    EXPECT_TRUE(session.IsFinished());
}

class ThrowingSource final : public stocksim::ToolMapSource
{
public:
    bool buildMaps(const stocksim::ToolMapRequest &, std::vector<stocksim::ToolDexelMap> &,
                   const std::atomic<bool> *) override
    {
        throw std::bad_alloc();
    }
};

TEST(MillingSession, AFailedRunReportsItsErrorAndWaitRethrowsIt)
{
    DexelMillingSession session = makeSession(std::make_shared<ThrowingSource>());
    session.StartCNC(smallProgram(), 0.1f, 1, 1, false, {});
    ASSERT_TRUE(eventually([&] { return session.IsFinished(); }));
    EXPECT_EQ(session.GetLoadState(), LoadState::Error);
    EXPECT_EQ(session.GetLoadError(),
              "Insufficient memory for the 0.1 mm Dexel stock or preview data.");
    EXPECT_THROW(session.Wait(), std::bad_alloc);

    session.StartContent("G1 X1 Y0\n", 0.1f, 1, 1, "line.nc");
    ASSERT_TRUE(eventually([&] { return session.IsFinished(); }));
    EXPECT_EQ(session.GetLoadState(), LoadState::Error);
    EXPECT_EQ(session.GetLoadError(),
              "Dexel stock dimensions must be finite and positive (Z may be zero).");
    EXPECT_THROW(session.Wait(), std::invalid_argument);

    session.Start("no/such/file.nc", 0.1f, 1, 1);
    ASSERT_TRUE(eventually([&] { return session.IsFinished(); }));
    EXPECT_EQ(session.GetLoadError(), "G-code file not found: no/such/file.nc");
    session.Stop();
    EXPECT_EQ(session.GetLoadState(), LoadState::Idle);
}

TEST(MillingSession, ATextStartCutsTheWholeProgram)
{
    DexelMillingSession session = makeSession();
    session.SetPaused(false);
    session.StartContent(stocksimtest::drillingProgram(), 0.1f, 1, 1, "drill.nc");
    session.SetSpeedPreset(SpeedPreset::Factor12);
    ASSERT_TRUE(eventually([&] {
        std::shared_ptr<const MillingPreviewDelta> delta;
        if (session.TryTakePreviewDelta(delta))
            session.AcknowledgePreviewDelta(delta->version);
        return session.IsFinished();
    }));
    session.Wait();
    EXPECT_EQ(session.GetLoadState(), LoadState::Ready);
    EXPECT_TRUE(stocksimtest::sameColumns(sharedVolume(session), finalResult(smallProgram())));
}

// Random calls of the controlling thread while two others poll, visit, take deltas and turn
// the knobs; then the session is destroyed in the middle of whatever its run does.
TEST(MillingSession, SurvivesRandomCallsFromSeveralThreads)
{
    for (unsigned seed = 1; seed <= 4; ++seed) {
        SCOPED_TRACE(seed);
        auto session = std::make_unique<DexelMillingSession>(std::make_shared<SteppingClock>());
        std::atomic<bool> done{false};
        auto poller = [&](unsigned s) {
            std::mt19937 random(s);
            while (!done) {
                std::shared_ptr<const MillingPreviewDelta> delta;
                MillingProgress progress;
                int version = 0;
                switch (random() % 7) {
                case 0:
                    if (session->TryTakePreviewDelta(delta))
                        session->AcknowledgePreviewDelta(delta->version);
                    break;
                case 1:
                    session->TryGetProgressOnly(progress, version);
                    break;
                case 2:
                    session->VisitSharedVolumeWithVersion(
                        [](const CompressVolume &v, const MillingProgress &, int) {
                            volatile std::size_t n = v.columns.size();
                            (void)n;
                        });
                    break;
                case 3:
                    session->SetPaused(random() % 2 == 0);
                    break;
                case 4:
                    session->SetSpeedPreset(SpeedPreset(random() % 5));
                    break;
                case 5:
                    session->SetCameraInteractionActive(random() % 2 == 0);
                    break;
                default:
                    session->GetLoadState();
                    session->GetLoadError();
                    session->IsFinished();
                    break;
                }
                std::this_thread::yield();
            }
        };
        std::thread a(poller, seed * 17), b(poller, seed * 31);
        std::mt19937 random(seed);
        bool running = false;
        for (int step = 0; step < 60; ++step) {
            switch (random() % 6) {
            case 0:
            case 1:
                if (!running) {
                    if (random() % 2)
                        session->StartCNC(smallProgram(), 0.1f, 1, 1, false, {});
                    else
                        session->StartCNCFinalResult(smallProgram(), 0.1f, 256, 1000, false, {});
                    running = true;
                }
                break;
            case 2:
                session->Stop();
                EXPECT_EQ(session->GetLoadState(), LoadState::Idle);
                running = false;
                break;
            case 3:
                if (running && session->IsFinished()) {
                    EXPECT_NO_THROW(session->Wait());
                    running = false;
                }
                break;
            case 4:
                if (!running && session->RestartFromCachedStock())
                    running = true;
                break;
            default:
                std::this_thread::sleep_for(std::chrono::milliseconds(random() % 3));
                break;
            }
        }
        done = true;
        a.join();
        b.join();
        session.reset(); // stops and joins whatever still runs
    }
}

} // namespace

namespace {

// Destroying a session in the middle of a paced run, or of its stock build, returns at once:
// well within a second, whatever the run was doing.
// Time that passes for the first few waits of a run and then never again: later waits end
// only on the session's own wake-up events, so a cutting run stops short of its last move.
class RunningOutClock final : public stocksim::SessionClock
{
public:
    explicit RunningOutClock(int steps) : m_steps(steps) {}
    TimePoint now() override
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_now;
    }
    void waitUntil(std::condition_variable &condition, std::unique_lock<std::mutex> &lock,
                   TimePoint deadline, const std::function<bool()> &done) override
    {
        if (done())
            return;
        if (m_steps.fetch_sub(1) > 0) {
            const std::lock_guard<std::mutex> guard(m_mutex);
            m_now = std::max(m_now, deadline);
            return;
        }
        stuck = true;
        condition.wait(lock, done);
    }
    std::atomic<bool> stuck{false};

private:
    std::atomic<int> m_steps;
    std::mutex m_mutex;
    TimePoint m_now{};
};

// Destruction stops the run wherever it is: while the maps are prepared, and while the cuts
// wait on a clock that never lets the last move come. A destructor that did not wake the run
// would not return at all; the time it took is printed, not judged.
TEST(MillingSession, DestroyingARunReturnsBeforeItsLastMove)
{
    const CNC program = stocksimtest::readProgram(stocksimtest::finishingProgram());
    const auto destroy = [](std::unique_ptr<DexelMillingSession> &session, const char *what) {
        const auto t0 = std::chrono::steady_clock::now();
        session.reset();
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now() - t0)
                            .count();
        std::printf("destroying the session while %s took %lld ms\n", what,
                    static_cast<long long>(ms));
    };
    {
        auto source = std::make_shared<BlockingSource>();
        auto session = std::make_unique<DexelMillingSession>(
            std::make_shared<RunningOutClock>(0), source);
        session->StartCNC(program, 0.1f, 1, 1, false, {});
        ASSERT_TRUE(eventually([&] { return source->entered.load(); }));
        destroy(session, "building the stock");
    }
    auto clock = std::make_shared<RunningOutClock>(20);
    auto session = std::make_unique<DexelMillingSession>(clock);
    session->StartCNC(program, 0.1f, 1, 1, false, {});
    session->SetPaused(false);
    MillingProgress progress;
    int version = 0;
    ASSERT_TRUE(eventually([&] {
        return clock->stuck.load() && session->TryGetProgressOnly(progress, version) &&
               progress.processedMoves > 0;
    }));
    destroy(session, "milling");
    EXPECT_LT(progress.processedMoves, progress.totalMoves);
}

} // namespace
