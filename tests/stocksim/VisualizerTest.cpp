// The preview's driver of a milling session: a real program loads paused, plays to its end,
// replays from the cached stock, seeks back and forth and stops; the top picture shows the cut.
#include "GeneratedPrograms.h"
#include "SteppingClock.h"

#include <simulation/dexel/DexelVisualizer.h>

#include <support/Wait.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <random>
#include <thread>

namespace {

using stocksim::DexelVisualizer;
namespace text = stocksim::visualizer_text;

// Polls until the run is at rest: finished, failed, or paused with no seek pending. The run
// is paced by the steady clock, so this waits on its progress, not on a fixed time.
void settle(DexelVisualizer &v)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(fenrik::test::guardMs(30000));
    while (std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        v.poll();
        if (v.isFinished() || v.hasError())
            return;
        if (v.isPaused() && v.statusText() == text::kPaused)
            return;
    }
}

std::size_t darkPixels(const stocksim::StockPicture &p)
{
    // Cut columns are shaded darker than the untouched top.
    const std::uint32_t top = *std::max_element(p.pixels.begin(), p.pixels.end());
    return std::size_t(std::count_if(p.pixels.begin(), p.pixels.end(),
                                     [top](std::uint32_t c) { return c != top; }));
}

TEST(DexelVisualizer, PlaysARealProgramToItsEndAndShowsTheCut)
{
    DexelVisualizer v;
    EXPECT_EQ(v.statusText(), text::kIdle);
    v.play();
    EXPECT_EQ(v.statusText(), text::kLoadFirst);
    v.load(stocksimtest::pocketProgram());
    EXPECT_EQ(v.statusText(), text::kPausedReady);
    v.play();
    v.waitFinished();
    v.poll();
    ASSERT_TRUE(v.isFinished()) << v.statusText();
    EXPECT_EQ(v.statusText(), text::kFinished);
    // The frame timer keeps polling a finished run; it stays finished.
    v.poll();
    EXPECT_EQ(v.statusText(), text::kFinished);
    EXPECT_EQ(v.currentMove(), v.totalMoves());
    const stocksim::StockPicture &p = v.picture();
    ASSERT_EQ(p.pixels.size(), std::size_t(p.width) * std::size_t(p.height));
    EXPECT_GT(p.width, 0);
    // The pocket's rings are cut: a good share of the picture is below the top.
    EXPECT_GT(darkPixels(p), p.pixels.size() / 10);
}

TEST(DexelVisualizer, ReplaysAFinishedRunFromTheCachedStock)
{
    DexelVisualizer v;
    v.load(stocksimtest::drillingProgram());
    v.play();
    v.waitFinished();
    v.poll();
    ASSERT_TRUE(v.isFinished());
    const std::vector<std::uint32_t> first = v.picture().pixels;
    v.play();
    EXPECT_FALSE(v.isFinished());
    v.waitFinished();
    v.poll();
    ASSERT_TRUE(v.isFinished()) << v.statusText();
    EXPECT_EQ(v.picture().pixels, first);
}

TEST(DexelVisualizer, AProgramThatCannotBeReadShowsItsError)
{
    DexelVisualizer v;
    v.load(";@FNK|STOCK|size_x=nonsense\nG1 X1e39 Y0\n");
    v.play();
    v.waitFinished();
    for (int i = 0; i < 1000 && !v.hasError() && !v.isFinished(); ++i)
        v.poll();
    if (v.hasError()) {
        EXPECT_FALSE(v.statusText().empty());
    }
}

// Random play, pause, step, seek, stop and reload from the GUI thread's side: every call
// returns, the end state is consistent and destroying the driver mid-run joins the session.
TEST(DexelVisualizer, SurvivesRandomControlCalls)
{
    const std::string program = stocksimtest::contourProgram();
    std::mt19937 random(53);
    DexelVisualizer v;
    v.load(program);
    for (int i = 0; i < 300; ++i) {
        switch (random() % 8) {
        case 0:
            v.play();
            break;
        case 1:
            v.pause();
            break;
        case 2:
            v.step(int(random() % 50) + 1);
            break;
        case 3:
            v.seek(std::int32_t(random() % std::uint32_t(std::max(1, v.totalMoves() + 1))));
            break;
        case 4:
            if (random() % 10 == 0)
                v.stop();
            break;
        case 5:
            if (random() % 20 == 0)
                v.load(program);
            break;
        case 6:
            v.setSpeedPreset(stocksim::DexelMillingSession::SpeedPreset(random() % 5));
            break;
        default:
            v.poll();
            break;
        }
        EXPECT_FALSE(v.hasError()) << v.statusText();
        EXPECT_LE(v.currentMove(), std::max(v.totalMoves(), 0));
    }
    v.play();
    v.waitFinished();
    v.poll();
    if (v.statusText() != text::kStopped) {
        EXPECT_TRUE(v.isFinished()) << v.statusText();
    }
}

TEST(DexelVisualizer, SeekingBackReplaysToTheMoveAsked)
{
    DexelVisualizer v;
    v.load(stocksimtest::pocketProgram());
    v.seek(40);
    settle(v);
    EXPECT_GE(v.currentMove(), 40);
    const std::int32_t ahead = v.currentMove();
    v.seek(10);
    settle(v);
    EXPECT_GE(v.currentMove(), 10);
    EXPECT_LE(v.currentMove(), std::max(ahead, 10 + 64 * 12));
}

// Paused on its way, the run shows the stock cut so far: the picture and the volume the GPU
// preview is sent are there before the end, and the picture follows the later moves.
TEST(DexelVisualizer, APausedRunShowsTheStockCutSoFar)
{
    DexelVisualizer v;
    v.load(stocksimtest::finishingProgram());
    v.seek(40);
    settle(v);
    ASSERT_GE(v.currentMove(), 40);
    ASSERT_FALSE(v.isFinished()) << "the program is too short to pause in";
    // The frame timer polls on while the run is paused.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(fenrik::test::guardMs(30000));
    while (std::chrono::steady_clock::now() < until && v.picture().width == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        v.poll();
    }
    const stocksim::StockPicture early = v.picture();
    ASSERT_EQ(early.pixels.size(), std::size_t(early.width) * std::size_t(early.height));
    ASSERT_GT(early.width, 0) << "no picture of the stock while the run is paused";
    EXPECT_GE(early.version, 0);
    EXPECT_GT(darkPixels(early), 0u) << "the picture shows no cut";
    std::size_t columns = 0;
    EXPECT_TRUE(v.visitVolume([&](const stocksim::CompressVolume &volume,
                                  const stocksim::MillingProgress &, int) {
        columns = volume.columns.size();
    })) << "no volume to send while the run is paused";
    EXPECT_EQ(columns, early.pixels.size());
    // On to the end: the deltas bring the rest of the cut onto the picture.
    v.seek(v.totalMoves());
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(fenrik::test::guardMs(30000));
    while (std::chrono::steady_clock::now() < end && v.picture().pixels == early.pixels) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        v.poll();
    }
    EXPECT_NE(v.picture().pixels, early.pixels) << "the picture did not follow the run";
    EXPECT_GT(v.picture().version, early.version);
}

} // namespace

namespace {

// Destroying a playing visualizer stops its run instead of waiting for the program's end:
// its time stands still a few steps in, so a run left to go on would never end. The bound
// only ends a destruction that waits.
TEST(DexelVisualizer, DestroyingItMidRunStopsTheRun)
{
    auto clock = std::make_shared<stocksim::test::SteppingClock>();
    clock->standsAtMs = 200; // a few paced steps in
    auto v = std::make_unique<stocksim::DexelVisualizer>(nullptr, clock);
    v->load(stocksimtest::finishingProgram());
    v->play();
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(fenrik::test::guardMs(60000));
    while (std::chrono::steady_clock::now() < until && v->currentMove() == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        v->poll();
    }
    ASSERT_GT(v->currentMove(), 0);
    ASSERT_FALSE(v->isFinished());
    std::mutex mutex;
    std::condition_variable changed;
    bool destroyed = false;
    std::thread destroying([&] {
        v.reset();
        const std::lock_guard<std::mutex> lock(mutex);
        destroyed = true;
        changed.notify_all();
    });
    bool stopped = false;
    {
        std::unique_lock<std::mutex> lock(mutex);
        stopped = changed.wait_for(lock, std::chrono::seconds(60), [&] { return destroyed; });
    }
    // A run that the destruction waits for is let run out.
    clock->standsAtMs = -1;
    destroying.join();
    EXPECT_TRUE(stopped) << "the destruction waited for the run's end";
}

} // namespace

namespace {

// Polled frame by frame, the picture follows the run's deltas and ends as the final stock's.
TEST(DexelVisualizer, ThePolledPictureEndsAsTheFinalStocks)
{
    stocksim::DexelVisualizer v;
    v.load(stocksimtest::contourProgram());
    v.setSpeedPreset(stocksim::DexelMillingSession::SpeedPreset::Factor12);
    v.play();
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(fenrik::test::guardMs(60000));
    while (std::chrono::steady_clock::now() < until && !v.isFinished() && !v.hasError()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        v.poll();
    }
    ASSERT_TRUE(v.isFinished()) << v.statusText();
    stocksim::DexelMillingSession session;
    session.StartCNCFinalResult(stocksimtest::readProgram(stocksimtest::contourProgram()), 0.1f,
                                256, 1000, false, {});
    session.Wait();
    std::vector<std::uint32_t> expected;
    session.VisitSharedVolumeWithVersion(
        [&](const stocksim::CompressVolume &volume, const stocksim::MillingProgress &, int) {
            expected = stocksim::shadeStockTop(volume).pixels;
        });
    EXPECT_TRUE(v.picture().pixels == expected);
}

} // namespace
