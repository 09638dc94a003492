/*
 * Checks how a path item gets, shows, applies and stores its tools, with a fake advisor in place
 * of the real one. Each test sets the advisor's answer, calls recommendTools or clicks a button,
 * then reads the item's tools and the messages the fake recorded. In these tests mode 0 reports a
 * failure in a box, mode 1 hands it to a collector and mode 2 stays silent. The last test follows
 * items from step widgets into the project and back.
 */
#include "SchemeTestSupport.h"

#include <schemeui/BasePathItemWgt.h>
#include <schemeui/ObjectChooserRow.h>
#include <schemeui/SchemeStepWidget.h>
#include <schemeui/SchemeToolAdvisor.h>

#include <operations/PathControlHeaderWgt.h>
#include <toolrec/RecommendationReport.h>
#include <toolrecui/ToolListWgt.h>
#include <operations/CutterCmbWgt.h>
#include <sections/SectionModals.h>

#include <support/QtPrinters.h>

#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace schemeui_test;

namespace basepath_test {

// Returns whatever the test put in answer and finishing, and logs questions and messages as "a|b"
// strings, so a test can compare whole lists instead of meeting a modal box.
class FakeAdvisor : public SchemeToolAdvisor
{
public:
    RecommendationResult recommendForToolpath(const QString &name, const QString &stage) override
    {
        asked << name + "|" + stage;
        return answer;
    }
    QList<RecommendedTool> reliefFinishingChoices() override { return finishing; }
    void reportResult(QWidget *, const RecommendationResult &r, int mode) override
    {
        // Modes 2 and 3 leave no box whatever the result; in other modes a box depends on
        // needsReport().
        if (mode != 2 && mode != 3 && r.needsReport())
            boxes << r.error.displayText();
    }
    void warn(QWidget *, const QString &title, const QString &text) override
    {
        boxes << title + "|" + text;
    }

    RecommendationResult answer;
    QList<RecommendedTool> finishing;
    QStringList asked;
    QStringList boxes;
};

// Pass noTool() for a choice that carries no tool id; with candidates left out as well, the choice
// offers nothing at all.
RecommendedTool choiceOf(const Tool &tool, const QList<Tool> &candidates = {})
{
    RecommendedTool choice;
    choice.tool = tool;
    choice.candidates = candidates;
    return choice;
}

QStringList toolIds(const QList<Tool> &tools)
{
    QStringList ids;
    for (const Tool &tool : tools)
        ids << tool.getId();
    return ids;
}

// Members are built before the constructor body runs, so the project is already reset when the
// fake is installed. The advisor is shared by the whole process, which is why the destructor puts
// the previous one back.
class BasePathItem : public ::testing::Test
{
protected:
    BasePathItem() : advisor(std::make_shared<FakeAdvisor>())
    {
        previous = SchemeToolAdvisor::install(advisor);
    }
    ~BasePathItem() override { SchemeToolAdvisor::install(previous); }

    SchemeProjectFixture fixture;
    std::shared_ptr<FakeAdvisor> advisor;
    std::shared_ptr<SchemeToolAdvisor> previous;
    const Tool ball = namedTool("{b1}", "Ball 1", 0, 1.0);
    const Tool flat = namedTool("{f6}", "Flat 6", 1, 6.0);
    const Tool tip = namedTool("{v03}", "Tip 0.3", 3, 3.175);
};

// Each finishing pass takes the finishing tool of its own row; rows past the tools, and an
// item in no list, take the first.
TEST_F(BasePathItem, FinishingItemsTakeTheChoiceOfTheirRow)
{
    // Two choices for three rows: row 0 gets the tip, row 1 the ball, and row 2 has no choice of
    // its own and falls back to the tip.
    advisor->finishing = {choiceOf(tip), choiceOf(ball)};
    QListWidget list;
    QList<BasePathItemWgt *> items;
    for (int row = 0; row < 3; ++row) {
        auto *item = new BasePathItemWgt(*ProjectManager::instance(),
                                         QStringLiteral("3D Relief Finishing-%1").arg(row + 1), 1,
                                         {"m1"}, {});
        item->strMode = QStringLiteral("finishing");
        auto *entry = new QListWidgetItem(&list);
        // An item learns its row from the list that holds it, so it must be set as the row's
        // widget before it asks. The list then owns the widget, and items merely points to it.
        list.setItemWidget(entry, item);
        items << item;
    }
    for (BasePathItemWgt *item : items)
        item->recommendTools(0);
    EXPECT_EQ(toolIds(items[0]->appliedTools()), QStringList({"{v03}"}));
    EXPECT_EQ(toolIds(items[1]->appliedTools()), QStringList({"{b1}"}));
    EXPECT_EQ(toolIds(items[2]->appliedTools()), QStringList({"{v03}"}));

    BasePathItemWgt alone(*ProjectManager::instance(), "3D Relief Finishing-9", 1, {"m1"}, {});
    alone.strMode = QStringLiteral("finishing");
    alone.recommendTools(0);
    EXPECT_EQ(toolIds(alone.appliedTools()), QStringList({"{v03}"}));
    EXPECT_TRUE(advisor->asked.isEmpty()) << "finishing never asks the rules";
    EXPECT_TRUE(advisor->boxes.isEmpty());
}

// A finishing choice without a tool id still offers its candidates; with neither it is a
// failure that names the item and leaves its tools alone.
TEST_F(BasePathItem, FinishingChoiceNeedsAToolOrCandidates)
{
    BasePathItemWgt item(*ProjectManager::instance(), "3D Relief Finishing-1", 1, {"m1"}, {flat});
    item.strMode = QStringLiteral("finishing");
    // The item starts with the flat tool, and the offer has no tool but one candidate. That must
    // count as a result, so no box appears.
    advisor->finishing = {choiceOf(noTool(), {ball})};
    item.recommendTools(0);
    EXPECT_EQ(item.toolChoices().size(), 1);
    EXPECT_EQ(item.toolChoices().first().candidates.size(), 1);
    EXPECT_TRUE(advisor->boxes.isEmpty());

    BasePathItemWgt bare(*ProjectManager::instance(), "3D Relief Finishing-2", 1, {"m1"}, {flat});
    bare.strMode = QStringLiteral("finishing");
    // Both offers amount to nothing: an empty list, and one choice with neither tool nor
    // candidates. The item must treat them alike and keep {f6}.
    for (const QList<RecommendedTool> &offer :
         {QList<RecommendedTool>{}, QList<RecommendedTool>{choiceOf(noTool())}}) {
        advisor->boxes.clear();
        advisor->finishing = offer;
        bare.recommendTools(0);
        EXPECT_EQ(toolIds(bare.appliedTools()), QStringList({"{f6}"}));
        EXPECT_EQ(advisor->boxes,
                  QStringList({"[3D Relief Finishing-2] No suitable finishing tool found."}));
        advisor->boxes.clear();
        bare.recommendTools(2);
        EXPECT_TRUE(advisor->boxes.isEmpty()) << "mode 2 is silent";
    }
}

// The rules found no tool for the model: the user adds a row to the item's list and takes a
// tool of the library in it, which the item applies.
TEST_F(BasePathItem, WithoutARecommendationAToolIsAddedFromTheLibrary)
{
    BasePathItemWgt item(*ProjectManager::instance(), "3D Relief Rough-1", 1, {"m1"}, {});
    item.strMode = QStringLiteral("roughing");
    // Status 2 with no tools is a failed recommendation, so the item stays as empty as it was
    // built.
    advisor->answer.status = 2;
    item.recommendTools(0);
    EXPECT_TRUE(item.appliedTools().isEmpty());
    auto *add = item.findChild<QPushButton *>(QStringLiteral("btnAddKnifeTool"));
    ASSERT_NE(add, nullptr);
    // isVisible() is true just when the parents are shown too, so the item must be shown before
    // the button is checked.
    item.show();
    ASSERT_TRUE(add->isVisible()) << "no way to give the item a tool";
    add->click();
    ASSERT_EQ(item.toolList()->rowCount(), 1);
    // The chooser is a replaceable function. This one picks the flat tool at once and returns true
    // for "accepted", so no dialog waits for input.
    SectionModals::chooseTool() = [this](QWidget *, const Tool *, Tool &chosen) {
        chosen = flat;
        return true;
    };
    item.toolList()->rowWidget(0)->findChild<QPushButton *>(QStringLiteral("btnImgEdit"))->click();
    // The function is shared and captures this test object, so it must be cleared before the test
    // ends.
    SectionModals::chooseTool() = nullptr;
    EXPECT_EQ(toolIds(item.appliedTools()), QStringList{"{f6}"});
}

TEST_F(BasePathItem, RoughingAppliesAWholeSuccessAndKeepsToolsOnFailure)
{
    BasePathItemWgt item(*ProjectManager::instance(), "3D Relief Rough-1", 1, {"m1"}, {flat});
    item.strMode = QStringLiteral("roughing");
    // Status 0 with only some choices carrying a tool is applied whole, without a message.
    advisor->answer.status = 0;
    // Two choices, one without an id, must give two applied tools: the empty one isn't filtered
    // out, and the old {f6} is replaced.
    advisor->answer.tools = {choiceOf(ball), choiceOf(noTool())};
    item.recommendTools(0);
    EXPECT_EQ(item.appliedTools().size(), 2);
    EXPECT_EQ(item.appliedTools().first().getId(), "{b1}");
    EXPECT_TRUE(advisor->boxes.isEmpty());

    // Status 0 without any tool id is a failure; so is a non-zero status.
    const std::pair<int, QList<RecommendedTool>> failures[] = {
        {0, {choiceOf(noTool())}}, {1, {choiceOf(flat)}}, {2, {}}};
    // The row with status 1 carries a usable tool, which shows that a non-zero status alone is
    // enough to fail. The size stays 2 from the success above, since no failure may touch the
    // list.
    for (const auto &[status, tools] : failures) {
        advisor->boxes.clear();
        advisor->answer.status = status;
        advisor->answer.tools = tools;
        item.recommendTools(0);
        EXPECT_EQ(item.appliedTools().size(), 2) << status;
        EXPECT_EQ(advisor->boxes.size(), 1) << status;
    }

    // In a batch the failure goes to the collector instead of a box.
    advisor->boxes.clear();
    RecommendationErrorCollector collector;
    // The advisor still holds the last failure of the loop, status 2 without tools, so this call
    // fails as well and must add one entry to the collector.
    item.recommendTools(1, &collector);
    EXPECT_TRUE(advisor->boxes.isEmpty());
    EXPECT_EQ(collector.errors.size(), 1);
}

TEST_F(BasePathItem, RenamingChangesTheNameSentButNotTheTitle)
{
    BasePathItemWgt item(*ProjectManager::instance(), "3D Relief Rough-1", 1, {"m1"}, {});
    item.strMode = QStringLiteral("roughing");
    item.header()->setTitle(QStringLiteral("Rough the face"));
    // The advisor is asked even in silent mode. It gets the header's current title, while
    // strItemName keeps the name given at construction.
    item.recommendTools(2);
    EXPECT_EQ(advisor->asked, QStringList({"Rough the face|roughing"}));
    EXPECT_EQ(item.strItemName, "3D Relief Rough-1");
}

TEST_F(BasePathItem, RecommendWithoutObjectsWarnsAndChangesNothing)
{
    BasePathItemWgt item(*ProjectManager::instance(), "3D Relief Rough-1", 0, {}, {flat});
    item.strMode = QStringLiteral("roughing");
    // With no objects selected the click must stop at the warning: the advisor isn't asked, and
    // the stored tool stays.
    item.findChild<QPushButton *>("btn_RecommendTool")->click();
    EXPECT_EQ(advisor->boxes, QStringList({"Warning|Please select objects"}));
    EXPECT_TRUE(advisor->asked.isEmpty());
    EXPECT_EQ(toolIds(item.appliedTools()), QStringList({"{f6}"}));
    const BaseScheme data = item.schemeInfo();
    EXPECT_EQ(data.nSelectObjCount, 0);
    EXPECT_TRUE(data.lstSelectMashID.empty());
    EXPECT_TRUE(data.stepmesh_face_selection_map.empty());
}

TEST_F(BasePathItem, CollapsingLeavesTheHeaderAndExpandingRestoresTheContent)
{
    BasePathItemWgt item(*ProjectManager::instance(), "3D Relief Rough-1", 1, {"m1"}, {flat});
    // Taken before the collapse, as the height that expanding must bring back.
    const int open = item.height();
    QList<QSize> reported;
    QObject::connect(&item, &SchemeItemFrame::sigHeightChanged,
                     [&](QSize size) { reported << size; });
    emit item.header()->sigCollapsedToggled(true);
    EXPECT_EQ(item.height(), 38);
    // last() must not be called on an empty list, so the test stops here if no height was
    // reported.
    ASSERT_FALSE(reported.isEmpty());
    EXPECT_EQ(reported.last().height(), 38);
    emit item.header()->sigCollapsedToggled(false);
    EXPECT_EQ(item.height(), open);
    // Guards the checks above: an item hardly taller than its collapsed 38 would pass them without
    // having any content to hide.
    EXPECT_GT(open, 38 + 2);
}

TEST_F(BasePathItem, SchemeDataComesBackAsItWasGiven)
{
    // Built with no objects and no tools, so each value read back can come only from
    // setSchemeInfo. The order of the tools counts too.
    BasePathItemWgt item(*ProjectManager::instance(), "3D Relief Rough-1", 0, {}, {});
    BaseScheme stored;
    stored.nSelectObjCount = 2;
    stored.lstSelectMashID = {"m1", "m2"};
    stored.lstTools = {ball, flat};
    item.setSchemeInfo(stored);
    const BaseScheme back = item.schemeInfo();
    EXPECT_EQ(back.nSelectObjCount, 2);
    EXPECT_EQ(back.lstSelectMashID, stored.lstSelectMashID);
    EXPECT_EQ(toolIds(back.lstTools), QStringList({"{b1}", "{f6}"}));
}

// The relief steps make generic items: a new finishing pass goes on with the tools of the one
// before it and asks nothing; the steps keep their items in the project's relief lists.
TEST_F(BasePathItem, ReliefStepsMakeGenericItemsAndKeepThemInTheProject)
{
    // One answer serves the whole test. A finishing item that showed {f6} would have taken it from
    // here and not from the pass before it.
    advisor->answer.status = 0;
    advisor->answer.tools = {choiceOf(flat)};
    SchemeStepConfig rough{Scheme3DRelief, 6, false, {"m1"}, 1};
    SchemeStepWidget roughStep(*ProjectManager::instance(), rough);
    roughStep.findChild<QPushButton *>("btnTxtAddPath")->click();
    auto *roughItem = qobject_cast<BasePathItemWgt *>(roughStep.itemAt(0));
    ASSERT_TRUE(roughItem);
    EXPECT_EQ(roughItem->strMode, "roughing");
    EXPECT_EQ(roughItem->strItemName, "3D Relief Rough-1");
    EXPECT_EQ(toolIds(roughItem->appliedTools()), QStringList({"{f6}"}));

    SchemeStepConfig fine{Scheme3DRelief, 6, true, {"m1"}, 1};
    SchemeStepWidget fineStep(*ProjectManager::instance(), fine);
    fineStep.findChild<QPushButton *>("btnTxtAddPath")->click();
    auto *first = qobject_cast<BasePathItemWgt *>(fineStep.itemAt(0));
    ASSERT_TRUE(first);
    // The first pass gets a tool that the advisor never offers, so {v03} in the second pass can
    // only have been carried over.
    first->setToolChoices({choiceOf(tip)});
    fineStep.findChild<QPushButton *>("btnTxtAddPath")->click();
    auto *second = qobject_cast<BasePathItemWgt *>(fineStep.itemAt(1));
    ASSERT_TRUE(second);
    EXPECT_EQ(second->strMode, "finishing");
    EXPECT_EQ(toolIds(second->tools()), QStringList({"{v03}"}));
    EXPECT_EQ(advisor->asked.size(), 1) << "only the roughing item asked";

    // Each step writes its own list: one item goes to lstRoughScheme and two go to lstFineScheme.
    roughStep.saveToProject();
    fineStep.saveToProject();
    const Relief3DSchemeInfo &lists = fixture.project().relief3DScheme;
    ASSERT_EQ(lists.lstRoughScheme.size(), 1u);
    EXPECT_EQ(toolIds(lists.lstRoughScheme[0].lstTools), QStringList({"{f6}"}));
    EXPECT_EQ(lists.lstRoughScheme[0].lstSelectMashID, std::vector<std::string>{"m1"});
    EXPECT_EQ(lists.lstFineScheme.size(), 2u);

    SchemeStepWidget restored(*ProjectManager::instance(), rough);
    // Cleared so that a question asked while loading isn't mixed up with the one from the roughing
    // item above.
    advisor->asked.clear();
    restored.loadFromProject();
    ASSERT_EQ(restored.itemCount(), 1);
    EXPECT_TRUE(advisor->asked.isEmpty()) << "a restored item keeps its stored tools";
    EXPECT_EQ(toolIds(qobject_cast<BasePathItemWgt *>(restored.itemAt(0))->appliedTools()),
              QStringList({"{f6}"}));
    // This test saved relief items alone, yet type 8 must report items under both scheme kinds.
    EXPECT_TRUE(SchemeStepWidget::hasItems(8, Scheme3DRelief));
    EXPECT_TRUE(SchemeStepWidget::hasItems(8, Scheme3DCNC));
}

} // namespace basepath_test
