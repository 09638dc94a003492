#include "CombinedProgramChecks.h"
#include "FclReference.h"
#include "FourAxisFixtures.h"

#include <fouraxis/collision/MeshCollisionGeometry.h>
#include <fouraxis/collision/ToolBody.h>
#include <fouraxis/job/FourAxisJob.h>
#include <fouraxis/job/StageRecords.h>

#include <platform/Job.h>

#include <gtest/gtest.h>

#include <omp.h>

#include <algorithm>
#include <chrono>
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
    testing::internal::CaptureStderr();
    const FourAxisJobResult r = runFourAxisPipeline(job);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("Rest milling: no toolpath regions; skipping T2 and continuing to "
                       "finishing"),
              std::string::npos);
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

} // namespace middlestage_cases
