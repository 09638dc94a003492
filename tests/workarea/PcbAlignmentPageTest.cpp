// The board's alignment page offscreen: which groups each board and page shows, the enabled
// states of its pin and Bottom controls, the alignment status it shows, what its controls ask
// for, the diameter field's text and the millimetre fields' deaf wheel.

#include "../project/ProjectTestSupport.h"

#include <project/PcbProjectState.h>
#include <project/ProjectManager.h>
#include <workarea/board/PCBAlignmentWidget.h>
#include <workarea/board/internal/PCBMillimeterInput.h>
#include <workarea/board/internal/PCBRegistrationPinDiameterSpinBox.h>

#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

// Builds the alignment page without ever showing it, drives it through its setters and its child
// widgets, and reads back visibility, enabled states, texts and emitted signals. Child widgets are
// looked up by object name, so those names are part of what the tests hold fixed. A page takes its
// board and side through setPageContext, and most tests call that first, then set the stock's
// validity, the pin values or the read-only state. Signal spies separate values set by the
// program, which must stay silent, from user actions, which must ask for something. The fixture
// lends the process-wide project a known stock and puts the old one back.
bool shown(const PCBAlignmentWidget &page, const char *name)
{
    const QWidget *w = page.findChild<QWidget *>(QLatin1String(name));
    return w && w->isVisibleTo(&page);
}

// Qt counts a widget as disabled when an ancestor is, so a disabled group reads as disabled
// controls. Visibility plays no part: a hidden control can still be enabled. A name that is not
// found reads as disabled too, so an EXPECT_FALSE on this, as on shown(), also passes for a
// misspelt name.
bool enabled(const PCBAlignmentWidget &page, const char *name)
{
    const QWidget *w = page.findChild<QWidget *>(QLatin1String(name));
    return w && w->isEnabled();
}

// Tries a label first, then any kind of button, so one helper serves titles and captions alike.
// The marker returned for a missing widget matches none of the expected texts, so a wrong name
// fails the comparison.
QString text(const PCBAlignmentWidget &page, const char *name)
{
    if (const auto *l = page.findChild<QLabel *>(QLatin1String(name)))
        return l->text();
    if (const auto *b = page.findChild<QAbstractButton *>(QLatin1String(name)))
        return b->text();
    return QStringLiteral("<none>");
}

// The project manager is shared by the whole process, so a stock size left behind here would leak
// into later tests. The saved copy is taken before the size changes and restored even when a test
// fails.
class PcbAlignmentPage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StockInfo &stock = ProjectManager::instance()->projectData().stStockInfo;
        saved = stock;
        stock.length = 100;
        stock.width = 80;
    }
    void TearDown() override { ProjectManager::instance()->projectData().stStockInfo = saved; }
    StockInfo saved;
};

TEST_F(PcbAlignmentPage, AFreshPageShowsOnlyItsTitlesAndADisabledPinGroup)
{
    // No setPageContext call follows, so this is the state the constructor alone leaves.
    PCBAlignmentWidget page(*ProjectManager::instance(), 1);
    EXPECT_EQ(page.objectName(), "PCBAlignmentWidget");
    EXPECT_EQ(page.windowTitle(), "PCB Alignment");
    for (const char *group : {"frameAutoAlignment", "frameBottomCenterAlignment",
                              "frameTopReferenceDisplay", "frameTopObjectMove",
                              "labelAutoAlignmentStatus", "labelBottomCenterAlignmentPrompt"})
        EXPECT_FALSE(shown(page, group)) << group;
    EXPECT_EQ(text(page, "labelTitle"), "Adjust Current Side");
    // The fixture's stock is 100 x 80 mm, yet the label still reads zero: the constructor does not
    // fill it in. The next test sees the real size after setPageContext.
    EXPECT_EQ(text(page, "labelStockSize"), "Stock: 0.00 × 0.00 mm.");
    EXPECT_FALSE(enabled(page, "chkSwitchRegistrationPins"));
    EXPECT_FALSE(enabled(page, "btnAutoAlign"));
    EXPECT_FALSE(enabled(page, "btnCenterAlignBottom"));
    EXPECT_EQ(text(page, "btnPickRegistrationPinPosition"), "Pick left pin position");
    auto *diameter = page.findChild<PCBRegistrationPinDiameterSpinBox *>("doubleSpinBoxDiameter");
    ASSERT_NE(diameter, nullptr);
    EXPECT_EQ(diameter->shownText(), "2.000");
    // The four groups' descriptions went into info buttons.
    const QList<QToolButton *> infos = page.findChildren<QToolButton *>("alignmentDescriptionInfo");
    // Must be an ASSERT, because last() below is not allowed on an empty list.
    ASSERT_EQ(infos.size(), 4);
    EXPECT_FALSE(shown(page, "labelPinDescription"));
    EXPECT_EQ(infos.last()->toolTip(), "Two pins are positioned from the stock edges and mirrored "
                                       "about the vertical centerline of the stock.");
    EXPECT_NE(page.findChild<QCheckBox *>("chkSwitchTopReference"), nullptr);
}

// Each board and page: the title, and which groups show.
TEST_F(PcbAlignmentPage, TheGroupsFollowTheBoardAndThePage)
{
    const struct
    {
        int board;
        int kind;
        const char *title;
        // One digit per entry of the `groups` array below, in the same order, 1 for shown.
        // "010001" is the Top page of board 3: only the Top move and the pins show.
        const char *groups; // instruction, top move, auto, centre, top reference, pins
    } cases[] = {
        {3, 1, "Adjust Top Objects", "010001"},
        {3, 2, "Adjust Bottom Objects", "101110"},
        {1, 1, "Adjust Current Side (Top)", "010000"},
        {2, 2, "Adjust Current Side (Bottom)", "100000"},
        {2, 1, "Adjust Current Side (Top)", "010000"},
    };
    const char *groups[] = {"frameInstruction",           "frameTopObjectMove",
                            "frameAutoAlignment",         "frameBottomCenterAlignment",
                            "frameTopReferenceDisplay", "frameRegistrationPins"};
    for (const auto &c : cases) {
        // A new page for each row, so no group stays visible from the row before.
        PCBAlignmentWidget page(*ProjectManager::instance(), c.kind);
        // The last argument asks for the pins group, here only on page 1 of board 3, which is why
        // just the first row ends in 1.
        page.setPageContext(c.board, c.kind, c.board == 3 && c.kind == 1);
        std::string seen;
        for (const char *g : groups)
            seen += shown(page, g) ? '1' : '0';
        EXPECT_EQ(seen, c.groups) << c.board << "/" << c.kind;
        EXPECT_EQ(text(page, "labelTitle"), c.title) << c.board << "/" << c.kind;
        EXPECT_EQ(text(page, "labelStockSize"), "Stock: 100.00 × 80.00 mm.");
        EXPECT_EQ(page.pageId(), c.kind == 2 ? "alignment_bottom" : "alignment_top");
    }
    PCBAlignmentWidget bottom(*ProjectManager::instance(), 2);
    bottom.setPageContext(3, 2, false);
    EXPECT_EQ(text(bottom, "labelInstruction").count('\n'), 4) << "five numbered lines";
}

// The stock shown is the one of the project the page was given, not the process-wide one.
TEST_F(PcbAlignmentPage, TheStockIsTheGivenProjects)
{
    fenrik::test::FreshProjectManager own;
    own.projectData().stStockInfo.length = 55;
    own.projectData().stStockInfo.width = 44;
    // The process-wide project still holds 100 x 80 mm from the fixture, so a page reading the
    // wrong manager would show that instead of 55 x 44.
    PCBAlignmentWidget page(own, 1);
    page.setPageContext(1, 1, false);
    EXPECT_EQ(text(page, "labelStockSize"), "Stock: 55.00 × 44.00 mm.");
}

// The Bottom buttons: the automatic alignment waits while a centre alignment runs, and a
// held document allows neither.
TEST_F(PcbAlignmentPage, TheBottomButtonsFollowTheCentreAlignmentAndTheHeldDocument)
{
    PCBAlignmentWidget page(*ProjectManager::instance(), 2);
    page.setPageContext(3, 2, false);
    EXPECT_TRUE(enabled(page, "btnAutoAlign"));
    EXPECT_TRUE(enabled(page, "btnCenterAlignBottom"));
    QSignalSpy centre(&page, &PCBAlignmentWidget::sigCenterAlignmentRequested);
    auto *check = page.findChild<QCheckBox *>("chkSwitchTopReference");
    // Cleared first, so that the tick found below can only come from starting the centre
    // alignment.
    check->setChecked(false);
    page.setCenterAlignmentActive(true);
    EXPECT_TRUE(centre.isEmpty()) << "set by the program, not asked";
    EXPECT_TRUE(check->isChecked()) << "the Top reference is shown to pick it";
    EXPECT_FALSE(enabled(page, "btnAutoAlign"));
    EXPECT_EQ(text(page, "btnCenterAlignBottom"), "Exit center alignment");
    EXPECT_EQ(page.centerAlignmentPrompt(), "Select a Bottom reference object.");
    // Moves the prompt on from the Bottom object, where starting the alignment put it, to the Top
    // one.
    page.setCenterAlignmentPrompt(1);
    EXPECT_EQ(page.centerAlignmentPrompt(), "Select a Top reference object.");
    page.setCenterAlignmentActive(false);
    EXPECT_TRUE(page.centerAlignmentPrompt().isEmpty());
    EXPECT_EQ(text(page, "btnCenterAlignBottom"), "Center to center alignment");
    // A user's click, unlike the two program calls above, must emit. The spy has been listening
    // since before those calls, so a count of one also shows that they stayed silent.
    page.findChild<QPushButton *>("btnCenterAlignBottom")->click();
    ASSERT_EQ(centre.size(), 1);
    EXPECT_TRUE(centre.front().front().toBool());
    page.setReadOnly(true);
    EXPECT_FALSE(enabled(page, "btnAutoAlign"));
    EXPECT_FALSE(enabled(page, "btnCenterAlignBottom"));
}

// The label appears only for the warning and error states; the others still set its text and
// property but keep it hidden. An empty message falls back to the default sentence, in the failed
// state as well as in the unchecked one.
TEST_F(PcbAlignmentPage, TheStatusShowsWhatTheUserMustActOn)
{
    const struct
    {
        PcbAlignmentState state;
        const char *message;
        const char *property;
        bool visible;
        const char *text;
    } cases[] = {
        {PcbAlignmentState::NotChecked, "", "pending", false,
         "Automatic alignment has not been run."},
        {PcbAlignmentState::Aligned, "done", "success", false, "done"},
        {PcbAlignmentState::Confirmed, "by hand", "success", false, "by hand"},
        {PcbAlignmentState::NeedsManualCorrection, "<b>a.gbr</b> too small", "warning", true,
         "<b>a.gbr</b> too small"},
        {PcbAlignmentState::Failed, "", "error", true, "Automatic alignment has not been run."},
    };
    // One page serves all rows, so the label also has to change from hidden to visible as the
    // states go by.
    PCBAlignmentWidget page(*ProjectManager::instance(), 2);
    page.setPageContext(3, 2, false);
    auto *status = page.findChild<QLabel *>("labelAutoAlignmentStatus");
    ASSERT_NE(status, nullptr);
    // Checked separately because text() returns the raw string in either format: the markup row
    // below would pass even if the label rendered its tags.
    EXPECT_EQ(status->textFormat(), Qt::PlainText) << "messages name the user's files";
    for (const auto &c : cases) {
        PcbFace face;
        face.alignmentState = c.state;
        face.alignmentMessage = QString::fromUtf8(c.message);
        page.showAlignmentStatus(face);
        EXPECT_EQ(status->property("state").toString(), c.property) << c.property;
        EXPECT_EQ(status->isVisibleTo(&page), c.visible) << c.property;
        EXPECT_EQ(status->text(), c.text) << c.property;
    }
}

// The pin controls: the switch needs the pins group, a valid stock and a writable document;
// the fields and the button need the pins on, and the fields rest while the pins are placed.
TEST_F(PcbAlignmentPage, ThePinControlsFollowTheStockThePinsAndThePlacement)
{
    const struct
    {
        // The fourth row has everything but a writable document and gives "0100": the controls
        // stay visible because the pins are on, but nothing can be used. In the second row
        // placement is running, so "1101" rests the fields and leaves the button free to finish
        // it.
        bool showPins, stockValid, readOnly, pinsOn, placing;
        const char *expected; // switch, controls shown, fields, button
    } cases[] = {
        {true, true, false, true, false, "1111"},  {true, true, false, true, true, "1101"},
        {true, false, false, true, false, "0100"}, {true, true, true, true, false, "0100"},
        {true, true, false, false, false, "1000"}, {false, true, false, true, false, "0100"},
    };
    for (const auto &c : cases) {
        PCBAlignmentWidget page(*ProjectManager::instance(), 1);
        page.setPageContext(3, 1, c.showPins);
        page.setStockValid(c.stockValid);
        page.setReadOnly(c.readOnly);
        PcbRegistrationPins pins;
        pins.enabled = c.pinsOn;
        page.setPinValues(pins);
        page.setPinPlacementActive(c.placing);
        std::string seen;
        seen += enabled(page, "chkSwitchRegistrationPins") ? '1' : '0';
        // Within its group, which is hidden itself without the pins group.
        seen += page.findChild<QWidget *>("widgetRegistrationPinControls")
                        ->isVisibleTo(page.findChild<QWidget *>("frameRegistrationPins"))
                    ? '1'
                    : '0';
        // One digit stands for two fields and is 1 only when both are enabled, so a 0 does not
        // tell which of them is off.
        seen += enabled(page, "doubleSpinBoxOffsetX") && enabled(page, "doubleSpinBoxDiameter")
                    ? '1'
                    : '0';
        seen += enabled(page, "btnPickRegistrationPinPosition") ? '1' : '0';
        // The five flags are printed as digits to identify the failing row, for instance 11011 for
        // the row with placement running.
        EXPECT_EQ(seen, c.expected) << c.showPins << c.stockValid << c.readOnly << c.pinsOn
                                    << c.placing;
        EXPECT_EQ(text(page, "btnPickRegistrationPinPosition"),
                  c.placing ? "Finish moving Dowel Pins" : "Move Dowel Pins");
    }
}

TEST_F(PcbAlignmentPage, ThePinControlsAskForTheirValuesAndProgramValuesAskNothing)
{
    PCBAlignmentWidget page(*ProjectManager::instance(), 1);
    page.setPageContext(3, 1, true);
    page.setStockValid(true);
    // The spies start after the page is set up, so they count only what the pin values and the
    // user actions below emit.
    QSignalSpy enabledSpy(&page, &PCBAlignmentWidget::sigRegistrationPinsEnabledChanged);
    QSignalSpy diameter(&page, &PCBAlignmentWidget::sigRegistrationPinDiameterChanged);
    QSignalSpy offsets(&page, &PCBAlignmentWidget::sigRegistrationPinOffsetChanged);
    QSignalSpy validity(&page, &PCBAlignmentWidget::sigValidityMayHaveChanged);
    QSignalSpy placement(&page, &PCBAlignmentWidget::sigRegistrationPinPlacementRequested);
    PcbRegistrationPins pins;
    pins.enabled = true;
    pins.diameterMm = 3.0;
    pins.datumX = 7.5;
    pins.datumY = 6.0;
    page.setPinValues(pins);
    // Replaces the 7.5 and 6.0 just set, so the offset signal further down must carry 8.0 and not
    // 7.5.
    page.setPinOffsets(8.0, 9.0);
    // None of the setters above may emit; otherwise loading a project's values would come back as
    // edits.
    EXPECT_TRUE(enabledSpy.isEmpty() && diameter.isEmpty() && offsets.isEmpty() &&
                validity.isEmpty());
    EXPECT_EQ(page.findChild<PCBRegistrationPinDiameterSpinBox *>("doubleSpinBoxDiameter")
                  ->shownText(),
              "3");

    // Setting the field directly stands in for the user's edit. Only Y changes, but the signal
    // carries both offsets, so X arrives with its current 8.0.
    page.findChild<PCBMillimeterInput *>("doubleSpinBoxOffsetY")->setValue(12.5);
    ASSERT_EQ(offsets.size(), 1);
    EXPECT_DOUBLE_EQ(offsets.front().at(0).toDouble(), 8.0);
    EXPECT_DOUBLE_EQ(offsets.front().at(1).toDouble(), 12.5);
    page.findChild<PCBMillimeterInput *>("doubleSpinBoxDiameter")->setValue(2.5);
    ASSERT_EQ(diameter.size(), 1);
    EXPECT_DOUBLE_EQ(diameter.front().front().toDouble(), 2.5);
    page.findChild<QCheckBox *>("chkSwitchRegistrationPins")->click();
    ASSERT_EQ(enabledSpy.size(), 1);
    EXPECT_FALSE(enabledSpy.front().front().toBool());
    // One each for the offset, the diameter and the switch.
    EXPECT_EQ(validity.size(), 3);
    EXPECT_FALSE(page.findChild<QWidget *>("widgetRegistrationPinControls")->isVisibleTo(&page));
    // The pins must be on again before the next click: with them off the placement button is
    // disabled, and click() on a disabled button does nothing.
    page.findChild<QCheckBox *>("chkSwitchRegistrationPins")->click();
    page.findChild<QPushButton *>("btnPickRegistrationPinPosition")->click();
    ASSERT_EQ(placement.size(), 1);
    EXPECT_TRUE(placement.front().front().toBool());
}

// A click starts the move, emits once and changes the caption and tooltip to say how to end it.
// Ending it from the program restores the caption without a second signal, so the caller is not
// asked again for what it has just done.
TEST_F(PcbAlignmentPage, TheTopMoveButtonNamesWhatItDoes)
{
    PCBAlignmentWidget page(*ProjectManager::instance(), 1);
    page.setPageContext(3, 1, true);
    QSignalSpy move(&page, &PCBAlignmentWidget::sigTopObjectsMoveRequested);
    page.findChild<QPushButton *>("btnMoveTopObjects")->click();
    ASSERT_EQ(move.size(), 1);
    EXPECT_TRUE(page.isMoveTopObjectsChecked());
    EXPECT_EQ(text(page, "btnMoveTopObjects"), "Finish moving top objects");
    EXPECT_EQ(page.findChild<QPushButton *>("btnMoveTopObjects")->toolTip(),
              "Click elsewhere to finish. Press Esc to cancel.");
    page.setMoveTopObjectsActive(false);
    EXPECT_EQ(move.size(), 1);
    EXPECT_EQ(text(page, "btnMoveTopObjects"), "Move top objects");
    page.setReadOnly(true);
    EXPECT_FALSE(enabled(page, "btnMoveTopObjects"));
}

// Typed values lose their trailing zeros once committed; the untouched default keeps them.
TEST_F(PcbAlignmentPage, TheDiameterShowsTypedValuesWithoutTrailingZeros)
{
    // The row typing "2" is the telling one: the value equals the default, yet the text must
    // change from "2.000" to "2". The display therefore depends on a commit having happened, not
    // on the value alone.
    const struct
    {
        const char *typed;
        const char *shown;
    } cases[] = {{"2.5", "2.5"}, {"2", "2"}, {"2.125", "2.125"}, {"10", "10"}};
    for (const auto &c : cases) {
        PCBRegistrationPinDiameterSpinBox box;
        box.setDecimals(3);
        box.setRange(0.1, 100000.0);
        // Puts the untouched default in place, so each row starts from the text with zeros.
        box.setValueAndRefresh(2.0);
        EXPECT_EQ(box.shownText(), "2.000");
        // The box wraps a plain spin box, and the keys have to go to the line edit inside that
        // one.
        QLineEdit *edit = box.findChild<QDoubleSpinBox *>()->findChild<QLineEdit *>();
        // Without the selection the typed characters would be inserted into the old text instead
        // of replacing it.
        edit->selectAll();
        QTest::keyClicks(edit, QLatin1String(c.typed));
        // Return commits the text; until then the spin box is still being edited.
        QTest::keyClick(edit, Qt::Key_Return);
        // Delivers anything the commit has posted before the text is read.
        QCoreApplication::processEvents();
        EXPECT_EQ(box.shownText(), c.shown) << c.typed;
    }
    PCBRegistrationPinDiameterSpinBox program;
    program.setDecimals(3);
    program.setValueAndRefresh(1.25);
    EXPECT_EQ(program.shownText(), "1.25") << "only the default 2 keeps its zeros";
}

TEST_F(PcbAlignmentPage, TheWheelNeverChangesAnInset)
{
    PCBAlignmentWidget page(*ProjectManager::instance(), 1);
    page.setPageContext(3, 1, true);
    page.setStockValid(true);
    PcbRegistrationPins pins;
    pins.enabled = true;
    pins.datumX = 5.0;
    page.setPinValues(pins);
    auto *inset = page.findChild<PCBMillimeterInput *>("doubleSpinBoxOffsetX");
    QDoubleSpinBox *inner = inset->findChild<QDoubleSpinBox *>();
    inner->setFocus();
    // One notch upwards: 120 is Qt's angle for a standard wheel step, which an ordinary spin box
    // would answer by raising its value.
    QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(0, 120), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // Sent straight to the inner spin box, the widget that would otherwise react to it.
    QApplication::sendEvent(inner, &wheel);
    EXPECT_DOUBLE_EQ(inset->value(), 5.0);
    // Qt events start out accepted, so this holds only if the wheel was explicitly ignored. An
    // unchanged value alone would not show that, since a field could swallow the event and stop
    // the page from scrolling.
    EXPECT_FALSE(wheel.isAccepted()) << "left for the page to scroll";
}

} // namespace
