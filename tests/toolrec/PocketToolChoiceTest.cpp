// The tools of a 3D pocket roughing step: titles, the Main Tool narrowed to admissible
// diameters, the Top Clearance Tool by its fixed filters, and the Small Hole Tool sized by
// the holes of a STEP plate.

#include "ToolrecFakes.h"

#include <toolrec/PocketToolChoice.h>
#include <toolrec/ToolFilter.h>
#include <toolrec/ToolRecommendationAPI.h>

#include <gtest/gtest.h>

#include <limits>

using namespace toolrec_test;

// gtest builds a fresh fixture for each test, so a test's edits to the fakes end with it. The
// filter cache and the engines sit behind static calls and outlive the test, hence the resets.
class PocketChoice : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ToolFilter::clearCache();
        ToolRecommendationAPI::resetEngines();
    }
    void TearDown() override { ToolFilter::clearCache(); }

    RecommendationRequest request() const
    {
        RecommendationRequest r;
        r.name = QStringLiteral("Pocket-3");
        r.meshIds = {QByteArrayLiteral("m1")};
        return r;
    }

    InstalledFakes fakes;
};

TEST_F(PocketChoice, RoleTitles)
{
    EXPECT_EQ(PocketToolChoice::roleTitle("Pocket-3", "roughing"), "Pocket / Main Tool");
    EXPECT_EQ(PocketToolChoice::roleTitle("Pocket-3", "small_hole"), "Pocket / Small Hole Tool");
    // A trailing dash and number is cut from the name before the role title is joined on. Cutting
    // "-3" leaves nothing, so no separator is written, while "Part-A" has no number at its end and
    // stays whole. An unknown role adds nothing.
    EXPECT_EQ(PocketToolChoice::roleTitle("-3", "roughing"), "Main Tool");
    EXPECT_EQ(PocketToolChoice::roleTitle("Part-A", "top_clearance"), "Part-A / Top Clearance Tool");
    EXPECT_EQ(PocketToolChoice::roleTitle("Part-A", "other"), "Part-A");
}

TEST_F(PocketChoice, MainToolNarrowedToAdmissibleDiameters)
{
    RecommendationResult r;
    r.status = 0;
    RecommendedTool e;
    e.tool = makeTool("t6", 1, 6, 6, 1);
    e.candidates = {makeTool("t4", 1, 4, 6, 1), makeTool("t3", 1, 3.175, 6, 1), e.tool};
    e.role = "roughing_main_tool";
    r.tools = {e};
    // The 4 mm tool lies 0.0005 from the admissible 4.0005 and fits; 3.175 and 6 do not. So t4
    // replaces the chosen t6, the role survives and the candidate list is emptied.
    const RecommendationResult narrowed =
        PocketToolChoice::restrictMainTool(r, {4.0005f}, true, request());
    ASSERT_TRUE(narrowed.isOk());
    EXPECT_EQ(narrowed.tools[0].tool.getId(), "t4");
    EXPECT_TRUE(narrowed.tools[0].candidates.isEmpty());
    EXPECT_EQ(narrowed.tools[0].role, "roughing_main_tool");
    // No candidate is near 5.0. The rejected count equals the candidate list, so t6 counts once
    // although it is also the chosen tool.
    const RecommendationResult none = PocketToolChoice::restrictMainTool(r, {5.0f}, true, request());
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.error.rejectedCount, 3);
    EXPECT_EQ(none.error.toolpathName, "Pocket / Main Tool");
    EXPECT_EQ(PocketToolChoice::restrictMainTool(r, {}, false, request()).status, 5);
}

TEST_F(PocketChoice, TopClearanceToolByFluteAndSize)
{
    // Both "wide" (0.002 off the 3.175 mm size) and "soft" (fifth argument 0) have 30 mm flutes,
    // so if either passed the filter, the 13 mm depth below would find a tool instead of failing.
    // "near" is only 0.0005 off and is admitted.
    fakes.library.tools = {makeTool("f12", 1, 3.175, 6, 1, 12), makeTool("f10", 1, 3.175, 6, 1, 10),
                           makeTool("wide", 1, 3.177, 6, 1, 30), makeTool("soft", 1, 3.175, 6, 0, 30),
                           makeTool("near", 1, 3.1755, 6, 1, 11)};
    auto chosen = [&](double depth) {
        const RecommendationResult r = PocketToolChoice::recommendTopClearanceTool(request(), depth);
        return r.isOk() ? r.tools[0].tool.getId() : r.error.message;
    };
    // The shortest flute that reaches the depth wins, even over a closer diameter: 10.5 takes
    // "near" with 11 mm, not "f12". A 10 mm flute still serves 10.0000005, so the comparison
    // allows a tiny excess.
    EXPECT_EQ(chosen(10.0000005), "f10");
    EXPECT_EQ(chosen(10.5), "near");
    EXPECT_EQ(chosen(11.5), "f12");
    EXPECT_EQ(chosen(13), "The available 3.175 mm Flat End tools do not have enough flute length. "
                          "A flute length of at least 13.000 mm is required.");
    // With the material cleared as well, the message is still the one about depth.
    fakes.project.f.materialId.clear();
    EXPECT_EQ(PocketToolChoice::recommendTopClearanceTool(request(), 0).error.message,
              "Unable to determine the machining depth of the top-clearance pocket.");
}

TEST_F(PocketChoice, SmallHoleToolFitsTheSmallestHole)
{
    fakes.library.tools = {makeTool("f3", 1, 3, 6, 1, 20), makeTool("f2", 1, 2.0, 6, 1, 20),
                           makeTool("f19", 1, 1.9, 6, 1, 20), makeTool("f1", 1, 1.0, 6, 1, 20)};
    std::vector<MeasuredHole> holes(3);
    const double diameters[] = {2.0, 2.6, 6.0};
    for (int k = 0; k < 3; ++k) {
        holes[k].meshName = "m1";
        holes[k].holeGroup = k + 1;
        holes[k].diameter = diameters[k];
        holes[k].depth = 4;
    }
    const PocketHoleSummary summary = PocketHoleSummary::of(HoleFeatureAnalysis::build(holes));
    const RecommendationResult r = PocketToolChoice::recommendSmallHoleTool(request(), summary);
    ASSERT_TRUE(r.isOk()) << r.error.message.toStdString();
    EXPECT_EQ(r.tools[0].role, "small_hole_tool");
    EXPECT_LE(r.tools[0].tool.getDiameter(), 2.0);
    EXPECT_EQ(r.tools[0].tool.getId(), "f19"); // the largest that fits 2.0 mm with its margin

    // Only the 6.0 mm hole is left, which does not count as small, so the call ends with a message
    // and no tool is sought.
    const PocketHoleSummary none = PocketHoleSummary::of(HoleFeatureAnalysis::build({holes[2]}));
    EXPECT_EQ(PocketToolChoice::recommendSmallHoleTool(request(), none).error.message,
              "No unselected small holes require a separate tool.");
}

TEST_F(PocketChoice, MainToolDepthFromTheLargeHoles)
{
    fakes.library.tools = {makeTool("f6", 1, 6, 6, 1, 20), makeTool("f3", 1, 3, 6, 1, 20)};
    PocketHoleSummary s;
    s.analysed = true;
    RecommendationRequest r = request();
    EXPECT_EQ(PocketToolChoice::recommendMainTool(r, s).error.message,
              "No top-facing Pocket Rough machining feature was found for the current selection.");
    s.large.present = true;
    s.large.minSize = 6;
    s.large.depth = 5;
    // The request is filled in by the call. Its corner radius becomes the smaller of the
    // selection's 5 and half the smallest large hole, 6 / 2 = 3; its end depth is the holes' 5.
    fakes.selection.cornerRadius = 5;
    const RecommendationResult out = PocketToolChoice::recommendMainTool(r, s);
    EXPECT_FLOAT_EQ(r.minCornerRadius, 3);
    EXPECT_EQ(r.machiningEndDepth, 5);
    EXPECT_DOUBLE_EQ(r.zReserveThickness, 0.1);
    ASSERT_TRUE(out.isOk()) << out.error.message.toStdString();
    EXPECT_EQ(out.tools[0].tool.getId(), "f6");
    // Now the selection's 2 is below the hole's 3 and takes over.
    fakes.selection.cornerRadius = 2;
    PocketToolChoice::recommendMainTool(r, s);
    EXPECT_FLOAT_EQ(r.minCornerRadius, 2);
}

TEST(PocketToolChoice, FitDiametersIntersectWithinAThousandth)
{
    // Each unusable value stands on both sides of its row, so an equality test alone would let
    // zero, negative and infinite sizes through; they must be ruled out by themselves.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Row
    {
        const char *what;
        QList<float> a, b, expected;
    } rows[] = {
        {"equal within 0.001", {3.1749f, 6.0f}, {3.175f}, {3.1749f}},
        {"a's order, repeats kept", {6.0f, 4.0f, 6.0f}, {4.0f, 6.0f}, {6.0f, 4.0f, 6.0f}},
        {"farther than 0.001", {3.17f}, {3.175f}, {}},
        {"zero and negative never fit", {0.0f, -2.0f}, {0.0f, -2.0f}, {}},
        {"not finite never fits", {nan, inf, 2.0f}, {nan, inf, 2.0f}, {2.0f}},
        {"an empty side", {2.0f}, {}, {}},
    };
    for (const Row &row : rows)
        EXPECT_EQ(PocketToolChoice::intersectFitDiameters(row.a, row.b), row.expected) << row.what;
}
