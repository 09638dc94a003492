// The process queries over hand-built PCB documents, the tool check against a small library,
// and the common construction of a board record: braced id, tool-number prefix, meshes, sides.

#include <pcb/PcbOperationRecords.h>

#include <project/ProjectData.h>
#include <project/Tool.h>
#include <project/operation/Contour2DPath.h>
#include <project/operation/LaserVectorPath.h>

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace {

// Only the four fields that the process queries are tested on get set here; the rest keep their
// defaults. The id matters just where a test reads the order of a result back, so it may stay
// empty.
PcbLayerStrategy makeStrategy(PcbSide side, PcbLayerType type, bool on, const QString &id = {})
{
    PcbLayerStrategy s;
    s.strategyId = id;
    s.executionSide = side;
    s.layerType = type;
    s.machiningEnabled = on;
    return s;
}

// Both side fields get the same value, so these rows can't tell which of the two a query reads.
// The enabled and machining flags stay separate arguments because the mechanical query needs both,
// while the outline-side lookup ignores machining.
PcbOutlineFallback makeFallback(PcbSide side, PcbContourMode mode, bool enabled, bool machining)
{
    PcbOutlineFallback f;
    f.side = side;
    f.executionSide = side;
    f.contourMode = mode;
    f.enabled = enabled;
    f.machiningEnabled = machining;
    return f;
}

// One official group holding one tool, so "mill" is the single id that can be found and every
// other id must fail the lookup.
PcbToolLibrary recordsLibrary()
{
    Tool mill;
    mill.setId("mill");
    mill.setToolNumber(3);
    mill.setToolType(1);
    mill.setDiameter(1.0);
    ToolGroup group;
    group.setName("Mills");
    group.setTools({mill});
    PcbToolLibrary lib;
    lib.officialGroups = {group};
    return lib;
}

TEST(PcbOperationRecords, ToolCheckTellsBlankFromMissing)
{
    const PcbToolLibrary lib = recordsLibrary();
    struct Case
    {
        QString id;
        bool ok;
        QString message;
    };
    // An id of nothing but blanks counts as no choice at all and asks for a tool, whereas a
    // non-blank id that is not in the library reports a tool that went away.
    const Case cases[] = {
        {"   ", false, "Select a machining tool for Top board outline."},
        {"", false, "Select a machining tool for Top board outline."},
        {"gone", false, "The selected tool for Top board outline is no longer available."},
        // The id is looked up as stored: blanks around a real id name another tool.
        {" mill", false, "The selected tool for Top board outline is no longer available."},
        {"mill", true, "untouched"},
    };
    // The tool and message are made anew for each row, so nothing left by one row can satisfy the
    // next. Starting the message at "untouched" shows that a successful check does not write to
    // it.
    for (const Case &c : cases) {
        Tool tool;
        QString message = "untouched";
        EXPECT_EQ(checkPcbTool(lib, c.id, "Top board outline", tool, &message), c.ok) << c.id.toStdString();
        EXPECT_EQ(message, c.message) << c.id.toStdString();
        if (c.ok)
            EXPECT_EQ(tool.getId(), "mill");
    }
    // The message pointer is optional: a failing check must still return false when it has nowhere
    // to put its text.
    Tool tool;
    EXPECT_FALSE(checkPcbTool(lib, "", "x", tool, nullptr));
}

TEST(PcbOperationRecords, SilkscreenAndMaskListsPutTopFirst)
{
    PcbProjectState state;
    // Bottom is stored ahead of Top in both layer types, so the expected order can only come from
    // the side and not from the position in the list. The switched-off entry and the one without a
    // side must both drop out, leaving B, A for silkscreen and M1, M2 for the mask.
    state.layerStrategies = {
        makeStrategy(PcbSide::Bottom, PcbLayerType::Silkscreen, true, "A"),
        makeStrategy(PcbSide::Top, PcbLayerType::Silkscreen, true, "B"),
        makeStrategy(PcbSide::Top, PcbLayerType::Silkscreen, false, "off"),
        makeStrategy(PcbSide::Unassigned, PcbLayerType::Silkscreen, true, "noside"),
        makeStrategy(PcbSide::Bottom, PcbLayerType::Soldermask, true, "M2"),
        makeStrategy(PcbSide::Top, PcbLayerType::Soldermask, true, "M1"),
    };
    QStringList silk;
    for (const PcbLayerStrategy *s : silkscreenStrategies(state))
        silk << s->strategyId;
    EXPECT_EQ(silk, QStringList({"B", "A"}));
    QStringList mask;
    for (const PcbLayerStrategy *s : solderMaskStrategies(state))
        mask << s->strategyId;
    EXPECT_EQ(mask, QStringList({"M1", "M2"}));
    EXPECT_TRUE(hasSilkscreenProcess(state));
    EXPECT_TRUE(hasSolderMaskProcess(state));
    // Silkscreen and mask work alone does not make a mechanical process; that takes an outline, a
    // drill layer or a usable fallback.
    EXPECT_FALSE(hasMechanicalProcess(state));
    EXPECT_FALSE(hasSilkscreenProcess(PcbProjectState()));
}

TEST(PcbOperationRecords, MechanicalProcessNeedsSomethingToCut)
{
    struct Case
    {
        const char *name;
        QList<PcbLayerStrategy> strategies;
        QList<PcbOutlineFallback> fallbacks;
        bool mechanical;
        bool drill;
    };
    // Each of the first three rows breaks exactly one of the conditions a fallback must meet: a
    // contour mode other than Disabled, the enabled flag, and the machining flag. The "machinable
    // fallback" row meets all three. An enabled drill layer counts as both mechanical and drill,
    // while an enabled outline is mechanical only.
    const Case cases[] = {
        {"outline off, fallback without contour mode",
         {makeStrategy(PcbSide::Top, PcbLayerType::Outline, false)},
         {makeFallback(PcbSide::Top, PcbContourMode::Disabled, true, true)},
         false,
         false},
        {"fallback not machined", {}, {makeFallback(PcbSide::Top, PcbContourMode::SingleLine, true, false)},
         false, false},
        {"fallback not enabled", {}, {makeFallback(PcbSide::Top, PcbContourMode::DoubleLine, false, true)},
         false, false},
        {"machinable fallback", {}, {makeFallback(PcbSide::Top, PcbContourMode::SingleLine, true, true)},
         true, false},
        {"outline on", {makeStrategy(PcbSide::Bottom, PcbLayerType::Outline, true)}, {}, true, false},
        {"drill on", {makeStrategy(PcbSide::Bottom, PcbLayerType::Drill, true)}, {}, true, true},
        {"drill off", {makeStrategy(PcbSide::Bottom, PcbLayerType::Drill, false)}, {}, false, false},
    };
    for (const Case &c : cases) {
        PcbProjectState state;
        state.layerStrategies = c.strategies;
        state.outlineFallbacks = c.fallbacks;
        EXPECT_EQ(hasMechanicalProcess(state), c.mechanical) << c.name;
        EXPECT_EQ(hasDrillProcess(state), c.drill) << c.name;
    }
}

TEST(PcbOperationRecords, DrillGroupIsActiveOnlyWithItsSidesDrillStrategy)
{
    PcbProjectState state;
    // Top does have a drill strategy, but it is switched off, so a query that only looked for the
    // presence of one would wrongly activate the Top group below.
    state.layerStrategies = {makeStrategy(PcbSide::Bottom, PcbLayerType::Drill, true),
                             makeStrategy(PcbSide::Top, PcbLayerType::Drill, false)};
    PcbDrillGroup group;
    group.machiningEnabled = true;
    group.executionSide = PcbSide::Bottom;
    EXPECT_TRUE(isDrillGroupActive(state, group));
    group.executionSide = PcbSide::Top;
    EXPECT_FALSE(isDrillGroupActive(state, group));
    group.executionSide = PcbSide::Unassigned;
    EXPECT_FALSE(isDrillGroupActive(state, group));
    // Going back to Bottom, where the strategy is on, leaves the group's own flag as the only
    // possible reason for the false result.
    group.executionSide = PcbSide::Bottom;
    group.machiningEnabled = false;
    EXPECT_FALSE(isDrillGroupActive(state, group));
    // Sides are passed here as plain integers, 1 for Top and 2 for Bottom.
    EXPECT_TRUE(hasEnabledStrategy(state, 2, PcbLayerType::Drill));
    EXPECT_FALSE(hasEnabledStrategy(state, 1, PcbLayerType::Drill));
}

TEST(PcbOperationRecords, OutlineSideAndFallbackOfTheOutlineSide)
{
    struct Case
    {
        PcbBoardMode mode;
        PcbSide storedOutlineSide;
        int side;
        int executionSide;
        // Side of the fallback found among a Top and a Bottom one; 0 none.
        int found;
    };
    // The execution side is 2 for every double-sided row, whatever side is asked for, and
    // otherwise equals the side passed in. The fallback follows another rule: a single-sided board
    // uses its own side and ignores the stored one, so SingleBottom with Top stored finds 2. A
    // double-sided board uses the stored side, or Top when it is unassigned.
    const Case cases[] = {
        {PcbBoardMode::DoubleSided, PcbSide::Unassigned, 1, 2, 1},
        {PcbBoardMode::DoubleSided, PcbSide::Bottom, 1, 2, 2},
        {PcbBoardMode::DoubleSided, PcbSide::Top, 2, 2, 1},
        {PcbBoardMode::SingleTop, PcbSide::Bottom, 2, 2, 1},
        {PcbBoardMode::SingleTop, PcbSide::Unassigned, 1, 1, 1},
        {PcbBoardMode::SingleBottom, PcbSide::Top, 1, 1, 2},
        {PcbBoardMode::Unknown, PcbSide::Unassigned, 1, 1, 1},
    };
    for (const Case &c : cases) {
        PcbProjectState state;
        state.boardMode = c.mode;
        state.outlineSourceSide = c.storedOutlineSide;
        // Machining is not looked at; the disabled and mode-less ones are passed over.
        state.outlineFallbacks = {makeFallback(PcbSide::Top, PcbContourMode::Disabled, true, true),
                                  makeFallback(PcbSide::Bottom, PcbContourMode::SingleLine, false, true),
                                  makeFallback(PcbSide::Top, PcbContourMode::SingleLine, true, false),
                                  makeFallback(PcbSide::Bottom, PcbContourMode::DoubleLine, true, false)};
        EXPECT_EQ(outlineExecutionSide(state, c.side), c.executionSide) << int(c.mode);
        const PcbOutlineFallback *f = findOutlineFallbackForOutlineSide(state);
        // This has to be an assertion that ends the test, because the lines after it dereference
        // the pointer.
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(int(f->side), c.found) << int(c.mode) << " " << int(c.storedOutlineSide);
        EXPECT_NE(f->contourMode, PcbContourMode::Disabled);
        EXPECT_TRUE(f->enabled);
    }
    // The only usable fallback is on Top while the board is bottom-only, so the lookup must return
    // null and not settle for the other side.
    PcbProjectState none;
    none.boardMode = PcbBoardMode::SingleBottom;
    none.outlineFallbacks = {makeFallback(PcbSide::Top, PcbContourMode::SingleLine, true, true)};
    EXPECT_EQ(findOutlineFallbackForOutlineSide(none), nullptr);
}

TEST(PcbOperationRecords, ParametersOfTheWrongTypeReadAsTheirFallback)
{
    PcbLayerStrategy s;
    // The values cover each mismatch of JSON type: a number read as a bool, a string read as a
    // number, and a number with a fraction or a bool read as an int.
    s.parameters = QJsonObject{{"flag", true}, {"depth", 0.25}, {"count", 3},
                               {"text", "0.2"}, {"half", 1.5}, {"geometrySource", "copperPadFallback"}};
    EXPECT_TRUE(strategyBool(s, "flag", false));
    EXPECT_FALSE(strategyBool(s, "depth", false));
    EXPECT_DOUBLE_EQ(strategyDouble(s, "depth", 9.0), 0.25);
    // A numeric string is not parsed: "0.2" gives the fallback 9.0.
    EXPECT_DOUBLE_EQ(strategyDouble(s, "text", 9.0), 9.0);
    EXPECT_DOUBLE_EQ(strategyDouble(s, "missing", 9.0), 9.0);
    EXPECT_EQ(strategyInt(s, "count", 7), 3);
    // A number that is not whole is neither rounded nor cut: 1.5 gives the fallback 7, not 1 or 2.
    EXPECT_EQ(strategyInt(s, "half", 7), 7);
    EXPECT_EQ(strategyInt(s, "flag", 7), 7);
    EXPECT_EQ(solderMaskGeometrySource(s), "copperPadFallback");
    EXPECT_EQ(solderMaskGeometrySource(PcbLayerStrategy()), "mappedSoldermask");
}

TEST(PcbOperationRecords, ToolNumberPrefixIsStripped)
{
    // Everything up to and including the first closing bracket goes, and the remainder is trimmed,
    // so "[T3,12]  Drill 0.8 mm " becomes "Drill 0.8 mm". No opening bracket is needed, as "a]b]c"
    // shows. A name without a closing bracket comes back unchanged, its outer blanks included.
    const std::pair<QString, QString> cases[] = {
        {"[T3]Outline", "Outline"},
        {"[T3,12]  Drill 0.8 mm ", "Drill 0.8 mm"},
        {"[T1] STEP1_Copper", "STEP1_Copper"},
        {"Silkscreen", "Silkscreen"},
        {" Silkscreen ", " Silkscreen "},
        {"a]b]c", "b]c"},
        {"", ""},
    };
    for (const auto &[name, stripped] : cases)
        EXPECT_EQ(stripToolNumberPrefix(name), stripped) << name.toStdString();
}

TEST(PcbOperationRecords, RecordIsBuiltTheCommonWay)
{
    Tool tool;
    tool.setId("mill");
    tool.setToolNumber(3);
    tool.setDiameter(1.0);
    auto record = newPcbRecord<Contour2DPath>(&tool, "Outline", {"m1", "m2", "m3"});
    setPcbRecordDepths(*record, 1.6);
    EXPECT_EQ(record->getPathName(), "[T3]Outline");
    ASSERT_EQ(record->getTools().size(), 1);
    // The record holds a Tool object of its own with the same id, so it does not depend on the
    // caller's local variable.
    EXPECT_NE(record->getTools().front(), &tool);
    EXPECT_EQ(record->getTools().front()->getId(), "mill");
    // The id must be a lower-case hexadecimal UUID inside braces, grouped 8-4-4-4-12.
    const QRegularExpression braced("^\\{[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-"
                                    "[0-9a-f]{12}\\}$");
    EXPECT_TRUE(braced.match(QString::fromStdString(record->getId())).hasMatch())
        << record->getId();
    EXPECT_EQ(record->getSelectedMeshes(), (std::vector<std::string>{"m1", "m2", "m3"}));
    EXPECT_EQ(record->getSelectObjCount(), 3);
    EXPECT_DOUBLE_EQ(record->depth().getStartDepth(), 0.0);
    EXPECT_DOUBLE_EQ(record->depth().getEndDepth(), 1.6);

    // Laser records carry no tool and so no prefix; each record gets its own id.
    auto laser = newPcbRecord<LaserVectorPath>(nullptr, "Silkscreen", {});
    EXPECT_EQ(laser->getPathName(), "Silkscreen");
    EXPECT_TRUE(laser->getTools().isEmpty());
    EXPECT_NE(laser->getId(), record->getId());
    EXPECT_EQ(laser->getSelectObjCount(), 0);

    QList<Paths *> out;
    PcbOperationSides sides;
    int counter = 1;
    // The plain pointer is taken before the move because the record variable gives up its object
    // on the next line. Afterwards it serves to check the list entry and as the key into the side
    // map.
    const Paths *first = record.get();
    // The counter goes from 1 to 2 to 3 over the two real records, and the null record changes
    // neither list, counter nor map. The side map is optional: the laser record is appended
    // without one, so only the first record gets an entry, with side 2.
    appendPcbRecord(out, std::move(record), 2, &counter, &sides);
    appendPcbRecord(out, std::move(laser), 1, &counter, nullptr);
    appendPcbRecord(out, nullptr, 1, &counter, &sides);
    ASSERT_EQ(out.size(), 2);
    EXPECT_EQ(out.front(), first);
    EXPECT_EQ(counter, 3);
    EXPECT_EQ(sides.value(first), 2);
    EXPECT_EQ(sides.size(), 1);
    // One call clears both the list and the map entries of its records, so no key is left in the
    // map for a record that has been discarded.
    discardPcbRecords(out, &sides);
    EXPECT_TRUE(out.isEmpty());
    EXPECT_TRUE(sides.isEmpty());
}

TEST(PcbOperationRecords, SideLabels)
{
    EXPECT_EQ(pcbSideLabel(2), "Bottom");
    // Only 2 means Bottom; every other number tried, including 0 and a negative one, reads as Top.
    for (int side : {0, 1, 3, -1})
        EXPECT_EQ(pcbSideLabel(side), "Top") << side;
}

TEST(PcbOperationRecords, InputsReadTheStock)
{
    ProjectData project;
    project.stStockInfo.height = 1.6;
    PcbOperationInputs in;
    // Without a project the thickness reads as zero. The state is asked for only once the project
    // is set.
    EXPECT_DOUBLE_EQ(in.stockThickness(), 0.0);
    in.project = &project;
    EXPECT_DOUBLE_EQ(in.stockThickness(), 1.6);
    // Comparing addresses shows that the inputs hand out the project's own PCB state and not a
    // copy.
    EXPECT_EQ(&in.state(), &project.pcbProject);
}

} // namespace
