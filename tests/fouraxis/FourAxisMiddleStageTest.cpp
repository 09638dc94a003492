#include "CombinedProgramChecks.h"
#include "FclReference.h"
#include "FourAxisFixtures.h"
#include "RoughStockSweep.h"

#include <fouraxis/collision/MeshCollisionGeometry.h>
#include <fouraxis/collision/ToolBody.h>
#include <fouraxis/combine/internal/StockEntries.h>
#include <fouraxis/dexel/internal/StockAfterProgram.h>
#include <fouraxis/job/FourAxisJob.h>
#include <fouraxis/job/internal/MiddleStage.h>
#include <fouraxis/job/RoughStage.h>
#include <fouraxis/layers/internal/PlaneFrame.h>
#include <fouraxis/job/StageRecords.h>
#include <fouraxis/workbench/MiddleFileStages.h>
#include <fouraxis/middletool/internal/MiddleFinishWriter.h>
#include <fouraxis/middletool/internal/MiddleSliceSafety.h>

#include <platform/Job.h>
#include <support/LogCapture.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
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
// feed moves pushed 1 mm past the allowance towards the axis do.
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
            line = m.prefix().str() + "Z" + std::to_string(std::stod(m[1]) - job.allowance - 1.0) +
                   m.suffix().str();
        pushed += line + "\n";
    }
    EXPECT_TRUE(fouraxistest::programTouchesByFcl(pushed, fcl, tools, 2));
}

// The sculpted head scaled to 39 mm across.
const std::vector<MeshTriangle> *head()
{
    static const auto triangles = [] {
        auto t = fouraxistest::packagedPart("/usr/share/opencascade/data/stl/head.stl");
        if (t)
            for (MeshTriangle &m : *t)
                for (auto &c : m.corners)
                    for (float &v : c)
                        v *= 0.1f;
        return t;
    }();
    return triangles ? &*triangles : nullptr;
}

// The rest job on the head with the job's own rough tool, layers and steps, no finish.
FourAxisJob headJob()
{
    FourAxisJob job = restJob(*head());
    job.roughDiameter = 3.175f;
    job.roughStep = 0.5f;
    job.layerHeight = 0.5f;
    job.finishEnabled = false;
    return job;
}

const FourAxisJobResult *headResult()
{
    static std::optional<FourAxisJobResult> result;
    if (!result && head())
        result = runFourAxisPipeline(headJob());
    return result ? &*result : nullptr;
}

// Every feed move's Z lowered by `by`: the tool pushed along its axis towards the part.
std::string pushedTowardsTheAxis(const std::string &program, double by)
{
    std::istringstream lines(program);
    const std::regex zWord("Z(-?[0-9.]+)");
    std::string out;
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        if (line.rfind("G1 ", 0) == 0 && std::regex_search(line, m, zWord))
            line = m.prefix().str() + "Z" + std::to_string(std::stod(m[1]) - by) +
                   m.suffix().str();
        out += line + "\n";
    }
    return out;
}

// The middle tool takes the rest down to the allowance, not into it: FCL finds the part
// nowhere within (allowance - 0.01 mm) of its flutes along the whole rest block, on the screw
// and on the sculpted head scaled to 39 mm across. The same check finds the block's feed
// moves pushed 0.5 mm towards the axis.
TEST(FourAxisMiddleStage, TheRestBlockLeavesTheAllowanceByFcl)
{
    struct Case
    {
        const char *name;
        const std::vector<MeshTriangle> *triangles;
        const FourAxisJobResult *(*result)();
        FourAxisJob (*job)();
    };
    const Case cases[] = {{"screw", screw(), restResult, [] { return restJob(*screw()); }},
                          {"head", head(), headResult, headJob}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.triangles) {
            std::cerr << c.name << " is not installed (occt-misc)\n";
            continue;
        }
        const FourAxisJob job = c.job();
        const FourAxisJobResult *r = c.result();
        ASSERT_FALSE(r->stagePrograms[1].empty());
        const MeshCollisionGeometry geometry =
            buildMeshCollisionGeometry(*c.triangles, frameOfProgram(r->program));
        const fouraxistest::FclReference fcl(geometry);
        const ToolBody middle(makeToolShape(job.middleShape, job.middleDiameter,
                                            job.middleDiameter, job.stickOut[1], 0.0));
        const double keep = job.allowance - 0.01;
        const fouraxistest::ProgramAudit kept =
            fouraxistest::auditClearanceWithFcl(r->program, fcl, middle, 2, keep, r->safeRadius);
        EXPECT_GT(kept.nearPart, 100);
        EXPECT_EQ(kept.contacts, 0);
        EXPECT_GT(fouraxistest::auditClearanceWithFcl(pushedTowardsTheAxis(r->program, 0.5), fcl,
                                                      middle, 2, keep, r->safeRadius)
                      .contacts,
                  0);
    }
}

// Every block of the rest program turns A by the writer's 2 degrees at most, its transfers
// too, by the test's own reading of the A words: a transfer that turned the part through tens
// of degrees in one block swept the tool round through the rest material, on a path the
// machine's interpolation makes, not the one the planner looked at.
TEST(FourAxisMiddleStage, NoBlockOfTheRestProgramTurnsAMoreThanTwoDegrees)
{
    const FourAxisJobResult *r = restResult();
    ASSERT_NE(r, nullptr) << "missing " << kScrew;
    const fouraxistest::RotaryTrace trace = fouraxistest::traceRotaryWords(r->stagePrograms[1]);
    std::size_t blocks = 0;
    double most = 0;
    for (const std::vector<double> &block : trace)
        for (std::size_t i = 1; i < block.size(); ++i) {
            most = std::max(most, std::fabs(block[i] - block[i - 1]));
            ++blocks;
        }
    EXPECT_GT(blocks, 100u);
    EXPECT_LE(most, 2.0 + 1e-4);
}

// What the rough program left beside one middle layer, by the brute-force sweep and FCL:
// samples of the plane's remaining stock (rays a degree apart, 0.1 mm along them) more than
// the allowance from the part. Only what lies under the part's farthest crossing of each ray
// (plus a margin) is looked at: the rest regions lie there, and so does all that radial
// cutting cannot see.
struct LeftMaterial
{
    struct Sample
    {
        double x = 0, y = 0, area = 0;
        bool shadowed = false; // the ray outwards from it meets the part
    };
    std::vector<Sample> samples;
};

LeftMaterial leftBesideLayer(const fouraxistest::PlaneStock &plane, double angleStep,
                             const std::vector<std::array<double, 4>> &section,
                             const fouraxistest::FclReference &fcl, double allowance, double margin)
{
    LeftMaterial out;
    const double bin = 0.1;
    std::vector<double> reachBeside(plane.rays.size(), 0.0);
    for (const auto &sg : section)
        for (const auto &q :
             {std::array<double, 2>{sg[0], sg[1]}, std::array<double, 2>{sg[2], sg[3]}}) {
            const double rho = std::hypot(q[0], q[1]);
            // Rays whose samples come within the margin of this corner.
            const double spread =
                std::asin(std::min(1.0, margin / std::max(rho, margin))) + angleStep;
            const double at = std::atan2(q[1], q[0]);
            const int n = int(plane.rays.size());
            for (int k = int(std::floor((at - spread) / angleStep));
                 k <= int(std::ceil((at + spread) / angleStep)); ++k) {
                const std::size_t j = std::size_t(((k % n) + n) % n);
                reachBeside[j] = std::max(reachBeside[j], rho);
            }
        }
    for (std::size_t j = 0; j < plane.rays.size(); ++j) {
        const double c = std::cos(double(j) * angleStep), s = std::sin(double(j) * angleStep);
        // The ray's crossings of the section, for inside tests and its farthest part.
        std::vector<double> crossings;
        for (const auto &sg : section) {
            const double ex = sg[2] - sg[0], ey = sg[3] - sg[1];
            const double den = c * ey - s * ex;
            if (std::fabs(den) < 1e-12)
                continue;
            const double t = (sg[0] * ey - sg[1] * ex) / den;
            const double u = (sg[0] * s - sg[1] * c) / den;
            if (t > 0 && u >= 0 && u < 1)
                crossings.push_back(t);
        }
        std::sort(crossings.begin(), crossings.end());
        double farthest = crossings.empty() ? 0 : crossings.back();
        // A ray through a gap in the section (a slot) still runs under the part beside it.
        farthest = std::max(farthest, reachBeside[j]);
        for (const auto &[from, to] : plane.rays[j])
            for (double rho = from + bin / 2; rho < std::min(to, farthest + margin); rho += bin) {
                const auto beyond =
                    crossings.end() - std::upper_bound(crossings.begin(), crossings.end(), rho);
                if (beyond % 2 == 1)
                    continue; // inside the part
                const double x = rho * c, y = rho * s;
                if (fcl.distanceTo({x, y, plane.height}) <= allowance)
                    continue;
                out.samples.push_back(
                    {x, y, rho * angleStep * bin, !crossings.empty() && rho < crossings.back()});
            }
    }
    return out;
}

using Polygons = std::vector<std::vector<std::array<double, 2>>>;

Polygons polygonsOf(const Clip::PathsD &paths)
{
    Polygons out;
    for (const Clip::PathD &p : paths) {
        out.emplace_back();
        for (const Clip::PointD &q : p)
            out.back().push_back({q.x, q.y});
    }
    return out;
}

// How a layer's rest regions compare with what the rough program left: the area of left
// material the radial cut cannot see (shadowed) and of it what no middle-tool centre in the
// regions reaches; the regions' area and of it where a centre reaches nothing left.
struct RestAgreement
{
    double shadowed = 0;
    double shadowedMissed = 0;
    double claimed = 0;
    double claimedEmpty = 0;
};

RestAgreement compareRest(const LeftMaterial &left, const Polygons &rest, double reach)
{
    RestAgreement a;
    std::map<std::pair<int, int>, std::vector<std::array<double, 2>>> buckets;
    for (const LeftMaterial::Sample &s : left.samples) {
        buckets[{int(std::floor(s.x)), int(std::floor(s.y))}].push_back({s.x, s.y});
        if (!s.shadowed)
            continue;
        a.shadowed += s.area;
        if (!fouraxistest::insidePolygons(rest, s.x, s.y) &&
            fouraxistest::distanceToPolygons(rest, s.x, s.y) > reach)
            a.shadowedMissed += s.area;
    }
    const double step = 0.1;
    for (const auto &polygon : rest) {
        double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
        for (const auto &v : polygon) {
            x0 = std::min(x0, v[0]);
            x1 = std::max(x1, v[0]);
            y0 = std::min(y0, v[1]);
            y1 = std::max(y1, v[1]);
        }
        for (double x = x0 + step / 2; x < x1; x += step)
            for (double y = y0 + step / 2; y < y1; y += step) {
                if (!fouraxistest::insidePolygons({polygon}, x, y))
                    continue;
                a.claimed += step * step;
                bool reaches = false;
                for (int bx = int(std::floor(x)) - 1; bx <= int(std::floor(x)) + 1 && !reaches;
                     ++bx)
                    for (int by = int(std::floor(y)) - 1; by <= int(std::floor(y)) + 1 && !reaches;
                         ++by) {
                        const auto it = buckets.find({bx, by});
                        if (it != buckets.end())
                            for (const auto &q : it->second)
                                reaches = reaches || std::hypot(q[0] - x, q[1] - y) <= reach;
                    }
                if (!reaches)
                    a.claimedEmpty += step * step;
            }
    }
    return a;
}

struct RestCheck
{
    std::vector<std::int32_t> layers;
    std::vector<LeftMaterial> left;
    std::vector<Polygons> rest;
    double reach = 0;
};

// The screw's rough program cut on the stock in every middle layer's plane, once.
const RestCheck *restCheck()
{
    static std::optional<RestCheck> check;
    const FourAxisJobResult *r = restResult();
    if (check || !r)
        return check ? &*check : nullptr;
    const FourAxisJob job = restJob(*screw());
    const MeshCollisionGeometry geometry =
        buildMeshCollisionGeometry(*screw(), frameOfProgram(r->program));
    const fouraxistest::FclReference fcl(geometry);
    std::vector<double> heights;
    check.emplace();
    for (const auto &[index, layer] : r->restRegions) {
        heights.push_back(layer.height);
        check->layers.push_back(index);
        check->rest.push_back(polygonsOf(layer.restRegions));
    }
    // The middle tool's reach from a centre, and a sample's width of slack.
    check->reach = job.middleDiameter / 2.0 + 0.05;
    const fouraxistest::SweptStock stock = fouraxistest::sweepRoughProgram(
        r->stagePrograms[0], {job.roughDiameter / 2.0, job.stickOut[0], job.roughShape == 1},
        geometry.maxRadius + 1.0, heights, 3.14159265358979323846 / 180);
    for (std::size_t i = 0; i < heights.size(); ++i)
        check->left.push_back(
            leftBesideLayer(stock.planes[i], stock.angleStep,
                            fouraxistest::planeSectionSegments(geometry.triangles, heights[i]), fcl,
                            job.allowance + 0.05, check->reach + 1.0));
    return &*check;
}

// The rest regions the middle stage mills against the rough program itself, cut out of the
// stock by an independent sweep: wherever a region lets the middle tool's centre go, material
// above the allowance was left within its reach, and what the radial cut cannot see is within
// reach of a region. The one layer where the regions leave some out (a strip just under the
// shank, which the shank's section a tool radius away closes to the middle tool in that plane;
// under a tenth of that layer's shadowed rest) is what the tolerance per layer allows.
TEST(FourAxisMiddleStage, RestRegionsAgreeWithTheRoughProgramCutOnStock)
{
    const RestCheck *check = restCheck();
    ASSERT_NE(check, nullptr) << "missing " << kScrew;
    ASSERT_GT(check->layers.size(), 10u);
    RestAgreement total;
    for (std::size_t i = 0; i < check->layers.size(); ++i) {
        const RestAgreement a = compareRest(check->left[i], check->rest[i], check->reach);
        total.shadowed += a.shadowed;
        total.shadowedMissed += a.shadowedMissed;
        total.claimed += a.claimed;
        total.claimedEmpty += a.claimedEmpty;
        EXPECT_LE(a.claimedEmpty, 0.02 * a.claimed + 0.05) << "layer " << check->layers[i];
        EXPECT_LE(a.shadowedMissed, 0.1 * a.shadowed + 0.05) << "layer " << check->layers[i];
    }
    std::cerr << "rest regions " << total.claimed << " mm2 (" << total.claimedEmpty
              << " with nothing left in reach); shadowed rest " << total.shadowed << " mm2 ("
              << total.shadowedMissed << " out of reach)\n";
    EXPECT_GT(total.claimed, 500.0);
    EXPECT_GT(total.shadowed, 500.0);
    EXPECT_LE(total.shadowedMissed, 0.01 * total.shadowed);
}

// The same check fails for regions that are wrong: turned a quarter about the axis they claim
// where the cut left nothing and miss what it left; dropped for a layer, its rest is missed.
TEST(FourAxisMiddleStage, TheRestCheckCatchesWrongRegions)
{
    const RestCheck *check = restCheck();
    ASSERT_NE(check, nullptr) << "missing " << kScrew;
    std::size_t widest = 0;
    double most = 0;
    for (std::size_t i = 0; i < check->layers.size(); ++i) {
        const double shadowed = compareRest(check->left[i], check->rest[i], check->reach).shadowed;
        if (shadowed > most) {
            most = shadowed;
            widest = i;
        }
    }
    Polygons turned = check->rest[widest];
    for (auto &polygon : turned)
        for (auto &v : polygon)
            v = {-v[1], v[0]};
    const RestAgreement t = compareRest(check->left[widest], turned, check->reach);
    EXPECT_GT(t.claimedEmpty, 0.2 * t.claimed);
    EXPECT_GT(t.shadowedMissed, 0.5 * t.shadowed);
    const RestAgreement dropped = compareRest(check->left[widest], {}, check->reach);
    EXPECT_EQ(dropped.shadowedMissed, dropped.shadowed);
    EXPECT_GT(dropped.shadowed, 50.0);
}

// The stock the job's diagnostics keep of the rough program equals the test's own sweep of it,
// ray by ray, on a few levels across the screw, on any number of threads; a sweep with a
// thinner tool differs.
TEST(FourAxisMiddleStage, TheRoughStockFieldEqualsAnIndependentSweep)
{
    const FourAxisJobResult *r = restResult();
    ASSERT_NE(r, nullptr) << "missing " << kScrew;
    const FourAxisJob job = restJob(*screw());
    const MeshCollisionGeometry geometry =
        buildMeshCollisionGeometry(*screw(), frameOfProgram(r->program));
    const float radius = float(geometry.maxRadius) + 1.0f;
    const ToolShape rough =
        makeToolShape(job.roughShape, job.roughDiameter, job.roughDiameter, job.stickOut[0], 0.0);
    const CylindricalDexelField field =
        stockAfterProgram(r->stagePrograms[0], rough, radius, 2.0f, 18.0f, 4.0f, 0.2f);
    ASSERT_EQ(field.zCount, 5);
    std::vector<double> heights;
    for (std::int32_t h = 0; h < field.zCount; ++h)
        heights.push_back(dexelZAt(field, h));
    const auto mismatches = [&](double toolRadius) {
        const fouraxistest::SweptStock sweep = fouraxistest::sweepRoughProgram(
            r->stagePrograms[0], {toolRadius, job.stickOut[0], false}, radius, heights,
            double(field.angleStep));
        EXPECT_EQ(sweep.planes.front().rays.size(), std::size_t(field.angleCount));
        int differ = 0;
        for (std::int32_t h = 0; h < field.zCount; ++h)
            for (std::int32_t a = 0; a < field.angleCount; ++a) {
                double left = 0;
                for (const auto &[from, to] : sweep.planes[std::size_t(h)].rays[std::size_t(a)])
                    left += to - from;
                const double kept =
                    double(totalDexelIntervalLength(copyDexelRayIntervals(field, h, a)));
                differ += std::fabs(left - kept) > 0.01 ? 1 : 0;
            }
        return differ;
    };
    EXPECT_EQ(mismatches(job.roughDiameter / 2.0), 0);
    EXPECT_GT(mismatches(job.roughDiameter / 2.0 - 0.5), 100);

    // The levels go to the OpenMP team: one thread gives the same rays.
    const int threads = omp_get_max_threads();
    omp_set_num_threads(1);
    const CylindricalDexelField alone =
        stockAfterProgram(r->stagePrograms[0], rough, radius, 2.0f, 18.0f, 4.0f, 0.2f);
    omp_set_num_threads(threads);
    ASSERT_EQ(alone.cells.size(), field.cells.size());
    ASSERT_EQ(alone.intervals.size(), field.intervals.size());
    for (std::size_t i = 0; i < field.intervals.size(); ++i) {
        ASSERT_EQ(alone.intervals[i].start, field.intervals[i].start) << i;
        ASSERT_EQ(alone.intervals[i].end, field.intervals[i].end) << i;
    }
}

// The rapids of a program that meet the stock, told for a failure message.
std::string contactsText(const std::vector<fouraxistest::RapidContact> &contacts)
{
    std::ostringstream out;
    for (std::size_t i = 0; i < contacts.size() && i < 5; ++i)
        out << "move " << contacts[i].move << " at X" << contacts[i].at.x << " Y" << contacts[i].at.y
            << " Z" << contacts[i].at.z << " A" << contacts[i].at.a << " meets "
            << contacts[i].depth << " mm\n";
    return out.str();
}

// Every rapid of the middle and finish programs, cut in order after the programs before them
// by the brute-force sweep (planes 0.5 mm apart along the screw, rays a degree apart), meets
// no material the earlier stages or its own earlier moves left. The middle program with its
// feeds written as rapids is caught.
TEST(FourAxisMiddleStage, NoRapidOfTheLaterStagesMeetsTheStockLeftBeforeIt)
{
    const FourAxisJobResult *r = restResult();
    ASSERT_NE(r, nullptr) << "missing " << kScrew;
    const FourAxisJob job = restJob(*screw());
    const MeshCollisionGeometry geometry =
        buildMeshCollisionGeometry(*screw(), frameOfProgram(r->program));
    double lo = 1e9, hi = -1e9;
    for (const CollisionTriangle &t : geometry.triangles)
        for (const auto &v : t.v) {
            lo = std::min(lo, v[2]);
            hi = std::max(hi, v[2]);
        }
    std::vector<double> heights;
    for (double z = lo - 1.0; z <= hi + 1.0; z += 0.5)
        heights.push_back(z);
    const fouraxistest::SweepTool rough{job.roughDiameter / 2.0, job.stickOut[0],
                                        job.roughShape == 1};
    const fouraxistest::SweepTool middle{job.middleDiameter / 2.0, job.stickOut[1],
                                         job.middleShape == 1};
    const fouraxistest::SweepTool finish{job.finishTipDiameter / 2.0, job.stickOut[2],
                                         job.finishShape == 1};
    ASSERT_EQ(job.finishTipDiameter, job.finishShankDiameter);
    fouraxistest::SweptStock stock = fouraxistest::sweepRoughProgram(
        r->stagePrograms[0], rough,
        radialSizeAcross(job.vertices, {1.0f, 0.0f, 0.0f}) + RestParams{}.stockMargin, heights,
        3.14159265358979323846 / 180);
    const fouraxistest::SweptStock afterRough = stock;
    ASSERT_FALSE(r->stagePrograms[1].empty());
    ASSERT_FALSE(r->stagePrograms[2].empty());

    const auto middleContacts = fouraxistest::cutProgramFromStock(stock, r->stagePrograms[1], middle);
    EXPECT_EQ(middleContacts.size(), 0u) << contactsText(middleContacts);
    const auto finishContacts = fouraxistest::cutProgramFromStock(stock, r->stagePrograms[2], finish);
    EXPECT_EQ(finishContacts.size(), 0u) << contactsText(finishContacts);

    std::string rapidOnly = r->stagePrograms[1];
    for (std::size_t at = rapidOnly.find("G1 "); at != std::string::npos;
         at = rapidOnly.find("G1 ", at))
        rapidOnly[at + 1] = '0';
    fouraxistest::SweptStock again = afterRough;
    EXPECT_GT(fouraxistest::cutProgramFromStock(again, rapidOnly, middle).size(), 100u);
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
    // Every worker asks while the reporting one may set it.
    bool cancelled() const override { return m_stopped.load(); }
    void progress(double fraction, const QString & = QString()) override
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_seen = std::max(m_seen, fraction);
        if (fraction > m_mark)
            m_stopped = true;
    }
    double seen() const
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_seen;
    }

private:
    const double m_mark;
    mutable std::mutex m_mutex;
    double m_seen = 0;
    std::atomic<bool> m_stopped{false};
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
        {"three_slice_rest.csv", "slice_role,slice_layer,dexel_z_index,z_mm,contour_id,"},
    };
    for (const auto &f : files) {
        const std::string text = fileText(folder / f.name);
        EXPECT_EQ(text.rfind(f.header, 0), 0u) << f.name << ": " << text.substr(0, 80);
        EXPECT_EQ(std::filesystem::status(folder / f.name).permissions() &
                      (std::filesystem::perms::group_read | std::filesystem::perms::others_read),
                  std::filesystem::perms::none)
            << f.name;
    }
    const std::string offsets = fileText(folder / "middle_offsets.csv");
    EXPECT_GT(std::count(offsets.begin(), offsets.end(), '\n'), 10);
    // The rough stock holds material at the slices, so they have rest contours to show.
    const std::string rest = fileText(folder / "three_slice_rest.csv");
    EXPECT_GT(std::count(rest.begin(), rest.end(), '\n'), 10);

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
                                           {15.0, 1.0, 0.02, 2.0, true, job.allowance});
    EXPECT_EQ(fileText(folder / "connected_again.csv"), fileText(folder / "middle_connected.csv"));
    // The program from the connected file: the stage's block after its spindle and coolant.
    EXPECT_GT(middletool::writeMiddleFinishGcodeFromCsv(folder / "middle_connected.csv",
                                                        folder / "middle.nc", middle,
                                                        job.feeds[1], true),
              10);
    const std::string block = written.stagePrograms[1];
    const std::string prefix = "S10000 M3\nM9\n";
    ASSERT_EQ(block.rfind(prefix, 0), 0u) << block.substr(0, 40);
    // The job feeds its ways into the stock; the file road writes the plan as it is.
    middletool::MiddleConnectionResult connected;
    connected.moves = middletool::readConnectedPathCsv((folder / "middle_connected.csv").string());
    const middletool::MiddleFinishProgram planned =
        middletool::buildMiddleFinishProgram(connected, middle, job.feeds[1], true);
    EXPECT_EQ(planned.text(), fileText(folder / "middle.nc"));
    EXPECT_EQ(feedEntriesIntoStock(planned.program,
                                   radialSizeAcross(job.vertices, {1.0f, 0.0f, 0.0f}) +
                                       RestParams{}.stockMargin,
                                   job.middleDiameter * 0.5, 1.0, job.feeds[1])
                  .text(),
              block.substr(prefix.size()));
}

} // namespace middlestage_cases
