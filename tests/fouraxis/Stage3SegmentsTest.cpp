/*
 * Drives planMiddleIntersections, which clips the cutting moves of a slice to the rest polygons
 * worth keeping, and the variant that also writes both sets to CSV. The tests start from Fixture,
 * one slice small enough to work out by hand, and then change the part they are about. Rest
 * polygons come from the residual map or, without one, from the finishing contour. The result
 * carries counts beside the segments, which lets a test tell a polygon dropped for its size from
 * one dropped for an unsafe pose.
 */
#include <fouraxis/middletool/MiddleRegionRecords.h>
#include <fouraxis/middletool/internal/Stage3Segments.h>

#include <platform/Job.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace stage3segmentstest {

namespace mt = fouraxis::middletool;
using fouraxis::radial::MotionKind;
using fouraxis::radial::PathKind;

mt::CuttingPose pose(std::int32_t layer, float x, float y, PathKind kind, std::int32_t ring = 0,
                     MotionKind motion = MotionKind::Cut)
{
    mt::CuttingPose p;
    p.layer = layer;
    p.path_kind = kind;
    p.motion = motion;
    p.radial_layer = ring;
    // The height matches the slice height in Fixture, so clipped segments are expected to end at z
    // = 2.5.
    p.cl = {x, y, 2.5f};
    p.dir = {1, 0, 0};
    return p;
}

// One slice (layer 4) whose rest comes from the residual map: a 2 x 1 mm rectangle at x 5..7
// and a speck of 0.049 mm^2. Ring 0 runs straight through both along y = 0.5.
struct Fixture
{
    mt::MiddleToolPlan plan;
    fouraxis::ResidualRegionSet residual;

    Fixture()
    {
        plan.layers = {4};
        mt::MiddleSlice slice;
        slice.index = 4;
        slice.height = 2.5f;
        plan.slices.push_back(slice);
        plan.separateBase = true;
        fouraxis::ResidualLayer layer;
        layer.valid = true;
        layer.layerIndex = 4;
        // The areas are 2 * 1 = 2 and 0.7 * 0.07 = 0.049. The order matters too: the rectangle is
        // polygon 0 in the CSV rows expected further down.
        layer.restRegions = {{{5, 0}, {7, 0}, {7, 1}, {5, 1}},
                             {{9, 0.3}, {9.7, 0.3}, {9.7, 0.37}, {9, 0.37}}};
        // The map is keyed by layer number, which has to agree with the layer of the slice and of
        // the poses.
        residual[4] = layer;
        // Poses are 1 mm apart starting at x = 0, so a pose's index equals its x. Tests that name
        // a pose by index rely on this.
        for (int i = 0; i <= 12; ++i)
            plan.offsetPoses.push_back(pose(4, float(i), 0.5f, PathKind::Roughing));
        // A finishing run along y = 0.2 through the rectangle.
        for (int i = 4; i <= 8; ++i)
            plan.finishingPoses.push_back(pose(4, float(i), 0.2f, PathKind::Finishing));
    }
};

TEST(Stage3Segments, RingMovesClippedToTheKeptRest)
{
    Fixture f;
    const mt::Stage3Result r = mt::planMiddleIntersections(f.plan, &f.residual);
    EXPECT_EQ(r.restPolygonCounts, std::vector<std::uint64_t>{2});
    EXPECT_EQ(r.keptPolygonCounts, std::vector<std::uint64_t>{1}); // the speck is dropped
    // Finishing contour (level 0) first: 4-5 touches x = 5 only; 5-6, 6-7 inside.
    ASSERT_EQ(r.segments.size(), 4u);
    EXPECT_EQ(r.segments[0].offset_level, 0);
    EXPECT_EQ(r.segments[0].x0, 5);
    EXPECT_EQ(r.segments[1].x1, 7);
    // Ring 0 is reported as level 1, because level 0 belongs to the finishing contour.
    EXPECT_EQ(r.segments[2].offset_level, 1);
    EXPECT_NEAR(r.segments[2].y0, 0.5, 1e-12);
    // Ids run on across contours: the finishing pieces took 0 and 1, so the first ring piece is 2
    // and not 0 again.
    EXPECT_EQ(r.segments[2].segment_id, 2u);
    EXPECT_EQ(r.segments[3].z1, 2.5);
    EXPECT_EQ(r.segments[3].dir1, (std::array<double, 3>{1, 0, 0}));
    EXPECT_EQ(r.segmentCounts, std::vector<std::uint64_t>{4});
    EXPECT_EQ(r.droppedPolygonCount, 0u);
}

TEST(Stage3Segments, AreaThresholdIsTheSinglePrecisionTwentieth)
{
    Fixture f;
    // Both strips are 1 mm high, so their widths are their areas: 0.0501 lies just above a
    // twentieth and stays, 0.049 lies below and goes.
    f.residual[4].restRegions = {{{5, 0}, {5.0501, 0}, {5.0501, 1}, {5, 1}},
                                 {{8, 0}, {8.049, 0}, {8.049, 1}, {8, 1}}};
    const mt::Stage3Result r = mt::planMiddleIntersections(f.plan, &f.residual);
    EXPECT_EQ(r.keptPolygonCounts, std::vector<std::uint64_t>{1});
}

TEST(Stage3Segments, UnsafeRingPoseDropsItsPolygonWhole)
{
    Fixture f;
    mt::OffsetSafetyRecord unsafe;
    unsafe.index = 6; // the ring pose at x = 6
    // Levels are counted as in the segments, so 1 means ring 0; with level 0 the index would refer
    // to the finishing poses instead.
    unsafe.offsetLevel = 1;
    f.plan.safetyRecords.push_back(unsafe);
    const mt::Stage3Result r = mt::planMiddleIntersections(f.plan, &f.residual);
    EXPECT_EQ(r.droppedPolygonCount, 1u);
    EXPECT_TRUE(r.segments.empty()); // the finishing contour's pieces in it go too
    // These are the four pieces the unchanged fixture yields, two from the finishing contour and
    // two from the ring.
    EXPECT_EQ(r.skippedPieceCount, 4u);
}

TEST(Stage3Segments, WithoutResidualTheFinishingLoopsGiveTheRest)
{
    Fixture f;
    // A closed finishing loop with an undercut notch: its hidden part is the rest.
    f.plan.finishingPoses.clear();
    // The last point repeats the first to close the loop. The notch is 6 mm wide at its mouth (x =
    // 10, y -3 to 3) but 10 mm at its floor (x = 2, y -5 to 5).
    const std::vector<std::array<float, 2>> loop{
        {10, -10}, {10, -3}, {2, -5}, {2, 5}, {10, 3}, {10, 10}, {-10, 10}, {-10, -10}, {10, -10}};
    for (const auto &q : loop)
        f.plan.finishingPoses.push_back(pose(4, q[0], q[1], PathKind::Finishing));
    const mt::Stage3Result r = mt::planMiddleIntersections(f.plan, nullptr);
    ASSERT_GE(r.keptPolygonCounts[0], 1u);
    ASSERT_FALSE(r.segments.empty());
    for (const auto &s : r.segments)
        EXPECT_GT(s.x0, 2 - 1e-6); // on the ring y = 0.5, the rest lies from x = 2 outwards

    // The residual map wins where it holds the layer.
    const mt::Stage3Result held = mt::planMiddleIntersections(f.plan, &f.residual);
    // Two polygons are the rectangle and the speck of the map, although the notched loop is still
    // in the plan.
    EXPECT_EQ(held.restPolygonCounts, std::vector<std::uint64_t>{2});
}

std::string readAll(const QString &path)
{
    std::ifstream in(path.toStdString());
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(Stage3Segments, CsvRowsHoldTheValuesKeptInMemory)
{
    Fixture f;
    QTemporaryDir dir;
    const QString rest = dir.filePath("rest.csv");
    const QString inter = dir.filePath("inter.csv");
    const mt::Stage3Result r = mt::writeMiddleIntersectionsCsv(f.plan, rest.toStdString(),
                                                               inter.toStdString(), &f.residual);
    std::istringstream lines(readAll(inter));
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, mt::kMiddleIntersectionsCsvHeader);
    std::size_t k = 0;
    while (std::getline(lines, line)) {
        // Stops at a surplus row before it indexes past the segments; the comparison after the
        // loop catches missing rows.
        ASSERT_LT(k, r.segments.size());
        // Searching backwards from position 0 can match only at the start of the line, so this
        // tests for a prefix.
        EXPECT_EQ(line.rfind("layer,", 0), 0u);
        const auto fields = mt::splitCsvFields(line);
        ASSERT_EQ(fields.size(), 17u);
        const mt::Stage3Segment &s = r.segments[k++];
        EXPECT_EQ(mt::csvInt32(fields[1]), s.slice_layer);
        EXPECT_EQ(mt::csvUint64(fields[4]), s.segment_id);
        // Compared for equality, not nearness: the text has to read back as the same double.
        EXPECT_EQ(mt::csvDouble(fields[5]), s.x0);
        EXPECT_EQ(mt::csvDouble(fields[10]), s.z1);
        EXPECT_EQ(mt::csvDouble(fields[16]), s.dir1[2]);
    }
    EXPECT_EQ(k, r.segments.size());
    const std::string restText = readAll(rest);
    EXPECT_EQ(restText.rfind(std::string(mt::kRestContoursCsvHeader) +
                                 "\nlayer,4,2.500000,0,2.000000,0,5.000000,0.000000,0\n",
                             0),
              0u);
    // The rectangle has vertices 0 to 3. Row 4 repeats vertex 0 to close the outline, and its last
    // field is 1 where the first row has 0.
    EXPECT_NE(restText.find("layer,4,2.500000,0,2.000000,4,5.000000,0.000000,1\n"),
              std::string::npos);
    EXPECT_EQ(QFileInfo(inter).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
}

TEST(Stage3Segments, FailedWriteKeepsTheOldFile)
{
    Fixture f;
    QTemporaryDir dir;
    const QString inter = dir.filePath("inter.csv");
    {
        // The inner block closes the file, so its bytes are on disk before the writer runs.
        QFile old(inter);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old\n");
    }
    try {
        // Only the rest path is unwritable, since its directory does not exist. The intersection
        // path is fine, so the old content survives only if a failure of one file also holds back
        // the other.
        mt::writeMiddleIntersectionsCsv(f.plan, dir.filePath("missing/rest.csv").toStdString(),
                                        inter.toStdString(), &f.residual);
        FAIL();
    } catch (const std::runtime_error &e) {
        EXPECT_STREQ(e.what(), "Unable to write filtered rest/intersection CSV");
    }
    EXPECT_EQ(readAll(inter), "old\n");
}

// Neighbouring ring poses pointing opposite ways would give no direction halfway.
TEST(Stage3Segments, OppositeNeighbourDirectionsGiveNoNan)
{
    Fixture f;
    f.plan.finishingPoses.clear();
    // The move from x = 3 to 7 enters the rest at x = 5, exactly halfway.
    f.plan.offsetPoses = {pose(4, 3, 0.5f, PathKind::Roughing),
                          pose(4, 7, 0.5f, PathKind::Roughing)};
    // Halfway, the blend is 0.5 * (1, 0, 0) + 0.5 * (-1, 0, 0) = 0, and scaling a zero vector to
    // unit length divides 0 by 0.
    f.plan.offsetPoses[1].dir = {-1, 0, 0};
    const mt::Stage3Result r = mt::planMiddleIntersections(f.plan, &f.residual);
    ASSERT_EQ(r.segments.size(), 1u);
    for (const double c : r.segments[0].dir0)
        EXPECT_FALSE(std::isnan(c));
    for (const double c : r.segments[0].dir1)
        EXPECT_FALSE(std::isnan(c));
    // At the halfway entry the start pose's direction is used; the end at x = 7 is a pose itself
    // and keeps its own.
    EXPECT_EQ(r.segments[0].dir0, (std::array<double, 3>{1, 0, 0}));
    EXPECT_EQ(r.segments[0].dir1, (std::array<double, 3>{-1, 0, 0}));
}

TEST(Stage3Segments, StopsWhenTheJobIsCancelled)
{
    Fixture f;
    InlineJobContext job;
    // The run without a cancel request shows that passing a job does not change the result.
    EXPECT_EQ(mt::planMiddleIntersections(f.plan, &f.residual, &job).segments.size(), 4u);
    job.cancelRequested = true;
    EXPECT_THROW(mt::planMiddleIntersections(f.plan, &f.residual, &job), JobCancelled);
}

} // namespace stage3segmentstest
