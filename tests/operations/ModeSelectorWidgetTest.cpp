/*
 * Drives the mode selector window from outside: the cards it builds, how showModes enables and
 * hides them, how a showing ends in one choice or one cancel, and when a card's info icon shows.
 * Cards come from modeCard and most other parts are found by object name, so renaming a form
 * object breaks a test at run time, not at compile time. Hover is simulated by first setting the
 * global cursor position and then sending the event straight to the widget. Each test builds a
 * selector of its own, so nothing carries over between tests except the cursor position.
 */
#include <operations/ModeSelectorWidget.h>

#include <support/QtPrinters.h>

#include <QApplication>
#include <QCursor>
#include <QEnterEvent>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QTranslator>

#include <gtest/gtest.h>

namespace {

// Serves both as the offer that enables each card and as the list the loops check. A mode missing
// here would go unchecked by those loops. A QSet has no fixed order, which is why the failure
// messages print the mode number.
const QSet<ModeSelectorType> kAllModes = {ModeVector2D,    Mode3DModel,     ModePCB,
                                          ModeLaser,       ModeRelief3Axis, ModeRotary4Axis,
                                          ModeCustom3Axis, ModeCustom4Axis};
// Compared word for word with a disabled card's tooltip, so rewording it in the widget means
// changing it here too.
const char kUnavailable[] = "Unavailable for the selected file or axis configuration.";

// Gives null both when the mode has no card and when the card has no such button, so one assertion
// on the result covers both.
QToolButton *cardButton(const ModeSelectorWidget &selector, ModeSelectorType mode)
{
    QWidget *card = selector.modeCard(mode);
    return card ? card->findChild<QToolButton *>("btnMachiningModeItem") : nullptr;
}

// The label is looked up below the button, not below the card: the icon has to be a descendant of
// the button it explains.
QLabel *infoIcon(const ModeSelectorWidget &selector, ModeSelectorType mode)
{
    QToolButton *button = cardButton(selector, mode);
    return button ? button->findChild<QLabel *>("btnInfoIcon") : nullptr;
}

// In screen coordinates, as QCursor::setPos expects. The widget should be laid out by then, or the
// centre is that of an outdated geometry.
QPoint centreOf(const QWidget *widget)
{
    return widget->mapToGlobal(widget->rect().center());
}

// The cursor is placed before the event goes out, so a handler that asks for the global position
// sees the same point as one that reads the event. sendEvent returns after delivery, so the result
// can be checked on the next line.
void moveOver(QWidget *widget)
{
    QCursor::setPos(centreOf(widget));
    QMouseEvent move(QEvent::MouseMove, widget->rect().center(), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

// Sends the event without moving the cursor. The caller places the cursor first, because where the
// pointer went decides whether the icon may go.
void leave(QWidget *widget)
{
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(widget, &event);
}

// Of the three positions handed to the event, the last is the screen position, and it matches the
// cursor set just before.
void enter(QWidget *widget)
{
    QCursor::setPos(centreOf(widget));
    const QPointF local = widget->rect().center();
    QEnterEvent event(local, local, centreOf(widget));
    QApplication::sendEvent(widget, &event);
}

// Reads the timer id the widget keeps as a dynamic property on the label. Qt timer ids are
// positive, and a property that was never set reads as 0, so both "never started" and "reset to 0"
// count as not pending.
bool hidePending(const QLabel *label)
{
    return label->property("hideTimerId").toInt() > 0;
}

} // namespace

// What one card must look like. With a row of 0 or more, row and column name its grid cell and
// customContainer is not looked at; with row -1 the parent's object name is compared and column is
// not looked at.
struct CatalogueEntry
{
    ModeSelectorType mode;
    const char *title;
    const char *iconPath;
    // Just the beginning of the description; the rest of the tooltip's wording can change without
    // touching the table.
    const char *descriptionStart;
    int row; // -1: custom card
    int column;
    const char *customContainer;
};

class ModeCatalogue : public ::testing::TestWithParam<CatalogueEntry>
{
};

TEST_P(ModeCatalogue, CardShowsTheModeInItsPlace)
{
    const CatalogueEntry &entry = GetParam();
    ModeSelectorWidget selector;
    QWidget *card = selector.modeCard(entry.mode);
    ASSERT_NE(card, nullptr);
    QToolButton *button = cardButton(selector, entry.mode);
    ASSERT_NE(button, nullptr);

    // The button carries its mode as a plain int, so the comparison casts the enum as well.
    EXPECT_EQ(button->property("customData").toInt(), int(entry.mode));
    auto *title = card->findChild<QLabel *>("WizardLabel");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text().toStdString(), entry.title);
    // The first check proves that the picture is in the resources and names the path if not. The
    // second proves that the button's icon really renders, which for an SVG also needs Qt's SVG
    // support.
    EXPECT_TRUE(QFile::exists(entry.iconPath)) << entry.iconPath;
    EXPECT_FALSE(button->icon().pixmap(156, 105).isNull());

    QLabel *info = infoIcon(selector, entry.mode);
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(info->property("isInfoButton").toBool());
    // The button also points to its icon through a property; it has to be the very label found by
    // name, not a second one.
    EXPECT_EQ(button->property("infoButton").value<QObject *>(), info);
    EXPECT_FALSE(info->pixmap(Qt::ReturnByValue).isNull());
    const QString tip = info->toolTip();
    EXPECT_TRUE(tip.startsWith(QString("<div style='width: 260px;'>") + entry.descriptionStart))
        << tip.toStdString();
    EXPECT_TRUE(tip.endsWith("</div>"));

    if (entry.row >= 0) {
        auto *wizard = selector.findChild<QWidget *>("wgtWizard");
        ASSERT_NE(wizard, nullptr);
        auto *grid = wizard->findChild<QGridLayout *>();
        ASSERT_NE(grid, nullptr);
        // indexOf gives -1 for a card that is not directly in this layout, so that is ruled out
        // before its position is asked for.
        const int index = grid->indexOf(card);
        ASSERT_GE(index, 0);
        // Starting at -1 keeps a position that was never filled in from passing as cell 0, 0.
        int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
        grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
        EXPECT_EQ(row, entry.row);
        EXPECT_EQ(column, entry.column);
    } else {
        ASSERT_NE(card->parentWidget(), nullptr);
        EXPECT_EQ(card->parentWidget()->objectName().toStdString(), entry.customContainer);
    }
}

// Six cards fill a grid of two rows and three columns; the two custom cards sit in containers of
// their own.
INSTANTIATE_TEST_SUITE_P(
    AllModes, ModeCatalogue,
    ::testing::Values(
        CatalogueEntry{ModeVector2D, "2D Vector Machining",
                       ":/images/PathImage/Machining2Dmodels.svg", "Import vector graphics for "
                       "pocketing", 0, 0, ""},
        CatalogueEntry{Mode3DModel, "3D Model Machining", ":/images/PathImage/Maching3Dmodels.svg",
                       "Import 3D models for planar", 0, 1, ""},
        CatalogueEntry{ModeRelief3Axis, "3-Axis Relief Carving",
                       ":/images/PathImage/3drelief_mode.png", "Import 3D models for relief", 0, 2,
                       ""},
        CatalogueEntry{ModeRotary4Axis, "4-Axis Rotary Carving",
                       ":/images/PathImage/4drelief_mode.png", "Import 3D models for continuous",
                       1, 0, ""},
        CatalogueEntry{ModeLaser, "Laser Engraving & Cutting",
                       ":/images/PathImage/Machining_Laser.png", "Import vector graphics or images",
                       1, 1, ""},
        CatalogueEntry{ModePCB, "Machining PCB", ":/images/PathImage/MachingPCB.svg",
                       "Compatible with Gerber files", 1, 2, ""},
        CatalogueEntry{ModeCustom3Axis, "Custom 3-Axis Machining", ":/images/PathImage/3_mode.svg",
                       "Import 2D or 3D models and freely", -1, -1, "wgt3AxisCustom"},
        CatalogueEntry{ModeCustom4Axis, "Custom 4-Axis Machining", ":/images/PathImage/4_mode.svg",
                       "Import 3D models and freely configure 4-axis", -1, -1, "wgt4AxisCustom"}),
    [](const ::testing::TestParamInfo<CatalogueEntry> &entry) {
        // GoogleTest wants unique names of letters, digits and underscores, so the mode number
        // serves as the name and two entries for one mode would clash.
        return "Mode" + std::to_string(int(entry.param.mode));
    });

TEST(ModeSelectorWidget, IsAnApplicationModalWindowWithItsForm)
{
    ModeSelectorWidget selector;

    EXPECT_TRUE(selector.isWindow());
    EXPECT_EQ(selector.windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(selector.windowTitle(), "Choose a Machining Mode");
    // Equal minimum and maximum make the width fixed at 850.
    EXPECT_EQ(selector.minimumWidth(), 850);
    EXPECT_EQ(selector.maximumWidth(), 850);
    auto *cancel = selector.findChild<QPushButton *>("btnMainCancel");
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->text(), "Cancel");
    auto *guided = selector.findChild<QLabel *>("label_wizard");
    auto *custom = selector.findChild<QLabel *>("label_custom");
    ASSERT_TRUE(guided && custom);
    EXPECT_EQ(guided->text(), "Guided Mode");
    EXPECT_EQ(custom->text(), "Custom Mode");
}

// The two sets are independent: available decides whether a card is enabled, hidden whether it is
// seen. A mode in neither set is shown but disabled, as ModeLaser is in "StepFile".
struct ShowCase
{
    const char *name;
    QSet<ModeSelectorType> available;
    QSet<ModeSelectorType> hidden;
};

class ShowModes : public ::testing::TestWithParam<ShowCase>
{
};

TEST_P(ShowModes, EnablesOfferedCardsAndHidesHiddenOnes)
{
    const ShowCase &param = GetParam();
    ModeSelectorWidget selector;

    selector.showModes(param.available, param.hidden);

    // A child widget counts as visible only while its window is shown, so the visibility checks on
    // the cards depend on this one.
    EXPECT_TRUE(selector.isVisible());
    for (ModeSelectorType mode : kAllModes) {
        QWidget *card = selector.modeCard(mode);
        const bool offered = param.available.contains(mode);
        EXPECT_EQ(card->isEnabled(), offered) << "mode " << int(mode);
        EXPECT_EQ(card->toolTip(), offered ? QString() : QString(kUnavailable)) << "mode "
                                                                                  << int(mode);
        EXPECT_EQ(card->isVisible(), !param.hidden.contains(mode)) << "mode " << int(mode);
    }
    // The container has to go along with its card, or an empty frame would stay behind.
    auto *container = selector.findChild<QWidget *>("wgt4AxisCustom");
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->isVisible(), !param.hidden.contains(ModeCustom4Axis));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShowModes,
    ::testing::Values(
        ShowCase{"AllOffered", kAllModes, {}},
        ShowCase{"NoneOffered", {}, {}},
        ShowCase{"ThreeAxisOnly",
                 {ModeVector2D, Mode3DModel, ModeRelief3Axis, ModeLaser, ModePCB, ModeCustom3Axis},
                 {ModeRotary4Axis, ModeCustom4Axis}},
        ShowCase{"StepFile", {Mode3DModel, ModeCustom3Axis}, {}}),
    [](const ::testing::TestParamInfo<ShowCase> &show) { return show.param.name; });

// The custom cards' pictures carried "3-Axis" and "4-Axis" as drawn text, English in every
// language; the words are now the program's own, laid over pictures without text.
TEST(ModeSelectorWidget, CustomCardPictureWordsAreTranslated)
{
    // Knows two words of one context and gives a null string for the rest, which makes Qt fall
    // back to the source text.
    class Chinese : public QTranslator
    {
    public:
        QString translate(const char *context, const char *source, const char *,
                          int) const override
        {
            if (QLatin1String(context) != QLatin1String("ModeSelectorWidget"))
                return {};
            if (QLatin1String(source) == QLatin1String("3-Axis"))
                return QStringLiteral("三轴");
            if (QLatin1String(source) == QLatin1String("4-Axis"))
                return QStringLiteral("四轴");
            return {};
        }
        // The base class calls itself empty while no file is loaded, and installTranslator reports
        // failure for an empty translator and announces no language change.
        bool isEmpty() const override { return false; }
    } chinese;
    QCoreApplication::installTranslator(&chinese);
    // The selector is built while the translator is installed and checked after it is gone, so the
    // words have to be fetched during construction and kept by the labels.
    ModeSelectorWidget selector;
    QCoreApplication::removeTranslator(&chinese);
    const struct
    {
        ModeSelectorType mode;
        const char *picture;
        const char *word;
    } cases[] = {{ModeCustom3Axis, ":/images/PathImage/3_mode.svg", "三轴"},
                 {ModeCustom4Axis, ":/images/PathImage/4_mode.svg", "四轴"}};
    for (const auto &c : cases) {
        QFile picture(QString::fromLatin1(c.picture));
        ASSERT_TRUE(picture.open(QIODevice::ReadOnly)) << c.picture;
        // Searches the SVG source for a text element. Letters drawn as plain outlines would not be
        // found this way.
        EXPECT_FALSE(picture.readAll().contains("<text")) << c.picture << " still draws a word";
        QToolButton *button = cardButton(selector, c.mode);
        ASSERT_NE(button, nullptr);
        auto *word = button->findChild<QLabel *>(QStringLiteral("lblPictureWord"));
        ASSERT_NE(word, nullptr) << c.picture;
        EXPECT_EQ(word->text(), QString::fromUtf8(c.word));
        // Over the picture, inside the button, and the click still the button's.
        EXPECT_TRUE(button->rect().contains(word->geometry()));
        EXPECT_TRUE(word->testAttribute(Qt::WA_TransparentForMouseEvents));
    }
}

TEST(ModeSelectorWidget, HiddenRotaryCardLeavesItsCellEmpty)
{
    ModeSelectorWidget selector;

    selector.showModes(kAllModes, {ModeRotary4Axis, ModeCustom4Axis});
    // Layouts are redone through posted events; before they are handled, x and y could still be
    // those from before the card was hidden.
    QApplication::processEvents();

    // The laser card stays in the second column, below the 3D model card.
    const QWidget *laser = selector.modeCard(ModeLaser);
    // Cell 1, 0 is empty now. If the laser card slid into it, its x would be that of the first
    // column instead of the second.
    const QWidget *model3D = selector.modeCard(Mode3DModel);
    EXPECT_EQ(laser->x(), model3D->x());
    EXPECT_GT(laser->y(), model3D->y());
}

// The first showing disables every card and hides two; the second has to undo both, not just add
// to them.
TEST(ModeSelectorWidget, ShowingASecondTimeEnablesAgain)
{
    ModeSelectorWidget selector;
    selector.showModes({}, {ModeRotary4Axis, ModeCustom4Axis});
    selector.close();

    selector.showModes(kAllModes, {});

    for (ModeSelectorType mode : kAllModes) {
        EXPECT_TRUE(selector.modeCard(mode)->isEnabled()) << int(mode);
        EXPECT_TRUE(selector.modeCard(mode)->isVisible()) << int(mode);
    }
}

// The spies watch the selector, so it is declared first: members are built in order and destroyed
// in reverse.
class ModeChoice : public ::testing::Test
{
protected:
    ModeSelectorWidget selector;
    QSignalSpy chosen{&selector, &ModeSelectorWidget::sigModeSelector};
    QSignalSpy canceled{&selector, &ModeSelectorWidget::sigCanceled};
};

TEST_F(ModeChoice, ClickOnAnOfferedCardChoosesOncePerShowing)
{
    selector.showModes(kAllModes, {});

    cardButton(selector, ModeLaser)->click();
    // click() refuses a disabled button but not a hidden one, so this second click still reaches
    // the selector, which must ignore it as the choice is already made.
    cardButton(selector, ModePCB)->click();

    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.at(0).at(0).value<ModeSelectorType>(), ModeLaser);
    EXPECT_FALSE(selector.isVisible());
    EXPECT_EQ(canceled.count(), 0);

    // Closing after a choice must not add a cancel; showModes below then opens a new round in
    // which one more choice counts.
    selector.close();
    EXPECT_EQ(canceled.count(), 0);

    selector.showModes(kAllModes, {});
    cardButton(selector, ModeCustom4Axis)->click();

    ASSERT_EQ(chosen.count(), 2);
    EXPECT_EQ(chosen.at(1).at(0).value<ModeSelectorType>(), ModeCustom4Axis);
    EXPECT_EQ(canceled.count(), 0);
}

// A disabled card disables the button inside it, and click() does nothing on a disabled button.
TEST_F(ModeChoice, DisabledCardsCannotBeChosen)
{
    selector.showModes({Mode3DModel}, {});

    for (ModeSelectorType mode : kAllModes) {
        if (mode != Mode3DModel)
            cardButton(selector, mode)->click();
    }

    EXPECT_EQ(chosen.count(), 0);
    EXPECT_TRUE(selector.isVisible());
}

TEST_F(ModeChoice, NothingOfferedEndsOnlyByCancel)
{
    selector.showModes({}, {});
    for (ModeSelectorType mode : kAllModes)
        cardButton(selector, mode)->click();
    ASSERT_TRUE(selector.isVisible());

    QTest::mouseClick(selector.findChild<QPushButton *>("btnMainCancel"), Qt::LeftButton);

    EXPECT_FALSE(selector.isVisible());
    EXPECT_EQ(chosen.count(), 0);
    EXPECT_EQ(canceled.count(), 1);
}

// Qt sends a close event even to a window that is already hidden, so the second close and the
// direct call of the Cancel slot both have to find the showing already ended.
TEST_F(ModeChoice, ClosingCancelsExactlyOnce)
{
    selector.showModes(kAllModes, {});

    selector.close();
    selector.close();
    QMetaObject::invokeMethod(&selector, "on_btnMainCancel_clicked");

    EXPECT_EQ(canceled.count(), 1);
    EXPECT_EQ(chosen.count(), 0);
}

class InfoIconHover : public ::testing::Test
{
protected:
    void SetUp() override
    {
        selector.showModes(kAllModes, {});
        // Lets the layout settle, since the tests take the centres of buttons and icons as cursor
        // positions.
        QApplication::processEvents();
    }

    ModeSelectorWidget selector;
};

TEST_F(InfoIconHover, AppearsOverAnOfferedCardOnly)
{
    selector.showModes(kAllModes - QSet<ModeSelectorType>{ModePCB}, {});

    // The event is sent to the button although its card is disabled, so the icon must stay away
    // because the mode is not offered.
    moveOver(cardButton(selector, ModePCB));
    EXPECT_FALSE(infoIcon(selector, ModePCB)->isVisible());

    moveOver(cardButton(selector, ModeLaser));
    EXPECT_TRUE(infoIcon(selector, ModeLaser)->isVisible());
}

// No event loop runs between the two moves, so the first icon has to be hidden by the second move
// itself and not by a timer.
TEST_F(InfoIconHover, AnotherCardTakesTheIconAtOnce)
{
    moveOver(cardButton(selector, ModeVector2D));
    ASSERT_TRUE(infoIcon(selector, ModeVector2D)->isVisible());

    moveOver(cardButton(selector, Mode3DModel));

    EXPECT_FALSE(infoIcon(selector, ModeVector2D)->isVisible());
    EXPECT_TRUE(infoIcon(selector, Mode3DModel)->isVisible());
}

TEST_F(InfoIconHover, StaysWhileThePointerCrossesToTheIconAndBack)
{
    QToolButton *button = cardButton(selector, ModeRelief3Axis);
    QLabel *info = infoIcon(selector, ModeRelief3Axis);
    moveOver(button);

    // Onto the icon: the card reports a leave with the pointer over the icon.
    QCursor::setPos(centreOf(info));
    // Leave comes before enter, as when a real pointer crosses over. The icon must survive the
    // moment between the two, and no hide timer may be left running.
    leave(button);
    enter(info);
    EXPECT_TRUE(info->isVisible());
    EXPECT_FALSE(hidePending(info));

    // Back onto the card.
    QCursor::setPos(centreOf(button));
    leave(info);
    moveOver(button);
    EXPECT_TRUE(info->isVisible());
    EXPECT_FALSE(hidePending(info));
}

TEST_F(InfoIconHover, LeavingCardAndIconHidesTheIconLater)
{
    QToolButton *button = cardButton(selector, ModeCustom3Axis);
    QLabel *info = infoIcon(selector, ModeCustom3Axis);
    moveOver(button);

    // A point in the window's corner, meant to lie outside both the card and its icon.
    QCursor::setPos(selector.mapToGlobal(QPoint(2, 2)));
    leave(button);

    EXPECT_TRUE(info->isVisible()); // not at once
    EXPECT_TRUE(hidePending(info));
    // The hide timer needs a running event loop, which qWaitFor provides. It returns as soon as
    // the icon is gone, so 5000 ms is a limit and not a fixed wait.
    EXPECT_TRUE(QTest::qWaitFor([info] { return !info->isVisible(); }, 5000));
    EXPECT_FALSE(hidePending(info));
}

TEST_F(InfoIconHover, ReturningBeforeTheDelayKeepsTheIcon)
{
    QToolButton *button = cardButton(selector, ModeCustom3Axis);
    QLabel *info = infoIcon(selector, ModeCustom3Axis);
    moveOver(button);
    QCursor::setPos(selector.mapToGlobal(QPoint(2, 2)));
    leave(button);
    // Without a timer running here, the check after the return would pass without proving that
    // anything was cancelled.
    ASSERT_TRUE(hidePending(info));

    moveOver(button);
    // Only the hide timer hides the icon; with it cancelled, the icon stays.
    EXPECT_FALSE(hidePending(info));
    EXPECT_TRUE(info->isVisible());
}
