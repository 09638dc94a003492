// Inline rename editor: how an edit ends (Enter, a press elsewhere, not a press in a pop-up or
// the line edit), what a commit reports, and when a press on a list row starts editing.

#include <widgets/SimpleRenameEdit.h>
#include <widgets/TooltipLabel.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QThread>
#include <QVBoxLayout>

#include <support/QtPrinters.h>

#include <gtest/gtest.h>

#include <functional>

namespace {

const QChar kEllipsis(0x2026);

bool waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return done();
}

void settle(int ms)
{
    waitUntil([] { return false; }, ms);
}

QLineEdit *lineEditOf(SimpleRenameEdit *edit)
{
    return edit->findChild<QLineEdit *>();
}

TooltipLabel *labelOf(SimpleRenameEdit *edit)
{
    return edit->findChild<TooltipLabel *>();
}

bool isEditing(SimpleRenameEdit *edit)
{
    return !lineEditOf(edit)->isHidden();
}

void sendMouse(QWidget *target, QEvent::Type type, const QPoint &pos,
               Qt::MouseButton button = Qt::LeftButton)
{
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : button;
    QMouseEvent event(type, pos, target->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

void press(QWidget *target, const QPoint &pos)
{
    sendMouse(target, QEvent::MouseButtonPress, pos);
    sendMouse(target, QEvent::MouseButtonRelease, pos);
}

void pressCentre(QWidget *target)
{
    press(target, target->rect().center());
}

void sendKey(QWidget *target, int key)
{
    QKeyEvent pressEvent(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &pressEvent);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

// A window with the editor and a button beside it to press on.
struct Host
{
    QWidget window;
    SimpleRenameEdit *edit = nullptr;
    QPushButton *other = nullptr;

    explicit Host(const QString &name, int width = 240)
    {
        auto *layout = new QVBoxLayout(&window);
        edit = new SimpleRenameEdit(name, &window);
        other = new QPushButton(QStringLiteral("Elsewhere"), &window);
        layout->addWidget(edit);
        layout->addWidget(other);
        window.resize(width, 90);
        window.show();
        QApplication::setActiveWindow(&window);
        QApplication::processEvents();
    }
};

struct CommitCase
{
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
    Host host(QStringLiteral("Layer 1"));
    QSignalSpy changed(host.edit, &SimpleRenameEdit::textChanged);
    QSignalSpy finished(host.edit, &SimpleRenameEdit::editingFinished);

    host.edit->startEditing();
    QLineEdit *line = lineEditOf(host.edit);
    ASSERT_TRUE(line->isVisible());
    EXPECT_FALSE(labelOf(host.edit)->isVisible());
    EXPECT_EQ(line->selectedText(), QStringLiteral("Layer 1"));

    line->setText(QString::fromUtf8(c.entry));
    sendKey(line, Qt::Key_Return);

    const QString expected = QString::fromUtf8(c.expectedName);
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.at(0).at(0).toString(), QStringLiteral("Layer 1"));
    EXPECT_EQ(finished.at(0).at(1).toString(), expected);
    if (c.changed) {
        ASSERT_EQ(changed.count(), 1);
        EXPECT_EQ(changed.at(0).at(0).toString(), expected);
    } else {
        EXPECT_EQ(changed.count(), 0);
    }
    EXPECT_EQ(host.edit->text(), expected);
    EXPECT_EQ(labelOf(host.edit)->tooltipText(), expected);
    EXPECT_EQ(line->text(), expected);
    EXPECT_FALSE(isEditing(host.edit));
    EXPECT_TRUE(labelOf(host.edit)->isVisible());
    EXPECT_FALSE(line->signalsBlocked());

    // Hiding the line edit moved the focus away; that must not end a second edit.
    QApplication::processEvents();
    EXPECT_EQ(finished.count(), 1);
}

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
    Host host(QStringLiteral("Body"));
    // A plain child ignores presses, so the press travels up through several widgets and the
    // application filter sees it for each of them.
    auto *inner = new QWidget(host.other);
    inner->setGeometry(2, 2, 20, 10);
    inner->show();
    QSignalSpy finished(host.edit, &SimpleRenameEdit::editingFinished);

    host.edit->startEditing();
    lineEditOf(host.edit)->setText(QStringLiteral("Lid"));
    sendMouse(inner, QEvent::MouseButtonPress, QPoint(5, 5));
    sendMouse(inner, QEvent::MouseButtonRelease, QPoint(5, 5));
    QApplication::processEvents();

    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.at(0).at(1).toString(), QStringLiteral("Lid"));
    EXPECT_EQ(host.edit->text(), QStringLiteral("Lid"));
    EXPECT_FALSE(isEditing(host.edit));
}

TEST(SimpleRenameEdit, PressInsideTheLineEditKeepsEditing)
{
    Host host(QStringLiteral("Body"));
    QSignalSpy finished(host.edit, &SimpleRenameEdit::editingFinished);
    host.edit->startEditing();
    pressCentre(lineEditOf(host.edit));
    QApplication::processEvents();
    EXPECT_TRUE(isEditing(host.edit));
    EXPECT_EQ(finished.count(), 0);
}

TEST(SimpleRenameEdit, PopupMenuNeitherEndsNorIsEndedByTheEdit)
{
    Host host(QStringLiteral("Body"));
    QSignalSpy finished(host.edit, &SimpleRenameEdit::editingFinished);
    host.edit->startEditing();

    QMenu menu(&host.window);
    menu.addAction(QStringLiteral("Rename"));
    menu.addAction(QStringLiteral("Delete"));
    menu.popup(host.window.mapToGlobal(QPoint(10, 10)));
    ASSERT_TRUE(waitUntil([&] { return QApplication::activePopupWidget() == &menu; }, 2000));

    // Opening the menu took the focus from the line edit; pressing inside the menu is fine.
    sendMouse(&menu, QEvent::MouseButtonPress, QPoint(3, 3));
    QApplication::processEvents();
    EXPECT_TRUE(isEditing(host.edit));
    EXPECT_EQ(finished.count(), 0);

    menu.close();
    QApplication::processEvents();
    press(host.other, QPoint(5, 5));
    EXPECT_EQ(finished.count(), 1);
    EXPECT_FALSE(isEditing(host.edit));
}

TEST(SimpleRenameEdit, PressesWhileNotEditingChangeNothing)
{
    Host host(QStringLiteral("Body"));
    QSignalSpy finished(host.edit, &SimpleRenameEdit::editingFinished);
    pressCentre(host.other);
    host.edit->setText(QStringLiteral("Cover"));
    pressCentre(host.other);
    EXPECT_EQ(finished.count(), 0);
    EXPECT_EQ(host.edit->text(), QStringLiteral("Cover"));
    EXPECT_EQ(lineEditOf(host.edit)->text(), QStringLiteral("Cover"));
}

TEST(SimpleRenameEdit, LongNameIsElidedButKeptInFull)
{
    const QString name = QStringLiteral("Contour finishing of the outer frame, second side");
    Host host(name, 110);
    TooltipLabel *label = labelOf(host.edit);
    EXPECT_TRUE(label->text().endsWith(kEllipsis)) << label->text().toStdString();
    EXPECT_EQ(label->toolTip(), name);
    EXPECT_EQ(host.edit->text(), name);
    EXPECT_EQ(label->styleSheet(), QStringLiteral("QLabel { padding: 2px; }"));
    EXPECT_EQ(lineEditOf(host.edit)->styleSheet(),
              QStringLiteral("QLineEdit { border: 1px solid #4F94F8; }"));

    QSignalSpy changed(host.edit, &SimpleRenameEdit::textChanged);
    QSignalSpy finished(host.edit, &SimpleRenameEdit::editingFinished);
    host.edit->startEditing();
    EXPECT_EQ(lineEditOf(host.edit)->text(), name);
    sendKey(lineEditOf(host.edit), Qt::Key_Return);
    EXPECT_EQ(changed.count(), 0);
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.at(0).at(0).toString(), name);
    EXPECT_EQ(finished.at(0).at(1).toString(), name);
}

// ---------------------------------------------------------------------------------------------
// Starting an edit from a list row

struct ListHost
{
    QListWidget list;
    QList<SimpleRenameEdit *> edits;

    explicit ListHost(QAbstractItemView::SelectionMode mode = QAbstractItemView::SingleSelection)
    {
        list.setSelectionMode(mode);
        for (const char *name : {"Layer 1", "Layer 2", "Model.stl"}) {
            auto *item = new QListWidgetItem(&list);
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
        settle(350);
    }
};

TEST(SimpleRenameEdit, SlowPressOnTheOnlySelectedRowStartsEditingLater)
{
    ListHost host;
    host.list.setCurrentRow(0);
    SimpleRenameEdit *edit = host.edits.at(0);

    pressCentre(edit);
    EXPECT_FALSE(isEditing(edit)) << "editing starts after a delay, not at the press";
    EXPECT_TRUE(host.list.item(0)->isSelected());
    ASSERT_TRUE(waitUntil([&] { return isEditing(edit); }, 3000));
    EXPECT_TRUE(lineEditOf(edit)->hasFocus());
    EXPECT_EQ(lineEditOf(edit)->selectedText(), QStringLiteral("Layer 1"));
    EXPECT_EQ(host.list.findChildren<SimpleRenameEdit *>(QStringLiteral("nameLineEdt")).size(), 3);
}

TEST(SimpleRenameEdit, FirstPressOnlySelectsTheRow)
{
    ListHost host;
    SimpleRenameEdit *edit = host.edits.at(1);
    ASSERT_FALSE(host.list.item(1)->isSelected());

    pressCentre(edit);
    EXPECT_TRUE(host.list.item(1)->isSelected()) << "the press must reach the list";
    settle(900);
    EXPECT_FALSE(isEditing(edit));
}

// Each cancels a pending edit that a qualifying press armed.
struct CancelCase
{
    const char *name;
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
    pressCentre(edit);
    GetParam().after(edit);
    settle(900);
    EXPECT_FALSE(isEditing(edit));
}

INSTANTIATE_TEST_SUITE_P(
    SimpleRenameEdit, SimpleRenameEditCancel,
    ::testing::Values(CancelCase{"quickSecondPress", [](QWidget *w) { pressCentre(w); }},
                      // Without mouse tracking only a move with a button held (a drag)
                      // reaches the widget.
                      CancelCase{"drag",
                                 [](QWidget *w) {
                                     const QPoint pos = w->rect().center() + QPoint(6, 0);
                                     QMouseEvent move(QEvent::MouseMove, pos, w->mapToGlobal(pos),
                                                      Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
                                     QApplication::sendEvent(w, &move);
                                 }},
                      CancelCase{"doubleClick",
                                 [](QWidget *w) {
                                     sendMouse(w, QEvent::MouseButtonDblClick, w->rect().center());
                                 }}),
    [](const ::testing::TestParamInfo<CancelCase> &tp) { return std::string(tp.param.name); });

TEST(SimpleRenameEdit, RowSelectedWithOthersStartsNoEdit)
{
    ListHost host(QAbstractItemView::MultiSelection);
    host.list.item(0)->setSelected(true);
    host.list.item(2)->setSelected(true);
    SimpleRenameEdit *edit = host.edits.at(0);

    // With several rows selected the press is handed on to the list, which may change the
    // selection; what matters is that no edit starts.
    sendMouse(edit, QEvent::MouseButtonPress, edit->rect().center());
    settle(900);
    EXPECT_FALSE(isEditing(edit));
}

TEST(SimpleRenameEdit, RightPressStartsNoEdit)
{
    ListHost host;
    host.list.setCurrentRow(0);
    SimpleRenameEdit *edit = host.edits.at(0);
    sendMouse(edit, QEvent::MouseButtonPress, edit->rect().center(), Qt::RightButton);
    sendMouse(edit, QEvent::MouseButtonRelease, edit->rect().center(), Qt::RightButton);
    settle(900);
    EXPECT_FALSE(isEditing(edit));
}

TEST(SimpleRenameEdit, EditOutsideAListStartsOnlyOnRequest)
{
    Host host(QStringLiteral("Body"));
    settle(350);
    pressCentre(host.edit);
    settle(900);
    EXPECT_FALSE(isEditing(host.edit));
    host.edit->startEditing();
    EXPECT_TRUE(isEditing(host.edit));
}

} // namespace
