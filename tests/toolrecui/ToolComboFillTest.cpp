// Recommendations into a scheme item's tool combo: replacing or keeping the item's tool,
// without change signals.

#include "../project/ProjectTestSupport.h"
#include "../toolrec/ToolrecFakes.h"

#include <operations/CutterCmbWgt.h>
#include <toolrecui/RecommendationUi.h>
#include <toolrecui/ToolComboFill.h>

#include <QComboBox>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// The feed rate defaults to 500, so a test that passes another, such as 1234, can tell the item's
// own tool from a listed one with the same id.
Tool named(const QString &id, int feed = 500)
{
    Tool t;
    t.setId(id);
    t.setToolName(id + QStringLiteral(" mm"));
    t.setFeedrate(feed);
    return t;
}

// The tool is not added to the candidates, so a caller that wants it offered in the list has to
// name it twice.
RecommendationResult resultWith(const Tool &tool, const QList<Tool> &candidates)
{
    RecommendationResult r;
    r.status = 0;
    RecommendedTool e;
    e.tool = tool;
    e.candidates = candidates;
    r.tools = {e};
    return r;
}

} // namespace

TEST(ToolComboFill, ReplacingTakesTheRecommendation)
{
    CutterCmbWgt combo;
    QSignalSpy changed(&combo, &CutterCmbWgt::sigCutterChanged);
    Tool item = named("old");
    fillToolComboFromResult(&combo, resultWith(named("a"), {named("a"), named("b")}), item);
    EXPECT_EQ(item.getId(), "a");
    EXPECT_EQ(combo.currentCutter().getId(), "a");

    // Status 0 without any tool id is not usable: the item's tool is reset.
    RecommendationResult empty;
    empty.status = 0;
    empty.tools = {RecommendedTool()};
    fillToolComboFromResult(&combo, empty, item);
    EXPECT_FALSE(toolHasName(item));

    // Candidates alone make an entry usable.
    RecommendedTool onlyCandidates;
    onlyCandidates.candidates = {named("c"), named("d")};
    fillToolCombo(&combo, onlyCandidates, item);
    EXPECT_EQ(item.getId(), "c");
    // The spy was made before the first fill, so this zero covers the replacement, the reset and
    // the fill from candidates alone.
    EXPECT_EQ(changed.count(), 0);
}

TEST(ToolComboFill, KeepingKeepsTheItemsToolAndItsData)
{
    CutterCmbWgt combo;
    Tool item = named("b", 1234);
    // The listed "b" has a feed rate of 500 and the item's "b" has 1234. Finding 1234 in the row
    // shows that the item's tool won over the listed one with its id.
    fillToolComboFromResultKeepingTool(&combo, resultWith(named("a"), {named("a"), named("b")}), item);
    EXPECT_EQ(item.getId(), "b");
    EXPECT_EQ(combo.currentCutter().getId(), "b");
    EXPECT_EQ(combo.currentCutter().getFeedrate(), 1234);

    Tool outside = named("z", 99);
    fillToolComboFromResultKeepingTool(&combo, resultWith(named("a"), {named("a")}), outside);
    EXPECT_EQ(outside.getId(), "z");
    EXPECT_EQ(combo.currentCutter().getId(), "z");

    Tool none = noTool();
    RecommendationResult failed;
    failed.status = 1;
    fillToolComboFromResultKeepingTool(&combo, failed, none);
    EXPECT_TRUE(none.getId().isEmpty());
    // A null combo has to be tolerated: a crash here would end the whole test run.
    fillToolComboFromResultKeepingTool(nullptr, failed, none);
    clearToolCombo(&combo, item);
    EXPECT_FALSE(toolHasName(item));
}

// The program's services give every tool row its tool's library group members that fit the
// project; before, nothing was installed and every card's drop-down offered its own tool alone.
TEST(ToolComboFill, TheProgramsRowsOfferTheToolsFittingGroup)
{
    installRecommendationUi(*ProjectManager::instance());
    toolrec_test::InstalledFakes fakes;
    const auto member = [](const QString &id, double shank) {
        Tool t = toolrec_test::makeTool(id, 1, 3, shank, 1);
        t.setGroupId(QStringLiteral("g1"));
        ToolMaterialProperty p;
        p.materialId = QStringLiteral("mat-al");
        t.setMaterialParams({p});
        return t;
    };
    ToolGroup g;
    g.setId(QStringLiteral("g1"));
    // The members differ only in id and shank. "b" with shank 6 is asked for, so "a" and "b" are
    // offered and "c" with 8 drops out. The answer keeps the group's order and does not move "b"
    // to the front.
    g.setTools({member("a", 6), member("b", 6), member("c", 8)});
    fakes.library.official = {g};
    fakes.library.tools = g.getTools();
    ASSERT_TRUE(CutterCmbWgt::compatibleTools());
    const QList<Tool> offered = CutterCmbWgt::compatibleTools()(member("b", 6));
    ASSERT_EQ(offered.size(), 2);
    EXPECT_EQ(offered[0].getId(), "a");
    EXPECT_EQ(offered[1].getId(), "b");
    // The hook is static and would outlive this test, so it is emptied for the tests that follow.
    CutterCmbWgt::compatibleTools() = nullptr;
}

// The program's services read the project they were installed on: the recommendation's
// settings and the cutting values a picked row's tool takes.
TEST(ToolComboFill, TheProgramsServicesReadTheProjectTheyWereInstalledOn)
{
    fenrik::test::FreshProjectManager own;
    own.projectData().stStockInfo.materialobj.materialId = QStringLiteral("mat-own");
    own.projectData().lstClamDiameter = {6.0};
    installRecommendationUi(own);
    const ProjectFacts facts = RecommendationServices::project()->facts();

    Tool listed = named("a");
    ToolMaterialProperty cutting;
    cutting.materialId = QStringLiteral("mat-own");
    cutting.feedRate = 777;
    // The tool's own feed rate is 500 and its entry for mat-own says 777, so the 777 expected
    // below can only come through the project's material.
    listed.setMaterialParams({cutting});
    CutterCmbWgt combo;
    combo.resetCutterList(listed, {listed});
    QSignalSpy picked(&combo, &CutterCmbWgt::sigCutterChanged);
    // QComboBox emits activated for a user's choice, not when code sets the index, so the signal
    // is invoked by name to act as a pick of the first row.
    QMetaObject::invokeMethod(combo.findChild<QComboBox *>(), "activated", Q_ARG(int, 0));

    // The services are global, while `own` ends with this test. They are put back before the
    // checks because a failed ASSERT returns at once. The facts and the spy already hold what was
    // read from `own`.
    installRecommendationUi(*ProjectManager::instance());
    RecommendationServices::setProject(nullptr);
    CutterCmbWgt::projectMaterial() = nullptr;
    CutterCmbWgt::compatibleTools() = nullptr;

    EXPECT_EQ(facts.materialId, QStringLiteral("mat-own"));
    EXPECT_EQ(facts.chuckDiameters, QList<double>{6.0});
    ASSERT_EQ(picked.count(), 1);
    EXPECT_EQ(picked.at(0).at(0).value<Tool>().getFeedrate(), 777);
}
