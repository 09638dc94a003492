// What a viewer load tells the user it does not show as the machine runs it.

#include <gcode/reader/GcodeViewer.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// Matches on a fragment, so the rest of the notice can be reworded without breaking the tests.
const auto kNoTool = HasSubstr("selects no tool");
auto inverseTimeAt(const std::string &line)
{
    return AllOf(HasSubstr("Line " + line + ":"), HasSubstr("G93"));
}
auto otherRotaryAt(const std::string &line)
{
    return AllOf(HasSubstr("Line " + line + ":"), HasSubstr("B and C"));
}

// A five-axis program as a tool-centre machine takes it: a kinematics M code, inverse-time
// feed, X Y Z A C moves and no tool selection.
constexpr char kFiveAxisNoTool[] = "(five-axis demo)\n"
                                   "M428 ;TCP:xyzac\n"
                                   "G93\n"
                                   "S600 M3\n"
                                   "G0  X 16.339 Y -25.409 Z 33.353 A -71.841 C -35.930\n"
                                   "G1  X 6.302 Y -11.560 Z 27.743 A -71.841 C -35.930 F 318\n"
                                   "G1  X 6.358 Y -12.418 Z 26.178 A -71.266 C -32.919 F 159\n";

TEST(ViewerNotices, ProgramWithoutAToolSaysWhyNothingIsDrawn)
{
    GcodeViewer viewer;
    viewer.loadText(kFiveAxisNoTool);
    EXPECT_EQ(viewer.lineGeometry().vertexCount(), 0u);
    EXPECT_THAT(viewer.notices(), ElementsAre(kNoTool, inverseTimeAt("3"), otherRotaryAt("5")));
}

TEST(ViewerNotices, NameWhatTheReadLeavesOutAndNothingElse)
{
    struct Case
    {
        const char *name;
        std::string program;
        bool drawn;
        // Fragments in the order the notices must come; an empty list means the load must stay
        // silent.
        std::vector<std::string> notices;
    };
    // An A word alone brings no notice, while a B or C word does. Going back to G94 does not take
    // the G93 notice away. Without moves a missing tool is not reported, and a T word after the
    // last move does not count for the moves before it.
    const Case cases[] = {
        {"five-axis with a tool", std::string("T1 M6\n") + kFiveAxisNoTool, true,
         {"G93", "B and C"}},
        {"four-axis", "T1 M6\nG0 X0 Y0 Z5 A0\nG1 Z0 F300\nG1 X10 A90\n", true, {}},
        {"B word only", "T2\nG0 X0 Y0 Z5\nG1 Z0 B15 F300\nG1 X10\n", true, {"B and C"}},
        {"inverse time then units per minute", "T1\nG0 X0 Z5\nG93\nG1 X5 F20\nG94\nG1 X9 F300\n",
         true, {"G93"}},
        {"no tool, no rotary", "G0 X5\nG1 X10 F600\n", false, {"selects no tool"}},
        {"no moves", "(nothing)\nM3 S1000\n", false, {}},
        {"tool only after the moves", "G0 X5\nG1 X10 F600\nT3\n", false, {"selects no tool"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        GcodeViewer viewer;
        viewer.loadText(c.program);
        EXPECT_EQ(viewer.lineGeometry().vertexCount() > 0, c.drawn);
        const std::vector<std::string> &notices = viewer.notices();
        // Stops the test on a wrong count, since the loop below indexes both lists by the same i.
        ASSERT_EQ(notices.size(), c.notices.size()) << ::testing::PrintToString(notices);
        for (std::size_t i = 0; i < notices.size(); ++i)
            EXPECT_THAT(notices[i], HasSubstr(c.notices[i]));
    }
}

TEST(ViewerNotices, NextLoadAndClearForgetThem)
{
    GcodeViewer viewer;
    viewer.loadText(kFiveAxisNoTool);
    // Without this the checks for an empty list could pass on a viewer that never gives notices.
    ASSERT_THAT(viewer.notices(), Not(IsEmpty()));
    viewer.loadText("T1\nG0 X0 Z5\nG1 Z0 F300\nG1 X10\n");
    EXPECT_THAT(viewer.notices(), IsEmpty());
    viewer.loadText(kFiveAxisNoTool);
    viewer.clear();
    EXPECT_THAT(viewer.notices(), IsEmpty());
}

// The demos of a five-axis controller's sample configuration, where installed.
std::string demoProgram(const char *name)
{
    const std::string path = std::string("/usr/share/doc/linuxcnc/examples/sample-configs/sim/"
                                         "axis/vismach/5axis/table-rotary-tilting/demos/") +
                             name;
    // An empty string tells the caller to skip its test.
    return std::filesystem::exists(path) ? path : std::string();
}

TEST(ViewerNotices, FiveAxisDemoFilesAsTheViewOpensThem)
{
    const std::string impeller = demoProgram("impeller-7bl-xyzac.ngc");
    const std::string boat = demoProgram("boat-xyzac.ngc");
    if (impeller.empty() || boat.empty())
        GTEST_SKIP() << "five-axis demo programs not installed";
    GcodeViewer viewer;
    // The view reads the file with progress, on its loader thread, then finishes.
    viewer.clear();
    viewer.openFile(impeller, [](std::int64_t, std::int64_t) { return true; });
    viewer.finishLoad();
    // Shows that the file was really read, so the zero vertices below come from the missing tool
    // and not from an empty load.
    EXPECT_GT(viewer.totalLines(), 4000);
    EXPECT_EQ(viewer.lineGeometry().vertexCount(), 0u);
    EXPECT_THAT(viewer.notices(), ElementsAre(kNoTool, inverseTimeAt("5"), otherRotaryAt("8")));

    ASSERT_TRUE(viewer.load(boat));
    EXPECT_GT(viewer.lineGeometry().vertexCount(), 0u);
    EXPECT_THAT(viewer.notices(), ElementsAre(inverseTimeAt("325"), otherRotaryAt("13")));
}

using Box = std::array<float, 6>;

// Puts the minimum in places 0 to 2 and the maximum in 3 to 5. The valid flag is lost, so callers
// with a box that may be empty check it first.
Box boxOf(const BoundingBox &box)
{
    return {box.min[0], box.min[1], box.min[2], box.max[0], box.max[1], box.max[2]};
}

// The drawing turns a rotary program's points onto the part; the machine's linear axes go
// where the words say, which is what its travel must hold.
TEST(ViewerAxisExtent, KeepsThePointsTheWordsGiveBeforeAnyTurn)
{
    struct Case
    {
        const char *name;
        const char *program;
        Box axes;
    };
    // The arc from Y-10 to Y10 runs counter-clockwise about the origin through X10, which neither
    // end names. The G2 about X0 Y2 with radius 5 likewise peaks at Y7. In the inch case G92 calls
    // X 1 inch zero, so X1 then lies at 2 inches, 50.8 mm. The C turn keeps a least X of 10: the
    // place before the first move is not counted.
    const Case cases[] = {
        {"four turns of A", "T1 M6\nG21 G90\nG0 X0 Y0 Z10 A0\nG1 X60 A1440 F600\nG0 Z30\nM30\n",
         {0, 0, 10, 60, 0, 30}},
        {"C turn", "T1\nG0 X10 Y0 Z5 C0\nG1 Z0 F300\nG1 C90\nG1 X20\n", {10, 0, 0, 20, 0, 5}},
        {"arc kept whole while A turns",
         "T1\nG0 X0 Y-10 Z2 A0\nG3 X0 Y10 I0 J10 A180 F300\n", {0, -10, 2, 10, 10, 2}},
        {"no rotary", "T1\nG0 X-5 Y2 Z3\nG1 Z-1 F300\nG2 X5 Y2 I5 J0\n", {-5, 2, -1, 5, 7, 3}},
        {"in inches after a shift", "T1\nG20\nG0 X1 Y1 Z1\nG92 X0 Y0\nG1 X1 F10\n",
         {25.4f, 25.4f, 25.4f, 50.8f, 25.4f, 25.4f}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        GcodeViewer viewer;
        viewer.loadText(c.program);
        ASSERT_TRUE(viewer.programAxisExtent().valid);
        const Box axes = boxOf(viewer.programAxisExtent());
        for (std::size_t i = 0; i < axes.size(); ++i)
            EXPECT_NEAR(axes[i], c.axes[i], 1e-3) << "coordinate " << i;
    }
    // The turned extent of the A program reaches below the axis, where Z never goes.
    GcodeViewer viewer;
    viewer.loadText(cases[0].program);
    // Z10 lies 10 from the A axis, so full turns carry it to about -10; the limit of -9 leaves
    // room for steps that miss the lowest point.
    EXPECT_LT(viewer.programExtent().min[2], -9.0f);
    viewer.clear();
    EXPECT_FALSE(viewer.programAxisExtent().valid);
}

TEST(ViewerAxisExtent, FiveAxisDemoKeepsItsOwnCoordinates)
{
    const std::string impeller = demoProgram("impeller-7bl-xyzac.ngc");
    if (impeller.empty())
        GTEST_SKIP() << "five-axis demo programs not installed";
    GcodeViewer viewer;
    ASSERT_TRUE(viewer.load(impeller));
    const Box axes = boxOf(viewer.programAxisExtent());
    // This program selects no tool and draws nothing, yet its axis extent must still be complete.
    const Box words{-45.381f, -44.995f, -2.653f, 42.87f, 44.219f, 40.0f};
    for (std::size_t i = 0; i < axes.size(); ++i)
        EXPECT_NEAR(axes[i], words[i], 1e-3) << "coordinate " << i;
}

} // namespace
