/*
 * Tests that a helper's supports are destroyed once, and that contours and fitted arcs become the
 * expected moves and G-code. The contour tests compare the whole list of lines, so a change in
 * number format, line order or repeated axis words fails them. The cut heights give the Z for
 * travel first, then the Z for cutting.
 */
#include <toolpath/path/ContourSet.h>
#include <toolpath/path/PathHelper.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace toolpath;
using gcode::CutHeights;
using gcode::FittedArc;

PathMove move(double x, double y, double z, std::int32_t kind)
{
    return toolpathPoint(x, y, z, kind);
}

// Counts destructions, to show each support is destroyed exactly once.
class CountedSupport : public PathSupport
{
public:
    explicit CountedSupport(int &counter) : m_counter(counter) {}
    ~CountedSupport() override { ++m_counter; }

private:
    int &m_counter;
};

TEST(PathHelper, ClearDestroysEverySupportOnceAndIsRepeatable)
{
    // Declared before the helper so that it outlives the supports, which hold a reference to it.
    int destroyed = 0;
    PathHelper helper;
    helper.moves.push_back(move(1, 2, 3, kCutMoveKind));
    helper.gcodeLines.push_back("G0 X1");
    helper.movesByPath[4].push_back(move(1, 2, 3, kCutMoveKind));
    helper.supports.push_back(std::make_unique<CountedSupport>(destroyed));
    helper.supports.push_back(std::make_unique<CountedSupport>(destroyed));
    SupportPathProcessor::clear(helper);
    EXPECT_EQ(destroyed, 2);
    EXPECT_TRUE(helper.moves.empty());
    EXPECT_TRUE(helper.gcodeLines.empty());
    EXPECT_TRUE(helper.movesByPath.empty());
    EXPECT_TRUE(helper.supports.empty());
    SupportPathProcessor::clear(helper);
    EXPECT_EQ(destroyed, 2);
}

TEST(PathHelper, BuilderWithoutHelperIgnoresSupportsAndClears)
{
    // An empty pointer stands for no helper; both calls must return without creating one.
    std::shared_ptr<PathHelper> none;
    SupportPathProcessor::addSupportPoint(none, 1, 2, 3, 4);
    SupportPathProcessor::clearOwned(none);
    EXPECT_FALSE(none);

    const std::shared_ptr<PathHelper> helper = makePathHelper();
    SupportPathProcessor::addSupportPoint(helper, 1.5f, 2.0f, 3.0f, 0.5f);
    ASSERT_EQ(helper->supports.size(), 1u);
    const auto *point = dynamic_cast<const PathSupportPoint *>(helper->supports[0].get());
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->values[0], 1.5);
    EXPECT_EQ(point->radius, 0.5);
    EXPECT_TRUE(point->contains(1.5, 2.0, 3.4));
    EXPECT_FALSE(point->contains(1.5, 2.0, 3.5)); // on the sphere is outside
    SupportPathProcessor::clearOwned(helper);
    EXPECT_TRUE(helper->supports.empty());
}

TEST(GCodeLineWriter, ContourWithoutArcsIsClosedAndPlungesAtFeed)
{
    ContourSet contour;
    // A leftover line that must be gone afterwards: emitGCode replaces the earlier text instead of
    // adding to it.
    contour.gcodeLines.push_back("old");
    contour.emitGCode({{0, 0}, {10, 0}, {10, 5}}, CutHeights{5.0, -1.5});
    ASSERT_EQ(contour.moves.size(), 7u);
    EXPECT_EQ(contour.moves[0].kind, kTravelMoveKind);
    EXPECT_EQ(contour.moves[1].z, -1.5);
    // The last point given was at x 10, so x 0 here shows that the closing move was added.
    EXPECT_EQ(contour.moves[5].x, 0.0);
    const std::vector<std::string> expected{
        "G0 X0 Y0 Z5",    // the first two travel moves collapse into one line
        "G1 X0 Y0 Z-1.5", // the plunge cuts, it is not a rapid
        "G1 X0 Y0 Z-1.5", "G1 X10 Y0 Z-1.5", "G1 X10 Y5 Z-1.5", "G1 X0 Y0 Z-1.5",
        "G0 X0 Y0 Z5",    "G0 X0 Y0 Z5",     "G0 X0 Y0 Z5"};
    EXPECT_EQ(contour.gcodeLines, expected);
}

TEST(ArcPreview, OneDegreeStepsWithoutTheEndAngle)
{
    const double quarter = 1.5707963267948966;
    // The same quarter turn gives 91 points counterclockwise but 90 clockwise, and equal start and
    // end angles give none.
    EXPECT_EQ(arcPreviewPoints(FittedArc{0, 0, 1, 0, quarter, true, 1, 0, 0, 1}).size(), 91u);
    EXPECT_EQ(arcPreviewPoints(FittedArc{0, 0, 1, quarter, 0, false, 0, 1, 1, 0}).size(), 90u);
    EXPECT_TRUE(arcPreviewPoints(FittedArc{0, 0, 1, 1, 1, true, 0, 0, 0, 0}).empty());
}

TEST(ContourSet, ArcsReplaceTheirStretchAndThePathStaysOpen)
{
    ContourSet c;
    // Points 0..4: 0-1 a line, 1-3 replaced by a half circle about (2, 0), then 3-4 a line.
    const std::vector<glm::dvec2> pts{{0, 0}, {1, 0}, {2, 1}, {3, 0}, {4, 0}};
    c.arcs.push_back(FittedArc{2, 0, 1, 3.14159265358979, 0, false, 1, 0, 3, 0});
    // Both indexes are included: points 1 and 3 are the arc's ends, and point 2 drops out of the
    // text.
    c.arcRanges.push_back({1, 3});
    c.emitGCode(pts, CutHeights{2.0, -1.0});
    const std::vector<std::string> expected{"G0 X0 Y0 Z2",    "G1 X0 Y0 Z-1", "G1 X1 Y0",
                                            "G2 X3 Y0 I1 J0", "G1 X4 Y0",     "G0 X4 Y0 Z2"};
    EXPECT_EQ(c.gcodeLines, expected);
    EXPECT_EQ(c.moves.back().x, 4.0);
    // The lift to Z2 is in the text, but the stored moves end with the cut.
    EXPECT_EQ(c.moves.back().kind, kCutMoveKind);
}

} // namespace
