// The preview renderer thread against the real preview worker on the OpenCL CPU device: the
// stock goes there as a Map, depth frames of a camera come back through the frame ring, and
// failures reach the caller.
#include <simulation/dexel/PreviewRenderer.h>

#include <stocksim/CompressVolume.h>
#include <stocksim/MillingPreviewDelta.h>

#include <support/LogCapture.h>
#include <support/ScopedEnvironment.h>
#include <support/TestData.h>
#include <support/Wait.h>

#include <gtest/gtest.h>

#include <QMatrix4x4>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

using stocksim::Matrix4;
using stocksim::PreviewFrame;
using stocksim::PreviewRenderer;

// A 10 x 10 mm block 5 mm high at cell 1 mm, with one column cut down to 2 mm.
stocksim::CompressVolume block()
{
    stocksim::CompressVolume v;
    v.countX = 10;
    v.countY = 10;
    v.cellSize = 1.0f;
    v.maxX = 10;
    v.maxY = 10;
    v.maxZ = 5;
    v.columns.resize(100);
    for (stocksim::DexelColumn &c : v.columns)
        c.append(0, 5);
    v.at(5, 5).setHigh(0, 2);
    return v;
}

Matrix4 matrix(const QMatrix4x4 &m)
{
    Matrix4 out;
    std::memcpy(out.data(), m.constData(), sizeof(float) * 16);
    return out;
}

class PreviewRendererTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        environment.set("FENRIK_OPENCL_CONFIG_PATH",
                        folder.filePath(QStringLiteral("opencl_device.ini")).toUtf8());
    }

    // Asks for the top view until a frame comes (bounded by the exchange time-out).
    bool waitForFrame(PreviewRenderer &renderer, PreviewFrame &frame)
    {
        QMatrix4x4 view;
        view.translate(-5, -5, -50);
        QMatrix4x4 projection;
        projection.ortho(-6, 6, -6, 6, 0.01f, 1000.0f);
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(fenrik::test::guardMs(60000));
        while (std::chrono::steady_clock::now() < until) {
            if (renderer.requestPreviewFrame(48, 48, matrix(view), matrix(projection),
                                             matrix((projection * view).inverted()), false,
                                             frame))
                return true;
            renderer.throwIfRendererFailed();
            QThread::msleep(5);
        }
        return false;
    }

    QTemporaryDir folder;
    fenrik::test::ScopedEnvironment environment;
};

TEST_F(PreviewRendererTest, MapThenFrameShowsTheStockAtItsDepth)
{
    auto renderer = PreviewRenderer::createPreviewRenderer(
        nullptr, fenrik::test::builtFile(SHADEHOST));
    EXPECT_FALSE(renderer->hasRendererError());
    renderer->setDisplayPosition(3);
    renderer->postPreviewMap(block(), {0, 0, 0}, 3);
    PreviewFrame frame;
    ASSERT_TRUE(waitForFrame(*renderer, frame));
    ASSERT_EQ(frame.pixelCount, 48u * 48u);
    ASSERT_NE(frame.pixels, nullptr);
    // The middle of the block: top face 45 mm below the eye.
    const float middle = frame.pixels[24 * 48 + 20];
    EXPECT_NEAR(middle, 45.0f, 0.6f);
    // Outside the block the ray misses.
    EXPECT_EQ(frame.pixels[0], 0.0f);
    EXPECT_EQ(renderer->rendererFrameStatus(), 3);

    // After a reset the shown position is forgotten and old frames are not handed out.
    renderer->resetRenderer(true);
    EXPECT_EQ(renderer->rendererFrameStatus(), 0);
}

// Made from a std::thread, as the panel makes it: the renderer's own thread owns the worker's
// process and socket, and Qt refuses none of their notifiers.
TEST_F(PreviewRendererTest, MadeFromAStdThreadItsWorkerStartsOnAThreadThatOwnsIt)
{
    const fenrik::test::LogCapture log;
    std::unique_ptr<PreviewRenderer> renderer;
    std::string failure;
    std::thread maker([&] {
        try {
            renderer = PreviewRenderer::createPreviewRenderer(nullptr,
                                                              fenrik::test::builtFile(SHADEHOST));
        } catch (const std::exception &e) {
            failure = e.what();
        }
    });
    maker.join();
    ASSERT_NE(renderer, nullptr) << failure;
    renderer->postPreviewMap(block(), {0, 0, 0}, 1);
    PreviewFrame frame;
    ASSERT_TRUE(waitForFrame(*renderer, frame));
    renderer.reset();
    EXPECT_FALSE(log.contains(QStringLiteral("QSocketNotifier"))) << log.text().toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("QProcess"))) << log.text().toStdString();
}

TEST_F(PreviewRendererTest, DeltaCutsTheWorkersCopyOfTheStock)
{
    auto renderer = PreviewRenderer::createPreviewRenderer(
        nullptr, fenrik::test::builtFile(SHADEHOST));
    renderer->postPreviewMap(block(), {0, 0, 0}, 1);
    // Row 5 cut down to 1 mm across the block.
    auto delta = std::make_shared<stocksim::MillingPreviewDelta>();
    delta->countX = 10;
    delta->countY = 10;
    delta->runs = {{5, 0, 10, 0, 0}};
    delta->columns.resize(10);
    for (stocksim::DexelColumn &c : delta->columns)
        c.append(0, 1);
    delta->progress.processedMoves = 2;
    renderer->postPreviewDelta(delta, {0, 0, 0});
    PreviewFrame frame;
    // The first frame may still show the Map alone; wait for the one after the delta.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(fenrik::test::guardMs(60000));
    while (std::chrono::steady_clock::now() < until) {
        ASSERT_TRUE(waitForFrame(*renderer, frame));
        if (renderer->rendererFrameStatus() == 2)
            break;
    }
    ASSERT_EQ(renderer->rendererFrameStatus(), 2);
    // Pixel rows of the 12 mm view, 4 pixels a mm: row 5 of the block is y 5..6 mm.
    const auto depthAt = [&](float x, float y) {
        const int px = int((x + 1.0f) * 4.0f);
        const int py = int((y + 1.0f) * 4.0f);
        return frame.pixels[std::size_t(py) * 48 + std::size_t(px)];
    };
    EXPECT_NEAR(depthAt(3.5f, 5.5f), 49.0f, 0.6f);
    EXPECT_NEAR(depthAt(3.5f, 2.5f), 45.0f, 0.6f);
}

TEST_F(PreviewRendererTest, AtMostTwoJobsOfTheGenerationAreOutstanding)
{
    auto renderer = PreviewRenderer::createPreviewRenderer(
        nullptr, fenrik::test::builtFile(SHADEHOST));
    // A stock large enough that its Map is still on its way when the next one is posted.
    stocksim::CompressVolume big;
    big.countX = 600;
    big.countY = 600;
    big.cellSize = 0.1f;
    big.maxX = 60;
    big.maxY = 60;
    big.columns.resize(600 * 600);
    for (stocksim::DexelColumn &c : big.columns)
        c.append(0, 5);
    // Encoded first, so both posts follow each other at once.
    const QByteArray map = stocksim::encodePreviewMap(big, {0, 0, 0});
    EXPECT_TRUE(renderer->canQueueRendererJob());
    renderer->postRendererJob(stocksim::renderer_kind::kMap, map, 1, nullptr, {});
    renderer->postRendererJob(stocksim::renderer_kind::kMap, map, 1, nullptr, {});
    EXPECT_FALSE(renderer->canQueueRendererJob());
    // A new generation: the queue is dropped and a job still in flight no longer counts.
    renderer->resetRenderer(false);
    EXPECT_TRUE(renderer->canQueueRendererJob());
    // With the reset command queued, exactly that job waits.
    renderer->resetRenderer(true);
    EXPECT_TRUE(renderer->canQueueRendererJob());
    EXPECT_EQ(renderer->rendererFrameStatus(), 0);
}

TEST_F(PreviewRendererTest, FrameOfNoPixelsIsRefused)
{
    auto renderer = PreviewRenderer::createPreviewRenderer(
        nullptr, fenrik::test::builtFile(SHADEHOST));
    PreviewFrame frame;
    try {
        renderer->requestPreviewFrame(0, 10, {}, {}, {}, false, frame);
        FAIL() << "a frame of width 0";
    } catch (const std::runtime_error &e) {
        EXPECT_STREQ(e.what(), stocksim::renderer_text::kInvalidFrameDimensions);
    }
    EXPECT_THROW(renderer->postPreviewDelta(nullptr, {}), std::runtime_error);
}

TEST_F(PreviewRendererTest, AFailureIsKeptAndThrownToEveryLaterCaller)
{
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    auto renderer =
        PreviewRenderer::createPreviewRenderer(cancel, fenrik::test::builtFile(SHADEHOST));
    // The caller gives up: the next exchange with the worker ends with it.
    cancel->store(true);
    renderer->postPreviewMap(block(), {0, 0, 0}, 1);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(fenrik::test::guardMs(30000));
    while (!renderer->hasRendererError() && std::chrono::steady_clock::now() < until)
        QThread::msleep(2);
    ASSERT_TRUE(renderer->hasRendererError());
    std::string stored;
    try {
        renderer->throwIfRendererFailed();
    } catch (const std::runtime_error &e) {
        stored = e.what();
    }
    EXPECT_FALSE(stored.empty());
    try {
        renderer->postPreviewMap(block(), {0, 0, 0}, 2);
        FAIL() << "a failed renderer takes no more jobs";
    } catch (const std::runtime_error &e) {
        EXPECT_EQ(e.what(), stored);
    }
    // Nothing queued: the failed renderer reports no work.
    EXPECT_TRUE(renderer->canQueueRendererJob());
    PreviewFrame frame;
    EXPECT_THROW(renderer->requestPreviewFrame(8, 8, {}, {}, {}, false, frame), std::runtime_error);
}

TEST_F(PreviewRendererTest, WorkerThatCannotStartFailsTheCreation)
{
    EXPECT_THROW(PreviewRenderer::createPreviewRenderer(
                     nullptr, folder.filePath(QStringLiteral("no-such-worker"))),
                 std::runtime_error);
}

gcode::CncRunMove boardMove(const char *command, float x, float y, float z)
{
    gcode::CncRunMove m;
    m.move.command = gcode::motionOfWord(command).value();
    m.move.position = {x, y, z};
    m.run.toolNumber = 1;
    m.run.toolpathNumber = 1;
    return m;
}

// A 10 x 10 x 5 mm board whose 1 mm end mill cuts through the copper along y = 5.
gcode::CNC boardProgram()
{
    gcode::CNC cnc;
    cnc.hasStock = true;
    cnc.stockBox.extend(0, 0, 0);
    cnc.stockBox.extend(10, 10, 5);
    gcode::CncTool tool;
    tool.number = 1;
    tool.type = "flat end";
    tool.diameter = 1;
    tool.fluteLength = 5;
    tool.buildToolProfile();
    cnc.tools.push_back(tool);
    cnc.appendMoves({boardMove("G0", 2, 5, 6), boardMove("G1", 2, 5, 4.8f),
                     boardMove("G1", 8, 5, 4.8f), boardMove("G0", 8, 5, 6)});
    return cnc;
}

TEST_F(PreviewRendererTest, PcbProgramsHandEachFrameTheSurfaceOfItsMoves)
{
    auto renderer = PreviewRenderer::createPreviewRenderer(
        nullptr, fenrik::test::builtFile(SHADEHOST));
    const gcode::CNC cnc = boardProgram();
    renderer->setPcbSurfaceProgram(&cnc, 0, 1024);
    renderer->postPreviewMap(block(), {0, 0, 0}, 3);
    PreviewFrame frame;
    ASSERT_TRUE(waitForFrame(*renderer, frame));
    ASSERT_TRUE(frame.pcbSurface);
    const stocksim::PcbSurfaceSnapshot &cut = *frame.pcbSurface;
    EXPECT_EQ(cut.appliedMoves, 3);
    const auto cellAt = [](const stocksim::PcbSurfaceSnapshot &s, float x, float y) {
        return s.at(std::int32_t(x / s.cellSize), std::int32_t(y / s.cellSize));
    };
    EXPECT_LT(cellAt(cut, 5, 5), 0.0f) << "inside the cut";
    EXPECT_FLOAT_EQ(cellAt(cut, 5, 8), 4 * cut.cellSize) << "untouched copper";

    // A delta back at move 1: the surface starts over and shows no cut; the frame before
    // keeps its own.
    auto delta = std::make_shared<stocksim::MillingPreviewDelta>();
    delta->countX = 10;
    delta->countY = 10;
    delta->runs = {{5, 0, 1, 0, 0}};
    delta->columns.resize(1);
    delta->columns[0].append(0, 5);
    delta->progress.processedMoves = 1;
    renderer->postPreviewDelta(delta, {0, 0, 0});
    PreviewFrame later;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(fenrik::test::guardMs(60000));
    while (renderer->rendererFrameStatus() != 1 && std::chrono::steady_clock::now() < until)
        ASSERT_TRUE(waitForFrame(*renderer, later));
    ASSERT_EQ(renderer->rendererFrameStatus(), 1);
    ASSERT_TRUE(later.pcbSurface);
    EXPECT_EQ(later.pcbSurface->appliedMoves, 1);
    EXPECT_FLOAT_EQ(cellAt(*later.pcbSurface, 5, 5), 4 * later.pcbSurface->cellSize);
    EXPECT_LT(cellAt(cut, 5, 5), 0.0f);

    // Without a PCB program frames carry no surface.
    renderer->setPcbSurfaceProgram(nullptr, 0, 1024);
    renderer->postPreviewMap(block(), {0, 0, 0}, 2);
    PreviewFrame plain;
    const auto until2 = std::chrono::steady_clock::now() + std::chrono::milliseconds(fenrik::test::guardMs(60000));
    while (renderer->rendererFrameStatus() != 2 && std::chrono::steady_clock::now() < until2)
        ASSERT_TRUE(waitForFrame(*renderer, plain));
    ASSERT_EQ(renderer->rendererFrameStatus(), 2);
    EXPECT_FALSE(plain.pcbSurface);
}

TEST_F(PreviewRendererTest, ABoardOfNoSizeOnlyLosesItsSurface)
{
    auto renderer = PreviewRenderer::createPreviewRenderer(
        nullptr, fenrik::test::builtFile(SHADEHOST));
    gcode::CNC flat = boardProgram();
    flat.stockBox = {};
    flat.stockBox.extend(0, 0, 0);
    flat.stockBox.extend(0, 10, 5);
    renderer->setPcbSurfaceProgram(&flat, 0, 1024);
    renderer->postPreviewMap(block(), {0, 0, 0}, 3);
    PreviewFrame frame;
    ASSERT_TRUE(waitForFrame(*renderer, frame));
    EXPECT_FALSE(frame.pcbSurface);
    EXPECT_FALSE(renderer->hasRendererError());
    EXPECT_EQ(renderer->rendererFrameStatus(), 3);
}

} // namespace
