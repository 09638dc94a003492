// The design tool menu: its buttons and exclusive group, the ids it announces, unchecking by
// dialog name, enabling, fitting into the work area's height, the scroll buttons, the hover
// images and the keyboard shortcuts.

#include <widgets/MenuListWidget.h>

#include "StyleTestSupport.h"
#include "WidgetsTestSupport.h"

#include <support/QtPrinters.h>
#include <support/Wait.h>

#include <QAbstractButton>
#include <QApplication>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QHash>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTranslator>
#include <QWindow>

#include <gtest/gtest.h>

#include <vector>

using fenrik::test::guardMs;
using fenrik::test::waitUntil;

namespace {

// The tool menu tests run off this table. The fixture's tool() turns a menu id into an object name
// and finds the button, a click, key or slot call drives it, and the signal spy, the checked ids
// or the rendered icon images give the result to compare. The fixture places a fresh menu in a
// shown host window for each test, because hover, layout and shortcuts need a real window. The
// last test builds its own host instead, so that it can apply the style sheet first.
struct ToolCase
{
    // Menu id from 1 to 11, as the signal announces it and setMenuButtonEnabled() takes it. The
    // group id and the menuButton() index are one less: Move is 4 here and 3 there.
    int id;
    const char *objectName;
    const char *caption;
    const char *toolTip;
    // Source text of the key. The form test compares it as a QKeySequence, so the parsed key has
    // to match and not the spelling.
    const char *shortcut;
    // The two file names must match the resource spelling letter for letter, because menuImage()
    // joins them to the folder as they are and a QIcon for a path that does not exist raises no
    // error.
    const char *normalImage;
    const char *hoverImage;
    // Name that sltCloseMenuCheckable() takes to uncheck this tool. It cannot be derived from the
    // other columns: id 8 is MenuBtn_Track, captioned Trace and unchecked by TraceDlg.
    const char *dialogName;
};

// Rows stay in id order without gaps, because tool(id) reads kTools[id - 1]: id 6 reads index 5,
// the Scale row. The hover tests also index the table directly, with 3 for Move, 4 for Rotation
// and 5 for Scale.
const ToolCase kTools[] = {
    {1, "MenuBtn_Object", "Object", "", "", "MenuImage_Layers_normal.svg",
     "MenuImage_Layers_hover.svg", "ObjectDlg"},
    {2, "MenuBtn_Add", "Add", "", "", "MenuImage_Add_normal.svg", "MenuImage_Add_hover.svg",
     "AddDlg"},
    {3, "MenuBtn_Create", "Create", "", "", "MenuImage_Create_nomal.svg",
     "MenuImage_Create_hover.svg", "CreateDlg"},
    {4, "MenuBtn_Move", "Move", "Move(M)", "M", "MenuImage_Move_normal.svg",
     "MenuImage_Move_hover.svg", "MoveDlg"},
    {5, "MenuBtn_Rotation", "Rotation", "Rotation(R)", "R", "MenuImage_Ratation_normal.svg",
     "MenuImage_Ratation_hover.svg", "RotateDlg"},
    {6, "MenuBtn_Scale", "Scale", "Scale(S)", "S", "MenuImage_Zoom_normal.svg",
     "MenuImage_Zoom_hover.svg", "ScaleDlg"},
    {7, "MenuBtn_Array", "Array", "", "", "MenuImage_Array_normal.svg",
     "MenuImage_Array_hover.svg", "ArrayDlg"},
    {8, "MenuBtn_Track", "Trace", "", "", "MenuImage_Track_normal.svg",
     "MenuImage_Track_hover.svg", "TraceDlg"},
    {9, "MenuBtn_Mirror", "Mirror", "", "", "MenuImage_Mirror_normal.svg",
     "MenuImage_Mirror_hover.svg", "MirrorDlg"},
    {10, "MenuBtn_Undo", "Undo", "", "", "MenuImage_Previous_normal.svg",
     "MenuImage_Previous_hover.svg", "Undo"},
    {11, "MenuBtn_Redo", "Redo", "", "", "MenuImage_Redo_normal.svg",
     "MenuImage_Redo_hover.svg", "Redo"},
};

// Asks for 24, the icon size the form test expects of the buttons, so that two icons are compared
// by what they draw and not by where they came from.
QImage toolImage(const QIcon &icon)
{
    return widgetstest::iconImage(icon, 24);
}

// Takes the expected picture through the same QIcon and toolImage() route as a button's own icon,
// so both sides of a comparison are rendered alike.
QImage menuImage(const char *file)
{
    return toolImage(QIcon(QStringLiteral(":/images/MenuImage/") + QLatin1String(file)));
}

// Translates a few texts of one context, as a loaded translation table would.
class MapTranslator : public QTranslator
{
public:
    // Looks up by source text alone; the disambiguation and the plural count are ignored.
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        // A null string tells Qt that this translator has no entry, so the search goes on and ends
        // at the source text.
        if (qstrcmp(context, "MenuListWidget") != 0)
            return QString();
        // value() gives a null string for a missing key, so a text left out of the table falls
        // through the same way: with only "Move" listed, "Scale" stays "Scale".
        return table.value(QString::fromUtf8(sourceText));
    }
    // No translation file is loaded, so the base class would report itself empty, and Qt sends no
    // language change when an empty translator is installed. The test that switches the language
    // while the menu is shown depends on that event.
    bool isEmpty() const override { return false; }
    QHash<QString, QString> table;
};

// The menu placed over a stand-in work area, as the work area places it.
class MenuListWidgetFixture : public ::testing::Test
{
protected:
    // The order matters: windowHandle() is null until showing the host has created its native
    // window, so the mouse moves have to come last.
    void SetUp() override
    {
        // The menu is 62 wide and starts at x 12, so it ends at x 73. That leaves a wide strip on
        // the right where the pointer can rest off every tool.
        host.resize(400, 900);
        menu = new MenuListWidget(&host);
        menu->move(12, 12);
        host.show();
        QApplication::processEvents();
        // The first synthetic move into a new window only introduces the pointer to it.
        QTest::mouseMove(host.windowHandle(), QPoint(390, 10));
        // Both points lie right of the column, so each test starts with no tool under the pointer.
        QTest::mouseMove(host.windowHandle(), QPoint(380, 20));
        QApplication::processEvents();
    }

    // Searches by object name and not through the menu's own accessors, which lets the form test
    // check menuButton() against an independent lookup. The id has to be 1 to 11, as it indexes
    // the table unchecked.
    QToolButton *tool(int id) const
    {
        return menu->findChild<QToolButton *>(QLatin1String(kTools[id - 1].objectName));
    }
    QPushButton *pushButton(const char *name) const
    {
        return menu->findChild<QPushButton *>(QLatin1String(name));
    }
    QScrollArea *scrollArea() const
    {
        return menu->findChild<QScrollArea *>(QStringLiteral("scrollArea"));
    }
    // Asks each button instead of the group's single checkedButton(), so lost exclusivity shows up
    // as two ids. No checked button gives an empty vector, and the ids come in table order.
    std::vector<int> checkedIds() const
    {
        std::vector<int> ids;
        for (const ToolCase &t : kTools) {
            if (tool(t.id)->isChecked())
                ids.push_back(t.id);
        }
        return ids;
    }
    // Delivers pending layout requests and resizes, so that geometry read afterwards is settled.
    void layOut() { QApplication::processEvents(); }
    // Moves the real mouse within the host window, so enter, leave and under-mouse follow.
    void mouseTo(const QWidget *target, const QPoint &local)
    {
        // The event goes to the window and not to the target, so the point is mapped into host
        // coordinates: (0, 0) of the menu becomes (12, 12). Qt then works out which child gets the
        // enter or leave.
        QTest::mouseMove(host.windowHandle(), target->mapTo(&host, local));
        QApplication::processEvents();
    }
    void mouseOver(const QWidget *target) { mouseTo(target, target->rect().center()); }
    void mouseAway() { QTest::mouseMove(host.windowHandle(), QPoint(300, 880)); }

    // Owns the menu as its parent, so the pointer below needs no delete.
    QWidget host;
    MenuListWidget *menu = nullptr;
};

TEST_F(MenuListWidgetFixture, FormHoldsTheToolButtonsInGroupOrder)
{
    EXPECT_EQ(menu->objectName(), QStringLiteral("MenuListWidget"));
    // Equal minimum and maximum pin the width at 62.
    EXPECT_EQ(menu->minimumWidth(), 62);
    EXPECT_EQ(menu->maximumWidth(), 62);
    EXPECT_TRUE(menu->buttonGroup()->exclusive());
    EXPECT_EQ(menu->buttonGroup()->buttons().size(), 11);
    EXPECT_EQ(menu->objectButton(), tool(1));
    // Valid indexes are 0 to 10, so -1 and 11 are the nearest values outside on either side; both
    // have to give null.
    EXPECT_EQ(menu->menuButton(-1), nullptr);
    EXPECT_EQ(menu->menuButton(11), nullptr);

    for (const ToolCase &t : kTools) {
        QToolButton *button = tool(t.id);
        // The lines below dereference the button, so a missing one has to end the test here.
        ASSERT_NE(button, nullptr) << t.objectName;
        EXPECT_EQ(menu->menuButton(t.id - 1), button) << t.objectName;
        EXPECT_EQ(menu->buttonGroup()->id(button), t.id - 1) << t.objectName;
        EXPECT_TRUE(button->isCheckable()) << t.objectName;
        EXPECT_GE(button->minimumWidth(), 62) << t.objectName;
        EXPECT_GE(button->minimumHeight(), 56) << t.objectName;
        EXPECT_EQ(button->text(), QLatin1String(t.caption)) << t.objectName;
        EXPECT_EQ(button->toolTip(), QLatin1String(t.toolTip)) << t.objectName;
        EXPECT_EQ(button->shortcut(), QKeySequence(QLatin1String(t.shortcut))) << t.objectName;
        EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonTextUnderIcon) << t.objectName;
        EXPECT_EQ(button->iconSize(), QSize(24, 24)) << t.objectName;
        // Holds only while the pointer is off the menu and nothing is checked, which is how
        // SetUp() leaves it; a hovered or checked tool shows its hover image.
        EXPECT_EQ(toolImage(button->icon()), menuImage(t.normalImage)) << t.objectName;
    }
    EXPECT_EQ(tool(1)->maximumSize(), QSize(62, 56));
}

// Reads the layout items in sequence, which checks order and grouping together: ten tools, three
// lines and a closing spacer make 14 entries. The object button is not among them, as it lies
// outside this column.
TEST_F(MenuListWidgetFixture, ColumnIsGroupedByThinLines)
{
    auto *column = menu->findChild<QWidget *>(QStringLiteral("widget_menuWdg"));
    ASSERT_NE(column, nullptr);
    QStringList order;
    for (int i = 0; i < column->layout()->count(); ++i) {
        QLayoutItem *item = column->layout()->itemAt(i);
        // A spacer item has no widget, so widget() is null and a placeholder name stands in for
        // it.
        order << (item->widget() ? item->widget()->objectName() : QStringLiteral("<spacer>"));
    }
    EXPECT_EQ(order, (QStringList{"MenuBtn_Add", "MenuBtn_Create", "label", "MenuBtn_Move",
                                  "MenuBtn_Rotation", "MenuBtn_Scale", "label_2", "MenuBtn_Array",
                                  "MenuBtn_Track", "MenuBtn_Mirror", "label_3", "MenuBtn_Undo",
                                  "MenuBtn_Redo", "<spacer>"}));
    for (const char *name : {"label", "label_2", "label_3"}) {
        auto *line = column->findChild<QLabel *>(QLatin1String(name));
        ASSERT_NE(line, nullptr) << name;
        // The label's real height after layout is compared, not its limits; one pixel without text
        // is what makes it a line.
        EXPECT_EQ(line->height(), 1) << name;
        EXPECT_TRUE(line->text().isEmpty()) << name;
    }
}

TEST_F(MenuListWidgetFixture, TextsAreTranslatedInTheMenuContext)
{
    // The translator has to be in place before the second menu is built, as the captions are read
    // straight after its construction.
    MapTranslator translator;
    // "M" becomes "K" to show that the shortcut itself passes through translation; the tooltip
    // alone would not prove that.
    translator.table = {{"Move", QStringLiteral("移动")},
                        {"Move(M)", QStringLiteral("移动(M)")},
                        {"M", QStringLiteral("K")},
                        {"Trace", QStringLiteral("追踪")}};
    QCoreApplication::installTranslator(&translator);
    MenuListWidget translated;
    // Qt posts the resulting language change to top-level widgets. No events are processed before
    // the checks, so the captions set during construction can still be read; calling
    // processEvents() here could turn them back to English.
    QCoreApplication::removeTranslator(&translator);
    auto *move = translated.findChild<QToolButton *>(QStringLiteral("MenuBtn_Move"));
    auto *trace = translated.findChild<QToolButton *>(QStringLiteral("MenuBtn_Track"));
    EXPECT_EQ(move->text(), QStringLiteral("移动"));
    EXPECT_EQ(move->toolTip(), QStringLiteral("移动(M)"));
    EXPECT_EQ(move->shortcut(), QKeySequence(QStringLiteral("K")));
    EXPECT_EQ(trace->text(), QStringLiteral("追踪"));
    // The scroll buttons carry fixed texts.
    EXPECT_EQ(translated.findChild<QPushButton *>(QStringLiteral("pushButton_Up"))->text(),
              QStringLiteral("向上"));
    EXPECT_EQ(translated.findChild<QPushButton *>(QStringLiteral("pushButton_Down"))->text(),
              QStringLiteral("向下"));
}

// A language switched while the menu is shown reaches its captions, and switching back
// restores them.
TEST_F(MenuListWidgetFixture, CaptionsFollowALanguageSwitchedWhileShown)
{
    auto *move = menu->findChild<QToolButton *>(QStringLiteral("MenuBtn_Move"));
    ASSERT_EQ(move->text(), QStringLiteral("Move"));
    MapTranslator translator;
    translator.table = {{"Move", QStringLiteral("移动")}, {"Move(M)", QStringLiteral("移动(M)")}};
    QCoreApplication::installTranslator(&translator);
    // The language change reaches the menu through the event queue, so the captions are not
    // expected to change before the events are processed.
    QApplication::processEvents();
    EXPECT_EQ(move->text(), QStringLiteral("移动"));
    EXPECT_EQ(move->toolTip(), QStringLiteral("移动(M)"));
    QCoreApplication::removeTranslator(&translator);
    QApplication::processEvents();
    // With the translator gone the lookup ends at the source text again, so the menu has to look
    // its texts up anew and not keep the translated ones.
    EXPECT_EQ(move->text(), QStringLiteral("Move"));
}

TEST_F(MenuListWidgetFixture, ClickChecksOneButtonAndAnnouncesItsMenuId)
{
    QSignalSpy spy(menu, &MenuListWidget::sigMenubuttonClickedById);
    for (const ToolCase &t : kTools) {
        QTest::mouseClick(tool(t.id), Qt::LeftButton);
        // One click gives exactly one announcement, although from the second tool on it also
        // unchecks the previous button. takeFirst() then empties the spy, so the count starts from
        // zero for the next tool.
        ASSERT_EQ(spy.count(), 1) << t.objectName;
        const QList<QVariant> args = spy.takeFirst();
        EXPECT_EQ(args.at(0).toInt(), t.id) << t.objectName;
        // Tools 1 to 9 report their own top-left corner in screen coordinates, while Undo (10) and
        // Redo (11) report (0, 0) when clicked.
        const QPoint expected = t.id <= 9 ? tool(t.id)->mapToGlobal(QPoint(0, 0)) : QPoint(0, 0);
        EXPECT_EQ(args.at(1).toPoint(), expected) << t.objectName;
        EXPECT_EQ(checkedIds(), std::vector<int>{t.id}) << t.objectName;
    }
}

// An exclusive group does not let a click uncheck its checked button, so the second click changes
// no state. The second announcement therefore has to come from the click itself and not from a
// toggle.
TEST_F(MenuListWidgetFixture, ClickingTheCheckedButtonAgainKeepsItAndAnnouncesAgain)
{
    QSignalSpy spy(menu, &MenuListWidget::sigMenubuttonClickedById);
    QTest::mouseClick(tool(6), Qt::LeftButton);
    QTest::mouseClick(tool(6), Qt::LeftButton);
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(1).at(0).toInt(), 6);
    EXPECT_EQ(checkedIds(), std::vector<int>{6});
}

// Calls the slot directly, without a click, so the id can only come from the button that is
// checked at that moment.
TEST_F(MenuListWidgetFixture, ToolButtonSlotAnnouncesTheCheckedButtonByMenuId)
{
    QSignalSpy spy(menu, &MenuListWidget::sigMenubuttonClickedById);
    menu->sltToolButtonClicked();
    EXPECT_EQ(spy.count(), 0) << "nothing checked, nothing to announce";

    for (int id : {1, 4, 11}) {
        // Checking in code sends no click. The count of 1 after the slot call also shows that
        // checking alone announced nothing.
        tool(id)->setChecked(true);
        menu->sltToolButtonClicked();
        ASSERT_EQ(spy.count(), 1);
        const QList<QVariant> args = spy.takeFirst();
        // If the group id leaked out, Move would arrive as 3 instead of 4.
        EXPECT_EQ(args.at(0).toInt(), id) << "listeners answer menu ids, not group ids";
        // Redo (11) is expected to report its real position here, while a click on it reports (0,
        // 0): the fixed point belongs to the click path and not to this slot.
        EXPECT_EQ(args.at(1).toPoint(), tool(id)->mapToGlobal(QPoint(0, 0)));
    }
}

TEST_F(MenuListWidgetFixture, ClosingADialogUnchecksOnlyItsButton)
{
    for (const ToolCase &t : kTools) {
        QTest::mouseClick(tool(t.id), Qt::LeftButton);
        ASSERT_EQ(checkedIds(), std::vector<int>{t.id});
        menu->sltCloseMenuCheckable(QLatin1String(t.dialogName));
        EXPECT_TRUE(checkedIds().empty()) << t.dialogName;
    }

    struct Case
    {
        const char *name;
        const char *why;
    };
    // The names are tried while Rotation is checked. They differ from RotateDlg in case, in length
    // or altogether, and MoveDlg is a known name that belongs to a button not checked at the time.
    const Case untouched[] = {
        {"DesignWgt", "the project set-up form closing"},
        {"rotatedlg", "names compare case-sensitively"},
        {"ROTATEDLG", "names compare case-sensitively"},
        {"Rotate", "no such dialog"},
        {"", "no such dialog"},
        {"MoveDlg", "another dialog's name"},
    };
    // Rotation stays checked through the whole loop, so each name has something it could wrongly
    // uncheck.
    QTest::mouseClick(tool(5), Qt::LeftButton);
    for (const Case &c : untouched) {
        menu->sltCloseMenuCheckable(QLatin1String(c.name));
        EXPECT_EQ(checkedIds(), std::vector<int>{5}) << c.name << ": " << c.why;
    }
    // The exact name comes last and does uncheck the button, which shows that the loop did not
    // pass merely because the slot had no effect.
    menu->sltCloseMenuCheckable(QStringLiteral("RotateDlg"));
    EXPECT_TRUE(checkedIds().empty());
}

// An exclusive QButtonGroup ignores setChecked(false) on its checked button, so unchecking by
// dialog name needs a way round that rule. This checks that the rule is back in force afterwards.
TEST_F(MenuListWidgetFixture, GroupStaysExclusiveAfterUnchecking)
{
    QTest::mouseClick(tool(4), Qt::LeftButton);
    menu->sltCloseMenuCheckable(QStringLiteral("MoveDlg"));
    EXPECT_TRUE(menu->buttonGroup()->exclusive());
    // Two further clicks test the behaviour as well as the flag: without exclusivity both 7 and 9
    // would stay checked.
    QTest::mouseClick(tool(7), Qt::LeftButton);
    QTest::mouseClick(tool(9), Qt::LeftButton);
    EXPECT_EQ(checkedIds(), std::vector<int>{9});
}

TEST_F(MenuListWidgetFixture, EnablingSingleButtonsTheWholeMenuOrAllButtons)
{
    // isEnabled() is the effective state and includes the parents, so a disabled menu gives an
    // empty list whatever the buttons' own flags say.
    const auto enabledIds = [this] {
        std::vector<int> ids;
        for (const ToolCase &t : kTools) {
            if (tool(t.id)->isEnabled())
                ids.push_back(t.id);
        }
        return ids;
    };
    const std::vector<int> all = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};

    // 0 and 12 border the valid range of 1 to 11. An id outside it has to be ignored and must not
    // reach a neighbouring button.
    for (int outside : {0, 12, -1, 100}) {
        menu->setMenuButtonEnabled(outside, false);
        EXPECT_EQ(enabledIds(), all) << "id " << outside;
    }
    menu->setMenuButtonEnabled(5, false);
    EXPECT_EQ(enabledIds(), (std::vector<int>{1, 2, 3, 4, 6, 7, 8, 9, 10, 11}));
    menu->setMenuButtonEnabled(5, true);
    EXPECT_EQ(enabledIds(), all);

    // The work area's busy state: only the object button stays usable.
    menu->setAllMenuButtonsEnabled(false);
    // Has to follow the call for all buttons, which would switch this one off again. The menu
    // itself stays enabled, since no child of a disabled widget can be used.
    menu->setMenuButtonEnabled(1, true);
    EXPECT_TRUE(menu->isEnabled());
    EXPECT_EQ(enabledIds(), std::vector<int>{1});

    menu->setMenuEnabled(false);
    EXPECT_FALSE(menu->isEnabled());
    EXPECT_TRUE(enabledIds().empty());
    menu->setMenuEnabled(true);
    EXPECT_TRUE(menu->isEnabled());
    // Ten of the buttons had been switched off one by one before the menu was disabled, yet all
    // eleven are back. Enabling the menu therefore does more than restore the widget's own flag,
    // and a caller's single switches do not outlast it.
    EXPECT_EQ(enabledIds(), all);
}

TEST_F(MenuListWidgetFixture, FitsTheAvailableHeightWithoutCreeping)
{
    menu->adjustToHeight(1000);
    layOut();
    // Height with room to spare, the reference for the repeated calls and for the content height
    // further down.
    const int roomy = menu->height();
    EXPECT_FALSE(pushButton("pushButton_Up")->isVisible());
    EXPECT_FALSE(pushButton("pushButton_Down")->isVisible());
    EXPECT_EQ(scrollArea()->verticalScrollBar()->maximum(), 0) << "every button is in view";
    // Maps the bottom edge of the last tool into the viewport, which shows that it is really in
    // view; a scroll range of 0 alone would not tell.
    QToolButton *last = tool(11);
    EXPECT_LE(last->mapTo(scrollArea()->viewport(), QPoint(0, last->height())).y(),
              scrollArea()->viewport()->height());

    // Resizing the work area calls it again and again; the menu must not grow on each call.
    for (int round = 0; round < 3; ++round) {
        menu->adjustToHeight(1000);
        layOut();
        EXPECT_EQ(menu->height(), roomy) << "round " << round;
        EXPECT_FALSE(pushButton("pushButton_Up")->isVisible()) << "round " << round;
    }

    // The content is the menu's height less the room of 20 below it.
    const int content = roomy - 20;
    struct Case
    {
        int available;
        bool scrolls;
        int height;
    };
    // The limit is the content alone, without the room of 20. With a content of 600, an available
    // 600 still fits and gives a height of 620, while 599 brings the scroll buttons and a height
    // of 599. The 900 comes after the small values to show that the menu grows back and hides the
    // buttons again.
    const Case cases[] = {
        {content, false, content + 20},
        {content - 1, true, content - 1},
        {300, true, 300},
        {120, true, 120},
        {900, false, content + 20},
    };
    for (const Case &c : cases) {
        menu->adjustToHeight(c.available);
        layOut();
        EXPECT_EQ(menu->height(), c.height) << "available " << c.available;
        EXPECT_EQ(pushButton("pushButton_Up")->isVisible(), c.scrolls) << c.available;
        EXPECT_EQ(pushButton("pushButton_Down")->isVisible(), c.scrolls) << c.available;
        if (c.scrolls) {
            QPushButton *down = pushButton("pushButton_Down");
            EXPECT_LE(down->mapTo(menu, QPoint(0, down->height())).y(), menu->height())
                << "the down button stays inside the menu at " << c.available;
            EXPECT_GT(scrollArea()->verticalScrollBar()->maximum(), 0)
                << "the rest of the column is reached by scrolling at " << c.available;
            // The scroll area has to leave room for the object button and for the scroll buttons
            // too, hence strictly less. At 300 available and a tool at least 56 high, its cap lies
            // below 244.
            EXPECT_LT(scrollArea()->maximumHeight(), c.available - tool(1)->height());
        }
    }
}

TEST_F(MenuListWidgetFixture, ScrollButtonsJumpThenStepWhileHeld)
{
    menu->adjustToHeight(300);
    layOut();
    QScrollBar *bar = scrollArea()->verticalScrollBar();
    // The first jump of 30 and the steps of 10 need room, otherwise clamping at the bottom would
    // spoil the arithmetic below.
    ASSERT_GT(bar->maximum(), 100);
    EXPECT_EQ(scrollArea()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(scrollArea()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QPushButton *up = pushButton("pushButton_Up");
    QPushButton *down = pushButton("pushButton_Down");
    // Only these step the column while a button is held.
    auto *upTimer = menu->findChild<QTimer *>(QStringLiteral("MenuListWidgetUpTimer"));
    auto *downTimer = menu->findChild<QTimer *>(QStringLiteral("MenuListWidgetDownTimer"));
    ASSERT_NE(upTimer, nullptr);
    ASSERT_NE(downTimer, nullptr);

    QTest::mousePress(down, Qt::LeftButton);
    // The jump of 30 comes with the press itself; no event loop has run that could have fired a
    // timer.
    EXPECT_EQ(bar->value(), 30);
    ASSERT_TRUE(waitUntil([&] { return bar->value() > 30; })) << "holding keeps scrolling";
    // Several ticks may pass before the wait returns, so the multiple is checked and not an exact
    // value: 40 or 60 passes, 45 would not.
    EXPECT_EQ((bar->value() - 30) % 10, 0);
    QTest::mouseRelease(down, Qt::LeftButton);
    const int stopped = bar->value();
    EXPECT_FALSE(downTimer->isActive()) << "releasing stops the scrolling";
    EXPECT_FALSE(upTimer->isActive());

    // A release without a running timer changes nothing.
    QTest::mouseRelease(down, Qt::LeftButton);
    QTest::mouseRelease(up, Qt::LeftButton);
    EXPECT_FALSE(downTimer->isActive());
    EXPECT_FALSE(upTimer->isActive());
    EXPECT_EQ(bar->value(), stopped);

    QTest::mousePress(up, Qt::LeftButton);
    // The wait above ended beyond 30 in steps of 10, so the bar stopped at 40 or more; from 40 the
    // press jumps back to 10 at once.
    EXPECT_EQ(bar->value(), std::max(0, stopped - 30));
    ASSERT_TRUE(waitUntil([&] { return bar->value() == 0; })) << "the bar clamps at the top";
    // A further step while the button is still held stays at the top.
    QSignalSpy upStep(upTimer, &QTimer::timeout);
    // Waits for a real tick of the timer. Without one, a value still at 0 would not show that a
    // step is clamped.
    ASSERT_TRUE(upStep.wait(guardMs(5000)));
    EXPECT_EQ(bar->value(), 0);
    QTest::mouseRelease(up, Qt::LeftButton);

    QTest::mousePress(down, Qt::LeftButton);
    // The distance to the end need not be a multiple of 10, so the last step may be cut short; the
    // bar has to land on the maximum all the same.
    ASSERT_TRUE(waitUntil([&] { return bar->value() == bar->maximum(); }));
    QTest::mouseRelease(down, Qt::LeftButton);
    EXPECT_EQ(bar->value(), bar->maximum()) << "and at the bottom";
}

TEST_F(MenuListWidgetFixture, HoverImageFollowsTheMouseUnlessChecked)
{
    const ToolCase &move = kTools[3];
    QToolButton *button = tool(move.id);
    // If both pictures rendered alike, every comparison below would pass whichever one was shown.
    ASSERT_NE(menuImage(move.normalImage), menuImage(move.hoverImage));

    // Starts from outside, so that the next move really crosses into the button and causes an
    // enter.
    mouseAway();
    mouseOver(button);
    EXPECT_TRUE(button->underMouse());
    EXPECT_EQ(toolImage(button->icon()), menuImage(move.hoverImage));
    mouseAway();
    EXPECT_EQ(toolImage(button->icon()), menuImage(move.normalImage));

    // A checked button keeps the hover image after the mouse leaves.
    mouseOver(button);
    QTest::mouseClick(button, Qt::LeftButton);
    mouseAway();
    EXPECT_EQ(toolImage(button->icon()), menuImage(move.hoverImage));

    // Checking another button switches the first one back.
    const ToolCase &scale = kTools[5];
    // This click is delivered straight to the widget and the pointer stays away, so the hover
    // image expected on Scale comes from its checked state and not from hovering.
    QTest::mouseClick(tool(scale.id), Qt::LeftButton);
    EXPECT_EQ(toolImage(button->icon()), menuImage(move.normalImage));
    EXPECT_EQ(toolImage(tool(scale.id)->icon()), menuImage(scale.hoverImage));
}

TEST_F(MenuListWidgetFixture, UncheckingUnderTheMouseKeepsHoverUntilTheMouseLeaves)
{
    const ToolCase &rotation = kTools[4];
    QToolButton *button = tool(rotation.id);
    mouseAway();
    mouseOver(button);
    QTest::mouseClick(button, Qt::LeftButton);
    menu->sltCloseMenuCheckable(QLatin1String(rotation.dialogName));
    EXPECT_FALSE(button->isChecked());
    // The hover image has two reasons, being checked and being under the mouse. Unchecking removes
    // the first while the second still holds, so the picture must not change yet.
    EXPECT_EQ(toolImage(button->icon()), menuImage(rotation.hoverImage));
    mouseAway();
    EXPECT_EQ(toolImage(button->icon()), menuImage(rotation.normalImage));

    // Unchecked away from the mouse: straight back to the normal image.
    QTest::mouseClick(button, Qt::LeftButton);
    menu->sltCloseMenuCheckable(QLatin1String(rotation.dialogName));
    EXPECT_EQ(toolImage(button->icon()), menuImage(rotation.normalImage));
}

TEST_F(MenuListWidgetFixture, LetterShortcutsClickMoveRotateAndScale)
{
    // Qt matches shortcuts against the active window, so the keys would do nothing before the host
    // is active.
    host.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    QSignalSpy spy(menu, &MenuListWidget::sigMenubuttonClickedById);
    const struct
    {
        Qt::Key key;
        int id;
    } cases[] = {{Qt::Key_M, 4}, {Qt::Key_R, 5}, {Qt::Key_S, 6}};
    for (const auto &c : cases) {
        spy.clear();
        // The key goes to the host and not to a button; the shortcut system finds the tool.
        QTest::keyClick(&host, c.key);
        // A button answers its shortcut with an animated click that completes after a short delay,
        // so the signal is waited for and not expected at once.
        ASSERT_TRUE(waitUntil([&] { return spy.count() == 1; })) << c.id;
        EXPECT_EQ(spy.at(0).at(0).toInt(), c.id);
        EXPECT_EQ(checkedIds(), std::vector<int>{c.id});
    }
}

} // namespace

namespace {

// Pixels of `area` at or darker than `level` (grey), and whether any of them are bluish.
struct Ink
{
    // The two counts are independent: a dark and strongly blue pixel adds to both.
    int dark = 0;
    int blue = 0;
};

// QRect::bottom() and right() are the last row and column inside the area, hence the <= in both
// loops. The area has to lie within the image.
Ink inkIn(const QImage &image, const QRect &area, int level)
{
    Ink ink;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qGray(p) <= level)
                ++ink.dark;
            // Neutral greys have equal or nearly equal channels and stay far below 60; a pixel
            // with red 20 and blue 120 differs by 100 and counts.
            if (qBlue(p) - qRed(p) > 60)
                ++ink.blue;
        }
    }
    return ink;
}

} // namespace

// A tool the work area switches off must not look usable: greyed caption and image, also when
// it is under the mouse or was left checked.
TEST(MenuListWidgetLook, ADisabledToolIsGreyedUnderTheApplicationSheet)
{
    // Declared before the host, so it is destroyed after the widgets that are drawn with it.
    styletest::AppStyleSheet applied(styletest::loadWhiteStyle());
    QWidget host;
    host.resize(200, 900);
    auto *menu = new MenuListWidget(&host);
    menu->move(12, 12);
    host.show();
    QApplication::processEvents();
    QTest::mouseMove(host.windowHandle(), QPoint(190, 10));
    QTest::mouseMove(host.windowHandle(), QPoint(180, 890));
    QApplication::processEvents();

    // Pending events run first, so that a changed state or hover is drawn. The fixed format makes
    // images comparable and pixels readable in the same way.
    const auto grab = [](QToolButton *button) {
        QApplication::processEvents();
        return button->grab().toImage().convertToFormat(QImage::Format_RGB32);
    };
    // Black caption and dark image outlines count as ink; the disabled grey (#8E8F90) does not.
    constexpr int kInk = 110;
    struct Case
    {
        const char *name;
        bool checked;
        bool underMouse;
    };
    // One tool idle, one hovered and one checked, the three states in which disabled styling could
    // lose to another rule.
    const Case cases[] = {
        {"MenuBtn_Add", false, false},
        {"MenuBtn_Create", false, true},
        {"MenuBtn_Scale", true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto *button = menu->findChild<QToolButton *>(QLatin1String(c.name));
        ASSERT_NE(button, nullptr);
        const QImage enabled = grab(button);
        // The icon height plus 6 splits the button: 24 + 6 puts rows 0 to 29 in the icon area and
        // the rest in the caption area.
        const int iconBottom = button->iconSize().height() + 6;
        const QRect iconArea(0, 0, enabled.width(), iconBottom);
        const QRect captionArea(0, iconBottom, enabled.width(), enabled.height() - iconBottom);
        // The check is only worth something if the enabled tool shows ink in both places.
        ASSERT_GT(inkIn(enabled, captionArea, kInk).dark, 10);
        ASSERT_GT(inkIn(enabled, iconArea, kInk).dark, 10);

        button->setChecked(c.checked);
        button->setEnabled(false);
        // The pointer arrives after the tool is disabled, so the hover meets a button that is
        // already off.
        if (c.underMouse)
            QTest::mouseMove(host.windowHandle(), button->mapTo(&host, button->rect().center()));
        const QImage disabled = grab(button);
        EXPECT_NE(enabled, disabled);
        const Ink caption = inkIn(disabled, captionArea, kInk);
        const Ink icon = inkIn(disabled, iconArea, kInk);
        // #8E8F90 has a grey value of about 142, above the level of 110, so text in that colour
        // counts no dark pixel. Its blue exceeds its red by 2, far from the 60 that counts as
        // bluish.
        EXPECT_EQ(caption.dark, 0);
        EXPECT_EQ(caption.blue, 0);
        EXPECT_EQ(icon.dark, 0);
        EXPECT_EQ(icon.blue, 0);

        button->setEnabled(true);
        button->setChecked(false);
        // Puts the pointer back off the column, so the next tool is first drawn without hover.
        QTest::mouseMove(host.windowHandle(), QPoint(180, 890));
    }
}
