// Diagnosis cards built from a small interface description: reading elements and status
// fields, the card frame, the disabled rule, icon names, and each card's commands and its
// response to scripted reports, including the pending window after a command.

#include <widgets/AbstractJsonWidget.h>
#include <widgets/internal/InfoTooltipIcon.h>
#include <widgets/InterfaceElement.h>
#include <widgets/JsonUiCompositeCard.h>
#include <widgets/internal/JsonUiSlider.h>
#include <widgets/JsonUiStateBox.h>
#include <widgets/JsonUiStateBox2.h>
#include <widgets/JsonUiSwitch.h>
#include <widgets/internal/NoWheelSlider.h>

#include "StyleTestSupport.h"
#include "WidgetsTestSupport.h"

#include <support/CaseName.h>
#include <support/QtPrinters.h>

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QSignalSpy>
#include <QSlider>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <map>

using widgetstest::clickCheckBox;
using widgetstest::sendWheel;

namespace {

// The cards' style sheets are compared as whole strings, so the leading blank and the closing
// semicolon are part of the expected text.
const char kBlueLight[] = " image:url(:/images/diagnose/bluelight.svg);";
const char kGrayLight[] = " image:url(:/images/diagnose/graylight.svg);";

// Elements of the fixture description by id.
const std::map<QString, InterfaceElement> &fixtureElements()
{
    // Filled once, on first use, and kept until the program ends, so the returned reference stays
    // valid. An unreadable or malformed file leaves the map empty, and each lookup then fails with
    // the id it wanted.
    static const std::map<QString, InterfaceElement> elements = [] {
        std::map<QString, InterfaceElement> byId;
        QFile file(widgetstest::cardsFixturePath(QStringLiteral("interface_config.json")));
        if (!file.open(QIODevice::ReadOnly))
            return byId;
        const QJsonArray array = QJsonDocument::fromJson(file.readAll())
                                     .object()
                                     .value(QStringLiteral("elements"))
                                     .toArray();
        for (const QJsonValue &value : array) {
            const InterfaceElement e = InterfaceElement::fromJson(value.toObject());
            // emplace keeps the first element when an id occurs twice in the file.
            byId.emplace(e.id, e);
        }
        return byId;
    }();
    return elements;
}

// Returns a copy, so a test may change fields without touching the shared map. A missing id is
// recorded as a non-fatal failure, since a function that returns a value cannot use ASSERT, and
// the test goes on with an empty element.
InterfaceElement fixtureElement(const char *id)
{
    const auto &all = fixtureElements();
    const auto it = all.find(QString::fromLatin1(id));
    if (it == all.end()) {
        ADD_FAILURE() << "fixture element missing: " << id;
        return InterfaceElement();
    }
    return it->second;
}

// Builds a status report from short text: {"fan", "1,0,55"} becomes the key fan with the fields 1,
// 0 and 55. Empty parts are kept, so "Idle," has two fields, and blanks after a comma stay in the
// field. A key given twice keeps its last list.
JsonStatusMap report(std::initializer_list<std::pair<const char *, const char *>> fields)
{
    JsonStatusMap map;
    for (const auto &field : fields)
        map.insert(QString::fromLatin1(field.first),
                   QString::fromLatin1(field.second).split(QLatin1Char(',')));
    return map;
}

// Puts a card into a shown window styled like the diagnosis page (when the style sheet is
// compiled in), so clicks reach it and renders look like the program.
struct CardHost
{
    // Owns the card once the constructor has made it a child, so the card has to come from new. A
    // card on the stack would be deleted a second time.
    QWidget window;

    // The window is 140 pixels higher than the card's minimum, so a 48-pixel card gets 188, and
    // the stretch takes up the spare room below it. Showing the window and processing events last
    // gives the card its final geometry before a test clicks into it.
    explicit CardHost(QWidget *card, int width = 360)
    {
        window.setStyleSheet(styletest::loadWhiteStyle());
        auto *layout = new QVBoxLayout(&window);
        card->setParent(&window);
        layout->addWidget(card);
        layout->addStretch();
        window.resize(width, card->minimumHeight() + 140);
        window.show();
        QApplication::setActiveWindow(&window);
        QApplication::processEvents();
    }
};

// Drags the slider to `value` and lets go.
void dragSlider(QSlider *slider, int value)
{
    // Follows the signal order of a real drag: pressed, moved, released. The cards send their
    // command on the release, which setSliderDown(false) emits only because the slider was down
    // before. The position is clamped to the slider's range.
    slider->setSliderDown(true);
    slider->setSliderPosition(value);
    slider->setSliderDown(false);
}

// One command per emission, in sending order, so a comparison also catches an extra or a missing
// command.
QStringList commandsOf(const QSignalSpy &spy)
{
    QStringList list;
    for (const QList<QVariant> &args : spy)
        list << args.at(0).toString();
    return list;
}

// ---------------------------------------------------------------------------------------------
// Reading elements

TEST(InterfaceElement, ReadsEveryKeyOfAFullElement)
{
    const InterfaceElement e = fixtureElement("sw_light");
    EXPECT_EQ(e.id, QStringLiteral("sw_light"));
    EXPECT_EQ(e.type, QStringLiteral("switch"));
    EXPECT_EQ(e.title, QStringLiteral("sw_light"));
    EXPECT_EQ(e.description, QStringLiteral("Turns the <b>work light</b> on or off"));
    EXPECT_EQ(e.valueKey, QStringLiteral("light"));
    EXPECT_EQ(e.valueIndex, 0);
    EXPECT_EQ(e.valueType, QStringLiteral("bool"));
    EXPECT_EQ(e.disabledKey, QStringLiteral("busy"));
    EXPECT_FALSE(e.disabledNegated);
    EXPECT_EQ(e.icon, QStringLiteral("light.svg"));
    EXPECT_EQ(e.cmdOn, QStringLiteral("M355 S1"));
    EXPECT_EQ(e.cmdOff, QStringLiteral("M355 S0"));
    EXPECT_EQ(e.possibleStates, (QStringList{QStringLiteral("on"), QStringLiteral("off")}));
    EXPECT_EQ(e.machine, QStringLiteral("Q7"));
    EXPECT_EQ(e.section, QStringLiteral("Lights"));
    // An invalid variant means that no default was given, which is not the same as a default of 0:
    // the slider cards raise a value to its default only if there is one.
    EXPECT_FALSE(e.defaultValue.isValid());

    const InterfaceElement s = fixtureElement("sl_spindlefan");
    EXPECT_EQ(s.valueKey, QStringLiteral("fan"));
    // Indexes count from 0, so the fan slider reads the third field: 55 in a report of "1,0,55".
    EXPECT_EQ(s.valueIndex, 2);
    EXPECT_DOUBLE_EQ(s.step, 5.0);
    // The template is stored as written; the value goes in when the slider is released.
    EXPECT_EQ(s.cmd, QStringLiteral("M106 P0 F{value/100}"));
    EXPECT_EQ(s.enableGroup, QStringLiteral("sw_spindlefan"));

    const InterfaceElement f = fixtureElement("sl_feed");
    EXPECT_EQ(f.defaultValue.toInt(), 10);
    EXPECT_DOUBLE_EQ(f.maxValue, 200.0);
    // The negated rule means that the card is disabled unless ready is set.
    EXPECT_EQ(f.disabledKey, QStringLiteral("ready"));
    EXPECT_TRUE(f.disabledNegated);
}

TEST(InterfaceElement, MissingKeysTakeTheirDefaults)
{
    const InterfaceElement e = InterfaceElement::fromJson(QJsonObject{{"id", "x"}});
    // The title falls back to the id; the other texts stay empty.
    EXPECT_EQ(e.title, QStringLiteral("x"));
    EXPECT_TRUE(e.type.isEmpty());
    EXPECT_TRUE(e.valueKey.isEmpty());
    EXPECT_EQ(e.valueIndex, 0);
    EXPECT_TRUE(e.disabledKey.isEmpty());
    EXPECT_FALSE(e.disabledNegated);
    EXPECT_FALSE(e.defaultValue.isValid());
    // Without limits of its own, a slider runs from 0 to 100 in steps of 1.
    EXPECT_DOUBLE_EQ(e.minValue, 0.0);
    EXPECT_DOUBLE_EQ(e.maxValue, 100.0);
    EXPECT_DOUBLE_EQ(e.step, 1.0);
    EXPECT_TRUE(e.possibleStates.isEmpty());
    EXPECT_TRUE(e.enableGroup.isEmpty());
}

struct ReferenceCase
{
    // The same text is read as a "value" and as a "disabled" reference, in the form key:index with
    // an optional ! at the end.
    const char *text;
    const char *key;
    int index;
    bool negated;
};

class InterfaceElementReference : public ::testing::TestWithParam<ReferenceCase>
{
};

TEST_P(InterfaceElementReference, SplitsKeyIndexAndNegation)
{
    const ReferenceCase &c = GetParam();
    const QString text = QString::fromLatin1(c.text);
    const InterfaceElement e =
        InterfaceElement::fromJson(QJsonObject{{"value", text}, {"disabled", text}});
    // The ! belongs to the disabled reference, so the value reference is read from the text
    // without it: "busy:0!" is tried there as "busy:0" and must give the same key and index.
    const QString withoutBang = text.endsWith(QLatin1Char('!')) ? text.chopped(1) : text;
    const InterfaceElement v = InterfaceElement::fromJson(QJsonObject{{"value", withoutBang}});
    EXPECT_EQ(v.valueKey, QString::fromLatin1(c.key));
    EXPECT_EQ(v.valueIndex, c.index);
    EXPECT_EQ(e.disabledKey, QString::fromLatin1(c.key));
    EXPECT_EQ(e.disabledIndex, c.index);
    EXPECT_EQ(e.disabledNegated, c.negated);
}

// Without a colon there is no reference, so "fan" gives an empty key, yet the ! of "fan!" is still
// noted. An index that is no number becomes 0, and anything after a second colon is ignored.
INSTANTIATE_TEST_SUITE_P(InterfaceElement, InterfaceElementReference,
                         ::testing::Values(ReferenceCase{"fan:2", "fan", 2, false},
                                           ReferenceCase{"busy:0!", "busy", 0, true},
                                           ReferenceCase{"busy:3:x", "busy", 3, false},
                                           ReferenceCase{"fan", "", 0, false},
                                           ReferenceCase{"fan!", "", 0, true},
                                           ReferenceCase{"fan:x", "fan", 0, false},
                                           ReferenceCase{"", "", 0, false}),
                         [](const ::testing::TestParamInfo<ReferenceCase> &p) {
                             // Test names within a suite must be unique; the suffix keeps pairs
                             // such as fan and fan! apart even when their texts turn into the same
                             // name.
                             return fenrik::test::caseName(p.param.text)
                                    + (p.param.negated ? "_negated" : "");
                         });

TEST(InterfaceElement, EnableGroupNeedsADot)
{
    // The group is the part before the first dot, so "sw.fan.on" gives sw and not sw.fan. Text
    // without a dot gives no group at all, not the whole text.
    EXPECT_EQ(InterfaceElement::fromJson(QJsonObject{{"cmd_enable", "sw_fan.value"}}).enableGroup,
              QStringLiteral("sw_fan"));
    EXPECT_EQ(InterfaceElement::fromJson(QJsonObject{{"cmd_enable", "sw.fan.on"}}).enableGroup,
              QStringLiteral("sw"));
    EXPECT_TRUE(
        InterfaceElement::fromJson(QJsonObject{{"cmd_enable", "sw_fan"}}).enableGroup.isEmpty());
}

// ---------------------------------------------------------------------------------------------
// Reading status fields

struct FieldCase
{
    const char *name;
    const char *key;
    int index;
    const char *type;
    QVariant expected; // invalid: no value
};

class ReadStatusValue : public ::testing::TestWithParam<FieldCase>
{
};

TEST_P(ReadStatusValue, ConvertsOneFieldByType)
{
    const FieldCase &c = GetParam();
    // The cases pick single fields out of these lists by index: flag 0 is "2", flag 3 is "TRUE",
    // num 1 is "abc".
    const JsonStatusMap status = report({{"fan", "1,2"},
                                         {"flag", "2,0,yes,TRUE,false, 7"},
                                         {"num", "12,abc,1.5,-3"},
                                         {"txt", "Idle,"}});
    const QVariant value =
        readStatusValue(status, QString::fromLatin1(c.key), c.index, QString::fromLatin1(c.type));
    // Validity comes first: the expected type and value mean nothing when the field is not there,
    // and the test then ends here.
    ASSERT_EQ(value.isValid(), c.expected.isValid()) << c.name;
    if (!c.expected.isValid())
        return;
    // QVariant equality can convert between types, so a 1 could pass for true; comparing the type
    // as well rules that out.
    EXPECT_EQ(value.userType(), c.expected.userType()) << c.name;
    EXPECT_EQ(value, c.expected) << c.name;
}

// A missing key or an index outside the list gives an invalid value, whereas a field that is
// present but unparsable gives a valid 0. For bool, a non-zero number or "true" in any case counts
// as true; other words such as "yes" are false.
INSTANTIATE_TEST_SUITE_P(
    ReadStatusValue, ReadStatusValue,
    ::testing::Values(FieldCase{"missingKey", "door", 0, "bool", QVariant()},
                      FieldCase{"indexPastEnd", "fan", 2, "int", QVariant()},
                      FieldCase{"negativeIndex", "fan", -1, "int", QVariant()},
                      FieldCase{"boolTwo", "flag", 0, "bool", QVariant(true)},
                      FieldCase{"boolZero", "flag", 1, "bool", QVariant(false)},
                      FieldCase{"boolYes", "flag", 2, "bool", QVariant(false)},
                      FieldCase{"boolTrueUpper", "flag", 3, "bool", QVariant(true)},
                      FieldCase{"boolFalse", "flag", 4, "bool", QVariant(false)},
                      FieldCase{"int", "num", 0, "int", QVariant(12)},
                      FieldCase{"intUnparsable", "num", 1, "int", QVariant(0)},
                      FieldCase{"float", "num", 2, "float", QVariant(1.5f)},
                      FieldCase{"intNegative", "num", 3, "int", QVariant(-3)},
                      FieldCase{"text", "txt", 0, "text", QVariant(QStringLiteral("Idle"))},
                      FieldCase{"emptyText", "txt", 1, "", QVariant(QString(""))}),
    [](const ::testing::TestParamInfo<FieldCase> &tp) { return std::string(tp.param.name); });

// ---------------------------------------------------------------------------------------------
// The card frame

TEST(AbstractJsonWidget, FrameCarriesTheNamesTheStyleSheetSelects)
{
    JsonUiSwitch card(fixtureElement("sw_light"));
    EXPECT_EQ(card.objectName(), QStringLiteral("CardWidget"));
    // A QWidget subclass paints the background from a style sheet only with this attribute set.
    EXPECT_TRUE(card.testAttribute(Qt::WA_StyledBackground));
    EXPECT_EQ(card.columnSpan(), 1);

    // The children are found by a fixed prefix plus the element's id, so renaming them in the card
    // breaks these tests as well as any style rule that selects them.
    auto *icon = card.findChild<QLabel *>(QStringLiteral("icon_sw_light"));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->size(), QSize(18, 18));
    EXPECT_EQ(icon->styleSheet(), QStringLiteral(" image:url(:/images/diagnose/light.svg);"));

    auto *title = card.findChild<QLabel *>(QStringLiteral("label_title_sw_light"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), QStringLiteral("sw_light"));
    // Plain text keeps markup in a title visible as typed instead of rendering it.
    EXPECT_EQ(title->textFormat(), Qt::PlainText);
    EXPECT_EQ(title->alignment(), Qt::AlignLeft | Qt::AlignVCenter);

    auto *info = card.findChild<InfoTooltipIcon *>();
    ASSERT_NE(info, nullptr);
    // isHidden() tells whether the widget itself was hidden. isVisible() would be false here in
    // any case, because the card is never shown.
    EXPECT_FALSE(info->isHidden());

    auto *box = card.findChild<QCheckBox *>(QStringLiteral("chkSwitch_sw_light"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->cursor().shape(), Qt::PointingHandCursor);

    // Header order: icon, title, info icon, stretch, then the card's own control.
    auto *header = qobject_cast<QHBoxLayout *>(card.layout()->itemAt(1)->layout());
    // The header is the second item of the card's layout. The cast gives null if that item is no
    // horizontal layout, and the position checks below would then crash without this assert.
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->itemAt(0)->widget(), icon);
    EXPECT_EQ(header->itemAt(1)->widget(), title);
    EXPECT_EQ(header->itemAt(2)->widget(), info);
    // The stretch pushes the card's own control to the right edge.
    EXPECT_NE(header->itemAt(3)->spacerItem(), nullptr);
    EXPECT_EQ(header->itemAt(4)->widget(), box);
}

TEST(AbstractJsonWidget, SingleRowCardsAreFortyEightPixelsHigh)
{
    JsonUiSwitch sw(fixtureElement("sw_light"));
    JsonUiStateBox box(fixtureElement("st_door"));
    JsonUiStateBox2 box2(fixtureElement("st_spindle"));
    // The three cards have different types, so the list names QWidget * for them to share. Equal
    // minimum and maximum heights make the height fixed.
    for (QWidget *card : std::initializer_list<QWidget *>{&sw, &box, &box2}) {
        EXPECT_EQ(card->minimumHeight(), 48);
        EXPECT_EQ(card->maximumHeight(), 48);
        EXPECT_EQ(card->layout()->contentsMargins(), QMargins(20, 0, 20, 0));
    }
    // A composite card joins a switch and a slider element; it is higher than a single row, has
    // margins above and below, and takes up two columns.
    JsonUiCompositeCard composite(fixtureElement("sw_spindlefan"), fixtureElement("sl_spindlefan"));
    EXPECT_EQ(composite.maximumHeight(), 120);
    EXPECT_EQ(composite.layout()->contentsMargins(), QMargins(20, 16, 20, 16));
    EXPECT_EQ(composite.columnSpan(), 2);
}

TEST(AbstractJsonWidget, CardWithoutDescriptionHidesItsInfoIcon)
{
    JsonUiStateBox card(fixtureElement("st_door"));
    auto *info = card.findChild<InfoTooltipIcon *>();
    ASSERT_NE(info, nullptr);
    // The info icon is created for each card but hidden when there is nothing to explain, so
    // looking for its absence would be wrong.
    EXPECT_TRUE(info->isHidden());
}

struct IconCase
{
    const char *name;
    QString icon;
    // When true, the name must appear in the style sheet unchanged; when false, the icon label
    // must have no style sheet at all.
    bool shown;
};

class AbstractJsonWidgetIcon : public ::testing::TestWithParam<IconCase>
{
};

// The machine's icon name ends up inside a style sheet url(): only our own images may.
TEST_P(AbstractJsonWidgetIcon, OnlyPlainNamesOfCompiledInImagesAreUsed)
{
    const IconCase &c = GetParam();
    // A real element with just the icon name replaced, so that the name alone decides the result.
    InterfaceElement e = fixtureElement("st_door");
    e.icon = c.icon;
    JsonUiStateBox card(e);
    auto *icon = card.findChild<QLabel *>(QStringLiteral("icon_st_door"));
    ASSERT_NE(icon, nullptr);
    if (c.shown)
        EXPECT_EQ(icon->styleSheet(),
                  QStringLiteral(" image:url(:/images/diagnose/%1);").arg(c.icon));
    else
        EXPECT_TRUE(icon->styleSheet().isEmpty()) << icon->styleSheet().toStdString();
}

// Rejected are names of no compiled-in image, names with path parts, a folder, and names with
// characters that mean something in a style sheet. In closesUrl the parenthesis would end url()
// early and add a second property. A pattern check ending in $ could let the newline case through,
// since $ may also match before a final line break.
INSTANTIATE_TEST_SUITE_P(
    AbstractJsonWidget, AbstractJsonWidgetIcon,
    ::testing::Values(
        IconCase{"plain", QStringLiteral("fan.svg"), true},
        IconCase{"light", QStringLiteral("bluelight.svg"), true},
        IconCase{"empty", QString(), false}, IconCase{"unknown", QStringLiteral("pump.svg"), false},
        IconCase{"parentFolder", QStringLiteral("../ControlImage/Control_Slide_block.svg"), false},
        IconCase{"dotsOnly", QStringLiteral(".."), false},
        IconCase{"absolute", QStringLiteral("/etc/hostname"), false},
        IconCase{"backslash", QStringLiteral("..\\fan.svg"), false},
        IconCase{"closesUrl", QStringLiteral("fan.svg);background:url(fan.svg"), false},
        IconCase{"quote", QStringLiteral("fan.svg\""), false},
        IconCase{"singleQuote", QStringLiteral("'fan.svg"), false},
        IconCase{"newline", QStringLiteral("fan.svg\n"), false},
        IconCase{"folder", QStringLiteral("ControlImage"), false}),
    [](const ::testing::TestParamInfo<IconCase> &tp) { return std::string(tp.param.name); });

TEST(AbstractJsonWidget, FixtureWithTraversingIconShowsNone)
{
    JsonUiStateBox card(fixtureElement("bad_icon"));
    auto *icon = card.findChild<QLabel *>(QStringLiteral("icon_bad_icon"));
    // The label exists even for a rejected icon, so the header keeps its order of items.
    ASSERT_NE(icon, nullptr);
    EXPECT_TRUE(icon->styleSheet().isEmpty());
}

struct DisabledCase
{
    const char *name;
    // In the form key:index, with a ! at the end for negation.
    const char *disabled; // the element's "disabled" text
    JsonStatusMap status;
    bool expected;
};

class AbstractJsonWidgetDisabled : public ::testing::TestWithParam<DisabledCase>
{
};

TEST_P(AbstractJsonWidgetDisabled, FollowsTheDisabledFieldAndItsNegation)
{
    const DisabledCase &c = GetParam();
    InterfaceElement e = fixtureElement("sw_light");
    // Parsed apart from the card's element; just the three disabled fields are copied over, so the
    // rest remains a complete switch from which a card can be built.
    const InterfaceElement parsed =
        InterfaceElement::fromJson(QJsonObject{{"disabled", QString::fromLatin1(c.disabled)}});
    e.disabledKey = parsed.disabledKey;
    e.disabledIndex = parsed.disabledIndex;
    e.disabledNegated = parsed.disabledNegated;
    JsonUiSwitch card(e);
    // The rule is asked directly first, then through a report, which must bring the checkbox to
    // the same answer.
    EXPECT_EQ(card.isDisabledByStatus(c.status), c.expected);
    card.updateFromStatus(c.status);
    EXPECT_EQ(card.findChild<QCheckBox *>()->isEnabled(), !c.expected);
}

// A missing field reads as false before the negation: "busy:0!" without busy disables the card,
// while "busy:0" without it leaves the card enabled. With "0,1" and index 1 the second field
// decides. An element without a rule is never disabled by a report.
INSTANTIATE_TEST_SUITE_P(
    AbstractJsonWidget, AbstractJsonWidgetDisabled,
    ::testing::Values(DisabledCase{"negatedZero", "busy:0!", report({{"busy", "0"}}), true},
                      DisabledCase{"negatedFalse", "busy:0!", report({{"busy", "false"}}), true},
                      DisabledCase{"negatedMissing", "busy:0!", report({}), true},
                      DisabledCase{"negatedOne", "busy:0!", report({{"busy", "1"}}), false},
                      DisabledCase{"plainOne", "busy:0", report({{"busy", "1"}}), true},
                      DisabledCase{"plainTrue", "busy:0", report({{"busy", "TRUE"}}), true},
                      DisabledCase{"plainZero", "busy:0", report({{"busy", "0"}}), false},
                      DisabledCase{"plainMissing", "busy:0", report({}), false},
                      DisabledCase{"secondField", "busy:1", report({{"busy", "0,1"}}), true},
                      DisabledCase{"noRule", "", report({{"busy", "1"}}), false}),
    [](const ::testing::TestParamInfo<DisabledCase> &tp) { return std::string(tp.param.name); });

// ---------------------------------------------------------------------------------------------
// Switch

TEST(JsonUiSwitch, ClickSendsOnAndOffCommandsAtOnce)
{
    auto *card = new JsonUiSwitch(fixtureElement("sw_light"));
    CardHost host(card);
    // The spies are attached once the card is on show, so signals from its set-up are not counted.
    QSignalSpy commands(card, &AbstractJsonWidget::sendCommand);
    QSignalSpy clicked(card, &AbstractJsonWidget::switchClicked);
    auto *box = card->findChild<QCheckBox *>();

    clickCheckBox(box);
    ASSERT_TRUE(box->isChecked());
    // Already there when the click returns, with no timer or report in between. The second click
    // also sends at once, although the first one is still pending.
    EXPECT_EQ(commandsOf(commands), QStringList{QStringLiteral("M355 S1")});
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_TRUE(clicked.at(0).at(0).toBool());
    EXPECT_EQ(card->currentValue(), QVariant(true));

    clickCheckBox(box);
    EXPECT_EQ(commandsOf(commands),
              (QStringList{QStringLiteral("M355 S1"), QStringLiteral("M355 S0")}));
    EXPECT_FALSE(clicked.at(1).at(0).toBool());
    EXPECT_EQ(card->currentValue(), QVariant(false));
}

TEST(JsonUiSwitch, ReportsSetTheSwitchWithoutSendingCommands)
{
    JsonUiSwitch card(fixtureElement("sw_light"));
    QSignalSpy commands(&card, &AbstractJsonWidget::sendCommand);
    QSignalSpy clicked(&card, &AbstractJsonWidget::switchClicked);
    auto *box = card.findChild<QCheckBox *>();

    card.updateFromStatus(report({{"light", "1"}}));
    EXPECT_TRUE(box->isChecked());
    // switchClicked follows each change of state, also one that came from a report. sendCommand
    // must stay silent then, or the machine would get its own state back as a command.
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_TRUE(clicked.at(0).at(0).toBool());

    // A report without the field leaves the switch alone.
    card.updateFromStatus(report({{"door", "0"}}));
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(clicked.count(), 1);

    card.updateFromStatus(report({{"light", "0"}}));
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(clicked.count(), 2);
    EXPECT_TRUE(commands.isEmpty());
}

TEST(JsonUiSwitch, ReportOlderThanTheClickDoesNotFlipItBack)
{
    // Time stands still until a test moves it, so the edge of the pending window can be hit to the
    // millisecond.
    widgetstest::FakeWidgetClock clock;
    auto *card = new JsonUiSwitch(fixtureElement("sw_light"));
    CardHost host(card);
    auto *box = card->findChild<QCheckBox *>();
    // What the machine reports when it has not yet carried out the click: the light is still off.
    const JsonStatusMap stale = report({{"light", "0"}});

    clickCheckBox(box);
    ASSERT_TRUE(box->isChecked());
    card->updateFromStatus(stale);
    EXPECT_TRUE(box->isChecked()) << "a report inside the pending window must be ignored";
    // The disabled rule still applies while pending.
    card->updateFromStatus(report({{"light", "0"}, {"busy", "1"}}));
    EXPECT_FALSE(box->isEnabled());
    EXPECT_TRUE(box->isChecked());

    // The window is open at 1499 ms and closed at exactly 1500 ms, so a change of the comparison
    // by one millisecond fails here or in the next step.
    clock.advance(1499);
    card->updateFromStatus(stale);
    EXPECT_TRUE(box->isChecked()) << "the window lasts 1.5 s";

    // Once the window has passed, the machine's state wins again.
    clock.advance(1);
    card->updateFromStatus(stale);
    EXPECT_FALSE(box->isChecked());
    // The stale report has no busy field, and a missing field does not disable under a plain rule,
    // so the card is enabled again.
    EXPECT_TRUE(box->isEnabled());
}

TEST(JsonUiSwitch, SecondClickOpensAFullPendingWindowAgain)
{
    widgetstest::FakeWidgetClock clock;
    auto *card = new JsonUiSwitch(fixtureElement("sw_light"));
    CardHost host(card);
    auto *box = card->findChild<QCheckBox *>();

    clickCheckBox(box); // on
    // Counted from the first click, the second comes at 1000 ms. The report at 1700 ms is past the
    // first window (1500) but inside the second, which ends at 2500, where the last report is
    // accepted.
    clock.advance(1000);
    clickCheckBox(box); // off again
    ASSERT_FALSE(box->isChecked());
    // Past the first click's window, inside the second's.
    clock.advance(700);
    card->updateFromStatus(report({{"light", "1"}}));
    EXPECT_FALSE(box->isChecked());
    // The second window ends 1.5 s after the second click.
    clock.advance(800);
    card->updateFromStatus(report({{"light", "1"}}));
    EXPECT_TRUE(box->isChecked());
}

TEST(JsonUiSwitch, AntiStaticSwitchFollowsTheStatusModel)
{
    widgetstest::FakeMachineValues machine;
    JsonUiSwitch card(fixtureElement("sw_anti-static"));
    QSignalSpy clicked(&card, &AbstractJsonWidget::switchClicked);
    auto *box = card.findChild<QCheckBox *>();

    // This card takes its state from the machine's flag, not from the esd field; each report is
    // merely the occasion to read the flag, so the flag is set before the report.
    machine.antiStatic = true;
    // The diagnosis field says off; the machine's flag wins.
    card.updateFromStatus(report({{"esd", "0"}}));
    EXPECT_TRUE(box->isChecked());
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_TRUE(clicked.at(0).at(0).toBool());

    machine.antiStatic = false;
    card.updateFromStatus(report({{"esd", "1"}}));
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(clicked.count(), 2);
}

TEST(JsonUiSwitch, AntiStaticSwitchIsOffWithoutAMachineSource)
{
    // Guards the precondition: a source still installed by another test would supply the state and
    // hide the case without one.
    ASSERT_EQ(MachineValueSource::installed(), nullptr);
    JsonUiSwitch card(fixtureElement("sw_anti-static"));
    QSignalSpy clicked(&card, &AbstractJsonWidget::switchClicked);
    auto *box = card.findChild<QCheckBox *>();
    // Switched on by code, so the change to off can be seen. This does not emit switchClicked: the
    // spy, already attached, later holds just the one signal from the report.
    box->setChecked(true);

    card.updateFromStatus(report({{"esd", "1"}}));
    EXPECT_FALSE(box->isChecked());
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_FALSE(clicked.at(0).at(0).toBool());
}

// ---------------------------------------------------------------------------------------------
// State boxes

struct LightCase
{
    const char *name;
    JsonStatusMap status;
    const char *style;
};

class JsonUiStateBoxLight : public ::testing::TestWithParam<LightCase>
{
};

TEST_P(JsonUiStateBoxLight, BlueOnlyForANonZeroNumber)
{
    const LightCase &c = GetParam();
    JsonUiStateBox card(fixtureElement("st_door"));
    card.updateFromStatus(c.status);
    // Kept in a variable because the search result is an iterator into this list.
    const auto labels = card.findChildren<QLabel *>();
    // The light is recognised by its 12 by 12 minimum size; the other labels of the card do not
    // have it.
    const auto light = std::find_if(labels.begin(), labels.end(),
                                    [](QLabel *l) { return l->minimumSize() == QSize(12, 12); });
    ASSERT_NE(light, labels.end());
    EXPECT_EQ((*light)->styleSheet(), QString::fromLatin1(c.style));
}

// The door element reads the second field, so "0,1" lights up and "1,0" does not. Text that is no
// number, a list that is too short and a missing key all show gray, the same as 0.
INSTANTIATE_TEST_SUITE_P(
    JsonUiStateBox, JsonUiStateBoxLight,
    ::testing::Values(LightCase{"one", report({{"door", "0,1"}}), kBlueLight},
                      LightCase{"five", report({{"door", "0,5"}}), kBlueLight},
                      LightCase{"zero", report({{"door", "1,0"}}), kGrayLight},
                      LightCase{"text", report({{"door", "0,open"}}), kGrayLight},
                      LightCase{"shortList", report({{"door", "1"}}), kGrayLight},
                      LightCase{"missing", report({}), kGrayLight}),
    [](const ::testing::TestParamInfo<LightCase> &tp) { return std::string(tp.param.name); });

struct TextBoxCase
{
    const char *name;
    // Replaces the fixture's format; the unit rpm still comes from the fixture.
    const char *format;
    JsonStatusMap status;
    const char *text;
    const char *style;
};

class JsonUiStateBox2Text : public ::testing::TestWithParam<TextBoxCase>
{
};

TEST_P(JsonUiStateBox2Text, ShowsFormattedValueOrNull)
{
    const TextBoxCase &c = GetParam();
    InterfaceElement e = fixtureElement("st_spindle");
    e.format = QString::fromLatin1(c.format);
    JsonUiStateBox2 card(e);
    card.updateFromStatus(c.status);

    QLabel *light = nullptr;
    QLabel *text = nullptr;
    // The value label is found by elimination: the light by its size, the frame's icon and title
    // by their name prefixes, and what is left is the value. A further label without such a prefix
    // would make this pick ambiguous.
    for (QLabel *label : card.findChildren<QLabel *>()) {
        if (label->minimumSize() == QSize(12, 12))
            light = label;
        else if (!label->objectName().startsWith(QLatin1String("icon_")) &&
                 !label->objectName().startsWith(QLatin1String("label_")))
            text = label;
    }
    ASSERT_NE(light, nullptr);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), QString::fromUtf8(c.text));
    // Together with the markup case this shows that tags from the machine or the format appear as
    // typed.
    EXPECT_EQ(text->textFormat(), Qt::PlainText);
    EXPECT_EQ(light->styleSheet(), QString::fromLatin1(c.style));
}

// An empty field is treated like a missing one: the text Null and a gray light. Any other text
// turns the light blue, even "Idle", unlike the first state box, which asks for a non-zero number.
// Placeholders are replaced wherever they occur but must match in case, so {Value} is left
// standing.
INSTANTIATE_TEST_SUITE_P(
    JsonUiStateBox2, JsonUiStateBox2Text,
    ::testing::Values(
        TextBoxCase{"formatted", "{value} {unit}", report({{"spindle", "1200"}}), "1200 rpm",
                    kBlueLight},
        TextBoxCase{"emptyField", "{value} {unit}", report({{"spindle", ""}}), "Null", kGrayLight},
        TextBoxCase{"missing", "{value} {unit}", report({}), "Null", kGrayLight},
        TextBoxCase{"noFormat", "", report({{"spindle", "Idle"}}), "Idle", kBlueLight},
        TextBoxCase{"repeated", "{value}/{value} {unit}", report({{"spindle", "3"}}), "3/3 rpm",
                    kBlueLight},
        TextBoxCase{"caseSensitive", "{Value} {unit}", report({{"spindle", "3"}}), "{Value} rpm",
                    kBlueLight},
        TextBoxCase{"markup", "<b>{value}</b>", report({{"spindle", "<i>9</i>"}}),
                    "<b><i>9</i></b>", kBlueLight}),
    [](const ::testing::TestParamInfo<TextBoxCase> &tp) { return std::string(tp.param.name); });

TEST(JsonUiStateBox2, FloatFieldKeepsItsDecimalText)
{
    InterfaceElement e = fixtureElement("st_spindle");
    // 30.4 has no exact form as a float; widened to double, it would print as 30.39999…, so the
    // label has to show the text as reported.
    e.valueType = QStringLiteral("float");
    JsonUiStateBox2 card(e);
    card.updateFromStatus(report({{"spindle", "30.4"}}));
    // Collected over all labels, since the value label has no name to look it up by.
    bool shown = false;
    for (QLabel *label : card.findChildren<QLabel *>())
        shown = shown || label->text() == QStringLiteral("30.4 rpm");
    EXPECT_TRUE(shown);
}

// ---------------------------------------------------------------------------------------------
// Switch with slider

struct CompositeParts
{
    // The parts belong to the card and live no longer than it does. A part that was not found is
    // null.
    QCheckBox *box;
    NoWheelSlider *slider;
    QLabel *value;
};

CompositeParts partsOf(JsonUiCompositeCard *card, const char *switchId, const char *sliderId)
{
    // The order follows the fields of the struct. The slider's names have no underscore before the
    // id, as in lbl_slider_valuesl_vacuum, while the switch's name has one.
    return {
        card->findChild<QCheckBox *>(QStringLiteral("chkSwitch_") + QLatin1String(switchId)),
        card->findChild<NoWheelSlider *>(),
        card->findChild<QLabel *>(QStringLiteral("lbl_slider_value") + QLatin1String(sliderId))};
}

TEST(JsonUiCompositeCard, BuildsSwitchSeparatorSliderAndLimits)
{
    JsonUiCompositeCard card(fixtureElement("sw_vacuum"), fixtureElement("sl_vacuum"));
    const CompositeParts p = partsOf(&card, "sw_vacuum", "sl_vacuum");
    ASSERT_NE(p.box, nullptr);
    ASSERT_NE(p.slider, nullptr);
    ASSERT_NE(p.value, nullptr);
    EXPECT_EQ(p.slider->orientation(), Qt::Horizontal);
    // The limits are those of the slider element, not the default 0 to 100.
    EXPECT_EQ(p.slider->minimum(), 10);
    EXPECT_EQ(p.slider->maximum(), 90);
    // Before the first value arrives the label shows 0, although the slider cannot go below 10.
    EXPECT_EQ(p.value->text(), QStringLiteral("0"));
    auto *line = card.findChild<QLabel *>(QStringLiteral("label_line_card"));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->maximumHeight(), 1);
    auto *min = card.findChild<QLabel *>(QStringLiteral("lbl_slider_minsl_vacuum"));
    auto *max = card.findChild<QLabel *>(QStringLiteral("lbl_slider_maxsl_vacuum"));
    ASSERT_NE(min, nullptr);
    ASSERT_NE(max, nullptr);
    EXPECT_EQ(min->text(), QStringLiteral("10"));
    EXPECT_EQ(max->text(), QStringLiteral("90"));

    // Setting the value by code updates the label too, so it does not depend on a drag.
    p.slider->setValue(42);
    EXPECT_EQ(p.value->text(), QStringLiteral("42"));
}

TEST(JsonUiCompositeCard, SwitchSendsItsCommandsAndEnablesTheSlider)
{
    auto *card = new JsonUiCompositeCard(fixtureElement("sw_vacuum"), fixtureElement("sl_vacuum"));
    CardHost host(card);
    const CompositeParts p = partsOf(card, "sw_vacuum", "sl_vacuum");
    QSignalSpy commands(card, &AbstractJsonWidget::sendCommand);
    QSignalSpy clicked(card, &AbstractJsonWidget::switchClicked);

    clickCheckBox(p.box);
    ASSERT_TRUE(p.box->isChecked());
    // The slider and its value label follow the switch at the click, without waiting for a report.
    EXPECT_TRUE(p.slider->isEnabled());
    EXPECT_TRUE(p.value->isEnabled());
    clickCheckBox(p.box);
    EXPECT_FALSE(p.slider->isEnabled());
    EXPECT_FALSE(p.value->isEnabled());
    EXPECT_EQ(commandsOf(commands), (QStringList{QStringLiteral("M10"), QStringLiteral("M11")}));
    // A composite card keeps its switch to itself: it sends the commands but does not emit
    // switchClicked as the plain switch card does.
    EXPECT_EQ(clicked.count(), 0);
}

struct ReleaseCase
{
    const char *name;
    const char *switchId;
    const char *sliderId;
    const char *cmd; // replaces the slider's template when not null
    // Where the drag ends; the number in the expected command can be higher.
    int position;
    const char *expected;
};

class JsonUiCompositeCardRelease : public ::testing::TestWithParam<ReleaseCase>
{
};

TEST_P(JsonUiCompositeCardRelease, ReleaseWhileOnSendsFilledTemplate)
{
    const ReleaseCase &c = GetParam();
    InterfaceElement slider = fixtureElement(c.sliderId);
    // A null template keeps the one from the fixture.
    if (c.cmd)
        slider.cmd = QString::fromLatin1(c.cmd);
    auto *card = new JsonUiCompositeCard(fixtureElement(c.switchId), slider);
    CardHost host(card);
    const CompositeParts p = partsOf(card, c.switchId, c.sliderId);
    // The switch has to be on, or the release sends nothing. The spy comes after this click, so it
    // does not record the switch's own command.
    clickCheckBox(p.box);
    QSignalSpy commands(card, &AbstractJsonWidget::sendCommand);

    dragSlider(p.slider, c.position);
    EXPECT_EQ(commandsOf(commands), QStringList{QString::fromLatin1(c.expected)});
}

// {value/100} is written with two decimals: 37 becomes 0.37. The spindle fan has a floor of 20,
// applied before the template is filled, so position 5 gives 0.20 or a plain 20, while 65 passes
// unchanged. The plain placeholder is replaced at each place it occurs.
INSTANTIATE_TEST_SUITE_P(
    JsonUiCompositeCard, JsonUiCompositeCardRelease,
    ::testing::Values(
        ReleaseCase{"percent", "sw_vacuum", "sl_vacuum", "M10 F{value/100}", 37, "M10 F0.37"},
        ReleaseCase{"plain", "sw_vacuum", "sl_vacuum", nullptr, 37, "M10 S37"},
        ReleaseCase{"plainTwice", "sw_vacuum", "sl_vacuum", "S{value} T{value}", 40, "S40 T40"},
        ReleaseCase{"fanRaisedPercent", "sw_spindlefan", "sl_spindlefan", nullptr, 5,
                    "M106 P0 F0.20"},
        ReleaseCase{"fanRaisedPlain", "sw_spindlefan", "sl_spindlefan", "M106 S{value}", 5,
                    "M106 S20"},
        ReleaseCase{"fanAboveFloor", "sw_spindlefan", "sl_spindlefan", nullptr, 65,
                    "M106 P0 F0.65"}),
    [](const ::testing::TestParamInfo<ReleaseCase> &tp) { return std::string(tp.param.name); });

TEST(JsonUiCompositeCard, PowerFanIsRaisedToTwentyToo)
{
    InterfaceElement fan = fixtureElement("sw_spindlefan");
    // The switch's id is changed and the slider element stays the same; the checkbox is then
    // looked up under the new id. Position 0 goes out as 20 / 100 = 0.20.
    fan.id = QStringLiteral("sw_powerFan");
    auto *card = new JsonUiCompositeCard(fan, fixtureElement("sl_spindlefan"));
    CardHost host(card);
    const CompositeParts p = partsOf(card, "sw_powerFan", "sl_spindlefan");
    clickCheckBox(p.box);
    QSignalSpy commands(card, &AbstractJsonWidget::sendCommand);
    dragSlider(p.slider, 0);
    EXPECT_EQ(commandsOf(commands), QStringList{QStringLiteral("M106 P0 F0.20")});
}

TEST(JsonUiCompositeCard, ReleaseWhileSwitchIsOffSendsNothing)
{
    auto *card = new JsonUiCompositeCard(fixtureElement("sw_vacuum"), fixtureElement("sl_vacuum"));
    CardHost host(card);
    const CompositeParts p = partsOf(card, "sw_vacuum", "sl_vacuum");
    QSignalSpy commands(card, &AbstractJsonWidget::sendCommand);
    // The precondition of the test: a composite card starts switched off, and a drag in that state
    // must not reach the machine.
    ASSERT_FALSE(p.box->isChecked());
    dragSlider(p.slider, 50);
    EXPECT_TRUE(commands.isEmpty());
}

TEST(JsonUiCompositeCard, ReportsSetSwitchSliderAndEnabledState)
{
    JsonUiCompositeCard card(fixtureElement("sw_spindlefan"), fixtureElement("sl_spindlefan"));
    const CompositeParts p = partsOf(&card, "sw_spindlefan", "sl_spindlefan");
    QSignalSpy commands(&card, &AbstractJsonWidget::sendCommand);
    QSignalSpy clicked(&card, &AbstractJsonWidget::switchClicked);

    // Switch and slider share the fan list: the switch reads field 0 and the slider field 2. The
    // ready field feeds the negated disabled rule, so it has to be 1 for the card to be enabled.
    card.updateFromStatus(report({{"fan", "1,0,55"}, {"ready", "1"}}));
    EXPECT_TRUE(p.box->isChecked());
    EXPECT_TRUE(p.box->isEnabled());
    EXPECT_TRUE(p.slider->isEnabled());
    EXPECT_EQ(p.slider->value(), 55);
    EXPECT_EQ(p.value->text(), QStringLiteral("55"));

    // The fan list is one field short: the slider keeps its value.
    card.updateFromStatus(report({{"fan", "0,0"}, {"ready", "1"}}));
    EXPECT_FALSE(p.box->isChecked());
    EXPECT_FALSE(p.slider->isEnabled());
    EXPECT_EQ(p.slider->value(), 55);

    // Not ready: the card is disabled, but a valid switch field re-enables the slider by the
    // switch state.
    card.updateFromStatus(report({{"fan", "1,0,60"}, {"ready", "0"}}));
    EXPECT_FALSE(p.box->isEnabled());
    EXPECT_TRUE(p.slider->isEnabled());
    // Without a fan field there is no switch state to apply, so nothing re-enables the slider
    // after the card was disabled as a whole.
    card.updateFromStatus(report({{"ready", "0"}}));
    EXPECT_FALSE(p.box->isEnabled());
    EXPECT_FALSE(p.slider->isEnabled());
    EXPECT_FALSE(p.value->isEnabled());

    // None of the reports above may lead to a command, whatever they changed on the card.
    EXPECT_TRUE(commands.isEmpty());
    EXPECT_EQ(clicked.count(), 0);
}

TEST(JsonUiCompositeCard, HeldSliderAndPendingControlsIgnoreReports)
{
    widgetstest::FakeWidgetClock clock;
    auto *card = new JsonUiCompositeCard(fixtureElement("sw_vacuum"), fixtureElement("sl_vacuum"));
    CardHost host(card);
    const CompositeParts p = partsOf(card, "sw_vacuum", "sl_vacuum");
    // Here the switch reads field 0 and the slider field 1.
    card->updateFromStatus(report({{"vac", "1,30"}}));
    ASSERT_TRUE(p.box->isChecked());
    ASSERT_EQ(p.slider->value(), 30);

    // Held down and moved to 70, while the machine still reports 30.
    p.slider->setSliderDown(true);
    p.slider->setSliderPosition(70);
    card->updateFromStatus(report({{"vac", "1,30"}}));
    EXPECT_EQ(p.slider->value(), 70) << "a held slider must not jump";
    // The release opens a pending window for the slider alone; each control has its own, so the
    // next report may still turn the switch off.
    p.slider->setSliderDown(false);

    // After the release the slider is pending; the switch is not.
    card->updateFromStatus(report({{"vac", "0,30"}}));
    EXPECT_EQ(p.slider->value(), 70);
    EXPECT_FALSE(p.box->isChecked());

    clock.advance(1500);
    card->updateFromStatus(report({{"vac", "1,30.4"}}));
    // The slider works in whole numbers and takes 30, while the label shows the reported text with
    // its decimal.
    EXPECT_EQ(p.slider->value(), 30);
    EXPECT_EQ(p.value->text(), QStringLiteral("30.4"));
}

TEST(JsonUiCompositeCard, WheelIsLeftForThePageAndTheValueStays)
{
    auto *card = new JsonUiCompositeCard(fixtureElement("sw_vacuum"), fixtureElement("sl_vacuum"));
    CardHost host(card);
    const CompositeParts p = partsOf(card, "sw_vacuum", "sl_vacuum");
    // In the middle of the range and with focus, so a wheel step in either direction would show if
    // the slider took it.
    p.slider->setValue(50);
    p.slider->setFocus();

    // An ignored wheel event goes on to the parents, so a scrolling page scrolls.
    EXPECT_FALSE(sendWheel(p.slider, -120));
    EXPECT_FALSE(sendWheel(p.slider, 120));
    EXPECT_EQ(p.slider->value(), 50);
}

// ---------------------------------------------------------------------------------------------
// Stand-alone slider

QSlider *sliderOf(JsonUiSlider *card)
{
    // Null if the card has no slider; callers use the result unchecked.
    return card->findChild<QSlider *>();
}

struct SliderReleaseCase
{
    const char *name;
    // May be a number, a text that holds a number, or invalid for no default.
    QVariant defaultValue;
    int position;
    const char *expected;
};

class JsonUiSliderRelease : public ::testing::TestWithParam<SliderReleaseCase>
{
};

TEST_P(JsonUiSliderRelease, SendsValueRaisedToTheDefault)
{
    const SliderReleaseCase &c = GetParam();
    InterfaceElement e = fixtureElement("sl_feed");
    e.defaultValue = c.defaultValue;
    // Neither a window nor an enabling switch is needed: the drag goes through the slider's own
    // methods, and without a switch the release always sends.
    JsonUiSlider card(e);
    QSignalSpy commands(&card, &AbstractJsonWidget::sendCommand);
    dragSlider(sliderOf(&card), c.position);
    EXPECT_EQ(commandsOf(commands), QStringList{QString::fromLatin1(c.expected)});
}

// The larger of position and default is sent: 3 with default 10 gives 10, and 150 stays 150. A
// default given as text is read as a number, so 20 is raised to 25. Without a default there is no
// floor, and 0 goes out as 0.
INSTANTIATE_TEST_SUITE_P(
    JsonUiSlider, JsonUiSliderRelease,
    ::testing::Values(SliderReleaseCase{"belowDefault", QVariant(10), 3, "M220 S10"},
                      SliderReleaseCase{"aboveDefault", QVariant(10), 150, "M220 S150"},
                      SliderReleaseCase{"textDefault", QVariant(QStringLiteral("25")), 20,
                                        "M220 S25"},
                      SliderReleaseCase{"noDefault", QVariant(), 0, "M220 S0"}),
    [](const ::testing::TestParamInfo<SliderReleaseCase> &tp) {
        return std::string(tp.param.name);
    });

TEST(JsonUiSlider, NegativeRangeWithoutDefaultKeepsNegativeValues)
{
    InterfaceElement e = fixtureElement("sl_feed");
    // No default means no floor. Taking it as a floor of 0 would turn every negative position into
    // 0, while here -25 has to go out as -25 / 100 = -0.25.
    e.defaultValue = QVariant();
    e.minValue = -50;
    e.cmd = QStringLiteral("G10 Z{value/100}");
    JsonUiSlider card(e);
    QSignalSpy commands(&card, &AbstractJsonWidget::sendCommand);
    dragSlider(sliderOf(&card), -25);
    EXPECT_EQ(commandsOf(commands), QStringList{QStringLiteral("G10 Z-0.25")});
}

TEST(JsonUiSlider, EnablingSwitchGatesTheSlider)
{
    widgetstest::FakeWidgetClock clock;
    // The page owns both cards, so they are deleted together with it.
    QWidget page;
    auto *layout = new QVBoxLayout(&page);
    auto *sw = new JsonUiSwitch(fixtureElement("sw_light"), &page);
    auto *card = new JsonUiSlider(fixtureElement("sl_feed"), &page);
    layout->addWidget(sw);
    layout->addWidget(card);
    page.resize(360, 260);
    page.show();
    QApplication::processEvents();
    // From here on the switch card decides whether the slider may send; it starts switched off.
    card->setEnableSwitch(sw);
    QSignalSpy commands(card, &AbstractJsonWidget::sendCommand);

    dragSlider(sliderOf(card), 80);
    EXPECT_TRUE(commands.isEmpty()) << "switch is off";

    // The click enables the slider through the switch card's signal and also opens the switch's
    // pending window, which matters for the report further down.
    clickCheckBox(sw->findChild<QCheckBox *>());
    EXPECT_TRUE(sliderOf(card)->isEnabled());
    dragSlider(sliderOf(card), 90);
    EXPECT_EQ(commandsOf(commands), QStringList{QStringLiteral("M220 S90")});

    // A report that turns the switch off disables the slider.
    sw->updateFromStatus(report({{"light", "0"}}));
    // The report arrives at the same clock time as the click, so the switch ignores it and the
    // slider stays enabled. At 1500 ms the same report is accepted, and turning the switch off
    // disables the slider.
    EXPECT_TRUE(sliderOf(card)->isEnabled()) << "the switch is still pending";
    clock.advance(1500);
    sw->updateFromStatus(report({{"light", "0"}}));
    EXPECT_FALSE(sliderOf(card)->isEnabled());
}

TEST(JsonUiSlider, ReportsMoveSliderAndLabelsUnlessHeldOrPending)
{
    widgetstest::FakeWidgetClock clock;
    auto *card = new JsonUiSlider(fixtureElement("sl_feed"));
    CardHost host(card);
    QSlider *slider = sliderOf(card);
    auto *value = card->findChild<QLabel *>(QStringLiteral("lbl_slider_valuesl_feed"));
    auto *min = card->findChild<QLabel *>(QStringLiteral("lbl_slider_minsl_feed"));
    auto *max = card->findChild<QLabel *>(QStringLiteral("lbl_slider_maxsl_feed"));
    ASSERT_NE(value, nullptr);
    ASSERT_NE(min, nullptr);
    ASSERT_NE(max, nullptr);
    // The limit labels show 0 until the first report; just then does the maximum become 200.
    EXPECT_EQ(max->text(), QStringLiteral("0"));

    card->updateFromStatus(report({{"feed", "120"}, {"ready", "1"}}));
    EXPECT_TRUE(card->isEnabled());
    EXPECT_EQ(slider->value(), 120);
    EXPECT_EQ(value->text(), QStringLiteral("120"));
    EXPECT_EQ(min->text(), QStringLiteral("0"));
    EXPECT_EQ(max->text(), QStringLiteral("200"));

    slider->setSliderDown(true);
    slider->setSliderPosition(60);
    // The slider is held at 60 and must not jump back to the reported 120.
    card->updateFromStatus(report({{"feed", "120"}, {"ready", "1"}}));
    EXPECT_EQ(slider->value(), 60);
    // The release starts the pending window, so the same report is still ignored after the slider
    // is let go.
    slider->setSliderDown(false);
    card->updateFromStatus(report({{"feed", "120"}, {"ready", "1"}}));
    EXPECT_EQ(slider->value(), 60) << "pending after the release";

    // The disabled rule is applied even while the value is pending; just the value has to wait.
    card->updateFromStatus(report({{"feed", "120"}}));
    EXPECT_FALSE(card->isEnabled()) << "ready missing and negated: disabled";

    clock.advance(1500);
    card->updateFromStatus(report({{"feed", "120"}, {"ready", "1"}}));
    // Once the window has passed, the report's value wins again and the card follows the machine.
    EXPECT_EQ(slider->value(), 120);
    EXPECT_TRUE(card->isEnabled());
}

TEST(JsonUiSlider, TitleIsShownOnceAsPlainText)
{
    InterfaceElement e = fixtureElement("sl_feed");
    e.title = QStringLiteral("<b>Feed</b> override");
    auto *card = new JsonUiSlider(e);
    CardHost host(card);
    int shownTitles = 0;
    for (QLabel *label : card->findChildren<QLabel *>()) {
        // Hidden labels do not count: the card may hold a second label with the title as long as
        // the user sees one.
        if (label->text() == e.title && label->isVisible()) {
            ++shownTitles;
            EXPECT_EQ(label->textFormat(), Qt::PlainText);
        }
    }
    EXPECT_EQ(shownTitles, 1);
    // The card grows with the width of the page, but its height is fixed.
    EXPECT_EQ(card->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    EXPECT_EQ(card->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
}

} // namespace
