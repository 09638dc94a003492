/*
 * Checks how program moves become coloured line segments and how much of them is drawn at a given
 * step, without a graphics context. One sample program feeds most tests. Building also fills a
 * table with the vertex count reached after each move; the draw count looks up the current move
 * there, so filtered moves need no special handling while drawing.
 */
#include <gcode/reader/CNC.h>
#include <render/dexel/ToolpathLineBuffer.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Y is twice X and Z is fixed, so a vertex position tells which move it came from.
gcode::CncRunMove move(const char *command, float x, std::int32_t tool, std::int32_t toolpath)
{
    gcode::CncRunMove m;
    m.move.command = gcode::motionOfWord(command).value();
    m.move.position = {x, 2.0f * x, 1.0f};
    m.run.toolNumber = tool;
    m.run.toolpathNumber = toolpath;
    return m;
}

// Two tools in two toolpaths; a move without a tool; a tool change between moves 3 and 4.
gcode::CNC program()
{
    gcode::CNC cnc;
    cnc.tools.resize(2);
    cnc.tools[0].number = 1;
    cnc.tools[1].number = 5;
    // X equals the move index. Moves 3 and 7 have tool 0, and tool 2 appears in moves but not in
    // the tool table.
    cnc.appendMoves({move("G0", 0, 1, 1), move("G0", 1, 1, 1), move("G1", 2, 1, 1),
                     move("G1", 3, 0, 1), move("G1", 4, 2, 2), move("G2", 5, 2, 2),
                     move("G3", 6, 2, 2), move("G1", 7, 0, 2)});
    return cnc;
}

TEST(ToolpathLines, NumbersOfTheProgramAreCollectedOnce)
{
    const gcode::CNC cnc = program();
    // Number 5 comes from the tool table alone and 2 from the moves alone, so both sources are
    // needed. Tool 0 is not listed.
    EXPECT_EQ(collectToolNumbers(cnc), (std::vector<std::int32_t>{1, 2, 5}));
    EXPECT_EQ(collectToolpathNumbers(cnc), (std::vector<std::int32_t>{1, 2}));
    // The old entry 9 must disappear: filling replaces the filter instead of adding to it.
    ToolpathLineFilter filter{{9, true}};
    fillToolFilter(filter, cnc, false);
    EXPECT_EQ(filter, (ToolpathLineFilter{{1, false}, {2, false}, {5, false}}));
    fillToolpathFilter(filter, cnc, true);
    EXPECT_EQ(filter, (ToolpathLineFilter{{1, true}, {2, true}}));
}

TEST(ToolpathLines, MovesOfOneToolAndToolpathBecomeColouredSegments)
{
    std::vector<std::int32_t> after;
    const glm::vec3 offset(10, 0, 0);
    const auto v = toolpathLineVertices(program(), {}, {}, offset, after);
    // Moves 1 (rapid) and 2 (cut); 3 has no tool, 4 changes the tool, 5 and 6 cut, 7
    // has no tool.
    EXPECT_EQ(after, (std::vector<std::int32_t>{0, 2, 4, 4, 4, 6, 8, 8}));
    ASSERT_EQ(v.size(), 8u);
    EXPECT_EQ(v[0].position, glm::vec3(10, 0, 1));
    EXPECT_EQ(v[1].position, glm::vec3(11, 2, 1));
    EXPECT_EQ(v[0].colour, glm::vec3(0.95f, 0, 0));
    EXPECT_EQ(v[2].colour, glm::vec3(0, 0, 1));
    // The third segment starts at move 4, (4, 8, 1), shifted by 10 in X.
    EXPECT_EQ(v[4].position, glm::vec3(14, 8, 1));
    EXPECT_EQ(v[7].colour, glm::vec3(0, 0, 1));

    std::vector<std::int32_t> one;
    gcode::CNC single;
    // One move has no start point, so it gives no segment but still gets its table entry.
    single.appendMoves({move("G1", 1, 1, 1)});
    EXPECT_TRUE(toolpathLineVertices(single, {}, {}, {}, one).empty());
    EXPECT_EQ(one, std::vector<std::int32_t>{0});
}

TEST(ToolpathLines, FiltersDropTheirSegmentsAndTheCountsFollowWhatIsDrawn)
{
    struct Case
    {
        const char *name;
        ToolpathLineFilter tools, toolpaths;
        std::vector<std::int32_t> after;
    };
    // An empty filter lets everything through, but a filter with entries hides numbers it does not
    // list. That is why the first and last cases give the same counts.
    const std::vector<Case> cases = {
        {"tool 2 off", {{1, true}, {2, false}}, {}, {0, 2, 4, 4, 4, 4, 4, 4}},
        {"toolpath 1 off", {}, {{1, false}, {2, true}}, {0, 0, 0, 0, 0, 2, 4, 4}},
        {"tool missing from the filter", {{1, true}}, {}, {0, 2, 4, 4, 4, 4, 4, 4}},
    };
    for (const Case &c : cases) {
        std::vector<std::int32_t> after;
        toolpathLineVertices(program(), c.tools, c.toolpaths, {}, after);
        EXPECT_EQ(after, c.after) << c.name;
    }
}

TEST(ToolpathLines, OnlyTheTraversedPartIsDrawn)
{
    ToolpathLineBuffer buffer;
    buffer.vertexCount = 8;
    // Step 5 reads 6 here and move 1 reads 2, so the expected counts below show which index was
    // used.
    buffer.verticesAfterMove = {0, 2, 4, 4, 4, 6, 8, 8};
    ToolpathLineCursor cursor;
    cursor.totalSteps = 8;
    struct Case
    {
        const char *name;
        ToolpathLineCursor cursor;
        std::int32_t count;
    };
    ToolpathLineCursor atStart = cursor;
    ToolpathLineCursor running = cursor;
    running.toolPoseValid = true;
    running.running = true;
    running.currentStep = 5;
    running.toolPoseMove = 1;
    // While paused, the placed tool's move 1 decides, giving 2. With run kind 1 the current step 5
    // decides again, giving 6.
    ToolpathLineCursor paused = running;
    paused.paused = true;
    ToolpathLineCursor finalResult = paused;
    finalResult.runKind = 1;
    ToolpathLineCursor beyond = running;
    beyond.currentStep = 99;
    ToolpathLineCursor everything = paused;
    everything.onlyTraversed = false;
    ToolpathLineCursor noProgram = running;
    // Without steps there is no position to cut the path at, so the whole path is drawn.
    noProgram.totalSteps = 0;
    for (const Case &c : {Case{"at the start", atStart, 0}, Case{"running", running, 6},
                          Case{"paused at the placed tool", paused, 2},
                          Case{"final result", finalResult, 6}, Case{"past the end", beyond, 8},
                          Case{"whole path", everything, 8}, Case{"no steps", noProgram, 8}})
        EXPECT_EQ(toolpathLineDrawCount(buffer, c.cursor), c.count) << c.name;
    // With no vertices the result is 0 even though the table still ends at 8.
    buffer.vertexCount = 0;
    EXPECT_EQ(toolpathLineDrawCount(buffer, everything), 0);
}

TEST(ToolpathLines, WithoutAContextNothingIsUploaded)
{
    ToolpathLineBuffer buffer = buildToolpathLines(program(), {}, {}, {});
    EXPECT_EQ(buffer.vertexArray, 0u);
    // The count stays 0 so that nothing is drawn from a missing array, while the table is still
    // filled for the eight moves.
    EXPECT_EQ(buffer.vertexCount, 0);
    EXPECT_EQ(buffer.verticesAfterMove.size(), 8u);
    releaseToolpathLines(buffer);
    EXPECT_TRUE(buffer.verticesAfterMove.empty());
}

} // namespace
