// The V-carve dialog's own form: what a record loads into it, what Calculate writes back, the
// clearance tool list with its hidden values, the folded summaries and the field checks.
#include "OperationsTestSupport.h"

#include <operations/dialogs/VCarvePathWgt.h>
#include <project/PathType.h>
#include <project/operation/VCarvePath.h>

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QValidator>

#include <memory>

namespace opstest {
namespace {

// Each test gets a new dialog on the project that ProjectFixture sets up. A test usually puts a
// record into the design, loads it with setPathInfo, edits widgets found by object name, and
// presses Calculate, which writes the form back into that same record. The two signal connections
// collect what the dialog reports, so a test can check the record, the form and the notifications
// against each other.
class VCarveDialog : public ProjectFixture
{
protected:
    void SetUp() override
    {
        // The base set-up has to come first, because the dialog is built on the project manager
        // and later works on the project prepared there.
        ProjectFixture::SetUp();
        dialog = std::make_unique<VCarvePathWgt>(*ProjectManager::instance());
        // No context object is given, so both connections last until the dialog itself is
        // destroyed. The lambdas write into this fixture's own lists.
        QObject::connect(dialog.get(), &BasePathWgt::sigApplyPath, [this](Paths *p) {
            applied.append(p);
            return 0;
        });
        QObject::connect(dialog.get(), &VCarvePathWgt::sendData,
                         [this](const QString &text) { sent.append(text); });
    }
    // Builds a record the way the dialog expects to find it: the V-bit first, then any clearance
    // tools in cutting order. Each tool is copied to the heap and the pointer handed to the
    // record. The returned pointer is for looking only, since ownership went to addRecord with the
    // move.
    VCarvePath *addVCarve(const QString &name, QList<Tool> tools)
    {
        auto record = std::make_unique<VCarvePath>();
        record->setPathName(name);
        for (const Tool &tool : tools)
            record->addTool(new Tool(tool));
        // The downcast relies on addRecord returning the object it was given, which was created
        // above as a VCarvePath.
        return static_cast<VCarvePath *>(addRecord(std::move(record)));
    }
    // The id and name derive from the arguments, so vbit(90.0, 6.35) has id "v1" and name "V 90";
    // later tests compare against both. The tip diameter is set to zero so that depth depends on
    // angle and diameter alone.
    static Tool vbit(double angle, double diameter, int number = 1)
    {
        Tool tool = makeTool(QStringLiteral("v%1").arg(number), QStringLiteral("V %1").arg(angle), 2, number);
        tool.setAngle(angle);
        tool.setDiameter(diameter);
        tool.setTipDiameter(0.0);
        return tool;
    }
    // Type 1 marks a clearance mill here, against 2 for the V-bit and 3 for an engraver. The 40
    // percent step-over and 3.175 diameter are what the millimetre figures in the step-over test
    // are worked out from.
    static Tool mill(const QString &id, const QString &name, int number, double diameter = 3.175)
    {
        Tool tool = makeTool(id, name, 1, number);
        tool.setDiameter(diameter);
        tool.setStepOver(40.0);
        return tool;
    }
    // Looks up a widget by both type and object name; a mismatch in either gives null. EXPECT is
    // used because ASSERT needs a function returning void, so a failed lookup is reported with its
    // name but the null still reaches the caller.
    template <typename T> T *w(const char *name) const
    {
        T *found = dialog->findChild<T *>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QLineEdit *edit(const char *name) const { return w<QLineEdit>(name); }
    // Replaces the tool chooser with one that accepts the given tool at once, then presses the add
    // button. The tool is captured by value because the chooser stays installed after this call
    // returns, until another test step replaces it.
    void offerClearance(const Tool &tool)
    {
        SectionModals::chooseTool() = [tool](QWidget *, const Tool *, Tool &chosen) {
            chosen = tool;
            return true;
        };
        w<QPushButton>("pushButton_add_tool")->click();
    }
    // Goes through the real button, so whatever is wired to it runs before this returns.
    // QAbstractButton::click does nothing on a disabled button.
    void calculate() { w<QPushButton>("btnMainCalculate")->click(); }
    // Reads the names from the tree widget, while listIds reads the dialog's own tool list.
    // Comparing both after an edit shows whether the two have drifted apart.
    QStringList treeNames() const
    {
        QStringList names;
        for (int i = 0; i < dialog->toolTree()->topLevelItemCount(); ++i)
            names << dialog->toolTree()->topLevelItem(i)->text(0);
        return names;
    }
    QStringList listIds() const
    {
        QStringList ids;
        for (const Tool &tool : dialog->clearanceTools())
            ids << tool.getId();
        return ids;
    }

    std::unique_ptr<VCarvePathWgt> dialog;
    // Filled once per sigApplyPath. The pointers are not owned and serve for counting and identity
    // checks.
    QList<Paths *> applied;
    QStringList sent;
};

// Only the leading bracket group is dropped, up to its first closing bracket: "[T1]A]B" shows
// "A]B". A name without a prefix is shown unchanged.
TEST_F(VCarveDialog, NameFieldShowsWhatFollowsTheToolPrefix)
{
    const struct
    {
        const char *stored, *shown;
    } cases[] = {{"[T1,2]Letters", "Letters"}, {"Letters", "Letters"}, {"[T1]A]B", "A]B"}};
    for (const auto &c : cases) {
        dialog->setPathInfo(addVCarve(QLatin1String(c.stored), {vbit(90.0, 6.35)}));
        EXPECT_EQ(edit("lineEdit_path_name")->text(), QLatin1String(c.shown)) << c.stored;
    }
}

// Without a flat depth the bit goes down until its full diameter cuts: radius divided by the
// tangent of half the angle. For 90 degrees and 6.35 that is 3.175 / 1 = 3.175; for 60 degrees and
// 12.7 it is 6.35 / 0.57735 = 10.9985. A flat depth limits this but cannot extend it, so 1.0 gives
// 1.0 while 5.0 still gives 3.175. In the last case the 0.1 is ignored because the box is off.
TEST_F(VCarveDialog, CarvingDepthFollowsTheVBitAndTheFlatDepth)
{
    const struct
    {
        double angle, diameter;
        bool flat;
        const char *flatText;
        double depth;
    } cases[] = {
        {90.0, 6.35, false, "1.0", 3.175},
        {90.0, 6.35, true, "1.0", 1.0},
        {90.0, 6.35, true, "5.0", 3.175},
        {60.0, 12.7, false, "0.1", 10.9985},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.angle);
        VCarvePath *record = addVCarve(QStringLiteral("[T1]x"), {vbit(c.angle, c.diameter)});
        dialog->setPathInfo(record);
        // The form is edited after the load, since setPathInfo fills the widgets from the record
        // and would overwrite earlier edits.
        w<QCheckBox>("checkBox_flat_depth")->setChecked(c.flat);
        edit("lineEdit_flat_depth")->setText(QLatin1String(c.flatText));
        calculate();
        EXPECT_NEAR(record->maxDepth, c.depth, 1e-4);
        EXPECT_NEAR(record->depth().getEndDepth(), c.depth, 1e-4);
        // The last-layer flag follows the checkbox, not the resulting depth: it is set in the
        // third case too, where the bit's geometry decides.
        EXPECT_EQ(record->depth().getEnablelastlayer(), c.flat);
    }
    // The list grows over the whole loop, so four entries mean exactly one message for each
    // Calculate.
    EXPECT_EQ(sent.size(), 4);
    EXPECT_EQ(sent.value(0), QStringLiteral("ok"));
}

TEST_F(VCarveDialog, NameCarriesTheNumbersOfTheToolsInUse)
{
    VCarvePath *record = addVCarve(QStringLiteral("[T1]Old"), {vbit(90.0, 6.35, 1)});
    dialog->setPathInfo(record);
    offerClearance(mill("a", "Flat 3", 3));
    offerClearance(mill("b", "Flat 5", 5));
    edit("lineEdit_path_name")->setText(QStringLiteral("Sign"));
    calculate();
    // The tree holds tools, but they are not in use.
    EXPECT_EQ(record->getPathName(), QStringLiteral("[T1]Sign"));
    EXPECT_EQ(record->getTools().size(), 1);
    EXPECT_FALSE(record->getEnableClear());
    // Only the checkbox changes between the two calculations. The record then goes from one tool
    // to three, and the prefix is rebuilt from numbers 1, 3 and 5 in tool order instead of being
    // put in front of the earlier one.
    w<QCheckBox>("checkBox_use_clearance_tools")->setChecked(true);
    calculate();
    EXPECT_EQ(record->getPathName(), QStringLiteral("[T1,3,5]Sign"));
    ASSERT_EQ(record->getTools().size(), 3);
    EXPECT_TRUE(record->getEnableClear());
    EXPECT_EQ(applied.size(), 2);
}

// The share is taken of the width that cuts. For the mill that is the diameter, 3.175 x 40 % =
// 1.27; for the engraver it is the tip, 0.5 x 40 % = 0.2, although its diameter is also 3.175. The
// field shows three decimals.
TEST_F(VCarveDialog, ClearanceStepOverIsShownInMillimetresAndStoredAsAShare)
{
    Tool engraver = makeTool("e", "Engraver", 3, 4);
    engraver.setDiameter(3.175);
    engraver.setTipDiameter(0.5);
    engraver.setStepOver(40.0);
    const struct
    {
        Tool tool;
        const char *shown;
        double millimetres;
    } cases[] = {{mill("m", "Flat", 2), "1.270", 1.27}, {engraver, "0.200", 0.2}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.shown);
        VCarvePath *record = addVCarve(QStringLiteral("[T1]x"), {vbit(90.0, 6.35)});
        dialog->setPathInfo(record);
        w<QCheckBox>("checkBox_use_clearance_tools")->setChecked(true);
        offerClearance(c.tool);
        EXPECT_EQ(edit("lineEdit_step_over_clearn")->text(), QLatin1String(c.shown));
        calculate();
        // Two tools in the second round also prove that loading the new record dropped the
        // clearance tool left from the first.
        ASSERT_EQ(record->getTools().size(), 2);
        const Tool &stored = *record->getTools().at(1);
        EXPECT_NEAR(stored.getStepOverMM(), c.millimetres, 1e-9);
        // Every other reader takes stepOver as a percentage of the cutting width.
        EXPECT_NEAR(stored.getStepOver(), 40.0, 1e-6);
        // Loading it again shows the millimetres, not the percentage.
        dialog->setPathInfo(record);
        EXPECT_EQ(edit("lineEdit_step_over_clearn")->text(), QLatin1String(c.shown));
    }
}

TEST_F(VCarveDialog, MovingAndDeletingKeepTreeListAndRecordInStep)
{
    VCarvePath *record = addVCarve(QStringLiteral("[T1]x"), {vbit(90.0, 6.35)});
    dialog->setPathInfo(record);
    w<QCheckBox>("checkBox_use_clearance_tools")->setChecked(true);
    offerClearance(mill("a", "Tool 1", 2));
    offerClearance(mill("b", "Tool 2", 3));
    offerClearance(mill("c", "Tool 3", 4));
    auto *up = w<QToolButton>("toolButton_move_up");
    auto *down = w<QToolButton>("toolButton_move_down");
    // On the last item only up moves it.
    EXPECT_TRUE(up->isEnabled());
    // A newly added tool becomes the current item, so the third one is selected here without any
    // call to select it.
    EXPECT_FALSE(down->isEnabled());

    dialog->toolTree()->setCurrentItem(dialog->toolTree()->topLevelItem(0));
    EXPECT_FALSE(up->isEnabled());
    EXPECT_TRUE(down->isEnabled());
    // The moved tool stays selected: it goes from row 0 to row 1 of three, which is why both
    // buttons are enabled afterwards.
    down->click();
    EXPECT_EQ(treeNames(), (QStringList{"Tool 2", "Tool 1", "Tool 3"}));
    EXPECT_EQ(listIds(), (QStringList{"b", "a", "c"}));
    EXPECT_TRUE(up->isEnabled());
    EXPECT_TRUE(down->isEnabled());
    calculate();
    QStringList recordIds;
    for (const Tool *tool : record->getTools())
        recordIds << tool->getId();
    // The V-bit keeps the first place in the record, and the clearance tools follow in the order
    // of the tree.
    EXPECT_EQ(recordIds, (QStringList{"v1", "b", "a", "c"}));

    // Two tools of one name: exactly the selected one goes, from the tree and the list.
    offerClearance(mill("d", "Tool 1", 5));
    // The tree now reads Tool 2, Tool 1, Tool 3, Tool 1 with ids b, a, c, d. Deleting row 1 must
    // remove a and leave d; the names alone would not show which of the two went, the ids do.
    dialog->toolTree()->setCurrentItem(dialog->toolTree()->topLevelItem(1));
    w<QPushButton>("pushButton_delete")->click();
    EXPECT_EQ(treeNames(), (QStringList{"Tool 2", "Tool 3", "Tool 1"}));
    EXPECT_EQ(listIds(), (QStringList{"b", "c", "d"}));
}

TEST_F(VCarveDialog, AResetFormTakesClearanceToolsWithTheirOwnIds)
{
    VCarvePath *record = addVCarve(QStringLiteral("[T1]x"), {vbit(90.0, 6.35)});
    dialog->setPathInfo(record);
    offerClearance(mill("old", "Old", 2));
    // The reset empties the clearance tools but keeps the dialog tied to its record, so the
    // Calculate below still writes into it. The tool added next must not pick up anything from the
    // one that was there before.
    dialog->initTitle();
    EXPECT_TRUE(dialog->clearanceTools().isEmpty());
    offerClearance(mill("new", "New", 3));
    w<QCheckBox>("checkBox_use_clearance_tools")->setChecked(true);
    calculate();
    ASSERT_EQ(record->getTools().size(), 2);
    EXPECT_EQ(record->getTools().at(1)->getId(), QStringLiteral("new"));
    EXPECT_EQ(record->getTools().at(1)->getToolName(), QStringLiteral("New"));
}

TEST_F(VCarveDialog, DeleteWithoutASelectedToolSaysSo)
{
    dialog->setPathInfo(addVCarve(QStringLiteral("[T1]x"), {vbit(90.0, 6.35)}));
    // The record has no clearance tools, so the tree is empty as well; clearing the current item
    // makes the condition explicit.
    dialog->toolTree()->setCurrentItem(nullptr);
    w<QPushButton>("pushButton_delete")->click();
    EXPECT_EQ(warnings, QStringList{QStringLiteral("no tool selected")});
}

// Selecting another tool fills the same edit fields as typing does. If that filling were taken for
// an edit, one tool's values could be written into another. Feedrates 700 and 800 make such a
// mix-up visible.
TEST_F(VCarveDialog, OnlyTypingChangesTheCurrentToolsValues)
{
    Tool first = mill("a", "A", 2);
    first.setFeedrate(700);
    Tool second = mill("b", "B", 3);
    second.setFeedrate(800);
    VCarvePath *record = addVCarve(QStringLiteral("[T1,2,3]x"), {vbit(90.0, 6.35), first, second});
    dialog->setPathInfo(record);
    QTreeWidgetItem *a = dialog->toolTree()->topLevelItem(0);
    QTreeWidgetItem *b = dialog->toolTree()->topLevelItem(1);
    ASSERT_EQ(dialog->toolTree()->currentItem(), a);
    QLineEdit *feed = edit("lineEdit_feedrate_clearn");
    EXPECT_EQ(feed->text(), QStringLiteral("700"));
    // Showing the other tool sets the field without touching either tool.
    dialog->toolTree()->setCurrentItem(b);
    EXPECT_EQ(feed->text(), QStringLiteral("800"));
    // The second child row of a tool's tree item holds its feedrate.
    EXPECT_EQ(a->child(1)->text(0), QStringLiteral("700"));
    // Selecting the text first makes the typed digits replace 800 instead of being added to it.
    // Key events are needed because QLineEdit emits textEdited for user input but not for setText.
    feed->selectAll();
    QTest::keyClicks(feed, QStringLiteral("950"));
    EXPECT_EQ(b->child(1)->text(0), QStringLiteral("950"));
    EXPECT_EQ(a->child(1)->text(0), QStringLiteral("700"));
    calculate();
    // Index 0 is the V-bit, so the tools a and b are at 1 and 2.
    EXPECT_EQ(record->getTools().at(2)->getFeedrate(), 950);
    EXPECT_EQ(record->getTools().at(1)->getFeedrate(), 700);
}

// Switching ramping off stores type 0 in place of the chosen 1, but the distance, angle and Z
// values are still written. The angle of 12.0 is kept even though the automatic mode was selected
// when it was entered.
TEST_F(VCarveDialog, RampingValuesAreKeptWhenRampingIsOff)
{
    VCarvePath *record = addVCarve(QStringLiteral("[T1]x"), {vbit(90.0, 6.35)});
    dialog->setPathInfo(record);
    w<QCheckBox>("checkBox_ramping_clearn")->setChecked(true);
    w<QRadioButton>("radioButton_auto_clearn")->click();
    edit("lineEdit_ramping_distance_clearn")->setText(QStringLiteral("4.5"));
    edit("lineEdit_fixed_clearn")->setText(QStringLiteral("12.0"));
    edit("lineEdit_ramping_z_clearn")->setText(QStringLiteral("2.5"));
    calculate();
    EXPECT_TRUE(record->getRamping().getUseRamping());
    EXPECT_EQ(record->getRamping().getRampingType(), 1);
    w<QCheckBox>("checkBox_ramping_clearn")->setChecked(false);
    calculate();
    const PathRamping ramping = record->getRamping();
    EXPECT_FALSE(ramping.getUseRamping());
    EXPECT_EQ(ramping.getRampingType(), 0);
    EXPECT_DOUBLE_EQ(ramping.getRampingdistance(), 4.5);
    EXPECT_DOUBLE_EQ(ramping.getAngle(), 12.0);
    EXPECT_DOUBLE_EQ(ramping.getRampingZ(), 2.5);
}

// Every value of the form goes through the saved project and back into a fresh dialog.
TEST_F(VCarveDialog, SavedProjectReloadsIntoTheSameForm)
{
    // The same list drives both the capture and the comparison, so a field added here is checked
    // in both places. It mixes carving fields with those of the current clearance tool.
    const char *const fields[] = {
        "lineEdit_path_name", "lineEdit_start_depth", "lineEdit_flat_depth", "lineEdit_safeZ",
        "lineEdit_startZ", "lineEdit_startX", "lineEdit_startY", "lineEdit_step_down",
        "lineEdit_feedrate", "lineEdit_plunge_feedrate", "lineEdit_spindle_speed",
        "lineEdit_tool_number", "lineEdit_angle", "lineEdit_offest",
        "lineEdit_ramping_distance_clearn", "lineEdit_fixed_clearn", "lineEdit_ramping_z_clearn",
        "lineEdit_step_down_clearn", "lineEdit_feedrate_clearn", "lineEdit_step_over_clearn"};
    const struct
    {
        const char *name;
        bool parallel, climb, flat, ramping, fixed;
        int direction, order;
    } cases[] = {
        {"parallel climb", true, true, false, false, true, 1, 2},
        {"offset conventional", false, false, true, true, true, 1, 3},
        {"offset auto ramp", false, true, true, true, false, 0, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        VCarvePath *record = addVCarve(QStringLiteral("[T1]x"), {vbit(90.0, 6.35)});
        dialog->setPathInfo(record);
        w<QCheckBox>("checkBox_use_clearance_tools")->setChecked(true);
        offerClearance(mill(QStringLiteral("m%1").arg(c.order), QStringLiteral("Mill"), 2));
        edit("lineEdit_path_name")->setText(QLatin1String(c.name));
        // The comparison further down is between strings, so values are entered with the decimals
        // the reloaded form shows, such as 0.250 for depths and 1500 for feedrates.
        edit("lineEdit_start_depth")->setText(QStringLiteral("0.250"));
        w<QCheckBox>("checkBox_flat_depth")->setChecked(c.flat);
        edit("lineEdit_flat_depth")->setText(QStringLiteral("1.500"));
        edit("lineEdit_safeZ")->setText(QStringLiteral("12.000"));
        edit("lineEdit_startZ")->setText(QStringLiteral("6.000"));
        edit("lineEdit_startX")->setText(QStringLiteral("3.000"));
        edit("lineEdit_startY")->setText(QStringLiteral("-4.000"));
        edit("lineEdit_step_down")->setText(QStringLiteral("0.300"));
        edit("lineEdit_feedrate")->setText(QStringLiteral("1500"));
        edit("lineEdit_plunge_feedrate")->setText(QStringLiteral("300"));
        edit("lineEdit_spindle_speed")->setText(QStringLiteral("18000"));
        edit("lineEdit_tool_number")->setText(QStringLiteral("7"));
        w<QRadioButton>(c.parallel ? "radioButton_parallel" : "radioButton_offset")->click();
        // Each strategy has its own direction box; only the one belonging to the chosen strategy
        // is set.
        w<QComboBox>(c.parallel ? "comboBox_parallel" : "comboBox_offset")->setCurrentIndex(c.direction);
        edit("lineEdit_angle")->setText(QStringLiteral("30"));
        edit("lineEdit_offest")->setText(QStringLiteral("0.25"));
        w<QRadioButton>(c.climb ? "radioButton_climb" : "radioButton_conventional")->click();
        w<QComboBox>("comboBox_order")->setCurrentIndex(c.order);
        w<QCheckBox>("checkBox_ramping_clearn")->setChecked(c.ramping);
        w<QRadioButton>(c.fixed ? "radioButton_fixed_clearn" : "radioButton_auto_clearn")->click();
        edit("lineEdit_ramping_distance_clearn")->setText(QStringLiteral("4.000"));
        if (c.fixed)
            edit("lineEdit_fixed_clearn")->setText(QStringLiteral("15.000"));
        edit("lineEdit_ramping_z_clearn")->setText(QStringLiteral("2.000"));
        // The digit is typed because a clearance tool's values follow typing, not setText. The
        // resulting number is not fixed here; it is captured below and must come back the same.
        QTest::keyClicks(edit("lineEdit_feedrate_clearn"), QStringLiteral("9"));
        calculate();
        // Captured after Calculate and before the reload, so this is the form as the record was
        // written from it.
        QMap<QString, QString> shown;
        for (const char *name : fields)
            shown.insert(QLatin1String(name), edit(name)->text());
        // An automatic ramp angle shows no fixed angle once loaded.
        if (!c.fixed)
            shown[QStringLiteral("lineEdit_fixed_clearn")].clear();

        // The reloaded project owns the record found in it, so it has to outlive both the raw
        // pointer and the second dialog. Being declared earlier in the loop body, it is destroyed
        // after them.
        std::unique_ptr<ProjectData> saved = savedAndReloaded();
        auto *stored = dynamic_cast<VCarvePath *>(findIn(*saved, record->getId()));
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(stored->getType(), PathType::kVCarve);
        EXPECT_EQ(stored->getPocketStrategy(), c.parallel ? 1 : 0);
        // Both direction boxes share one stored number range. Parallel stores its index as it is,
        // while offset stores 2 for index 0 and 3 for index 1.
        EXPECT_EQ(stored->getDirection(), c.parallel ? c.direction : (c.direction == 1 ? 3 : 2));
        EXPECT_EQ(stored->getPathOrder(), c.order);
        EXPECT_EQ(stored->getPathDirection(), c.climb ? 1 : 0);
        // Widgets are looked up directly on this dialog because the fixture's helpers search only
        // the first one, which still shows the entered values.
        VCarvePathWgt reopened{*ProjectManager::instance()};
        reopened.setPathInfo(stored);
        for (const char *name : fields)
            EXPECT_EQ(reopened.findChild<QLineEdit *>(QLatin1String(name))->text(),
                      shown.value(QLatin1String(name)))
                << name;
        EXPECT_EQ(reopened.findChild<QRadioButton *>("radioButton_parallel")->isChecked(), c.parallel);
        EXPECT_EQ(reopened.findChild<QRadioButton *>("radioButton_climb")->isChecked(), c.climb);
        EXPECT_EQ(reopened.findChild<QCheckBox *>("checkBox_flat_depth")->isChecked(), c.flat);
        EXPECT_EQ(reopened.findChild<QCheckBox *>("checkBox_ramping_clearn")->isChecked(), c.ramping);
        EXPECT_EQ(reopened.findChild<QRadioButton *>("radioButton_auto_clearn")->isChecked(), !c.fixed);
        EXPECT_EQ(reopened.findChild<QComboBox *>("comboBox_order")->currentIndex(), c.order);
        EXPECT_EQ(reopened.findChild<QCheckBox *>("checkBox_use_clearance_tools")->isChecked(), true);
        EXPECT_EQ(reopened.clearanceTools().size(), 1);
    }
}

// A refused choice must leave everything as it was: one warning appears, and both the stored tool
// and its label still show the V-bit from the record.
TEST_F(VCarveDialog, AnEngravingToolIsNoCarvingTool)
{
    dialog->setPathInfo(addVCarve(QStringLiteral("[T1]x"), {vbit(90.0, 6.35)}));
    SectionModals::chooseTool() = [](QWidget *, const Tool *, Tool &chosen) {
        chosen = makeTool("e", "Engraver", 3, 9);
        return true;
    };
    w<QPushButton>("pushButton")->click();
    EXPECT_EQ(warnings, QStringList{QStringLiteral("The selected tool type is incorrect, please select again.")});
    EXPECT_EQ(dialog->mainTool().getId(), QStringLiteral("v1"));
    EXPECT_EQ(w<QLabel>("label_tool")->text(), QStringLiteral("V 90"));
}

TEST_F(VCarveDialog, FoldedSectionsShowTheirSummaries)
{
    auto *strategy = w<QPushButton>("pushButton_fold_direction");
    auto *summary = w<QLabel>("label_tip_strategy");
    // Without a defaults file the constructor leaves every section folded.
    EXPECT_FALSE(strategy->isFlat());
    // The dialog is never shown, so isVisible would be false for every widget. isHidden reports
    // the explicit hiding that folding controls. A flat button stands for an open section, whose
    // summary is hidden.
    EXPECT_FALSE(summary->isHidden());
    dialog->setPathInfo(addVCarve(QStringLiteral("[T1]x"), {vbit(90.0, 6.35)}));
    // A load toggles every section: the folded ones open.
    EXPECT_TRUE(strategy->isFlat());
    EXPECT_TRUE(summary->isHidden());
    w<QRadioButton>("radioButton_offset")->click();
    // The summary is read after folding. Starting open, the first click folds with offset chosen,
    // the second opens, and the third folds again with parallel chosen; only then does the summary
    // carry an angle.
    strategy->click();
    EXPECT_FALSE(summary->text().contains(QStringLiteral(" | Angle:"))) << summary->text().toStdString();
    strategy->click();
    w<QRadioButton>("radioButton_parallel")->click();
    strategy->click();
    EXPECT_TRUE(summary->text().contains(QStringLiteral(" | Angle:"))) << summary->text().toStdString();

    w<QCheckBox>("checkBox_flat_depth")->setChecked(false);
    edit("lineEdit_start_depth")->setText(QStringLiteral("0.5"));
    w<QPushButton>("pushButton_fold_depth")->click();
    // With the flat depth off the summary consists of the start depth alone, in the text as
    // entered.
    EXPECT_EQ(w<QLabel>("label_tip_depth")->text(), QStringLiteral("Start Depth:0.5"));

    // "Set As Default" stays hidden whatever the ramping.
    for (const bool ramping : {true, false}) {
        w<QCheckBox>("checkBox_ramping_clearn")->setChecked(ramping);
        EXPECT_TRUE(w<QCheckBox>("checkBox_global_clearn")->isHidden());
        EXPECT_EQ(edit("lineEdit_ramping_z_clearn")->isHidden(), !ramping);
    }
}

// Feedrates take five digits but not six and no leading zero, depths take three decimals but not
// four, and tool numbers may not start with zero, not even as a lone "0" for the clearance tool.
TEST_F(VCarveDialog, FieldsRefuseWhatTheirValidatorsDoNot)
{
    const struct
    {
        const char *field, *text;
        bool acceptable;
    } cases[] = {
        {"lineEdit_feedrate", "12000", true},    {"lineEdit_feedrate", "0500", false},
        {"lineEdit_feedrate", "120000", false},  {"lineEdit_start_depth", "1.125", true},
        {"lineEdit_start_depth", "1.1255", false}, {"lineEdit_tool_number", "12", true},
        {"lineEdit_tool_number", "01", false},   {"lineEdit_tool_number_clearn", "0", false},
    };
    for (const auto &c : cases) {
        QLineEdit *e = edit(c.field);
        QString text = QLatin1String(c.text);
        int pos = 0;
        // The validator is asked directly because setText does not apply it. Intermediate counts
        // as acceptable, since typing is blocked only by Invalid.
        const QValidator::State state = e->validator()->validate(text, pos);
        EXPECT_EQ(state != QValidator::Invalid, c.acceptable) << c.field << " " << c.text;
    }
}

// No record is loaded, so the first Calculate has to create one around the chosen V-bit, give it
// an id and put it into the design. The object announced by the signal must be the very one in the
// path list.
TEST_F(VCarveDialog, CalculateWithoutARecordAddsOneToTheDesign)
{
    Tool chosen = vbit(90.0, 6.35);
    SectionModals::chooseTool() = [chosen](QWidget *, const Tool *, Tool &out) {
        out = chosen;
        return true;
    };
    w<QPushButton>("pushButton")->click();
    calculate();
    ASSERT_EQ(item()->getPathList().size(), 1);
    auto *made = dynamic_cast<VCarvePath *>(item()->getPathList().first());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(applied, QList<Paths *>{made});
    EXPECT_FALSE(made->getId().empty());
    // A second Calculate writes the same record again.
    calculate();
    EXPECT_EQ(item()->getPathList().size(), 1);
    // The defaults file is what a dialog built next starts from.
    VCarvePathWgt next{*ProjectManager::instance()};
    EXPECT_EQ(next.mainTool().getId(), QStringLiteral("v1"));
    EXPECT_EQ(next.findChild<QLabel *>("label_data_diameter")->text(), QStringLiteral("6.350"));
}

} // namespace
} // namespace opstest
