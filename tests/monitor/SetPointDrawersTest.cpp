// The set-point drawers on their own: what each control sends, how long a user change holds
// back the status reports, and what each machine model offers.
#include <monitor/internal/SetPointDrawers.h>

#include <support/Wait.h>
#include <widgets/UnitDoubleSpinBox.h>

#include <QCheckBox>
#include <QLabel>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Finds a control inside a drawer by its object name and its type. A missing one is reported as a
// non-fatal failure and null is returned, so the test body runs on; helpers that use the result
// directly must be given names that exist.
template <typename T> T *child(QWidget *drawer, const char *name)
{
    T *found = drawer->findChild<T *>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// A missing label gives an empty string, so the caller's comparison fails as well and null is not
// dereferenced.
QString text(QWidget *drawer, const char *name)
{
    QLabel *label = child<QLabel>(drawer, name);
    return label ? label->text() : QString();
}

// The feed, spindle and laser drawers use the same object name for their scale slider, which lets
// one helper and one table of cases serve the three of them.
QSlider *slider(QWidget *drawer)
{
    return child<QSlider>(drawer, "horizontalSlider_ScaleRate");
}

// Looked up as QAbstractButton, so it serves push buttons and check boxes alike. click() runs the
// connected slots before it returns, and does nothing on a disabled button, though a hidden one
// still reacts.
void click(QWidget *drawer, const char *name)
{
    child<QAbstractButton>(drawer, name)->click();
}

// A slider released by the user after dragging it to value.
void dragTo(QWidget *drawer, int value)
{
    // setSliderDown() emits sliderPressed and sliderReleased as a real drag does. A plain
    // setValue() gives neither, so tests use it to place the slider and this helper to act as the
    // user.
    QSlider *s = slider(drawer);
    s->setSliderDown(true);
    s->setValue(value);
    s->setSliderDown(false);
}

// Fills just the two fields the feed drawer's slider and labels are checked against; the rest keep
// their defaults.
FeedState feedReport(int percent, double target)
{
    FeedState f;
    f.overridePercent = percent;
    f.feedRate = target;
    return f;
}

} // namespace

TEST(SetPointDrawersTest, ScaleStepsStayInTheirRangeAndSendOnlyWhatMoved)
{
    struct Case
    {
        const char *name;
        // A factory, because each row needs a new drawer and the rows use three different classes.
        std::function<DrawerDialogBase *()> make;
        // The string form from SIGNAL() lets one field name signals of unrelated classes;
        // QSignalSpy accepts it directly.
        const char *signal;
        int start;
        const char *button;
        int sent; // -1: nothing
    };
    // Steps are 10 wide: 190 goes to 200 and 120 to 110. The edges shown are 50 and 200 for feed,
    // 200 at the top for the spindle and 10 at the bottom for the laser; a step past an edge sends
    // nothing. Reset goes to 100 from either side, as from 170 and from 40.
    const std::vector<Case> cases = {
        {"feed up to the top", [] { return new SetControlPatametWdg("Feedrate", "3000"); },
         SIGNAL(sigSendControlSpeedValue(int)), 190, "pushButton_Add", 200},
        {"feed above the top", [] { return new SetControlPatametWdg("Feedrate", "3000"); },
         SIGNAL(sigSendControlSpeedValue(int)), 200, "pushButton_Add", -1},
        {"feed below the bottom", [] { return new SetControlPatametWdg("Feedrate", "3000"); },
         SIGNAL(sigSendControlSpeedValue(int)), 50, "pushButton_Lessen", -1},
        {"feed reset", [] { return new SetControlPatametWdg("Feedrate", "3000"); },
         SIGNAL(sigSendControlSpeedValue(int)), 170, "btnBrdrReset", 100},
        {"spindle down", [] { return new SetControlPatemetPrincipalAxisWdg(0); },
         SIGNAL(sigSendSpindleScale(int)), 120, "pushButton_Lessen", 110},
        {"spindle above the top", [] { return new SetControlPatemetPrincipalAxisWdg(0); },
         SIGNAL(sigSendSpindleScale(int)), 200, "pushButton_Add", -1},
        {"laser below the bottom", [] { return new SetControlPatemetLaserWdg; },
         SIGNAL(sigSendLaserScale(int)), 10, "pushButton_Lessen", -1},
        {"laser up", [] { return new SetControlPatemetLaserWdg; }, SIGNAL(sigSendLaserScale(int)),
         10, "pushButton_Add", 20},
        {"laser reset", [] { return new SetControlPatemetLaserWdg; },
         SIGNAL(sigSendLaserScale(int)), 40, "btnBrdrReset", 100},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<DrawerDialogBase> drawer(c.make());
        // Placed before the spy exists, so that nothing sent by the setup can be counted as the
        // button's work.
        slider(drawer.get())->setValue(c.start);
        QSignalSpy spy(drawer.get(), c.signal);
        click(drawer.get(), c.button);
        // A refused step must also leave the slider where it was, not merely stay silent.
        if (c.sent < 0) {
            EXPECT_EQ(spy.count(), 0);
            EXPECT_EQ(slider(drawer.get())->value(), c.start);
        } else {
            // Exactly one signal: the slider moves as a result of the click, and that move must
            // not send the value a second time.
            ASSERT_EQ(spy.count(), 1);
            EXPECT_EQ(spy.at(0).at(0).toInt(), c.sent);
            EXPECT_EQ(slider(drawer.get())->value(), c.sent);
        }
    }
}

TEST(SetPointDrawersTest, FeedHoldsReportsForAWhileAfterTheEarliestChange)
{
    qint64 now = 10000;
    SetControlPatametWdg drawer("Feedrate", "3000");
    // The drawer reads the time through this reference, so adding to now moves its clock and the
    // test needs no real waiting.
    drawer.setClock([&] { return now; });
    // Before the first report the slider rests at its minimum under the form's texts.
    EXPECT_EQ(slider(&drawer)->value(), 50);
    EXPECT_EQ(text(&drawer, "label_2"), "100%");
    EXPECT_EQ(text(&drawer, "label"), "3000");

    QSignalSpy sent(&drawer, &SetControlPatametWdg::sigSendControlSpeedValue);
    // The hold starts here, at clock 10000.
    dragTo(&drawer, 140);
    ASSERT_EQ(sent.count(), 1);
    EXPECT_EQ(sent.at(0).at(0).toInt(), 140);
    // Clock 11000, still inside the hold. The step takes the slider from 140 to 150 and the report
    // of 100 does not pull it back. The label reads 100%, not 150%: it does not run ahead with the
    // user's change.
    now += 1000;
    click(&drawer, "pushButton_Add");
    drawer.sltUpdateFeedState(feedReport(100, 1200));
    EXPECT_EQ(slider(&drawer)->value(), 150);
    EXPECT_EQ(text(&drawer, "label_2"), "100%");
    // The second change did not prolong the first one's hold.
    now += 500;
    // Clock 11500 is 1500 after the drag but just 500 after the step. Had the step restarted the
    // hold, the slider would still be at 150 here.
    drawer.sltUpdateFeedState(feedReport(120, 1234.5678));
    EXPECT_EQ(slider(&drawer)->value(), 120);
    EXPECT_EQ(text(&drawer, "label_2"), "120%");
    // The reported 1234.5678 is shown rounded to 1234.57.
    EXPECT_EQ(text(&drawer, "label"), "1234.57");

    // A slider held by the mouse keeps its place too.
    slider(&drawer)->setSliderDown(true);
    // No timed hold is left at this point; the pressed slider alone keeps 120 against the reported
    // 90.
    drawer.sltUpdateFeedState(feedReport(90, 1000));
    EXPECT_EQ(slider(&drawer)->value(), 120);
    slider(&drawer)->setSliderDown(false);
    // Three sends: the drag, the step, and the release just above, which sends although the slider
    // did not move. The reports themselves sent nothing.
    EXPECT_EQ(sent.count(), 3);
}

TEST(SetPointDrawersTest, SpindleVacuumHoldLeavesTheOtherValuesFollowing)
{
    // Starting at 0 also shows that a change made at clock 0 counts as a hold and is not mistaken
    // for no change at all.
    qint64 now = 0;
    SetControlPatemetPrincipalAxisWdg drawer(0);
    drawer.setClock([&] { return now; });
    QSignalSpy vacuum(&drawer, SIGNAL(sigSendSpindleVal(bool, int)));
    click(&drawer, "chkSwitch_vacuum");
    ASSERT_EQ(vacuum.count(), 1);
    EXPECT_TRUE(vacuum.at(0).at(0).toBool());
    // The second argument is 1 for the vacuum switch.
    EXPECT_EQ(vacuum.at(0).at(1).toInt(), 1);

    CNCStatus status;
    // The report contradicts the click on purpose: the user has just switched the vacuum on and
    // the status says off. The other fields differ from a new drawer's, so it can be seen that
    // they are taken.
    status.vacuumAuto = false;
    status.extOutAuto = true;
    status.spindle.speed = 12000;
    status.spindle.temperature = 31.25;
    status.spindle.overridePercent = 80;
    // 1499 is the last tick of the hold and 1500 the first one after it. At 1499 the vacuum switch
    // keeps the user's state while the external output, scale, speed and temperature already
    // follow the same report.
    now = 1499;
    drawer.sltUpdateSpindleState(status);
    EXPECT_TRUE(child<QCheckBox>(&drawer, "chkSwitch_vacuum")->isChecked());
    EXPECT_TRUE(child<QCheckBox>(&drawer, "chkSwitch_extout")->isChecked());
    EXPECT_EQ(text(&drawer, "label"), "80%");
    EXPECT_EQ(text(&drawer, "label_2"), "12000");
    // 31.25 is shown as 31.3, followed by the degree Celsius character U+2103.
    EXPECT_EQ(text(&drawer, "label_3"), QString("31.3") + QChar(0x2103));
    EXPECT_EQ(slider(&drawer)->value(), 80);
    now = 1500;
    drawer.sltUpdateSpindleState(status);
    EXPECT_FALSE(child<QCheckBox>(&drawer, "chkSwitch_vacuum")->isChecked());

    QSignalSpy extOut(&drawer, &SetControlPatemetPrincipalAxisWdg::sigExtOutMode);
    // The report has switched this box on, so the click turns it off and false is sent.
    click(&drawer, "chkSwitch_extout");
    ASSERT_EQ(extOut.count(), 1);
    EXPECT_FALSE(extOut.at(0).at(0).toBool());
    // The clock still stands at 1500. The vacuum's hold is over, yet this report does not switch
    // the box back on, so the external output has a hold of its own.
    drawer.sltUpdateSpindleState(status);
    EXPECT_FALSE(child<QCheckBox>(&drawer, "chkSwitch_extout")->isChecked());
}

TEST(SetPointDrawersTest, SpindleRowsFollowTheMachineModel)
{
    struct Case
    {
        int model;
        bool vacuum;
        bool extOut;
    };
    // Models outside the table keep what was shown before.
    const Case cases[] = {{1, false, true}, {5, false, true}, {0, true, true},  {4, true, true},
                          {2, true, false}, {6, true, false}, {3, true, false}, {-1, true, false}};
    // One drawer serves the whole table, so the order of the rows matters: the last row, -1,
    // expects what model 3 left behind.
    SetControlPatemetPrincipalAxisWdg drawer(1);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.model);
        // The row for model 1 checks what the constructor alone sets up, so it has to stay first;
        // later rows switch the same drawer.
        if (c.model != 1)
            drawer.setMachineModel(c.model);
        // The drawer is never shown here, so isVisible() would be false for its children in any
        // case. isHidden() tells whether the row itself was hidden.
        EXPECT_EQ(!child<QWidget>(&drawer, "widget_vacuum")->isHidden(), c.vacuum);
        EXPECT_EQ(!child<QWidget>(&drawer, "widget_extout")->isHidden(), c.extOut);
    }
}

TEST(SetPointDrawersTest, LaserSwitchesHoldTheirControlsAndTheScaleShowsAsReported)
{
    qint64 now = 5000;
    SetControlPatemetLaserWdg drawer;
    drawer.setClock([&] { return now; });
    // The controls that depend on the enable switch: usable while the laser mode is on, disabled
    // as soon as the user turns it off.
    const char *laserControls[] = {"chkSwitch_Laser", "pushButton_Add", "pushButton_Lessen",
                                   "horizontalSlider_ScaleRate", "btnBrdrReset"};
    LaserState on;
    on.flag0 = true;
    on.scalePercent = 55.9;
    drawer.sltUpdateLaserState(on);
    EXPECT_EQ(text(&drawer, "label_2"), "55.9%");
    // The label keeps the fraction, 55.9%, while the slider takes the whole part: 55, not 56.
    EXPECT_EQ(slider(&drawer)->value(), 55);
    for (const char *name : laserControls)
        EXPECT_TRUE(child<QWidget>(&drawer, name)->isEnabled()) << name;

    QSignalSpy mode(&drawer, SIGNAL(sigSendEnbleLaserVal(bool, int)));
    // The report left the switch on, so the click turns it off and sends false, with 2 as the
    // second argument.
    click(&drawer, "chkSwitch_Enble_Laser");
    ASSERT_EQ(mode.count(), 1);
    EXPECT_FALSE(mode.at(0).at(0).toBool());
    EXPECT_EQ(mode.at(0).at(1).toInt(), 2);
    // The laser drawer holds for 2000, longer than the 1500 of the feed and spindle drawers. At
    // 1999 the report still cannot turn the switch back on, and the dependent controls stay
    // disabled with it.
    now += 1999;
    drawer.sltUpdateLaserState(on);
    EXPECT_FALSE(child<QCheckBox>(&drawer, "chkSwitch_Enble_Laser")->isChecked());
    for (const char *name : laserControls)
        EXPECT_FALSE(child<QWidget>(&drawer, name)->isEnabled()) << name;
    // At exactly 2000 the hold is over; the same report brings back the switch and the controls.
    now += 1;
    drawer.sltUpdateLaserState(on);
    EXPECT_TRUE(child<QCheckBox>(&drawer, "chkSwitch_Enble_Laser")->isChecked());
    EXPECT_TRUE(child<QWidget>(&drawer, "btnBrdrReset")->isEnabled());

    // A released slider holds the scale; the step buttons do not.
    QSignalSpy scale(&drawer, &SetControlPatemetLaserWdg::sigSendLaserScale);
    // Clock 7000: the released slider stays at 70 although the report says 30.
    dragTo(&drawer, 70);
    on.scalePercent = 30;
    drawer.sltUpdateLaserState(on);
    EXPECT_EQ(slider(&drawer)->value(), 70);
    // Clock 9000 ends the drag's hold. The step then moves 70 to 80, and the next report, at the
    // same clock value, already sets 30.
    now += 2000;
    click(&drawer, "pushButton_Add");
    EXPECT_EQ(slider(&drawer)->value(), 80);
    drawer.sltUpdateLaserState(on);
    EXPECT_EQ(slider(&drawer)->value(), 30);
    // One send for the drag and one for the step; the slider moves caused by reports are not sent
    // back to the machine.
    EXPECT_EQ(scale.count(), 2);

    QSignalSpy test(&drawer, &SetControlPatemetLaserWdg::sigSendLaserVal);
    click(&drawer, "chkSwitch_Laser");
    ASSERT_EQ(test.count(), 1);
    EXPECT_TRUE(test.at(0).at(0).toBool());
    // The report comes at the same clock value as the click and does not undo it.
    drawer.sltUpdateLaserState(on);
    EXPECT_TRUE(child<QCheckBox>(&drawer, "chkSwitch_Laser")->isChecked());
}

TEST(SetPointDrawersTest, AxisDrawersShowTheirSectionsAndSendTheAxisValue)
{
    struct Case
    {
        const char *axis;
        int height;
        bool levelling;
        bool rapid;
    };
    // Height and sections depend on the axis: Z has the levelling part and is 196 high, A has the
    // rapid move part and is 150, the plain ones are 106. The lowercase z row shows that the match
    // is case sensitive, as it gets the plain layout.
    for (const Case &c :
         {Case{"X", 106, false, false}, Case{"Y", 106, false, false}, Case{"Z", 196, true, false},
          Case{"A", 150, false, true}, Case{"z", 106, false, false}}) {
        SCOPED_TRACE(c.axis);
        SetPointWdg drawer(c.axis, "12.000");
        EXPECT_EQ(drawer.height(), c.height);
        EXPECT_EQ(!child<QWidget>(&drawer, "widgetSetZ")->isHidden(), c.levelling);
        EXPECT_EQ(!child<QWidget>(&drawer, "widgetSetA")->isHidden(), c.rapid);
        EXPECT_EQ(child<QPushButton>(&drawer, "btnBrdrZero")->text(), QString(c.axis) + " = 0");
    }

    SetPointWdg x("X", "");
    QSignalSpy xSent(&x, &SetPointWdg::sigSendControlPointValue);
    // A value that differs from zero is entered first, to show that the zero button sends 0.0 and
    // not what the field holds.
    child<UnitDoubleSpinBox>(&x, "dspbValue")->setValue(7.5);
    click(&x, "btnBrdrZero");
    ASSERT_EQ(xSent.count(), 1);
    EXPECT_EQ(xSent.at(0).at(0).toString(), "X");
    EXPECT_EQ(xSent.at(0).at(1).toDouble(), 0.0);

    // Return sends what was just typed, and the button sends it again.
    SetPointWdg y("Y", "");
    QSignalSpy ySent(&y, &SetPointWdg::sigSendControlPointValue);
    // Keys reach the field the way the focus sends them: to the inner spin box.
    auto *inner = child<UnitDoubleSpinBox>(&y, "dspbValue")->findChild<QDoubleSpinBox *>();
    ASSERT_NE(inner, nullptr);
    // The typed text must replace what the field shows; without the selection the keys would be
    // added to it.
    inner->selectAll();
    QTest::keyClicks(inner, "-12.5");
    QTest::keyClick(inner, Qt::Key_Return);
    click(&y, "btnBrdrSetPointAxis");
    ASSERT_EQ(ySent.count(), 2);
    // Return and the button have to carry the same value, so the typed text must be committed
    // before the first send.
    for (const QList<QVariant> &args : ySent) {
        EXPECT_EQ(args.at(0).toString(), "Y");
        EXPECT_EQ(args.at(1).toDouble(), -12.5);
    }

    SetPointWdg z("Z", "");
    EXPECT_EQ(text(&z, "label_max"), "0.000");
    // 0.1234 is shown with three decimals, as 0.123.
    z.sltUpdateZMaxDelta(0.1234);
    EXPECT_EQ(text(&z, "label_max"), "0.123");
    QSignalSpy cleared(&z, &SetPointWdg::sigZClear);
    QSignalSpy zSent(&z, &SetPointWdg::sigSendControlPointValue);
    // Clearing only emits its own signal: no axis value is sent, and the label keeps 0.123 until
    // another update arrives.
    click(&z, "btnBrdrClear");
    EXPECT_EQ(cleared.count(), 1);
    EXPECT_EQ(zSent.count(), 0);
    EXPECT_EQ(text(&z, "label_max"), "0.123");

    SetPointWdg a("A", "");
    QSignalSpy moved(&a, &SetPointWdg::sigFastMove);
    // The rapid move has its own field, separate from dspbValue, and takes negative values.
    child<UnitDoubleSpinBox>(&a, "dspbAFastMoveValue")->setValue(-90.25);
    click(&a, "btnBrdrFastMove");
    ASSERT_EQ(moved.count(), 1);
    EXPECT_EQ(moved.at(0).at(0).toDouble(), -90.25);
}

TEST(SetPointDrawersTest, ToolButtonsFollowTheModel)
{
    // Visible tool numbers 1..12 of both lists, then Empty, Laser, Other Tool and 3D Probe.
    struct Case
    {
        int model;
        // Matters for model 1 alone in this table: with the variant the 3D probe buttons go away
        // and the rest stays as it was.
        bool variant;
        int lastTool;
        bool empty;
        bool laserAndOther;
        bool probe3d;
        bool drop;
    };
    const Case cases[] = {
        {0, false, 6, true, false, false, true},  {1, false, 6, false, true, true, false},
        {1, true, 6, false, true, false, false},  {2, false, 6, false, true, true, false},
        {3, false, 6, false, true, true, false},  {4, false, 8, true, false, false, true},
        {5, false, 12, false, true, false, true}, {6, false, 6, false, true, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.model << (c.variant ? " variant" : ""));
        SetControlPatemetPrincipalAxisTLOWdg drawer(c.model);
        // The constructor takes the model but not the variant, so the pair is set here.
        drawer.setMachineModel(c.model, c.variant);
        for (const char *prefix : {"pushButton_AxisTLOTool_", "pushButton_SetAxisTLOTool_"}) {
            // Tool buttons are shown up to lastTool: for model 4 buttons 1 to 8 are visible and 9
            // to 12 hidden, in the change list and in the set list.
            for (int t = 1; t <= 12; ++t) {
                const QByteArray name = prefix + QByteArray::number(t);
                EXPECT_EQ(!child<QWidget>(&drawer, name.constData())->isHidden(), t <= c.lastTool)
                    << name.constData();
            }
            for (const char *suffix : {"Laser", "OtherTool"}) {
                const QByteArray name = prefix + QByteArray(suffix);
                EXPECT_EQ(!child<QWidget>(&drawer, name.constData())->isHidden(), c.laserAndOther);
            }
        }
        // Checked outside the loop because the names in the two lists do not share the prefixes
        // used there.
        EXPECT_EQ(!child<QWidget>(&drawer, "pushButton_AxisTLO_Probe3d")->isHidden(), c.probe3d);
        EXPECT_EQ(!child<QWidget>(&drawer, "pushButton_SetAxisTLOTool_Probe3d")->isHidden(),
                  c.probe3d);
        EXPECT_EQ(!child<QWidget>(&drawer, "pushButton_SetAxisTLOTool_Empty")->isHidden(), c.empty);
        EXPECT_EQ(!child<QWidget>(&drawer, "pushButton_Drop")->isHidden(), c.drop);
        // Models 0 and 4 are also the rows that offer Empty; Drop is wider and includes model 5.
        EXPECT_EQ(child<QWidget>(&drawer, "label_WP")->isEnabled(), c.model == 0 || c.model == 4);
    }
}

TEST(SetPointDrawersTest, ToolButtonsSendTheirCodes)
{
    struct Case
    {
        const char *button;
        // True when the code must come through sigchangeTLO, false for sigSetTLO.
        bool change;
        const char *code;
    };
    const Case cases[] = {
        {"pushButton_SetAxisTLOTool_Empty", false, "y"},
        {"pushButton_SetAxisTLOTool_Probe", false, "e"},
        {"pushButton_SetAxisTLOTool_Probe3d", false, "d"},
        {"pushButton_SetAxisTLOTool_12", false, "12"},
        {"pushButton_SetAxisTLOTool_Laser", false, "r"},
        {"pushButton_AxisTLO_Probe", true, "e"},
        {"pushButton_AxisTLO_Probe3d", true, "d"},
        {"pushButton_AxisTLOTool_3", true, "3"},
        {"pushButton_AxisTLOTool_Laser", true, "r"},
    };
    // Model 5 shows the tool numbers up to 12. It hides Empty and the 3D probe, but a hidden
    // button still takes click() from code, so their codes can be checked on the same drawer.
    SetControlPatemetPrincipalAxisTLOWdg drawer(5);
    // Closed lists take no clicks; open both at once.
    drawer.setChangeHeight(170);
    drawer.setSetHeight(170);
    std::vector<std::string> changed, set;
    QObject::connect(&drawer, &SetControlPatemetPrincipalAxisTLOWdg::sigchangeTLO, &drawer,
                     [&](const std::string &code) { changed.push_back(code); });
    QObject::connect(&drawer, &SetControlPatemetPrincipalAxisTLOWdg::sigSetTLO, &drawer,
                     [&](const std::string &code) { set.push_back(code); });
    for (const Case &c : cases) {
        SCOPED_TRACE(c.button);
        changed.clear();
        set.clear();
        click(&drawer, c.button);
        // Comparing whole lists checks the code and also that it came once; the other signal must
        // stay silent.
        EXPECT_EQ(c.change ? changed : set, std::vector<std::string>{c.code});
        EXPECT_TRUE((c.change ? set : changed).empty());
    }

    // Other Tool: a cancelled question sends nothing and leaves the drawer open.
    bool answer = false;
    int number = 0;
    // Replaces the question to the user. The number is written even when the answer is no, so the
    // drawer has to go by the returned value. Both are captured by reference and changed between
    // the clicks below.
    drawer.setNumberAsker([&](QWidget *, int *tool) {
        *tool = number;
        return answer;
    });
    drawer.showDrawerAt(QPoint(10, 10));
    // The opening animation has to be over first; otherwise the later check that nothing is
    // animating could not tell a drawer left open from one starting to close.
    ASSERT_TRUE(
        fenrik::test::waitUntil([&] { return drawer.isVisible() && !drawer.isAnimating(); }));
    changed.clear();
    set.clear();
    click(&drawer, "pushButton_AxisTLOTool_OtherTool");
    EXPECT_TRUE(changed.empty());
    EXPECT_TRUE(drawer.isVisible());
    EXPECT_FALSE(drawer.isAnimating());
    // The same question is now accepted with number 0, which is within range and is sent as "0".
    answer = true;
    click(&drawer, "pushButton_AxisTLOTool_OtherTool");
    EXPECT_EQ(changed, std::vector<std::string>{"0"});
    // An answer out of the question's range is not taken.
    number = 1000;
    click(&drawer, "pushButton_SetAxisTLOTool_OtherTool");
    EXPECT_TRUE(set.empty());

    QSignalSpy calibrate(&drawer, &SetControlPatemetPrincipalAxisTLOWdg::sigCalibrate);
    QSignalSpy drop(&drawer, &SetControlPatemetPrincipalAxisTLOWdg::sigDrop);
    click(&drawer, "pushButton_Calibrate");
    click(&drawer, "pushButton_Drop");
    EXPECT_EQ(calibrate.count(), 1);
    EXPECT_EQ(drop.count(), 1);
}

TEST(SetPointDrawersTest, ToolListsOpenOneAtATimeAndShowTheOffset)
{
    SetControlPatemetPrincipalAxisTLOWdg drawer(0);
    EXPECT_EQ(text(&drawer, "label_TLO"), "0.000");
    // The form's own text has a small v; the first report replaces it with the formatted value and
    // a capital V.
    EXPECT_EQ(text(&drawer, "label_WP"), "0.00v");
    ToolInfo info;
    // Shown with three decimals, -1.23456 becomes -1.235; the other value gets two, so 3.7 becomes
    // 3.70V.
    info.toolLengthOffset = -1.23456;
    info.wValue = 3.7;
    drawer.sltUpdateToolInfo(info);
    EXPECT_EQ(text(&drawer, "label_TLO"), "-1.235");
    EXPECT_EQ(text(&drawer, "label_WP"), "3.70V");

    // Lets the running animation finish. Heights and enabled states are compared after it, since
    // they are in motion before.
    const auto settled = [&] {
        return fenrik::test::waitUntil([&] { return !drawer.isAnimating(); });
    };
    EXPECT_EQ(drawer.changeHeight(), 0);
    EXPECT_EQ(drawer.setHeight(), 0);
    // The height with both lists closed, which the drawer must return to at the end.
    const int collapsed = drawer.height();
    click(&drawer, "pushButton_Set");
    // A press during the animation is ignored.
    click(&drawer, "pushButton_Set");
    ASSERT_TRUE(settled());
    // Had the second press been taken, it would have closed the list again and the height would be
    // 0.
    EXPECT_GT(drawer.setHeight(), 0);
    EXPECT_TRUE(child<QWidget>(&drawer, "widget_SetAxisTLOwdg")->isEnabled());
    EXPECT_GT(drawer.height(), collapsed);
    // Opening one list closes the other, and the closed one is disabled as well as folded to
    // height 0.
    click(&drawer, "pushButton_Change");
    ASSERT_TRUE(settled());
    EXPECT_EQ(drawer.setHeight(), 0);
    EXPECT_FALSE(child<QWidget>(&drawer, "widget_SetAxisTLOwdg")->isEnabled());
    EXPECT_GT(drawer.changeHeight(), 0);
    // Pressing the button of the open list closes it, and no other list opens in its place.
    click(&drawer, "pushButton_Change");
    ASSERT_TRUE(settled());
    EXPECT_EQ(drawer.changeHeight(), 0);
    EXPECT_EQ(drawer.height(), collapsed);
}
