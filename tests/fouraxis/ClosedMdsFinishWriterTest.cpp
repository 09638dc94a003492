/*
 * Builds four-axis finishing programs from synthetic pose loops, reads the G-code text back and
 * has FCL check the resulting moves against the part, so the writer is judged by an independent
 * collision model and on the text it really emits. Most tests take a square prism from one shared
 * fixture, the pose loops from prismFinishMds and the settings from options(); one test uses a
 * propeller mesh with settings of its own. Other tests pin the header lines, the statistics,
 * cancellation, independence from the thread count, and the refusals, which must leave an existing
 * file untouched.
 */
#include "FclReference.h"
#include "FinishFixtures.h"
#include "FourAxisFixtures.h"

#include <fouraxis/finish/internal/ClosedMdsFinishWriter.h>

#include <platform/Job.h>

#include <gtest/gtest.h>

#include <omp.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <fstream>
#include <regex>
#include <sstream>

namespace writertest {

using fouraxis::CombinedMds;
using fouraxis::FinishExportOptions;
using fouraxis::FinishProgram;
using fouraxis::ToolBody;
using tridexel::CutterShape;

const ToolBody kBall = CutterShape{tridexel::BallEnd, 1, 2, 4, 30, 8, 0};
const ToolBody kFlat = CutterShape{tridexel::FlatEnd, 1, 3, 3, 25, 10, 0};
constexpr double kHalf = 5;
constexpr int kLayers = 4;

// Member order matters: reference is constructed from geometry, and members are initialised in the
// order they are declared, so geometry must stay above it.
struct Fixture
{
    fouraxis::MeshCollisionGeometry geometry = fouraxis::buildMeshCollisionGeometry(
        fouraxistest::squarePrism(kHalf), fouraxis::identityPlanningTransform());
    fouraxistest::FclReference reference{geometry};
    fouraxis::LayerContourMap contours = fouraxistest::prismContours(kHalf, kLayers);
};

// Built on first use and kept until the process ends. options() hands out pointers into it, so
// they stay valid in all the tests, and a test must not change what they point to.
Fixture &fixture()
{
    static Fixture f;
    return f;
}

// With mesh false the geometry pointer is null, which is how a caller asks for a program without
// collision checks; the slice contours are passed all the same. The chord tolerance of 0.004 lies
// inside the open range from 0 to 0.01 mm that the writer accepts when simplifying.
FinishExportOptions options(bool fast, bool adaptive, bool simplify, bool mesh = true)
{
    Fixture &f = fixture();
    FinishExportOptions o;
    o.fast = fast;
    o.geometry = mesh ? &f.geometry : nullptr;
    o.simplify = simplify;
    o.chordTolerance = 0.004f;
    o.adaptiveLinks = adaptive;
    o.linkMaxDistance = 3;
    o.linkMaxAngle = 30;
    o.dynamicSafetyRadius = true;
    o.clearance = 1;
    o.sliceContours = &f.contours;
    return o;
}

// getline drops the line ends and yields no empty last entry after a final newline, so back() is
// the last written line, which one test compares with M30.
std::vector<std::string> lines(const std::string &text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        out.push_back(l);
    return out;
}

// Counts by prefix at position 0: comment lines and the G21, G90 and G94 of the header do not
// match, while any line starting with G0 or G1 does. The result must agree with stats.motionLines.
std::size_t motionLines(const std::string &text)
{
    std::size_t n = 0;
    for (const auto &l : lines(text))
        n += l.rfind("G0", 0) == 0 || l.rfind("G1", 0) == 0;
    return n;
}

// tool points at one of the namespace-level cutters, which outlive the parameter objects that
// gtest copies and keeps.
struct WriterCase
{
    const char *name;
    bool fast;
    bool adaptive;
    bool simplify;
    std::vector<int> shifts;
    const ToolBody *tool;
};

// The plain TESTs named FinishWriter can stand beside this class because the parameterised suite
// is registered as Cases/FinishWriter; in one suite gtest would reject two different fixture
// classes.
class FinishWriter : public ::testing::TestWithParam<WriterCase>
{
};

// The program as our reader takes it back, every move sampled against FCL with the tool to
// its whole length: no contact. The rest pins the written form.
TEST_P(FinishWriter, ReparsedProgramNeverTouchesThePart)
{
    const WriterCase &c = GetParam();
    Fixture &f = fixture();
    const CombinedMds mds = fouraxistest::prismFinishMds(kHalf, 0.05, kLayers, c.shifts);
    const FinishProgram program = fouraxis::buildClosedMdsFinishProgram(
        mds, 40, 800, *c.tool, options(c.fast, c.adaptive, c.simplify));
    const auto targets = fouraxistest::parsedTargets(program.text());
    // An audit of no moves finds no contact, so a minimum count keeps a nearly empty program from
    // passing.
    ASSERT_GT(targets.size(), 100u);
    const auto hit = fouraxistest::auditMachineMoves(f.reference, *c.tool, targets);
    EXPECT_FALSE(hit.hit) << "move " << hit.move << ": " << hit.where;

    EXPECT_EQ(program.stats.motionLines, motionLines(program.text()));
    EXPECT_EQ(program.stats.layers, std::uint64_t(kLayers));
    if (c.simplify)
        EXPECT_LT(program.stats.retainedCuttingPoses, program.stats.sourceCuttingPoses);
    else
        EXPECT_EQ(program.stats.retainedCuttingPoses, program.stats.sourceCuttingPoses);
    // No block turns more than 2 degrees, and A keeps counting past whole turns.
    double maxA = 0;
    for (std::size_t i = 1; i < targets.size(); ++i) {
        // The margin of 0.00001 is the rounding of the text: both angles are written with five
        // decimals, each up to 0.000005 off, so a true step of 2 degrees can read back as 2.00001.
        EXPECT_LE(std::fabs(targets[i].a - targets[i - 1].a), 2.00001) << i;
        maxA = std::max(maxA, std::fabs(targets[i].a));
    }
    // With four layers the limit is 1080 degrees, three whole turns; angles wrapped into a single
    // turn would fail here.
    EXPECT_GT(maxA, 360.0 * (kLayers - 1));

    const auto text = lines(program.text());
    std::size_t first = 0, feeds = 0, layers = 0, tools = 0;
    // The search stops at the first motion block. The bound on first ends it when there is none,
    // and the assertion below then fails before text[first] is read.
    while (first < text.size() && text[first].rfind("G0 ", 0) != 0 &&
           text[first].rfind("G1 ", 0) != 0)
        ++first;
    ASSERT_LT(first, text.size());
    // The first move must be a rapid naming all four axes, so the start does not depend on where
    // the machine stood. The closing $ also rules out a feed word on it.
    EXPECT_TRUE(std::regex_search(
        text[first], std::regex(R"(^G0 X-?\d+\.\d{5} Y-?\d+\.\d{5} Z-?\d+\.\d{5} A-?\d+\.\d{5}$)")))
        << text[first];
    for (const auto &l : text) {
        // The test for a leading G keeps comments out: "; Finish validation" contains " F" too.
        // One feed word is expected in the whole program, as F stays in force until changed.
        feeds += l.rfind("G", 0) == 0 && l.find(" F") != std::string::npos;
        layers += l.rfind(";@FNK|LAYER|index=", 0) == 0;
        tools +=
            l.rfind(";@FNK|TOOL|number=1|id=closed_mds_fine|name=Closed MDS Fine|type=", 0) == 0;
    }
    EXPECT_EQ(feeds, 1u);
    EXPECT_GE(layers, std::size_t(kLayers));
    EXPECT_EQ(tools, 1u);
    EXPECT_EQ(text.back(), "M30");
    // One search string for four lines, so their order and the absence of anything between them
    // are pinned as well.
    EXPECT_NE(program.text().find("\nG21\nG90\nG94\nT1 M6\n"), std::string::npos);
    EXPECT_NE(program.text().find(c.fast ? "; Finish validation: FAST; slice body"
                                         : "; Finish validation: FULL; continuous mesh sweeps"),
              std::string::npos);
}

// Between them the cases set each flag both ways and use both tools, though not in every
// combination. The names become part of the test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, FinishWriter,
    ::testing::Values(WriterCase{"FullDirect", false, true, false, {0}, &kBall},
                      WriterCase{"FullRetracts", false, false, false, {0, 30}, &kBall},
                      WriterCase{"FastSimplified", true, true, true, {0, 30}, &kBall},
                      WriterCase{"FlatFullSimplified", false, true, true, {0}, &kFlat}),
    [](const auto &info) { return std::string(info.param.name); });

// The audit is able to fail: one move of the program pushed into the part is found.
TEST(FinishWriter, AuditFindsAMovePushedIntoThePart)
{
    Fixture &f = fixture();
    const CombinedMds mds = fouraxistest::prismFinishMds(kHalf, 0.05, 2);
    const FinishProgram program =
        fouraxis::buildClosedMdsFinishProgram(mds, 40, 800, kBall, options(false, true, false));
    auto targets = fouraxistest::parsedTargets(program.text());
    ASSERT_GT(targets.size(), 20u);
    // The poses stand 0.05 off the faces, so the first 0.05 of the 0.3 only uses up the allowance.
    targets[targets.size() / 2].z -= 0.3; // 0.25 mm into a face
    EXPECT_TRUE(fouraxistest::auditMachineMoves(f.reference, kBall, targets).hit);
}

// A micron off the faces the straight four-axis moves between the planned sub-steps cut in
// at the corners: those blocks are split until each part is proven, and the program stays
// clear of the part as FCL sees it.
TEST(FinishWriter, UnprovenBlocksAreSplitUntilProven)
{
    Fixture &f = fixture();
    // Only the allowance differs between the two programs, and simplification is off, so the
    // larger number of motion lines at 0.001 comes from the splitting.
    const auto at = [](double allowance) {
        return fouraxis::buildClosedMdsFinishProgram(
            fouraxistest::prismFinishMds(kHalf, allowance, 2), 40, 800, kBall,
            options(false, true, false));
    };
    const FinishProgram tight = at(0.001);
    EXPECT_GT(tight.stats.motionLines, at(0.02).stats.motionLines);
    const auto hit = fouraxistest::auditMachineMoves(f.reference, kBall,
                                                     fouraxistest::parsedTargets(tight.text()));
    EXPECT_FALSE(hit.hit) << hit.where;
}

// A real part: rings of poses just outside the propeller's reach in their band, in model
// coordinates of the job's frame, joined by FAST links and retracts sized by the mesh's band
// radii. The program read back stays off the part as FCL sees it.
TEST(FinishWriter, PropellerRingsReparsedAndAudited)
{
    const auto mesh = fouraxistest::packagedStl("/usr/share/opencascade/data/stl/propeller.stl");
    if (!mesh)
        GTEST_SKIP() << "propeller.stl is not installed";
    const fouraxis::PlanningTransform frame = fouraxistest::axisAlongMeshX(*mesh);
    const auto geometry = fouraxis::buildMeshCollisionGeometry(*mesh, frame);
    const fouraxistest::FclReference reference(geometry);
    CombinedMds mds;
    mds.completed = true;
    mds.sliceAxis = {1, 0, 0};
    mds.m = {0, 1, 0, 0, 0, 1, 1, 0, 0};
    // Entries 9 to 11 of the frame are its translation. The poses must use the same frame as the
    // collision geometry, otherwise the rings would lie elsewhere than around the part.
    mds.t = {frame[9], frame[10], frame[11]};
    const double z0 = geometry.nodes[0].boxMin[2], z1 = geometry.nodes[0].boxMax[2];
    constexpr int kRings = 4;
    for (int k = 0; k < kRings; ++k) {
        // The four rings stand at 0.2, 0.4, 0.6 and 0.8 of the part's length, away from both ends.
        const double z = z0 + (z1 - z0) * (0.2 + 0.6 * k / (kRings - 1));
        // The band reaches 3 mm to either side because the tool, 4 mm across, extends 2 mm along
        // the axis from its own centre line; the radius at z alone could miss a blade beside it.
        const double rho = fouraxis::maxRadiusInAxialRange(geometry, z - 3, z + 3) + 0.3;
        fouraxis::MdsLayer layer;
        layer.layerIndex = k;
        // 73 poses at 5 degree steps: i % 72 brings the last one back to exactly the first, which
        // closes the loop. The term 0.5 * k starts each ring 2.5 degrees further round than the
        // one before.
        for (int i = 0; i <= 72; ++i) {
            const double a = (i % 72 + 0.5 * k) * 5 * 3.14159265358979 / 180;
            fouraxis::MdsPose p;
            p.position = fouraxis::toModelFrame(
                mds, {float(rho * std::cos(a)), float(rho * std::sin(a)), float(z)});
            const auto d = fouraxis::toModelFrame(mds, {float(std::cos(a)), float(std::sin(a)), 0});
            // toModelFrame also applies the translation, which a direction must not have.
            // Subtracting the image of the origin leaves the rotation alone.
            const auto o = fouraxis::toModelFrame(mds, {0, 0, 0});
            p.direction = {d[0] - o[0], d[1] - o[1], d[2] - o[2]};
            layer.poseLoop.push_back(p);
        }
        mds.layers.push_back(std::move(layer));
    }
    // Set up from scratch because options() would bring in the prism's mesh and contours, which do
    // not belong to this part.
    FinishExportOptions o;
    o.fast = true;
    o.geometry = &geometry;
    o.adaptiveLinks = true;
    o.linkMaxDistance = 3;
    o.linkMaxAngle = 30;
    o.dynamicSafetyRadius = true;
    o.clearance = 1;
    const FinishProgram program = fouraxis::buildClosedMdsFinishProgram(mds, 40, 800, kBall, o);
    // All three changes of ring must be retracts even with adaptive links on, so the audit below
    // does cover retract moves around the propeller.
    EXPECT_EQ(program.stats.retractLinks, std::uint64_t(kRings - 1));
    const auto targets = fouraxistest::parsedTargets(program.text());
    ASSERT_GT(targets.size(), std::size_t(72 * kRings));
    const auto hit = fouraxistest::auditMachineMoves(reference, kBall, targets);
    EXPECT_FALSE(hit.hit) << "move " << hit.move << ": " << hit.where;
}

TEST(FinishWriter, StopsWhenTheJobIsCancelled)
{
    InlineJobContext job;
    // The request stands before the call, so the writer has to notice it itself and leave by the
    // exception instead of returning a program.
    job.cancelRequested = true;
    const CombinedMds mds = fouraxistest::prismFinishMds(kHalf, 0.05, 3, {0, 30});
    EXPECT_THROW(fouraxis::buildClosedMdsFinishProgram(mds, 40, 800, kBall,
                                                       options(false, true, true), &job),
                 JobCancelled);
}

// The same program whatever the number of threads of the parallel checks.
TEST(FinishWriter, SameProgramAtOneAndFourThreads)
{
    const CombinedMds mds = fouraxistest::prismFinishMds(kHalf, 0.05, 3, {0, 30});
    // omp_set_num_threads stays in force after this test, so the earlier value is put back for the
    // tests that follow.
    const int before = omp_get_max_threads();
    omp_set_num_threads(1);
    const auto one =
        fouraxis::buildClosedMdsFinishProgram(mds, 40, 800, kBall, options(true, true, true));
    omp_set_num_threads(4);
    const auto four =
        fouraxis::buildClosedMdsFinishProgram(mds, 40, 800, kBall, options(true, true, true));
    omp_set_num_threads(before);
    EXPECT_EQ(one.text(), four.text());
}

// Without a mesh nothing is proved, and the program does not claim a proof.
TEST(FinishWriter, WithoutMeshTheProgramClaimsNoValidation)
{
    const CombinedMds mds = fouraxistest::prismFinishMds(kHalf, 0.05, 2);
    for (bool fast : {false, true}) {
        const auto program = fouraxis::buildClosedMdsFinishProgram(
            mds, 40, 800, kBall, options(fast, false, false, false));
        // This phrase is what the FULL header carries when a mesh is given; without one it must be
        // missing in both modes, while the validation line itself stays and says that nothing was
        // checked.
        EXPECT_EQ(program.text().find("continuous mesh sweeps"), std::string::npos);
        EXPECT_EQ(program.text().find("sampled links"), std::string::npos);
        EXPECT_NE(program.text().find("; Finish validation: "), std::string::npos);
        EXPECT_NE(program.text().find("no mesh validation"), std::string::npos);
    }
}

TEST(FinishWriter, HeaderReportsLinksAndNoRetractRadiiWithoutRetracts)
{
    const CombinedMds mds = fouraxistest::prismFinishMds(kHalf, 0.05, 3);
    const auto program =
        fouraxis::buildClosedMdsFinishProgram(mds, 40, 800, kBall, options(false, true, false));
    EXPECT_EQ(program.stats.retractLinks, 0u);
    // Three layers have two gaps, both linked directly. That leaves no retract radii to summarise,
    // and the minimum, average and maximum must then print as zeros.
    EXPECT_EQ(program.stats.directLinks, 2u);
    EXPECT_NE(program.text().find("; assembly min/avg/max mm (before shortening): "
                                  "0.000/0.000/0.000\n"),
              std::string::npos);
    EXPECT_NE(program.text().find("; Direct adjacent-layer links: 2; retract layer links before "
                                  "shortening: 0\n"),
              std::string::npos);
    EXPECT_NE(
        program.text().find("|type=Ball End|handlediameter=4.000|sticklength=30.000|"
                            "shoulderlength=30.000|flutelength=30.000|diameter=4.000|"
                            "tipdiameter=2.000|cornerradius=1.000|angle=0.000|halfAngle=0.000\n"),
        std::string::npos);
}

// spoil breaks one thing in an input that is otherwise accepted, so the refusal can be put down to
// that change; message needs to be only a part of the error text.
struct RefusalCase
{
    const char *name;
    std::function<void(CombinedMds &, FinishExportOptions &)> spoil;
    const char *message;
};

class FinishWriterRefuses : public ::testing::TestWithParam<RefusalCase>
{
};

// Every refusal leaves the file that was there before as it was.
TEST_P(FinishWriterRefuses, WithItsMessageAndTheOldFileKept)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.filePath("finish.gcode").toStdString();
    {
        // The inner block closes the stream, so the old text is on disk before the writer runs.
        std::ofstream old(path);
        old << "old program\n";
    }
    CombinedMds mds = fouraxistest::prismFinishMds(kHalf, 0.05, 2);
    FinishExportOptions o = options(false, true, false);
    GetParam().spoil(mds, o);
    try {
        fouraxis::writeClosedMdsFinishProgram(mds, path, 40, 800, kBall, o);
        // ADD_FAILURE does not return from the test, unlike FAIL, so the old file's content is
        // still compared when no error came.
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error &e) {
        EXPECT_NE(std::string(e.what()).find(GetParam().message), std::string::npos) << e.what();
    }
    std::ifstream in(path);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, "old program\n");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FinishWriterRefuses,
    ::testing::Values(
        RefusalCase{"NotCompleted",
                    [](CombinedMds &m, FinishExportOptions &) { m.completed = false; },
                    "当前 MDS 结果尚未完成"},
        RefusalCase{"NoPoses",
                    [](CombinedMds &m, FinishExportOptions &) {
                        // The layers themselves stay, with empty loops: having layers is not
                        // enough, the writer must look for poses.
                        for (auto &l : m.layers)
                            l.poseLoop.clear();
                    },
                    "当前显示结果没有可导出的组合 MDS 刀位"},
        RefusalCase{"LinkAngle",
                    [](CombinedMds &, FinishExportOptions &o) { o.linkMaxAngle = 181; },
                    "邻接层直连距离和角度参数无效"},
        RefusalCase{"LinkDistance",
                    [](CombinedMds &, FinishExportOptions &o) { o.linkMaxDistance = NAN; },
                    "邻接层直连距离和角度参数无效"},
        RefusalCase{"Clearance", [](CombinedMds &, FinishExportOptions &o) { o.clearance = 0; },
                    "动态安全半径余量必须为有限正数"},
        RefusalCase{"ChordAtLimit",
                    [](CombinedMds &, FinishExportOptions &o) {
                        // options() was called with simplify off, so it is switched on here to
                        // bring the chord tolerance into play.
                        o.simplify = true;
                        // The limit itself is refused. As a double, 0.01f is about 0.0099999998,
                        // so comparing it with a double 0.01 would find it below the limit and let
                        // it through.
                        o.chordTolerance = 0.01f;
                    },
                    "层内 G1 弦误差必须介于 0 和 0.01 mm 之间"},
        // Poses standing 0.5 mm inside the part: the parallel checks find the end contact.
        RefusalCase{"PosesInsideThePart",
                    [](CombinedMds &m, FinishExportOptions &) {
                        // A negative allowance puts the poses inside the faces. The expected text
                        // stops before the layer number, so it does not matter which layer is
                        // reported.
                        m = fouraxistest::prismFinishMds(kHalf, -0.5, 2);
                    },
                    "精刀导出端点碰撞：层 "}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(FinishWriter, WritesMissingFoldersAndAFileOnlyItsOwnerReads)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Neither a nor b exists in the new temporary folder, so the writer has to create two levels.
    const std::string path = dir.filePath("a/b/finish_toolpath.gcode").toStdString();
    const CombinedMds mds = fouraxistest::prismFinishMds(kHalf, 0.05, 2);
    const auto stats = fouraxis::writeClosedMdsFinishProgram(mds, path, 40, 800, kBall,
                                                             options(false, true, false));
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.exists());
    // Masks out the owner's bits and expects none of the group and other bits to remain; that the
    // owner can read the file is shown by opening it next.
    EXPECT_EQ(file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther |
                                    QFileDevice::WriteGroup | QFileDevice::WriteOther),
              QFileDevice::Permissions());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(motionLines(file.readAll().toStdString()), stats.motionLines);
}

} // namespace writertest
