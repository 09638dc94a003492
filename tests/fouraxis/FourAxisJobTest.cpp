#include "FclReference.h"
#include "FourAxisFixtures.h"

#include <fouraxis/collision/MeshCollisionGeometry.h>
#include <fouraxis/collision/ToolBody.h>
#include <fouraxis/collision/ToolPose.h>
#include <fouraxis/job/FourAxisJob.h>
#include <fouraxis/job/RoughStage.h>
#include <fouraxis/job/StageRecords.h>

#include <platform/Job.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>

namespace fouraxisjob_cases {

using namespace fouraxis;

constexpr char kScrew[] = "/usr/share/opencascade/data/step/screw.step";
constexpr double kPi = 3.14159265358979323846;

// A job that cuts the part with a 3 mm flat rough tool only, as the operation sends it.
FourAxisJob roughJob(const std::vector<MeshTriangle> &triangles)
{
    FourAxisJob job;
    for (const MeshTriangle &t : triangles)
        for (const auto &c : t.corners)
            job.vertices.push_back(c);
    job.middleEnabled = job.finishEnabled = false;
    job.roughDiameter = 3.0f;
    job.middleDiameter = 3.0f;
    job.layerHeight = 1.0f;
    job.roughStep = 1.5f;
    job.allowance = 0.3f;
    job.stickOut = {30.0f, 30.0f, 30.0f};
    job.spindleSpeeds = {12000, 10000, 9000};
    return job;
}

// Points of one small tetrahedron, enough for the checks before planning.
FourAxisJob tinyJob()
{
    FourAxisJob job;
    job.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}};
    job.middleEnabled = job.finishEnabled = false;
    job.spindleSpeeds = {12000, 12000, 12000};
    return job;
}

const std::vector<MeshTriangle> *screw()
{
    static const auto triangles = fouraxistest::packagedPart(kScrew);
    return triangles ? &*triangles : nullptr;
}

// The job's result on the screw, made once for the tests that only read it.
const FourAxisJobResult *screwResult()
{
    static std::optional<FourAxisJobResult> result;
    if (!result && screw())
        result = runFourAxisPipeline(roughJob(*screw()));
    return result ? &*result : nullptr;
}

std::vector<std::string> linesOf(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Runs with TMPDIR pointing at a folder of its own, so what the job leaves there is seen.
class PrivateTemp : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        const char *old = std::getenv("TMPDIR");
        if (old)
            m_old = old;
        ::setenv("TMPDIR", m_dir.path().toLocal8Bit().constData(), 1);
    }
    void TearDown() override
    {
        if (m_old.empty())
            ::unsetenv("TMPDIR");
        else
            ::setenv("TMPDIR", m_old.c_str(), 1);
    }
    QStringList left() const
    {
        return QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    std::string m_old;
};

TEST(FourAxisJobChecks, BadJobsAreRefusedBeforeAnythingIsWritten)
{
    struct Case
    {
        const char *what;
        std::function<void(FourAxisJob &)> change;
        const char *message;
    };
    const Case cases[] = {
        {"no vertices", [](FourAxisJob &j) { j.vertices.clear(); },
         "Four-axis planning requires complete mesh triangles"},
        {"four points", [](FourAxisJob &j) { j.vertices.resize(4); },
         "Four-axis planning requires complete mesh triangles"},
        {"no stage", [](FourAxisJob &j) { j.roughEnabled = false; },
         "Select at least one four-axis stage"},
        {"zero sampling", [](FourAxisJob &j) { j.samplingSpacing = 0; },
         "Four-axis sampling and layer height must be positive"},
        {"NaN layer", [](FourAxisJob &j) { j.layerHeight = NAN; },
         "Four-axis sampling and layer height must be positive"},
        {"tool 0", [](FourAxisJob &j) { j.toolNumbers[1] = 0; },
         "Four-axis tool numbers and feeds must be positive"},
        {"feed 0", [](FourAxisJob &j) { j.feeds[2] = 0; },
         "Four-axis tool numbers and feeds must be positive"},
        {"NaN feed", [](FourAxisJob &j) { j.feeds[0] = NAN; },
         "Four-axis tool numbers and feeds must be positive"},
        {"tools 1 2 1", [](FourAxisJob &j) { j.toolNumbers = {1, 2, 1}; },
         "Rough, middle and finish require different tool numbers"},
        {"tapered rough", [](FourAxisJob &j) { j.roughShape = 2; },
         "Rough and middle cutters must be flat-end or ball-nose"},
        {"tapered flat middle", [](FourAxisJob &j) { j.middleShape = 3; },
         "Rough and middle cutters must be flat-end or ball-nose"},
        // The spindle would stand still through the whole block.
        {"spindle 0", [](FourAxisJob &j) { j.spindleSpeeds[0] = 0; },
         "Four-axis stages that cut need a spindle speed of at least 1 rpm"},
        {"finish shape 4", [](FourAxisJob &j) { j.finishShape = 4; },
         "Unsupported four-axis cutter shape"},
        {"NaN coordinate", [](FourAxisJob &j) { j.vertices[4][1] = NAN; },
         "Non-finite model coordinate"},
        {"zero rough tool", [](FourAxisJob &j) { j.roughDiameter = 0; },
         "Tool diameter, cutting length, and overall length must be finite positive numbers."},
        {"rest tool wider", [](FourAxisJob &j) { j.middleDiameter = j.roughDiameter + 0.001f; },
         "残料刀直径不能大于粗刀直径"},
        {"negative allowance", [](FourAxisJob &j) { j.allowance = -0.01f; },
         "毛坯半径、余量不能为负数"},
        {"NaN stock", [](FourAxisJob &j) { j.stockRadius = NAN; }, "毛坯半径、余量不能为负数"},
    };
    for (const Case &c : cases) {
        FourAxisJob job = tinyJob();
        c.change(job);
        try {
            runFourAxisPipeline(job);
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const std::invalid_argument &e) {
            EXPECT_STREQ(e.what(), c.message) << c.what;
        } catch (const std::exception &e) {
            ADD_FAILURE() << c.what << ": " << e.what();
        }
    }
    // A stage that does not cut needs no spindle; the shapes of all three tools are checked.
    FourAxisJob job = tinyJob();
    job.spindleSpeeds[1] = 0;
    EXPECT_NO_THROW(checkFourAxisJob(job));
}

TEST(FourAxisJobRecords, ToolShapesAndNames)
{
    const ToolShape flat = makeToolShape(0, 6, 3, 50, 30);
    EXPECT_EQ(flat.kind, tridexel::FlatEnd);
    EXPECT_EQ(flat.shankDiameter, 6);
    EXPECT_EQ(flat.taperHalfAngle, 0);
    EXPECT_EQ(flat.cuttingLength, 50);
    EXPECT_EQ(flat.variant, 1u);
    const ToolShape taper = makeToolShape(3, 0.2, 3.175, 50, 30);
    EXPECT_EQ(taper.taperHalfAngle, 15);
    EXPECT_EQ(taper.shankDiameter, 3.175);
    EXPECT_STREQ(toolShapeName(taper), "Tapered Flat End");
    ToolShape odd = flat;
    odd.kind = 7;
    EXPECT_STREQ(toolShapeName(odd), "Unknown");
    RestParams rest;
    rest.roughTool = makeToolShape(0, 3, 3, 50, 0);
    rest.middleTool = rest.roughTool;
    EXPECT_NO_THROW(validateRestParams(rest));
    rest.allowance = 0;
    EXPECT_NO_THROW(validateRestParams(rest));
}

// Sections across the rotary axis of a 10 x 4 x 6 mm block: one closed loop per plane, each
// in its plane and around the block's 4 x 6 mm cross-section.
TEST(FourAxisJobRecords, TheMeshIsSlicedAcrossTheAxis)
{
    std::vector<MeshTriangle> block;
    const double lo[3] = {0, -2, -3}, hi[3] = {10, 2, 3};
    fouraxistest::addBox(block, lo, hi);
    const SliceSet set = sliceMeshAlongAxis(block, {1, 0, 0}, 1.0f, 1e-5f);
    EXPECT_EQ(set.spacing, 1.0f);
    ASSERT_GE(set.contours.size(), 8u);
    for (const auto &[layer, loops] : set.contours) {
        ASSERT_EQ(loops.size(), 1u) << "layer " << layer;
        const auto &loop = loops.front();
        ASSERT_GE(loop.size(), 4u);
        float y0 = 1e9f, y1 = -1e9f, z0 = 1e9f, z1 = -1e9f;
        for (const auto &p : loop) {
            EXPECT_NEAR(p[0], loop.front()[0], 1e-4f);
            y0 = std::min(y0, p[1]);
            y1 = std::max(y1, p[1]);
            z0 = std::min(z0, p[2]);
            z1 = std::max(z1, p[2]);
        }
        EXPECT_NEAR(y1 - y0, 4.0f, 1e-3f);
        EXPECT_NEAR(z1 - z0, 6.0f, 1e-3f);
    }
    EXPECT_TRUE(sliceMeshAlongAxis(block, {1, 0, 0}, 0.0f, 1e-5f).contours.empty());
}

// The stock is measured about the middle of the part's extent across the axis, not about the
// axis: a block off the axis is as wide as one on it.
TEST(FourAxisJobRecords, ThePartsRadialSizeIsTakenAboutItsMiddle)
{
    std::vector<std::array<float, 3>> offset = {{0, 10, 0}, {5, 14, 6}, {2, 12, 3}};
    EXPECT_NEAR(radialSizeAcross(offset, {1, 0, 0}), std::hypot(2.0, 3.0), 1e-6);
    // Along Z the extent across is X and Y.
    EXPECT_NEAR(radialSizeAcross(offset, {0, 0, 1}), std::hypot(2.5, 2.0), 1e-6);
    EXPECT_EQ(radialSizeAcross({}, {1, 0, 0}), 0.0);
}

TEST_F(PrivateTemp, AnEmptyStageFileReadsAsEmptyText)
{
    const std::string file = (path() + "/empty.gcode").toStdString();
    { std::ofstream(file, std::ios::binary); }
    EXPECT_EQ(readStageProgram(file), "");
    EXPECT_THROW(readStageProgram(file + ".missing"), std::runtime_error);
}

TEST(FourAxisJobTransform, TheIdentityFrameGivesTheSixteenFieldLine)
{
    const std::array<float, 12> identity{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    EXPECT_EQ(tridexelTransformLine(previewTransformOf(identity)),
              ";@FNK|TRIDEXEL_TRANSFORM|m00=0|m01=0|m02=1|m03=0|m10=1|m11=0|m12=0|m13=0|m20=0|"
              "m21=1|m22=0|m23=0|m30=-0|m31=-0|m32=-0|m33=1");
    // Nine significant digits whatever the C locale says.
    std::array<float, 16> m{};
    m[0] = 0.1f;
    m[1] = 1e-6f;
    EXPECT_EQ(tridexelTransformLine(m).substr(0, 59),
              ";@FNK|TRIDEXEL_TRANSFORM|m00=0.100000001|m01=9.99999997e-07");
}

TEST(FourAxisJobPreview, ToolsOutsideTheJobMoveButDrawNothing)
{
    const std::array<float, 16> identity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::uint64_t motions = 0;
    const auto segments = parsePreviewSegments(
        "T1 M6\nG0 X0 Y0 Z10 A0\nG1 X5 ; X99\nT7 M6\nG1 X6\nT3 M6\nG0 Y1 A90\n", identity,
        {1, 2, 3}, &motions);
    EXPECT_EQ(motions, 4u);
    ASSERT_EQ(segments.size(), 2u);
    EXPECT_EQ(segments[0].end[0], 5.0f);
    EXPECT_EQ(segments[0].rapid, 0);
    EXPECT_EQ(segments[0].colour[0], 1.0f);
    // Y1 Z10 at A 90: u = Y cos + Z sin = 10, v = Z cos - Y sin = -1.
    EXPECT_EQ(segments[1].start[0], 6.0f);
    EXPECT_NEAR(segments[1].end[1], 10.0f, 1e-5f);
    EXPECT_NEAR(segments[1].end[2], -1.0f, 1e-5f);
    EXPECT_EQ(segments[1].rapid, 1);
    EXPECT_EQ(segments[1].colour[0], 0.55f);
}

// The caller's OpenMP spin time, which a job shortens while it runs, as the caller set it.
int callerSpinTime()
{
#if defined(KMP_VERSION_MAJOR)
    return kmp_get_blocktime();
#else
    return 37;
#endif
}

// The working folder exists, owner-only, while the job runs, and nothing of it is left
// afterwards, after a success as after a failure that came once the stage file was written;
// the caller's spin time is back after each.
TEST_F(PrivateTemp, TheWorkingFolderIsPrivateAndGoneAfterSuccessAndFailure)
{
    ASSERT_NE(screw(), nullptr) << "missing " << kScrew;
#if defined(KMP_VERSION_MAJOR)
    const int spin = kmp_get_blocktime();
    kmp_set_blocktime(37);
#endif
    FourAxisJob job = roughJob(*screw());
    QStringList during;
    QFile::Permissions mode;
    bool programThere = false;
    job.progress = [&](const std::string &, std::int32_t step, std::int32_t, double) {
        if (step != 5)
            return;
        during = QDir(path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        if (during.size() == 1) {
            const QString folder = path() + "/" + during.front();
            mode = QFileInfo(folder).permissions();
            programThere = QFileInfo::exists(folder + "/rough/coarse.gcode");
        }
    };
    const FourAxisJobResult done = runFourAxisPipeline(job);
    EXPECT_FALSE(done.program.empty());
    EXPECT_EQ(callerSpinTime(), 37);
    ASSERT_EQ(during.size(), 1);
    EXPECT_TRUE(during.front().startsWith("studio-v4d-")) << during.front().toStdString();
    EXPECT_TRUE(programThere);
    EXPECT_EQ(mode & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup |
                      QFile::WriteOther | QFile::ExeGroup | QFile::ExeOther),
              QFile::Permissions());
    EXPECT_TRUE(left().isEmpty()) << left().join(",").toStdString();

    // Stop arrives once the program has been written and read back.
    class StopLate : public JobContext
    {
    public:
        bool cancelled() const override { return m_late; }
        void progress(double fraction, const QString &) override { m_late = fraction >= 0.8; }

    private:
        bool m_late = false;
    } stop;
    job.progress = nullptr;
    EXPECT_THROW(runFourAxisPipeline(job, &stop), JobCancelled);
    EXPECT_TRUE(left().isEmpty()) << left().join(",").toStdString();
    EXPECT_EQ(callerSpinTime(), 37);

    // A stock too small for the part fails inside the rough stage, folder made.
    job.stockRadius = 1.0f;
    try {
        runFourAxisPipeline(job);
        ADD_FAILURE() << "a 1 mm stock was accepted";
    } catch (const std::invalid_argument &e) {
        EXPECT_STREQ(e.what(), "毛坯半径小于模型最大径向尺寸");
    }
    EXPECT_TRUE(left().isEmpty()) << left().join(",").toStdString();
    EXPECT_EQ(callerSpinTime(), 37);
#if defined(KMP_VERSION_MAJOR)
    kmp_set_blocktime(spin);
#endif
}

// Everything but the planner's timing lines, which differ from run to run.
std::string withoutRunLines(const std::string &program)
{
    std::string out;
    for (const std::string &line : linesOf(program))
        if (line.find("seconds") == std::string::npos && line.find("OpenMP") == std::string::npos)
            out += line + "\n";
    return out;
}

TEST(FourAxisJobThreads, OneAndEightThreadsWriteTheSameProgram)
{
    ASSERT_NE(screw(), nullptr) << "missing " << kScrew;
    const FourAxisJob job = roughJob(*screw());
    const int before = omp_get_max_threads();
    omp_set_num_threads(1);
    const FourAxisJobResult one = runFourAxisPipeline(job);
    omp_set_num_threads(8);
    const FourAxisJobResult eight = runFourAxisPipeline(job);
    omp_set_num_threads(before);
    EXPECT_EQ(withoutRunLines(one.program), withoutRunLines(eight.program));
    EXPECT_EQ(one.previewSegments.size(), eight.previewSegments.size());
}

// The first line carries sixteen numbers that are the preview transform the result hands
// back, and the roughing block is a complete program for one tool.
TEST(FourAxisJobOnScrew, TheProgramIsTheTransformLineAndOneRoughingBlock)
{
    const FourAxisJobResult *r = screwResult();
    ASSERT_NE(r, nullptr) << "missing " << kScrew;
    const std::vector<std::string> lines = linesOf(r->program);
    ASSERT_GT(lines.size(), 10u);
    const std::string prefix = ";@FNK|TRIDEXEL_TRANSFORM";
    ASSERT_EQ(lines[0].rfind(prefix, 0), 0u);
    std::istringstream fields(lines[0].substr(prefix.size()));
    std::string field;
    int n = 0;
    std::getline(fields, field, '|');
    while (std::getline(fields, field, '|')) {
        const int k = n / 4, j = n % 4;
        ASSERT_EQ(field.substr(0, 4), "m" + std::to_string(k) + std::to_string(j) + "=");
        EXPECT_EQ(std::stof(field.substr(4)), r->previewTransform[std::size_t(n)]) << field;
        ++n;
    }
    EXPECT_EQ(n, 16);
    EXPECT_EQ(r->triangleCount, screw()->size());
    EXPECT_TRUE(r->stagePrograms[1].empty());
    EXPECT_TRUE(r->stagePrograms[2].empty());
    EXPECT_EQ(r->stagePrograms[0].rfind("S12000 M3\nM9\n", 0), 0u);

    std::size_t toolChange = 0, spindle = 0, firstCut = 0, motions = 0, units = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string &l = lines[i];
        if (l == "T1 M6" && !toolChange)
            toolChange = i;
        if (l == "S12000 M3" && !spindle)
            spindle = i;
        if (l.rfind("G1 ", 0) == 0 && !firstCut)
            firstCut = i;
        if (l.rfind("G0 ", 0) == 0 || l.rfind("G1 ", 0) == 0)
            ++motions;
        units += l == "G21" ? 1 : 0;
    }
    // The stage's own unit line went; the combined head keeps one.
    EXPECT_EQ(units, 1u);
    EXPECT_NE(r->program.find("name=ROUGHING"), std::string::npos);
    EXPECT_EQ(r->program.find("REST_MILLING"), std::string::npos);
    ASSERT_GT(toolChange, 0u);
    EXPECT_LT(toolChange, spindle);
    EXPECT_LT(spindle, firstCut);
    EXPECT_EQ(motions, r->motionCount);
    EXPECT_EQ(r->previewSegments.size(), motions - 1);
    EXPECT_GT(r->safeRadius, 1.5 + 1.0);
}

// The handoff check the result keeps: free above the safe radius, refused for a tool the job
// does not know and for a move through the part, alive after the job has returned.
TEST(FourAxisJobOnScrew, TheKeptHandoffCheckKnowsThePart)
{
    const FourAxisJobResult *r = screwResult();
    ASSERT_NE(r, nullptr) << "missing " << kScrew;
    ASSERT_TRUE(r->handoffCheck);
    const double safe = r->safeRadius;
    EXPECT_TRUE(r->handoffCheck(7, {0, 0, safe, 0}, {5, 0, safe + 1, 90}));
    EXPECT_FALSE(r->handoffCheck(7, {0, 0, safe - 1, 0}, {0, 0, safe - 1, 10}));
    // Tool 1 plunging from the safe radius to the axis halfway along what the roughing
    // cuts: through the part, which the rotary axis passes through.
    double lo = INFINITY, hi = -INFINITY;
    for (const std::string &l : linesOf(r->program))
        if (l.rfind("G1 X", 0) == 0) {
            lo = std::min(lo, std::stod(l.substr(4)));
            hi = std::max(hi, std::stod(l.substr(4)));
        }
    ASSERT_LT(lo, hi);
    const double x = 0.5 * (lo + hi);
    EXPECT_FALSE(r->handoffCheck(1, {x, 0, safe, 0}, {x, 0, 0, 0})) << "X" << x;
    EXPECT_TRUE(r->handoffCheck(1, {x, 0, safe, 0}, {x, 0, safe - 0.5, 0}));
}

// The program's own moves, read back from its text and turned into planning poses through
// the frame its first line gives, never touch the part: FCL, with the rough tool to its whole
// stick-out, decides on samples every 0.05 mm and 0.5 degrees along a spread of the moves.
TEST(FourAxisJobOnScrew, WrittenMovesClearThePartByAnIndependentCheck)
{
    const FourAxisJobResult *r = screwResult();
    ASSERT_NE(r, nullptr) << "missing " << kScrew;
    const std::vector<std::string> lines = linesOf(r->program);
    // Preview (program) to model: columns c0..c3. The planning frame is its inverse.
    std::array<float, 16> c{};
    {
        std::istringstream fields(lines[0].substr(lines[0].find('|', 6) + 1));
        std::string field;
        for (int n = 0; std::getline(fields, field, '|') && n < 16; ++n)
            c[std::size_t(n)] = std::stof(field.substr(4));
    }
    // Model = X c0 + u c1 + v c2 + c3 with planning (x', y', z') = (u, v, X).
    PlanningTransform frame{};
    for (int i = 0; i < 3; ++i) {
        frame[std::size_t(3 * i + 0)] = c[std::size_t(4 + i)];
        frame[std::size_t(3 * i + 1)] = c[std::size_t(8 + i)];
        frame[std::size_t(3 * i + 2)] = c[std::size_t(0 + i)];
    }
    for (int i = 0; i < 3; ++i) {
        double t = 0;
        for (int j = 0; j < 3; ++j)
            t += double(frame[std::size_t(3 * j + i)]) * c[std::size_t(12 + j)];
        frame[std::size_t(9 + i)] = float(-t);
    }
    const MeshCollisionGeometry geometry = buildMeshCollisionGeometry(*screw(), frame);
    const fouraxistest::FclReference fcl(geometry);
    const ToolBody tool(makeToolShape(0, 3.0, 3.0, 30.0, 0.0));

    struct Target
    {
        double x, y, z, a;
    };
    std::vector<Target> targets;
    Target at{};
    for (const std::string &l : lines) {
        if (l.rfind("G0 ", 0) != 0 && l.rfind("G1 ", 0) != 0)
            continue;
        std::istringstream words(l.substr(3));
        for (std::string w; words >> w;) {
            if (w[0] == ';')
                break;
            double *v = w[0] == 'X' ? &at.x : w[0] == 'Y' ? &at.y : w[0] == 'Z' ? &at.z
                                              : w[0] == 'A' ? &at.a : nullptr;
            if (v)
                *v = std::stod(w.substr(1));
        }
        targets.push_back(at);
    }
    ASSERT_GT(targets.size(), 200u);
    const std::size_t stride = std::max<std::size_t>(1, targets.size() / 250);
    std::size_t samples = 0;
    for (std::size_t i = 1; i < targets.size(); i += stride) {
        const Target &p = targets[i - 1], &q = targets[i];
        const double length = std::sqrt((q.x - p.x) * (q.x - p.x) + (q.y - p.y) * (q.y - p.y) +
                                        (q.z - p.z) * (q.z - p.z));
        const int n = std::max(1, int(std::ceil(std::max(length / 0.05,
                                                         std::fabs(q.a - p.a) / 0.5))));
        for (int s = 0; s <= n; ++s) {
            const double f = double(s) / n;
            const double x = p.x + f * (q.x - p.x), y = p.y + f * (q.y - p.y),
                         z = p.z + f * (q.z - p.z);
            const double a = (p.a + f * (q.a - p.a)) * kPi / 180.0;
            PlanningToolPose pose;
            pose.tip[0] = z * std::sin(a) + y * std::cos(a);
            pose.tip[1] = z * std::cos(a) - y * std::sin(a);
            pose.tip[2] = x;
            pose.axis[0] = std::sin(a);
            pose.axis[1] = std::cos(a);
            pose.axis[2] = 0;
            ASSERT_FALSE(fcl.collides(tool, pose))
                << "move " << i << " at " << f << ": X" << x << " Y" << y << " Z" << z << " A"
                << a * 180 / kPi;
            ++samples;
        }
    }
    EXPECT_GT(samples, 1000u);
    // The check can fail: the same tool pushed 1 mm into the part's widest point touches.
    double widest = 0;
    const CollisionTriangle *far = nullptr;
    for (const CollisionTriangle &t : geometry.triangles)
        for (const auto &v : t.v)
            if (std::hypot(v[0], v[1]) > widest) {
                widest = std::hypot(v[0], v[1]);
                far = &t;
            }
    ASSERT_NE(far, nullptr);
    PlanningToolPose inside;
    const double angle = std::atan2(far->v[0][1], far->v[0][0]);
    inside.tip[0] = (widest - 1.0) * std::cos(angle);
    inside.tip[1] = (widest - 1.0) * std::sin(angle);
    inside.tip[2] = far->v[0][2];
    inside.axis[0] = std::cos(angle);
    inside.axis[1] = std::sin(angle);
    inside.axis[2] = 0;
    EXPECT_TRUE(fcl.collides(tool, inside));
}

} // namespace fouraxisjob_cases
