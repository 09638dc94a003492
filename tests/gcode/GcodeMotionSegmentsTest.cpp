// The packed segment list must give back every segment as it was appended, by index and in a
// walk, against a plain list of the same segments: lines that jump, stand still or reach the
// largest line, feeds that change on every segment or never, rapids between cuts, and A turns that start late,
// come rarely, on every segment, or first rarely and then on every segment.

#include <gcode/reader/GcodeMotionSegments.h>
#include <gcode/reader/GcodeViewer.h>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

struct SegmentsCase
{
    const char *name;
    std::vector<GcodeMotionSegment> (*make)();
};

std::uint32_t nextRandom(std::uint32_t &state)
{
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

std::vector<GcodeMotionSegment> mixed()
{
    std::vector<GcodeMotionSegment> out;
    std::uint32_t state = 7;
    std::int32_t line = 1;
    const float feeds[] = {0.0f, 300.0f, 1500.0f, -0.0f};
    for (int i = 0; i < 5000; ++i) {
        const std::uint32_t r = nextRandom(state);
        // Mostly the next line; now and then a long comment block, or a line right at the
        // step that no longer fits.
        const std::int32_t step = r % 13 == 0   ? std::int32_t(r % 100000)
                                  : r % 17 == 0 ? 254 + std::int32_t(r % 3)
                                                : std::int32_t(r % 3);
        line += step;
        GcodeMotionSegment s;
        s.line = line;
        s.distance = float(r % 1000) / 7.0f;
        s.feed = r % 29 == 0 ? feeds[(r >> 8) % 4] : (out.empty() ? 600.0f : out.back().feed);
        s.rotaryDegrees = i > 3000 && r % 5 == 0 ? float(r % 360) / 3.0f : 0.0f;
        out.push_back(s);
    }
    return out;
}

std::vector<GcodeMotionSegment> firstLineFar()
{
    std::vector<GcodeMotionSegment> out;
    for (std::int32_t line : {100000, 100001, 100001, 100300, INT32_MAX - 1, INT32_MAX, INT32_MAX})
        out.push_back({line, 1.5f, 0.0f, 1000.0f});
    return out;
}

std::vector<GcodeMotionSegment> feedEverySegment()
{
    std::vector<GcodeMotionSegment> out;
    for (std::int32_t i = 0; i < 700; ++i)
        out.push_back({i + 1, float(i), i == 0 ? 2.0f : 0.0f, float(i % 2 ? 100 + i : 0)});
    return out;
}

// A mill-turn program indexes A now and then; a turning one turns on every line. Turns that
// start rare and then come on every segment change how the list keeps them on the way.
std::vector<GcodeMotionSegment> turns(int count, int rareUntil, int every)
{
    std::vector<GcodeMotionSegment> out;
    for (int i = 0; i < count; ++i) {
        const bool turning = i < rareUntil ? i % every == every - 1 : true;
        const float change = i == 5 ? -0.0f : turning ? 90.0f + float(i % 7) : 0.0f;
        out.push_back({i + 1, 1.0f, change, 500.0f});
    }
    return out;
}

std::vector<GcodeMotionSegment> rareTurns()
{
    return turns(3000, 3000, 37);
}

std::vector<GcodeMotionSegment> rareThenEveryTurn()
{
    return turns(3000, 1200, 11);
}

std::vector<GcodeMotionSegment> everyTurn()
{
    return turns(2000, 0, 1);
}

// Rapids between cuts, as a program retracts between passes: the first segment a rapid, line
// steps on both sides of the largest kept as a step, rapids and cuts of -0 feed, and cuts
// whose feed changes only across rapids.
std::vector<GcodeMotionSegment> rapidsBetweenCuts()
{
    std::vector<GcodeMotionSegment> out;
    std::int32_t line = 2;
    const std::int32_t steps[] = {1, 126, 127, 128, 0, 253, 254, 255, 256, 2};
    const float cuts[] = {800.0f, 800.0f, -0.0f, 1200.0f};
    for (int i = 0; i < 900; ++i) {
        line += steps[i % 10];
        const bool rapid = i % 3 == 0 || i % 7 == 0;
        out.push_back({line, float(i) / 4.0f, 0.0f, rapid ? 0.0f : cuts[(i / 11) % 4]});
    }
    return out;
}

std::vector<GcodeMotionSegment> oneSegment()
{
    return {{3, 0.25f, 0.0f, 0.0f}};
}

bool same(const GcodeMotionSegment &a, const GcodeMotionSegment &b)
{
    return a.line == b.line && std::memcmp(&a.distance, &b.distance, sizeof(float)) == 0 &&
           std::memcmp(&a.rotaryDegrees, &b.rotaryDegrees, sizeof(float)) == 0 &&
           std::memcmp(&a.feed, &b.feed, sizeof(float)) == 0;
}

class PackedSegments : public ::testing::TestWithParam<SegmentsCase>
{
};

TEST_P(PackedSegments, GiveBackEverySegmentAsAppended)
{
    const std::vector<GcodeMotionSegment> plain = GetParam().make();
    GcodeMotionSegments packed;
    for (const GcodeMotionSegment &s : plain)
        packed.push_back(s);
    ASSERT_EQ(packed.size(), plain.size());
    for (std::size_t i = 0; i < plain.size(); ++i)
        ASSERT_TRUE(same(packed[i], plain[i]))
            << "segment " << i << ": line " << packed[i].line << " (" << plain[i].line << "), feed "
            << packed[i].feed << " (" << plain[i].feed << "), A " << packed[i].rotaryDegrees << " ("
            << plain[i].rotaryDegrees << ")";
    std::size_t i = 0;
    for (const GcodeMotionSegment &s : packed) {
        ASSERT_LT(i, plain.size());
        ASSERT_TRUE(same(s, plain[i]))
            << "walk, segment " << i << ": line " << s.line << " (" << plain[i].line << ")";
        ++i;
    }
    EXPECT_EQ(i, plain.size());
    EXPECT_TRUE(same(packed.back(), plain.back()));
    packed.clear();
    EXPECT_TRUE(packed.empty());
    EXPECT_EQ(packed.begin(), packed.end());
}

INSTANTIATE_TEST_SUITE_P(GcodeMotionSegments, PackedSegments,
                         ::testing::Values(SegmentsCase{"Mixed", mixed},
                                           SegmentsCase{"FirstLineFar", firstLineFar},
                                           SegmentsCase{"FeedEverySegment", feedEverySegment},
                                           SegmentsCase{"OneSegment", oneSegment},
                                           SegmentsCase{"RapidsBetweenCuts", rapidsBetweenCuts},
                                           SegmentsCase{"RareTurns", rareTurns},
                                           SegmentsCase{"RareThenEveryTurn", rareThenEveryTurn},
                                           SegmentsCase{"EveryTurn", everyTurn}),
                         [](const auto &info) { return std::string(info.param.name); });

// The estimate and its timeline over the packed list, against the same sums over the segments
// of the program worked out by hand: rapids at the header's feed, cuts at theirs, a turn of A
// timed at the rotary speed where it takes longer than the move.
TEST(GcodeMotionSegments, ViewerTimesTheProgramFromThem)
{
    std::string text = ";@FNK|MAXFEEDRATE|value=6000\nT1\nG0 X60\n";
    double minutes = 60.0 / 6000.0;
    std::vector<std::int32_t> lines{3};
    std::int32_t line = 3;
    // 300 lines apart: each step is kept as the line itself.
    for (int k = 1; k <= 40; ++k) {
        for (int c = 0; c < 299; ++c, ++line)
            text += "(comment)\n";
        ++line;
        text += "G1 X" + std::to_string(60 + k) + " A" + std::to_string(k % 3 ? 0 : 90) + " F" +
                std::to_string(k % 2 ? 30 : 60) + "\n";
        const double feed = k % 2 ? 30 : 60;
        const double turn = (k % 3 == 0 || k % 3 == 1) && k > 1 ? 90.0 : 0.0;
        minutes += std::max(1.0 / feed, turn / 1800.0);
        lines.push_back(line);
    }
    GcodeViewer viewer;
    viewer.setTimelineEnabled(true);
    viewer.loadText(text);
    ASSERT_EQ(viewer.motionSegments().size(), lines.size());
    std::size_t i = 0;
    for (const GcodeMotionSegment &s : viewer.motionSegments())
        EXPECT_EQ(s.line, lines[i++]);
    EXPECT_NEAR(viewer.estimatedSeconds, minutes * 60.0, 1e-3);
    ASSERT_EQ(viewer.timeline().size(), std::size_t(std::ceil(minutes * 60.0 - 1e-9)));
    EXPECT_EQ(viewer.timeline().front(), 3);
    EXPECT_EQ(viewer.timeline().back(), lines.back());
}

// A small program's segment list, grown as its lines come or projected from its first eighth,
// holds room well past its segments: the load gives the room back, and the segments read back
// the same.
TEST(GcodeMotionSegments, SmallProgramKeepsNoRoomPastItsSegments)
{
    for (const int comments : {0, 900}) {
        SCOPED_TRACE(comments);
        std::string text = "T1\nG0 X0 Y0\n";
        for (int i = 1; i <= 140; ++i)
            text += "G1 X" + std::to_string(i % 37) + " Y" + std::to_string(i) + " F900\n";
        for (int i = 0; i < comments; ++i)
            text += "(nothing more moves here " + std::to_string(i) + ")\n";
        GcodeViewer viewer;
        viewer.loadText(text);
        const GcodeMotionSegments &segments = viewer.motionSegments();
        ASSERT_EQ(segments.size(), 140u);
        EXPECT_LE(segments.capacity(), segments.size() + segments.size() / 8);
        std::int32_t line = 3;
        for (const GcodeMotionSegment &s : segments) {
            EXPECT_EQ(s.line, line++);
            EXPECT_EQ(s.feed, 900.0f) << s.line;
        }
    }
}

} // namespace
