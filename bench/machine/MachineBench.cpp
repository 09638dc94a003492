// Frames per second through the machine link receiver: many frames in one
// read, the same frames one byte per read, and frames behind 1 MB of noise,
// each beside a memcpy of the same bytes as the floor.
//
// Counters: "frames" per second; bytes_per_second for the input.

#include <machine/MachineFrame.h>
#include <machine/internal/StateMachineManager.h>

#include <QByteArray>
#include <QLoggingCategory>
#include <QObject>

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

constexpr int kFrames = 10000;

// Frames of a kind with no route into the status model, so only the cutting is measured.
QByteArray frameStream()
{
    QByteArray stream;
    for (int i = 0; i < kFrames; ++i)
        stream += MachineFrame::build(MachinePacketType::LOAD_INFO,
                                      "<Run|MPos:12.500,3.250,-1.000|FS:1200,12000|L:" +
                                          QByteArray::number(i) + '>');
    return stream;
}

QByteArray noisyStream()
{
    // 1 MB without a header byte, then the frames.
    return QByteArray(1 << 20, 'n') + frameStream();
}

void run(benchmark::State &state, const QByteArray &stream, int chunk)
{
    QLoggingCategory::setFilterRules(QStringLiteral("fenrik.*=false"));
    std::vector<QByteArray> chunks;
    for (int pos = 0; pos < stream.size(); pos += chunk)
        chunks.push_back(stream.mid(pos, chunk));

    long long frames = 0;
    for (auto _ : state) {
        StateMachineManager receiver;
        int seen = 0;
        QObject::connect(&receiver, &StateMachineManager::loadInfoReceived, &receiver,
                         [&seen](const QByteArray &) { ++seen; });
        for (const QByteArray &c : chunks)
            receiver.feedData(c);
        if (seen != kFrames)
            state.SkipWithError("frames lost");
        frames += seen;
    }
    state.counters["frames"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
    state.SetBytesProcessed(state.iterations() * stream.size());
}

void copy(benchmark::State &state, const QByteArray &stream)
{
    std::vector<char> target(static_cast<std::size_t>(stream.size()));
    for (auto _ : state) {
        std::memcpy(target.data(), stream.constData(), target.size());
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.counters["frames"] =
        benchmark::Counter(double(state.iterations()) * kFrames, benchmark::Counter::kIsRate);
    state.SetBytesProcessed(state.iterations() * stream.size());
}

void BM_OneRead(benchmark::State &state)
{
    const QByteArray stream = frameStream();
    run(state, stream, stream.size());
}

void BM_ByteReads(benchmark::State &state)
{
    run(state, frameStream(), 1);
}

void BM_NoiseThenFrames(benchmark::State &state)
{
    const QByteArray stream = noisyStream();
    run(state, stream, 4096);
}

void BM_MemcpyFrames(benchmark::State &state)
{
    copy(state, frameStream());
}

void BM_MemcpyNoiseThenFrames(benchmark::State &state)
{
    copy(state, noisyStream());
}

} // namespace

BENCHMARK(BM_OneRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ByteReads)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NoiseThenFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemcpyFrames)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemcpyNoiseThenFrames)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
