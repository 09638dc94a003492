#include "CombinedProgramChecks.h"
#include "FclReference.h"
#include "FourAxisFixtures.h"

#include <fouraxis/collision/MeshCollisionGeometry.h>
#include <fouraxis/collision/ToolBody.h>
#include <fouraxis/job/FourAxisJob.h>
#include <fouraxis/job/MiddleStage.h>
#include <fouraxis/job/StageRecords.h>
#include <fouraxis/middletool/MiddleFileStages.h>
#include <fouraxis/middletool/MiddleSliceSafety.h>

#include <platform/Job.h>
#include <support/LogCapture.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <omp.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>

namespace middlestage_cases {

using namespace fouraxis;

constexpr char kScrew[] = "/usr/share/opencascade/data/step/screw.step";

const std::vector<MeshTriangle> *screw()
{
    static const auto triangles = fouraxistest::packagedPart(kScrew);
    return triangles ? &*triangles : nullptr;
}

// A rough tool far too wide for the thread's roots, a thin middle tool for what it leaves, a
// ball finish; coarse spacings keep the run short.
FourAxisJob restJob(const std::vector<MeshTriangle> &triangles)
{
    FourAxisJob job;
    for (const MeshTriangle &t : triangles)
        for (const auto &c : t.corners)
            job.vertices.push_back(c);
    job.roughDiameter = 6.0f;
    job.middleShape = 1;
    job.middleDiameter = 1.0f;
    job.layerHeight = 1.0f;
    job.roughStep = 1.5f;
    job.allowance = 0.3f;
    job.finishShape = 1;
    job.finishTipDiameter = 1.0f;
    job.finishShankDiameter = 1.0f;
    job.finishIncludedAngle = 0.0f;
    job.samplingSpacing = 1.0f;
    // Long enough for the middle tool to lift out of the roots to the safe cylinder.
    job.stickOut = {30.0f, 60.0f, 30.0f};
    job.spindleSpeeds = {12000, 10000, 9000};
    return job;
}

const FourAxisJobResult *restResult()
{
    static std::optional<FourAxisJobResult> result;
    if (!result && screw()) {
        const auto start = std::chrono::steady_clock::now();
        result = runFourAxisPipeline(restJob(*screw()));
        std::cerr << "rest job seconds: "
                  << std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()
                  << "\n";
    }
    return result ? &*result : nullptr;
}

// The planning frame the program's transform line stands for: its inverse.
PlanningTransform frameOfProgram(const std::string &program)
{
    const std::string first = program.substr(0, program.find('\n'));
    std::array<float, 16> c{};
    std::istringstream fields(first.substr(first.find('|', 6) + 1));
    std::string field;
    for (int n = 0; std::getline(fields, field, '|') && n < 16; ++n)
        c[std::size_t(n)] = std::stof(field.substr(4));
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
    return frame;
}

TEST(FourAxisMiddleStage, RestLeftByTheRoughToolGetsItsOwnBlock)
{
    const FourAxisJobResult *r = restResult();
    ASSERT_NE(r, nullptr) << "missing " << kScrew;
    const std::string &program = r->program;
    const std::size_t rough = program.find("ROUGHING"), rest = program.find("REST_MILLING"),
                      finish = program.find("FINISHING");
    ASSERT_NE(rough, std::string::npos);
    ASSERT_NE(rest, std::string::npos);
    ASSERT_NE(finish, std::string::npos);
    EXPECT_LT(rough, rest);
    EXPECT_LT(rest, finish);
    EXPECT_NE(program.find("\nT1 M6\n"), std::string::npos);
    EXPECT_NE(program.find("\nT2 M6\n", rest), std::string::npos);
    EXPECT_NE(program.find("\nT3 M6\n", finish), std::string::npos);
    EXPECT_NE(program.find("S10000 M3", rest), std::string::npos);
    EXPECT_EQ(fouraxistest::spindleProblems(program), std::vector<std::string>{});
    const std::vector<fouraxistest::RotaryTrace> sources{
        fouraxistest::traceRotaryWords(r->stagePrograms[0]),
        fouraxistest::traceRotaryWords(r->stagePrograms[1]),
        fouraxistest::traceRotaryWords(r->stagePrograms[2])};
    EXPECT_EQ(fouraxistest::rotaryProblems(fouraxistest::traceRotaryWords(program), sources),
              std::vector<std::string>{});
    std::size_t middleCuts = 0;
    for (const PreviewSegment &s : r->previewSegments)
        middleCuts += s.toolNumber == 2 && !s.rapid;
    EXPECT_GT(middleCuts, 10u);
}

// The rest block, inverted to planning poses and sampled every 0.05 mm and 0.5 degrees, never
// touches the part by FCL's answer with the middle tool to its whole length; the same block's
// feed moves pushed 0.5 mm towards the axis do.
TEST(FourAxisMiddleStage, TheRestBlockPassesTheGougeAuditThatCanFail)
{
    const FourAxisJobResult *r = restResult();
    ASSERT_NE(r, nullptr) << "missing " << kScrew;
    const FourAxisJob job = restJob(*screw());
    const MeshCollisionGeometry geometry =
        buildMeshCollisionGeometry(*screw(), frameOfProgram(r->program));
    const fouraxistest::FclReference fcl(geometry);
    const std::map<std::int32_t, ToolBody> tools{
        {2, makeToolShape(job.middleShape, job.middleDiameter, job.middleDiameter, job.stickOut[1],
                          0.0)}};
    const fouraxistest::ProgramAudit audit =
        fouraxistest::auditProgramWithFcl(r->program, fcl, tools, r->safeRadius, 2);
    EXPECT_GT(audit.samples, 100);
    EXPECT_GT(audit.nearPart, 100);
    EXPECT_EQ(audit.contacts, 0);

    const std::size_t rest = r->program.find("REST_MILLING");
    std::string pushed = r->program.substr(0, rest);
    std::istringstream lines(r->program.substr(rest));
    const std::regex zWord("Z(-?[0-9.]+)");
    for (std::string line; std::getline(lines, line);) {
        if (line.find("FINISHING") != std::string::npos)
            break;
        std::smatch m;
        if (line.rfind("G1 ", 0) == 0 && std::regex_search(line, m, zWord))
            line = m.prefix().str() + "Z" + std::to_string(std::stod(m[1]) - 0.5) +
                   m.suffix().str();
        pushed += line + "\n";
    }
    EXPECT_TRUE(fouraxistest::programTouchesByFcl(pushed, fcl, tools, 2));
}

// A bar the rough tool reaches all round leaves no rest: the middle stage returns without a
// program, says so, and the job goes on to finishing.
TEST(FourAxisMiddleStage, NothingLeftSkipsTheStage)
{
    std::vector<MeshTriangle> bar;
    const double lo[3] = {0, -4, -4}, hi[3] = {20, 4, 4};
    fouraxistest::addBox(bar, lo, hi);
    FourAxisJob job = restJob(bar);
    job.roughDiameter = 3.0f;
    job.finishEnabled = false;
    fenrik::test::LogCapture log;
    const FourAxisJobResult r = runFourAxisPipeline(job);
    EXPECT_TRUE(log.messagesIn(QStringLiteral("fenrik.fouraxis.middle"))
                    .contains(QStringLiteral("Rest milling: no toolpath regions; skipping T2 and "
                                             "continuing to finishing")))
        << log.text().toStdString();
    EXPECT_TRUE(r.stagePrograms[1].empty());
    EXPECT_EQ(r.program.find("REST_MILLING"), std::string::npos);
    EXPECT_EQ(r.program.find("T2 M6"), std::string::npos);
    EXPECT_NE(r.program.find("ROUGHING"), std::string::npos);
}

// The middle block is the same text whatever the number of threads.
TEST(FourAxisMiddleStage, OneAndEightThreadsWriteTheSameRestBlock)
{
    const FourAxisJobResult *r = restResult();
    ASSERT_NE(r, nullptr) << "missing " << kScrew;
    FourAxisJob job = restJob(*screw());
    job.finishEnabled = false;
    const int threads = omp_get_max_threads();
    omp_set_num_threads(1);
    const std::string one = runFourAxisPipeline(job).stagePrograms[1];
    omp_set_num_threads(8);
    const std::string eight = runFourAxisPipeline(job).stagePrograms[1];
    omp_set_num_threads(threads);
    ASSERT_FALSE(one.empty());
    EXPECT_EQ(one, eight);
    EXPECT_EQ(one, r->stagePrograms[1]);
}

// Stops the work once its progress has passed a mark, as the Stop button does.
class StopAfter : public JobContext
{
public:
    explicit StopAfter(double mark) : m_mark(mark) {}
    bool cancelled() const override { return m_stopped; }
    void progress(double fraction, const QString & = QString()) override
    {
        m_seen = std::max(m_seen, fraction);
        m_stopped = m_stopped || fraction > m_mark;
    }
    double seen() const { return m_seen; }

private:
    double m_mark;
    double m_seen = 0;
    bool m_stopped = false;
};

// Stop during the middle stage ends the job there, with its progress inside the stage's share.
TEST(FourAxisMiddleStage, StopEndsTheJobInTheMiddleStage)
{
    ASSERT_NE(screw(), nullptr) << "missing " << kScrew;
    FourAxisJob job = restJob(*screw());
    job.finishEnabled = false;
    StopAfter stop(0.61);
    EXPECT_THROW(runFourAxisPipeline(job, &stop), JobCancelled);
    EXPECT_GT(stop.seen(), 0.61);
    EXPECT_LT(stop.seen(), 0.7);
}

// A base contour or a bridge that collides stops the stage with the three counts; unsafe
// expanded paths alone do not.
TEST(FourAxisMiddleStage, OnlyBaseAndBridgeCollisionsRefuseTheSlices)
{
    middletool::MiddleToolPlan safe;
    safe.offsetUnsafe = 3;
    EXPECT_NO_THROW(refuseUnsafeMiddleSlices(safe));
    safe.bridgeFailures.resize(2);
    try {
        refuseUnsafeMiddleSlices(safe);
        ADD_FAILURE() << "two colliding bridges passed";
    } catch (const std::runtime_error &e) {
        EXPECT_STREQ(e.what(), "中刀基础轮廓或外扩刀路碰撞：基础 0，外扩 3（外扩异常将按残料区域丢弃），"
                               "桥接 2；未生成加工程序");
    }
}

// The job's middle tool never checks its base contours itself (the base is planned apart), so
// a collision there is made here: the real safety step's answer with one base contour found
// colliding. The stage stops with its message before any region, link or program is made.
TEST(FourAxisMiddleStage, ACollidingBaseContourStopsTheStageBeforeItWritesAnything)
{
    const FourAxisJobResult *r = restResult();
    ASSERT_NE(r, nullptr) << "missing " << kScrew;
    const FourAxisJob job = restJob(*screw());
    RestParams rest;
    rest.roughTool = makeToolShape(job.roughShape, job.roughDiameter, job.roughDiameter,
                                   job.stickOut[0], 0.0);
    rest.middleTool = makeToolShape(job.middleShape, job.middleDiameter, job.middleDiameter,
                                    job.stickOut[1], 0.0);
    rest.allowance = job.allowance;
    rest.roughStep = job.roughStep;
    FinishParams finish;
    finish.finishTool = makeToolShape(job.finishShape, job.finishTipDiameter,
                                      job.finishShankDiameter, job.stickOut[2], 0.0);
    finish.samplingSpacing = finish.atomicSpacing = job.samplingSpacing;
    finish.toolLength = job.stickOut[2];
    const SliceSet slices =
        sliceMeshAlongAxis(*screw(), {1, 0, 0}, job.middleDiameter * 0.5f, 1e-5f);
    std::uint64_t expanded = 0;
    bool asked = false;
    const MiddleSliceSafetyStep colliding = [&](radial::PlannerResult plan, float radius,
                                                float reach, bool separateBase, JobContext *part) {
        asked = true;
        EXPECT_TRUE(separateBase);
        middletool::MiddleToolPlan safe = middletool::planMiddleSliceSafety(
            std::move(plan), radius, reach, separateBase, part);
        EXPECT_EQ(safe.baseUnsafe, 0u) << "the separate base is never checked";
        safe.baseUnsafe = 1;
        expanded = safe.offsetUnsafe;
        return safe;
    };
    StopAfter watch(2.0);
    try {
        runFourAxisMiddleStage(*screw(), slices, finish, rest, frameOfProgram(r->program), 0.1f,
                               &watch, colliding);
        ADD_FAILURE() << "a colliding base contour was milled";
    } catch (const std::runtime_error &e) {
        EXPECT_EQ(std::string(e.what()),
                  "中刀基础轮廓或外扩刀路碰撞：基础 1，外扩 " + std::to_string(expanded) +
                      "（外扩异常将按残料区域丢弃），桥接 0；未生成加工程序");
    }
    EXPECT_TRUE(asked);
    // The safety step ends at 0.7 of the stage; regions, links and writing come after it.
    EXPECT_LE(watch.seen(), 0.7);
}

std::string fileText(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Asked for, the middle stage writes its findings and its stages' records into a folder
// without changing its block; the stages run again from those files give back the same
// regions, the same connected path and the same program.
TEST(FourAxisMiddleStage, TheStageWritesItsFilesAndTheFileStagesRunFromThem)
{
    const FourAxisJobResult *r = restResult();
    ASSERT_NE(r, nullptr) << "missing " << kScrew;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::filesystem::path folder = dir.path().toStdString();
    FourAxisJob job = restJob(*screw());
    job.finishEnabled = false;
    job.middleDiagnosticsFolder = folder.u8string();
    const FourAxisJobResult written = runFourAxisPipeline(job);
    ASSERT_FALSE(written.stagePrograms[1].empty());
    EXPECT_EQ(written.stagePrograms[1], r->stagePrograms[1]);

    const struct
    {
        const char *name;
        const char *header;
    } files[] = {
        {"bridge_safety.csv", "gap_index,layer,sample_index,sample_count,"},
        {"offset_safety.csv", "index,layer,offset_level,cl_x,cl_y,cl_z,dir_x,dir_y,dir_z,"},
        {"middle_offsets.csv", "index,layer,offset_level,motion,cl_x,"},
        {"rest_contours.csv", "slice_role,slice_layer,"},
        {"middle_intersections.csv", "slice_role,slice_layer,polygon_id,offset_level,segment_id,"},
        {"middle_regions.csv", "spatial_region_id,exit_branch_id,machining_region_id,"},
        {"middle_connected.csv", "sequence,"},
    };
    for (const auto &f : files) {
        const std::string text = fileText(folder / f.name);
        EXPECT_EQ(text.rfind(f.header, 0), 0u) << f.name << ": " << text.substr(0, 80);
        EXPECT_EQ(std::filesystem::status(folder / f.name).permissions() &
                      (std::filesystem::perms::group_read | std::filesystem::perms::others_read),
                  std::filesystem::perms::none)
            << f.name;
    }
    EXPECT_GT(std::count(fileText(folder / "middle_offsets.csv").begin(),
                         fileText(folder / "middle_offsets.csv").end(), '\n'),
              10);

    // Stage 4 from the intersections file.
    middletool::runMiddleRegionsFromCsv(folder / "middle_intersections.csv",
                                        folder / "regions_again.csv", {15.0, 30.0, 1.0, true});
    EXPECT_EQ(fileText(folder / "regions_again.csv"), fileText(folder / "middle_regions.csv"));
    // The connection from the regions file, with the part in the planning frame.
    const PlanningTransform frame = frameOfProgram(r->program);
    PlannerMesh mesh;
    for (const MeshTriangle &t : *screw()) {
        MeshTriangle m;
        for (std::size_t c = 0; c < 3; ++c) {
            const auto &p = t.corners[c];
            for (std::size_t i = 0; i < 3; ++i)
                m.corners[c][i] = frame[i] * p[0] + frame[3 + i] * p[1] + frame[6 + i] * p[2] +
                                  frame[9 + i];
            mesh.vertices.push_back(m.corners[c]);
        }
        mesh.triangles.push_back(m);
    }
    const ToolShape middle = makeToolShape(job.middleShape, job.middleDiameter,
                                           job.middleDiameter, job.stickOut[1], 0.0);
    middletool::runMiddleConnectionFromCsv(folder / "middle_regions.csv",
                                           folder / "connected_again.csv", mesh, middle,
                                           {15.0, 1.0, 0.02, 2.0, true});
    EXPECT_EQ(fileText(folder / "connected_again.csv"), fileText(folder / "middle_connected.csv"));
    // The program from the connected file: the stage's block after its spindle and coolant.
    EXPECT_GT(middletool::writeMiddleFinishGcodeFromCsv(folder / "middle_connected.csv",
                                                        folder / "middle.nc", middle,
                                                        job.feeds[1], true),
              10);
    const std::string block = written.stagePrograms[1];
    const std::string prefix = "S10000 M3\nM9\n";
    ASSERT_EQ(block.rfind(prefix, 0), 0u) << block.substr(0, 40);
    EXPECT_EQ(fileText(folder / "middle.nc"), block.substr(prefix.size()));
}

} // namespace middlestage_cases
