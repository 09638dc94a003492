#include <simulation/meshkernels/internal/NarrowDistKernel.h>
#include <simulation/meshkernels/NarrowGap.h>
#include <compute/opencl/ClRuntime.h>

#include "AnalysisFixtures.h"

#include <support/LogCapture.h>
#include <support/ScopedEnvironment.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using analysisfixtures::circle;
using analysisfixtures::rectangle;
using simulation::NarrowDistBackend;

// Every backend that can run here: the twin always, the device when one exists.
std::vector<NarrowDistBackend> backends()
{
    std::vector<NarrowDistBackend> list{NarrowDistBackend::Host, NarrowDistBackend::Automatic};
    if (simulation::openClAvailable())
        list.push_back(NarrowDistBackend::Device);
    return list;
}

struct RegionCase
{
    const char *name;
    Clip::PathsD contours;
    bool holesMode;
    float gap;
};

TEST(NarrowGap, RegionGapsOfSmallDrawings)
{
    const std::vector<RegionCase> cases = {
        // The long sides; adjacent sides meet at a corner and never count.
        {"rectangle 10 x 4", {rectangle(0, 0, 10, 4)}, false, 4.0f},
        // No holes: both roots are measured together, the gap between them is narrowest.
        {"two squares 3 apart, holes",
         {rectangle(0, 0, 10, 10), rectangle(13, 0, 10, 10)},
         true,
         3.0f},
        // Without holes mode each square is a region of its own: the wider answer wins.
        {"two squares 3 apart", {rectangle(0, 0, 10, 10), rectangle(13, 0, 6, 6)}, false, 10.0f},
        // A frame: the band between outer boundary and hole is 2 wide.
        {"frame", {rectangle(0, 0, 20, 20), rectangle(2, 2, 16, 16)}, false, 2.0f},
        // Sides 0.6 apart are closer than touching stretches may be: nothing counts.
        {"slot 0.6 wide", {rectangle(0, 0, 10, 0.6)}, false, -1.0f},
        // Only edges shorter than 2: no segment, no gap.
        {"fine circle", {circle(0, 0, 5, 64)}, false, -1.0f},
        {"no contours", {}, false, -1.0f},
        {"two-point contour", {{{0, 0}, {10, 0}}}, false, -1.0f},
    };
    for (const RegionCase &c : cases)
        for (const NarrowDistBackend backend : backends()) {
            SCOPED_TRACE(std::string(c.name) + " backend " +
                         std::to_string(static_cast<int>(backend)));
            EXPECT_NEAR(simulation::narrowestRegionGap(c.contours, c.holesMode, backend), c.gap,
                        1e-4f);
        }
}

TEST(NarrowGap, EachContourStartsAFreshGroup)
{
    // The first contour ends on a run of short edges (a nub reaching to x = 11.5); the second
    // starts with its long left side at x = 13. Sharing one group, that pair would never be
    // measured and the answer would be the 3 between the straight sides.
    const Clip::PathsD contours = {
        {{10, 7}, {10, 10}, {0, 10}, {0, 0}, {10, 0}, {10, 3}, {11, 4}, {11.5, 5}, {11, 6}},
        {{13, 10}, {13, 0}, {23, 0}, {23, 10}},
    };
    const simulation::NarrowGapSamples sampled = simulation::sampleContoursForGap(contours);
    ASSERT_FALSE(sampled.segments.empty());
    const std::int32_t secondFirst = sampled.segments[sampled.segments.size() - 4].line_index;
    for (const simulation::Point_LineIndex_CL &s : sampled.samples) {
        if (s.x > 10.5f && s.x < 12.0f) {
            EXPECT_NE(s.line_index, secondFirst) << "nub sample at " << s.x << ", " << s.y;
        }
    }
    for (const NarrowDistBackend backend : backends())
        EXPECT_NEAR(simulation::narrowGapOfContours(contours, backend), 1.5f, 1e-4f);
}

TEST(NarrowGap, SamplesOfALongEdgeAndItsSegmentShareAGroup)
{
    const simulation::NarrowGapSamples sampled =
        simulation::sampleContoursForGap({rectangle(0, 0, 10, 4)});
    ASSERT_EQ(sampled.segments.size(), 4u);
    // 10 / 0.05 samples on each long side, 4 / 0.05 on each short one; no end point twice.
    EXPECT_NEAR(static_cast<double>(sampled.samples.size()), 560.0, 2.0);
    for (std::size_t t = 0; t < sampled.segments.size(); ++t)
        EXPECT_EQ(sampled.segments[t].line_index, static_cast<std::int32_t>(t));
    const auto points = simulation::sampleSegmentPoints({0, 0, 0}, {1, 0, 0}, 0.25f);
    ASSERT_EQ(points.size(), 4u);
    EXPECT_FLOAT_EQ(points.back().x, 0.75f);
}

TEST(NarrowGap, TheTwinMarksSameGroupAndOutOfReachPairs)
{
    simulation::LineData_CL segment;
    segment.a = {0, 0, 0, 7};
    segment.b = {10, 0, 0, 7};
    segment.line_index = 7;
    const std::vector<simulation::Point_LineIndex_CL> samples = {
        {5, 3, 0, 1},   // above the middle: 9
        {-4, 3, 0, 1},  // beyond the start: 16 + 9
        {5, 3, 0, 7},   // its own group
        {5, 150, 0, 1}, // the box of +-100 misses the segment
        {5, 100, 0, 1}, // the box just reaches it: inclusive
    };
    std::vector<float> out(samples.size(), 42.0f);
    simulation::calcNarrowDistHost(samples.data(), static_cast<int>(samples.size()), &segment, 1,
                                   simulation::kNarrowDistExtent, out.data());
    EXPECT_EQ(out, (std::vector<float>{9.0f, 25.0f, -1.0f, -1.0f, 10000.0f}));
}

TEST(NarrowGap, APairWithAnUnmeasuredSampleNeverCounts)
{
    std::vector<simulation::LineData_CL> segments(2);
    segments[0].line_index = 0;
    segments[1].line_index = 1;
    simulation::GapTable table(segments);
    const float rowA[] = {4.0f, 25.0f};
    const float rowB[] = {-1.0f, 36.0f};
    const float rowC[] = {0.25f, 9.0f};
    table.addRow(5, rowA);
    table.addRow(5, rowB); // segment 0 against group 5 is now out
    table.addRow(6, rowC); // touching for segment 0; 9 for segment 1
    EXPECT_FLOAT_EQ(table.narrowestGap(), 3.0f);

    simulation::GapTable empty({});
    EXPECT_FLOAT_EQ(empty.narrowestGap(), 0.0f);
}

TEST(NarrowGap, WithOpenClSwitchedOffTheTwinAnswers)
{
    fenrik::test::ScopedEnvironment environment;
    environment.set(simulation::kOpenClSwitch, "off");
    EXPECT_NEAR(simulation::narrowestRegionGap({rectangle(0, 0, 10, 4)}, false), 4.0f, 1e-4f);
    EXPECT_THROW(
        simulation::narrowGapOfContours({rectangle(0, 0, 10, 4)}, NarrowDistBackend::Device),
        simulation::OpenClError);
}

struct SegmentCase
{
    const char *name;
    std::vector<simulation::GapSegment> segments;
    float gap;
};

TEST(NarrowGap, GapsBetweenExplicitSegments)
{
    using V = glm::vec3;
    const std::vector<SegmentCase> cases = {
        {"parallel, 2 apart", {{V(0, 0, 0), V(10, 0, 0)}, {V(0, 2, 0), V(10, 2, 0)}}, 2.0f},
        // Samples run along z too: the second stretch lies straight above the first.
        {"upright, 1 apart", {{V(0, 0, 0), V(0, 0, 4)}, {V(1, 0, 0), V(1, 0, 4)}}, 1.0f},
        {"crossing heights", {{V(0, 0, 0), V(10, 0, 0)}, {V(5, -5, 3), V(5, 5, 3)}}, 3.0f},
        // 0.09 squared is above the touching limit of explicit segments, 0.04 is not.
        {"0.3 apart", {{V(0, 0, 0), V(10, 0, 0)}, {V(0, 0.3f, 0), V(10, 0.3f, 0)}}, 0.3f},
        {"0.2 apart", {{V(0, 0, 0), V(10, 0, 0)}, {V(0, 0.2f, 0), V(10, 0.2f, 0)}}, 0.0f},
        // Only neighbours within 5 of a sample are searched.
        {"6 apart", {{V(0, 0, 0), V(10, 0, 0)}, {V(0, 6, 0), V(10, 6, 0)}}, 0.0f},
        // The narrowest of several pairs wins.
        {"three",
         {{V(0, 0, 0), V(10, 0, 0)}, {V(0, 2, 0), V(10, 2, 0)}, {V(0, 3.5f, 0), V(10, 3.5f, 0)}},
         1.5f},
        {"single segment", {{V(0, 0, 0), V(10, 0, 0)}}, 0.0f},
        {"none", {}, 0.0f},
    };
    for (const SegmentCase &c : cases) {
        SCOPED_TRACE(c.name);
        const float host = simulation::narrowGapOfSegments(c.segments, NarrowDistBackend::Host);
        EXPECT_NEAR(host, c.gap, 1e-4f);
        for (const NarrowDistBackend backend : backends()) {
            SCOPED_TRACE(static_cast<int>(backend));
            EXPECT_EQ(simulation::narrowGapOfSegments(c.segments, backend), host);
        }
    }
}

TEST(NarrowGap, SegmentsFallBackToTheTwinWithOpenClSwitchedOff)
{
    fenrik::test::ScopedEnvironment environment;
    environment.set(simulation::kOpenClSwitch, "off");
    const std::vector<simulation::GapSegment> segments = {
        {glm::vec3(0, 0, 0), glm::vec3(10, 0, 0)}, {glm::vec3(0, 2, 0), glm::vec3(10, 2, 0)}};
    EXPECT_NEAR(simulation::narrowGapOfSegments(segments), 2.0f, 1e-4f);
    EXPECT_THROW(simulation::narrowGapOfSegments(segments, NarrowDistBackend::Device),
                 simulation::OpenClError);
}

TEST(NarrowGapDevice, EqualsTheTwinOnSlicesOfARealModel)
{
    if (!simulation::openClAvailable())
        GTEST_SKIP() << "no OpenCL device";
    const std::vector<Clip::PathsD> drawings = analysisfixtures::realSliceDrawings();
    if (drawings.empty())
        GTEST_SKIP() << "no model from tests/data or /usr/share/opencascade/data/stl";
    for (const Clip::PathsD &drawing : drawings) {
        const simulation::NarrowGapSamples input = simulation::sampleContoursForGap(drawing);
        if (input.segments.empty())
            continue;
        // Whole rows compared: same operations, contraction off and division rounded
        // correctly, so the device must match the twin bit for bit.
        simulation::NarrowDistDevice device(input.segments, simulation::kNarrowDistExtent);
        const std::size_t nLines = input.segments.size();
        std::vector<simulation::Point_LineIndex_CL> staging(simulation::kNarrowDistBatch);
        std::vector<float> fromDevice(staging.size() * nLines);
        std::vector<float> fromHost(staging.size() * nLines);
        for (std::size_t first = 0; first < input.samples.size();
             first += simulation::kNarrowDistBatch) {
            std::fill(staging.begin(), staging.end(), simulation::Point_LineIndex_CL{});
            for (std::size_t k = 0; k < staging.size() && first + k < input.samples.size(); ++k)
                staging[k] = input.samples[first + k];
            device.run(staging.data(), fromDevice.data());
            simulation::calcNarrowDistHost(staging.data(), simulation::kNarrowDistBatch,
                                           input.segments.data(), static_cast<int>(nLines),
                                           simulation::kNarrowDistExtent, fromHost.data());
            ASSERT_EQ(
                0, std::memcmp(fromDevice.data(), fromHost.data(), fromHost.size() * sizeof(float)))
                << "batch at sample " << first;
        }
        EXPECT_EQ(simulation::narrowGapOfContours(drawing, NarrowDistBackend::Device),
                  simulation::narrowGapOfContours(drawing, NarrowDistBackend::Host));
    }
}

// Runs in a fresh process (see below): 0 when the device refuses rows larger than it allows
// and the routine answers with the twin after one log line.
int fallbackOnOversizedRows()
{
    if (!simulation::openClAvailable())
        return 7;
    const simulation::ClRuntime runtime;
    // One more segment than the device could hold 200 result rows of.
    const cl_ulong tooMany = runtime.maxAllocationBytes() / (simulation::kNarrowDistBatch * 4) + 1;
    if (tooMany > 2000000) {
        std::fprintf(stderr, "POCL_MEMORY_LIMIT was not honoured: %llu segments\n",
                     static_cast<unsigned long long>(tooMany));
        return 3;
    }
    simulation::NarrowGapSamples input;
    input.samples.push_back({0, 1, 0, 0});
    input.segments.resize(static_cast<std::size_t>(tooMany));
    for (simulation::LineData_CL &segment : input.segments) {
        segment.a = {0, 0, 0, 1};
        segment.b = {10, 0, 0, 1};
        segment.line_index = 1;
    }
    try {
        simulation::NarrowDistDevice device(input.segments, simulation::kNarrowDistExtent);
        std::fprintf(stderr, "the device took rows larger than it allows\n");
        return 4;
    } catch (const simulation::OpenClError &) {
    }
    fenrik::test::LogCapture log;
    simulation::GapTable table(input.segments);
    simulation::runNarrowDistBatches(input, simulation::kNarrowDistExtent,
                                     NarrowDistBackend::Automatic, table);
    if (log.messagesIn("fenrik.simulation").size() != 1) {
        std::fprintf(stderr, "%d log lines\n", int(log.messagesIn("fenrik.simulation").size()));
        return 5;
    }
    // The twin's answer: the sample lies 1 above every segment.
    return table.narrowestGap() == 1.0f ? 0 : 6;
}

TEST(NarrowGapDeviceDeathTest, RowsLargerThanTheDeviceAllowsFallBackWithOneLine)
{
    if (!simulation::openClAvailable())
        GTEST_SKIP() << "no OpenCL device";
    // pocl then offers 1 GiB in all, so its largest buffer is small enough for a segment list
    // the host can hold. It reads the limit when it starts, hence the fresh process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    fenrik::test::ScopedEnvironment environment;
    environment.set("POCL_MEMORY_LIMIT", "1");
    EXPECT_EXIT(std::exit(fallbackOnOversizedRows()), ::testing::ExitedWithCode(0), "");
}

} // namespace
