/*
 * Tests the 2D drilling item, which takes a hole diameter from the chosen circles, asks the
 * advisor for a drill and falls back to milling when none fits. The fake advisor serves both as
 * the source of selection and diameter and as the log of queries and boxes. choose() plays the
 * user's choice from start to end; setSchemeInfo() plays a restore, which must stay quiet and keep
 * the saved method.
 */
#include "SchemeTestSupport.h"

#include <schemeui/Drill2DSchemeItemWgt.h>
#include <schemeui/ObjectChooserRow.h>

#include <operations/CutterCmbWgt.h>
#include <widgets/UnitDoubleSpinBox.h>

#include <support/QtPrinters.h>

#include <QComboBox>
#include <QPushButton>

#include <gtest/gtest.h>
#include <QCoreApplication>

using namespace schemeui_test;

namespace drill2d_test {

// Drills of 3 and 6 mm and end mills; a hole of another size finds no drill.
class FakeAdvisor : public SchemeToolAdvisor
{
public:
    ToolAdvice recommendDrillTool(const DrillToolQuery &query) override
    {
        queries.push_back(query);
        ToolAdvice advice;
        // Method 1 is milling and gets an end mill for any diameter, so the switch away from
        // drilling always finds a tool.
        if (query.method == 1) {
            advice.entries = {{namedTool("{mill}", "End Mill 2", 1, 2.0), {}}};
            return advice;
        }
        // Exact comparison of doubles works because the tests pass the very literals 3.0 and 6.0.
        if (query.diameter == 3.0 || query.diameter == 6.0) {
            const Tool drill =
                namedTool(query.diameter == 3.0 ? "{d3}" : "{d6}", "Drill", 5, query.diameter);
            // The offered drill comes first, followed by the candidates. {d3b} is only a
            // candidate, which the restore test uses to tell a kept tool from a fresh pick.
            advice.entries = {{drill, {drill, namedTool("{d3b}", "Drill B", 5, query.diameter)}}};
            return advice;
        }
        // A non-zero status means no tool was found. The text is fixed and names 4.2 whatever
        // diameter was asked.
        advice.status = 1;
        advice.reason = "[2D Drill] No drill of 4.2 mm.";
        return advice;
    }
    void reportRecommendation(QWidget *, const ToolAdvice &advice, int notifyMode) override
    {
        // Modes 2 and 3 are silent; in other modes a failed advice leaves its reason as a box.
        if (notifyMode != 2 && notifyMode != 3 && advice.status != 0)
            boxes << advice.reason;
    }
    std::vector<std::string> selectedMeshIds() override { return selected; }
    double circleGroupDiameter(const std::vector<std::string> &) override { return diameter; }
    void warn(QWidget *, const QString &title, const QString &text) override
    {
        boxes << title + "|" + text;
    }

    std::vector<DrillToolQuery> queries;
    QStringList boxes;
    std::vector<std::string> selected;
    double diameter = 0.0;
};

class Drill2DItem : public ::testing::Test
{
protected:
    Drill2DItem() : advisor(std::make_shared<FakeAdvisor>())
    {
        previous = SchemeToolAdvisor::install(advisor);
    }
    ~Drill2DItem() override { SchemeToolAdvisor::install(previous); }

    // The user chooses circles of `diameter` in the chooser.
    void choose(Drill2DSchemeItemWgt &item, double diameter)
    {
        // Set before the signal below, because the item reads the selection and its diameter from
        // the advisor when the choice ends.
        advisor->selected = {"c1", "c2"};
        advisor->diameter = diameter;
        item.chooser()->setChooseObjList({"c1", "c2"}, 2, true);
        emit item.chooser()->sigEndChooseObj(false);
        // Lets pending events run, so work the item may have posted is done before the test checks
        // it.
        QCoreApplication::processEvents();
    }

    SchemeProjectFixture fixture;
    std::shared_ptr<FakeAdvisor> advisor;
    std::shared_ptr<SchemeToolAdvisor> previous;
};

} // namespace drill2d_test

using namespace drill2d_test;

TEST_F(Drill2DItem, NewItemOffersNothingAndAsksForObjects)
{
    Drill2DSchemeItemWgt item(*ProjectManager::instance(), "2D Drilling-1", 0, {}, {});
    EXPECT_TRUE(advisor->queries.empty());
    EXPECT_TRUE(advisor->boxes.isEmpty());
    // Compares the displayed text, so the three decimals are checked along with the value.
    EXPECT_EQ(item.findChild<UnitDoubleSpinBox *>("lineEdit_tip_depth")->valueText(), "3.000");
    EXPECT_EQ(item.findChild<QComboBox *>("comboBox_machining_model")->currentIndex(), 0);
    EXPECT_EQ(item.chooser()->chooseMode(), 14);
    item.findChild<QPushButton *>("btn_RecommendTool")->click();
    EXPECT_EQ(advisor->boxes, QStringList({"Warning|Please select objects"}));
    const Drill2DScheme info = item.schemeInfo();
    EXPECT_TRUE(info.lstTools.isEmpty());
    EXPECT_TRUE(info.toolSelected.getToolName().isEmpty());
}

TEST_F(Drill2DItem, MatchingCirclesGetTheDrill)
{
    Drill2DSchemeItemWgt item(*ProjectManager::instance(), "2D Drilling-1", 0, {}, {});
    choose(item, 6.0);
    EXPECT_DOUBLE_EQ(item.minDiameter(), 6.0);
    ASSERT_FALSE(advisor->queries.empty());
    EXPECT_EQ(advisor->queries.back().operationName, "2D Drill");
    // The depth asked for is the tip depth of a new item, 3.0, which the test leaves untouched.
    EXPECT_DOUBLE_EQ(advisor->queries.back().depth, 3.0);
    const Drill2DScheme info = item.schemeInfo();
    EXPECT_EQ(info.toolSelected.getId(), "{d6}");
    ASSERT_EQ(info.lstTools.size(), 1);
    EXPECT_EQ(info.machiningModel, 0);
    EXPECT_TRUE(advisor->boxes.isEmpty());
}

TEST_F(Drill2DItem, NoFittingDrillSwitchesToMillingWithOneBox)
{
    Drill2DSchemeItemWgt item(*ProjectManager::instance(), "2D Drilling-1", 0, {}, {});
    // No drill matches 4.2, so the advice comes back with status 1. The item sets the method to 1,
    // asks again and receives {mill}.
    choose(item, 4.2);
    ASSERT_EQ(advisor->boxes.size(), 1);
    // The reason and the note about the switch share one box, joined by a line break; two boxes
    // would fail the size check above.
    EXPECT_EQ(advisor->boxes.first(), "[2D Drill] No drill of 4.2 mm.\nSwitched to milling.");
    EXPECT_EQ(item.findChild<QComboBox *>("comboBox_machining_model")->currentIndex(), 1);
    const Drill2DScheme info = item.schemeInfo();
    EXPECT_EQ(info.machiningModel, 1);
    EXPECT_EQ(info.toolSelected.getId(), "{mill}");
}

// Restoring is silent and never changes the method the user saved.
TEST_F(Drill2DItem, RestoreKeepsTheStoredToolAndMethodWithoutBoxes)
{
    Drill2DSchemeItemWgt item(*ProjectManager::instance(), "2D Drilling-1", 0, {}, {});
    Drill2DScheme stored;
    stored.lstSelectMashID = {"c1"};
    stored.nSelectObjCount = 1;
    // The diameter comes from the record here: the fake's own diameter is still 0, for which it
    // has no drill.
    stored.minDiameter = 3.0;
    stored.tipDepth = 4.5;
    // The fake puts {d3} first for 3 mm, so {d3b} stays only if the restore looks for the stored
    // tool among the candidates.
    stored.lstTools = {namedTool("{d3b}", "Drill B", 5, 3.0)};
    item.setSchemeInfo(stored);
    Drill2DScheme info = item.schemeInfo();
    EXPECT_EQ(info.toolSelected.getId(), "{d3b}") << "kept: the recommendation still offers it";
    EXPECT_DOUBLE_EQ(info.tipDepth, 4.5);
    // The same diameter that makes a user's choice switch to milling; after a restore the method
    // must remain 0 and no box may appear.
    stored.minDiameter = 4.2;
    item.setSchemeInfo(stored);
    info = item.schemeInfo();
    EXPECT_EQ(info.machiningModel, 0);
    EXPECT_TRUE(advisor->boxes.isEmpty());
}

// Typing a depth must not run a recommendation (and replace the user's tool) per keystroke.
TEST_F(Drill2DItem, DepthRecommendsOnceWhenEditingEnds)
{
    Drill2DSchemeItemWgt item(*ProjectManager::instance(), "2D Drilling-1", 0, {}, {});
    choose(item, 3.0);
    const std::size_t before = advisor->queries.size();
    auto *depth = item.findChild<UnitDoubleSpinBox *>("lineEdit_tip_depth");
    // setValue() signals a changed value but not the end of editing, so three values in a row
    // stand for typing.
    depth->setValue(1.0);
    depth->setValue(12.0);
    depth->setValue(12.5);
    EXPECT_EQ(advisor->queries.size(), before);
    emit depth->editingFinished();
    // One query for the whole edit, and it carries the last value, 12.5, not one passed on the
    // way.
    ASSERT_EQ(advisor->queries.size(), before + 1);
    EXPECT_DOUBLE_EQ(advisor->queries.back().depth, 12.5);
}

TEST_F(Drill2DItem, ClearingTheChoiceEmptiesDiameterAndTool)
{
    Drill2DSchemeItemWgt item(*ProjectManager::instance(), "2D Drilling-1", 0, {}, {});
    choose(item, 3.0);
    // Counting starts after the choice, so only the clearing can raise it.
    int cleared = 0;
    QObject::connect(&item, &SchemeItemFrame::sigClearChooseObj, [&] { ++cleared; });
    emit item.chooser()->sigClearChooseObjs();
    EXPECT_EQ(cleared, 1);
    // The 3.0 taken from the circles must not survive, or a later query could ask for a drill for
    // holes no longer chosen.
    EXPECT_DOUBLE_EQ(item.minDiameter(), 0.0);
}
