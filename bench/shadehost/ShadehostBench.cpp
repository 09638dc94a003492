// The preview worker as the program drives it: Render of a simulated 40 x 40 x 10 mm stock at
// 640 x 480 into the shared frame ring, and Cache maps of a cutting tool and a shank, on the
// OpenCL device the worker picks (pocl's CPU device on a machine without a GPU).
//
//   shadehost_bench [benchmark flags]
//
// Counters: ms_per_frame of the whole exchange, render_ms the worker's own time; maps_per_second
// of the Cache command over its angles.

#include "GeneratedPrograms.h"

#include <stocksim/DexelMillingSession.h>
#include <stocksim/worker_ipc/PreviewRequests.h>
#include <stocksim/worker_ipc/SharedFrames.h>
#include <stocksim/worker_ipc/WorkerConnection.h>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QMatrix4x4>
#include <QTemporaryDir>

#include <cstring>

namespace {

using namespace stocksim::worker_ipc;

// Starts the worker program found beside this executable and keeps the connection for the
// benchmark's lifetime, with a temporary folder for the worker's device file.
struct Worker
{
    Worker()
    {
        connection.program = QCoreApplication::applicationDirPath() + QStringLiteral("/") +
                             QStringLiteral(SHADEHOST);
        startPreviewWorker(connection, nullptr, nullptr);
    }
    QByteArray exchange(WorkerCommand command, const QByteArray &body)
    {
        return exchangeWorkerRequest(connection, qint32(command), body, 120000);
    }
    WorkerConnection connection;
    QTemporaryDir folder;
};

// Runs the milling simulation to its end and copies the resulting volume into a Map request,
// column by column.
MapRequest simulatedStock()
{
    stocksim::DexelMillingSession session;
    session.StartCNCFinalResult(stocksimtest::readProgram(stocksimtest::combinedProgram()), 0.1f,
                                256, 100000, false, {});
    // The volume is visited only after the simulation has finished, or the map could show a partly
    // milled stock.
    session.Wait();
    MapRequest request;
    // What the request needs is copied inside the callback, so it does not depend on the session,
    // which is destroyed on return.
    session.VisitSharedVolumeWithVersion(
        [&](const stocksim::CompressVolume &v, const stocksim::MillingProgress &, int) {
            request.map.width = qint64(v.countX);
            request.map.height = qint64(v.countY);
            request.map.cellSize = v.cellSize;
            request.map.minX = v.minX;
            request.map.minY = v.minY;
            request.map.maxX = v.maxX;
            request.map.maxY = v.maxY;
            request.map.columns.resize(v.columns.size());
            for (std::size_t i = 0; i < v.columns.size(); ++i) {
                request.map.columns[i].count = v.columns[i].segmentCount;
                // A segment is two floats, so a column with 3 segments copies 24 bytes. Only the
                // segments in use are copied, and z must have room for them.
                std::memcpy(request.map.columns[i].z, v.columns[i].segments.data(),
                            sizeof(float) * 2 * std::size_t(v.columns[i].segmentCount));
            }
        });
    return request;
}

// The order of the exchanges matters: the device is initialized, then the stock and the frame
// buffer are handed over, and only then can frames be rendered. All of this, the simulation
// included, stays outside the timed loop.
void Render640x480(benchmark::State &state)
{
    Worker worker;
    worker.exchange(WorkerCommand::Initialize,
                    encodeInitializeRequest(
                        worker.folder.filePath(QStringLiteral("opencl_device.ini"))));
    worker.exchange(WorkerCommand::Map, encodeMapRequest(simulatedStock()));
    const int width = 640;
    const int height = 480;
    // The capacity is counted in pixels, 640 x 480 = 307,200. The request below passes the same
    // figure with the ring's name, so both sides agree on the size.
    const auto ring = createSharedFrameBuffer(std::uint64_t(width) * height);
    worker.exchange(WorkerCommand::FrameBuffer,
                    encodeFrameBufferRequest({ring->name(), qint64(width) * height}));
    QMatrix4x4 view;
    view.lookAt(QVector3D(-5, -25, 55), QVector3D(20, 20, 0), QVector3D(0, 0, 1));
    QMatrix4x4 projection;
    projection.perspective(40.0f, float(width) / height, 1.0f, 500.0f);
    FrameMetadata p;
    p.generation = 1;
    p.width = width;
    p.height = height;
    // The sizes come from the destination fields, and constData() gives the 16 floats in
    // column-major order, so the worker receives the matrices in that layout.
    std::memcpy(p.view, view.constData(), sizeof(p.view));
    std::memcpy(p.projection, projection.constData(), sizeof(p.projection));
    // The view is applied first and the projection second; the inverse of that product takes a
    // point of the picture back into the scene.
    std::memcpy(p.inverseViewProjection, (projection * view).inverted().constData(),
                sizeof(p.inverseViewProjection));
    double renderUs = 0;
    std::uint64_t frames = 0;
    for (auto _ : state) {
        // Ids start at 1. On the third pass the frame is rendered as 3, and the ring is asked with
        // 2, the id of the pass before, and generation 1 as set above.
        p.renderId = ++frames;
        const RenderReply reply =
            decodeRenderReply(worker.exchange(WorkerCommand::Render, encodeRenderRequest(p)), {});
        renderUs += double(reply.renderMicroseconds);
        // Read it, as the program does, so the next frame finds a free slot.
        benchmark::DoNotOptimize(ring->acquireLatestFrame(1, frames - 1));
    }
    // The sum is in microseconds: 3 frames taking 45,000 in total give 15 ms each. The lower bound
    // of 1 avoids a division by zero when no frame ran.
    state.counters["render_ms"] = renderUs / 1000.0 / double(std::max<std::uint64_t>(frames, 1));
}

void CacheMaps(benchmark::State &state)
{
    Worker worker;
    CacheRequest r;
    r.toolNumber = 1;
    r.partName = state.range(0) ? QStringLiteral("shank") : QStringLiteral("cutting_tool");
    // The shank's outline starts at y 10, where the cutting tool's ends: x is 3 up to y 30, then 5
    // up to y 50.
    r.xs = state.range(0) ? std::vector<float>{3, 3, 5, 5} : std::vector<float>{0, 3, 3, 0};
    r.ys = state.range(0) ? std::vector<float>{10, 30, 30, 50} : std::vector<float>{0, 0, 10, 10};
    // 36 angles from 0 to 350 degrees; 360 is left out because it would repeat 0.
    for (int a = 0; a < 36; ++a)
        r.angles.push_back(float(a * 10));
    r.radialSegments = 48;
    r.cellSize = 0.1f;
    // Encoded once before the loop, so the timing covers the exchange and not the building of the
    // request.
    const QByteArray body = encodeCacheRequest(r);
    // Calls the exchange function directly, since Worker::exchange has no parameter for the
    // callback that receives the batches.
    for (auto _ : state)
        benchmark::DoNotOptimize(exchangeWorkerRequest(
            worker.connection, qint32(WorkerCommand::Cache), body, 120000,
            [](const QByteArray &batch) { benchmark::DoNotOptimize(batch.size()); }));
    // Each iteration counts as 36 maps, so 10 iterations in 2 s give 180 maps per second.
    state.counters["maps_per_second"] =
        benchmark::Counter(double(r.angles.size()), benchmark::Counter::kIsIterationInvariantRate);
}

} // namespace

// Real time is used because the work happens in the worker process, whose CPU time does not count
// towards this one's.
BENCHMARK(Render640x480)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(CacheMaps)->ArgNames({"shank"})->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // Has to exist before the benchmarks run: Worker asks it for the directory of the executable.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
