// Four-axis jobs a hostile but valid scene can ask for: a cylinder of sliver triangles, a
// part buried under copies of one triangle, a stock far wider than the part. Each runs in a
// child under a memory limit, filled as the window fills its snapshot, and is planned or
// refused with its figure within bounds a user can wait for.

#include <fouraxis/job/FourAxisJob.h>

#include <platform/Job.h>

#include <support/BoundedChild.h>
#include <support/CaseName.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using fouraxis::FourAxisJob;
using Point = std::array<float, 3>;

constexpr fenrik::test::ChildBounds kBounds{1024, 10.0};
constexpr double kPi = 3.14159265358979323846;

// A closed cylinder along X of `facets` faces around, each face two triangles the whole
// length long: many facets make slivers.
std::vector<Point> cylinder(int facets, float radius, float length)
{
    std::vector<Point> v;
    v.reserve(std::size_t(facets) * 12);
    const auto at = [&](int k, float x) {
        const double a = 2.0 * kPi * double(k % facets) / facets;
        return Point{x, radius * float(std::cos(a)), radius * float(std::sin(a))};
    };
    for (int k = 0; k < facets; ++k) {
        const Point a0 = at(k, 0), a1 = at(k + 1, 0), b0 = at(k, length), b1 = at(k + 1, length);
        v.insert(v.end(), {a0, b0, b1, a0, b1, a1});
        v.insert(v.end(), {Point{0, 0, 0}, a0, a1, Point{length, 0, 0}, b1, b0});
    }
    return v;
}

// The job as the window's snapshot has it: three tools of the library, the layer height
// half the middle tool, every stage.
FourAxisJob windowJob(std::vector<Point> vertices)
{
    FourAxisJob job;
    job.vertices = std::move(vertices);
    job.roughShape = 0;
    job.middleShape = 1;
    job.finishShape = 2;
    job.roughDiameter = 6.0f;
    job.middleDiameter = 3.175f;
    job.finishTipDiameter = 0.5f;
    job.finishShankDiameter = 3.175f;
    job.finishIncludedAngle = 20.0f;
    job.layerHeight = job.middleDiameter * 0.5f;
    job.stickOut = {30.0f, 30.0f, 30.0f};
    job.spindleSpeeds = {12000, 12000, 12000};
    return job;
}

struct HostileJob
{
    const char *name;
    FourAxisJob (*make)();
    // Empty where the job is planned; else words of the refusal.
    const char *refusal;
};

void runWithinBounds(const HostileJob &c)
{
    fenrik::test::boundChild(kBounds);
    const FourAxisJob job = c.make();
    std::string outcome;
    bool ok = false;
    try {
        InlineJobContext context;
        const fouraxis::FourAxisJobResult made = fouraxis::runFourAxisPipeline(job, &context);
        outcome = "planned, " + std::to_string(made.motionCount) + " motions";
        ok = !*c.refusal && made.motionCount > 0;
    } catch (const std::exception &e) {
        outcome = std::string("refused: ") + e.what();
        ok = *c.refusal && outcome.find(c.refusal) != std::string::npos;
    }
    fenrik::test::endChild(c.name, ok, outcome, kBounds);
}

class HostileFourAxisJob : public ::testing::TestWithParam<HostileJob>
{
};

TEST_P(HostileFourAxisJob, IsPlannedOrRefusedWithinBounds)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(runWithinBounds(GetParam()), ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(
    Jobs, HostileFourAxisJob,
    ::testing::Values(
        // Every sliver crosses every slice: 6.3 GB, and Stop heard only after 50 s.
        HostileJob{"a_cylinder_of_four_hundred_thousand_slivers",
                   [] { return windowJob(cylinder(100000, 10.0f, 20.0f)); },
                   "cross the four-axis slices"},
        // Copies of one triangle stacked their segments in every slice: past two minutes.
        HostileJob{"a_part_under_two_hundred_thousand_copies_of_a_triangle",
                   [] {
                       std::vector<Point> v = cylinder(16, 4.0f, 6.0f);
                       const std::vector<Point> first(v.begin(), v.begin() + 3);
                       for (int k = 0; k < 200000; ++k)
                           v.insert(v.end(), first.begin(), first.end());
                       FourAxisJob job = windowJob(std::move(v));
                       job.middleEnabled = job.finishEnabled = false;
                       return job;
                   },
                   ""},
        // The roughing rings from a radius of 100 m: past two minutes, or one allocation
        // refused at once under a memory limit.
        HostileJob{"a_stock_of_radius_one_hundred_metres",
                   [] {
                       FourAxisJob job = windowJob(cylinder(16, 4.0f, 6.0f));
                       job.stockRadius = 1e5f;
                       return job;
                   },
                   "Roughing the stock of radius 100000.0 mm"}),
    [](const auto &info) { return fenrik::test::caseName(info.param.name); });

} // namespace
