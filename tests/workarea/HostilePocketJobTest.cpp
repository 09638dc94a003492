// A pocket whose every value lies within its own bound but whose passes over all its layers
// do not: the finest step-over and step-down the bounds take, 200 mm deep. Calculated as the
// window does (its bounds first, then the operation job) in a child under a memory limit, it
// is refused with its figures or made within bounds a user can wait for.

#include "ControllerFixture.h"

#include <workarea/internal/OperationBounds.h>

#include <support/BoundedChild.h>

namespace controllertest {
namespace {

constexpr fenrik::test::ChildBounds kBounds{1024, 10.0};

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
    EXPECT_EXIT(calculateWithinBounds(*record, 60.0, [this](Paths &r) { return calculateOnJob(r); }),
                ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace controllertest
