// Behaviour of the unit number inputs: sign handling, the "-" placeholder, unit label placing,
// wheel protection, signals, and the decimal and integer boxes' differences.

#include <widgets/internal/SignAwareDoubleSpinBox.h>
#include <widgets/UnitDoubleSpinBox.h>
#include <widgets/UnitSpinBox.h>

#include "WidgetsTestSupport.h"

#include <support/LogCapture.h>

#include <QApplication>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

using widgetstest::sendKey;
using widgetstest::sendWheel;
using widgetstest::typeText;

namespace {

// A window holding the box under test and a second field that can take the focus away.
template <class Box> struct SpinBoxHost
{
    // Owns both fields. The window is shown, because isVisible() on the labels and keyboard focus
    // mean nothing in a window that is not.
    QWidget window;
    Box *box = nullptr;
    QLineEdit *other = nullptr;

    SpinBoxHost()
    {
        auto *layout = new QVBoxLayout(&window);
        box = new Box(&window);
        other = new QLineEdit(&window);
        layout->addWidget(box);
        layout->addWidget(other);
        window.resize(220, 90);
        window.show();
        // Only a widget in the active window can hold the keyboard focus.
        QApplication::setActiveWindow(&window);
        QApplication::processEvents();
    }
};

// The editor inside is found by its object name, so renaming it breaks these tests. The two
// overloads let the templates below call innerOf() for either box.
QDoubleSpinBox *innerOf(UnitDoubleSpinBox *box)
{
    return box->findChild<QDoubleSpinBox *>(QStringLiteral("doubleSpinBox"));
}

QSpinBox *innerOf(UnitSpinBox *box)
{
    return box->findChild<QSpinBox *>(QStringLiteral("spinBox"));
}

// Gives null when no label has that name, which the start test checks before it uses the labels.
QLabel *labelOf(QWidget *box, const char *name)
{
    return box->findChild<QLabel *>(QLatin1String(name));
}

// Activates the window first, since setFocus() in an inactive one does not take effect yet.
// Pending events are then run so that focus handlers have finished before the caller checks
// anything.
void giveFocus(QWidget *target)
{
    QApplication::setActiveWindow(target->window());
    target->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
}

// Replaces the field's text by typing, as a user who selected everything first.
void retype(QAbstractSpinBox *inner, const QString &text)
{
    // The first accepted key replaces the selection. If a key is refused, the selection and the
    // old text stay.
    inner->selectAll();
    typeText(inner, text);
}

// Compared as the start of the log message, and decoded as UTF-8, so this file has to be saved in
// that encoding.
const char kParseFailedMessage[] = "转换失败,请检查字符串格式";

} // namespace

TEST(UnitDoubleSpinBox, StartsAsEmptyMillimetreFieldOverWholeDoubleRange)
{
    SpinBoxHost<UnitDoubleSpinBox> host;
    QDoubleSpinBox *inner = innerOf(host.box);
    ASSERT_NE(inner, nullptr);
    QLabel *unit = labelOf(host.box, "unitLabel");
    QLabel *direction = labelOf(host.box, "directionLabel");
    ASSERT_NE(unit, nullptr);
    ASSERT_NE(direction, nullptr);

    EXPECT_EQ(host.box->objectName(), QStringLiteral("UnitDoubleSpinBox"));
    // The text shows a zero with two decimals, although the field counts as empty for the user.
    EXPECT_EQ(inner->text(), QStringLiteral("0.00"));
    EXPECT_EQ(host.box->valueText(), QStringLiteral("0.00"));
    EXPECT_EQ(unit->text(), QStringLiteral("mm"));
    EXPECT_EQ(host.box->unitText(), QStringLiteral("mm"));
    EXPECT_TRUE(unit->isVisible());
    EXPECT_FALSE(direction->isVisible());
    EXPECT_EQ(inner->buttonSymbols(), QAbstractSpinBox::NoButtons);
    // lowest() is the most negative double. min() would be the smallest positive one.
    EXPECT_EQ(inner->minimum(), std::numeric_limits<double>::lowest());
    EXPECT_EQ(inner->maximum(), std::numeric_limits<double>::max());
    EXPECT_EQ(host.box->decimals(), 2);
    EXPECT_TRUE(host.box->allowNegative());
    // Both labels are drawn inside the editor, not laid out beside it.
    EXPECT_EQ(unit->parentWidget(), inner);
    EXPECT_EQ(direction->parentWidget(), inner);
    EXPECT_GE(host.box->minimumWidth(), 100);
}

// The integer box differs from the decimal one in its starting state: its minimum is 0 until
// negatives are allowed, and its object name is left empty.
TEST(UnitSpinBox, StartsWithoutNegativesAndWithoutObjectName)
{
    SpinBoxHost<UnitSpinBox> host;
    QSpinBox *inner = innerOf(host.box);
    ASSERT_NE(inner, nullptr);

    EXPECT_TRUE(host.box->objectName().isEmpty());
    EXPECT_FALSE(host.box->allowNegative());
    EXPECT_EQ(inner->minimum(), 0);
    EXPECT_EQ(inner->maximum(), std::numeric_limits<int>::max());
    EXPECT_EQ(inner->text(), QStringLiteral("0"));
    EXPECT_EQ(host.box->valueText(), QStringLiteral("0"));
    EXPECT_EQ(labelOf(host.box, "unitLabel")->text(), QStringLiteral("mm"));
    EXPECT_EQ(labelOf(host.box, "unitLabel")->parentWidget(), inner);
    EXPECT_FALSE(labelOf(host.box, "directionLabel")->isVisible());
}

namespace {

// One sequence of three calls and the minimum the inner editor should end with. The flag changes
// only a negative minimum and never the maximum.
struct RangeCase
{
    const char *name;
    bool allowBefore;
    // The minimum asked for. The box has to remember it even while the flag hides it: -5 set under
    // a ban shows as 0 and returns as -5 once negatives are allowed.
    int min;
    int max;
    bool allowAfter;
    int expectedMin;
};

// setAllowNegative(allowBefore), setRange(min, max), setAllowNegative(allowAfter).
const RangeCase kRangeCases[] = {
    {"negatives allowed throughout", true, -5, 10, true, -5},
    {"negatives forbidden throughout", false, -5, 10, false, 0},
    {"allowing restores stored minimum", false, -5, 10, true, -5},
    {"forbidding after range", true, -5, 10, false, 0},
    {"positive minimum, allowed", true, 2, 10, true, 2},
    {"positive minimum, forbidden", false, 2, 10, false, 2},
    {"positive minimum kept when forbidding", true, 2, 10, false, 2},
    {"positive minimum kept when allowing", false, 2, 10, true, 2},
};

// Runs the table on either box type. The limits are read from the inner editor, where they take
// effect, and cast to double so that one comparison serves int and double.
template <class Box> void checkRangeCases()
{
    for (const RangeCase &c : kRangeCases) {
        SCOPED_TRACE(c.name);
        Box box;
        box.setAllowNegative(c.allowBefore);
        box.setRange(c.min, c.max);
        box.setAllowNegative(c.allowAfter);
        EXPECT_EQ(static_cast<double>(innerOf(&box)->minimum()), c.expectedMin);
        EXPECT_EQ(static_cast<double>(innerOf(&box)->maximum()), c.max);
        EXPECT_EQ(box.allowNegative(), c.allowAfter);
    }
}

// Follows one value through the flag: -3 is raised to 0 when negatives are forbidden and stays 0
// when they are allowed again. That -7 is then accepted shows that the minimum of -10 came back.
template <class Box> void checkForbiddingNegativesZeroesNegativeValue()
{
    Box box;
    // Needed for the integer box, which starts with negatives forbidden.
    box.setAllowNegative(true);
    box.setRange(-10, 10);
    box.setValue(-3);
    ASSERT_EQ(box.value(), -3);
    box.setAllowNegative(false);
    EXPECT_EQ(box.value(), 0);
    // The stored minimum comes back, the value does not.
    box.setAllowNegative(true);
    EXPECT_EQ(box.value(), 0);
    box.setValue(-7);
    EXPECT_EQ(box.value(), -7);
}

} // namespace

TEST(UnitDoubleSpinBox, NegativeFlagRaisesOnlyNegativeMinimum)
{
    checkRangeCases<UnitDoubleSpinBox>();
}

TEST(UnitSpinBox, NegativeFlagRaisesOnlyNegativeMinimum)
{
    checkRangeCases<UnitSpinBox>();
}

TEST(UnitDoubleSpinBox, ForbiddingNegativesZeroesNegativeValue)
{
    checkForbiddingNegativesZeroesNegativeValue<UnitDoubleSpinBox>();
}

TEST(UnitSpinBox, ForbiddingNegativesZeroesNegativeValue)
{
    checkForbiddingNegativesZeroesNegativeValue<UnitSpinBox>();
}

namespace {

// The text is checked after the last key, the value only after Return has committed it.
struct TypingCase
{
    bool allowNegative;
    const char *typed;
    const char *textAfterTyping;
    double expectedValue;
};

// Types each text over a selected 1 in a fresh window, so no state passes from one case to the
// next.
template <class Box> void checkTypingSigns(const std::vector<TypingCase> &cases)
{
    for (const TypingCase &c : cases) {
        SCOPED_TRACE(std::string(c.typed) + (c.allowNegative ? " allowed" : " forbidden"));
        SpinBoxHost<Box> host;
        host.box->setAllowNegative(c.allowNegative);
        host.box->setValue(1);
        auto *inner = innerOf(host.box);
        giveFocus(inner);
        // The typing is meant for a focused editor, so a case without focus stops here instead of
        // failing later for an unclear reason.
        ASSERT_TRUE(inner->hasFocus());
        retype(inner, QString::fromLatin1(c.typed));
        // Checked before Return, because committing may reformat the text, for example 4.5 to
        // 4.50.
        EXPECT_EQ(inner->text(), QString::fromLatin1(c.textAfterTyping));
        sendKey(inner, Qt::Key_Return, QStringLiteral("\r"));
        EXPECT_EQ(static_cast<double>(host.box->value()), c.expectedValue);
    }
}

} // namespace

// While negatives are forbidden, a minus is dropped key by key: in -4.5 the minus is refused and
// the 4 then replaces the selection, leaving 4.5. While they are allowed, a lone minus may stand
// in the field, but it is no number, so Return keeps the value 1.
TEST(UnitDoubleSpinBox, TypedMinusIsRefusedOnlyWhileNegativesAreForbidden)
{
    checkTypingSigns<UnitDoubleSpinBox>({
        {false, "-", "1.00", 1.0}, // the selected text stays
        {false, "-4.5", "4.5", 4.5},
        {false, "4-", "4", 4.0},
        {true, "-", "-", 1.0},
        {true, "-4.5", "-4.5", -4.5},
    });
}

// The same rule for whole numbers: the digit after a refused minus still counts, so -4 becomes 4.
TEST(UnitSpinBox, TypedMinusIsRefusedOnlyWhileNegativesAreForbidden)
{
    checkTypingSigns<UnitSpinBox>({
        {false, "-4", "4", 4.0},
        {true, "-4", "-4", -4.0},
    });
}

// Calls validate() directly, so the rule is checked without focus or key events. What decides is
// the sign of the minimum: 0 and 0.5 refuse a minus anywhere in the text, -1 lets it through.
TEST(SignAwareDoubleSpinBox, RefusesAnyMinusWhileMinimumIsNotNegative)
{
    SignAwareDoubleSpinBox box;
    // A locale whose minus sign is not the ASCII hyphen.
    QLocale otherMinus(QLocale::Swedish, QLocale::Sweden);
    // negativeSign() returns a QChar in Qt 5 and a QString in Qt 6. Building a QString from it
    // accepts both.
    const QString localeMinus(otherMinus.negativeSign());

    const struct
    {
        double minimum;
        QString input;
        bool refused;
    } cases[] = {
        {0.0, QStringLiteral("-"), true},   {0.0, QStringLiteral("-1"), true},
        {0.0, QStringLiteral("1-"), true},  {0.0, localeMinus + QStringLiteral("1"), true},
        {0.5, QStringLiteral("-1"), true},  {0.0, QStringLiteral("1.5"), false},
        {-1.0, QStringLiteral("-"), false}, {-1.0, QStringLiteral("-0.5"), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.input.toStdString() + " min " + std::to_string(c.minimum));
        box.setRange(c.minimum, 100.0);
        // validate() takes both arguments by reference and may change them, so it gets a copy and
        // a cursor at the end, as after typing.
        QString input = c.input;
        int pos = input.size();
        // Only Invalid blocks a key. A lone minus with a minimum of -1 is merely unfinished, which
        // counts as accepted here.
        EXPECT_EQ(box.validate(input, pos) == QValidator::Invalid, c.refused);
    }
}

// A dash is a display state, not a number. The editor is emptied and the label shows the dash,
// while the value stays 5 and no signal is sent. The next numeric text ends that state.
TEST(UnitDoubleSpinBox, DashTextShowsPlaceholderAndKeepsValue)
{
    SpinBoxHost<UnitDoubleSpinBox> host;
    QDoubleSpinBox *inner = innerOf(host.box);
    QLabel *direction = labelOf(host.box, "directionLabel");
    host.box->setValue(5.0);

    int valueSignals = 0;
    // valueChanged is overloaded for several types, so the wanted one has to be named.
    QObject::connect(host.box, qOverload<double>(&UnitDoubleSpinBox::valueChanged), host.box,
                     [&](double) { ++valueSignals; });

    host.box->setValueText(QStringLiteral("-"));
    EXPECT_TRUE(inner->text().isEmpty());
    EXPECT_EQ(host.box->value(), 5.0);
    EXPECT_EQ(valueSignals, 0);
    EXPECT_TRUE(direction->isVisible());
    EXPECT_EQ(direction->text(), QStringLiteral("-"));
    EXPECT_EQ(direction->parentWidget(), inner);
    // At the left end of the editor.
    EXPECT_LT(direction->geometry().right(), inner->width() / 2);

    host.box->setValueText(QStringLiteral("3.5"));
    EXPECT_FALSE(direction->isVisible());
    EXPECT_EQ(inner->text(), QStringLiteral("3.50"));
    EXPECT_EQ(host.box->value(), 3.5);
}

// Text that parses is clamped to the range, so 12.25 in 0 to 10 gives 10 without a log entry. Text
// that does not parse counts as 0, which is then clamped too.
TEST(UnitDoubleSpinBox, ValueTextParsesOrFallsBackToZeroWithLog)
{
    const struct
    {
        const char *text;
        double min;
        double max;
        double expected;
        bool logged;
    } cases[] = {
        {"3.5", -100, 100, 3.5, false}, {"-2.25", -100, 100, -2.25, false},
        {"12.25", 0, 10, 10.0, false},  {"abc", -100, 100, 0.0, true},
        {"abc", 2, 10, 2.0, true}, // 0 is clamped to the minimum
        {"", -100, 100, 0.0, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        UnitDoubleSpinBox box;
        box.setRange(c.min, c.max);
        // A start value that is not expected in any case shows that each text, even a bad one,
        // replaces the value.
        box.setValue(7.0);
        // Has to exist before the call whose messages it collects.
        fenrik::test::LogCapture log({QStringLiteral("fenrik.widgets")});
        box.setValueText(QString::fromLatin1(c.text));
        EXPECT_EQ(box.value(), c.expected);
        const QStringList messages = log.messages();
        // The message has to begin with the fixed text and also contain the input. For the empty
        // input the second condition always holds, so the prefix decides.
        const bool logged =
            !messages.isEmpty() &&
            messages.constFirst().startsWith(QString::fromUtf8(kParseFailedMessage)) &&
            messages.constFirst().contains(QString::fromLatin1(c.text));
        EXPECT_EQ(logged, c.logged) << messages.join(QLatin1Char('|')).toStdString();
    }
}

// A decimal number is not cut to its whole part: 7.9 fails to parse and gives 0, not 7. The text
// -3 ends at 0 because negatives are forbidden, and a dash has no special meaning here.
TEST(UnitSpinBox, ValueTextTakesOnlyWholeNumbers)
{
    const struct
    {
        const char *text;
        int expected;
    } cases[] = {{"42", 42}, {"7.9", 0}, {"abc", 0}, {"-", 0}, {"-3", 0} /* no negatives */};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // The window is shown so that the check for a hidden placeholder is meaningful. In an
        // unshown window no label is visible anyway.
        SpinBoxHost<UnitSpinBox> host;
        host.box->setValue(9);
        host.box->setValueText(QString::fromLatin1(c.text));
        EXPECT_EQ(host.box->value(), c.expected);
        // No placeholder in the integer box.
        EXPECT_FALSE(labelOf(host.box, "directionLabel")->isVisible());
        EXPECT_FALSE(innerOf(host.box)->text().isEmpty());
    }
}

namespace {

// Gap between the unit text's right edge and the editor's contents edge.
int unitRightGap(QAbstractSpinBox *inner, QLabel *unit)
{
    // The label is a child of the editor, so its position is already in the editor's coordinates.
    return inner->contentsRect().width() - (unit->x() + unit->width());
}

// Checks the label through changes of buttons, unit and width, each time against the first gap and
// not a fixed number, so that the style's own spacing does not matter.
template <class Box> void checkUnitLabelAtRightEnd()
{
    SpinBoxHost<Box> host;
    auto *inner = innerOf(host.box);
    QLabel *unit = labelOf(host.box, "unitLabel");
    // The checks against half the width need an editor clearly wider than the unit.
    ASSERT_GT(inner->width(), 100);

    const int gapWithoutButtons = unitRightGap(inner, unit);
    EXPECT_GT(unit->x(), inner->width() / 2);
    EXPECT_GE(unit->y(), 0);
    EXPECT_LE(unit->y() + unit->height(), inner->height());

    host.box->setButtonsVisible(true);
    EXPECT_EQ(innerOf(host.box)->buttonSymbols(), QAbstractSpinBox::UpDownArrows);
    // Visible arrows push the unit 12 pixels to the left, and hiding them has to give back exactly
    // that.
    EXPECT_EQ(unitRightGap(inner, unit) - gapWithoutButtons, 12);
    host.box->setButtonsVisible(false);
    EXPECT_EQ(unitRightGap(inner, unit), gapWithoutButtons);

    // A longer unit grows to the left; the right edge stays put.
    host.box->setUnitText(QStringLiteral("mm/min"));
    EXPECT_EQ(unit->text(), QStringLiteral("mm/min"));
    EXPECT_EQ(unitRightGap(inner, unit), gapWithoutButtons);

    // Following a wider field.
    const int xBefore = unit->x();
    // The layout hands the extra 80 pixels to the editor, so a label that keeps its gap moves
    // right by 80.
    host.window.resize(host.window.width() + 80, host.window.height());
    QApplication::processEvents();
    EXPECT_EQ(unit->x(), xBefore + 80);
    EXPECT_EQ(unitRightGap(inner, unit), gapWithoutButtons);
}

} // namespace

TEST(UnitDoubleSpinBox, UnitLabelSitsAtRightEnd)
{
    checkUnitLabelAtRightEnd<UnitDoubleSpinBox>();
}

TEST(UnitSpinBox, UnitLabelSitsAtRightEnd)
{
    checkUnitLabelAtRightEnd<UnitSpinBox>();
}

// The colour follows the focus of the inner editor, which is what the user types into. Moving the
// focus to the other field is what triggers the change back.
TEST(UnitDoubleSpinBox, UnitLabelDarkensWhileEditorHasFocus)
{
    SpinBoxHost<UnitDoubleSpinBox> host;
    QLabel *unit = labelOf(host.box, "unitLabel");
    giveFocus(innerOf(host.box));
    EXPECT_TRUE(unit->styleSheet().contains(QStringLiteral("#666769")));
    giveFocus(host.other);
    EXPECT_TRUE(unit->styleSheet().contains(QStringLiteral("#A4A7AB")));
}

namespace {

// Sends the same wheel event with and without focus. Without it the value must stay 1, so that
// scrolling over a form does not alter the numbers in it.
template <class Box> void checkWheelNeedsFocus(double step, double expectedAfterFocusedWheel)
{
    for (const bool focused : {false, true}) {
        SCOPED_TRACE(focused ? "focused" : "not focused");
        SpinBoxHost<Box> host;
        host.box->setSingleStep(step);
        host.box->setValue(1);
        auto *inner = innerOf(host.box);
        // The cast gives both branches one type, since the two pointers are of unrelated classes.
        giveFocus(focused ? static_cast<QWidget *>(inner) : host.other);
        // Guards the case without focus as well: if the editor still had it, the result would say
        // nothing about the wheel.
        ASSERT_EQ(inner->hasFocus(), focused);

        // 120 is one notch of a usual wheel and gives one step.
        sendWheel(inner, 120);
        EXPECT_EQ(static_cast<double>(host.box->value()),
                  focused ? expectedAfterFocusedWheel : 1.0);
    }
}

} // namespace

// One notch adds the step of 0.5 to the start value 1.
TEST(UnitDoubleSpinBox, WheelStepsOnlyFocusedField)
{
    checkWheelNeedsFocus<UnitDoubleSpinBox>(0.5, 1.5);
}

// One notch adds the step of 5 to the start value 1.
TEST(UnitSpinBox, WheelStepsOnlyFocusedField)
{
    checkWheelNeedsFocus<UnitSpinBox>(5, 6);
}

// One change sends three signals in a fixed order: the double, the text with all decimals, then
// the int. The int is cut towards zero, so -2.7 gives -2 and not -3. Changes are judged after
// rounding, which is why 4.001 with two decimals is none.
TEST(UnitDoubleSpinBox, ValueChangeEmitsValueTextAndTruncatedInt)
{
    const struct
    {
        int decimals;
        double from;
        double to;
        QStringList expected;
    } cases[] = {
        {2, 2.5, 2.75, {"double 2.75", "text 2.75", "int 2"}},
        {2, 0.0, -2.7, {"double -2.7", "text -2.70", "int -2"}},
        {3, 0.0, 1.5, {"double 1.5", "text 1.500", "int 1"}},
        {0, 0.0, 7.6, {"double 8", "text 8", "int 8"}}, // rounded to the decimals first
        // Truncation saturates instead of overflowing int.
        {2, 0.0, 1e12, {"double 1e+12", "text 1000000000000.00", "int 2147483647"}},
        {2, 0.0, -1e12, {"double -1e+12", "text -1000000000000.00", "int -2147483648"}},
        {2, 4.0, 4.0, {}},   // unchanged value: nothing
        {2, 4.0, 4.001, {}}, // rounds to the same value: nothing
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.to));
        UnitDoubleSpinBox box;
        // The decimals come first because they round whatever is set later. Both calls run before
        // the connections, so the list holds only the events of the change under test.
        box.setDecimals(c.decimals);
        box.setValue(c.from);
        QStringList events;
        QObject::connect(
            &box, qOverload<double>(&UnitDoubleSpinBox::valueChanged), &box,
            [&](double v) { events << QStringLiteral("double ") + QString::number(v); });
        QObject::connect(&box, &UnitDoubleSpinBox::textChanged, &box,
                         [&](const QString &t) { events << QStringLiteral("text ") + t; });
        QObject::connect(&box, qOverload<int>(&UnitDoubleSpinBox::valueChanged), &box,
                         [&](int v) { events << QStringLiteral("int ") + QString::number(v); });
        // No case expects an entry from this overload, so the test fails if a change ever sends
        // it.
        QObject::connect(&box, qOverload<const QString &>(&UnitDoubleSpinBox::valueChanged), &box,
                         [&](const QString &t) { events << QStringLiteral("string ") + t; });
        box.setValue(c.to);
        EXPECT_EQ(events, c.expected) << events.join(QLatin1Char('|')).toStdString();
    }
}

// The second 7 changes nothing and is silent. The -1 is clamped to 0 first, and since 0 differs
// from 7 it is reported as 0.
TEST(UnitSpinBox, ValueChangeEmitsValueThenText)
{
    UnitSpinBox box;
    QStringList events;
    QObject::connect(&box, &UnitSpinBox::valueChanged, &box,
                     [&](int v) { events << QStringLiteral("int ") + QString::number(v); });
    QObject::connect(&box, &UnitSpinBox::textChanged, &box,
                     [&](const QString &t) { events << QStringLiteral("text ") + t; });
    box.setValue(7);
    box.setValue(7);
    box.setValue(-1); // clamped to 0
    // The extra brackets keep the commas of the list from being read as macro arguments.
    EXPECT_EQ(events, (QStringList{"int 7", "text 7", "int 0", "text 0"}));
}

namespace {

struct EditCounts
{
    int editingFinished = 0;
    int returnPress = 0;
};

} // namespace

// In the decimal box, Return also gives up the focus. Losing focus finishes an edit as well, so
// the box has to keep the two from being reported as two edits.
TEST(UnitDoubleSpinBox, ReturnCommitsDropsFocusAndFinishesOnce)
{
    SpinBoxHost<UnitDoubleSpinBox> host;
    QDoubleSpinBox *inner = innerOf(host.box);
    EditCounts counts;
    QObject::connect(host.box, &UnitDoubleSpinBox::editingFinished, host.box,
                     [&] { ++counts.editingFinished; });
    // The check inside the listener matters: the value must be committed before the signal goes
    // out, not merely by the end of the test.
    QObject::connect(host.box, &UnitDoubleSpinBox::returnPress, host.box, [&] {
        // Listeners see the committed value.
        EXPECT_EQ(host.box->value(), 3.5);
        ++counts.returnPress;
    });

    giveFocus(inner);
    ASSERT_TRUE(inner->hasFocus());
    retype(inner, QStringLiteral("3.5"));
    sendKey(inner, Qt::Key_Return, QStringLiteral("\r"));
    // Runs whatever the focus loss has queued, so that a late second signal would still be
    // counted.
    QApplication::processEvents();

    EXPECT_EQ(host.box->value(), 3.5);
    EXPECT_FALSE(inner->hasFocus());
    EXPECT_EQ(counts.returnPress, 1);
    // The key itself finishes the edit; the focus loss that follows must not again.
    EXPECT_EQ(counts.editingFinished, 1);
}

// Leaving the field commits the typed text and finishes the edit once. returnPress belongs to the
// key alone, so listeners can tell the two ways of finishing apart.
TEST(UnitDoubleSpinBox, LeavingFieldFinishesEditingWithoutReturnPress)
{
    SpinBoxHost<UnitDoubleSpinBox> host;
    QDoubleSpinBox *inner = innerOf(host.box);
    EditCounts counts;
    QObject::connect(host.box, &UnitDoubleSpinBox::editingFinished, host.box,
                     [&] { ++counts.editingFinished; });
    QObject::connect(host.box, &UnitDoubleSpinBox::returnPress, host.box,
                     [&] { ++counts.returnPress; });

    giveFocus(inner);
    retype(inner, QStringLiteral("6.25"));
    giveFocus(host.other);

    EXPECT_EQ(host.box->value(), 6.25);
    EXPECT_EQ(counts.editingFinished, 1);
    EXPECT_EQ(counts.returnPress, 0);
}

// Unlike the decimal box, the integer box stays focused after Return, so the user can type the
// next number at once.
TEST(UnitSpinBox, ReturnCommitsButKeepsFocus)
{
    SpinBoxHost<UnitSpinBox> host;
    QSpinBox *inner = innerOf(host.box);
    int finished = 0;
    QObject::connect(host.box, &UnitSpinBox::editingFinished, host.box, [&] { ++finished; });

    giveFocus(inner);
    retype(inner, QStringLiteral("12"));
    sendKey(inner, Qt::Key_Return, QStringLiteral("\r"));

    EXPECT_EQ(host.box->value(), 12);
    EXPECT_TRUE(inner->hasFocus());
    EXPECT_EQ(finished, 1);
}

// Requests outside 0 to 9 end at two decimals, the number the box starts with: 10 and -1 both give
// 2 and are not clamped to 9 or 0.
TEST(UnitDoubleSpinBox, DecimalsAcceptOnlyZeroToNine)
{
    const struct
    {
        int requested;
        int expected;
    } cases[] = {{0, 0}, {3, 3}, {9, 9}, {10, 2}, {12, 2}, {-1, 2}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.requested);
        UnitDoubleSpinBox box;
        box.setValue(1.25);
        box.setDecimals(c.requested);
        EXPECT_EQ(box.decimals(), c.expected);
        // The expected text is built from the box's own value, because 1.25 does not survive a
        // setting of 0 decimals.
        EXPECT_EQ(box.valueText(), QString::number(box.value(), 'f', c.expected));
    }
}

// The box and its inner editor have to show the same text, padded with zeros to the set decimals.
TEST(UnitDoubleSpinBox, ValueTextFollowsDecimals)
{
    UnitDoubleSpinBox box;
    box.setDecimals(3);
    box.setValue(1.5);
    EXPECT_EQ(box.valueText(), QStringLiteral("1.500"));
    EXPECT_EQ(innerOf(&box)->text(), QStringLiteral("1.500"));
}

// A zero or negative step is dropped and the starting step of 1 stays. With a step of 0, the wheel
// and the arrow keys would have no effect.
TEST(UnitNumberInputs, SingleStepIgnoresZeroAndNegative)
{
    const struct
    {
        double requested;
        double expectedDouble;
        int requestedInt;
        int expectedInt;
    } cases[] = {{0.25, 0.25, 5, 5}, {0.0, 1.0, 0, 1}, {-2.0, 1.0, -2, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.requested);
        UnitDoubleSpinBox decimal;
        decimal.setSingleStep(c.requested);
        EXPECT_EQ(decimal.singleStep(), c.expectedDouble);
        UnitSpinBox integer;
        integer.setSingleStep(c.requestedInt);
        EXPECT_EQ(integer.singleStep(), c.expectedInt);
    }
}

// The codes 0, 1 and 2 stand for m, cm and mm, and the other codes tried give an empty unit. Both
// boxes have to agree, and the static lookup, the getter and the label must show the same text.
TEST(UnitNumberInputs, UnitTypeCodeSelectsLengthUnit)
{
    const struct
    {
        int code;
        const char *text;
    } cases[] = {{0, "m"}, {1, "cm"}, {2, "mm"}, {3, ""}, {-1, ""}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        const QString expected = QString::fromLatin1(c.text);
        EXPECT_EQ(UnitDoubleSpinBox::unitTypeText(c.code), expected);
        EXPECT_EQ(UnitSpinBox::unitTypeText(c.code), expected);

        UnitDoubleSpinBox decimal;
        decimal.setUnitType(c.code);
        EXPECT_EQ(decimal.unitText(), expected);
        EXPECT_EQ(labelOf(&decimal, "unitLabel")->text(), expected);
        UnitSpinBox integer;
        integer.setUnitType(c.code);
        EXPECT_EQ(integer.unitText(), expected);
        EXPECT_EQ(labelOf(&integer, "unitLabel")->text(), expected);
    }
}

TEST(UnitDoubleSpinBox, DirectionTextShowsAtLeftEndAndPadsEditor)
{
    SpinBoxHost<UnitDoubleSpinBox> host;
    QDoubleSpinBox *inner = innerOf(host.box);
    QLabel *direction = labelOf(host.box, "directionLabel");

    host.box->setDirectionText(QStringLiteral("X"));
    EXPECT_TRUE(direction->isVisible());
    EXPECT_EQ(direction->text(), QStringLiteral("X"));
    EXPECT_EQ(direction->x(), 8);
    // The padding moves the number to the right so that it does not run under the label. It goes
    // back to 0 together with the label.
    EXPECT_TRUE(inner->styleSheet().contains(QStringLiteral("padding-left: 30px")));

    host.box->setDirectionText(QString());
    EXPECT_FALSE(direction->isVisible());
    EXPECT_TRUE(inner->styleSheet().contains(QStringLiteral("padding-left: 0px")));

    // A value text hides a direction set earlier; callers set it again.
    host.box->setDirectionText(QStringLiteral("Y"));
    host.box->setValueText(QStringLiteral("1"));
    EXPECT_FALSE(direction->isVisible());
}

// The picture is set through the label's style sheet, so the path is looked for there and not in a
// pixmap.
TEST(UnitDoubleSpinBox, DirectionIconShowsSixteenPixelPicture)
{
    SpinBoxHost<UnitDoubleSpinBox> host;
    QLabel *direction = labelOf(host.box, "directionLabel");
    const QString path = QStringLiteral(":/images/ObjectImage/Object_radiusImg.svg");

    host.box->setDirectionIcon(path);
    EXPECT_TRUE(direction->isVisible());
    EXPECT_EQ(direction->size(), QSize(16, 16));
    EXPECT_TRUE(direction->styleSheet().contains(QStringLiteral("url(") + path + ')'));
    EXPECT_TRUE(innerOf(host.box)->styleSheet().contains(QStringLiteral("padding-left: 30px")));

    // An empty path hides the label, just as an empty text does.
    host.box->setDirectionIcon(QString());
    EXPECT_FALSE(direction->isVisible());
}

// The text is set again after the offset, so both positions compared come from the same call, once
// without the 3 pixels and once with them.
TEST(UnitDoubleSpinBox, DirectionOffsetMovesLabelDown)
{
    SpinBoxHost<UnitDoubleSpinBox> host;
    QLabel *direction = labelOf(host.box, "directionLabel");
    host.box->setDirectionText(QStringLiteral("Z"));
    const int y = direction->y();
    host.box->setDirectionOffset(3);
    host.box->setDirectionText(QStringLiteral("Z"));
    EXPECT_EQ(direction->y(), y + 3);
}

// The integer box accepts the same calls but never shows the label. The text can be read back and
// the label is still placed and sized, yet the editor gets no padding, so the number stays where
// it is.
TEST(UnitSpinBox, DirectionTextIsStoredButStaysHidden)
{
    SpinBoxHost<UnitSpinBox> host;
    QLabel *direction = labelOf(host.box, "directionLabel");

    host.box->setDirectionText(QStringLiteral("X"));
    EXPECT_EQ(host.box->directionText(), QStringLiteral("X"));
    EXPECT_EQ(direction->x(), 10);
    EXPECT_FALSE(direction->isVisible());
    EXPECT_TRUE(innerOf(host.box)->styleSheet().isEmpty());

    // The label is sized without regard to the picture, and a path must not make it appear either.
    host.box->setDirectionIcon(QStringLiteral(":/images/some.svg"));
    EXPECT_EQ(direction->size(), QSize(16, 16));
    EXPECT_FALSE(direction->isVisible());
}
