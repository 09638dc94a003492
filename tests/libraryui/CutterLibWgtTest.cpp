/*
 * Runs the tool library window against a seeded test database and checks both what it shows and
 * what it leaves in the tables. The fixture writes official and custom groups, tools and cutting
 * data, sets material and chucks on the shared project, and then builds the dialog. Message boxes,
 * file choices, text input, menus and the tool editor are reached through callbacks that the tests
 * supply. A test picks a group or tool, fires a button or action, and compares the tree, the tool
 * table and SQL results. Official entries start with t or g (and 'late') and can't be edited;
 * custom ones start with u or c.
 */
#include "LibraryTestDb.h"
#include "ToolPictureCheck.h"

#include <libraryui/CutterLibWgt.h>

#include <project/LibraryLists.h>
#include <project/ProjectManager.h>

#include <support/Gui.h>

#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTreeWidget>

namespace fenrik::test {
namespace {

class CutterLibWgtTest : public LibraryDbTest
{
protected:
    void SetUp() override
    {
        createSchema();
        // A failed ASSERT in SetUp makes gtest skip the test body, so no test runs on a
        // half-filled database.
        ASSERT_TRUE(exec("INSERT INTO t_MaterialList (materialID, materialSubcategoryName) "
                         "VALUES ('wood', 'Wood'), ('alu', 'Alu')"));
        // 'late' names a parent whose row comes after it.
        ASSERT_TRUE(exec("INSERT INTO t_FenrikCutterGroup (cutterGroupid, name, parentId) VALUES "
                         "('late', 'Late child', 'g2'), ('g1', 'Flat', ''), ('g2', 'Ball', 'g1')"));
        // The tools sit at three depths: t1 in g1, t2 in g2 below it, t3 in 'late' below that.
        // Listing all three from the root therefore needs a walk through every level.
        ASSERT_TRUE(exec(
            "INSERT INTO t_FenrikCutterList (cutterId, groupId, cutterName, cutterNumber, "
            "cutterCategoryId, cutterDiameter, cutterMaxDiameter, pitch) VALUES "
            "('t1', 'g1', 'Flat 3', 1, 1, 3.175, 3, 0), ('t2', 'g2', 'Ball 6', 2, 0, 6, 6, 0), "
            "('t3', 'late', 'Thread M6', 3, 6, 6, 6, 1)"));
        // Both rows belong to t1 and differ in every number, so a test can tell from the value
        // which row was used: a feed rate of 1000 means wood, 300 means alu. The other two
        // official tools have no cutting data at all.
        ASSERT_TRUE(exec("INSERT INTO t_FenrikCutterProperties (propertiesId, materialId, "
                         "cutterID, feedRate, spindleSpeed, stepOver, stepOverPercent) VALUES "
                         "('p1', 'wood', 't1', 1000, 18000, 1.2, 40), "
                         "('p2', 'alu', 't1', 300, 12000, 0.3, 10)"));
        ASSERT_TRUE(exec("INSERT INTO t_CustomerCutterGroup (cutterGroupid, name, parentId) "
                         "VALUES ('c1', 'Mine', '')"));
        // The first custom tool has an empty group id and so belongs directly to the custom root;
        // the second lies in group c1.
        ASSERT_TRUE(exec("INSERT INTO t_CustomCutterList (cutterId, groupId, cutterName, "
                         "cutterDiameter) VALUES ('u1', '', 'Loose', 4), ('u2', 'c1', 'Mine 4', 4)"));
        // The shared project decides which cutting data a lookup applies and which chucks a tool
        // has to fit, so both are fixed here for all tests.
        ProjectManager::instance()->projectData().stStockInfo.materialobj.materialId =
            QStringLiteral("wood");
        ProjectManager::instance()->projectData().lstClamDiameter = {3.175};
        dialog = std::make_unique<CutterLibWgt>();
        dialog->setProject(ProjectManager::instance());
        // Prompts and warnings go into separate lists, so a test can tell a hint to the user from
        // a failure report.
        dialog->setPromptForTest([this](QWidget *, const QString &, const QString &text) {
            prompts.append(text);
        });
        dialog->setWarningForTest([this](QWidget *, const QString &, const QString &text) {
            warnings.append(text);
        });
        // Confirmations are answered with yes unless a test sets its own answer.
        dialog->setConfirmForTest([](const QString &, const QString &) { return true; });
    }

    void TearDown() override
    {
        // The dialog has to be gone before the connection is removed, since Qt requires that
        // nothing uses a connection any more when removeDatabase() is called.
        dialog.reset();
        QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
        // The project manager outlives the test, so its material and chucks are cleared for
        // whatever runs next.
        ProjectManager::instance()->projectData().stStockInfo.materialobj.materialId.clear();
        ProjectManager::instance()->projectData().lstClamDiameter.clear();
        LibraryDbTest::TearDown();
    }

    template <typename T> T *child(const char *name)
    {
        return dialog->findChild<T *>(QString::fromLatin1(name));
    }

    // Finds a group by the id kept in column 1, at any depth. Gives nullptr for an id that is not
    // in the tree, which tests use to prove that a group is gone.
    QTreeWidgetItem *groupItem(const QString &id)
    {
        auto *tree = child<QTreeWidget>("treeWidget");
        // The wildcard on column 0 together with the recursive flag collects the items of all
        // levels; the loop then compares ids, since names need not be unique.
        const auto found = tree->findItems(QStringLiteral("*"), Qt::MatchWildcard | Qt::MatchRecursive, 0);
        for (QTreeWidgetItem *item : found)
            if (item->text(1) == id)
                return item;
        return nullptr;
    }

    // Names in the order of the table rows, so comparing the result checks sorting as well as
    // content.
    QStringList toolNames()
    {
        QStringList names;
        auto *table = child<QTableWidget>("tableWidget_tool");
        for (int row = 0; row < table->rowCount(); ++row)
            names.append(table->item(row, 0)->text());
        return names;
    }

    std::unique_ptr<CutterLibWgt> dialog;
    QStringList prompts;
    QStringList warnings;
};

TEST_F(CutterLibWgtTest, TreeShowsGroupWhoseParentRowComesLater)
{
    auto *tree = child<QTreeWidget>("treeWidget");
    // The two roots are the official library at index 0 and the custom one at index 1. The other
    // tests address them by these positions.
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    QTreeWidgetItem *late = groupItem(QStringLiteral("late"));
    ASSERT_NE(late, nullptr);
    // The child's row comes before its parent's in the table, so a tree built in one pass over the
    // rows would have no item to hang it on.
    EXPECT_EQ(late->parent()->text(1), QStringLiteral("g2"));
    // The official root is current and lists every official tool, subgroups included.
    EXPECT_EQ(toolNames(), (QStringList{"Flat 3", "Ball 6", "Thread M6"}));
}

TEST_F(CutterLibWgtTest, ButtonRulesFollowTheLibrary)
{
    auto *tree = child<QTreeWidget>("treeWidget");
    auto *table = child<QTableWidget>("tableWidget_tool");
    // An official group can be copied from but not changed: Add and Edit stay disabled, Copy is
    // enabled once a tool is selected.
    tree->setCurrentItem(groupItem(QStringLiteral("g1")));
    EXPECT_FALSE(child<QPushButton>("btnBrdrAddTool")->isEnabled());
    table->selectRow(0);
    EXPECT_TRUE(child<QPushButton>("btnBrdrCopyTool")->isEnabled());
    EXPECT_FALSE(child<QPushButton>("btnBrdrEditTool")->isEnabled());
    // Fills the dialog's copy buffer, which is what enables Paste after the move to the custom
    // root below.
    child<QPushButton>("btnBrdrCopyTool")->click();

    tree->setCurrentItem(tree->topLevelItem(1));
    // The custom root lists its own loose tool and also the one inside group c1.
    EXPECT_EQ(toolNames(), (QStringList{"Loose", "Mine 4"}));
    EXPECT_TRUE(child<QPushButton>("btnBrdrAddTool")->isEnabled());
    EXPECT_TRUE(child<QPushButton>("btnBrdrPasteTool")->isEnabled());
    table->selectRow(1);
    EXPECT_TRUE(child<QPushButton>("btnBrdrDeleteTool")->isEnabled());
}

TEST_F(CutterLibWgtTest, DataSheetRowsFollowToolType)
{
    auto *info = child<QTableWidget>("tableWidget_tool_infomation");
    Tool thread;
    thread.setToolType(6);
    dialog->showToolInfo(thread);
    // The number of rows depends on the type: a thread tool fills 11, a ball tool 7.
    EXPECT_EQ(info->rowCount(), 11);
    Tool ball;
    ball.setToolType(0);
    dialog->showToolInfo(ball);
    EXPECT_EQ(info->rowCount(), 7);
    // Types run from 0 to 7, so 8 is the first number past them and gets the fallback name.
    EXPECT_EQ(CutterLibWgt::toolTypeName(QStringLiteral("8")), QStringLiteral("none"));
    EXPECT_EQ(CutterLibWgt::toolTypeName(QStringLiteral("1")), QStringLiteral("Flat End"));
}

TEST_F(CutterLibWgtTest, ToolInfoShowsThePictureOfEveryType)
{
    auto *picture = child<QLabel>("label_tool");
    // Sized and shown before the comparison, so the picture label has its laid-out size when it is
    // examined.
    dialog->resize(1116, 627);
    dialog->show();
    expectEachTypeShowsItsOwnPicture(picture, [&](Tool &tool) { dialog->showToolInfo(tool); });
}

TEST_F(CutterLibWgtTest, TopLevelGroupActionsHaveIcons)
{
    for (const char *name : {"action_new_tools_top", "action_import_tools_top"}) {
        SCOPED_TRACE(name);
        auto *action = child<QAction>(name);
        ASSERT_NE(action, nullptr);
        // An icon whose image file cannot be loaded gives a null pixmap, so this checks the
        // resource and not just that some icon was set.
        EXPECT_FALSE(action->icon().pixmap(16, 16).isNull());
    }
}

TEST_F(CutterLibWgtTest, ChooserPreselectsAndHandsBackChosenCuttingData)
{
    dialog->setChooseButtonVisible(true);
    // One call restores a whole earlier choice: the group in the tree, the tool in its table and
    // the row of cutting data. Here p2 is the second of t1's two rows, hence row 1.
    dialog->selectTool(QStringLiteral("t1"), QStringLiteral("p2"));
    auto *tree = child<QTreeWidget>("treeWidget");
    EXPECT_EQ(tree->currentItem()->text(1), QStringLiteral("g1"));
    auto *materials = child<QTableWidget>("tableWidget_material");
    ASSERT_EQ(materials->rowCount(), 2);
    EXPECT_EQ(materials->currentRow(), 1);

    QSignalSpy accepted(dialog.get(), &QDialog::accepted);
    child<QPushButton>("btnTxtMainChoose")->click();
    EXPECT_EQ(accepted.count(), 1);
    ASSERT_TRUE(dialog->isToolChosen());
    const Tool chosen = dialog->chosenTool();
    EXPECT_EQ(chosen.getId(), QStringLiteral("t1"));
    EXPECT_EQ(chosen.getMaterialPropertyId(), QStringLiteral("p2"));
    // The chosen tool carries the values of the selected row, 300 and 0.3 from p2, even though the
    // project's material is wood with 1000 and 1.2.
    EXPECT_EQ(chosen.getFeedrate(), 300);
    EXPECT_DOUBLE_EQ(chosen.getStepOverMM(), 0.3);
    // Shank 3.175 fits the project's clamp and the tool has wood data.
    ASSERT_EQ(dialog->matchingTools().size(), 1);
    EXPECT_EQ(dialog->matchingTools()[0].getId(), QStringLiteral("t1"));

    // Cancel also withdraws a choice accepted earlier, so a caller that asks isToolChosen() does
    // not see the old one.
    child<QPushButton>("pushButton_cancel")->click();
    EXPECT_FALSE(dialog->isToolChosen());
}

TEST_F(CutterLibWgtTest, SelectWithoutCuttingDataPromptsAndStaysOpen)
{
    dialog->setChooseButtonVisible(true);
    // This tool has no row of cutting data, so there is nothing the user could select and the
    // prompt has to say that.
    dialog->selectTool(QStringLiteral("t2"), QString());
    QSignalSpy finished(dialog.get(), &QDialog::finished);
    child<QPushButton>("btnTxtMainChoose")->click();
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(finished.count(), 0);
    EXPECT_FALSE(dialog->isToolChosen());
    // The prompt says which row is missing, not only that one is.
    EXPECT_TRUE(prompts[0].startsWith("Please select the tool and tool attributes\n"));
    EXPECT_TRUE(prompts[0].contains("has no cutting data for any material")) << prompts[0].toStdString();

    // A tool with cutting data but no row chosen in the table.
    dialog->selectTool(QStringLiteral("t1"), QString());
    // clearSelection() leaves the current row in place, so the dialog has to go by the selection.
    // Going by the current row would let the choice through here.
    child<QTableWidget>("tableWidget_material")->clearSelection();
    child<QPushButton>("btnTxtMainChoose")->click();
    ASSERT_EQ(prompts.size(), 2);
    EXPECT_TRUE(prompts[1].contains("Select a material row")) << prompts[1].toStdString();

    // With no tool selected, the prompt asks for the tool and not for a material row.
    child<QTableWidget>("tableWidget_tool")->clearSelection();
    child<QPushButton>("btnTxtMainChoose")->click();
    ASSERT_EQ(prompts.size(), 3);
    EXPECT_TRUE(prompts[2].contains("Select a tool in the tool list.")) << prompts[2].toStdString();
    EXPECT_EQ(finished.count(), 0);
}

TEST_F(CutterLibWgtTest, SelectToolFallsBackToOfficialRoot)
{
    auto *tree = child<QTreeWidget>("treeWidget");
    // The empty group id puts this tool directly under the custom root, so that root becomes
    // current and the tool is its first row.
    dialog->selectTool(QStringLiteral("u1"), QString());
    EXPECT_EQ(tree->currentItem(), tree->topLevelItem(1));
    EXPECT_EQ(child<QTableWidget>("tableWidget_tool")->currentRow(), 0);
    // An id found in neither library gives no error; the tree returns to the official root.
    dialog->selectTool(QStringLiteral("nowhere"), QString());
    EXPECT_EQ(tree->currentItem(), tree->topLevelItem(0));
}

// A project manager of its own instead of the process-wide one.
class OwnProjectManager : public ProjectManager
{
public:
    // A public constructor lets a test hold a second manager next to the shared instance.
    OwnProjectManager() = default;
};

// A dialog on a project of its own takes that project's material and chucks, not the
// shared project's.
TEST_F(CutterLibWgtTest, LookupsAndTheChooserFollowTheDialogsProject)
{
    OwnProjectManager own;
    own.projectData().stStockInfo.materialobj.materialId = QStringLiteral("alu");
    own.projectData().lstClamDiameter = {3.175};
    // The shared project is made to disagree on purpose: its 6.0 chuck does not fit t1 and its
    // material is wood. Following it would give a feed rate of 1000 and no matching tool.
    ProjectManager::instance()->projectData().lstClamDiameter = {6.0};
    dialog->setProject(&own);

    Tool tool;
    ASSERT_TRUE(dialog->loadToolById(QStringLiteral("t1"), tool));
    // 300 is the alu row, the material of the dialog's own project.
    EXPECT_EQ(tool.getFeedrate(), 300);
    EXPECT_EQ(tool.getMaterialPropertyId(), QStringLiteral("p2"));

    dialog->setChooseButtonVisible(true);
    dialog->selectTool(QStringLiteral("t1"), QStringLiteral("p1"));
    child<QPushButton>("btnTxtMainChoose")->click();
    ASSERT_TRUE(dialog->isToolChosen());
    ASSERT_EQ(dialog->matchingTools().size(), 1);
    EXPECT_EQ(dialog->matchingTools()[0].getId(), QStringLiteral("t1"));
    // The local manager ends with this test while the dialog lives on until TearDown, so the
    // dialog has to drop its pointer first.
    dialog->setProject(nullptr);
}

TEST_F(CutterLibWgtTest, LookupsCarryTheProjectMaterialValues)
{
    Tool tool;
    ASSERT_TRUE(dialog->loadToolById(QStringLiteral("t1"), tool));
    EXPECT_EQ(tool.getFeedrate(), 1000);
    EXPECT_EQ(tool.getMaterialPropertyId(), QStringLiteral("p1"));
    // The material passed in does not decide the values that come back: the result has the wood
    // feed rate 1000 of the project and not the 300 stored for alu.
    const QList<Tool> byChuck = dialog->toolsForChucks({3.175}, QStringLiteral("alu"));
    ASSERT_EQ(byChuck.size(), 1);
    EXPECT_EQ(byChuck[0].getFeedrate(), 1000);

    Tool mine;
    mine.setFeedrate(5);
    // A failed lookup returns false and leaves the caller's tool as it was, so the 5 set above
    // survives.
    EXPECT_FALSE(dialog->loadToolById(QStringLiteral("none"), mine));
    EXPECT_EQ(mine.getFeedrate(), 5);
}

TEST_F(CutterLibWgtTest, RemovedMaterialLeavesTheCuttingDataTable)
{
    // The shared list now knows wood only. The alu row of t1 still exists in the database but
    // names a material that is gone, so it must not be shown.
    LibraryLists::instance().materials.clear();
    MaterialObject wood;
    wood.materialId = QStringLiteral("wood");
    wood.materialSubcategoryName = QStringLiteral("Hardwood");
    LibraryLists::instance().materials.append(wood);
    dialog->selectTool(QStringLiteral("t1"), QString());
    // Names come from the shared list, so the row reads "Hardwood" although the database table
    // says "Wood".
    dialog->refreshMaterialNames();
    auto *materials = child<QTableWidget>("tableWidget_material");
    ASSERT_EQ(materials->rowCount(), 1);
    EXPECT_EQ(materials->item(0, 0)->text(), QStringLiteral("Hardwood"));
    Tool fromList;
    ASSERT_TRUE(dialog->loadToolById(QStringLiteral("t1"), fromList));
    // Lookups leave out the row of the missing material too, so a tool handed to a caller agrees
    // with the table on screen.
    EXPECT_EQ(fromList.getMaterialParams().size(), 1);
    // This fixture's TearDown does not clear the shared list, so the test does it here.
    LibraryLists::instance().materials.clear();
}

TEST_F(CutterLibWgtTest, PasteStoresACopyWithItsCuttingDataAndStamps)
{
    auto *tree = child<QTreeWidget>("treeWidget");
    dialog->selectTool(QStringLiteral("t1"), QString());
    child<QPushButton>("btnBrdrCopyTool")->click();
    tree->setCurrentItem(groupItem(QStringLiteral("c1")));
    child<QPushButton>("btnBrdrPasteTool")->click();
    // A copy can be pasted once; after that the button is disabled until something is copied
    // again.
    EXPECT_FALSE(child<QPushButton>("btnBrdrPasteTool")->isEnabled());

    EXPECT_EQ(toolNames(), (QStringList{"Mine 4", "Flat 3"}));
    const QStringList ids = column("SELECT cutterId FROM t_CustomCutterList WHERE cutterName = 'Flat 3'");
    ASSERT_EQ(ids.size(), 1);
    // The copy needs an id of its own, as it is stored next to the original and its cutting data
    // refers to it by that id.
    EXPECT_NE(ids[0], QStringLiteral("t1"));
    // Both the wood and the alu row were copied and now point at the new tool.
    EXPECT_EQ(column(QStringLiteral("SELECT count(*) FROM t_CustomerCutterProperties WHERE cutterID = '%1'")
                         .arg(ids[0])),
              QStringList{"2"});
    // A paste also stamps the customer library's time of last change; just the length is compared,
    // because the value depends on when the test runs.
    EXPECT_EQ(column("SELECT length(customerLastUpdate) FROM t_SystemParameters"), QStringList{"20"});
    Tool pasted;
    ASSERT_TRUE(dialog->loadToolById(ids[0], pasted)); // from the custom list
    EXPECT_EQ(pasted.getMaterialParams().size(), 2);
}

TEST_F(CutterLibWgtTest, DeleteQueuesTheToolAndTakesItsCuttingData)
{
    // Gives the tool a row of cutting data, so the test can see that it goes along with the tool.
    ASSERT_TRUE(exec("INSERT INTO t_CustomerCutterProperties (propertiesId, materialId, cutterID) "
                     "VALUES ('q1', 'wood', 'u2')"));
    dialog->setConfirmForTest([](const QString &, const QString &) { return true; });
    dialog->selectTool(QStringLiteral("u2"), QString());
    child<QPushButton>("btnBrdrDeleteTool")->click();
    EXPECT_TRUE(toolNames().isEmpty());
    EXPECT_EQ(column("SELECT count(*) FROM t_CustomerCutterProperties"), QStringList{"0"});
    // Joins the three columns into one string so a queue entry can be compared as a whole. There
    // is a single entry, for the tool: its cutting data is deleted without being queued
    // separately.
    EXPECT_EQ(column("SELECT tableName || '/' || pkColumn || '/' || pkValue FROM t_DeletionQueue"),
              QStringList{"t_CustomCutterList/cutterId/u2"});
    Tool gone;
    EXPECT_FALSE(dialog->loadToolById(QStringLiteral("u2"), gone));
}

TEST_F(CutterLibWgtTest, FailedDeleteLeavesTheScreenAlone)
{
    dialog->setConfirmForTest([](const QString &, const QString &) { return true; });
    dialog->selectTool(QStringLiteral("u2"), QString());
    // Removes the row behind the dialog's back, so the delete finds nothing to remove and counts
    // as failed. The table on screen must then stay as it was.
    ASSERT_TRUE(exec("DELETE FROM t_CustomCutterList WHERE cutterId = 'u2'"));
    QSignalSpy changed(dialog.get(), &CutterLibWgt::sigDataBaseChanged);
    child<QPushButton>("btnBrdrDeleteTool")->click();
    EXPECT_EQ(toolNames(), QStringList{"Mine 4"});
    // A failed delete must not leave an entry in the queue for a row it did not remove.
    EXPECT_EQ(column("SELECT count(*) FROM t_DeletionQueue"), QStringList{"0"});
    // Closing is when a changed library is reported, so the window has to be closed before the
    // count of 0 means anything.
    child<QPushButton>("pushButton_cancel")->click();
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(CutterLibWgtTest, DeclinedDeleteChangesNothing)
{
    // Answers no in place of the fixture's yes; both custom tools must still be in the table
    // afterwards.
    dialog->setConfirmForTest([](const QString &, const QString &) { return false; });
    dialog->selectTool(QStringLiteral("u2"), QString());
    child<QPushButton>("btnBrdrDeleteTool")->click();
    EXPECT_EQ(column("SELECT count(*) FROM t_CustomCutterList"), QStringList{"2"});
}

TEST_F(CutterLibWgtTest, CloseAndEscReportAChangedLibraryOnce)
{
    QSignalSpy changed(dialog.get(), &CutterLibWgt::sigDataBaseChanged);
    dialog->show();
    // Nothing was changed yet, so closing reports nothing.
    dialog->close();
    EXPECT_EQ(changed.count(), 0);

    dialog->show();
    dialog->selectTool(QStringLiteral("u2"), QString());
    // Writes to the custom tables, which gives the next close something to report.
    child<QPushButton>("btnBrdrDuplicateTool")->click();
    child<QPushButton>("pushButton_cancel")->click(); // the Esc shortcut's button
    EXPECT_EQ(changed.count(), 1);
    dialog->show();
    // The earlier report used up the change: closing again without a new one leaves the count at
    // 1.
    dialog->close();
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(CutterLibWgtTest, NewGroupIsStoredListedAndShown)
{
    auto *tree = child<QTreeWidget>("treeWidget");
    // The new group goes below the current one, so c1 is made current and the query looks for its
    // children.
    tree->setCurrentItem(groupItem(QStringLiteral("c1")));
    dialog->findChild<QAction *>(QStringLiteral("action_new_tools"))->trigger();
    const QStringList ids = column("SELECT cutterGroupid FROM t_CustomerCutterGroup WHERE parentId = 'c1'");
    ASSERT_EQ(ids.size(), 1);
    // The id is generated while the test runs, so its length is compared and not its text.
    EXPECT_EQ(ids[0].size(), 38);
    ASSERT_NE(groupItem(ids[0]), nullptr);
    EXPECT_EQ(tree->currentItem(), groupItem(ids[0]));
    bool listed = false;
    // The dialog also keeps the groups in memory for its callers, and that list has to match the
    // database and the tree after the insert.
    for (const ToolGroup &group : dialog->customGroups())
        listed = listed || group.getId() == ids[0];
    EXPECT_TRUE(listed);
}

TEST_F(CutterLibWgtTest, DeletingAGroupTakesItsSubgroupsFromFileListsAndLookups)
{
    // Builds a chain three groups deep with a tool at the bottom, so deleting c1 has to reach
    // further than its direct children.
    ASSERT_TRUE(exec("INSERT INTO t_CustomerCutterGroup (cutterGroupid, name, parentId) VALUES "
                     "('c2', 'Child', 'c1'), ('c3', 'Grandchild', 'c2')"));
    ASSERT_TRUE(exec("INSERT INTO t_CustomCutterList (cutterId, groupId, cutterName) VALUES "
                     "('deep', 'c3', 'Deep')"));
    // The dialog read its groups when it was built, before these rows were written, so it has to
    // read them again.
    dialog->reloadGroups();
    Tool tool;
    ASSERT_TRUE(dialog->loadToolById(QStringLiteral("deep"), tool));
    child<QTreeWidget>("treeWidget")->setCurrentItem(groupItem(QStringLiteral("c1")));
    dialog->findChild<QAction *>(QStringLiteral("action_delete_tools"))->trigger();
    EXPECT_EQ(column("SELECT count(*) FROM t_CustomerCutterGroup"), QStringList{"0"});
    // Ordered by rowid, the queue shows the sequence of deletion, from the parent down to its
    // subgroups.
    EXPECT_EQ(column("SELECT pkValue FROM t_DeletionQueue ORDER BY rowid"),
              (QStringList{"c1", "c2", "c3"}));
    EXPECT_EQ(groupItem(QStringLiteral("c3")), nullptr);
    // The lookup succeeded before the delete, so the failure here comes from the missing group
    // chain and not from a wrong id.
    EXPECT_FALSE(dialog->loadToolById(QStringLiteral("deep"), tool));
    EXPECT_TRUE(dialog->customGroups().isEmpty());
}

TEST_F(CutterLibWgtTest, RenameAndDuplicateGroup)
{
    ASSERT_TRUE(exec("INSERT INTO t_CustomerCutterGroup (cutterGroupid, name, parentId) VALUES "
                     "('c2', 'Child', 'c1')"));
    // The feed rate 321 occurs in no other row, so counting it later counts copies of just this
    // cutting data.
    ASSERT_TRUE(exec("INSERT INTO t_CustomerCutterProperties (propertiesId, materialId, cutterID, "
                     "feedRate) VALUES ('q1', 'wood', 'u2', 321)"));
    dialog->reloadGroups();
    // Appends to the preset text, so the result "Mine renamed" also proves that the input opens
    // with the group's present name.
    dialog->setTextInputForTest([](const QString &, const QString &preset) {
        return preset + QStringLiteral(" renamed");
    });
    child<QTreeWidget>("treeWidget")->setCurrentItem(groupItem(QStringLiteral("c1")));
    dialog->findChild<QAction *>(QStringLiteral("action_rename_tools"))->trigger();
    EXPECT_EQ(column("SELECT name FROM t_CustomerCutterGroup WHERE cutterGroupid = 'c1'"),
              QStringList{"Mine renamed"});
    // The group copied is still c1, now under its new name. Each count of 2 below is the original
    // plus one copy, for the group, its subgroup and the cutting data of its tool.
    dialog->findChild<QAction *>(QStringLiteral("action_copy_tools"))->trigger();
    EXPECT_EQ(column("SELECT count(*) FROM t_CustomerCutterGroup WHERE name = 'Mine renamed'"),
              QStringList{"2"});
    EXPECT_EQ(column("SELECT count(*) FROM t_CustomerCutterGroup WHERE name = 'Child'"),
              QStringList{"2"});
    EXPECT_EQ(column("SELECT count(*) FROM t_CustomerCutterProperties WHERE feedRate = 321"),
              QStringList{"2"});
}

TEST_F(CutterLibWgtTest, ExportThenImportThroughTheDialog)
{
    const QString file = m_appData.root() + QStringLiteral("/mine.tlslibrary");
    // Saving and opening name the same file, so the import reads exactly what the export wrote.
    dialog->setSaveFileForTest([&](const QString &, const QString &) { return file; });
    dialog->setOpenFileForTest([&](const QString &, const QString &) { return file; });
    child<QTreeWidget>("treeWidget")->setCurrentItem(groupItem(QStringLiteral("c1")));
    dialog->findChild<QAction *>(QStringLiteral("action_export_tools"))->trigger();
    ASSERT_TRUE(QFileInfo::exists(file));
    // The custom root is made current so that the import has a group to land in other than the one
    // exported.
    child<QTreeWidget>("treeWidget")->setCurrentItem(child<QTreeWidget>("treeWidget")->topLevelItem(1));
    dialog->findChild<QAction *>(QStringLiteral("action_import_tools"))->trigger();
    // An import adds next to what is there and does not overwrite by name, so group and tool exist
    // twice.
    EXPECT_EQ(column("SELECT count(*) FROM t_CustomerCutterGroup WHERE name = 'Mine'"), QStringList{"2"});
    EXPECT_EQ(column("SELECT count(*) FROM t_CustomCutterList WHERE cutterName = 'Mine 4'"), QStringList{"2"});
    EXPECT_TRUE(warnings.isEmpty());

    QFile cut(file);
    ASSERT_TRUE(cut.open(QIODevice::ReadWrite));
    // Cutting off the last three bytes leaves a file that is intact at the start and incomplete at
    // the end. The import must warn once and store none of it, so the group count stays at 2.
    ASSERT_TRUE(cut.resize(cut.size() - 3));
    cut.close();
    dialog->findChild<QAction *>(QStringLiteral("action_import_tools"))->trigger();
    EXPECT_EQ(warnings.size(), 1);
    EXPECT_EQ(column("SELECT count(*) FROM t_CustomerCutterGroup WHERE name = 'Mine'"), QStringList{"2"});
}

TEST_F(CutterLibWgtTest, AddAndEditStoreTheToolWithItsCuttingData)
{
    child<QTreeWidget>("treeWidget")->setCurrentItem(groupItem(QStringLiteral("c1")));
    // Takes the place of the tool editor: it changes the tool it is given and returns true as if
    // OK had been pressed.
    dialog->setEditToolForTest([](Tool &tool) {
        tool.setToolName(QStringLiteral("Added"));
        CutterProperties entry;
        entry.propertiesId = QStringLiteral("{e}");
        entry.materialId = QStringLiteral("wood");
        entry.feedRate = 42;
        // Same values but marked as disabled. Such an entry is not stored, which is why the table
        // holds {e}:42 alone.
        CutterProperties off = entry;
        off.propertiesId = QStringLiteral("{off}");
        off.disabled = true;
        tool.setMaterialParams({entry, off});
        return true;
    });
    child<QPushButton>("btnBrdrAddTool")->click();
    EXPECT_EQ(column("SELECT cutterName FROM t_CustomCutterList WHERE groupId = 'c1' ORDER BY rowid"),
              (QStringList{"Mine 4", "Added"}));
    EXPECT_EQ(column("SELECT propertiesId || ':' || feedRate FROM t_CustomerCutterProperties"),
              QStringList{"{e}:42"});
    // The added tool is selected right away, so the Edit click below acts on it without a
    // selection in the test.
    EXPECT_EQ(child<QTableWidget>("tableWidget_tool")->currentRow(), 1);

    dialog->setEditToolForTest([](Tool &tool) {
        tool.setToolName(QStringLiteral("Edited"));
        auto params = tool.getMaterialParams();
        // This entry already has a row, so marking it as disabled deletes the row and puts its id
        // in the deletion queue. The entry disabled from the start had no row and left no trace
        // there.
        params[0].disabled = true;
        tool.setMaterialParams(params);
        return true;
    });
    child<QPushButton>("btnBrdrEditTool")->click();
    EXPECT_EQ(column("SELECT count(*) FROM t_CustomCutterList WHERE cutterName = 'Edited'"),
              QStringList{"1"});
    EXPECT_EQ(column("SELECT count(*) FROM t_CustomerCutterProperties"), QStringList{"0"});
    EXPECT_EQ(column("SELECT pkValue FROM t_DeletionQueue"), QStringList{"{e}"});

    // A declined edit changes nothing.
    dialog->setEditToolForTest([](Tool &tool) {
        // The tool is changed before the callback returns false, so the test shows that the return
        // value decides and not whether something was edited.
        tool.setToolName(QStringLiteral("Never"));
        return false;
    });
    child<QPushButton>("btnBrdrEditTool")->click();
    EXPECT_EQ(column("SELECT count(*) FROM t_CustomCutterList WHERE cutterName = 'Never'"),
              QStringList{"0"});
}

TEST_F(CutterLibWgtTest, ContextMenuOnlyForCustomGroups)
{
    auto *tree = child<QTreeWidget>("treeWidget");
    QStringList enabled;
    int shown = 0;
    // Called in place of showing the menu. The counter tells whether a menu was offered at all,
    // the list which of its actions could be used.
    dialog->setMenuForTest([&](QMenu *menu) {
        ++shown;
        enabled.clear();
        for (QAction *action : menu->actions())
            if (!action->isSeparator() && action->isVisible() && action->isEnabled())
                enabled.append(action->text());
        // The top-level New sits in the menu but is never offered.
        const QAction *top = dialog->findChild<QAction *>(QStringLiteral("action_new_tools_top"));
        // The action list holds non-const pointers, so contains() needs the cast; nothing is
        // changed through it.
        EXPECT_TRUE(menu->actions().contains(const_cast<QAction *>(top)));
    });
    dialog->show();
    auto menuAt = [&](QTreeWidgetItem *item) {
        // The position has to lie on the item, as the dialog works out the group from it; that is
        // also why the dialog is shown first.
        emit tree->customContextMenuRequested(tree->visualItemRect(item).center());
    };
    // Official groups and their root get no menu, so the counter is still 0 after both requests.
    menuAt(groupItem(QStringLiteral("g1")));
    menuAt(tree->topLevelItem(0));
    EXPECT_EQ(shown, 0);
    // The custom root is not a stored group, so it offers only what makes sense without one: New,
    // Import and Export.
    menuAt(tree->topLevelItem(1));
    ASSERT_EQ(shown, 1);
    EXPECT_EQ(enabled, (QStringList{"New", "Import", "Export"}));
    menuAt(groupItem(QStringLiteral("c1")));
    // A real custom group has six usable actions, twice as many as the root.
    EXPECT_EQ(enabled.size(), 6);
}

TEST_F(CutterLibWgtTest, TopLevelNewIgnoresTheCurrentGroup)
{
    auto *tree = child<QTreeWidget>("treeWidget");
    // A group is made current on purpose: the ordinary New would put its group below c1, the
    // top-level one must not.
    tree->setCurrentItem(groupItem(QStringLiteral("c1")));
    dialog->findChild<QAction *>(QStringLiteral("action_new_tools_top"))->trigger();
    const QStringList ids =
        column("SELECT cutterGroupid FROM t_CustomerCutterGroup WHERE cutterGroupid <> 'c1'");
    ASSERT_EQ(ids.size(), 1);
    // An empty parent id is how a group directly under the custom root is stored; the tree item's
    // parent is checked below to agree with it.
    EXPECT_EQ(column("SELECT parentId FROM t_CustomerCutterGroup WHERE cutterGroupid = '" + ids[0] +
                     "'"),
              QStringList{QString()});
    ASSERT_NE(groupItem(ids[0]), nullptr);
    EXPECT_EQ(groupItem(ids[0])->parent(), tree->topLevelItem(1));
}

TEST_F(CutterLibWgtTest, TopLevelImportLandsBelowCustomToolsWhateverIsCurrent)
{
    ASSERT_TRUE(exec("INSERT INTO t_CustomerCutterGroup (cutterGroupid, name, parentId) VALUES "
                     "('c2', 'Child', 'c1')"));
    dialog->reloadGroups();
    const QString file = m_appData.root() + QStringLiteral("/child.tlslibrary");
    dialog->setSaveFileForTest([&](const QString &, const QString &) { return file; });
    dialog->setOpenFileForTest([&](const QString &, const QString &) { return file; });
    auto *tree = child<QTreeWidget>("treeWidget");
    // The subgroup c2 is exported alone and stays current during the import, so a result that
    // followed the current group or the old parent would not have an empty parent id.
    tree->setCurrentItem(groupItem(QStringLiteral("c2")));
    dialog->findChild<QAction *>(QStringLiteral("action_export_tools"))->trigger();
    ASSERT_TRUE(QFileInfo::exists(file));
    dialog->findChild<QAction *>(QStringLiteral("action_import_tools_top"))->trigger();
    // By rowid the original comes first and still has c1 as its parent; the imported copy follows
    // with none.
    EXPECT_EQ(column("SELECT parentId FROM t_CustomerCutterGroup WHERE name = 'Child' "
                     "ORDER BY rowid"),
              (QStringList{"c1", QString()}));
}

TEST_F(CutterLibWgtTest, DeleteAllAndExportAllDoNothing)
{
    QSignalSpy changed(dialog.get(), &CutterLibWgt::sigDataBaseChanged);
    // Fails the test if a file is requested. The return type is spelled out because it cannot be
    // deduced from the empty braces.
    dialog->setSaveFileForTest([](const QString &, const QString &) -> QString {
        ADD_FAILURE() << "no file is asked for";
        return {};
    });
    child<QTreeWidget>("treeWidget")->setCurrentItem(groupItem(QStringLiteral("c1")));
    dialog->show();
    dialog->findChild<QAction *>(QStringLiteral("action_delete_all_tools"))->trigger();
    dialog->findChild<QAction *>(QStringLiteral("action_export_all_tools"))->trigger();
    // Closing would report a change if either action had made one.
    dialog->close();
    EXPECT_EQ(column("SELECT count(*) FROM t_CustomerCutterGroup"), QStringList{"1"});
    EXPECT_EQ(column("SELECT count(*) FROM t_CustomCutterList"), QStringList{"2"});
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(CutterLibWgtTest, AllFormHoldsOfficialGroupsOnlyAndStays)
{
    auto *tree = child<QTreeWidget>("treeWidget");
    // Starts on the custom root, where Add is enabled, so that the switch to a read-only state can
    // be seen afterwards.
    tree->setCurrentItem(tree->topLevelItem(1));
    ASSERT_TRUE(child<QPushButton>("btnBrdrAddTool")->isEnabled());
    // Turns the tree into a form with a single root named "All" that holds the official groups.
    // The custom ones disappear from the tree but stay in the database.
    dialog->receiveData(QStringLiteral("ignored"));
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("All"));
    EXPECT_EQ(tree->currentItem(), tree->topLevelItem(0));
    ASSERT_NE(groupItem(QStringLiteral("late")), nullptr);
    // The nesting below the new root is kept, including the group whose parent row comes later.
    EXPECT_EQ(groupItem(QStringLiteral("late"))->parent(), groupItem(QStringLiteral("g2")));
    EXPECT_EQ(groupItem(QStringLiteral("c1")), nullptr);
    EXPECT_EQ(toolNames(), (QStringList{"Flat 3", "Ball 6", "Thread M6"}));
    EXPECT_FALSE(child<QPushButton>("btnBrdrAddTool")->isEnabled());
    EXPECT_TRUE(child<QLabel>("label_tool")->text().isEmpty());

    // Read-only like the official root: no menu, no group written.
    int shown = 0;
    dialog->setMenuForTest([&](QMenu *) { ++shown; });
    dialog->show();
    emit tree->customContextMenuRequested(tree->visualItemRect(tree->topLevelItem(0)).center());
    EXPECT_EQ(shown, 0);
    // Triggered directly, past the missing menu: the action itself has to refuse, so the table
    // still holds c1 alone.
    dialog->findChild<QAction *>(QStringLiteral("action_new_tools_top"))->trigger();
    EXPECT_EQ(column("SELECT count(*) FROM t_CustomerCutterGroup"), QStringList{"1"});

    // A reload keeps the form; a custom tool's preselection ends on the root.
    dialog->reloadGroups();
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    // This tool's group is not in the tree in this form, so the selection has nowhere to go but
    // the root.
    dialog->selectTool(QStringLiteral("u2"), QString());
    EXPECT_EQ(tree->currentItem(), tree->topLevelItem(0));
    savePng(dialog.get(), QStringLiteral("screenshots/tool_library_all.png"));
}

TEST_F(CutterLibWgtTest, Screenshots)
{
    dialog->setChooseButtonVisible(true);
    dialog->resize(1116, 627);
    dialog->selectTool(QStringLiteral("t1"), QStringLiteral("p1"));
    savePng(dialog.get(), QStringLiteral("screenshots/tool_library.png"));
    // The type number picks the file name from kToolTypeShotNames, so types and names must stay in
    // the same order.
    for (int type = 0; type < 8; ++type) {
        Tool tool;
        tool.setToolName(QStringLiteral("Sample"));
        tool.setToolType(type);
        tool.setDiameter(3.175);
        dialog->showToolInfo(tool);
        // Saves the info panel alone, not the whole window.
        savePng(child<QWidget>("widgetToolInfo"),
                QStringLiteral("screenshots/tool_info_%1.png").arg(QLatin1String(kToolTypeShotNames[type])));
    }
}

} // namespace
} // namespace fenrik::test
