/*
 * Checks how contour segments, each with runs of free directions on a circle of 72 steps of 5
 * degrees, become a list of tool poses. The helpers build a round slice and a path over its first
 * contour, and buildSegmentPoses turns the two into poses whose directions stay in the segments'
 * runs. The steps around it, choosing directions, averaging and unwrapping angles and reversing a
 * path, are then checked on small inputs of their own.
 */
#include <fouraxis/research/internal/FreeDirections.h>
#include <fouraxis/radial/internal/RadialPoses.h>
#include <fouraxis/research/internal/SegmentPoses.h>

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

namespace segmentposestest {

using namespace fouraxis::radial;

constexpr double kPi = 3.14159265358979323846;

// Builds one run of count free steps from step first, wrapping from 71 to 0: runOf(70, 4) frees
// 70, 71, 0 and 1. The count must be at least 1, so that there is a run for front() to take.
DirectionRun runOf(int first, int count)
{
    std::array<bool, 72> f{};
    for (int k = 0; k < count; ++k)
        f[std::size_t((first + k) % 72)] = true;
    return directionRunsFromFlags(f).front();
}

// A circle of n atomic segments around the axis, normals outwards, each free within +-40
// degrees of its normal.
SliceLayer ring(int n)
{
    SliceLayer slice;
    slice.index = 5;
    std::vector<AtomicSegment> contour;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * kPi * (i + 0.5) / n;
        AtomicSegment s;
        s.normal = {float(std::cos(a)), float(std::sin(a)), 0};
        s.surfacePoint = {float(10 * std::cos(a)), float(10 * std::sin(a)), 0};
        s.centerPoint = {float(11 * std::cos(a)), float(11 * std::sin(a)), 0};
        // The step nearest the normal; with n = 4 the first normal stands at 45 degrees, step 9.
        // The remainder takes an angle that rounds to 72 back to step 0.
        const int k = int(std::lround(a / (5 * kPi / 180))) % 72;
        // Seventeen steps centred on k reach 8 steps, or 40 degrees, to each side. Adding 72 first
        // keeps the start from going negative: k = 1 starts at 65.
        s.freeDirections = {runOf((k + 72 - 8) % 72, 17)};
        contour.push_back(s);
    }
    slice.contours.push_back(contour);
    return slice;
}

// Takes the first count segments of contour 0 in order, keeping segments and runs parallel. A
// count below the contour's size makes a path over a part of it; a larger one would read past the
// end.
PathSegment wholeOf(const SliceLayer &slice, std::int32_t count)
{
    PathSegment p;
    p.slice = slice.index;
    for (std::int32_t i = 0; i < count; ++i) {
        p.segments.push_back(i);
        p.runs.push_back(slice.contours[0][std::size_t(i)].freeDirections[0]);
    }
    return p;
}

// Tells whether the step nearest the angle is set in the run. The mask is split into 64-bit words,
// so step 70 is bit 6 of word 1; an angle of 359 degrees rounds to 72 and folds to step 0.
bool inRun(const DirectionRun &run, float angle)
{
    const int k = int(std::lround(wrapAngle(angle) / kFiveDegrees)) % 72;
    return (run.mask[std::size_t(k / 64)] >> (k % 64)) & 1u;
}

TEST(SegmentPoses, WholeContourClosesOnItsFirstPose)
{
    const SliceLayer slice = ring(36);
    const PathSegment whole = wholeOf(slice, 36);
    PlannerParams params;
    const auto poses = buildSegmentPoses(slice, whole, false, params, true);
    ASSERT_EQ(poses.size(), 37u);
    EXPECT_EQ(poses.front().cl, poses.back().cl);
    // The closing pose stands at the same centre point, but its unwrapped angle has counted on
    // through a full turn.
    EXPECT_NEAR(poses.back().angle_unwrapped - poses.front().angle_unwrapped, 2 * kPi, 1e-3);
    for (std::size_t i = 0; i < 36; ++i) {
        const AtomicSegment &a = slice.contours[0][i];
        EXPECT_TRUE(inRun(a.freeDirections[0], poses[i].angle));
        // A positive dot product means that the tool direction leans outwards from the segment's
        // surface.
        EXPECT_GT(poses[i].dir[0] * a.normal[0] + poses[i].dir[1] * a.normal[1], 1e-4f);
        EXPECT_EQ(poses[i].path_kind, PathKind::Finishing);
        EXPECT_EQ(poses[i].layer, 5);
    }
    // Reversed: the contour in the opposite sense.
    const auto back = buildSegmentPoses(slice, whole, true, params, false);
    ASSERT_EQ(back.size(), 36u);
    // The reversed path starts at the last segment, 35; with the last argument false no closing
    // pose is added.
    EXPECT_EQ(back.front().cl, slice.contours[0][35].centerPoint);
}

TEST(SegmentPoses, PartOfAContourGetsOnePosePerSegment)
{
    const SliceLayer slice = ring(36);
    const PathSegment part = wholeOf(slice, 10);
    EXPECT_EQ(buildSegmentPoses(slice, part, false, PlannerParams{}, true).size(), 10u);
    EXPECT_EQ(buildSegmentPoses(slice, part, false, PlannerParams{}, false).size(), 10u);
}

TEST(SegmentPoses, EndsThatDisagreeAreRetraced)
{
    SliceLayer slice = ring(4);
    // Runs far apart at the two ends: the last shares nothing with the first.
    const PathSegment whole = wholeOf(slice, 4);
    // The normals at steps 9, 27, 45 and 63 free steps 1 to 17, 19 to 35, 37 to 53 and 55 to 71.
    // Instead of one closing pose the path goes back over itself, visiting segments 0, 1, 2, 3, 2,
    // 1, 0.
    const auto poses = buildSegmentPoses(slice, whole, false, PlannerParams{}, true);
    ASSERT_EQ(poses.size(), 7u);
    EXPECT_EQ(poses[6].cl, poses[0].cl);
    EXPECT_EQ(poses[4].cl, poses[2].cl);
}

TEST(SegmentPoses, NoOutwardFreeDirectionFails)
{
    SliceLayer slice = ring(6);
    PathSegment whole = wholeOf(slice, 6);
    // Free only pointing back into the part.
    const int k = int(std::lround(std::atan2(slice.contours[0][2].normal[1],
                                             slice.contours[0][2].normal[0]) /
                                  kFiveDegrees));
    // Adding 36 steps makes half a turn. Segment 2 has its normal at 150 degrees, step 30, so its
    // run becomes steps 64 to 68, centred on the opposite direction.
    whole.runs[2] = runOf((k + 36 + 72 - 2) % 72, 5);
    EXPECT_THROW(buildSegmentPoses(slice, whole, false, PlannerParams{}, false),
                 std::runtime_error);
}

TEST(SegmentDirections, ChainTurnsLittleAndSmoothingStaysInTheRuns)
{
    // Open chain: the least-turning path through overlapping runs.
    const std::vector<DirectionRun> runs = {runOf(0, 10), runOf(8, 10), runOf(16, 10)};
    const auto raw = chooseSegmentDirections(runs, 0);
    ASSERT_EQ(raw.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_TRUE(inRun(runs[i], raw[i])) << i;
    // Through the overlaps: from the first run's top (9) to the last run's bottom (16).
    EXPECT_NEAR(raw[2] - raw[0], 7.0f * kFiveDegrees, 1e-4f);
    const auto smooth = chooseSegmentDirections(runs, 50);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_TRUE(inRun(runs[i], smooth[i])) << i;
    // Two runs: the programme alone, no smoothing.
    EXPECT_EQ(chooseSegmentDirections({runOf(0, 3), runOf(2, 3)}, 50).size(), 2u);
}

TEST(SegmentDirections, MeanOfThreeAndUnwrap)
{
    // 6.2 lies just below a full turn, so the plain average of 2.1 would point the wrong way;
    // summing unit vectors gives about 0.006.
    EXPECT_NEAR(meanAngleOfThree(0.1f, 6.2f, 0.0f), wrapAngle(std::atan2(
                                                        std::sin(0.1f) + std::sin(6.2f),
                                                        std::cos(0.1f) + std::cos(6.2f) + 1.0f)),
                1e-6f);
    // The vectors at 0 and pi cancel, which leaves 2.0 to decide the mean.
    EXPECT_FLOAT_EQ(meanAngleOfThree(0.0f, 2.0f, float(kPi)), wrapAngle(std::atan2(
                                                                  std::sin(2.0f), std::cos(2.0f))));
    std::vector<ToolPose> poses(3);
    poses[0].angle = 6.0f;
    poses[1].angle = 0.2f;
    poses[2].angle = 0.4f;
    // The first pose takes the turn nearest the given angle: 4 pi is about 12.57, so 6.0 becomes
    // 12.28. Each later pose stays near the one before, which puts 0.2 at 12.77.
    unwrapPoseAngles(poses, float(4 * kPi));
    EXPECT_NEAR(poses[0].angle_unwrapped, 6.0 + 2 * kPi, 1e-4);
    EXPECT_NEAR(poses[2].angle_unwrapped, 0.4 + 4 * kPi, 1e-3);
}

TEST(SegmentDirections, ReversedPathKeepsEachMotionWithItsMove)
{
    std::vector<ToolPose> path(3);
    path[0].motion = MotionKind::Transfer;
    path[1].motion = MotionKind::Cut;
    path[2].motion = MotionKind::Retract;
    path[2].closing_link = 1;
    for (std::size_t i = 0; i < 3; ++i)
        path[i].cl = {float(i), 0, 0};
    // A motion describes the move that arrives at its pose. Backwards, the move between points 1
    // and 2 arrives at 1, so that pose takes Retract and closing_link from point 2, while the new
    // first pose takes the motion of the old first.
    const auto back = reversePosePath(path);
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[0].cl[0], 2.0f);
    EXPECT_EQ(back[0].motion, MotionKind::Transfer);
    EXPECT_EQ(back[1].motion, MotionKind::Retract);
    EXPECT_EQ(back[1].closing_link, 1);
    EXPECT_EQ(back[2].motion, MotionKind::Cut);
    EXPECT_TRUE(reversePosePath({}).empty());
}

} // namespace segmentposestest
