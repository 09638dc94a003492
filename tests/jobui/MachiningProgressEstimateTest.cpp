#include <jobui/MachiningProgressEstimate.h>

#include <gtest/gtest.h>

TEST(MachiningProgressEstimate, TimeTexts)
{
    const std::pair<float, const char *> durations[] = {
        {3725.9f, "1h02m05s"}, {65, "1m05s"}, {7, "7s"}, {-3, "0s"}, {3600, "1h00m00s"}};
    for (const auto &[seconds, text] : durations)
        EXPECT_EQ(formatDuration(seconds), QLatin1String(text)) << seconds;
    const std::pair<int, const char *> remaining[] = {{61, "2m"}, {3600, "1h00m"}, {0, "0"}, {-5, "0"}, {60, "1m"}, {3661, "1h02m"}};
    for (const auto &[seconds, text] : remaining)
        EXPECT_EQ(formatRemainingTime(seconds), QLatin1String(text)) << seconds;
}

TEST(MachiningProgressEstimate, RunsOfTheTimeline)
{
    MachiningProgressEstimate estimate;
    buildTimelineRuns(estimate, {5, 5, 7, 7, 7, 9});
    ASSERT_EQ(estimate.runs.size(), 3u);
    const LineTimeRun expected[] = {{5, 0, 1}, {7, 2, 4}, {9, 5, 5}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(estimate.runs[i].line, expected[i].line);
        EXPECT_EQ(estimate.runs[i].firstSecond, expected[i].firstSecond);
        EXPECT_EQ(estimate.runs[i].lastSecond, expected[i].lastSecond);
    }
    EXPECT_EQ(estimate.totalSeconds, 6);
    EXPECT_TRUE(estimate.isValid());
    buildTimelineRuns(estimate, {});
    EXPECT_FALSE(estimate.isValid());
    EXPECT_EQ(estimate.remainingSeconds(100), 0);
}

// Jumps to a newly reached line, advances by wall time at the override, and stays within the
// line being executed.
TEST(MachiningProgressEstimate, FollowsTheLineAndTheOverride)
{
    MachiningProgressEstimate estimate;
    std::vector<int> timeline(100, 10);
    std::fill(timeline.begin() + 40, timeline.end(), 20);
    buildTimelineRuns(estimate, timeline);
    estimate.update(1000, true, 10, 100);
    EXPECT_FLOAT_EQ(estimate.elapsedSeconds, 0) << "the first update only starts the clock";
    estimate.update(3000, true, 10, 50);
    EXPECT_FLOAT_EQ(estimate.elapsedSeconds, 1);
    EXPECT_EQ(estimate.remainingSeconds(50), 198);
    estimate.update(4000, true, 20, 100);
    EXPECT_FLOAT_EQ(estimate.elapsedSeconds, 41) << "jumped to line 20's first second, then 1 s";
    EXPECT_FLOAT_EQ(estimate.progressFraction(), 0.41f);
    // An override of 0 counts as 1 %.
    estimate.update(5000, true, 20, 0);
    EXPECT_NEAR(estimate.elapsedSeconds, 41.01, 1e-4);
    // Back to an earlier line: clamped to the end of its run.
    estimate.update(6000, true, 10, 100);
    EXPECT_FLOAT_EQ(estimate.elapsedSeconds, 39);
    // Paused: no time passes; far past the end the estimate stops at the last second.
    estimate.update(60000, false, 20, 100);
    EXPECT_FLOAT_EQ(estimate.elapsedSeconds, 39);
    estimate.update(600000, true, 20, 100);
    EXPECT_FLOAT_EQ(estimate.elapsedSeconds, 99);
    estimate.reset();
    estimate.update(700000, true, 20, 100);
    EXPECT_FLOAT_EQ(estimate.elapsedSeconds, 0);
}
