// The copper strategy's tools in cutting order and its readiness: side, tools, depth, copper
// and board outline, each failure with its own text and in that order.

#include "PcbGenerationTestSupport.h"

#include <pcb/internal/PcbCopperStrategyChecks.h>

#include <gtest/gtest.h>

#include <QJsonArray>

namespace {

using namespace pcbtest;

// The two 0.2 mm tips give a tie, and the engraving tools share a diameter of 3.175, larger than
// the 1.0 flat end. An order taken from that diameter would put them before corn1.0, so the
// expected lists below hold only if an engraving tool counts by its tip.
PcbToolLibrary copperLibrary()
{
    return toolLibrary({libraryTool("e0.2a", PcbToolType::Engraving, 3.175, 1, 0.2),
                        libraryTool("corn1.0", PcbToolType::FlatEnd, 1.0, 2),
                        libraryTool("e0.2b", PcbToolType::Engraving, 3.175, 3, 0.2),
                        libraryTool("e0.1", PcbToolType::Engraving, 3.175, 4, 0.1)});
}

// The ids are stored even when the list is empty, so the cases without ids carry an empty array
// under copperToolIds, not an absent key. The separate tool id then decides whether there is
// anything to resolve.
PcbLayerStrategy copper(PcbSide side, const QStringList &ids, const QString &toolId = QString())
{
    QJsonObject parameters;
    parameters.insert("copperToolIds", QJsonArray::fromStringList(ids));
    return layerStrategy(PcbLayerType::Copper, side, toolId, parameters);
}

// Keeps the order and any repeats, so comparing the result with an expected list checks cutting
// order and count together.
QStringList idsOf(const QList<Tool> &tools)
{
    QStringList ids;
    for (const Tool &t : tools)
        ids << t.getId();
    return ids;
}

struct ResolveCase
{
    const char *name;
    QStringList ids;
    QString toolId;
    bool ok;
    // Compared on failure too: "untouched" means that the resolver returned before changing the
    // caller's list.
    QStringList expected; // the list afterwards
    QString message;
};

TEST(CopperStrategyTools, ResolveWidestFirstAndRefuseBlankOrMissingTools)
{
    // The two kinds of failure leave different lists. A blank first id is refused before the list
    // is touched. With e0.1, gone, corn1.0 the old entry is dropped, e0.1 is added, and the
    // resolver stops at gone, so corn1.0 is not reached and {"e0.1"} remains.
    const QList<ResolveCase> cases = {
        {"widest first, equal widths in id order",
         {"e0.2a", "corn1.0", "e0.2b"},
         "",
         true,
         {"corn1.0", "e0.2a", "e0.2b"},
         ""},
        {"narrow first in the ids", {"e0.1", "e0.2b"}, "", true, {"e0.2b", "e0.1"}, ""},
        {"blank after a valid first is skipped",
         {"e0.1", "  ", "corn1.0"},
         "",
         true,
         {"corn1.0", "e0.1"},
         ""},
        {"blank first fails though later ids are set",
         {" ", "corn1.0"},
         "",
         false,
         {"untouched"},
         "Select a machining tool for the Bottom copper layer."},
        {"no ids, the tool id alone", {}, "e0.2b", true, {"e0.2b"}, ""},
        {"no ids and no tool id",
         {},
         "",
         false,
         {"untouched"},
         "Select a machining tool for the Bottom copper layer."},
        {"a removed tool keeps those found before it",
         {"e0.1", "gone", "corn1.0"},
         "",
         false,
         {"e0.1"},
         "A selected Bottom copper tool is no longer available."},
    };
    for (const ResolveCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The list starts with a tool that the library does not have. In a successful case it must
        // disappear, which shows that the resolver replaces the list instead of appending to it.
        QList<Tool> tools = {libraryTool("untouched", PcbToolType::FlatEnd, 9.0)};
        QString message;
        EXPECT_EQ(resolveCopperTools(copperLibrary(), copper(PcbSide::Bottom, c.ids, c.toolId),
                                     tools, &message),
                  c.ok);
        EXPECT_EQ(idsOf(tools), c.expected);
        EXPECT_EQ(message, c.message);
    }
}

// The library is a temporary that is destroyed at the end of the resolving statement, so the tool
// number and tip width read afterwards must come from the list's own tools.
TEST(CopperStrategyTools, ResolvedToolsAreCopiesOfTheLibrary)
{
    QList<Tool> tools;
    ASSERT_TRUE(resolveCopperTools(copperLibrary(), copper(PcbSide::Top, {"e0.1"}), tools));
    // Has to stop the test on a mismatch, because first() on an empty list is invalid.
    ASSERT_EQ(tools.size(), 1);
    EXPECT_EQ(tools.first().getToolNumber(), 4);
    EXPECT_DOUBLE_EQ(tools.first().getTipDiameter(), 0.1);
}

struct CheckCase
{
    const char *name;
    PcbSide side;
    QStringList toolIds;
    // An undefined value leaves endDepthMm out of the parameters, which is a different input from
    // a stored 0.
    QJsonValue depth; // undefined: absent
    bool withCopper;
    bool withOutline;
    // Passed as the last argument of the check; false asks for side, tools and depth only.
    bool collect;
    bool ok;
    // Used only when the check is expected to fail.
    QString message;
};

TEST(CopperStrategyCheck, SideToolsDepthCopperAndOutlineInThatOrder)
{
    const QString outline = "No valid PCB outline is available for the Bottom copper pocket. "
                            "Map an Outline file or confirm a manual board outline.";
    // The 1.60 comes from the stock height set in the loop, so the two must change together. The
    // range excludes 0 and includes the thickness: 1.6 passes, while 0, -0.1, 2.0 and 16 fail. A
    // depth stored as text gets the same message, even when it reads 0.05.
    const QString depthText =
        "The PCB copper depth must be greater than 0 mm and at most the 1.60 mm board thickness.";
    // Some rows carry several faults to pin the order. The row without a side also has no tools, a
    // depth of 0 and no copper, yet only the side message may appear.
    const QList<CheckCase> cases = {
        {"ready", PcbSide::Bottom, {"e0.1"}, QJsonValue(0.05), true, true, true, true, ""},
        {"depth absent reads as 0.05",
         PcbSide::Bottom,
         {"e0.1"},
         QJsonValue(QJsonValue::Undefined),
         true,
         true,
         true,
         true,
         ""},
        {"the whole board thickness",
         PcbSide::Bottom,
         {"e0.1"},
         QJsonValue(1.6),
         true,
         true,
         true,
         true,
         ""},
        {"no side",
         PcbSide::Unassigned,
         {},
         QJsonValue(0.0),
         false,
         false,
         true,
         false,
         "The copper machining side is not assigned."},
        {"no tool before a bad depth",
         PcbSide::Bottom,
         {},
         QJsonValue(0.0),
         true,
         true,
         true,
         false,
         "Select a machining tool for the Bottom copper layer."},
        {"depth 0 cuts nothing",
         PcbSide::Bottom,
         {"e0.1"},
         QJsonValue(0.0),
         true,
         true,
         true,
         false,
         depthText},
        {"negative depth",
         PcbSide::Bottom,
         {"e0.1"},
         QJsonValue(-0.1),
         true,
         true,
         true,
         false,
         depthText},
        {"16 mm cuts the bed",
         PcbSide::Bottom,
         {"e0.1"},
         QJsonValue(16.0),
         true,
         true,
         true,
         false,
         depthText},
        {"depth as text",
         PcbSide::Bottom,
         {"e0.1"},
         QJsonValue("0.05"),
         true,
         true,
         true,
         false,
         depthText},
        {"no copper",
         PcbSide::Bottom,
         {"e0.1"},
         QJsonValue(0.05),
         false,
         true,
         true,
         false,
         "no copper 2"},
        {"copper but no outline",
         PcbSide::Bottom,
         {"e0.1"},
         QJsonValue(0.05),
         true,
         false,
         true,
         false,
         outline},
        {"geometry not asked for",
         PcbSide::Bottom,
         {"e0.1"},
         QJsonValue(0.05),
         false,
         false,
         false,
         true,
         ""},
        {"geometry not asked for, still a bad depth",
         PcbSide::Bottom,
         {"e0.1"},
         QJsonValue(2.0),
         false,
         false,
         false,
         false,
         depthText},
    };
    for (const CheckCase &c : cases) {
        SCOPED_TRACE(c.name);
        ProjectData project;
        project.stStockInfo.height = 1.6;
        // Made anew for each case, so geometry and call counts do not carry over.
        TableGeometry table;
        if (c.withCopper)
            table.copper[int(c.side)] = QStringList{"cu-1", "cu-2"};
        if (c.withOutline)
            table.outline[int(c.side)] = QStringList{"edge"};
        PcbLayerStrategy strategy = copper(c.side, c.toolIds);
        if (!c.depth.isUndefined())
            strategy.parameters.insert("endDepthMm", c.depth);
        // A successful check must leave the caller's message alone, not clear it; an initially
        // empty string could not show the difference.
        QString message = "unchanged";
        const PcbToolLibrary library = copperLibrary();
        const PcbOperationInputs inputs = operationInputs(project, library, table);
        EXPECT_EQ(checkCopperStrategy(inputs, strategy, &message, c.collect), c.ok);
        EXPECT_EQ(message, c.ok ? QString("unchanged") : c.message);
        // Without collection the geometry must not even be looked up, whether the case passes or
        // fails on its depth.
        if (!c.collect) {
            EXPECT_EQ(table.copperCalls, 0);
            EXPECT_EQ(table.outlineCalls, 0);
        }
    }
}

// The outline asked for is the strategy's own side: a Top strategy does not pass on the
// Bottom's outline.
TEST(CopperStrategyCheck, TheOutlineIsTheStrategySide)
{
    ProjectData project;
    project.stStockInfo.height = 1.6;
    TableGeometry table;
    // Index 1 is Top and 2 is Bottom. Top needs copper of its own here, or the check would fail on
    // copper before it reached the outline.
    table.copper[1] = QStringList{"cu"};
    table.outline[2] = QStringList{"edge"};
    const PcbToolLibrary library = copperLibrary();
    QString message;
    // The collect argument is left at its default, and the outline message can appear only if that
    // default looks up the geometry.
    EXPECT_FALSE(checkCopperStrategy(operationInputs(project, library, table),
                                     copper(PcbSide::Top, {"e0.1"}), &message));
    EXPECT_EQ(message, "No valid PCB outline is available for the Top copper pocket. Map an "
                       "Outline file or confirm a manual board outline.");
}

} // namespace
