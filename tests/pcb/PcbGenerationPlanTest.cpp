// Whether a board's plan may be generated: the double-line outline whose centre cannot be
// built stops it before any process, a plan without an enabled process is refused, and the
// copper tool choices are dropped once.

#include <pcb/PcbGenerationPlan.h>
#include <pcb/PcbOutlineState.h>

#include <QJsonArray>

#include <gtest/gtest.h>

namespace {

PcbProjectState boardWithDrill(bool drillOn)
{
    PcbProjectState state;
    PcbSource drill;
    drill.sourceId = QStringLiteral("drill");
    drill.layerType = PcbLayerType::Drill;
    drill.sourceSide = PcbSourceSide::SharedMechanical;
    drill.mappingState = QStringLiteral("AutoClassified");
    drill.parserState.status = PcbParserStatus::Ready;
    drill.objectReference.graphicsId = 1;
    drill.machiningEnabled = drillOn;
    PcbSource copper = drill;
    copper.sourceId = QStringLiteral("copper");
    copper.layerType = PcbLayerType::Copper;
    copper.sourceSide = PcbSourceSide::Top;
    copper.executionSide = PcbSide::Top;
    copper.machiningEnabled = false;
    state.sources << copper << drill;
    state.refreshBoardMode();
    return state;
}

TEST(PcbGenerationPlan, TheOutlineIsCheckedFirstThenSomethingMustBeEnabled)
{
    PcbOutlineSideStatus broken;
    broken.isOutlineSide = true;
    broken.contourMode = static_cast<int>(PcbContourMode::DoubleLine);
    broken.ready = false;
    broken.message = QStringLiteral("no centre");
    PcbOutlineSideStatus single = broken;
    single.contourMode = static_cast<int>(PcbContourMode::SingleLine);
    PcbOutlineSideStatus built = broken;
    built.ready = true;
    PcbOutlineSideStatus otherSide = broken;
    otherSide.isOutlineSide = false;
    const QString none = pcbNoEnabledProcessText();
    const struct
    {
        const char *name;
        bool drillOn;
        const PcbOutlineSideStatus *status;
        bool passes;
        QString message;
        int side;
    } cases[] = {
        {"drills on, no outline status", true, nullptr, true, QString(), 0},
        {"drills on, outline built", true, &built, true, QString(), 0},
        {"drills on, single-line outline not ready", true, &single, true, QString(), 0},
        {"drills on, double-line outline without centre", true, &broken, false, "no centre", 1},
        {"not the outline side", true, &otherSide, true, QString(), 0},
        {"nothing on", false, nullptr, false, none, 0},
        {"nothing on, outline broken", false, &broken, false, "no centre", 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const PcbProjectState state = boardWithDrill(c.drillOn);
        ASSERT_EQ(pcbEffectiveOutlineSide(state), 1);
        QString message = QStringLiteral("stale");
        int side = -1;
        int process = -1;
        EXPECT_EQ(pcbValidateGenerationPlan(state, c.status, &message, &side, &process), c.passes);
        EXPECT_EQ(message, c.message);
        EXPECT_EQ(side, c.side);
        EXPECT_EQ(process, 0);
    }
    EXPECT_EQ(none, "Enable at least one PCB machining process.");
}

TEST(PcbGenerationPlan, CopperToolChoicesAreDroppedOnceAndOtherLayersKeepTheirs)
{
    PcbProjectState state;
    PcbLayerStrategy copper;
    copper.layerType = PcbLayerType::Copper;
    copper.toolId = QStringLiteral("T1");
    copper.parameters.insert(QStringLiteral("copperToolIds"), QJsonArray{"T1", "T2"});
    copper.parameters.insert(QStringLiteral("copperSecondToolVisible"), true);
    copper.parameters.insert(QStringLiteral("endDepthMm"), 0.07);
    PcbLayerStrategy mask = copper;
    mask.layerType = PcbLayerType::Soldermask;
    state.layerStrategies << copper << mask;
    EXPECT_TRUE(pcbResetCopperToolChoices(state));
    const PcbLayerStrategy &reset = state.layerStrategies[0];
    EXPECT_TRUE(reset.toolId.isEmpty());
    EXPECT_EQ(reset.parameters.value("copperToolIds").toArray(), QJsonArray());
    EXPECT_FALSE(reset.parameters.value("copperSecondToolVisible").toBool(true));
    EXPECT_DOUBLE_EQ(reset.parameters.value("endDepthMm").toDouble(), 0.07);
    EXPECT_EQ(state.layerStrategies[1].toolId, "T1") << "only copper forgets its tools";
    EXPECT_FALSE(pcbResetCopperToolChoices(state)) << "a second reset changes nothing";

    state.layerStrategies[0].toolId = QStringLiteral("T3");
    state.preservedNewerSchema = true;
    EXPECT_FALSE(pcbResetCopperToolChoices(state));
    EXPECT_EQ(state.layerStrategies[0].toolId, "T3");
}

} // namespace
