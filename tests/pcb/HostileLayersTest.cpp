// Layers a hostile but valid file can describe: thousands of strokes stacked on one spot,
// polarity flipped thousands of times, a macro of hundreds of thousands of primitives flashed
// a thousand times. Each is read and built in a child process under a memory limit and is
// built, or refused with its reason, within bounds a user can wait for; and a stacked layer's
// build ends soon after its Stop.

#include "PcbTestSupport.h"

#include <pcb/PcbFabricationReader.h>
#include <pcb/PcbReadError.h>
#include <platform/Job.h>

#include <support/BoundedChild.h>
#include <support/CaseName.h>
#include <support/Wait.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <thread>

using pcbtest::gerber;

namespace {

// Memory as the limit a child runs under, processor time summed over its threads.
constexpr fenrik::test::ChildBounds kBounds{1024, 20.0};

std::string coord(double mm)
{
    return std::to_string(static_cast<long long>(std::llround(mm * 1e6)));
}

// Strokes of a 1 mm round aperture between random points of one 1 mm square.
std::string stackedStrokes(int count)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> at(0.0, 1.0);
    std::string body = "D10*";
    for (int k = 0; k < count; ++k)
        body += "X" + coord(at(rng)) + "Y" + coord(at(rng)) + "D02*X" + coord(at(rng)) + "Y" +
                coord(at(rng)) + "D01*";
    return gerber("%ADD10C,1*%", body);
}

// Pads of alternating polarity over a 10 mm square.
std::string polarityFlips(int count)
{
    std::mt19937 rng(8);
    std::uniform_real_distribution<double> at(0.0, 10.0);
    std::string body = "D10*";
    for (int k = 0; k < count; ++k)
        body += std::string(k % 2 ? "%LPC*%" : "%LPD*%") + "X" + coord(at(rng)) + "Y" +
                coord(at(rng)) + "D03*";
    return gerber("%ADD10C,1*%", body);
}

// A macro of small circles a micrometre apart, flashed on a grid.
std::string macroFlashes(int primitives, int flashes)
{
    std::string apertures = "%AMDOTS*";
    for (int k = 0; k < primitives; ++k)
        apertures += "1,1,0.05," + std::to_string(0.001 * (k % 1000)) + "," +
                     std::to_string(0.001 * (k / 1000)) + "*";
    apertures += "%%ADD10DOTS*%";
    std::string body = "D10*";
    for (int k = 0; k < flashes; ++k)
        body += "X" + coord(2.0 * (k % 40)) + "Y" + coord(2.0 * (k / 40)) + "D03*";
    return gerber(apertures, body);
}

// A negative image cut by two stacks of pads crossing each other, with a long stroke beside
// them: the stroke splits the image's box, and the pads, reaching its edges, split each half
// into a side, a sliver between the pads and another side.
std::string negativeStacks()
{
    std::string body = "D10*";
    for (int k = 0; k < 700; ++k)
        body += "X0Y0D03*";
    for (int k = 0; k < 300; ++k)
        body += "X1000000Y0D03*";
    body += "D11*X-50000000Y0D02*X50000000Y0D01*";
    return gerber("%IPNEG*%%ADD10C,3*%%ADD11C,0.2*%", body);
}

struct HostileCase
{
    const char *name;
    std::string (*text)();
    // Shapes the layer comes out as; 0 where the file is refused or its construct left out.
    std::size_t shapes;
    // A read note the layer carries, or none.
    const char *note;
};

// Built in this (child) process under the memory limit: exits 0 when the layer came out as
// the case says within the bounds, printing its figures either way.
void buildWithinBounds(const HostileCase &c)
{
    fenrik::test::boundChild(kBounds);
    std::size_t shapes = 0;
    std::string note;
    try {
        const PcbFabricationFile file = pcbtest::read(c.text());
        for (const std::string &unsupported : file.layer()->unsupportedConstructs)
            note += unsupported + "; ";
        GerberGeometryBuilder builder;
        shapes = buildLayerShapes(file, builder).size();
    } catch (const std::exception &e) {
        note += e.what();
    }
    const bool ok = shapes == c.shapes && (!c.note || note.find(c.note) != std::string::npos);
    fenrik::test::endChild(c.name, ok, std::to_string(shapes) + " shapes, notes: " + note,
                           kBounds);
}

class HostileLayer : public ::testing::TestWithParam<HostileCase>
{
};

TEST_P(HostileLayer, IsBuiltOrRefusedWithinBounds)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(buildWithinBounds(GetParam()), ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(
    Files, HostileLayer,
    ::testing::Values(
        // 7.5 GB after 69 s, before the stacked strokes were united ahead of the cells.
        HostileCase{"strokes_stacked_on_one_square_millimetre",
                    [] { return stackedStrokes(30000); }, 1, nullptr},
        // Over a gigabyte before the cells held only the runs they meet (each cell and row
        // had an entry for each of the 20,000 runs).
        HostileCase{"polarity_flipped_twenty_thousand_times", [] { return polarityFlips(20000); },
                    86, nullptr},
        // A macro of this many primitives is left out, and said so.
        HostileCase{"a_macro_of_two_hundred_thousand_primitives",
                    [] { return macroFlashes(200000, 1000); }, 0, "aperture macro of more than"},
        // One just inside the limit is drawn: its primitives were united in one run, which
        // took minutes at this size.
        HostileCase{"a_macro_of_twenty_thousand_primitives",
                    [] { return macroFlashes(20000, 1000); }, 1000, nullptr},
        // Minutes, before stacks cut out were united in batches as stacks added are.
        HostileCase{"a_negative_image_cut_by_stacked_pads", negativeStacks, 6, nullptr}),
    [](const auto &info) { return fenrik::test::caseName(info.param.name); });

// Stops the build once Stop is asked for from another thread.
class StopWhenAsked : public JobContext
{
public:
    bool cancelled() const override { return stop.load(); }
    void progress(double fraction, const QString & = QString()) override
    {
        reported.store(true);
        (void)fraction;
    }
    std::atomic<bool> stop{false};
    std::atomic<bool> reported{false};
};

TEST(HostileLayers, StackedStrokesStopSoonAfterStop)
{
    const PcbFabricationFile file = pcbtest::read(stackedStrokes(30000));
    GerberGeometryBuilder builder;
    StopWhenAsked context;
    std::atomic<bool> ended{false};
    std::chrono::steady_clock::time_point endedAt;
    bool stopped = false;
    std::thread build([&] {
        try {
            buildLayerShapes(file, builder, &context);
        } catch (const JobCancelled &) {
            stopped = true;
        }
        endedAt = std::chrono::steady_clock::now();
        ended.store(true);
    });
    // Into the merge (past the replay's tenth), then Stop.
    fenrik::test::waitUntil([&] { return context.reported.load() || ended.load(); }, 60000);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const auto askedAt = std::chrono::steady_clock::now();
    context.stop.store(true);
    build.join();
    if (!stopped)
        GTEST_SKIP() << "the build ended before its Stop";
    const auto latency =
        std::chrono::duration_cast<std::chrono::milliseconds>(endedAt - askedAt).count();
    std::printf("stopped %lld ms after Stop\n", static_cast<long long>(latency));
    EXPECT_LE(latency, fenrik::test::guardMs(1000));
}

} // namespace
