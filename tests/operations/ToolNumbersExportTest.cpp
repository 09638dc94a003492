// Tool numbers in the export dialog and the batch assignment dialog: which rows the table shows,
// when two rows clash, how a number change reaches every toolpath of the project (and when the
// user is asked first), automatic and batch numbering, and the check before leaving.
#include "OperationsTestSupport.h"
#include "../project/ProjectTestSupport.h"

#include <operations/ExportPathsWidget.h>
#include <operations/OperationCatalogue.h>
#include <operations/internal/ToolNumberAssignDialog.h>
#include <operations/internal/ToolNumberEditWidget.h>
#include <operations/internal/ToolTableDelegates.h>

#include <project/PathType.h>
#include <project/operation/ToolNumbering.h>

#include <QAction>

#include <QHeaderView>
#include <QKeyEvent>
#include <QToolButton>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

namespace opstest {
namespace {

// Toolpaths with known tools are put into a project, shown in the export dialog and renumbered by
// row edit, automatic or batch numbering, and the tests then compare tools, names, table and tree.
// Modal questions never open: the replaced hooks log each text in asked and answer from values the
// test set beforehand. The usual order is made() for the records, open() to fill the dialog,
// queued answers, then the action. The last tests use the delegate and the assignment dialog
// alone, without a project.
class ToolNumbersExportTest : public ProjectFixture
{
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        // The answer is read when the question comes, not when the hook is set, so a test can
        // change it between steps.
        SectionModals::question() = [this](QWidget *, const QString &, const QString &text) {
            asked << text;
            return answerYes;
        };
        SectionModals::choice() = [this](QWidget *, const QString &, const QString &text,
                                         const QStringList &buttons) {
            asked << text;
            choices << buttons;
            // Answers are button indexes used up from the front, one for each choice dialog. With
            // none left the result is -1, the same as closing the dialog without choosing.
            return choiceAnswers.isEmpty() ? -1 : choiceAnswers.takeFirst();
        };
    }
    // A generated record named "[T..]name" holding copies of the tools.
    Paths *made(const QString &name, const QList<Tool> &tools, int state = 1)
    {
        Paths *record = addRecord(OperationCatalogue::createFromTemplate(
            manager->projectData(), PathType::kDrill2D, {}, 0));
        // Removes whatever tools the template brought, so that the rows and the name prefix depend
        // only on the tools passed in.
        record->clearTools();
        // Each record gets its own Tool objects, so two toolpaths with the same tool share its key
        // but not a pointer, and a renumbering has to visit both.
        for (const Tool &tool : tools)
            record->addTool(new Tool(tool));
        record->setPathState(state);
        record->setPathName(name);
        // Has to come after the tools and the plain name are set, since it builds the prefix from
        // them: tools 1 and 2 on "A" give "[T1,2]A".
        refreshToolNumberLabel(record);
        return record;
    }
    void open(const QList<Paths *> &records)
    {
        // Some tests call this several times on one dialog, so what the previous list left behind
        // is cleared before the new one goes in.
        dialog.clearExportState();
        dialog.setPathsBySurface({{0, records}});
        dialog.rebuildPathTree(true);
    }
    QString cell(int row, int column) { return dialog.toolTable()->item(row, column)->text(); }
    // The user types a number into the row's editor and presses Return.
    void typeNumber(int row, const QString &text)
    {
        ToolNumberEditWidget *editor = dialog.toolEditorAt(row);
        // A failed assert leaves only this helper; the calling test goes on.
        ASSERT_NE(editor, nullptr);
        editor->startEditing();
        editor->lineEdit()->setText(text);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        // Sent straight to the line edit, so the dialog needs neither focus nor a visible window,
        // and the edit has been handled when this returns.
        QCoreApplication::sendEvent(editor->lineEdit(), &press);
    }

    // The arguments are key, name, type and number; the key is what toolKeys() lists.
    const Tool mill = makeTool("m", "End Mill", 1, 1);
    const Tool vbit = makeTool("v", "V-Bit 60", 2, 2);
    const Tool ball = makeTool("b", "Ball 2", 0, 3);
    // Built together with the fixture object, before SetUp() runs, so manager must already point
    // to a project manager by then.
    ExportPathsWidget dialog{*manager};
    QStringList asked;
    QList<QStringList> choices;
    QList<int> choiceAnswers;
};

TEST_F(ToolNumbersExportTest, RowsAreTheToolsOfTheCheckedToolpathsInOrder)
{
    Paths *a = made("A", {mill, vbit});
    Paths *b = made("B", {mill});
    made("Stale", {ball}, 0);
    Paths *bare = made("Bare", {});
    open({a, b, bare});
    // A gives two rows, B one and Bare none. The mill is listed twice because rows stand for a
    // tool within a toolpath, not for a tool.
    ASSERT_EQ(dialog.toolTable()->rowCount(), 3);
    EXPECT_EQ(dialog.toolKeys(), (QStringList{"m", "v", "m"}));
    EXPECT_EQ(cell(0, 1), QStringLiteral("End Mill"));
    EXPECT_EQ(cell(0, 2), QStringLiteral("[T1,2]A"));
    EXPECT_EQ(cell(1, 3), QStringLiteral("V-Bit"));
    EXPECT_EQ(dialog.toolEditorAt(2)->shownText(), QStringLiteral("1"));

    // Unchecking a toolpath takes its rows away.
    dialog.pathTree()->topLevelItem(0)->child(0)->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(dialog.toolKeys(), QStringList{"m"});
    // Bare stays among the checked toolpaths although it has no row, so this list cannot be
    // derived from the table.
    EXPECT_EQ(ExportPathsWidget::liveCheckedPaths(), (QList<Paths *>{b, bare}));
}

TEST_F(ToolNumbersExportTest, ToolTypeNames)
{
    // 42 is not a known type and falls back to "Flat End", the same text as type 1.
    const QList<QPair<int, QString>> cases = {
        {0, "Ball Nose"}, {1, "Flat End"}, {2, "V-Bit"}, {3, "Engraving"}, {4, "Bull Nose"},
        {5, "Drill"}, {6, "Thread"}, {7, "Tapered Ball Nose"}, {42, "Flat End"}};
    QList<Tool> tools;
    for (const auto &c : cases)
        tools << makeTool(QString::number(c.first), "T", c.first, c.first + 1);
    open({made("All", tools)});
    for (int i = 0; i < cases.size(); ++i)
        EXPECT_EQ(cell(i, 3), cases[i].second) << cases[i].first;
}

TEST_F(ToolNumbersExportTest, ConflictIsTheSameNumberOnDifferentTools)
{
    struct Case
    {
        const char *what;
        Tool first, second;
        bool conflict;
    };
    // Rows clash when they share a number and differ in name or type. Different keys alone are not
    // enough: k1 and k2, both "Mill" of type 1 at number 4, pass, while changing one type to 0
    // makes them clash. Number 0 gets no exemption.
    const QList<Case> cases = {
        {"one tool in two toolpaths", makeTool("k", "Mill", 1, 4), makeTool("k", "Mill", 1, 4), false},
        {"two tools, one number", makeTool("k1", "Mill", 1, 4), makeTool("k2", "Vee", 2, 4), true},
        {"two tools at 0", makeTool("k1", "Mill", 1, 0), makeTool("k2", "Vee", 2, 0), true},
        {"same name and type", makeTool("k1", "Mill", 1, 4), makeTool("k2", "Mill", 1, 4), false},
        {"same name, other type", makeTool("k1", "Mill", 1, 4), makeTool("k2", "Mill", 0, 4), true},
        {"two numbers", makeTool("k1", "Mill", 1, 4), makeTool("k2", "Vee", 2, 5), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh design item for each case, so that toolpaths made for the previous case are no
        // longer in the project.
        manager->projectData().designItems[0] = std::make_unique<DesignItem>();
        open({made("P", {c.first}), made("Q", {c.second})});
        EXPECT_EQ(dialog.hasToolNumberConflict(), c.conflict);
    }
}

TEST_F(ToolNumbersExportTest, RowEditRenumbersTheToolEverywhereOrAsksFirst)
{
    Paths *a = made("A", {mill, vbit});
    Paths *b = made("B", {mill});
    Paths *c = made("C", {mill});
    Paths *unchecked = made("D", {vbit});
    open({a, b, c, unchecked});
    // D holds the V-bit too but has no row from here on, which leaves the rows as A's mill, A's
    // V-bit, B's mill and C's mill.
    dialog.pathTree()->topLevelItem(0)->child(3)->setCheckState(0, Qt::Unchecked);
    QSignalSpy renamed(&dialog, &ExportPathsWidget::sigUpdatePathListInfo);

    // The number it has: nothing happens, nothing is asked.
    typeNumber(0, "1");
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(renamed.count(), 0);

    // Taken by the V-bit and used in three toolpaths: two questions; No to the second.
    answerYes = true;
    SectionModals::question() = [this](QWidget *, const QString &, const QString &text) {
        asked << text;
        // The text was appended just before, so the size is 1 at the first question, answered Yes,
        // and 2 at the second, answered No.
        return asked.size() < 2;
    };
    typeNumber(0, "2");
    EXPECT_EQ(asked, (QStringList{
                         "Different tools are using the same tool number. Do you want to continue?",
                         "This change will update the tool number in 3 toolpaths using the same "
                         "tool. Do you want to continue?"}));
    // Refusing the second question undoes the first consent as well: the tool, the editor text and
    // the project's modified flag are all as before.
    EXPECT_EQ(a->getTools().first()->getToolNumber(), 1);
    EXPECT_EQ(dialog.toolEditorAt(0)->shownText(), QStringLiteral("1"));
    EXPECT_FALSE(manager->isProjectModified());
    EXPECT_EQ(renamed.count(), 0);

    // A free number, answered Yes: every record of the tool follows, names too.
    asked.clear();
    SectionModals::question() = [this](QWidget *, const QString &, const QString &text) {
        asked << text;
        return true;
    };
    // Row 2 is B's mill, yet A and C must follow, so an edit in any row of a tool counts for the
    // whole tool.
    typeNumber(2, "7");
    EXPECT_EQ(asked.size(), 1); // only the count of toolpaths
    for (Paths *record : {a, b, c})
        EXPECT_EQ(record->getTools().first()->getToolNumber(), 7);
    // Only the mill's part of the prefix changes; the V-bit keeps its 2.
    EXPECT_EQ(a->getPathName(), QStringLiteral("[T7,2]A"));
    EXPECT_EQ(c->getPathName(), QStringLiteral("[T7]C"));
    EXPECT_EQ(unchecked->getTools().first()->getToolNumber(), 2);
    EXPECT_TRUE(manager->isProjectModified());
    // One signal for the whole edit, not one for each of the three renamed toolpaths.
    EXPECT_EQ(renamed.count(), 1);
    // Table and tree show the new names; the check marks stayed.
    EXPECT_EQ(cell(0, 2), QStringLiteral("[T7,2]A"));
    EXPECT_EQ(dialog.pathTree()->topLevelItem(0)->child(1)->text(0), QStringLiteral("#2 [T7]B"));
    EXPECT_EQ(dialog.checkedPaths(), (QList<Paths *>{a, b, c}));

    // Unchecked toolpaths of the tool count as well.
    asked.clear();
    // Row 1 is A's V-bit. D is unchecked but holds the same tool, so the question counts 2
    // toolpaths and both are renumbered.
    typeNumber(1, "9");
    EXPECT_EQ(asked, QStringList{"This change will update the tool number in 2 toolpaths using "
                                 "the same tool. Do you want to continue?"});
    EXPECT_EQ(a->getTools().at(1)->getToolNumber(), 9);
    EXPECT_EQ(unchecked->getTools().first()->getToolNumber(), 9);
    EXPECT_EQ(unchecked->getPathName(), QStringLiteral("[T9]D"));

    // A tool used in one toolpath only asks nothing.
    Paths *e = made("E", {ball});
    open({e});
    asked.clear();
    typeNumber(0, "11");
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(e->getPathName(), QStringLiteral("[T11]E"));

    // Out of range rows are refused.
    EXPECT_FALSE(dialog.applyToolNumber(-1, 3));
    EXPECT_FALSE(dialog.applyToolNumber(99, 3));
}

// A dialog on a project of its own asks about and renumbers that project's toolpaths, not
// the shared project's.
TEST_F(ToolNumbersExportTest, ARowEditRenumbersTheToolpathsOfTheDialogsProject)
{
    Paths *shared = made("S", {mill});
    fenrik::test::FreshProjectManager own;
    // The second project needs its own design item to hold the toolpaths, because renumbering
    // looks them up there.
    own.projectData().designItems[0] = std::make_unique<DesignItem>();
    QList<Paths *> held;
    // Two mills at 1 and a V-bit at 2: moving the mill to 2 clashes with the V-bit and touches two
    // toolpaths, which brings up both questions.
    for (const Tool &tool : {mill, mill, vbit}) {
        Paths *record = Paths::createForType(PathType::kDrill2D).release();
        record->addTool(new Tool(tool));
        record->setPathState(1);
        held.append(record);
    }
    own.projectData().designItems[0]->setPathList(held);
    ExportPathsWidget ownDialog{own};
    ownDialog.setPathsBySurface({{0, held}});
    ownDialog.rebuildPathTree(true);

    EXPECT_TRUE(ownDialog.applyToolNumber(0, 2));
    // The count tells the projects apart: if the mill in the shared project were included, the
    // text would say 3.
    EXPECT_EQ(asked, (QStringList{
                         "Different tools are using the same tool number. Do you want to continue?",
                         "This change will update the tool number in 2 toolpaths using the same "
                         "tool. Do you want to continue?"}));
    EXPECT_EQ(held.at(0)->getTools().first()->getToolNumber(), 2);
    EXPECT_EQ(held.at(1)->getTools().first()->getToolNumber(), 2);
    EXPECT_TRUE(own.isProjectModified());
    EXPECT_EQ(shared->getTools().first()->getToolNumber(), 1);
}

TEST_F(ToolNumbersExportTest, EditorEscapeAndEmptyText)
{
    open({made("A", {mill})});
    ToolNumberEditWidget *editor = dialog.toolEditorAt(0);
    QSignalSpy changed(editor, &ToolNumberEditWidget::valueChanged);
    editor->startEditing();
    editor->lineEdit()->setText("5");
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(editor->lineEdit(), &escape);
    EXPECT_FALSE(editor->isEditing());
    EXPECT_EQ(editor->shownText(), QStringLiteral("1"));
    // Escape puts the old number back without a signal, so listeners never hear of the typed 5.
    EXPECT_EQ(changed.count(), 0);
    // The editor takes two digits at most.
    editor->startEditing();
    // Typed key by key, as a user would. The old 1 is replaced rather than extended, otherwise the
    // result would be "11".
    QTest::keyClicks(editor->lineEdit(), "123");
    EXPECT_EQ(editor->lineEdit()->text(), QStringLiteral("12"));
    // The confirm button ends the editing once.
    editor->editButton()->click();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.first().first().toInt(), 12);
}

TEST_F(ToolNumbersExportTest, AutoAssignNumbersToolsInRowOrder)
{
    // k1 and k2 start with the same number 5, and k1 is used in both A and B, so the numbering
    // must separate the first two and keep k1 equal in its two rows.
    const Tool k1 = makeTool("k1", "One", 1, 5), k2 = makeTool("k2", "Two", 1, 5),
               k3 = makeTool("k3", "Three", 2, 8);
    Paths *a = made("A", {k1, k2});
    Paths *b = made("B", {k1, k3});
    Paths *other = made("Other", {makeTool("k4", "Four", 1, 6)});
    open({a, b, other});
    dialog.pathTree()->topLevelItem(0)->child(2)->setCheckState(0, Qt::Unchecked);
    QAction *autoAssign = dialog.findChild<QAction *>("actionAutoAssign");

    choiceAnswers = {1}; // No
    autoAssign->trigger();
    EXPECT_EQ(dialog.toolNumbers(), (QStringList{"5", "5", "5", "8"}));

    choiceAnswers = {-1}; // closed without an answer: goes on
    autoAssign->trigger();
    // Counting from 1 in row order: k1 gets 1, k2 gets 2, k1 again keeps its 1, and k3 gets 3. A
    // tool seen before uses up no new number.
    EXPECT_EQ(dialog.toolNumbers(), (QStringList{"1", "2", "1", "3"}));
    EXPECT_EQ(b->getPathName(), QStringLiteral("[T1,3]B"));
    // Unchecked toolpaths are left out here, so k4 keeps 6.
    EXPECT_EQ(other->getTools().first()->getToolNumber(), 6);
    EXPECT_EQ(asked.last(), QStringLiteral("The current tool number settings will be overwritten "
                                           "after reset. Are you sure you want to continue?"));
}

TEST_F(ToolNumbersExportTest, BatchAssignAppliesTheConfirmedNumbers)
{
    Paths *a = made("A", {mill, vbit});
    Paths *b = made("B", {mill});
    open({a, b});
    QStringList shownKeys;
    // Stands in for the modal loop: it edits and confirms the dialog at once and returns the
    // result that the caller would get from a real run.
    SectionModals::execDialog() = [&](QDialog *d) {
        auto *assign = qobject_cast<ToolNumberAssignDialog *>(d);
        EXPECT_NE(assign, nullptr);
        EXPECT_EQ(assign->windowTitle(), QStringLiteral("Batch Assign"));
        // One row per tool: the mill's second row folds into its first.
        EXPECT_EQ(assign->table()->rowCount(), 2);
        // The cell joins the tool's name "V-Bit 60" and its type "V-Bit" with a space.
        EXPECT_EQ(assign->table()->item(1, 1)->text(), QStringLiteral("V-Bit 60 V-Bit"));
        assign->editorAt(0)->setValue(4);
        // Emitted by hand, as no edit is carried out in the widget that would announce the new
        // number.
        emit assign->editorAt(0)->valueChanged(4);
        assign->findChild<QPushButton *>("btnMain_Confirm")->click();
        return assign->result();
    };
    QSignalSpy renamed(&dialog, &ExportPathsWidget::sigUpdatePathListInfo);
    dialog.findChild<QAction *>("actionBatchAssign")->trigger();
    // The single mill row set to 4 reaches both mill rows of the export table, and the V-bit keeps
    // 2.
    EXPECT_EQ(dialog.toolNumbers(), (QStringList{"4", "2", "4"}));
    EXPECT_EQ(b->getPathName(), QStringLiteral("[T4]B"));
    // Confirming the batch dialog counts as consent, so the question about several toolpaths does
    // not appear, although the mill is used in two.
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(renamed.count(), 1);

    // Cancelled: nothing changes.
    SectionModals::execDialog() = [](QDialog *d) {
        // The 9 is announced before the rejection, so the test shows that an edit is held back
        // until the dialog is confirmed.
        qobject_cast<ToolNumberAssignDialog *>(d)->editorAt(0)->valueChanged(9);
        d->reject();
        return d->result();
    };
    dialog.findChild<QAction *>("actionBatchAssign")->trigger();
    EXPECT_EQ(dialog.toolNumbers(), (QStringList{"4", "2", "4"}));
}

TEST_F(ToolNumbersExportTest, ClashingNumbersAskBeforeExportAndSend)
{
    Paths *a = made("A", {makeTool("k1", "One", 1, 3)});
    Paths *b = made("B", {makeTool("k2", "Two", 2, 3)});
    open({a, b});
    dialog.show();
    auto *go = dialog.findChild<QPushButton *>("btnTxtExport");
    auto *send = dialog.findChild<QPushButton *>("btnMainSendToMachine");
    QList<QList<Paths *>> sent;
    QObject::connect(&dialog, &ExportPathsWidget::sigSendToMachine,
                     [&](QList<Paths *> l) { sent << l; });

    // An index into the button list checked below: 0 is Auto Assign, 1 is Continue and 2 is
    // Cancel.
    choiceAnswers = {2}; // Cancel
    go->click();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(choices.last(), (QStringList{"Auto Assign", "Continue", "Cancel"}));
    choiceAnswers = {2};
    send->click();
    // Cancel has to stop sending as well as export, and the dialog stays open so the numbers can
    // still be changed.
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_TRUE(dialog.isVisible());

    choiceAnswers = {1}; // Continue: numbers stay
    go->click();
    // Continue accepts the dialog with both tools still at 3; the clash is a warning, not a bar.
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
    EXPECT_EQ(b->getTools().first()->getToolNumber(), 3);

    dialog.show();
    // Two choice dialogs follow each other, so two answers are queued. With only one, the second
    // would get -1, which also goes on.
    choiceAnswers = {0, 0}; // Auto Assign, then Yes to its warning
    send->click();
    // Sent once, with both toolpaths in list order, and the new numbers 1 and 2 are in place
    // afterwards.
    EXPECT_EQ(sent, (QList<QList<Paths *>>{{a, b}}));
    EXPECT_EQ(a->getTools().first()->getToolNumber(), 1);
    EXPECT_EQ(b->getTools().first()->getToolNumber(), 2);
    EXPECT_FALSE(dialog.hasToolNumberConflict());
}

TEST_F(ToolNumbersExportTest, HoveredRowIsLightBlueAndColumnsKeepTheirPairWidth)
{
    open({made("A", {mill, vbit})});
    dialog.setHoveredRow(1);
    EXPECT_TRUE(dialog.toolEditorAt(1)->styleSheet().contains("rgb(229, 243, 255)"));
    EXPECT_TRUE(dialog.toolEditorAt(0)->styleSheet().isEmpty());
    // Asks whether the button would show if its editor did, because the dialog itself is never
    // shown in this test.
    EXPECT_TRUE(dialog.toolEditorAt(1)->editButton()->isVisibleTo(dialog.toolEditorAt(1)));
    // -1 means that no row is hovered, so the highlight has to go.
    dialog.setHoveredRow(-1);
    EXPECT_TRUE(dialog.toolEditorAt(1)->styleSheet().isEmpty());

    // Dragging the border between two columns keeps their sum; neither goes below 80.
    QHeaderView *header = dialog.toolTable()->horizontalHeader();
    const int sum = header->sectionSize(1) + header->sectionSize(2);
    // Far more than column 2 can give: it shrinks to 80 and column 1 gets only the rest, so the
    // sum holds.
    header->resizeSection(1, header->sectionSize(1) + 1000);
    EXPECT_EQ(header->sectionSize(1) + header->sectionSize(2), sum);
    EXPECT_EQ(header->sectionSize(2), 80);
    // The last column takes from the one before it.
    const int lastPair = header->sectionSize(2) + header->sectionSize(3);
    // Column 3 has no right neighbour. Asked for 10 it stops at 80, and the width it loses goes to
    // column 2.
    header->resizeSection(3, 10);
    EXPECT_EQ(header->sectionSize(3), 80);
    EXPECT_EQ(header->sectionSize(2) + header->sectionSize(3), lastPair);
}

TEST(BorderDelegate, NumberEditorIsBoundedTo999)
{
    QTableWidget table(1, 2);
    table.setItem(0, 0, new QTableWidgetItem("5"));
    BorderDelegate delegate(nullptr, &table);
    // Spaces are trimmed and empty text becomes 0. A number that is too large is limited, not cut
    // short: "1234" gives 999, not 123.
    const QList<QPair<QString, QString>> cases = {
        {"  42 ", "42"}, {"", "0"}, {"999", "999"}, {"1234", "999"}, {"0", "0"}};
    for (const auto &c : cases) {
        QLineEdit edit;
        edit.setText(c.first);
        // Called directly, as the view would when an edit is committed, so no cell editor has to
        // be opened.
        delegate.setModelData(&edit, table.model(), table.model()->index(0, 0));
        EXPECT_EQ(table.item(0, 0)->text(), c.second) << c.first.toStdString();
    }
}

TEST(ToolNumberAssignDialog, RowsPerKeyAndResult)
{
    struct Case
    {
        const char *what;
        QStringList names, types, numbers, keys;
        QMap<QString, int> confirmed;
        int rows;
    };
    // Rows fold by key, and a missing or empty key is replaced by "name|type". The shortest of
    // names, types and numbers sets how many entries are read: 3 names, 2 types and 1 number give
    // one row. A short key list cuts nothing; it only makes the later rows use the fallback.
    const QList<Case> cases = {
        {"equal keys fold, first number wins", {"A", "B", "A2"}, {"Flat End", "V-Bit", "Flat End"},
         {"1", "2", "7"}, {"k1", "k2", "k1"}, {{"k1", 1}, {"k2", 2}}, 2},
        {"short key list", {"A", "B"}, {"Flat End", "Drill"}, {"3", "4"}, {"k1"},
         {{"k1", 3}, {"B|Drill", 4}}, 2},
        {"empty keys use name and type", {"A", "A"}, {"Drill", "Drill"}, {"5", "6"}, {"", ""},
         {{"A|Drill", 5}}, 1},
        {"unequal lists: the rows all describe", {"A", "B", "C"}, {"Drill", "Drill"}, {"1"}, {},
         {{"A|Drill", 1}}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ToolNumberAssignDialog dialog(c.names, c.types, c.numbers, nullptr, c.keys);
        EXPECT_EQ(dialog.table()->rowCount(), c.rows);
        // Confirming without opening the dialog is enough to collect the numbers and set the
        // result.
        dialog.onConfirmClicked();
        EXPECT_EQ(dialog.assignments(), c.confirmed);
        EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
    }
    ToolNumberAssignDialog cancelled({"A"}, {"Drill"}, {"1"});
    // Relies on the cancelling button being the first push button among the children, so a change
    // in creation order breaks this step.
    cancelled.findChildren<QPushButton *>().first()->click();
    // The row for A exists, but its number is handed out only on confirmation.
    EXPECT_TRUE(cancelled.assignments().isEmpty());
    EXPECT_EQ(cancelled.result(), int(QDialog::Rejected));
}

TEST(ToolNumberAssignDialog, ShowsFiveRowsAndScrollsBeyond)
{
    // Both sides of the limit: five rows fit exactly, and the sixth must bring up the scroll bar
    // without making the table higher.
    for (int rows : {5, 6}) {
        QStringList names, types, numbers;
        for (int i = 0; i < rows; ++i) {
            names << QStringLiteral("T%1").arg(i);
            types << "Drill";
            numbers << QString::number(i);
        }
        ToolNumberAssignDialog dialog(names, types, numbers);
        dialog.show();
        // Lets pending show and layout events run first, otherwise the sizes read below might not
        // be final.
        QApplication::processEvents();
        // Five rows of 32 plus 40 make 200, and the frame is added at top and bottom. The height
        // must be the same for 6 rows as for 5.
        const int fiveRows = 2 * dialog.table()->frameWidth() + 32 * 5 + 40;
        EXPECT_EQ(dialog.table()->height(), fiveRows) << rows;
        EXPECT_EQ(dialog.scrollBar()->isVisible(), rows > 5) << rows;
        EXPECT_EQ(dialog.size(), QSize(400, 270));
    }
}

TEST(ToolNumberAssignDialog, EditedNumbersReachTheResult)
{
    ToolNumberAssignDialog dialog({"A", "B"}, {"Drill", "V-Bit"}, {"1", "2"}, nullptr, {"a", "b"});
    ToolNumberEditWidget *editor = dialog.editorAt(1);
    editor->startEditing();
    editor->lineEdit()->setText(QString()); // empty reads as 0
    // Ends the edit directly, with no key press or loss of focus.
    editor->onEditingFinished();
    // The editor goes on showing nothing; the 0 appears only in the result.
    EXPECT_EQ(editor->shownText(), QString());
    dialog.onConfirmClicked();
    // Row "a" was never edited and still appears with its starting number, so the result covers
    // every row and not just the changed ones.
    const QMap<QString, int> expected{{"a", 1}, {"b", 0}};
    EXPECT_EQ(dialog.assignments(), expected);
}

} // namespace
} // namespace opstest
