/*
 * Tests the middle-tool stages that read one file and write the next: intersections to regions,
 * regions to a connected path, and connected path to a G-code program. On a real part, each file
 * must equal the text built in memory from the same data, so passing through disk changes nothing.
 * Hand-written rows then show what each reader skips, accepts or refuses and with which message.
 * Failed stages must leave an earlier output file as it was. The costly part data is built once in
 * function-local statics that are null if the packaged part is absent, so the tests check the
 * pointer first.
 */
#include "MiddleToolPartFixtures.h"

#include <fouraxis/middletool/internal/ConnectMiddlePaths.h>
#include <fouraxis/workbench/MiddleFileStages.h>
#include <fouraxis/middletool/internal/MiddleFinishWriter.h>
#include <fouraxis/middletool/internal/MiddleRegionPartition.h>
#include <fouraxis/middletool/MiddleRegionsCsv.h>
#include <fouraxis/middletool/internal/MiddleSliceSafety.h>
#include <fouraxis/middletool/internal/Stage3Segments.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace middlefilestagestest {

namespace mt = fouraxis::middletool;
namespace fs = std::filesystem;

// Gives an empty string for a missing file as well as for an empty one.
std::string readAll(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Binary mode keeps newlines as given, which matters for the cases that place a carriage return on
// purpose. The stream closes on return, so a stage can read the file at once.
void writeText(const fs::path &path, const std::string &text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// True when neither group nor others hold any permission bit. A missing file gives false, because
// its permissions are reported as unknown, with all bits set.
bool ownerOnly(const fs::path &path)
{
    const auto p = fs::status(path).permissions();
    return (p & (fs::perms::group_all | fs::perms::others_all)) == fs::perms::none;
}

class TempFolder
{
public:
    // A failure to create the folder is only recorded, since ASSERT macros cannot return from a
    // constructor.
    TempFolder() { EXPECT_TRUE(m_dir.isValid()); }
    fs::path file(const char *name) const
    {
        return fs::path(QDir(m_dir.path()).filePath(name).toStdString());
    }

private:
    // The folder and its files are removed with this object.
    QTemporaryDir m_dir;
};

// The stage-3 safe plan of the part, computed once.
const mt::MiddleToolPlan *safePlan()
{
    // The static keeps ownership for the rest of the run, so callers may hold the pointer but must
    // not delete it. It stays null when the part could not be loaded.
    static const auto plan = [] {
        const auto *source = middlepartfixtures::middlePlan(middlepartfixtures::kPart);
        return source ? std::make_unique<mt::MiddleToolPlan>(mt::planMiddleSliceSafety(
                            *source, middlepartfixtures::kRadius, middlepartfixtures::kReach, true))
                      : nullptr;
    }();
    return plan.get();
}

// The library constant has no line end, so one is added; the refusal tests use the bare constant
// to place other characters there.
const std::string kIntersectionsHeader = std::string(mt::kMiddleIntersectionsCsvHeader) + "\n";
// A valid row of 17 fields: role, layer 3, polygon 1, level 2, segment 7, the two end points, then
// directions (1,0,0) and (0,1,0). The values differ enough to show if columns were mixed up.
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
    // Too few segments would leave the comparison below with little to compare.
    ASSERT_GT(stage3.segments.size(), 50u) << "no rest met";

    const std::vector<mt::Stage3Segment> read =
        mt::readMiddleIntersectionsCsv(dir.file("inter.csv"));
    ASSERT_EQ(read.size(), stage3.segments.size());
    for (std::size_t k = 0; k < read.size(); ++k) {
        // Equal row text would hide digits lost in printing, because both sides are printed the
        // same way. The exact comparisons of x1 and dir0 that follow show that the file carries
        // enough digits to restore the doubles.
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
    // Runs on the segments that never went through a file, with the same settings, so any
    // difference comes from the writing or the reading.
    const mt::MiddleRegionPlan inMemory = mt::planMiddleRegions(stage3.segments, settings);
    EXPECT_EQ(readAll(dir.file("regions.csv")), mt::middleRegionsCsvText(inMemory.rows));
    EXPECT_EQ(fromFile.passCount, inMemory.passCount);
    EXPECT_EQ(fromFile.spatialRegionCount, inMemory.spatialRegionCount);
    EXPECT_EQ(fromFile.machiningRegionCount, inMemory.machiningRegionCount);
    EXPECT_EQ(fromFile.crossLayerLinkCount, inMemory.crossLayerLinkCount);
    // With a single region the equal counts would say little about the partition.
    EXPECT_GT(inMemory.machiningRegionCount, 1u);
    EXPECT_TRUE(ownerOnly(dir.file("regions.csv")));
}

TEST(MiddleFileStages, IntersectionsReaderKeepsWhatItCanRead)
{
    // Only the header: no rows, no passes, a regions file with its header alone.
    TempFolder dir;
    writeText(dir.file("inter.csv"), kIntersectionsHeader);
    // A file with no rows is a valid input here, unlike in the connection stage, which refuses a
    // regions file without rows.
    const mt::MiddleRegionPlan empty =
        mt::runMiddleRegionsFromCsv(dir.file("inter.csv"), dir.file("regions.csv"), {});
    EXPECT_TRUE(empty.rows.empty());
    EXPECT_EQ(empty.passCount, 0u);
    EXPECT_EQ(readAll(dir.file("regions.csv")), std::string(mt::kMiddleRegionsCsvHeader) + "\n");

    // Lines of 16 or 18 fields are skipped and those round them read; the role is not looked at
    // and the last newline may be missing.
    const std::string sixteen = "layer,3,1,2,8,1,2,3,4,5,6,1,0,0,0,1\n";
    const std::string eighteen = "layer,3,1,2,9,1,2,3,4,5,6,1,0,0,0,1,0,0\n";
    // Of the five lines after the header, two have the required 17 fields; the short one, the long
    // one and the empty one are dropped without an error.
    const auto segments =
        mt::parseMiddleIntersectionsCsv(kIntersectionsHeader + kSegmentRow + sixteen + eighteen +
                                        "\n" + "anything,4,0,0,12,0,0,0,1,0,0,0,1,0,0,1,0");
    ASSERT_EQ(segments.size(), 2u);
    EXPECT_EQ(segments[0].slice_layer, 3);
    EXPECT_EQ(segments[0].polygon_id, 1);
    EXPECT_EQ(segments[0].offset_level, 2);
    EXPECT_EQ(segments[0].segment_id, 7u);
    EXPECT_EQ(segments[0].z1, 6.5);
    EXPECT_EQ(segments[0].dir1, (std::array<double, 3>{0, 1, 0}));
    // The first field of this row is the word "anything", which does not keep the row from being
    // read.
    EXPECT_EQ(segments[1].slice_layer, 4);
    EXPECT_EQ(segments[1].segment_id, 12u);
}

struct Refusal
{
    // Names the case in failure output and plays no part in the comparison.
    const char *what;
    std::string text;
    const char *kind; // "runtime", "argument" or "range"
    std::string message;
};

// Runs the reader on each text and checks both the exception type and the full message. The three
// types caught do not derive from one another, so the order of the handlers does not matter. Any
// other exception escapes and ends the test as failed, without trying the remaining cases.
template <typename Read> void expectRefusals(const std::vector<Refusal> &cases, Read read)
{
    for (const Refusal &c : cases) {
        try {
            read(c.text);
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

// Every malformed file is refused with its reason, the line named where a row is at fault.
TEST(MiddleFileStages, MalformedIntersectionsAreRefused)
{
    const std::string h = kIntersectionsHeader;
    const std::string bad = "Invalid middle intersections header";
    // Texts that are not numbers, and nan or inf, give an invalid argument. Numbers too large for
    // their type give out of range: 2147483648 is one past the int32 maximum, -7 does not fit an
    // unsigned id, and 1e999 exceeds a double. The header has to match exactly, so a trailing
    // blank or carriage return is enough to refuse the file.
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
        {"empty coordinate",
         h + kSegmentRow + kSegmentRow + "layer,1,1,2,7,,2,3,4,5,6,1,0,0,0,1,0\n", "argument",
         "CSV field is not a number: \"\" (line 4)"},
        {"nan", h + "layer,1,1,2,7,1,2,nan,4,5,6,1,0,0,0,1,0\n", "argument",
         "CSV number is not finite: \"nan\" (line 2)"},
        {"infinity", h + "layer,1,1,2,7,1,2,3,4,5,6,1,0,-inf,0,1,0\n", "argument",
         "CSV number is not finite: \"-inf\" (line 2)"},
        {"overflowing double", h + "layer,1,1,2,7,1,2,3,4,1e999,6,1,0,0,0,1,0\n", "range",
         "CSV number out of range: \"1e999\" (line 2)"},
    };
    expectRefusals(cases, [](const std::string &text) { mt::parseMiddleIntersectionsCsv(text); });
}

// A failure before the regions are written leaves an earlier regions file as it was.
TEST(MiddleFileStages, FailedRegionStageKeepsTheOldRegionsFile)
{
    TempFolder dir;
    const fs::path regions = dir.file("regions.csv");
    writeText(regions, "old\n");
    // Compares only the start of the message, so a caller may give the fixed part and leave out
    // what follows. The old regions file is read again after every refusal.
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
    // An empty prefix matches any message: this case checks that the stage throws and that the
    // file survives, not the wording.
    refuses(dir.file("inter.csv"), wide, "");
    // A file past the limit is refused from its size, before a byte is read.
    {
        // The block closes the stream first, so the header is in the file before it is enlarged.
        std::ofstream big(dir.file("big.csv"), std::ios::binary);
        big << kIntersectionsHeader;
    }
    // Enlarges the file to one byte past the limit of 536870912 without writing the data from
    // here. The header at its start is valid, so only the size can be the reason for the refusal.
    fs::resize_file(dir.file("big.csv"), mt::kMostMiddleCsvBytes + 1);
    refuses(dir.file("big.csv"), {}, "Cannot read middle intersections: larger than 536870912");
    // A regions file that cannot be written: the folder is missing.
    EXPECT_THROW(
        mt::runMiddleRegionsFromCsv(dir.file("inter.csv"), dir.file("none/regions.csv"), {}),
        std::runtime_error);
    // The stage does not create missing folders.
    EXPECT_FALSE(fs::exists(dir.file("none")));
}

// Rows of machining regions round the part in its planning frame, as the propeller's in the
// connection tests: in six sectors and three layers, two rings standing off the part's radial
// reach in their band and sector, each a pass of 15 segments, the tool axis outwards. Written
// to a regions file.
struct PartRegions
{
    // Kept together with the rows so that the file on disk lives as long as they do.
    TempFolder dir;
    std::vector<mt::MiddleRegionSegment> rows;
};

const PartRegions *partRegions()
{
    // Built on the first call and owned by the static until the program ends, so later tests share
    // the rows and the file. It is null when the part's mesh is not available.
    static const auto regions = []() -> std::unique_ptr<PartRegions> {
        const fouraxis::PlannerMesh *mesh =
            middlepartfixtures::planningMesh(middlepartfixtures::kPart);
        if (!mesh)
            return nullptr;
        constexpr double kPi = 3.14159265358979323846;
        double z0 = 1e300, z1 = -1e300;
        for (const auto &v : mesh->vertices) {
            z0 = std::min(z0, double(v[2]));
            z1 = std::max(z1, double(v[2]));
        }
        // Farthest the part extends along theta, looking at vertices within 3 mm of z and 25
        // degrees of theta; 0 when there are none.
        const auto reach = [&](double theta, double z) {
            double best = 0;
            for (const auto &v : mesh->vertices) {
                if (std::fabs(v[2] - z) > 3)
                    continue;
                const double a = std::atan2(double(v[1]), double(v[0]));
                // The remainder folds the difference into half a turn either way, so directions on
                // both sides of the 0 degree line are still seen as close.
                if (std::fabs(std::remainder(a - theta, 2 * kPi)) > 25 * kPi / 180)
                    continue;
                best = std::max(best, v[0] * std::cos(theta) + v[1] * std::sin(theta));
            }
            return best;
        };
        auto r = std::make_unique<PartRegions>();
        // Counts up once for each ring, which gives 6 * 3 * 2 = 36 passes numbered 0 to 35 and 540
        // rows in all.
        std::int32_t pass = 0;
        for (int sector = 0; sector < 6; ++sector)
            for (int layer = 0; layer < 3; ++layer) {
                const double z = z0 + (z1 - z0) * (0.25 + 0.25 * layer);
                for (int level = 1; level >= 0; --level) {
                    for (int k = 0; k < 15; ++k) {
                        const double a0 = (sector * 60 + 3 * k) * kPi / 180;
                        const double a1 = a0 + 3 * kPi / 180;
                        // Level 1 stands 1.5 mm off the reach and level 0 stands 1 mm off, and the
                        // loop writes the outer ring first.
                        const double r0 = reach(a0, z) + 1.0 + 0.5 * level;
                        const double r1 = reach(a1, z) + 1.0 + 0.5 * level;
                        mt::MiddleRegionSegment s;
                        s.spatial_region_id = sector;
                        s.machining_region_id = sector;
                        s.pass_id = pass;
                        s.slice_layer = layer;
                        s.offset_level = level;
                        // Restarts at 0 on every pass, so a row is identified by its pass and this
                        // number together.
                        s.source_segment = std::uint64_t(k);
                        s.x0_mm = r0 * std::cos(a0);
                        s.y0_mm = r0 * std::sin(a0);
                        s.x1_mm = r1 * std::cos(a1);
                        s.y1_mm = r1 * std::sin(a1);
                        s.z0_mm = s.z1_mm = z;
                        // A row has one direction for the whole segment, so it is taken halfway
                        // between the two ends: 1.5 degrees for a segment from 0 to 3. The z part
                        // is left as it was, which keeps the axis level.
                        s.dir_x = std::cos(0.5 * (a0 + a1));
                        s.dir_y = std::sin(0.5 * (a0 + a1));
                        r->rows.push_back(s);
                    }
                    ++pass;
                }
            }
        mt::writeMiddleRegionsCsv(r->dir.file("regions.csv"), r->rows);
        return r;
    }();
    return regions.get();
}

// The part's regions from a file through the connection and the program writer: the connected
// file and the program are those the stages make in memory.
TEST(MiddleFileStages, ConnectionAndProgramFromFilesAreThoseInMemory)
{
    const PartRegions *regions = partRegions();
    ASSERT_TRUE(regions) << "missing packaged part " << middlepartfixtures::kPart;
    const fouraxis::PlannerMesh &mesh =
        *middlepartfixtures::planningMesh(middlepartfixtures::kPart);
    // The middle tool's tip, long enough to come in from the safe cylinder round the part.
    tridexel::CutterShape tool = middlepartfixtures::kMiddleTool;
    // Only the two lengths change; the other dimensions stay those of the shared middle tool.
    tool.overallLength = tool.cuttingLength = 40;
    TempFolder dir;
    const mt::MiddleConnectionSettings settings;
    const mt::MiddleConnectionResult fromFile = mt::runMiddleConnectionFromCsv(
        regions->dir.file("regions.csv"), dir.file("connected.csv"), mesh, tool, settings);
    // Takes the rows that were written to the regions file, so both runs start from the same data
    // and differ only in the trip through disk.
    const mt::MiddleConnectionResult inMemory =
        mt::connectMiddlePaths(regions->rows, mesh, tool, settings);
    ASSERT_GT(inMemory.moves.size(), 20u);
    // Strictly greater means that at least one screened path was accepted.
    EXPECT_GT(inMemory.pathsScreened, inMemory.pathsRejected);
    EXPECT_EQ(readAll(dir.file("connected.csv")), mt::connectedPathCsv(inMemory.moves));
    EXPECT_EQ(fromFile.moves.size(), inMemory.moves.size());
    EXPECT_EQ(fromFile.regionCount, inMemory.regionCount);
    EXPECT_EQ(fromFile.transfers, inMemory.transfers);
    EXPECT_EQ(fromFile.linksVerified, inMemory.linksVerified);
    EXPECT_TRUE(ownerOnly(dir.file("connected.csv")));

    const std::int64_t blocks = mt::writeMiddleFinishGcodeFromCsv(
        dir.file("connected.csv"), dir.file("middle.gcode"), tool, 600, true);
    // Built from the moves in memory while the file above came from the connected CSV. Equal text
    // therefore shows that printing and reading the moves does not change the program.
    const mt::MiddleFinishProgram program = mt::buildMiddleFinishProgram(inMemory, tool, 600, true);
    EXPECT_EQ(blocks, program.blocks);
    EXPECT_EQ(readAll(dir.file("middle.gcode")), program.text());
    EXPECT_TRUE(ownerOnly(dir.file("middle.gcode")));
}

// What the regions reader keeps and refuses; a file of its header alone reaches the
// connection with no rows, and a failed connection writes nothing.
TEST(MiddleFileStages, MalformedRegionsAreRefused)
{
    const std::string h = std::string(mt::kMiddleRegionsCsvHeader) + "\n";
    const std::string row = "0,0,1,2,3,4,5,6,1,2,3,4,5,6,0.6,0.8,0\n";
    // The second row has 16 fields and the third has 18, made by cutting the newline off a good
    // row and adding one more field. Both are skipped, as is the empty line, and the last row is
    // read without a closing newline.
    const auto rows = mt::parseMiddleRegionsCsv(h + row + "0,0,1,2,3,4,5,6,1,2,3,4,5,6,0.6,0.8\n" +
                                                row.substr(0, row.size() - 1) + ",9\n\n" +
                                                "-1,7,8,9,10,11,12,13,1,2,3,4,5,6,0,1,0");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].machining_region_id, 1);
    EXPECT_EQ(rows[0].offset_level, 5);
    EXPECT_EQ(rows[0].source_segment, 6u);
    EXPECT_EQ(rows[0].dir_y, 0.8);
    // Region ids are signed and may be negative, whereas a negative source segment is refused in
    // the cases below.
    EXPECT_EQ(rows[1].spatial_region_id, -1);
    EXPECT_EQ(rows[1].source_segment, 13u);

    const std::string bad = "Invalid middle regions header";
    // The limits mirror those of the intersections reader: -2147483649 is one below the int32
    // minimum, and a nan is refused even though it parses as a number. An intersections file
    // handed in by mistake is caught by its header.
    expectRefusals(
        {
            {"empty file", "", "runtime", bad},
            {"carriage return", std::string(mt::kMiddleRegionsCsvHeader) + "\r\n" + row, "runtime",
             bad},
            {"blank after the header", std::string(mt::kMiddleRegionsCsvHeader) + " \n" + row,
             "runtime", bad},
            {"intersections header", kIntersectionsHeader, "runtime", bad},
            {"pass id a word", h + row + "0,0,1,x,3,4,5,6,1,2,3,4,5,6,0.6,0.8,0\n", "argument",
             "CSV field is not a number: \"x\" (line 3)"},
            {"source segment negative", h + "0,0,1,2,3,4,5,-6,1,2,3,4,5,6,0.6,0.8,0\n", "range",
             "CSV number out of range: \"-6\" (line 2)"},
            {"nan direction", h + "0,0,1,2,3,4,5,6,1,2,3,4,5,6,nan,0.8,0\n", "argument",
             "CSV number is not finite: \"nan\" (line 2)"},
            {"id past int32", h + "0,0,-2147483649,2,3,4,5,6,1,2,3,4,5,6,0.6,0.8,0\n", "range",
             "CSV number out of range: \"-2147483649\" (line 2)"},
        },
        [](const std::string &text) { mt::parseMiddleRegionsCsv(text); });

    TempFolder dir;
    writeText(dir.file("regions.csv"), h);
    writeText(dir.file("connected.csv"), "old\n");
    // An empty mesh is enough, because the error expected here is about the missing rows and not
    // about the part.
    const fouraxis::PlannerMesh mesh;
    try {
        mt::runMiddleConnectionFromCsv(dir.file("regions.csv"), dir.file("connected.csv"), mesh,
                                       middlepartfixtures::kMiddleTool, {});
        ADD_FAILURE() << "an empty regions file connected";
    } catch (const std::runtime_error &e) {
        EXPECT_STREQ(e.what(), "The middle tool's regions hold no toolpath to connect.");
    }
    // The connection fails before its output is opened for writing, so the earlier file is still
    // there.
    EXPECT_EQ(readAll(dir.file("connected.csv")), "old\n");
    EXPECT_THROW(mt::runMiddleConnectionFromCsv(dir.file("missing.csv"), dir.file("connected.csv"),
                                                mesh, middlepartfixtures::kMiddleTool, {}),
                 std::runtime_error);
    EXPECT_EQ(readAll(dir.file("connected.csv")), "old\n");
}

// A connected row of the wrong width stops the program, line named, before the program file
// is touched; so do non-finite numbers. The sequence column is not read, and a motion
// outside the table is taken as rapid.
TEST(MiddleFileStages, MalformedConnectedPathsStopTheProgram)
{
    const std::string h = std::string(mt::kConnectedPathHeader) + "\n";
    // A valid row of 15 fields: the sequence number, four whole numbers, the motion word, start,
    // end and direction.
    const std::string cut = "0,1,0,2,3,cut,0,0,0,1,0,0,1,0,0\n";
    const std::string row = "Invalid connected middle path row";
    // Stricter than the other two readers: a row of the wrong width or an empty line in the middle
    // is an error and not skipped, since a dropped move would leave a break in the path.
    expectRefusals(
        {
            {"carriage return", std::string(mt::kConnectedPathHeader) + "\r\n" + cut, "runtime",
             "Invalid connected middle path header"},
            {"fourteen fields", h + cut + "1,1,0,2,3,cut,1,0,0,2,0,0,1,0\n", "runtime",
             row + " (line 3)"},
            {"sixteen fields", h + "0,1,0,2,3,cut,0,0,0,1,0,0,1,0,0,0\n", "runtime",
             row + " (line 2)"},
            {"empty line inside", h + cut + "\n" + cut, "runtime", row + " (line 3)"},
            {"infinite end", h + cut + cut + "2,1,0,2,3,cut,0,0,0,inf,0,0,1,0,0\n", "argument",
             "CSV number is not finite: \"inf\" (line 4)"},
        },
        [](const std::string &text) { mt::parseConnectedPathCsv(text); });

    // The sequence numbers run 9 then 3 and the rows still come out in file order. The unknown
    // word "drift" is kept as the motion text while the move is marked rapid.
    const auto moves = mt::parseConnectedPathCsv(
        h + "9,1,0,2,3,cut,0,0,0,1,0,0,1,0,0\n3,1,0,2,3,drift,1,0,0,1,0,1,1,0,0\n");
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_FALSE(moves[0].rapid);
    EXPECT_TRUE(moves[1].rapid);
    EXPECT_EQ(moves[1].motion, "drift");

    TempFolder dir;
    writeText(dir.file("middle.gcode"), "old\n");
    // The first row is good and only the second is short, so output begun while rows were still
    // being read would have destroyed the old program. Its survival shows that the whole path is
    // read first.
    writeText(dir.file("connected.csv"), h + cut + "1,1,0,2,3,cut,1,0,0,2,0,0,1,0\n");
    EXPECT_THROW(mt::writeMiddleFinishGcodeFromCsv(dir.file("connected.csv"),
                                                   dir.file("middle.gcode"),
                                                   middlepartfixtures::kMiddleTool, 600, true),
                 std::runtime_error);
    EXPECT_THROW(mt::writeMiddleFinishGcodeFromCsv(dir.file("missing.csv"),
                                                   dir.file("middle.gcode"),
                                                   middlepartfixtures::kMiddleTool, 600, true),
                 std::runtime_error);
    EXPECT_EQ(readAll(dir.file("middle.gcode")), "old\n");
}

} // namespace middlefilestagestest
