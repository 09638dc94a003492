// The bounds that keep an operation's generation finite: each value past them is refused with
// a sentence naming it, and the values users cut with pass.

#include <workarea/internal/OperationBounds.h>

#include <project/PathType.h>
#include <project/Tool.h>
#include <project/operation/Contour2DPath.h>
#include <project/operation/LaserVectorPath.h>
#include <project/operation/Pocket2DPath.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace {

// Runs OperationBounds::refusal over a table of operations and checks the sentence it returns,
// without generating a toolpath. Each row starts from the same usual mill, changes some of its
// settings where needed, and gives a depth, a region size and the choice of pocket or contour. The
// parameterised test builds that record and expects either an empty refusal or one holding both
// the row's words and the tool's name. A separate test covers a laser record, which passes even
// with a tool of zero size.
struct BoundsCase
{
    const char *name;
    // Changes a 3.175 mm flat end mill at 40 % and 0.5 mm per layer.
    std::function<void(Tool &)> tool;
    double endDepth;
    double regionMm;
    bool contour;            // a contour instead of a pocket
    const char *refusedWith; // part of the refusal, or null when accepted
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// BoundsCase. The suite is instantiated without a name generator, so tests are numbered and the
// case name reaches the output through here.
void PrintTo(const BoundsCase &c, std::ostream *out)
{
    *out << c.name;
}

class OperationBoundsTable : public ::testing::TestWithParam<BoundsCase>
{
};

TEST_P(OperationBoundsTable, RefusesOnlyUnboundedWork)
{
    const BoundsCase &c = GetParam();
    Tool tool;
    tool.setToolName(QStringLiteral("Mill"));
    tool.setDiameter(3.175);
    tool.setStepOver(40.0);
    tool.setStepDown(0.5);
    // Runs after the defaults above, so a row states only what differs from them.
    c.tool(tool);
    std::unique_ptr<Paths> record;
    if (c.contour)
        record = std::make_unique<Contour2DPath>();
    else
        record = std::make_unique<Pocket2DPath>();
    record->addTool(new Tool(tool));
    PathDepth depth = record->depth();
    depth.setStartDepth(0.0);
    depth.setEndDepth(c.endDepth);
    record->setDepth(depth);
    const QString refused = OperationBounds::refusal(*record, c.regionMm);
    // A null must leave here, because the checks below build a string from the pointer.
    if (!c.refusedWith) {
        EXPECT_TRUE(refused.isEmpty()) << refused.toStdString();
        return;
    }
    EXPECT_TRUE(refused.contains(QLatin1String(c.refusedWith))) << refused.toStdString();
    EXPECT_TRUE(refused.contains(QStringLiteral("\"Mill\""))) << refused.toStdString();
}

const BoundsCase kCases[] = {
    {"a usual pocket", [](Tool &) {}, 5.0, 200.0, false, nullptr},
    {"a fine finish", [](Tool &t) { t.setStepOver(2.0); }, 5.0, 300.0, false, nullptr},
    {"a micro mill",
     [](Tool &t) {
         // 10 % of 0.1 mm steps 0.01 mm: 1000 passes across 10 mm, in one layer.
         t.setDiameter(0.1);
         t.setStepOver(10.0);
     },
     0.5, 10.0, false, nullptr},
    {"step-over of a nanometre", [](Tool &t) { t.setStepOver(1e-9 / 3.175 * 100.0); }, 5.0, 40.0,
     false, "step-over"},
    {"step-over below a micrometre",
     [](Tool &t) {
         t.setDiameter(0.02);
         t.setStepOver(10.0);
     },
     1.0, 10.0, false, "step-over"},
    {"tool diameter of a nanometre", [](Tool &t) { t.setDiameter(1e-9); }, 5.0, 40.0, false,
     "tool diameter"},
    {"tool diameter of a nanometre in a contour", [](Tool &t) { t.setDiameter(1e-9); }, 5.0, 40.0,
     true, "tool diameter"},
    {"tool diameter of a metre", [](Tool &t) { t.setDiameter(1000.0); }, 5.0, 40.0, false,
     "tool diameter"},
    {"tool diameter not a number", [](Tool &t) { t.setDiameter(std::nan("")); }, 5.0, 40.0, false,
     "tool diameter"},
    {"too many rings across a large region",
     [](Tool &t) {
         // 1 % of 0.5 mm steps 0.005 mm, which makes 200000 passes across 1000 mm.
         t.setDiameter(0.5);
         t.setStepOver(1.0);
     },
     1.0, 1000.0, false, "passes"},
    {"a contour steps over nothing", [](Tool &t) { t.setStepOver(1e-9); }, 5.0, 1000.0, true,
     nullptr},
    // Within both bounds above, but not their product.
    {"the finest passes two hundred millimetres down",
     [](Tool &t) {
         // Steps of 0.005 mm across 60 mm are 12000 passes, and 200 mm at 0.05 mm is 4000 layers;
         // 12000 x 4000 gives the 48000000 expected in the refusal.
         t.setDiameter(0.5);
         t.setStepOver(1.0);
         t.setStepDown(0.05);
     },
     200.0, 60.0, false, "48000000 in all"},
    {"a deep pocket of coarse passes", [](Tool &t) { t.setStepDown(0.05); }, 200.0, 200.0, false,
     nullptr},
    {"too many layers", [](Tool &t) { t.setStepDown(1e-6); }, 5.0, 40.0, false, "layers"},
    {"no step-down is one layer", [](Tool &t) { t.setStepDown(0.0); }, 5.0, 40.0, false, nullptr},
};

INSTANTIATE_TEST_SUITE_P(Cases, OperationBoundsTable, ::testing::ValuesIn(kCases));

TEST(OperationBounds, LaserOperationsCarryNoCutter)
{
    LaserVectorPath record;
    Tool tool;
    tool.setDiameter(0.0);
    tool.setStepOver(0.0);
    record.addTool(new Tool(tool));
    EXPECT_TRUE(OperationBounds::refusal(record, 40.0).isEmpty());
    EXPECT_EQ(record.getType(), PathType::kLaserVector);
}

} // namespace
