// Jobs a hostile but valid project can ask for: a pocket whose every value lies within its own
// bound but whose passes over all its layers do not, and four-axis parts of sliver triangles,
// of copies of one triangle, and in a stock far wider than the part. Each is calculated as the
// window does (the pocket's bounds first, the operation job or the four-axis job with the
// window's snapshot) in a child under a memory limit, and is refused with its figures or made
// within bounds a user can wait for.

#include "ControllerFixture.h"

#include <workarea/internal/OperationBounds.h>

#include <project/operation/RotationV4DPath.h>
#include <render/scene/AxisNodeMesh.h>

#include <support/BoundedChild.h>
#include <support/CaseName.h>
#include <support/ScopedEnvironment.h>
#include <support/Wait.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>

namespace controllertest {
namespace {

constexpr fenrik::test::ChildBounds kBounds{1024, 10.0};
constexpr double kPi = 3.14159265358979323846;

using HostilePocket = ControllerTest;

void calculateWithinBounds(Paths &record, double regionMm,
                           const std::function<std::int32_t(Paths &)> &calculate)
{
    fenrik::test::boundChild(kBounds);
    const QString refused = OperationBounds::refusal(record, regionMm);
    if (!refused.isEmpty())
        fenrik::test::endChild("pocket", refused.contains(QLatin1String("in all")),
                               "refused: " + refused.toStdString(), kBounds);
    const std::int32_t answer = calculate(record);
    fenrik::test::endChild("pocket", answer == 0, "answer " + std::to_string(answer), kBounds);
}

TEST_F(HostilePocket, TheFinestStepsTwoHundredMillimetresDownAreRefusedOrMadeWithinBounds)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Mesh *outline = addOutline({{0, 0}, {60, 0}, {60, 60}, {0, 60}});
    std::vector<std::unique_ptr<Tool>> tools;
    tools.push_back(flatTool(0.5, 1, QStringLiteral("Fine")));
    // 1 % of 0.5 mm: 5 um, the least step-over taken; 12,000 passes across and 4,000 layers,
    // each within its own bound.
    tools.front()->setStepOver(1.0);
    tools.front()->setStepDown(0.05);
    std::unique_ptr<Pocket2DPath> record = pocketOf({outline}, std::move(tools), 200.0);
    // 6.5 GB for this one job before the passes over all layers were bounded.
    const fenrik::test::ChildTempFolder childTemp;
    EXPECT_EXIT(calculateWithinBounds(*record, 60.0, [this](Paths &r) { return calculateOnJob(r); }),
                ::testing::ExitedWithCode(0), "");
}

// The finest steps just inside the bound: the rings of every level, and a Stop heard within
// a second wherever it is pressed.
TEST_F(HostilePocket, TheFinestStepsJustInsideTheBoundStopWithinASecond)
{
    Mesh *outline = addOutline({{0, 0}, {60, 0}, {60, 60}, {0, 60}});
    std::vector<std::unique_ptr<Tool>> tools;
    tools.push_back(flatTool(0.5, 1, QStringLiteral("Fine")));
    tools.front()->setStepOver(1.0);
    tools.front()->setStepDown(0.05);
    // 12,000 passes across on each of 150 layers.
    std::unique_ptr<Pocket2DPath> record = pocketOf({outline}, std::move(tools), 7.5);
    ASSERT_TRUE(OperationBounds::refusal(*record, 60.0).isEmpty());
    for (const int reports : {1, 20}) {
        SCOPED_TRACE(reports);
        std::optional<std::int32_t> answer;
        std::optional<std::chrono::steady_clock::time_point> asked;
        int seen = 0;
        ASSERT_EQ(
            controller->jobs().startShapeJob(*record, [&answer](std::int32_t a) { answer = a; }),
            DesignAreaController::kJobStarted);
        const QMetaObject::Connection stop =
            QObject::connect(controller->jobs().operationJob(), &Job::progressed,
                             controller->jobs().operationJob(), [&] {
                                 if (asked || ++seen < reports)
                                     return;
                                 asked = std::chrono::steady_clock::now();
                                 controller->jobs().cancelOperationJob();
                             });
        ASSERT_TRUE(fenrik::test::waitUntil([&] { return answer.has_value(); }, 600000));
        QObject::disconnect(stop);
        ASSERT_TRUE(asked) << "the job ended before its Stop: " << *answer;
        const auto latency = std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::steady_clock::now() - *asked)
                                 .count();
        std::printf("stopped after report %d in %lld ms\n", reports,
                    static_cast<long long>(latency));
        EXPECT_EQ(*answer, toolpath::kGenerationStopped);
        EXPECT_LE(latency, fenrik::test::guardMs(1000));
    }
}

// A closed cylinder about X of `facets` faces around, each face two triangles the whole length
// long (many facets make slivers), then `copies` more of its first triangle.
std::vector<glm::vec3> cylinder(int facets, float radius, float length, int copies = 0)
{
    std::vector<glm::vec3> v;
    v.reserve(std::size_t(facets) * 12 + std::size_t(copies) * 3);
    const auto at = [&](int k, float x) {
        const double a = 2.0 * kPi * double(k % facets) / facets;
        return glm::vec3(x, radius * float(std::cos(a)), radius * float(std::sin(a)));
    };
    for (int k = 0; k < facets; ++k) {
        const glm::vec3 a0 = at(k, 0), a1 = at(k + 1, 0), b0 = at(k, length), b1 = at(k + 1, length);
        v.insert(v.end(), {a0, b0, b1, a0, b1, a1});
        v.insert(v.end(), {glm::vec3(0), a0, a1, glm::vec3(length, 0, 0), b1, b0});
    }
    for (int k = 0; k < copies; ++k)
        v.insert(v.end(), {v[0], v[1], v[2]});
    return v;
}

// The cylinder with `copies` small triangles stacked on one spot of its wall, each a tenth of
// a micrometre or more from the one before.
std::vector<glm::vec3> stackedNearOneSpot(int copies)
{
    std::vector<glm::vec3> v = cylinder(16, 4.0f, 6.0f);
    const glm::vec3 a(3.0f, 4.0f, 0.0f);
    for (int k = 0; k < copies; ++k) {
        const glm::vec3 shift(0.0f, 1e-4f * float(k % 100), 1e-4f * float(k / 100));
        v.insert(v.end(), {a + shift, a + glm::vec3(0.15f, 0, 0) + shift,
                           a + glm::vec3(0, 0, 0.15f) + shift});
    }
    return v;
}

struct HostilePart
{
    const char *name;
    std::vector<glm::vec3> (*triangles)();
    // The stock's diameter; 0 for a bar 2 mm around the part.
    double stockDiameter;
    // Empty where the job is made; else words of the refusal.
    const char *refusal;
};

class HostileFourAxisPart : public ControllerTest,
                            public ::testing::WithParamInterface<HostilePart>
{
protected:
    Mesh *addPart(const std::vector<glm::vec3> &soup)
    {
        std::vector<std::uint32_t> indices(soup.size());
        for (std::size_t i = 0; i < indices.size(); ++i)
            indices[i] = std::uint32_t(i);
        Mesh *mesh = Mesh::createPhongMesh(soup, indices, {}, {});
        AxisNodeMesh *node = scene->currentAxisNode();
        node->add(mesh);
        node->updateMatrixWorld();
        mesh->updateBoundingBox();
        return mesh;
    }

    // Made or refused, on the controller's job, in this (child) process.
    void runWithinBounds(const HostilePart &c)
    {
        fenrik::test::boundChild(kBounds);
        Mesh *part = addPart(c.triangles());
        const Box3 box = part->worldBoundingBox();
        const double reach = std::max({std::fabs(box.min.y), std::fabs(box.max.y),
                                       std::fabs(box.min.z), std::fabs(box.max.z)});
        StockInfo &stock = manager->projectData().stStockInfo;
        stock.StockShape = 0;
        stock.diameter = c.stockDiameter > 0 ? c.stockDiameter : 2.0 * (reach + 2.0);
        stock.length = 2.0 * std::max(std::fabs(box.min.x), std::fabs(box.max.x)) + 10.0;
        RotationV4DPath record;
        record.setPathName(QStringLiteral("Four axis"));
        record.ensureFourAxisTools();
        record.setSelectedMeshes({part->id});
        std::optional<std::int32_t> answer;
        const std::int32_t started = controller->jobs().startFourAxisJob(
            record, [&answer](std::int32_t a) { answer = a; }, nullptr);
        if (started == DesignAreaController::kJobStarted)
            fenrik::test::waitUntil([&] { return answer.has_value(); }, 600000);
        else
            answer = started;
        const std::string error = record.getLastError().toStdString();
        const bool ok = *c.refusal ? answer == DesignAreaController::kFourAxisRefused &&
                                         error.find(c.refusal) != std::string::npos
                                   : answer == 0;
        fenrik::test::endChild(c.name, ok,
                               "answer " + std::to_string(answer.value_or(1)) + " " + error,
                               kBounds);
    }
};

TEST_P(HostileFourAxisPart, IsMadeOrRefusedWithinBounds)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child's processor time is then its threads' work, not their spinning while they
    // wait on a loaded machine.
    fenrik::test::ScopedEnvironment environment;
    environment.set("OMP_WAIT_POLICY", "passive");
    const fenrik::test::ChildTempFolder childTemp;
    EXPECT_EXIT(runWithinBounds(GetParam()), ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(
    Parts, HostileFourAxisPart,
    ::testing::Values(
        // Every sliver crosses every slice: 6.3 GB, and Stop heard only after 50 s.
        HostilePart{"a_cylinder_of_four_hundred_thousand_slivers",
                    [] { return cylinder(100000, 10.0f, 20.0f); }, 0.0,
                    "cross the four-axis slices"},
        // Short enough to stay inside the job's crossings, each slice one contour of 200,000
        // points: chaining every slice at once took more than 1 GB, and an offset of one
        // contour ran for minutes with no Stop heard.
        HostilePart{"a_short_cylinder_of_four_hundred_thousand_slivers",
                    [] { return cylinder(100000, 10.0f, 3.0f); }, 0.0, "has a contour of"},
        // Their segments stacked in every slice: past two minutes, Stop after 57 s.
        HostilePart{"a_part_under_two_hundred_thousand_copies_of_a_triangle",
                    [] { return cylinder(16, 4.0f, 6.0f, 200000); }, 0.0, ""},
        // Their dangling ends were bridged pair by pair, each bridge a search over all of
        // them: past two minutes.
        HostilePart{"a_part_under_two_hundred_thousand_triangles_stacked_near_one_spot",
                    [] { return stackedNearOneSpot(200000); }, 0.0, ""},
        // Roughing rings from a radius of 100 m: past two minutes, or one allocation refused
        // at once under a memory limit.
        HostilePart{"a_stock_of_radius_one_hundred_metres",
                    [] { return cylinder(16, 4.0f, 6.0f); }, 2e5,
                    "Roughing the stock of radius 100000"}),
    [](const auto &info) { return fenrik::test::caseName(info.param.name); });

// A part of slivers inside the bound is planned, and its Stop is heard within a second in
// each stage: the finish writes a motion for each of its 600,000 slice points, a minute and
// more of work.
TEST_F(HostileFourAxisPart, SliversInsideTheBoundStopWithinASecondInEachStage)
{
    Mesh *part = addPart(cylinder(3000, 10.0f, 20.0f));
    StockInfo &stock = manager->projectData().stStockInfo;
    stock.StockShape = 0;
    stock.diameter = 24.0;
    stock.length = 50.0;
    RotationV4DPath record;
    record.setPathName(QStringLiteral("Four axis"));
    record.ensureFourAxisTools();
    record.setSelectedMeshes({part->id});
    // Where roughing, the middle stage and finishing begin in the job's progress.
    for (const double stage : {0.05, 0.6, 0.7}) {
        SCOPED_TRACE(stage);
        std::optional<std::int32_t> answer;
        std::optional<std::chrono::steady_clock::time_point> asked;
        ASSERT_EQ(controller->jobs().startFourAxisJob(
                      record, [&answer](std::int32_t a) { answer = a; }, nullptr),
                  DesignAreaController::kJobStarted);
        const QMetaObject::Connection stop = QObject::connect(
            controller->jobs().operationJob(), &Job::progressed, controller->jobs().operationJob(),
            [&](double fraction, const QString &) {
                if (asked || fraction < stage)
                    return;
                asked = std::chrono::steady_clock::now();
                controller->jobs().cancelOperationJob();
            });
        ASSERT_TRUE(fenrik::test::waitUntil([&] { return answer.has_value(); }, 600000));
        QObject::disconnect(stop);
        ASSERT_TRUE(asked) << "the job ended before its Stop: " << *answer;
        const auto latency = std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::steady_clock::now() - *asked)
                                 .count();
        std::printf("stopped in the stage from %.2f after %lld ms\n", stage,
                    static_cast<long long>(latency));
        EXPECT_EQ(*answer, toolpath::kGenerationStopped);
        EXPECT_LE(latency, fenrik::test::guardMs(1000));
    }
}

} // namespace
} // namespace controllertest
