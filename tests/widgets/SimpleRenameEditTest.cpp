// Inline rename editor: how an edit ends (Enter, a press elsewhere, not a press in a pop-up or
// the line edit), what a commit reports, and when a press on a list row starts editing.

#include <widgets/SimpleRenameEdit.h>
#include <widgets/TooltipLabel.h>

#include "WidgetsTestSupport.h"

#include <support/Gui.h>
#include <support/QtPrinters.h>
#include <support/Wait.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

using fenrik::test::click;
using fenrik::test::waitUntil;
using widgetstest::kEllipsis;
using widgetstest::sendKey;
using widgetstest::sendMouse;

namespace {

// Finds the editor by type, so it relies on the line edit being the first QLineEdit below the
// widget.
QLineEdit *editorOf(SimpleRenameEdit *edit)
{
    return edit->findChild<QLineEdit *>();
}

TooltipLabel *nameLabelOf(SimpleRenameEdit *edit)
{
    return edit->findChild<TooltipLabel *>();
}

bool isEditing(SimpleRenameEdit *edit)
{
    // isHidden() reflects the state of the line edit itself, so the answer does not depend on
    // whether the window around it is visible.
    return !editorOf(edit)->isHidden();
}

// A window with the editor and a button beside it to press on.
struct RenameHost
{
    // The window owns the editor and the button as its children and destroys them with itself; the
    // two raw pointers just give access. A test passes a small width to force the name to be
    // shortened.
    QWidget window;
    SimpleRenameEdit *edit = nullptr;
    QPushButton *other = nullptr;

    explicit RenameHost(const QString &name, int width = 240)
    {
        auto *layout = new QVBoxLayout(&window);
        edit = new SimpleRenameEdit(name, &window);
        other = new QPushButton(QStringLiteral("Elsewhere"), &window);
        layout->addWidget(edit);
        layout->addWidget(other);
        window.resize(width, 90);
        window.show();
        // Keyboard focus goes to widgets of the active window, and the tests depend on the line
        // edit gaining and losing it.
        QApplication::setActiveWindow(&window);
        QApplication::processEvents();
    }
};

struct CommitCase
{
    // The name becomes part of the generated test name, so it may contain only letters, digits and
    // underscores. entry is what the user types, and changed says whether textChanged is expected
    // in addition to editingFinished.
    const char *name;
    const char *entry;
    const char *expectedName;
    bool changed;
};

class SimpleRenameEditCommit : public ::testing::TestWithParam<CommitCase>
{
};

TEST_P(SimpleRenameEditCommit, EnterCommitsTrimmedNameOrKeepsTheOldOne)
{
    const CommitCase &c = GetParam();
    RenameHost host(QStringLiteral("Layer 1"));
    QSignalSpy changed(host.edit, &SimpleRenameEdit::textChanged);
    QSignalSpy finished(host.edit, &SimpleRenameEdit::editingFinished);

    // Editing swaps the label for the line edit and selects the whole name, so that typing
    // replaces it.
    host.edit->startEditing();
    QLineEdit *line = editorOf(host.edit);
    ASSERT_TRUE(line->isVisible());
    EXPECT_FALSE(nameLabelOf(host.edit)->isVisible());
    EXPECT_EQ(line->selectedText(), QStringLiteral("Layer 1"));

    line->setText(QString::fromUtf8(c.entry));
    sendKey(line, Qt::Key_Return);

    const QString expected = QString::fromUtf8(c.expectedName);
    // editingFinished carries the old and the new name and comes once for every commit, even when
    // nothing changed; then both arguments are equal. textChanged comes only for a real change.
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.at(0).at(0).toString(), QStringLiteral("Layer 1"));
    EXPECT_EQ(finished.at(0).at(1).toString(), expected);
    if (c.changed) {
        ASSERT_EQ(changed.count(), 1);
        EXPECT_EQ(changed.at(0).at(0).toString(), expected);
    } else {
        EXPECT_EQ(changed.count(), 0);
    }
    // The stored name, the tooltip and the line edit must agree after the commit. For "  Top
    // copper  " all three hold the trimmed "Top copper", and for a blank entry all three are back
    // at "Layer 1".
    EXPECT_EQ(host.edit->text(), expected);
    EXPECT_EQ(nameLabelOf(host.edit)->tooltipText(), expected);
    EXPECT_EQ(line->text(), expected);
    EXPECT_FALSE(isEditing(host.edit));
    EXPECT_TRUE(nameLabelOf(host.edit)->isVisible());
    // Signals of the line edit must not stay blocked after a commit, or later edits would go
    // unnoticed.
    EXPECT_FALSE(line->signalsBlocked());

    // Hiding the line edit moved the focus away; that must not end a second edit.
    QApplication::processEvents();
    EXPECT_EQ(finished.count(), 1);
}

// An entry that is blank after trimming keeps the old name. Trimming affects the ends alone: the
// two spaces inside "Side  A cut" survive.
INSTANTIATE_TEST_SUITE_P(
    SimpleRenameEdit, SimpleRenameEditCommit,
    ::testing::Values(CommitCase{"empty", "", "Layer 1", false},
                      CommitCase{"blank", "   \t ", "Layer 1", false},
                      CommitCase{"unchanged", "Layer 1", "Layer 1", false},
                      CommitCase{"padded", "  Top copper  ", "Top copper", true},
                      CommitCase{"innerSpaces", "Side  A cut", "Side  A cut", true}),
    [](const ::testing::TestParamInfo<CommitCase> &tp) { return std::string(tp.param.name); });

TEST(SimpleRenameEdit, PressElsewhereCommitsExactlyOnce)
{
    RenameHost host(QStringLiteral("Body"));
    // A plain child ignores presses, so the press travels up through several widgets and the
    // application filter sees it for each of them.
    auto *inner = new QWidget(host.other);
    inner->setGeometry(2, 2, 20, 10);
    inner->show();
    QSignalSpy finished(host.edit, &SimpleRenameEdit::editingFinished);

    host.edit->startEditing();
    editorOf(host.edit)->setText(QStringLiteral("Lid"));
    // The point lies inside the 20 by 10 child, so the press starts at the innermost widget.
    click(inner, QPoint(5, 5));
    QApplication::processEvents();

    // The edit may end at the first sight of the press; the same press seen again at a parent, and
    // the loss of focus that follows, must find no edit to finish.
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.at(0).at(1).toString(), QStringLiteral("Lid"));
    EXPECT_EQ(host.edit->text(), QStringLiteral("Lid"));
    EXPECT_FALSE(isEditing(host.edit));
}

TEST(SimpleRenameEdit, PressInsideTheLineEditKeepsEditing)
{
    RenameHost host(QStringLiteral("Body"));
    QSignalSpy finished(host.edit, &SimpleRenameEdit::editingFinished);
    host.edit->startEditing();
    // The application filter sees this press too and has to recognise the line edit as its target.
    click(editorOf(host.edit));
    QApplication::processEvents();
    EXPECT_TRUE(isEditing(host.edit));
    EXPECT_EQ(finished.count(), 0);
}

TEST(SimpleRenameEdit, PopupMenuNeitherEndsNorIsEndedByTheEdit)
{
    RenameHost host(QStringLiteral("Body"));
    QSignalSpy finished(host.edit, &SimpleRenameEdit::editingFinished);
    host.edit->startEditing();

    QMenu menu(&host.window);
    menu.addAction(QStringLiteral("Rename"));
    menu.addAction(QStringLiteral("Delete"));
    // popup() returns at once, unlike exec(), so the test can go on while the menu is open.
    menu.popup(host.window.mapToGlobal(QPoint(10, 10)));
    // The menu must really be the active pop-up before the press is sent; otherwise the checks
    // below would not exercise the exception for pop-ups.
    ASSERT_TRUE(waitUntil([&] { return QApplication::activePopupWidget() == &menu; }, 2000));

    // Opening the menu took the focus from the line edit; pressing inside the menu is fine.
    sendMouse(&menu, QEvent::MouseButtonPress, QPoint(3, 3), Qt::LeftButton, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(isEditing(host.edit));
    EXPECT_EQ(finished.count(), 0);

    menu.close();
    QApplication::processEvents();
    // With the menu closed, a press elsewhere ends the edit again, so the exception lasts no
    // longer than the pop-up.
    click(host.other, QPoint(5, 5));
    EXPECT_EQ(finished.count(), 1);
    EXPECT_FALSE(isEditing(host.edit));
}

TEST(SimpleRenameEdit, PressesWhileNotEditingChangeNothing)
{
    RenameHost host(QStringLiteral("Body"));
    QSignalSpy finished(host.edit, &SimpleRenameEdit::editingFinished);
    click(host.other);
    // Setting the name from code updates the hidden line edit as well but is no edit, so
    // editingFinished stays silent.
    host.edit->setText(QStringLiteral("Cover"));
    click(host.other);
    EXPECT_EQ(finished.count(), 0);
    EXPECT_EQ(host.edit->text(), QStringLiteral("Cover"));
    EXPECT_EQ(editorOf(host.edit)->text(), QStringLiteral("Cover"));
}

TEST(SimpleRenameEdit, LongNameIsElidedButKeptInFull)
{
    const QString name = QStringLiteral("Contour finishing of the outer frame, second side");
    RenameHost host(name, 110);
    // At a width of 110 the label shows a shortened name, while the tooltip and text() keep it
    // whole.
    TooltipLabel *label = nameLabelOf(host.edit);
    EXPECT_TRUE(label->text().endsWith(kEllipsis)) << label->text().toStdString();
    EXPECT_EQ(label->toolTip(), name);
    EXPECT_EQ(host.edit->text(), name);
    EXPECT_EQ(label->styleSheet(), QStringLiteral("QLabel { padding: 2px; }"));
    EXPECT_EQ(editorOf(host.edit)->styleSheet(),
              QStringLiteral("QLineEdit { border: 1px solid #4F94F8; }"));

    QSignalSpy changed(host.edit, &SimpleRenameEdit::textChanged);
    QSignalSpy finished(host.edit, &SimpleRenameEdit::editingFinished);
    // Committing without typing must compare and report the full name. Had the editor been filled
    // from the shortened label, this commit would count as a change and cut the name.
    host.edit->startEditing();
    EXPECT_EQ(editorOf(host.edit)->text(), name);
    sendKey(editorOf(host.edit), Qt::Key_Return);
    EXPECT_EQ(changed.count(), 0);
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.at(0).at(0).toString(), name);
    EXPECT_EQ(finished.at(0).at(1).toString(), name);
}

// ---------------------------------------------------------------------------------------------
// Starting an edit from a list row

struct ListHost
{
    // Before the edits: they take the time of their construction from it.
    widgetstest::FakeWidgetClock clock;
    // Members are destroyed in reverse order, so the list and the edits in it go before the clock
    // they read.
    QListWidget list;
    // In row order, for access by index. The list owns the widgets once setItemWidget has taken
    // them.
    QList<SimpleRenameEdit *> edits;

    explicit ListHost(QAbstractItemView::SelectionMode mode = QAbstractItemView::SingleSelection)
    {
        list.setSelectionMode(mode);
        for (const char *name : {"Layer 1", "Layer 2", "Model.stl"}) {
            auto *item = new QListWidgetItem(&list);
            // Three rows of 28 pixels fit into the height of 140, so every edit is on screen and
            // can be pressed.
            item->setSizeHint(QSize(200, 28));
            auto *edit = new SimpleRenameEdit(QString::fromLatin1(name));
            edit->setObjectName(QStringLiteral("nameLineEdt"));
            list.setItemWidget(item, edit);
            edits << edit;
        }
        list.resize(240, 140);
        list.show();
        QApplication::setActiveWindow(&list);
        QApplication::processEvents();
        // Presses closer than 300 ms to construction count as quick.
        clock.advance(350);
    }
};

TEST(SimpleRenameEdit, SlowPressOnTheOnlySelectedRowStartsEditingLater)
{
    ListHost host;
    // Selects the row beforehand, because a press arms the edit only on a row that is already the
    // sole selection.
    host.list.setCurrentRow(0);
    SimpleRenameEdit *edit = host.edits.at(0);

    click(edit);
    EXPECT_FALSE(isEditing(edit)) << "editing starts after a delay, not at the press";
    EXPECT_TRUE(edit->isRenamePending());
    EXPECT_TRUE(host.list.item(0)->isSelected());
    // The fake clock is not advanced here, yet the edit has to start: the delay runs on a real
    // timer, while the clock serves to judge how quickly presses follow each other.
    ASSERT_TRUE(waitUntil([&] { return isEditing(edit); }, 3000));
    EXPECT_TRUE(editorOf(edit)->hasFocus());
    EXPECT_EQ(editorOf(edit)->selectedText(), QStringLiteral("Layer 1"));
    // Still three edits with that name, so starting an edit neither replaces a row widget nor adds
    // one.
    EXPECT_EQ(host.list.findChildren<SimpleRenameEdit *>(QStringLiteral("nameLineEdt")).size(), 3);
}

TEST(SimpleRenameEdit, FirstPressOnlySelectsTheRow)
{
    ListHost host;
    SimpleRenameEdit *edit = host.edits.at(1);
    // Makes sure that the row starts unselected; a selected one would be the case of the test
    // above.
    ASSERT_FALSE(host.list.item(1)->isSelected());

    click(edit);
    EXPECT_TRUE(host.list.item(1)->isSelected()) << "the press must reach the list";
    // Only the armed timer starts an edit.
    EXPECT_FALSE(edit->isRenamePending());
    EXPECT_FALSE(isEditing(edit));
}

// Each cancels a pending edit that a qualifying press armed.
struct CancelCase
{
    const char *name;
    // Runs right after the arming press and receives the edit as a plain widget, since the actions
    // need nothing more than a target for events.
    std::function<void(QWidget *)> after;
};

class SimpleRenameEditCancel : public ::testing::TestWithParam<CancelCase>
{
};

TEST_P(SimpleRenameEditCancel, PendingEditIsCancelled)
{
    ListHost host;
    host.list.setCurrentRow(0);
    SimpleRenameEdit *edit = host.edits.at(0);
    click(edit);
    // Without this check the test would also pass if the first press had armed nothing.
    ASSERT_TRUE(edit->isRenamePending());
    // The test does not advance the clock between the two presses, so the second one in the
    // quickSecondPress case counts as quick.
    GetParam().after(edit);
    EXPECT_FALSE(edit->isRenamePending());
    EXPECT_FALSE(isEditing(edit));
}

INSTANTIATE_TEST_SUITE_P(
    SimpleRenameEdit, SimpleRenameEditCancel,
    ::testing::Values(CancelCase{"quickSecondPress", [](QWidget *w) { click(w); }},
                      // Without mouse tracking only a move with a button held (a drag)
                      // reaches the widget.
                      CancelCase{"drag",
                                 [](QWidget *w) {
                                     // Six pixels to the right of the centre, where the arming
                                     // press is meant to have landed. A move event names no button
                                     // of its own; the held left button appears in the buttons
                                     // argument.
                                     const QPoint pos = w->rect().center() + QPoint(6, 0);
                                     QMouseEvent move(QEvent::MouseMove, pos, w->mapToGlobal(pos),
                                                      Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
                                     QApplication::sendEvent(w, &move);
                                 }},
                      CancelCase{"doubleClick",
                                 [](QWidget *w) {
                                     // Sent without a further press, so it is the double click
                                     // itself that has to cancel the pending edit.
                                     sendMouse(w, QEvent::MouseButtonDblClick, w->rect().center(),
                                               Qt::LeftButton, Qt::LeftButton);
                                 }}),
    [](const ::testing::TestParamInfo<CancelCase> &tp) { return std::string(tp.param.name); });

TEST(SimpleRenameEdit, RowSelectedWithOthersStartsNoEdit)
{
    // In this mode several rows can be selected at once; rows 0 and 2 are, so the pressed row is
    // selected but not alone.
    ListHost host(QAbstractItemView::MultiSelection);
    host.list.item(0)->setSelected(true);
    host.list.item(2)->setSelected(true);
    SimpleRenameEdit *edit = host.edits.at(0);

    // With several rows selected the press is handed on to the list, which may change the
    // selection; what matters is that no edit starts.
    sendMouse(edit, QEvent::MouseButtonPress, edit->rect().center(), Qt::LeftButton,
              Qt::LeftButton);
    EXPECT_FALSE(edit->isRenamePending());
    EXPECT_FALSE(isEditing(edit));
}

TEST(SimpleRenameEdit, RightPressStartsNoEdit)
{
    ListHost host;
    // The row is selected and the press is not quick, so the button is the one thing that keeps
    // the edit from starting.
    host.list.setCurrentRow(0);
    SimpleRenameEdit *edit = host.edits.at(0);
    click(edit, {}, Qt::RightButton);
    EXPECT_FALSE(edit->isRenamePending());
    EXPECT_FALSE(isEditing(edit));
}

TEST(SimpleRenameEdit, EditOutsideAListStartsOnlyOnRequest)
{
    // Created before the host, as the edit takes its construction time from it. Advancing by 350
    // then rules out the 300 ms limit as the reason why nothing starts.
    widgetstest::FakeWidgetClock clock;
    RenameHost host(QStringLiteral("Body"));
    clock.advance(350);
    click(host.edit);
    EXPECT_FALSE(host.edit->isRenamePending());
    EXPECT_FALSE(isEditing(host.edit));
    // Shows that the edit works here and that a press merely does not trigger it outside a list.
    host.edit->startEditing();
    EXPECT_TRUE(isEditing(host.edit));
}

} // namespace
