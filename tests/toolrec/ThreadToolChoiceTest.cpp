// Thread tools: the pilot drill by the next 0.1 mm, thread tools by the holes they fit, and
// the milling opening tool strictly inside the pilot hole.

#include "ToolrecFakes.h"

#include <toolrec/ThreadToolChoice.h>
#include <toolrec/ToolFilter.h>

#include <gtest/gtest.h>

using namespace toolrec_test;

namespace {

// The cutter diameter equals the thread specification, while drill is the smaller hole made before
// threading. The shank of 6 matches the chuck in request().
Tool thread(const QString &id, double spec, double pitch, double drill)
{
    Tool t = makeTool(id, 6, spec, 6, 1, 20);
    t.setThreadSpecification(spec);
    t.setPitch(pitch);
    t.setDrillDiameter(drill);
    return t;
}

ThreadToolRequest request()
{
    ThreadToolRequest r;
    r.name = "2D Thread";
    r.materialId = "mat-al";
    r.chuckDiameters = {6};
    r.pilotPathOn = true;
    r.machiningDepth = 5;
    return r;
}

} // namespace

TEST(ThreadToolChoice, PilotDrillIsTheNextTenth)
{
    InstalledFakes fakes;
    // The filter keeps results between calls, so without this a library installed by another test
    // could still answer.
    ToolFilter::clearCache();
    fakes.library.tools = {makeTool("d68", 5, 6.8, 6, 1, 20), makeTool("d69", 5, 6.9, 6, 1, 20)};
    // Returns the error text when no drill is found, so a failed comparison shows the reason in
    // place of an id.
    auto drillFor = [&](double pilot) {
        ThreadToolRequest r = request();
        r.pilotDiameter = pilot;
        const RecommendationResult out = ThreadToolChoice::recommendPilotDrill(r);
        return out.isOk() ? out.tools[0].tool.getId() : out.error.message;
    };
    // 6.75 rounds up to 6.8, and 6.8 stays where it is despite its inexact binary form. A pilot
    // just above it, 6.80001, goes on to 6.9.
    EXPECT_EQ(drillFor(6.75), "d68");
    EXPECT_EQ(drillFor(6.8), "d68");
    EXPECT_EQ(drillFor(6.80001), "d69");
    ThreadToolRequest milling = request();
    milling.millingOpening = true;
    EXPECT_EQ(ThreadToolChoice::recommendPilotDrill(milling).error.message,
              "Milling opening tool should use ToolRecommendationAPI.");
}

TEST(ThreadToolChoice, ThreadToolsFitTheirHoles)
{
    const Tool m6 = thread("m6", 6, 1, 5);
    // With the flag set a hole may lie from 0.05 below the drill diameter to 0.05 above the
    // specification: 4.95 to 6.05 for m6. Without it the lower end reaches further down, so 4.87
    // fits.
    EXPECT_EQ(ThreadToolChoice::matchHoleDiameters({m6}, {4.95, 6.05}, true).size(), 1);
    EXPECT_EQ(ThreadToolChoice::matchHoleDiameters({m6}, {4.94}, true).size(), 0);
    EXPECT_EQ(ThreadToolChoice::matchHoleDiameters({m6}, {4.87}, false).size(), 1);
    EXPECT_EQ(ThreadToolChoice::matchHoleDiameters({m6}, {4.87}, true).size(), 0);
    // A drill of 5 above a specification of 4 leaves an empty range, 4.95 to 4.05, so even a hole
    // between the two numbers finds no match.
    EXPECT_EQ(ThreadToolChoice::matchHoleDiameters({thread("bad", 4, 0.7, 5)}, {4.5}, true).size(), 0);

    InstalledFakes fakes;
    ToolFilter::clearCache();
    // m8 comes first, so m6 can't win by library position.
    fakes.library.tools = {thread("m8", 8, 1.25, 6.8), m6};
    ThreadToolRequest r = request();
    r.holeDiameters = {5.0, 5.5};
    RecommendationResult out = ThreadToolChoice::recommendThreadTool(r);
    ASSERT_TRUE(out.isOk());
    EXPECT_EQ(out.tools[0].tool.getId(), "m6");
    // One tool has to fit all the holes. m6 covers 5.0 and m8 covers 8.0, but neither covers both.
    r.holeDiameters = {5.0, 8.0};
    out = ThreadToolChoice::recommendThreadTool(r);
    EXPECT_EQ(out.status, 1);
    EXPECT_TRUE(out.error.message.startsWith("The selected objects have different specifications"));
    r.holeDiameters.clear();
    out = ThreadToolChoice::recommendThreadTool(r);
    EXPECT_EQ(out.tools[0].tool.getId(), "m6"); // smallest specification first
}

TEST(ThreadToolChoice, MillingOpeningFitsStrictlyInsideThePilot)
{
    RecommendationResult proposed;
    proposed.status = 0;
    RecommendedTool e;
    // The depth from request() is 5. f5 fails on diameter and f4 on flute length, so the choice
    // has to move on to the last candidate.
    e.tool = makeTool("f5", 1, 5, 6, 1, 10);
    e.candidates = {makeTool("f4", 1, 4, 6, 1, 5), makeTool("f3", 1, 3, 6, 1, 10)};
    proposed.tools = {e};
    ThreadToolRequest r = request();
    r.millingOpening = true;
    r.pilotDiameter = 5;
    const RecommendationResult out = ThreadToolChoice::restrictMillingOpeningTool(proposed, r);
    ASSERT_TRUE(out.isOk());
    EXPECT_EQ(out.tools[0].tool.getId(), "f3"); // 5 is not below 5; a 5 mm flute does not exceed 5
    r.millingOpening = false;
    // With the flag off the proposal passes through unchanged, although f5 is as wide as the pilot
    // hole.
    EXPECT_EQ(ThreadToolChoice::restrictMillingOpeningTool(proposed, r).tools[0].tool.getId(), "f5");
}
