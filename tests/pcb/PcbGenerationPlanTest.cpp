// The repairs to a board's plan before it is generated: the copper tool choices are dropped
// once.

#include <pcb/PcbGenerationPlan.h>

#include <QJsonArray>

#include <gtest/gtest.h>

namespace {

TEST(PcbGenerationPlan, CopperToolChoicesAreDroppedOnceAndOtherLayersKeepTheirs)
{
    PcbProjectState state;
    PcbLayerStrategy copper;
    copper.layerType = PcbLayerType::Copper;
    copper.toolId = QStringLiteral("T1");
    copper.parameters.insert(QStringLiteral("copperToolIds"), QJsonArray{"T1", "T2"});
    copper.parameters.insert(QStringLiteral("copperSecondToolVisible"), true);
    copper.parameters.insert(QStringLiteral("endDepthMm"), 0.07);
    // The mask starts as a copy, so it holds the same tool and the same copper-named parameters.
    // Only the layer type can tell the reset which strategy to clear.
    PcbLayerStrategy mask = copper;
    mask.layerType = PcbLayerType::Soldermask;
    state.layerStrategies << copper << mask;
    EXPECT_TRUE(pcbResetCopperToolChoices(state));
    const PcbLayerStrategy &reset = state.layerStrategies[0];
    EXPECT_TRUE(reset.toolId.isEmpty());
    EXPECT_EQ(reset.parameters.value("copperToolIds").toArray(), QJsonArray());
    // The fallback is true, so a missing key would fail here: the reset has to store an explicit
    // false. The array check above passes for an absent key too.
    EXPECT_FALSE(reset.parameters.value("copperSecondToolVisible").toBool(true));
    EXPECT_DOUBLE_EQ(reset.parameters.value("endDepthMm").toDouble(), 0.07);
    EXPECT_EQ(state.layerStrategies[1].toolId, "T1") << "only copper forgets its tools";
    EXPECT_FALSE(pcbResetCopperToolChoices(state)) << "a second reset changes nothing";

    // A tool is chosen again so that there is something to lose: T3 must survive when the document
    // is marked as kept for a newer schema.
    state.layerStrategies[0].toolId = QStringLiteral("T3");
    state.preservedNewerSchema = true;
    EXPECT_FALSE(pcbResetCopperToolChoices(state));
    EXPECT_EQ(state.layerStrategies[0].toolId, "T3");
}

} // namespace
