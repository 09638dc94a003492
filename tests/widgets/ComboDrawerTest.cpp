// Behaviour of the drop-down combo box (pop-up width and frame, width tool tips, the wheel
// rule, click-to-toggle pop-up) and of the drawer dialog base (open and close animations,
// Escape, loss of activation, anchor keeping).

#include <widgets/CusComboBox.h>
#include <widgets/DrawerDialogBase.h>

#include <support/Gui.h>
#include <support/Wait.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QHoverEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using fenrik::test::click;
using fenrik::test::waitUntil;

namespace {

// The tool tip cases need this text to be wider than a 160 pixel box and the short one to fit in
// it; other texts must keep that relation.
const QString kLongText =
    QStringLiteral("Flat end mill 6 mm, two flutes, carbide, for aluminium and hard plastics");
const QString kShortText = QStringLiteral("Ball 2");

// Qt puts the list view into a container that is the real pop-up window, so the view's parent is
// the one to measure. view() creates that container when needed, so this also works before the
// list was first opened.
QWidget *popupOf(CusComboBox *box)
{
    QWidget *view = box->view();
    return view->parentWidget() ? view->parentWidget() : view->window();
}

// Sends the event straight to the widget, so no real pointer is needed and its effect can be
// checked as soon as this returns. The old position is one pixel to the left, which makes it a
// true move.
void hover(QWidget *target, const QPoint &pos)
{
    QHoverEvent event(QEvent::HoverMove, pos, pos - QPoint(1, 0));
    QCoreApplication::sendEvent(target, &event);
}

// Near the left end of an edit field, where its text starts.
QPoint textStart(const QWidget *edit)
{
    return QPoint(5, edit->height() / 2);
}

// A window with the combo box under test and a line edit that can take the focus away from it.
// Both are children of the window, so the pointers hold as long as the host does.
struct ComboHost
{
    QWidget window;
    CusComboBox *box = nullptr;
    QLineEdit *other = nullptr;

    explicit ComboHost(const QStringList &items, int boxWidth = 160)
    {
        window.setGeometry(100, 100, boxWidth + 40, 120);
        box = new CusComboBox(&window);
        box->addItems(items);
        box->setGeometry(20, 20, boxWidth, 28);
        other = new QLineEdit(&window);
        other->setGeometry(20, 70, boxWidth, 28);
        window.show();
        // A widget has the focus only while its window is the active one, so the focus tests
        // depend on this.
        QApplication::setActiveWindow(&window);
        QCoreApplication::processEvents();
    }
    ~ComboHost()
    {
        // The tool tip is shared by the whole application: one left open would make the next case,
        // which expects none, fail. This runs before the window member is destroyed, so the box
        // still exists.
        box->hidePopup();
        QToolTip::hideText();
        QCoreApplication::processEvents();
    }
};

// ---------------------------------------------------------------------------------------------
// Drop-down combo box

TEST(CusComboBox, PopupIsFramelessTranslucentAndExactlyAsWideAsTheBox)
{
    struct Case
    {
        const char *name;
        int boxWidth;
        QStringList items;
    };
    // One case would widen a pop-up that follows its entries, the other would shrink it; both must
    // end at the width of the box.
    const std::vector<Case> cases = {
        {"entries wider than the box", 120, {kShortText, kLongText}},
        {"entries narrower than the box", 320, {kShortText, QStringLiteral("V 60")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ComboHost host(c.items, c.boxWidth);
        host.box->showPopup();
        QWidget *popup = popupOf(host.box);
        ASSERT_TRUE(waitUntil([popup] { return popup->isVisible(); }));

        EXPECT_EQ(popup->width(), c.boxWidth);
        EXPECT_EQ(popup->x(), host.box->mapToGlobal(QPoint(0, 0)).x());
        const Qt::WindowFlags flags = popup->windowFlags();
        EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
        EXPECT_TRUE(flags.testFlag(Qt::NoDropShadowWindowHint));
        // The mask strips the hints and leaves the window type. Testing the Qt::Popup flag alone
        // would also pass for Qt::Tool, which contains the same bits.
        EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Popup);
        EXPECT_TRUE(popup->testAttribute(Qt::WA_TranslucentBackground));
        EXPECT_EQ(host.box->view()->selectionMode(), QAbstractItemView::NoSelection);
    }
}

TEST(CusComboBox, OpeningWithoutCurrentEntryHighlightsTheFirstOnlyInTheList)
{
    ComboHost host({kShortText, kLongText});
    // Adding entries to an empty box makes the first one current, so the state without a current
    // entry has to be set by hand.
    host.box->setCurrentIndex(-1);
    host.box->showPopup();
    // The highlight lives in the view only. Were the box to take it over, merely opening the list
    // would choose an entry.
    EXPECT_EQ(host.box->view()->currentIndex().row(), 0);
    EXPECT_EQ(host.box->currentIndex(), -1);
}

// Where the hovered text is measured, and whether its full text appears after the delay.
TEST(CusComboBox, WidthToolTipShowsFullTextOnlyWhenCutOff)
{
    // The widget that gets the hover event. The last two both use the edit field, but the final
    // one first switches click-popup on and off, after which even a long text must bring no tip.
    enum class Target
    {
        Box,
        PopupEntry,
        PopupEntryViaView,
        EditField,
        EditFieldClickPopupOff
    };
    struct Case
    {
        const char *name;
        Target target;
        QString text;
        bool shown;
    };
    const std::vector<Case> cases = {
        {"box, long current text", Target::Box, kLongText, true},
        {"box, short current text", Target::Box, kShortText, false},
        {"pop-up entry, long", Target::PopupEntry, kLongText, true},
        {"pop-up entry, short", Target::PopupEntry, kShortText, false},
        {"pop-up entry, event through the view", Target::PopupEntryViaView, kLongText, true},
        {"edit field, long", Target::EditField, kLongText, true},
        {"edit field, short", Target::EditField, kShortText, false},
        {"edit field after click-popup off", Target::EditFieldClickPopupOff, kLongText, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ComboHost host({c.text});
        CusComboBox *box = host.box;
        // These defaults serve the plain box; the position is also used for the edit field, in
        // that field's own coordinates.
        QWidget *target = box;
        QPoint pos(10, 10);
        switch (c.target) {
        case Target::Box:
            break;
        case Target::PopupEntry:
        case Target::PopupEntryViaView: {
            // The list is opened before the entry is located, so that its rectangle is that of the
            // list as laid out on the screen.
            box->showPopup();
            QAbstractItemView *view = box->view();
            target = view->viewport();
            pos = view->visualRect(view->model()->index(0, 0)).center();
            if (c.target == Target::PopupEntryViaView) {
                // visualRect() is in viewport coordinates. An event sent to the view itself needs
                // the same spot in the view's coordinates, shifted by the viewport's offset within
                // it.
                target = view;
                pos = view->viewport()->mapToParent(pos);
            }
            break;
        }
        case Target::EditField:
        case Target::EditFieldClickPopupOff:
            // Must come first: a box that is not editable has no line edit, and lineEdit() would
            // return null below.
            box->setComboEditable(true);
            box->setEditText(c.text);
            if (c.target == Target::EditFieldClickPopupOff) {
                box->setClickPopupEnabled(true);
                box->setClickPopupEnabled(false);
            }
            target = box->lineEdit();
            break;
        }
        hover(target, pos);
        // Only the delay timer shows a tip: with none armed, none appears.
        EXPECT_EQ(box->isToolTipPending(), c.shown);
        if (c.shown) {
            ASSERT_TRUE(waitUntil([] { return QToolTip::isVisible(); }));
            EXPECT_EQ(QToolTip::text(), c.text);
        } else {
            // No waiting is needed here: the check above has shown that no timer is running which
            // could still bring a tip.
            EXPECT_FALSE(QToolTip::isVisible());
        }
    }
}

// A tool name wider than a narrow box was cut off mid-letter: the box draws it as it draws the
// same name elided by Qt to the box's text field, ending in an ellipsis.
TEST(CusComboBox, ATextWiderThanTheClosedBoxEndsInAnEllipsis)
{
    const QString name = QStringLiteral("Solder Mask Remover 60\u00b0 0.8 mm 1/8\" (3.175 mm)");
    ComboHost narrow({name}, 150);
    QStyleOptionComboBox option;
    option.initFrom(narrow.box);
    option.editable = false;
    // Asks the style for the room the text has, which is less than the 150 pixels of the box
    // because of the frame and arrow. The expected text is elided to exactly this width.
    const QRect field = narrow.box->style()->subControlRect(
        QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, narrow.box);
    const QString elided =
        narrow.box->fontMetrics().elidedText(name, Qt::ElideRight, field.width());
    // If the name fitted, both boxes would show the same full text and the picture comparison
    // would pass without any ellipsis.
    ASSERT_NE(elided, name) << "the name fits the box";
    ComboHost shortened({elided}, 150);
    // The whole pictures are compared, so both boxes must have the same size and differ in nothing
    // but the text they were given.
    EXPECT_EQ(narrow.box->grab().toImage(), shortened.box->grab().toImage());
}

TEST(CusComboBox, ToolTipIsHiddenWhenLeavingOrMovingOffTheEntries)
{
    ComboHost host({kLongText});
    QAbstractItemView *view = host.box->view();
    host.box->showPopup();
    QWidget *viewport = view->viewport();
    const QPoint onEntry = view->visualRect(view->model()->index(0, 0)).center();

    hover(viewport, onEntry);
    ASSERT_TRUE(waitUntil([] { return QToolTip::isVisible(); }));
    // This point is 50 pixels below the visible list, so there is no entry under it, though the
    // event still goes to the same viewport.
    hover(viewport, QPoint(onEntry.x(), viewport->height() + 50));
    EXPECT_TRUE(waitUntil([] { return !QToolTip::isVisible(); }));

    // A leave before the delay ends cancels the pending tip.
    hover(host.box, QPoint(10, 10));
    // Makes sure a tip was really on its way; otherwise finding none pending after the leave would
    // prove nothing.
    ASSERT_TRUE(host.box->isToolTipPending());
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(host.box, &leave);
    EXPECT_FALSE(host.box->isToolTipPending());
    EXPECT_FALSE(QToolTip::isVisible());
}

TEST(CusComboBox, StandardToolTipIsNeverShown)
{
    ComboHost host({kShortText});
    host.box->setComboEditable(true);
    // Gathered after the box became editable, since the line edit does not exist before. These are
    // the three widgets a tool tip event can meet: box, edit field and list.
    const std::vector<QWidget *> targets = {host.box, host.box->lineEdit(),
                                            host.box->view()->viewport()};
    for (QWidget *target : targets) {
        // Without a text of its own a widget shows no standard tip anyway, so the test has to set
        // one that must be held back.
        target->setToolTip(QStringLiteral("set by a page"));
        QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), target->mapToGlobal(QPoint(5, 5)));
        EXPECT_TRUE(QCoreApplication::sendEvent(target, &help));
        QCoreApplication::processEvents();
        EXPECT_FALSE(QToolTip::isVisible()) << target->metaObject()->className();
    }
}

// An unfocused box leaves the wheel to the page it sits on: the event stays unaccepted, so the
// application hands it on to the parents (which a sent, non-spontaneous event does not show).
TEST(CusComboBox, WheelStepsOnlyAFocusedBox)
{
    struct Case
    {
        const char *name;
        bool focused;
        int delta;
        int expectedIndex;
    };
    // The start is the middle of three entries, so a step either way can be seen: one notch down
    // (-120) goes from 1 to 2, one up (120) from 1 to 0, and without focus it stays 1.
    const std::vector<Case> cases = {
        {"unfocused, wheel down", false, -120, 1},
        {"unfocused, wheel up", false, 120, 1},
        {"focused, wheel down", true, -120, 2},
        {"focused, wheel up", true, 120, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ComboHost host({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        CusComboBox *box = host.box;
        box->setCurrentIndex(1);
        (c.focused ? static_cast<QWidget *>(box) : host.other)->setFocus();
        QCoreApplication::processEvents();
        // Checked before the wheel is sent, because a focus that was not granted would turn the
        // focused cases into unfocused ones.
        ASSERT_EQ(box->hasFocus(), c.focused);

        const QPoint pos(20, 14);
        QWheelEvent wheel(pos, box->mapToGlobal(pos), QPoint(), QPoint(0, c.delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(box, &wheel);

        EXPECT_EQ(box->currentIndex(), c.expectedIndex);
        EXPECT_EQ(wheel.isAccepted(), c.focused) << "an unfocused box must pass the wheel on";
    }
}

TEST(CusComboBox, ClickIntoEditFieldTogglesThePopup)
{
    ComboHost host({kShortText, kLongText});
    CusComboBox *box = host.box;
    box->setComboEditable(true);
    // Taken before the first opening and used to the end, so the box must keep the same pop-up
    // window through all the clicks.
    QWidget *popup = popupOf(box);

    // Off: the click goes to the line edit and nothing opens.
    click(box->lineEdit(), textStart(box->lineEdit()));
    QCoreApplication::processEvents();
    EXPECT_FALSE(popup->isVisible());

    box->setClickPopupEnabled(true);
    ASSERT_TRUE(box->isClickPopupEnabled());
    click(box->lineEdit(), textStart(box->lineEdit()));
    EXPECT_TRUE(popup->isVisible()) << "first click opens";
    click(box->lineEdit(), textStart(box->lineEdit()));
    EXPECT_FALSE(popup->isVisible()) << "second click closes and does not reopen";
    // The event loop turns between the closing click and the next one, which therefore counts as a
    // new click and opens the list.
    QCoreApplication::processEvents();
    click(box->lineEdit(), textStart(box->lineEdit()));
    EXPECT_TRUE(popup->isVisible()) << "a later click opens again";

    // The open list itself closes on the press, which then reaches the edit field; the button
    // is held while the event loop turns: the release must not reopen the list.
    box->hidePopup();
    // The hidePopup() just before plays the list closing on the press. No events are handled
    // between the two, so the box has to take this press as part of the same click.
    click(box->lineEdit(), textStart(box->lineEdit()), Qt::LeftButton,
          [] { QCoreApplication::processEvents(); });
    EXPECT_FALSE(popup->isVisible()) << "a click that closed the list does not reopen it";
    QCoreApplication::processEvents();
    click(box->lineEdit(), textStart(box->lineEdit()));
    EXPECT_TRUE(popup->isVisible());
    box->hidePopup();
}

// Disabling and enabling again must leave a list that opens and still gets the width of the box.
TEST(CusComboBox, ReenablingKeepsTheListUsable)
{
    ComboHost host({kShortText, kLongText});
    host.box->setComboEnabled(false);
    EXPECT_FALSE(host.box->isEnabled());
    host.box->setComboEnabled(true);
    EXPECT_TRUE(host.box->isEnabled());
    host.box->showPopup();
    QWidget *popup = popupOf(host.box);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->width(), host.box->width());
}

// ---------------------------------------------------------------------------------------------
// Drawer dialog base

// A panel with fixed-size contents, as the monitor panel's drawers have.
class TestDrawer : public DrawerDialogBase
{
public:
    // With measure set the height is taken at the end, once the contents are in the layout;
    // anything added later is not part of it. Without it the drawer has to find its height on
    // opening.
    explicit TestDrawer(bool measure, QWidget *parent = nullptr) : DrawerDialogBase(parent)
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(12, 12, 12, 12);
        layout->setSpacing(8);
        auto *label = new QLabel(QStringLiteral("Spindle 12000 rpm"), this);
        // Fixed sizes keep the height independent of font and style, so that it can be compared
        // with a constant.
        label->setFixedSize(180, 40);
        auto *button = new QPushButton(QStringLiteral("Apply"), this);
        button->setFixedSize(180, 30);
        layout->addWidget(label);
        layout->addWidget(button);
        if (measure)
            updateDrawerHeight();
    }
};

// Top margin, label, spacing, button and bottom margin of TestDrawer, 102 pixels in all. It has to
// be changed together with the numbers in that constructor.
constexpr int kDrawerContentHeight = 12 + 40 + 8 + 30 + 12;

// The owner is declared first because the drawer is built with it as parent. On destruction the
// drawer goes first and leaves the owner's list of children, so the owner does not try to delete a
// member.
struct DrawerHost
{
    QWidget owner;
    TestDrawer drawer;
    int closedSignals = 0;

    explicit DrawerHost(bool measure = true) : drawer(measure, &owner)
    {
        owner.setGeometry(50, 50, 400, 300);
        owner.show();
        QObject::connect(&drawer, &DrawerDialogBase::sigDrawerClosed, &drawer,
                         [this] { ++closedSignals; });
    }
    // Waits for the height, not for the end of the animation, which may still be reported as
    // running when this returns true. A test that needs it finished has to wait for isAnimating()
    // as well.
    bool openAt(const QPoint &pos)
    {
        drawer.showDrawerAt(pos);
        return waitUntil([this] { return drawer.height() == fullHeight(); });
    }
    // Read from the layout at each call, so it follows contents added later. For a drawer measured
    // before such a change openAt() would wait for a height that is never reached.
    int fullHeight() const { return drawer.layout()->totalSizeHint().height(); }
};

TEST(DrawerDialogBase, OpensToItsFullHeightAtTheAnchor)
{
    for (bool measured : {true, false}) {
        SCOPED_TRACE(measured ? "measured by the panel" : "measured on opening");
        DrawerHost host(measured);
        EXPECT_FALSE(host.drawer.isVisible());
        const QPoint anchor(130, 90);
        host.drawer.showDrawerAt(anchor);
        EXPECT_TRUE(host.drawer.isVisible());
        // Events have not been handled since the call, so the animation is still at its beginning.
        EXPECT_LT(host.drawer.height(), kDrawerContentHeight) << "starts folded";
        EXPECT_TRUE(waitUntil([&] { return !host.drawer.isAnimating(); }));
        EXPECT_EQ(host.drawer.height(), kDrawerContentHeight);
        EXPECT_EQ(host.drawer.pos(), anchor);
        EXPECT_EQ(host.closedSignals, 0);
    }
}

TEST(DrawerDialogBase, MeasuredHeightIsKeptWhenContentsChangeLater)
{
    DrawerHost host;
    auto *extra = new QLabel(QStringLiteral("Laser power"), &host.drawer);
    extra->setFixedHeight(50);
    // The layout now asks for 102 + 8 + 50 = 160 pixels, but the drawer was measured in its
    // constructor and must open to 102. For this reason the test does not use openAt(), which
    // would wait for 160.
    host.drawer.layout()->addWidget(extra);
    host.drawer.showDrawerAt(QPoint(100, 100));
    ASSERT_TRUE(waitUntil([&] { return !host.drawer.isAnimating(); }));
    EXPECT_EQ(host.drawer.height(), kDrawerContentHeight);
}

TEST(DrawerDialogBase, CloseFoldsUpHidesAcceptsAndSignalsOnce)
{
    DrawerHost host;
    ASSERT_TRUE(host.openAt(QPoint(100, 100)));
    // Neither Accepted (1) nor Rejected (0), so a signal that was not sent cannot pass for a
    // result.
    int finished = -1;
    QObject::connect(&host.drawer, &QDialog::finished, &host.drawer, [&](int r) { finished = r; });

    host.drawer.closeDrawer();
    EXPECT_TRUE(host.drawer.isVisible()) << "stays visible while folding";
    ASSERT_TRUE(waitUntil([&] { return !host.drawer.isVisible(); }));
    EXPECT_EQ(host.drawer.height(), 0);
    EXPECT_EQ(host.closedSignals, 1);
    EXPECT_EQ(finished, QDialog::Accepted);

    // Already hidden: nothing more happens.
    host.drawer.closeDrawer();
    // Closing a hidden drawer must not start the animation, or its end would send the closed
    // signal a second time.
    EXPECT_FALSE(host.drawer.isAnimating());
    EXPECT_EQ(host.closedSignals, 1);

    // The same drawer opens again.
    EXPECT_TRUE(host.openAt(QPoint(100, 100)));
    EXPECT_TRUE(host.drawer.isVisible());
}

TEST(DrawerDialogBase, TwoQuickEscapesCloseOnce)
{
    DrawerHost host;
    ASSERT_TRUE(host.openAt(QPoint(100, 100)));
    // The second key press comes while the drawer is folding. It must be accepted like the first,
    // but neither start the folding again nor hide the drawer, as QDialog does by itself on
    // Escape.
    for (int i = 0; i < 2; ++i) {
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(&host.drawer, &escape);
        EXPECT_TRUE(escape.isAccepted());
    }
    EXPECT_TRUE(host.drawer.isVisible()) << "Escape must animate, not hide at once";
    ASSERT_TRUE(waitUntil([&] { return !host.drawer.isVisible(); }));
    EXPECT_FALSE(host.drawer.isAnimating()) << "a second close would still be folding";
    EXPECT_EQ(host.closedSignals, 1);
}

TEST(DrawerDialogBase, LosingActivationFoldsUp)
{
    DrawerHost host;
    ASSERT_TRUE(host.openAt(QPoint(100, 100)));
    QWidget elsewhere;
    elsewhere.setGeometry(600, 100, 100, 100);
    elsewhere.show();
    // The drawer is made the active window first, so that it has an activation to lose to the
    // other one.
    QApplication::setActiveWindow(&host.drawer);
    QCoreApplication::processEvents();
    QApplication::setActiveWindow(&elsewhere);
    ASSERT_TRUE(waitUntil([&] { return !host.drawer.isVisible(); }));
    EXPECT_EQ(host.closedSignals, 1);
}

TEST(DrawerDialogBase, ReopeningWhileFoldingStaysOpen)
{
    DrawerHost host;
    ASSERT_TRUE(host.openAt(QPoint(100, 100)));
    host.drawer.closeDrawer();
    // Waits until the folding has really begun. Right after closeDrawer() the height would still
    // be full and openAt() could return at once without having reopened anything.
    ASSERT_TRUE(waitUntil([&] { return host.drawer.height() < kDrawerContentHeight; }));
    EXPECT_TRUE(host.openAt(QPoint(100, 100)));
    // The stopped close must not hide the drawer when its time would have run out.
    ASSERT_TRUE(waitUntil([&] { return !host.drawer.isAnimating(); }));
    EXPECT_TRUE(host.drawer.isVisible());
    EXPECT_EQ(host.drawer.height(), kDrawerContentHeight);
    // A close that was interrupted by opening again does not count as closed, so listeners hear
    // nothing.
    EXPECT_EQ(host.closedSignals, 0);
}

TEST(DrawerDialogBase, HeightPropertyKeepsTheAnchor)
{
    struct Case
    {
        const char *name;
        bool anchored;
        QPoint expectedPos;
    };
    const std::vector<Case> cases = {
        {"no anchor yet: only the height changes", false, QPoint(40, 40)},
        {"anchored: moved back to the anchor", true, QPoint(130, 90)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DrawerHost host;
        if (c.anchored) {
            ASSERT_TRUE(host.openAt(QPoint(130, 90)));
        }
        // Moves the drawer off its anchor, so that setting the height shows whether it is brought
        // back: to (130, 90) after an opening, while one never opened stays at (40, 40).
        host.drawer.move(40, 40);
        // setProperty() returns true only for a declared, writable property. Events are not
        // handled between here and the checks, so an animation still running cannot change the 57
        // again.
        ASSERT_TRUE(host.drawer.setProperty("drawerHeight", 57));
        EXPECT_EQ(host.drawer.height(), 57);
        EXPECT_EQ(host.drawer.property("drawerHeight").toInt(), 57);
        EXPECT_EQ(host.drawer.pos(), c.expectedPos);
    }
}

} // namespace
