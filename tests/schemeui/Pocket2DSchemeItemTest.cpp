/*
 * Drives a Pocket2DSchemeItemWgt through its constructor, its record and the signals of its
 * chooser, button and depth box, then checks the tool rows, the record and the requests that
 * follow. The fixture installs a fake advisor before a test builds an item, so requests for tools
 * land in the fake and are answered with the result the test has set. That result is shared state:
 * it must be changed before the step that triggers a request. The closing test uses no such fake
 * and lets the 2D rules pick from an in-memory library.
 */
#include "SchemeTestSupport.h"

#include "../toolrec/ToolrecFakes.h"

#include <schemeui/ObjectChooserRow.h>
#include <schemeui/internal/Pocket2DSchemeItemWgt.h>

#include <operations/CutterCmbWgt.h>
#include <toolrecui/ToolListWgt.h>
#include <widgets/UnitDoubleSpinBox.h>

#include <support/QtPrinters.h>

#include <QPushButton>

#include <gtest/gtest.h>
#include <schemeui/SchemeToolAdvisor.h>
#include <operations/PathControlHeaderWgt.h>
#include <QCoreApplication>

using namespace schemeui_test;

namespace pocket2d_test {

// Builds one entry of a recommendation. The alternatives go into candidates and get no row of
// their own: with {r6} and {r4} offered for roughing, a test below expects just {r6} in the list.
RecommendedTool role(const Tool &tool, const QString &toolRole, const QString &rule,
                     QList<Tool> alternatives = {})
{
    RecommendedTool entry;
    entry.tool = tool;
    entry.candidates = std::move(alternatives);
    entry.role = toolRole;
    entry.operation = rule;
    return entry;
}

// Answers with the result the test sets and records each request.
class FakeAdvisor : public SchemeToolAdvisor
{
public:
    // Stores the request before answering, so a test can read what was asked afterwards. The same
    // result is served again until the test replaces it.
    RecommendationResult recommendPocket2DTools(const Recommendation2DRequest &request) override
    {
        requests.push_back(request);
        return result;
    }
    // A notifyMode of 2 silences the report here, and a result that needs no report leaves no
    // trace either, so an empty boxes list proves that nothing was shown.
    void reportResult(QWidget *, const RecommendationResult &r, int notifyMode) override
    {
        if (notifyMode != 2 && r.needsReport())
            boxes << QStringLiteral("report");
    }
    std::vector<std::string> selectedMeshIds() override { return selected; }
    // Gives fixed measures whatever the ids are. 0.75 and 2.5 are exact in binary, so tests can
    // compare them with EXPECT_EQ. Both pointers are written without a check and must be valid.
    bool measureOutlines(const std::vector<std::string> &, bool, float *radius,
                         float *spacing) override
    {
        *radius = 0.75f;
        *spacing = 2.5f;
        return true;
    }
    void warn(QWidget *, const QString &title, const QString &text) override
    {
        boxes << title + "|" + text;
    }

    RecommendationResult result;
    std::vector<Recommendation2DRequest> requests;
    // Reports are kept as "report" and warnings as "title|text", in the order they came.
    QStringList boxes;
    std::vector<std::string> selected;
};

class Pocket2DItem : public ::testing::Test
{
protected:
    // The tools named in the body are members declared further down. That works because members
    // are initialised before a constructor body runs. install() hands back the advisor that was
    // active, which the destructor needs.
    Pocket2DItem() : advisor(std::make_shared<FakeAdvisor>())
    {
        previous = SchemeToolAdvisor::install(advisor);
        advisor->result.status = 0;
        advisor->result.tools = {role(rough, "roughing_main_tool", "2d_pocket_roughing", {rough, roughB}),
                                 role(clean, "cleanup_small_tool", "2d_pocket_cleanup", {clean})};
    }
    // Puts the earlier advisor back, so the fake does not stay installed for the tests that
    // follow.
    ~Pocket2DItem() override { SchemeToolAdvisor::install(previous); }

    // Reads the ids from the row widgets themselves. Each row adds an entry, even one without a
    // tool, whereas the record's lstTools leaves such a row out.
    static QStringList rowTools(const Pocket2DSchemeItemWgt &item)
    {
        QStringList ids;
        for (int i = 0; i < item.toolList()->rowCount(); ++i)
            ids << item.toolList()->rowWidget(i)->currentCutter().getId();
        return ids;
    }
    static QStringList ids(const QList<Tool> &tools)
    {
        QStringList out;
        for (const Tool &t : tools)
            out << t.getId();
        return out;
    }

    // Declared first, so the project support is set up before the advisor is installed and torn
    // down after the other members.
    SchemeProjectFixture fixture;
    std::shared_ptr<FakeAdvisor> advisor;
    std::shared_ptr<SchemeToolAdvisor> previous;
    const Tool rough = namedTool("{r6}", "Flat 6", 1, 6.0);
    const Tool roughB = namedTool("{r4}", "Flat 4", 1, 4.0);
    const Tool clean = namedTool("{c1}", "Flat 1", 1, 1.0);
};

// While nothing is measured the record holds -1 for both the corner radius and the line spacing.
// The single row is there to be filled, so it counts in rowCount() but adds nothing to lstTools.
TEST_F(Pocket2DItem, ANewItemWithoutObjectsAsksNothingAndHoldsOneEmptyRow)
{
    Pocket2DSchemeItemWgt item(*ProjectManager::instance(), "2D Pocket-1", 0, {}, {});
    EXPECT_TRUE(advisor->requests.empty());
    EXPECT_EQ(item.findChild<UnitDoubleSpinBox *>("lineEdit_start_depth")->value(), 0.0);
    EXPECT_EQ(item.findChild<UnitDoubleSpinBox *>("lineEdit_end_depth")->value(), 3.0);
    EXPECT_EQ(item.toolList()->rowCount(), 1);
    const Pocket2DScheme info = item.schemeInfo();
    EXPECT_EQ(info.minCornerRadius, -1.0f);
    EXPECT_EQ(info.minLineSpacing, -1.0f);
    EXPECT_TRUE(info.lstTools.isEmpty());
    EXPECT_EQ(item.strItemName, "2D Pocket-1");
}

// Passing objects to the constructor is enough to trigger exactly one request, with the default
// end depth of 3. The rows and the record must then agree on the tools and their order.
TEST_F(Pocket2DItem, ChosenObjectsGetTheRoughingThenTheCleanUpTool)
{
    Pocket2DSchemeItemWgt item(*ProjectManager::instance(), "2D Pocket-1", 2, {"a", "b"}, {});
    ASSERT_EQ(advisor->requests.size(), 1u);
    EXPECT_EQ(advisor->requests[0].name, "2D Pocket-1");
    EXPECT_EQ(advisor->requests[0].meshIds, (QList<QByteArray>{"a", "b"}));
    EXPECT_EQ(advisor->requests[0].endDepth, 3.0);
    EXPECT_EQ(rowTools(item), (QStringList{"{r6}", "{c1}"}));
    EXPECT_EQ(ids(item.schemeInfo().lstTools), (QStringList{"{r6}", "{c1}"}));
    EXPECT_TRUE(advisor->boxes.isEmpty());
}

TEST_F(Pocket2DItem, RowsFollowTheCompleteRoleToolsOnly)
{
    // For each case, rows is compared by its length and tools by its ids. A case that yields no
    // usable tool still expects one row, because the list falls back to an empty one.
    struct Case
    {
        const char *what;
        QList<RecommendedTool> entries;
        QStringList rows;
        QStringList tools;
    };
    // Has an id but a null name. The case using it expects an empty record, so an id alone does
    // not make a tool complete.
    const Tool nameless = [] {
        Tool t;
        t.setId("{x}");
        t.setToolName(QString());
        return t;
    }();
    const std::vector<Case> cases = {
        {"clean-up only", {role(clean, "cleanup_small_tool", "")}, {"{c1}"}, {"{c1}"}},
        {"by rule role", {role(rough, "", "2d_pocket_roughing")}, {"{r6}"}, {"{r6}"}},
        {"unknown role ignored", {role(rough, "finishing", "3d")}, {QString()}, {}},
        {"nameless tool", {role(nameless, "roughing_main_tool", "")}, {QString()}, {}},
        {"later match wins",
         {role(roughB, "roughing_main_tool", ""), role(rough, "roughing_main_tool", "")},
         {"{r6}"},
         {"{r6}"}},
    };
    for (const Case &c : cases) {
        // Must be set before the item is built, since the constructor asks for tools as soon as it
        // is given an object.
        advisor->result.tools = c.entries;
        Pocket2DSchemeItemWgt item(*ProjectManager::instance(), "2D Pocket-1", 1, {"a"}, {});
        EXPECT_EQ(item.toolList()->rowCount(), c.rows.size()) << c.what;
        EXPECT_EQ(ids(item.schemeInfo().lstTools), c.tools) << c.what;
    }
}

// A restore must take the record as it stands, without filtering its tools against the
// recommendation or sorting them: {r4} stays ahead of {s1}.
TEST_F(Pocket2DItem, RestoringKeepsEveryStoredToolInOrderAndRoundTrips)
{
    Pocket2DSchemeItemWgt item(*ProjectManager::instance(), "2D Pocket-1", 0, {}, {});
    const Tool stored1 = namedTool("{s1}", "Stored 1", 1, 5.0);
    const Tool stored2 = roughB;
    Pocket2DScheme record;
    record.nSelectObjCount = 2;
    record.lstSelectMashID = {"a", "b"};
    record.lstTools = {stored2, stored1};
    record.startDepth = 0.5;
    record.endDepth = 4.25;
    record.sameSize = true;
    record.minCornerRadius = 1.5f;
    record.minLineSpacing = 2.0f;
    // Emptied so that the later check counts just what the restore itself raises.
    advisor->boxes.clear();
    item.setSchemeInfo(record);
    // {r4} is an alternative of the roughing role, {s1} is offered by nobody: both stay.
    EXPECT_EQ(rowTools(item), (QStringList{"{r4}", "{s1}"}));
    EXPECT_TRUE(advisor->boxes.isEmpty()) << "a restore is silent";
    const Pocket2DScheme back = item.schemeInfo();
    EXPECT_EQ(back.nSelectObjCount, 2);
    EXPECT_EQ(back.lstSelectMashID, record.lstSelectMashID);
    EXPECT_EQ(ids(back.lstTools), (QStringList{"{r4}", "{s1}"}));
    EXPECT_DOUBLE_EQ(back.startDepth, 0.5);
    EXPECT_DOUBLE_EQ(back.endDepth, 4.25);
    EXPECT_TRUE(back.sameSize);
    EXPECT_EQ(back.minCornerRadius, 1.5f);
    EXPECT_EQ(back.minLineSpacing, 2.0f);
    // And through the record's JSON.
    Pocket2DScheme reread;
    reread.fromJson(back.toJson());
    EXPECT_EQ(ids(reread.lstTools), ids(back.lstTools));
    EXPECT_DOUBLE_EQ(reread.endDepth, 4.25);
    EXPECT_EQ(reread.minCornerRadius, 1.5f);
    EXPECT_TRUE(reread.sameSize);
}

// The result is swapped after construction, so the item starts with {r6} and {c1}. Setting the
// value alone asks nothing; the request goes out with editingFinished, which the test emits itself
// because no one leaves the field. Both old rows then give way to {r4}.
TEST_F(Pocket2DItem, ADepthChangeReplacesTheUsersTools)
{
    Pocket2DSchemeItemWgt item(*ProjectManager::instance(), "2D Pocket-1", 1, {"a"}, {});
    advisor->result.tools = {role(roughB, "roughing_main_tool", "")};
    auto *end = item.findChild<UnitDoubleSpinBox *>("lineEdit_end_depth");
    const std::size_t asked = advisor->requests.size();
    end->setValue(6.0);
    EXPECT_EQ(advisor->requests.size(), asked) << "no recommendation while the user types";
    emit end->editingFinished();
    ASSERT_GE(advisor->requests.size(), 2u);
    EXPECT_EQ(advisor->requests.back().endDepth, 6.0);
    EXPECT_EQ(rowTools(item), (QStringList{"{r4}"}));
}

// The end of a choice leads to a request carrying the fake's measures, 0.75 and 2.5. Pending
// events are processed first so that deferred work can run. Clearing takes both measures back to
// -1 and the two rows back to one empty row.
TEST_F(Pocket2DItem, TheEndOfAChoiceMeasuresAndClearingForgets)
{
    Pocket2DSchemeItemWgt item(*ProjectManager::instance(), "2D Pocket-1", 0, {}, {});
    advisor->selected = {"a"};
    item.chooser()->setChooseObjList({"a"}, 1, true);
    emit item.chooser()->sigEndChooseObj(false);
    QCoreApplication::processEvents();
    ASSERT_FALSE(advisor->requests.empty());
    EXPECT_EQ(advisor->requests.back().minCornerRadius, 0.75f);
    EXPECT_EQ(advisor->requests.back().minLineSpacing, 2.5f);
    EXPECT_EQ(item.toolList()->rowCount(), 2);

    item.chooser()->setChooseObjList({}, 0, true);
    emit item.chooser()->sigClearChooseObjs();
    EXPECT_EQ(item.minCornerRadius(), -1.0f);
    EXPECT_EQ(item.minLineSpacing(), -1.0f);
    EXPECT_EQ(item.toolList()->rowCount(), 1);
    EXPECT_TRUE(item.schemeInfo().lstTools.isEmpty());
}

TEST_F(Pocket2DItem, TheRecommendButtonWithoutObjectsWarns)
{
    Pocket2DSchemeItemWgt item(*ProjectManager::instance(), "2D Pocket-1", 0, {}, {});
    item.findChild<QPushButton *>("btn_RecommendTool")->click();
    EXPECT_EQ(advisor->boxes, QStringList{"Warning|Please select objects"});
    EXPECT_TRUE(advisor->requests.empty());
}

TEST_F(Pocket2DItem, CollapsingLeavesTheHeader)
{
    Pocket2DSchemeItemWgt item(*ProjectManager::instance(), "2D Pocket-1", 0, {}, {});
    // A default QSize has height -1, so the 38 checked below can come only from the signal.
    QSize reported;
    QObject::connect(&item, &SchemeItemFrame::sigHeightChanged, [&](QSize s) { reported = s; });
    emit item.header()->sigCollapsedToggled(true);
    EXPECT_EQ(reported.height(), 38);
}

// The program's recommendation through the shipped 2D rules over an in-memory library.
TEST(Pocket2DItemRules, TheShippedRulesProposeTheLibrarysPocketTool)
{
    SchemeProjectFixture fixture;
    // Has to exist and be filled before the item is built, because the constructor already asks
    // for the recommendation.
    toolrec_test::InstalledFakes fakes;
    fakes.project.f.materialName = QStringLiteral("Wood");
    fakes.library.tools = {toolrec_test::makeTool("F6n", 1, 6, 6, 0, 20)};
    Pocket2DSchemeItemWgt item(*ProjectManager::instance(), "2D Pocket-1", 1, {"m1"}, {});
    const Pocket2DScheme info = item.schemeInfo();
    // Stops the test here if no tool came back, since first() must not be called on an empty list.
    ASSERT_FALSE(info.lstTools.isEmpty());
    EXPECT_EQ(info.lstTools.first().getId(), "F6n");
}

} // namespace pocket2d_test
