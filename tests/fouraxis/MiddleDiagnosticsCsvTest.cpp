/*
 * Checks the CSV writers for offset poses, safety records, bridge failures and three-slice rest
 * contours by writing into a temporary folder, reading the files back and comparing them with the
 * plan they came from. Small hand-built plans pin exact rows, column order and number format,
 * while one test plans a packaged part and matches its rows to poses by index. The pose, square
 * and stock helpers supply inputs whose results can be worked out by hand. The last test carries
 * one earlier file through a series of failures and replaces it only at the end.
 */
#include "MiddleToolPartFixtures.h"

#include <fouraxis/middletool/internal/MiddleDiagnosticsCsv.h>
#include <fouraxis/middletool/MiddleRegionRecords.h>
#include <fouraxis/middletool/internal/MiddleSliceSafety.h>

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace middlediagnosticstest {

namespace mt = fouraxis::middletool;
namespace rd = fouraxis::radial;
namespace fs = std::filesystem;

// Splits at newlines only: the file is opened in binary, so a carriage return would stay in the
// line and fail an exact comparison. The newline that ends the file adds no extra entry, so a file
// holding just its header gives one line. A path that cannot be opened gives an empty list, not an
// error.
std::vector<std::string> lines(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> out;
    std::string line;
    while (std::getline(in, line))
        out.push_back(line);
    return out;
}

// A missing file and an empty one both give an empty string, so it takes a comparison with known,
// non-empty text to show that a file survived.
std::string readAll(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class TempFolder
{
public:
    // The ASSERT macros return from the function and cannot be used in a constructor, so a folder
    // that could not be made is recorded as a failure and the test carries on.
    TempFolder() { EXPECT_TRUE(m_dir.isValid()); }
    // Builds a path and creates nothing, which lets a test name a file in a folder that does not
    // exist.
    fs::path file(const char *name) const
    {
        return fs::path(QDir(m_dir.path()).filePath(name).toStdString());
    }

private:
    // QTemporaryDir deletes the folder and its contents when it is destroyed, so the files last
    // only as long as this object.
    QTemporaryDir m_dir;
};

mt::CuttingPose pose(std::int32_t layer, std::int32_t ring, rd::MotionKind motion, float x)
{
    mt::CuttingPose p;
    p.layer = layer;
    p.radial_layer = ring;
    p.motion = motion;
    p.cl = {x, 0.5f, 2.0f};
    p.dir = {0.6f, -0.8f, 0.0f};
    // Both angles are in radians and one full turn apart: 5.355890 - 6.283185 = -0.927295. The
    // offset writer prints them in degrees, as 306.869873 and -53.130093.
    p.angle = 5.355890f;
    p.angle_unwrapped = -0.927295f;
    return p;
}

// The square [5, 7] x [-1, 1] at height 2: seen from the axis it hides the triangle between
// the axis and its near side, of area 5.
mt::MiddleSlice offAxisSquare(std::int32_t layer)
{
    mt::MiddleSlice s;
    s.index = layer;
    s.height = 2;
    const float corners[4][2] = {{5, -1}, {7, -1}, {7, 1}, {5, 1}};
    std::vector<rd::AtomicSegment> contour;
    // The modulo closes the contour: the edge for k = 3 runs from the last corner back to corner
    // 0.
    for (int k = 0; k < 4; ++k) {
        rd::AtomicSegment e;
        e.start = {corners[k][0], corners[k][1], 2};
        e.end = {corners[(k + 1) % 4][0], corners[(k + 1) % 4][1], 2};
        contour.push_back(e);
    }
    s.contours.push_back(contour);
    return s;
}

TEST(MiddleDiagnosticsCsv, OffsetPosesAboveTheBaseWithTheirLevelsAndAngles)
{
    mt::MiddleToolPlan plan;
    plan.layers = {4, 6};
    // The written level is the distance from the outermost ring of the layer: with ring 2
    // outermost on layer 4, ring 0 gets level 2 - 0 = 2 and ring 1 gets level 1. Ring 0 comes
    // before ring 2 here, so its level depends on a pose later in the list.
    plan.offsetPoses = {pose(4, 0, rd::MotionKind::Cut, 1), pose(4, 2, rd::MotionKind::Cut, 2),
                        pose(9, 0, rd::MotionKind::Cut, 3), // not a listed layer
                        pose(4, 1, rd::MotionKind::Retract, 4),
                        pose(6, 0, static_cast<rd::MotionKind>(3), 5)};
    TempFolder dir;
    // The index column is the pose's place in offsetPoses, not a row number, so poses left out
    // leave gaps: 0 is followed by 3.
    mt::writeMiddleOffsetCsv(plan, dir.file("offset.csv"));
    // Without a separate base the outermost ring of each layer (ring 2 of layer 4, ring 0 of
    // layer 6) is the base and left out.
    EXPECT_EQ(lines(dir.file("offset.csv")),
              (std::vector<std::string>{
                  "index,layer,offset_level,motion,cl_x,cl_y,cl_z,dir_x,dir_y,dir_z,angle_deg,"
                  "angle_unwrapped_deg",
                  "0,4,2,cut,1.000000,0.500000,2.000000,0.600000,-0.800000,0.000000,306.869873,"
                  "-53.130093",
                  "3,4,1,retract,4.000000,0.500000,2.000000,0.600000,-0.800000,0.000000,"
                  "306.869873,-53.130093"}));
    // With a separate base no ring is left out and the levels rise by one, so ring 2 of layer 4
    // now has level 1. Only the pose on the unlisted layer 9 is dropped, which leaves four rows
    // and the header.
    plan.separateBase = true;
    mt::writeMiddleOffsetCsv(plan, dir.file("offset.csv"));
    const auto all = lines(dir.file("offset.csv"));
    ASSERT_EQ(all.size(), 5u);
    EXPECT_EQ(all[2].rfind("1,4,1,cut,2.000000,", 0), 0u);
    EXPECT_EQ(all[4].rfind("4,6,1,transfer,5.000000,", 0), 0u);
}

TEST(MiddleDiagnosticsCsv, SafetyRecordsAndBridgeFailuresInRecordOrder)
{
    mt::MiddleToolPlan plan;
    TempFolder dir;
    mt::writeOffsetSafetyCsv(plan, dir.file("safety.csv"));
    mt::writeBridgeSafetyCsv(plan, dir.file("bridge.csv"));
    // Empty lists still produce a file, holding the header alone.
    EXPECT_EQ(lines(dir.file("safety.csv")).size(), 1u);
    EXPECT_EQ(lines(dir.file("bridge.csv")).size(), 1u);

    mt::OffsetSafetyRecord r;
    // The largest unsigned 64-bit value would be spoilt by a signed or floating-point conversion,
    // and the negative layer beside it needs a signed one.
    r.index = 18446744073709551615ull;
    r.layer = -3;
    r.offsetLevel = 2;
    r.cl = {1.25f, -2.5f, 3};
    r.dir = {0, 1, 0};
    r.minimumClearance = 0.1f;
    r.centreInsideSlice = true;
    plan.safetyRecords.push_back(r);
    mt::BridgeSafetyRecord b;
    // Fields not set here print as zeros, so the non-zero values show where each group lands:
    // bsDir in columns 17 to 19 and aeHit in columns 20 to 23 of the 27.
    b.gapIndex = 7;
    b.layer = 4;
    b.sampleIndex = 1;
    b.sampleCount = 3;
    b.cl = {1, 2, 3};
    b.bsDir = {0, 0, -1};
    b.aeHit = {0.5f, 0.25f, -0.125f, 8};
    plan.bridgeFailures.push_back(b);
    mt::writeOffsetSafetyCsv(plan, dir.file("safety.csv"));
    mt::writeBridgeSafetyCsv(plan, dir.file("bridge.csv"));
    EXPECT_EQ(lines(dir.file("safety.csv"))[1],
              "18446744073709551615,-3,2,1.250000,-2.500000,3.000000,0.000000,1.000000,0.000000,"
              "0.100000,1,0");
    const auto bridge = lines(dir.file("bridge.csv"));
    // Two lines, not three: the second write replaces the header-only file and does not append to
    // it.
    ASSERT_EQ(bridge.size(), 2u);
    EXPECT_EQ(mt::splitCsvFields(bridge[0]).size(), 27u);
    EXPECT_EQ(bridge[1],
              "7,4,1,3,1.000000,2.000000,3.000000,0.000000,0.000000,0.000000,0.000000,"
              "0.000000,0.000000,0.000000,0.000000,0.000000,0.000000,0.000000,-1.000000,"
              "0.500000,0.250000,-0.125000,8.000000,0.000000,0.000000,0.000000,0.000000");
}

// On the part: one line per unsafe pose the safety step recorded, each naming a pose of the
// offset list at its layer, and one per offset pose above the base.
TEST(MiddleDiagnosticsCsv, PartSafetyFilesMatchThePlan)
{
    const auto *source = middlepartfixtures::middlePlan(middlepartfixtures::kPart);
    ASSERT_TRUE(source) << "missing packaged part " << middlepartfixtures::kPart;
    // Gaps opened in the finishing contours to be bridged, the finishing poses checked too.
    rd::PlannerResult opened = *source;
    // Starting at 3 and stopping short of the end keeps k - 1 and k + 1 inside the list. Both
    // neighbours must share the layer, so each gap opens within a layer and not where one layer
    // gives way to the next.
    for (std::size_t k = 3; k + 3 < opened.poses.size(); k += 23)
        if (opened.poses[k].path_kind == rd::PathKind::Finishing &&
            opened.poses[k + 1].layer == opened.poses[k].layer &&
            opened.poses[k - 1].layer == opened.poses[k].layer)
            opened.poses[k].motion = rd::MotionKind::Retract;
    const mt::MiddleToolPlan plan = mt::planMiddleSliceSafety(opened, middlepartfixtures::kRadius,
                                                              middlepartfixtures::kReach, false);
    // Without at least one record the row checks below would pass with nothing compared.
    ASSERT_FALSE(plan.safetyRecords.empty());
    TempFolder dir;
    mt::writeOffsetSafetyCsv(plan, dir.file("safety.csv"));
    const auto safety = lines(dir.file("safety.csv"));
    ASSERT_EQ(safety.size(), plan.safetyRecords.size() + 1);
    for (std::size_t k = 1; k < safety.size(); ++k) {
        const auto f = mt::splitCsvFields(safety[k]);
        ASSERT_EQ(f.size(), 12u);
        const std::uint64_t index = mt::csvUint64(f[0]);
        // The index column points into one of two lists and the level column says which: 0 means
        // finishingPoses, any other level offsetPoses. An index past the end makes at() throw,
        // which fails the test.
        const mt::CuttingPose &p =
            mt::csvInt32(f[2]) == 0 ? plan.finishingPoses.at(index) : plan.offsetPoses.at(index);
        EXPECT_EQ(mt::csvInt32(f[1]), p.layer) << k;
        // Six printed decimals can be off by half of the last place, which is 5e-7.
        EXPECT_NEAR(mt::csvDouble(f[3]), p.cl[0], 5e-7) << k;
    }
    mt::writeBridgeSafetyCsv(plan, dir.file("bridge.csv"));
    const auto bridge = lines(dir.file("bridge.csv"));
    ASSERT_EQ(bridge.size(), plan.bridgeFailures.size() + 1);
    for (std::size_t k = 1; k < bridge.size(); ++k)
        EXPECT_EQ(mt::csvInt32(mt::splitCsvFields(bridge[k]).at(1)),
                  plan.bridgeFailures[k - 1].layer);

    // Without the separate base the outermost ring of each layer is the base and left out.
    std::map<std::int32_t, std::int32_t> outermost;
    // The emplace call inserts -1 only for a layer not seen before, so the first ring met wins
    // even if it is ring 0, and later poses compare with the running maximum.
    for (const mt::CuttingPose &p : plan.offsetPoses)
        outermost[p.layer] = std::max(outermost.emplace(p.layer, -1).first->second, p.radial_layer);
    std::vector<std::size_t> above;
    for (std::size_t k = 0; k < plan.offsetPoses.size(); ++k)
        if (plan.offsetPoses[k].radial_layer != outermost[plan.offsetPoses[k].layer])
            above.push_back(k);
    mt::writeMiddleOffsetCsv(plan, dir.file("offset.csv"));
    const auto offset = lines(dir.file("offset.csv"));
    ASSERT_EQ(offset.size(), above.size() + 1);
    // The strict comparison shows that some base poses existed and were left out.
    ASSERT_LT(above.size(), plan.offsetPoses.size());
    for (std::size_t k = 1; k < offset.size(); k += 97) {
        const auto f = mt::splitCsvFields(offset[k]);
        const mt::CuttingPose &p = plan.offsetPoses[above[k - 1]];
        EXPECT_EQ(mt::csvUint64(f[0]), above[k - 1]);
        EXPECT_EQ(mt::csvInt32(f[2]), outermost[p.layer] - p.radial_layer);
        // Looser than the position check because the angle is a float in radians, so its rounding
        // error grows when it is scaled to degrees.
        EXPECT_NEAR(mt::csvDouble(f[11]), p.angle_unwrapped * 180 / 3.14159265358979, 1e-3);
    }
}

// Puts the interval from 1 to 3 on a single ray, the third of the given level. Rays are stored
// level by level, so a level's rays start at level times angleCount. A negative level leaves every
// ray empty.
fouraxis::CylindricalDexelField stockWithMaterialAt(std::int32_t level)
{
    fouraxis::CylindricalDexelField f = fouraxis::createCylindricalDexelField(0, 4, 1, 2, 4);
    std::vector<fouraxis::DexelIntervals> rays(f.cells.size());
    if (level >= 0)
        rays[std::size_t(level) * std::size_t(f.angleCount) + 2] = {{1, 3}};
    fouraxis::assignDexelRays(f, rays);
    return f;
}

TEST(MiddleDiagnosticsCsv, RestContoursOfTheSlicesOnMaterial)
{
    mt::MiddleToolPlan plan;
    plan.layers = {3, 5};
    plan.slices = {offAxisSquare(3), offAxisSquare(5)};
    plan.finishingPoses = {pose(3, -1, rd::MotionKind::Retract, 9),
                           pose(3, -1, rd::MotionKind::Cut, 5),
                           pose(5, -1, rd::MotionKind::Cut, 5)};
    plan.finishingPoses[0].cl[2] = 4;    // not a cut: the level comes from the next pose
    plan.finishingPoses[1].cl[2] = 1.5f; // halfway between levels 1 and 2: the lower
    plan.finishingPoses[2].cl[2] = 3.2f;
    // Level 1, chosen for layer 3, has material and level 3, chosen for layer 5, has none, hence
    // the expected polygon counts of 1 and 0.
    const fouraxis::CylindricalDexelField stock = stockWithMaterialAt(1);
    TempFolder dir;
    const mt::ThreeSliceRestCounts counts =
        mt::writeThreeSliceRestContours(stock, plan, dir.file("rest.csv"));
    EXPECT_EQ(counts.dexelZIndices, (std::vector<std::int32_t>{1, 3}));
    EXPECT_EQ(counts.restPolygonCounts, (std::vector<std::uint64_t>{1, 0}));
    const auto rows = lines(dir.file("rest.csv"));
    // Header, three corners and the repeated first point make five lines; extra points along an
    // edge would be accepted.
    ASSERT_GE(rows.size(), 5u);
    EXPECT_EQ(rows[0], "slice_role,slice_layer,dexel_z_index,z_mm,contour_id,point_index,x_mm,y_mm,"
                       "is_closure");
    // The closed triangle between the axis and the square, by its area, with its first point
    // repeated last.
    double area = 0;
    std::vector<std::array<double, 2>> points;
    for (std::size_t k = 1; k < rows.size(); ++k) {
        const auto f = mt::splitCsvFields(rows[k]);
        ASSERT_EQ(f.size(), 9u);
        EXPECT_EQ(f[0] + f[1] + "," + f[2] + "," + f[3] + "," + f[4], "layer3,1,1.000000,0");
        EXPECT_EQ(mt::csvUint64(f[5]), k - 1);
        EXPECT_EQ(mt::csvInt32(f[8]), k + 1 == rows.size() ? 1 : 0);
        points.push_back({mt::csvDouble(f[6]), mt::csvDouble(f[7])});
    }
    EXPECT_EQ(points.front(), points.back());
    // Shoelace sum over consecutive points. For (0,0), (5,-1), (5,1) it gives 5 * 1 - 5 * (-1) =
    // 10, halved below to 5; the absolute value makes the winding direction irrelevant.
    for (std::size_t k = 0; k + 1 < points.size(); ++k)
        area += points[k][0] * points[k + 1][1] - points[k + 1][0] * points[k][1];
    EXPECT_NEAR(std::fabs(area) / 2, 5.0, 1e-5);

    // No material on any level: the indices are still chosen, nothing is written.
    const auto none =
        mt::writeThreeSliceRestContours(stockWithMaterialAt(-1), plan, dir.file("none.csv"));
    EXPECT_EQ(none.dexelZIndices, (std::vector<std::int32_t>{1, 3}));
    EXPECT_EQ(lines(dir.file("none.csv")).size(), 1u);
}

// A slice failure ends the export before anything is written, and a file that cannot be
// written names its path; an earlier file stays as it was either way.
TEST(MiddleDiagnosticsCsv, FailuresKeepTheEarlierFile)
{
    TempFolder dir;
    const fs::path rest = dir.file("rest.csv");
    {
        // The inner block closes the stream, so the text is on disk before any writer runs.
        std::ofstream old(rest);
        old << "old\n";
    }
    mt::MiddleToolPlan plan;
    plan.layers = {3};
    plan.finishingPoses = {pose(3, -1, rd::MotionKind::Retract, 5)};
    const auto stock = stockWithMaterialAt(1);
    // Each call checks the message and then the earlier file, even when the export was aimed at
    // another path. An exception of any other type escapes and fails the test.
    const auto fails = [&](const mt::MiddleToolPlan &p, const fs::path &path,
                           const std::string &message) {
        try {
            mt::writeThreeSliceRestContours(stock, p, path);
            ADD_FAILURE() << message << ": written";
        } catch (const std::runtime_error &e) {
            EXPECT_EQ(e.what(), message);
        }
        EXPECT_EQ(readAll(rest), "old\n");
    };
    fails(plan, rest, "Selected slice has no middle-tool cutting pose: 3");
    // Each step removes the cause of the failure before it, so the next check is reached: first a
    // cutting pose, then a slice for its layer, then only the path is at fault.
    plan.finishingPoses[0].motion = rd::MotionKind::Cut;
    plan.finishingPoses[0].cl[2] = 1;
    fails(plan, rest, "Selected slice geometry was not retained: 3");
    plan.slices = {offAxisSquare(3)};
    const fs::path blocked = dir.file("missing/rest.csv");
    fails(plan, blocked, "Unable to write three-slice rest contours: " + blocked.string());
    try {
        // The plan holds no bridge failures, yet the writer still has to open the file for its
        // header and so still fails.
        mt::writeBridgeSafetyCsv(plan, blocked);
        ADD_FAILURE();
    } catch (const std::runtime_error &e) {
        EXPECT_EQ(e.what(), "Unable to write bridge safety CSV: " + blocked.string());
    }
    // The same plan succeeds on a path that can be written, and its five lines replace the old
    // text.
    mt::writeThreeSliceRestContours(stock, plan, rest);
    EXPECT_EQ(lines(rest).size(), 5u);
    EXPECT_EQ(fs::status(rest).permissions() & (fs::perms::group_all | fs::perms::others_all),
              fs::perms::none);
}

} // namespace middlediagnosticstest
