#include "MiddleToolPartFixtures.h"

#include <fouraxis/middletool/MiddleFileStages.h>
#include <fouraxis/middletool/MiddleRegionPartition.h>
#include <fouraxis/middletool/MiddleRegionsCsv.h>
#include <fouraxis/middletool/MiddleSliceSafety.h>
#include <fouraxis/middletool/Stage3Segments.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace middlefilestagestest {

namespace mt = fouraxis::middletool;
namespace fs = std::filesystem;

std::string readAll(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeText(const fs::path &path, const std::string &text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

bool ownerOnly(const fs::path &path)
{
    const auto p = fs::status(path).permissions();
    return (p & (fs::perms::group_all | fs::perms::others_all)) == fs::perms::none;
}

class TempFolder
{
public:
    TempFolder() { EXPECT_TRUE(m_dir.isValid()); }
    fs::path file(const char *name) const
    {
        return fs::path(QDir(m_dir.path()).filePath(name).toStdString());
    }

private:
    QTemporaryDir m_dir;
};

// The stage-3 safe plan of the part, computed once.
const mt::MiddleToolPlan *safePlan()
{
    static const auto plan = [] {
        const auto *source = middlepartfixtures::middlePlan(middlepartfixtures::kPart);
        return source ? std::make_unique<mt::MiddleToolPlan>(mt::planMiddleSliceSafety(
                            *source, middlepartfixtures::kRadius, middlepartfixtures::kReach, true))
                      : nullptr;
    }();
    return plan.get();
}

const std::string kIntersectionsHeader = std::string(mt::kMiddleIntersectionsCsvHeader) + "\n";
const std::string kSegmentRow = "layer,3,1,2,7,1.5,2.5,3.5,4.5,5.5,6.5,1,0,0,0,1,0\n";

// The part through stage 3 to a file, and stage 4 from that file: the regions file holds
// exactly what stage 4 makes in memory from the same segments.
TEST(MiddleFileStages, RegionsFromTheFileAreThoseOfTheStageInMemory)
{
    const mt::MiddleToolPlan *plan = safePlan();
    ASSERT_TRUE(plan) << "missing packaged part " << middlepartfixtures::kPart;
    TempFolder dir;
    const mt::Stage3Result stage3 =
        mt::writeMiddleIntersectionsCsv(*plan, dir.file("rest.csv"), dir.file("inter.csv"));
    ASSERT_GT(stage3.segments.size(), 50u) << "no rest met";

    const std::vector<mt::Stage3Segment> read = mt::readMiddleIntersectionsCsv(dir.file("inter.csv"));
    ASSERT_EQ(read.size(), stage3.segments.size());
    for (std::size_t k = 0; k < read.size(); ++k) {
        EXPECT_EQ(mt::middleIntersectionsCsvRow(read[k]),
                  mt::middleIntersectionsCsvRow(stage3.segments[k]))
            << k;
        ASSERT_EQ(read[k].x1, stage3.segments[k].x1) << k;
        ASSERT_EQ(read[k].dir0, stage3.segments[k].dir0) << k;
    }

    mt::MiddleRegionSettings settings;
    settings.adjacencyDistance = 1.5;
    const mt::MiddleRegionPlan fromFile =
        mt::runMiddleRegionsFromCsv(dir.file("inter.csv"), dir.file("regions.csv"), settings);
    const mt::MiddleRegionPlan inMemory = mt::planMiddleRegions(stage3.segments, settings);
    EXPECT_EQ(readAll(dir.file("regions.csv")), mt::middleRegionsCsvText(inMemory.rows));
    EXPECT_EQ(fromFile.passCount, inMemory.passCount);
    EXPECT_EQ(fromFile.spatialRegionCount, inMemory.spatialRegionCount);
    EXPECT_EQ(fromFile.machiningRegionCount, inMemory.machiningRegionCount);
    EXPECT_EQ(fromFile.crossLayerLinkCount, inMemory.crossLayerLinkCount);
    EXPECT_GT(inMemory.machiningRegionCount, 1u);
    EXPECT_TRUE(ownerOnly(dir.file("regions.csv")));
}

TEST(MiddleFileStages, IntersectionsReaderKeepsWhatItCanRead)
{
    // Only the header: no rows, no passes, a regions file with its header alone.
    TempFolder dir;
    writeText(dir.file("inter.csv"), kIntersectionsHeader);
    const mt::MiddleRegionPlan empty =
        mt::runMiddleRegionsFromCsv(dir.file("inter.csv"), dir.file("regions.csv"), {});
    EXPECT_TRUE(empty.rows.empty());
    EXPECT_EQ(empty.passCount, 0u);
    EXPECT_EQ(readAll(dir.file("regions.csv")), std::string(mt::kMiddleRegionsCsvHeader) + "\n");

    // Lines of 16 or 18 fields are skipped and those round them read; the role is not looked at
    // and the last newline may be missing.
    const std::string sixteen = "layer,3,1,2,8,1,2,3,4,5,6,1,0,0,0,1\n";
    const std::string eighteen = "layer,3,1,2,9,1,2,3,4,5,6,1,0,0,0,1,0,0\n";
    const auto segments = mt::parseMiddleIntersectionsCsv(
        kIntersectionsHeader + kSegmentRow + sixteen + eighteen + "\n" +
        "anything,4,0,0,12,0,0,0,1,0,0,0,1,0,0,1,0");
    ASSERT_EQ(segments.size(), 2u);
    EXPECT_EQ(segments[0].slice_layer, 3);
    EXPECT_EQ(segments[0].polygon_id, 1);
    EXPECT_EQ(segments[0].offset_level, 2);
    EXPECT_EQ(segments[0].segment_id, 7u);
    EXPECT_EQ(segments[0].z1, 6.5);
    EXPECT_EQ(segments[0].dir1, (std::array<double, 3>{0, 1, 0}));
    EXPECT_EQ(segments[1].slice_layer, 4);
    EXPECT_EQ(segments[1].segment_id, 12u);
}

struct Refusal
{
    const char *what;
    std::string text;
    const char *kind; // "runtime", "argument" or "range"
    std::string message;
};

// Every malformed file is refused with its reason, the line named where a row is at fault.
TEST(MiddleFileStages, MalformedIntersectionsAreRefused)
{
    const std::string h = kIntersectionsHeader;
    const std::string bad = "Invalid middle intersections header";
    const std::vector<Refusal> cases{
        {"empty file", "", "runtime", bad},
        {"blank after the header", std::string(mt::kMiddleIntersectionsCsvHeader) + " \n",
         "runtime", bad},
        {"carriage return", std::string(mt::kMiddleIntersectionsCsvHeader) + "\r\n" + kSegmentRow,
         "runtime", bad},
        {"columns swapped",
         "slice_layer,slice_role,polygon_id,offset_level,segment_id,x0_mm,y0_mm,z0_mm,x1_mm,"
         "y1_mm,z1_mm,dir0_x,dir0_y,dir0_z,dir1_x,dir1_y,dir1_z\n",
         "runtime", bad},
        {"a word for a layer", h + kSegmentRow + "layer,x,1,2,7,1,2,3,4,5,6,1,0,0,0,1,0\n",
         "argument", "CSV field is not a number: \"x\" (line 3)"},
        {"layer past int32", h + "layer,2147483648,1,2,7,1,2,3,4,5,6,1,0,0,0,1,0\n", "range",
         "CSV number out of range: \"2147483648\" (line 2)"},
        {"negative segment id", h + "layer,1,1,2,-7,1,2,3,4,5,6,1,0,0,0,1,0\n", "range",
         "CSV number out of range: \"-7\" (line 2)"},
        {"empty coordinate", h + kSegmentRow + kSegmentRow + "layer,1,1,2,7,,2,3,4,5,6,1,0,0,0,1,0\n",
         "argument", "CSV field is not a number: \"\" (line 4)"},
        {"nan", h + "layer,1,1,2,7,1,2,nan,4,5,6,1,0,0,0,1,0\n", "argument",
         "CSV number is not finite: \"nan\" (line 2)"},
        {"infinity", h + "layer,1,1,2,7,1,2,3,4,5,6,1,0,-inf,0,1,0\n", "argument",
         "CSV number is not finite: \"-inf\" (line 2)"},
        {"overflowing double", h + "layer,1,1,2,7,1,2,3,4,1e999,6,1,0,0,0,1,0\n", "range",
         "CSV number out of range: \"1e999\" (line 2)"},
    };
    for (const Refusal &c : cases) {
        try {
            mt::parseMiddleIntersectionsCsv(c.text);
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const std::invalid_argument &e) {
            EXPECT_STREQ(c.kind, "argument") << c.what;
            EXPECT_EQ(e.what(), c.message) << c.what;
        } catch (const std::out_of_range &e) {
            EXPECT_STREQ(c.kind, "range") << c.what;
            EXPECT_EQ(e.what(), c.message) << c.what;
        } catch (const std::runtime_error &e) {
            EXPECT_STREQ(c.kind, "runtime") << c.what;
            EXPECT_EQ(e.what(), c.message) << c.what;
        }
    }
}

// A failure before the regions are written leaves an earlier regions file as it was.
TEST(MiddleFileStages, FailedRegionStageKeepsTheOldRegionsFile)
{
    TempFolder dir;
    const fs::path regions = dir.file("regions.csv");
    writeText(regions, "old\n");
    const auto refuses = [&](const fs::path &inter, const mt::MiddleRegionSettings &settings,
                             const std::string &message) {
        try {
            mt::runMiddleRegionsFromCsv(inter, regions, settings);
            ADD_FAILURE() << message << ": accepted";
        } catch (const std::exception &e) {
            EXPECT_EQ(std::string(e.what()).rfind(message, 0), 0u) << e.what();
        }
        EXPECT_EQ(readAll(regions), "old\n");
    };
    refuses(dir.file("missing.csv"), {}, "Cannot read middle intersections");
    writeText(dir.file("inter.csv"), "slice_role\n");
    refuses(dir.file("inter.csv"), {}, "Invalid middle intersections header");
    // Settings the partition refuses.
    writeText(dir.file("inter.csv"), kIntersectionsHeader + kSegmentRow);
    mt::MiddleRegionSettings wide;
    wide.localOrientationTolerance = 200;
    refuses(dir.file("inter.csv"), wide, "");
    // A file past the limit is refused from its size, before a byte is read.
    {
        std::ofstream big(dir.file("big.csv"), std::ios::binary);
        big << kIntersectionsHeader;
    }
    fs::resize_file(dir.file("big.csv"), mt::kMostMiddleCsvBytes + 1);
    refuses(dir.file("big.csv"), {}, "Cannot read middle intersections: larger than 536870912");
    // A regions file that cannot be written: the folder is missing.
    EXPECT_THROW(mt::runMiddleRegionsFromCsv(dir.file("inter.csv"), dir.file("none/regions.csv"),
                                             {}),
                 std::runtime_error);
    EXPECT_FALSE(fs::exists(dir.file("none")));
}

} // namespace middlefilestagestest
