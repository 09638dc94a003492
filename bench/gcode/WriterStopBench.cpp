// How long a writer goes without asking its job's Stop inside one large toolpath: the longest
// stretch between two asks (and from the start to the first, the last to the end), in seconds,
// as "unheard_s", with the asks made as "asks". The milling writer's blocked walk, which has
// asked all along, runs in the same run as the reference.
#include "SegmentToolpaths.h"

#include <gcode/writer/GcodeWriter.h>
#include <platform/Job.h>
#include <toolpath/fitting/PathGenParams.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using benchpaths::kCut;
using Input = benchpaths::SegmentToolpath;

// Never stops; notes when it is asked, and when the arc fit looks for a Stop on its helpers.
class TimedAsks : public JobContext
{
public:
    bool cancelled() const override
    {
        note();
        return false;
    }
    bool stopRequested() const override
    {
        note();
        return false;
    }
    void progress(double, const QString & = QString()) override {}

    void begin()
    {
        m_last = m_begin = Clock::now();
        m_longest = 0.0;
        asks = 0;
    }
    // The longest stretch, counting the one after the last ask.
    double end()
    {
        note();
        --asks;
        return m_longest;
    }
    mutable std::size_t asks = 0;
    // When the longest stretch ended, from the start.
    mutable double longestAt = 0.0;

private:
    void note() const
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        const Clock::time_point now = Clock::now();
        const double gap = std::chrono::duration<double>(now - m_last).count();
        if (gap > m_longest) {
            m_longest = gap;
            longestAt = std::chrono::duration<double>(now - m_begin).count();
        }
        m_last = now;
        ++asks;
    }
    mutable std::mutex m_mutex;
    mutable Clock::time_point m_last;
    Clock::time_point m_begin;
    mutable double m_longest = 0.0;
};

// Four million segment pairs of rings in layers, joined by lifts: many chains.
const Input &rings()
{
    static const Input input = [] {
        Input in;
        benchpaths::appendRingLayers(in, 4000000);
        return in;
    }();
    return input;
}

// A million segment pairs of one spiral cut on one level, a millimetre a turn: a single chain.
const Input &spiral()
{
    static const Input input = [] {
        Input in;
        glm::vec3 prev(100.0f, 100.0f, -1.0f);
        for (int k = 1; k <= 1000000; ++k) {
            const double a = 0.01 * k;
            const float r = 1.0f + 0.0016f * static_cast<float>(k);
            const glm::vec3 p(100.0f + r * static_cast<float>(std::cos(a)),
                              100.0f + r * static_cast<float>(std::sin(a)), -1.0f);
            in.segment(prev, p, kCut);
            prev = p;
        }
        return in;
    }();
    return input;
}

// Four million points winding along X about the rotary axis.
const Input &rotary()
{
    static const Input input = [] {
        Input in;
        benchpaths::appendRotaryWinding(in, 4000000, 0.00025f);
        return in;
    }();
    return input;
}

// A 4000 x 4000 picture of dark discs on white: runs of every length on every line.
const std::vector<std::uint8_t> &picture()
{
    static const std::vector<std::uint8_t> pixels = [] {
        std::vector<std::uint8_t> p(std::size_t(4000) * 4000 * 4, 255);
        for (int y = 0; y < 4000; ++y)
            for (int x = 0; x < 4000; ++x) {
                const int dx = x % 37 - 18, dy = y % 41 - 20;
                if (dx * dx + dy * dy < 150 + (x / 37 + y / 41) % 200) {
                    std::uint8_t *px = &p[(std::size_t(y) * 4000 + x) * 4];
                    px[0] = px[1] = px[2] = std::uint8_t((x + y) % 200);
                }
            }
        return p;
    }();
    return pixels;
}

toolpath::PathGenParams params()
{
    toolpath::PathGenParams p;
    p.toolNumber = 1;
    p.toolName = "Flat";
    p.safeZ = 15.0f;
    p.startZ = 5.0f;
    p.feedRate = 800.0f;
    p.plungeFeedRate = 300.0f;
    p.spindleSpeed = 12000.0f;
    return p;
}

void measure(benchmark::State &state, const std::function<std::string(gcode::GcodeWriter &)> &write)
{
    TimedAsks asks;
    double longest = 0.0;
    std::size_t made = 0;
    for (auto _ : state) {
        gcode::GcodeWriter w;
        w.gridSize = {300.0f, 200.0f, 100.0f};
        w.job = &asks;
        asks.begin();
        const std::string text = write(w);
        const double stretch = asks.end();
        if (stretch > longest) {
            longest = stretch;
            state.counters["unheard_end_s"] = asks.longestAt;
        }
        made = asks.asks;
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["unheard_s"] = longest;
    state.counters["asks"] = double(made);
}

using Write = std::string (gcode::GcodeWriter::*)(const gcode::ToolpathGeometry &,
                                                  const toolpath::PathGenParams &, bool);

void pathWriter(benchmark::State &state, const Input &input, Write write)
{
    const gcode::ToolpathGeometry g(input);
    const toolpath::PathGenParams p = params();
    measure(state, [&](gcode::GcodeWriter &w) { return (w.*write)(g, p, true); });
}

void BM_Rings_Milling(benchmark::State &s) { pathWriter(s, rings(), &gcode::GcodeWriter::writeMillingPath); }
void BM_Rings_Arcs(benchmark::State &s) { pathWriter(s, rings(), &gcode::GcodeWriter::writeFullPathArcs); }
void BM_Spiral_Arcs(benchmark::State &s) { pathWriter(s, spiral(), &gcode::GcodeWriter::writeFullPathArcs); }
void BM_Rings_Modal(benchmark::State &s) { pathWriter(s, rings(), &gcode::GcodeWriter::writeModalPath); }
void BM_Rings_FourAxis(benchmark::State &s) { pathWriter(s, rings(), &gcode::GcodeWriter::writeIndexedRotaryPath); }
void BM_Rings_Knife(benchmark::State &s) { pathWriter(s, rings(), &gcode::GcodeWriter::writeTangentialKnifePath); }

void BM_Rotary(benchmark::State &state)
{
    const gcode::ToolpathGeometry g(rotary());
    const toolpath::PathGenParams p = params();
    measure(state, [&](gcode::GcodeWriter &w) { return w.writeRotaryPath(g, p); });
}

void BM_LaserRaster(benchmark::State &state)
{
    toolpath::PathGenParams p;
    p.toolType = -1;
    p.feedRate = 3000.0f;
    p.spindleSpeed = 800.0f;
    p.toolRadius = 0.05f; // the line interval
    p.cutMode = 3;
    toolpath::RasterImageView image;
    image.pixels = picture().data();
    image.width = 4000;
    image.height = 4000;
    image.bytesPerLine = 4000 * 4;
    image.bytesPerPixel = 4;
    const std::vector<glm::vec3> plane{{0.0f, 0.0f, 0.0f}, {0.0f, 200.0f, 0.0f},
                                       {200.0f, 200.0f, 0.0f}, {200.0f, 0.0f, 0.0f}};
    measure(state, [&](gcode::GcodeWriter &w) { return w.writeLaserRaster(plane, p, image); });
}

} // namespace

BENCHMARK(BM_Rings_Milling)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rings_Arcs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Spiral_Arcs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rings_Modal)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rings_FourAxis)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rings_Knife)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rotary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LaserRaster)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
