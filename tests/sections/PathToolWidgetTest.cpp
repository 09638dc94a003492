/*
 * Exercises the tool section in its two forms: one tool set with setTool and replaced by
 * chooseTool, or a list set with setToolList and changed by addTool, deleteTool and moveUp. Tools
 * to be picked are queued in SectionsFixture::nextTools before the call that asks for them, and
 * refusals are read from its messages. Edits in a box are committed by emitting editingFinished.
 * The spindle limit and tool numbers depend on the project manager given to the section, so tests
 * that change the shared machine restore it.
 */
#include "SectionsTestSupport.h"

#include <project/DesignItem.h>
#include <project/MachineInfo.h>
#include <project/PathType.h>
#include <project/ProjectManager.h>
#include <widgets/UnitDoubleSpinBox.h>

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

namespace {


// Finds a box by object name. findChild returns null for an unknown name and the callers use the
// result at once, so a renamed box crashes the test.
UnitDoubleSpinBox *box(const QWidget &w, const char *name)
{
    return w.findChild<UnitDoubleSpinBox *>(QString::fromLatin1(name));
}

// One attempt to take a tool of newType. heldType counts only for path type 16; the other types
// start from a kFlat tool whatever the row says. The message is stored without its "Tips: "
// prefix, which the test adds.
struct AcceptCase
{
    const char *name;
    int pathType;
    int heldType; // -1: the section holds no tool
    int newType;
    const char *message; // empty: accepted
};

class ToolTypeCheckTest : public ::testing::TestWithParam<AcceptCase>
{
};

TEST_P(ToolTypeCheckTest, RefusesWithItsMessage)
{
    const AcceptCase &c = GetParam();
    SectionsFixture fx;
    PathToolWidget section{*ProjectManager::instance()};
    section.setPathType(c.pathType);
    // Type 16 is tested through its tool list and addTool, the other types through a single tool
    // and chooseTool.
    if (c.pathType == 16) {
        QList<Tool *> held;
        // Declared outside the if, because the list holds its address until setToolList has run.
        Tool t = SectionsFixture::tool(QStringLiteral("Held"), c.heldType, 1);
        if (c.heldType >= 0)
            held.append(&t);
        section.setToolList(held, nullptr);
        fx.nextTools << SectionsFixture::tool(QStringLiteral("New"), c.newType);
        section.addTool();
    } else {
        Tool t = SectionsFixture::tool(QStringLiteral("Held"), kFlat, 1);
        section.setTool(&t, nullptr);
        fx.nextTools << SectionsFixture::tool(QStringLiteral("New"), c.newType);
        section.chooseTool();
    }
    // Searches by name, since the held tool can have the same type as the new one, as in
    // VToolSecondFlatRefused.
    const bool taken = std::any_of(section.tools().begin(), section.tools().end(),
                                   [](const Tool &t) { return t.getToolName() == "New"; });
    if (QString::fromLatin1(c.message).isEmpty()) {
        EXPECT_TRUE(fx.messages.isEmpty()) << fx.messages.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(taken);
    } else {
        // Exactly one message is expected, so a refusal reported twice fails as well.
        ASSERT_EQ(fx.messages.size(), 1);
        EXPECT_EQ(fx.messages.first(), QStringLiteral("Tips: ") + QString::fromLatin1(c.message));
        EXPECT_FALSE(taken);
    }
}

const char kWrong[] = "The selected tool type is incorrect, please select again.";
// For type 16 the answer depends on what is already held: after a kFlat tool a second kFlat is
// refused because a VTool is required, while a kVBit is taken. A kBall is refused even by an empty
// list. Type 2 takes the same kBall without a message.
INSTANTIATE_TEST_SUITE_P(
    Types, ToolTypeCheckTest,
    ::testing::Values(AcceptCase{"VToolBallRefused", 16, -1, kBall, kWrong},
                      AcceptCase{"VToolSecondFlatRefused", 16, kFlat, kFlat,
                                 "VToolPath requires one VTool."},
                      AcceptCase{"VToolVBitAfterFlat", 16, kFlat, kVBit, ""},
                      AcceptCase{"ChamferEngraving", 13, -1, kEngraving, ""},
                      AcceptCase{"ChamferFlatRefused", 14, -1, kFlat, kWrong},
                      AcceptCase{"ThreadThreadMill", 9, -1, kThread, ""},
                      AcceptCase{"ThreadVBitRefused", 12, -1, kVBit, kWrong},
                      AcceptCase{"DrillAnyTool", 2, -1, kBall, ""}),
    [](const auto &param) { return std::string(param.param.name); });

// accepted is the number of tools taken before the refusal. The message is compared in full, title
// included, because the title differs between the two rows.
struct LimitCase
{
    const char *name;
    int pathType;
    int accepted;
    const char *message;
};

class ToolListLimitTest : public ::testing::TestWithParam<LimitCase>
{
};

TEST_P(ToolListLimitTest, RefusesTheToolPastTheLimit)
{
    const LimitCase &c = GetParam();
    SectionsFixture fx;
    PathToolWidget section{*ProjectManager::instance()};
    section.setPathType(c.pathType);
    section.setToolList({}, nullptr);
    // Queues one tool more than the limit: with accepted 3, T0 to T2 go in and T3 is refused. The
    // first tool is a kVBit so that type 16 accepts the kFlat after it, and only the limit can
    // cause a message.
    for (int i = 0; i <= c.accepted; ++i)
        fx.nextTools << SectionsFixture::tool(QStringLiteral("T%1").arg(i), i == 0 ? kVBit : kFlat);
    for (int i = 0; i <= c.accepted; ++i)
        section.addTool();
    EXPECT_EQ(section.tools().size(), c.accepted);
    // A single message shows that the tools up to the limit went in without complaint.
    ASSERT_EQ(fx.messages.size(), 1);
    EXPECT_EQ(fx.messages.first(), QString::fromUtf8(c.message));
}

INSTANTIATE_TEST_SUITE_P(
    Types, ToolListLimitTest,
    ::testing::Values(
        LimitCase{"FourAxisThree", 15, 3, "4-Axis: This scheme uses three tools: Rough, Middle, Finish."},
        LimitCase{"VToolTwo", 16, 2, "Tips: Select up to two tools!"}),
    [](const auto &param) { return std::string(param.param.name); });

TEST(PathToolWidgetTest, PocketTakesAnyNumberOfToolsAndKeepsTheLast)
{
    SectionsFixture fx;
    PathToolWidget section{*ProjectManager::instance()};
    section.setPathType(0);
    section.setToolList({}, nullptr);
    for (int i = 0; i < 5; ++i) {
        fx.nextTools << SectionsFixture::tool(QStringLiteral("T%1").arg(i), kFlat);
        section.addTool();
    }
    EXPECT_EQ(section.tools().size(), 5);
    auto *list = section.findChild<QListWidget *>(QStringLiteral("listWidget"));
    for (int i = 0; i < 4; ++i) {
        // The row is made both current and selected, so the deletion finds it by either. Removing
        // row 0 four times takes T0 to T3 and leaves T4.
        list->setCurrentRow(0);
        list->item(0)->setSelected(true);
        section.deleteTool();
    }
    ASSERT_EQ(section.tools().size(), 1);
    // The fifth deletion must be refused with a message, since a tool list may not become empty
    // this way.
    section.deleteTool();
    EXPECT_EQ(section.tools().size(), 1);
    EXPECT_EQ(fx.messages, QStringList{QStringLiteral("Tips: At least one cutting tool is required.")});
    EXPECT_EQ(section.tools().first().getToolName(), QStringLiteral("T4"));
}

TEST(PathToolWidgetTest, StepOverPercentDecidesOnLoadMillimetresOnEdit)
{
    PathToolWidget section{*ProjectManager::instance()};
    section.setPathType(6);
    Tool t = SectionsFixture::tool(QStringLiteral("Flat 6"), kFlat, 1, 6.0);
    // On load the percentage wins over the stored millimetres: 40 % of a 6 mm tool shows 2.400,
    // although the millimetre field is 0.
    t.setStepOver(40);
    t.setStepOverMM(0);
    section.setTool(&t, nullptr);
    EXPECT_EQ(box(section, "wgtStepOver")->valueText(), QStringLiteral("2.400"));
    box(section, "wgtStepOver")->setValueText(QStringLiteral("3"));
    // Emitted by hand, because setValueText alone does not stand for a user finishing the edit.
    // From here the millimetres decide, and 3 mm of 6 mm gives 50 %.
    emit box(section, "wgtStepOver")->editingFinished();
    // selectedTools returns heap copies that belong to the caller, so the unique_ptr frees this
    // one.
    std::unique_ptr<Tool> out(section.selectedTools().first());
    EXPECT_DOUBLE_EQ(out->getStepOverMM(), 3.0);
    EXPECT_DOUBLE_EQ(out->getStepOver(), 50.0);
}

TEST(PathToolWidgetTest, DiameterRowShowsTheCuttingDiameter)
{
    PathToolWidget section{*ProjectManager::instance()};
    section.setPathType(1);
    Tool vbit = SectionsFixture::tool(QStringLiteral("V"), kVBit, 1, 6.0);
    // For a V-bit the row shows the tip diameter of 0.2, not the 6.0 the tool was made with.
    vbit.setTipDiameter(0.2);
    section.setTool(&vbit, nullptr);
    EXPECT_EQ(box(section, "wgtDiameter")->valueText(), QStringLiteral("0.200"));
    Tool taper = SectionsFixture::tool(QStringLiteral("Taper"), kTaperedBall, 1, 6.0);
    // For a tapered ball the row shows twice the corner radius: 2 x 0.5 = 1.000.
    taper.setCornerRadius(0.5);
    section.setTool(&taper, nullptr);
    EXPECT_EQ(box(section, "wgtDiameter")->valueText(), QStringLiteral("1.000"));
}

TEST(PathToolWidgetTest, FourAxisEditGoesToTheCurrentRowTool)
{
    PathToolWidget section{*ProjectManager::instance()};
    section.setPathType(15);
    Tool a = SectionsFixture::tool(QStringLiteral("Rough"), kFlat, 1);
    Tool b = SectionsFixture::tool(QStringLiteral("Middle"), kFlat, 2);
    Tool c = SectionsFixture::tool(QStringLiteral("Finish"), kBall, 3);
    section.setToolList({&a, &b, &c}, nullptr);
    // The current row selects the tool that the boxes edit, so it is set before the feed rate is
    // entered.
    section.findChild<QListWidget *>(QStringLiteral("listWidget"))->setCurrentRow(1);
    box(section, "wgtFeedRate")->setValueText(QStringLiteral("1234"));
    emit box(section, "wgtFeedRate")->editingFinished();
    EXPECT_EQ(section.tools().at(1).getFeedrate(), 1234);
    // The first tool must keep its own feed rate; an edit applied to the whole list would fail
    // here.
    EXPECT_NE(section.tools().at(0).getFeedrate(), 1234);
}

// A library tool faster than the machine runs shows the speed its program will command.
TEST(PathToolWidgetTest, SpindleSpeedShowsWhatTheMachineRuns)
{
    MachineInfo &machine = ProjectManager::instance()->projectData().machine;
    // A copy of the shared machine, put back at the end, because other tests use the same
    // ProjectManager instance.
    const MachineInfo kept = machine;
    PathToolWidget section{*ProjectManager::instance()};
    section.setPathType(1);
    Tool t = SectionsFixture::tool(QStringLiteral("Flat"), kFlat, 3);
    t.setSpindleSpeed(23500);
    // The tool asks for 23500. A machine limit of 12000 caps it there, while a limit of 0.0 counts
    // as not given and the box stops at 20000.
    for (const auto &[maxRPM, shown] : {std::pair<double, const char *>{0.0, "20000"},
                                        {12000.0, "12000"}}) {
        machine.maxRPM = maxRPM;
        // Set again after each change of the limit, so the box is filled under the new one.
        section.setTool(&t, nullptr);
        EXPECT_EQ(box(section, "wgtSpindleSpeed")->valueText(), QLatin1String(shown));
    }
    machine = kept;
}

// Lets a test create a project manager of its own beside the shared instance.
class OwnProjectManager : public ProjectManager
{
};

// A section on a project of its own bounds the speed by that project's machine.
TEST(PathToolWidgetTest, SpindleSpeedFollowsTheMachineOfTheSectionsProject)
{
    MachineInfo &shared = ProjectManager::instance()->projectData().machine;
    const MachineInfo kept = shared;
    // With 0.0 the shared machine would lead to 20000, so a result of 9000 can only come from the
    // section's own project.
    shared.maxRPM = 0.0;
    // Declared before the section, so it is destroyed after the widget that works with it.
    OwnProjectManager own;
    own.projectData().machine.maxRPM = 9000.0;
    PathToolWidget section{own};
    section.setPathType(1);
    Tool t = SectionsFixture::tool(QStringLiteral("Flat"), kFlat, 3);
    t.setSpindleSpeed(23500);
    section.setTool(&t, nullptr);
    EXPECT_EQ(box(section, "wgtSpindleSpeed")->valueText(), QLatin1String("9000"));
    shared = kept;
}

// Without a list of records given, a chosen tool takes the number the same tool has in the
// section's project, not a number free in the shared one.
TEST(PathToolWidgetTest, AChosenToolIsNumberedWithinTheSectionsProject)
{
    OwnProjectManager own;
    own.projectData().designItems[0] = std::make_unique<DesignItem>();
    const Tool flat = SectionsFixture::tool(QStringLiteral("Flat"), kFlat, 4);
    // release() ends the unique_ptr's ownership, because the record is handed to the design item's
    // path list below.
    Paths *held = Paths::createForType(PathType::kContour2D).release();
    held->addTool(new Tool(flat));
    own.projectData().designItems[0]->setPathList({held});
    // Replaces the chooser with one that returns the same tool with number 0, so the expected 4
    // can only come from the record held in the project. The lambda refers to the local flat and
    // must not outlive this test.
    SectionModals::chooseTool() = [&flat](QWidget *, const Tool *, Tool &chosen) {
        chosen = flat;
        chosen.setToolNumber(0);
        return true;
    };
    PathToolWidget section{own};
    section.setPathType(1);
    const std::unique_ptr<Paths> edited = Paths::createForType(PathType::kContour2D);
    section.setTool(nullptr, edited.get());
    section.chooseTool();
    // Comes before the ASSERT, whose early return would otherwise leave a chooser that refers to a
    // destroyed tool.
    SectionModals::reset();
    ASSERT_EQ(section.tools().size(), 1);
    EXPECT_EQ(section.tools().first().getToolNumber(), 4);
}

TEST(PathToolWidgetTest, ToolNumberBoxRefusesZero)
{
    PathToolWidget section{*ProjectManager::instance()};
    section.setPathType(1);
    Tool t = SectionsFixture::tool(QStringLiteral("Flat"), kFlat, 3);
    section.setTool(&t, nullptr);
    box(section, "wgtToolNumber")->setValueText(QStringLiteral("0"));
    emit box(section, "wgtToolNumber")->editingFinished();
    // Asks only for a number of at least 1, leaving open whether the old 3 comes back or another
    // valid number is used.
    EXPECT_GE(section.tools().first().getToolNumber(), 1);
}

// For type 6 the folded text has the tool name on one line and both allowances on the next; for
// type 1 it is the name alone. The allowances are set before the title is clicked, so they are
// part of the text.
TEST(PathToolWidgetTest, FoldedSummaryListsNamesAndAllowances)
{
    PathToolWidget relief{*ProjectManager::instance()};
    relief.setPathType(6);
    Tool t = SectionsFixture::tool(QStringLiteral("Flat 6"), kFlat, 1);
    relief.setTool(&t, nullptr);
    relief.setSideAllowance(0.2);
    relief.setBottomAllowance(0.1);
    relief.titleButton()->click();
    EXPECT_EQ(relief.summaryLabel()->text(),
              QStringLiteral("Flat 6\nSide Allowance : 0.200|Bottom Allowance : 0.100"));
    PathToolWidget contour{*ProjectManager::instance()};
    contour.setPathType(1);
    contour.setTool(&t, nullptr);
    contour.titleButton()->click();
    EXPECT_EQ(contour.summaryLabel()->text(), QStringLiteral("Flat 6"));
}

TEST(PathToolWidgetTest, SummaryKeepsOrderAfterMoveAndFollowsDelete)
{
    SectionsFixture fx;
    PathToolWidget section{*ProjectManager::instance()};
    section.setPathType(0);
    Tool a = SectionsFixture::tool(QStringLiteral("A"), kFlat, 1);
    Tool b = SectionsFixture::tool(QStringLiteral("B"), kFlat, 2);
    section.setToolList({&a, &b}, nullptr);
    auto *list = section.findChild<QListWidget *>(QStringLiteral("listWidget"));
    list->setCurrentRow(1);
    section.moveUp();
    EXPECT_EQ(section.tools().first().getToolName(), QStringLiteral("B"));
    section.titleButton()->click();
    // The list now runs B, A, but the summary still names the tools in the order they were loaded.
    EXPECT_EQ(section.summaryLabel()->text(), QStringLiteral("A\nB"));
    section.titleButton()->click();
    // Row 0 is B after the move, so deleting it must leave A in the summary too.
    list->setCurrentRow(0);
    list->item(0)->setSelected(true);
    section.deleteTool();
    section.titleButton()->click();
    EXPECT_EQ(section.summaryLabel()->text(), QStringLiteral("A"));
}

TEST(PathToolWidgetTest, PocketCheckAlwaysSignals)
{
    PathToolWidget section{*ProjectManager::instance()};
    section.setPathType(8);
    QSignalSpy spy(&section, &PathToolWidget::sigPocketClicked);
    section.setPocketChecked(true);
    // The first call changes the state and signals twice; a repeated call with the same value
    // still signals once. Receivers must therefore cope with being told the same state again.
    EXPECT_EQ(spy.count(), 2);
    spy.clear();
    section.setPocketChecked(true);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_TRUE(spy.first().first().toBool());
}

TEST(PathToolWidgetTest, LoadAndSaveThroughTheRecord)
{
    SectionsFixture fx;
    Paths *contour = fx.addRecord(1, QStringLiteral("[T2]C"),
                                  {SectionsFixture::tool(QStringLiteral("Flat"), kFlat, 2)});
    PathToolWidget single{*ProjectManager::instance()};
    single.setPathType(1);
    single.loadPathParams(contour);
    ASSERT_EQ(single.tools().size(), 1);
    EXPECT_EQ(single.tools().first().getToolName(), QStringLiteral("Flat"));
    Paths *pocket = fx.addRecord(0, QStringLiteral("P"), {});
    single.savePathParams(pocket);
    ASSERT_EQ(pocket->getTools().size(), 1);
    // The save has to store a copy. Two records pointing at one tool would share edits and could
    // both try to delete it.
    EXPECT_NE(pocket->getTools().first(), contour->getTools().first());
    PathToolWidget list{*ProjectManager::instance()};
    list.setPathType(0);
    // A tool saved by the single form must load into the list form as well.
    list.loadPathParams(pocket);
    EXPECT_EQ(list.tools().size(), 1);
}

TEST(PathToolWidgetTest, ChooseBeforeAnyToolIsLoaded)
{
    SectionsFixture fx;
    PathToolWidget section{*ProjectManager::instance()};
    section.setPathType(1);
    // The tool arrives with number 0, and choosing it must assign a valid number, here 1, even
    // though neither setTool nor a load has run before.
    fx.nextTools << SectionsFixture::tool(QStringLiteral("Flat"), kFlat, 0);
    section.chooseTool();
    ASSERT_EQ(section.tools().size(), 1);
    EXPECT_EQ(section.tools().first().getToolName(), QStringLiteral("Flat"));
    EXPECT_EQ(section.tools().first().getToolNumber(), 1);
}

TEST(PathToolWidgetTest, SelectedToolsAreFreshCopies)
{
    PathToolWidget section{*ProjectManager::instance()};
    section.setPathType(1);
    Tool t = SectionsFixture::tool(QStringLiteral("Flat"), kFlat, 2);
    section.setTool(&t, nullptr);
    QList<Tool *> a = section.selectedTools();
    QList<Tool *> b = section.selectedTools();
    ASSERT_EQ(a.size(), 1);
    // Two calls give different objects, so changing or deleting one result leaves the other
    // intact. The caller owns both lists, hence the two qDeleteAll calls.
    EXPECT_NE(a.first(), b.first());
    EXPECT_EQ(a.first()->getToolName(), QStringLiteral("Flat"));
    qDeleteAll(a);
    qDeleteAll(b);
}

} // namespace
