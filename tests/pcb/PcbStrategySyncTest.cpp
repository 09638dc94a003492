// A board side's strategies brought in step with its mapped layers, as tables of document
// states: strategies made and switched off, the solder mask from mask layers or copper pads,
// default tools from a fixture library, drill groups from drill object names with the dowel
// pins, a second run and a reopened document changing nothing, a read-only document left
// byte for byte as it was, and the silkscreen parameters' defaults and ranges.

#include "PcbSyncBoard.h"

#include <pcb/PcbOutlineState.h>
#include <pcb/PcbProcessParameters.h>

#include <QJsonDocument>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

using namespace pcbsynctest;

// Checks how strategies and drill groups follow the mapped layers. Most tests build a small board,
// add sources with the names of their scene objects, run the sync for a side, then look strategies
// up by side and layer type. The sync edits the document in place and reports whether anything
// changed; a strategy pointer is looked up again after a sync before it is read, as the list may
// have been rewritten. Later tests cover what may happen between syncs: edits by the user,
// parameter checks and the copper analysis, which stores its result only if the strategy is still
// as it was at the start.
TEST(PcbStrategySync, MappedLayersGetOneStrategyEachWithDefaultTools)
{
    SyncBoard b;
    b.addSource("Top.gtl", PcbLayerType::Copper, {"Top.gtl--basic", "Top.gtl--pad"});
    // Added before the other silkscreen file, yet listed after it below: a strategy's sources are
    // sorted, not kept in the order they were added.
    b.addSource("b.gto", PcbLayerType::Silkscreen, {"b.gto--basic"});
    b.addSource("a.GTO", PcbLayerType::Silkscreen, {"a.gto--basic"});
    b.addSource("edge", PcbLayerType::Outline, {"edge--basic"});
    ASSERT_TRUE(b.sync().changed);

    const PcbLayerStrategy *copper = pcbFindLayerStrategy(b.state(), 1, PcbLayerType::Copper);
    ASSERT_TRUE(copper);
    EXPECT_TRUE(copper->machiningEnabled);
    EXPECT_EQ(copper->processType, "CopperIsolation");
    EXPECT_EQ(copper->parameterSchemaVersion, "pcb-strategy-5a-v1");
    const PcbLayerStrategy *silk = pcbFindLayerStrategy(b.state(), 1, PcbLayerType::Silkscreen);
    ASSERT_TRUE(silk);
    EXPECT_EQ(silk->sourceIds, QStringList({"a.GTO", "b.gto"}));
    EXPECT_EQ(silk->parameters.size(), 8);
    EXPECT_EQ(silk->parameters.value("mode").toString(), "Line");
    // No mask layer: the copper pads stand in.
    const PcbLayerStrategy *mask = pcbFindLayerStrategy(b.state(), 1, PcbLayerType::Soldermask);
    ASSERT_TRUE(mask);
    EXPECT_EQ(mask->sourceIds, QStringList({"Top.gtl"}));
    EXPECT_EQ(mask->parameters.value("geometrySource").toString(), "copperPadFallback");
    EXPECT_EQ(mask->toolId, "mask");
    EXPECT_EQ(pcbFindLayerStrategy(b.state(), 1, PcbLayerType::Outline)->toolId, "c1.0");
    // Layers with nothing mapped get no strategy, and neither does the other side.
    EXPECT_FALSE(pcbFindLayerStrategy(b.state(), 1, PcbLayerType::Drill));
    EXPECT_FALSE(pcbFindLayerStrategy(b.state(), 2, PcbLayerType::Copper));
    // In effect this asks that both silkscreen files are switched on; outline and copper files may
    // be either way.
    for (const PcbSource &s : b.state().sources)
        EXPECT_TRUE(s.machiningEnabled || s.layerType == PcbLayerType::Outline ||
                    s.layerType == PcbLayerType::Copper)
            << s.sourceId.toStdString();

    // Nothing new: a second run changes nothing.
    const QByteArray before = b.json();
    EXPECT_FALSE(b.sync().changed);
    EXPECT_EQ(b.json(), before);
}

TEST(PcbStrategySync, UnmappedLayersSwitchOffAndAMaskLayerReplacesThePads)
{
    SyncBoard b;
    b.addSource("cu", PcbLayerType::Copper, {"cu--pad"});
    b.addSource("silk", PcbLayerType::Silkscreen, {"silk--basic"});
    b.sync();
    // The silkscreen is unmapped and a mask layer is mapped.
    b.state().sources[1].layerType = PcbLayerType::Ignore;
    PcbLayerStrategy *mask = pcbFindLayerStrategy(b.state(), 1, PcbLayerType::Soldermask);
    // Switched off by hand while it was still made from pads. The newly mapped mask layer is
    // expected to switch it on again.
    mask->machiningEnabled = false;
    b.addSource("mask", PcbLayerType::Soldermask, {"mask--basic"});
    EXPECT_TRUE(b.sync().changed);
    const PcbLayerStrategy *silk = pcbFindLayerStrategy(b.state(), 1, PcbLayerType::Silkscreen);
    EXPECT_FALSE(silk->machiningEnabled);
    // The unmapped layer's strategy is switched off but keeps its source list, unlike the mask
    // further down, which loses its sources.
    EXPECT_EQ(silk->sourceIds, QStringList({"silk"}));
    mask = pcbFindLayerStrategy(b.state(), 1, PcbLayerType::Soldermask);
    EXPECT_TRUE(mask->machiningEnabled);
    EXPECT_EQ(mask->sourceIds, QStringList({"mask"}));
    EXPECT_EQ(mask->parameters.value("geometrySource").toString(), "mappedSoldermask");

    // Neither mask nor pads: the mask strategy loses its sources and is off.
    b.state().sources[0].layerType = PcbLayerType::Ignore;
    b.state().sources[2].layerType = PcbLayerType::Ignore;
    EXPECT_TRUE(b.sync().changed);
    mask = pcbFindLayerStrategy(b.state(), 1, PcbLayerType::Soldermask);
    EXPECT_TRUE(mask->sourceIds.isEmpty());
    EXPECT_FALSE(mask->machiningEnabled);
}

TEST(PcbStrategySync, DrillObjectsBecomeGroupsWithRecommendedTools)
{
    SyncBoard b;
    b.state().boardMode = PcbBoardMode::SingleTop;
    b.addSource("cu", PcbLayerType::Copper, {"cu--basic"});
    // The object names carry the kind and size. The 0.30 and 0.32 holes share the group
    // drill-rounded-0.300, the 0.80 hole falls to corn-0.600 and the 1.2 slot to slot-1.200. The
    // last object names neither a hole nor a slot and makes no group.
    b.addSource("drl", PcbLayerType::Drill,
                {"drl--hole--0.30mm", "drl--hole--0.32mm", "drl--hole--0.80mm", "drl--slot--1.2mm",
                 "drl--basic"});
    b.sync();
    QStringList keys, tools;
    for (const PcbDrillGroup &g : b.state().drillGroups) {
        keys << g.groupKey;
        tools << g.toolId;
        EXPECT_EQ(g.executionSide, PcbSide::Top);
    }
    EXPECT_EQ(keys, QStringList({"corn-0.600", "drill-rounded-0.300", "slot-1.200"}));
    EXPECT_EQ(tools, QStringList({"c0.6", "d0.3", "c1.0"}));
    const PcbDrillGroup &small = b.state().drillGroups[1];
    EXPECT_EQ(small.features.size(), 2);
    // The group's key is rounded, but the measured diameters are kept as they were.
    EXPECT_EQ(small.holeDiametersMm, QList<double>({0.3, 0.32}));
    EXPECT_EQ(small.holeReferences.size(), 2);

    // The user's tool stays (the page brings the entries in step at once); a reopened
    // document (references not trusted yet) is unchanged.
    b.state().drillGroups[2].toolId = QStringLiteral("c0.6");
    EXPECT_TRUE(b.sync().changed);
    // The round trip through JSON must bring back a state that the sync finds nothing to do for,
    // or opening a document would already alter it.
    const QJsonObject saved = b.state().toJson();
    b.state().fromJson(saved);
    EXPECT_FALSE(b.sync().changed);
    EXPECT_EQ(b.state().drillGroups[2].groupKey, "slot-1.200");
    EXPECT_EQ(b.state().drillGroups[2].toolId, "c0.6");

    // A tool wider than the group's holes cannot machine them: they wait unassigned.
    b.state().drillGroups[0].toolId = QStringLiteral("c1.0");
    EXPECT_TRUE(b.sync().changed);
    QStringList unassigned;
    // Found by key, since the position of the waiting group in the list is not something to rely
    // on.
    for (const PcbDrillGroup &g : b.state().drillGroups)
        if (g.groupKey == kPcbUnassignedDrillGroupKey)
            for (const PcbDrillFeature &f : g.features)
                unassigned << QString::number(f.featureSizeMm);
    EXPECT_EQ(unassigned, QStringList({"0.8"}));
}

TEST(PcbStrategySync, DowelPinsMakeADrillStrategyOnTopOnly)
{
    SyncBoard b;
    b.state().boardMode = PcbBoardMode::DoubleSided;
    b.addSource("cu", PcbLayerType::Copper, {"cu--basic"});
    b.addSource("cub", PcbLayerType::Copper, {"cub--basic"}, PcbSide::Bottom);
    // A reference into the document, so the later change of diameter is seen by the next sync.
    PcbRegistrationPins &pins = b.state().registrationPins;
    pins.enabled = true;
    pins.executionSide = PcbSide::Top;
    pins.diameterMm = 2.0;
    for (int i = 0; i < 2; ++i) {
        PcbRegistrationPinPosition p;
        p.pointId = QString::number(i);
        p.geometryReference.meshUuids << QStringLiteral("pin-%1").arg(i);
        // Marks the pin's mesh as found, so the pins count as real drill targets.
        p.geometryReference.referenceState = PcbReferenceState::Valid;
        pins.positions << p;
    }
    b.sync(1);
    const PcbLayerStrategy *drill = pcbFindLayerStrategy(b.state(), 1, PcbLayerType::Drill);
    ASSERT_TRUE(drill);
    // The strategy exists because of the pins alone; no drill file is mapped.
    EXPECT_TRUE(drill->sourceIds.isEmpty());
    ASSERT_EQ(b.state().drillGroups.size(), 1);
    EXPECT_EQ(b.state().drillGroups[0].groupKey, kPcbRegistrationPinsGroupKey);
    EXPECT_EQ(b.state().drillGroups[0].toolId, "d2.0");
    EXPECT_EQ(b.state().drillGroups[0].features.size(), 2);
    // The Bottom side has copper of its own, yet gets no drill strategy, because the pins are
    // executed from Top.
    b.sync(2);
    EXPECT_FALSE(pcbFindLayerStrategy(b.state(), 2, PcbLayerType::Drill));

    // A changed pin size loses the tool and takes the new recommendation (none here).
    pins.diameterMm = 3.0;
    EXPECT_TRUE(b.sync(1).changed);
    EXPECT_TRUE(b.state().drillGroups[0].toolId.isEmpty());
}

// The page's count is of the cards it shows: the Dowel Pins card of a Top side without drill
// files is one, the drill files' strategy on a side page is none (its card is the drill
// page's), and a strategy whose layers went has no card.
TEST(PcbStrategySummary, CountsTheProcessCardsTheSidePageShows)
{
    struct Case
    {
        const char *name;
        PcbBoardMode mode;
        bool pins;
        bool drillFile;
        bool manualOutline;
        int side;
        int processes;
    } cases[] = {
        {"double-sided Top with pins: copper, mask, dowel pins", PcbBoardMode::DoubleSided, true,
         false, false, 1, 3},
        {"double-sided Top without pins: copper, mask", PcbBoardMode::DoubleSided, false, false,
         false, 1, 2},
        {"double-sided Bottom: copper, mask; the pins are Top's", PcbBoardMode::DoubleSided,
         true, false, false, 2, 2},
        {"single Top with a drill file and pins: copper, mask, dowel pins, outline",
         PcbBoardMode::SingleTop, true, true, true, 1, 4},
        {"single Top with a drill file: copper, mask, outline", PcbBoardMode::SingleTop, false,
         true, true, 1, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SyncBoard b;
        b.state().boardMode = c.mode;
        // The pad object is what gives the side its mask strategy, and so the second card in the
        // counts.
        b.addSource("cu", PcbLayerType::Copper, {"cu--pad"});
        if (c.mode == PcbBoardMode::DoubleSided)
            b.addSource("cub", PcbLayerType::Copper, {"cub--pad"}, PcbSide::Bottom);
        if (c.drillFile)
            b.addSource("drl", PcbLayerType::Drill, {"drl--hole--0.80mm"});
        PcbRegistrationPins &pins = b.state().registrationPins;
        // The two positions below are filled in for all cases, so this switch alone decides
        // whether the pins count.
        pins.enabled = c.pins;
        pins.executionSide = PcbSide::Top;
        pins.diameterMm = 2.0;
        for (int i = 0; i < 2; ++i) {
            PcbRegistrationPinPosition p;
            p.pointId = QString::number(i);
            p.geometryReference.meshUuids << QStringLiteral("pin-%1").arg(i);
            p.geometryReference.referenceState = PcbReferenceState::Valid;
            pins.positions << p;
        }
        b.sync(c.side);
        int shown = 0;
        for (const PcbLayerStrategy &strategy : b.state().layerStrategies)
            shown += pcbProcessCardShown(b.state(), c.side, strategy) ? 1 : 0;
        const PcbStrategySummary summary =
            pcbStrategySummary(b.state(), c.side, c.manualOutline, false);
        EXPECT_EQ(summary.processes, c.processes);
        EXPECT_EQ(summary.processes, shown + (c.manualOutline ? 1 : 0));
        // The manual outline is passed as present but not enabled, so it raises the processes and
        // not this number: 4 and 3 in the fourth case.
        EXPECT_EQ(summary.enabled, shown);
    }
}

TEST(PcbStrategySync, CopperToolsGoWhenTheOutlineIsNotUsable)
{
    SyncBoard b;
    b.addSource("cu", PcbLayerType::Copper, {"cu--basic"});
    b.sync();
    PcbLayerStrategy *copper = pcbFindLayerStrategy(b.state(), 1, PcbLayerType::Copper);
    // The tool is stored in two places, the list of slots and the strategy's own tool id; the sync
    // has to clear both.
    copper->parameters.insert("copperToolIds", QJsonArray({"eng"}));
    copper->toolId = QStringLiteral("eng");
    // Guards the premise: no outline layer is mapped on this board, and if one were usable the
    // tools would rightly stay.
    ASSERT_FALSE(pcbCopperOutlineUsable(b.state(), b.outline));
    EXPECT_TRUE(b.sync().changed);
    copper = pcbFindLayerStrategy(b.state(), 1, PcbLayerType::Copper);
    EXPECT_TRUE(copper->toolId.isEmpty());
    EXPECT_EQ(copper->parameters.value("copperToolIds").toArray().size(), 0);
    // The fallback is true, so a missing key would fail; the sync must have stored false.
    EXPECT_FALSE(copper->parameters.value("copperSecondToolVisible").toBool(true));

    // With a mapped single-line outline they stay.
    SyncBoard m;
    m.addSource("cu", PcbLayerType::Copper, {"cu--basic"});
    m.addSource("edge", PcbLayerType::Outline, {"edge--basic"});
    m.sync();
    copper = pcbFindLayerStrategy(m.state(), 1, PcbLayerType::Copper);
    copper->parameters.insert("copperToolIds", QJsonArray({"eng"}));
    ASSERT_TRUE(pcbCopperOutlineUsable(m.state(), m.outline));
    EXPECT_FALSE(m.sync().changed);
}

TEST(PcbStrategySync, AReadOnlyDocumentIsLeftByteForByte)
{
    SyncBoard b;
    b.addSource("cu", PcbLayerType::Copper, {"cu--pad"});
    b.addSource("drl", PcbLayerType::Drill, {"drl--hole--0.80mm"});
    // The sources are added but never synced, so there is work waiting that a writable document
    // would get. Loading the state with a higher schema version is what makes it read-only.
    QJsonObject newer = b.state().toJson();
    newer.insert("schemaVersion", 2);
    b.state().fromJson(newer);
    ASSERT_TRUE(b.state().preservedNewerSchema);
    const QByteArray before = b.json();
    EXPECT_FALSE(b.sync(1).changed);
    EXPECT_FALSE(b.sync(2).changed);
    EXPECT_EQ(b.json(), before);
    EXPECT_TRUE(b.state().layerStrategies.isEmpty());
    // Storing groups directly is refused too, so the protection does not depend on going through
    // the sync.
    EXPECT_FALSE(pcbStoreSideDrillGroups(b.state(), 1, {}));
}

TEST(PcbSilkscreenParameters, DefaultsFillOnlyWhatIsMissing)
{
    // A stored pass count is kept, but the mode is not treated like it: anything other than Line
    // is put back to Line, even though the key is present.
    QJsonObject p{{"passes", 3}, {"mode", "Fill"}};
    EXPECT_TRUE(pcbEnsureSilkscreenDefaults(p));
    EXPECT_EQ(p.value("passes").toInt(), 3);
    EXPECT_EQ(p.value("mode").toString(), "Line");
    EXPECT_DOUBLE_EQ(p.value("lineIntervalMm").toDouble(), 0.15);
    EXPECT_FALSE(pcbEnsureSilkscreenDefaults(p));
}

TEST(PcbSilkscreenParameters, EachRangeHasItsMessage)
{
    const struct
    {
        const char *key;
        QJsonValue value;
        const char *words;
    } cases[] = {
        {"speedMmPerMin", 0.0, "laser speed"},
        {"speedMmPerMin", 100000.0, "laser speed"},
        {"powerPercent", 100.5, "laser power"},
        {"lineIntervalMm", 0.001, "line interval"},
        {"scanAngleDeg", 181, "scan angle"},
        {"zOffsetMm", -0.1, "Z offset"},
        {"passes", 0, "pass count"},
        {"passes", 100, "pass count"},
        {"mode", "Fill", "must be Line"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        // Holds a single key, so the message must be about that one; missing parameters are not
        // errors.
        QJsonObject p;
        p.insert(c.key, c.value);
        QString message;
        // Side 2 is passed in, which is why the range messages name Bottom.
        EXPECT_FALSE(pcbValidateSilkscreenParameters(p, 2, &message));
        EXPECT_TRUE(message.contains(c.words)) << message.toStdString();
        if (QString(c.key) != "mode")
            EXPECT_TRUE(message.contains("Bottom"));
    }
    QString message;
    EXPECT_TRUE(pcbValidateSilkscreenParameters(
        {{"scanAngleDeg", -180}, {"passes", 99}, {"lineIntervalMm", 0.01}}, 1, &message));
    // Lines per inch are 25.4 divided by the interval: 25.4 / 0.15 is 169.33, giving 169, and 25.4
    // / 0.01 is 2540. An interval of 0.0001 would give 254000 and is capped at 9999.
    EXPECT_EQ(pcbSilkscreenLinesPerInch(0.15), 169);
    EXPECT_EQ(pcbSilkscreenLinesPerInch(0.01), 2540);
    EXPECT_EQ(pcbSilkscreenLinesPerInch(0.0001), 9999);
}

TEST(PcbStrategyEdits, CopperSlotsKeepTheFirstToolAndTellAReplacement)
{
    SyncBoard b;
    b.addSource("cu", PcbLayerType::Copper, {"cu--basic"});
    b.sync();
    PcbProjectState &s = b.state();
    const struct
    {
        const char *tool;
        int slot;
        bool changed;
        bool replaced;
        QStringList stored;
        const char *first;
    } steps[] = {
        {"b", 1, true, false, {"", "b"}, ""}, {"b", 1, false, false, {"", "b"}, ""},
        {"", 1, true, false, {}, ""},         {"a", 0, true, false, {"a"}, "a"},
        {"c", 0, true, true, {"c"}, "c"},     {"d", 1, true, false, {"c", "d"}, "c"},
        {"", 0, true, false, {"", "d"}, ""},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(std::string(step.tool) + "@" + std::to_string(step.slot));
        // Reset for each step, so a true value must come from that step's own call.
        bool replaced = false;
        EXPECT_EQ(pcbSetProcessTool(s, 1, PcbLayerType::Copper, step.tool, step.slot, &replaced),
                  step.changed);
        EXPECT_EQ(replaced, step.replaced);
        const PcbLayerStrategy *copper = pcbFindLayerStrategy(s, 1, PcbLayerType::Copper);
        EXPECT_EQ(jsonArrayToStringList(copper->parameters.value("copperToolIds")), step.stored);
        // The strategy's own tool mirrors slot 0 and does not fall back to slot 1.
        EXPECT_EQ(copper->toolId, step.first);
    }
}

TEST(PcbStrategyEdits, SwitchesReachFilesAndGroupsButNotAReadOnlyBoard)
{
    SyncBoard b;
    b.state().boardMode = PcbBoardMode::SingleTop;
    b.addSource("cu", PcbLayerType::Copper, {"cu--pad"});
    b.addSource("drl", PcbLayerType::Drill, {"drl--hole--0.80mm"});
    b.sync();
    PcbProjectState &s = b.state();
    // The switch is passed on to the mapped drill file and its group, both checked below. The
    // second call finds nothing to change and returns false.
    EXPECT_TRUE(pcbSetProcessEnabled(s, 1, PcbLayerType::Drill, false));
    EXPECT_FALSE(pcbSetProcessEnabled(s, 1, PcbLayerType::Drill, false));
    EXPECT_FALSE(s.sources[1].machiningEnabled);
    ASSERT_EQ(s.drillGroups.size(), 1);
    EXPECT_FALSE(s.drillGroups[0].machiningEnabled);
    // The mask made of copper pads leaves the copper file's own switch alone.
    s.sources[0].machiningEnabled = true;
    EXPECT_TRUE(pcbSetProcessEnabled(s, 1, PcbLayerType::Soldermask, false));
    EXPECT_TRUE(s.sources[0].machiningEnabled);
    // Copper, the mask and the manual outline: the drill layer's card is the drill page's.
    EXPECT_EQ(pcbStrategySummary(s, 1, true, false).processes, 3);
    // The mask is off and the manual outline is passed as not enabled, which leaves copper. A
    // switched-off process still counts among the three.
    EXPECT_EQ(pcbStrategySummary(s, 1, true, false).enabled, 1);

    EXPECT_TRUE(pcbSetProcessParameter(s, 1, PcbLayerType::Soldermask, "endDepthMm", 0.2))
        << "an absent key is no value";
    EXPECT_FALSE(pcbSetProcessParameter(s, 1, PcbLayerType::Soldermask, "endDepthMm", 0.2));
    // Side 2 has no mask strategy to hold the value, so nothing is stored.
    EXPECT_FALSE(pcbSetProcessParameter(s, 2, PcbLayerType::Soldermask, "endDepthMm", 0.3));
    EXPECT_TRUE(pcbSetDrillGroupTool(s, 1, s.drillGroups[0].groupId, "c1.0"));
    // The group is executed on Top. The tool differs from the one just set, so the refusal comes
    // from the side and not from an unchanged value.
    EXPECT_FALSE(pcbSetDrillGroupTool(s, 2, s.drillGroups[0].groupId, "c0.6"));

    // From here on the document counts as a newer schema, and each edit must be refused without
    // touching a byte.
    QJsonObject newer = s.toJson();
    newer.insert("schemaVersion", 2);
    s.fromJson(newer);
    const QByteArray before = b.json();
    EXPECT_FALSE(pcbSetProcessEnabled(s, 1, PcbLayerType::Copper, false));
    EXPECT_FALSE(pcbSetProcessParameter(s, 1, PcbLayerType::Copper, "endDepthMm", 0.1));
    EXPECT_FALSE(pcbSetProcessTool(s, 1, PcbLayerType::Copper, "x", 0));
    EXPECT_FALSE(pcbSetProcessTool(s, 1, PcbLayerType::Outline, "x", 0));
    EXPECT_EQ(b.json(), before);
}

TEST(PcbCopperAnalysis, RunsOnlyWhenDueAndStoresOnlyWhatItStartedFrom)
{
    SyncBoard b;
    b.addSource("cu", PcbLayerType::Copper, {"cu--basic"});
    b.addSource("edge", PcbLayerType::Outline, {"edge--basic"});
    b.sync();
    PcbProjectState &s = b.state();
    ASSERT_TRUE(pcbCopperAnalysisDue(s, 1, b.outline));
    // A copy and not a pointer: the cases below change the strategy in place, and this one has to
    // keep the state the analysis started from.
    const PcbLayerStrategy snapshot = *pcbFindLayerStrategy(s, 1, PcbLayerType::Copper);

    const struct
    {
        const char *name;
        // Plays the part of what happens to the strategy while the analysis is running.
        std::function<void(PcbLayerStrategy &)> meanwhile;
        QStringList tools;
        bool stored;
    } cases[] = {
        {"nothing changed, two tools", [](PcbLayerStrategy &) {}, {"eng", "c1.0"}, true},
        {"nothing recommended", [](PcbLayerStrategy &) {}, {}, false},
        {"switched off", [](PcbLayerStrategy &c) { c.machiningEnabled = false; }, {"eng"}, false},
        {"depth edited",
         [](PcbLayerStrategy &c) { c.parameters.insert("endDepthMm", 0.1); },
         {"eng"},
         false},
        {"a tool chosen by hand", [](PcbLayerStrategy &c) { c.toolId = "mine"; }, {"eng"}, false},
        {"made again", [](PcbLayerStrategy &c) { c.strategyId = "other"; }, {"eng"}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        PcbLayerStrategy &copper = *pcbFindLayerStrategy(s, 1, PcbLayerType::Copper);
        // Puts the strategy back to its starting state, so tools stored by one case do not decide
        // the next.
        copper = snapshot;
        c.meanwhile(copper);
        // Taken after the edit, so a refused result is compared with what the edit left and not
        // with the snapshot.
        const PcbLayerStrategy before = copper;
        EXPECT_EQ(pcbStoreCopperAnalysis(s, 1, snapshot, c.tools, b.outline), c.stored);
        if (c.stored) {
            EXPECT_EQ(pcbCopperToolIds(copper), c.tools);
            EXPECT_TRUE(copper.parameters.value("copperSecondToolVisible").toBool());
            EXPECT_EQ(copper.toolId, "eng");
            // Tools are now chosen, so the analysis would not start again and overwrite them.
            EXPECT_FALSE(pcbCopperAnalysisDue(s, 1, b.outline)) << "no second run";
        } else {
            // A refused result must leave no trace, not even in part: the whole strategy is
            // compared.
            EXPECT_EQ(copper.toJson(), before.toJson());
        }
    }
    // Without a usable outline nothing is due.
    SyncBoard none;
    none.addSource("cu", PcbLayerType::Copper, {"cu--basic"});
    none.sync();
    EXPECT_FALSE(pcbCopperAnalysisDue(none.state(), 1, none.outline));
}
