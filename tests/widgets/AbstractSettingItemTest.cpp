// Setting rows built from a small settings description: reading settings, the row layout,
// showing configuration values without reporting them, and what each editor reports when the
// user edits it (including one write per committed number, not one per keystroke).

#include <widgets/AbstractSettingItem.h>
#include <widgets/CusComboBox.h>
#include <widgets/SettingBoolItem.h>
#include <widgets/SettingDescription.h>
#include <widgets/SettingNumericItem.h>
#include <widgets/SettingOptionsItem.h>
#include <widgets/SettingStringItem.h>
#include <widgets/SettingTitleItem.h>
#include <widgets/UnitDoubleSpinBox.h>

#include "StyleTestSupport.h"
#include "WidgetsTestSupport.h"

#include <support/Gui.h>
#include <support/QtPrinters.h>

#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFontMetrics>
#include <QGraphicsDropShadowEffect>
#include <QImage>
#include <QInputDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

using fenrik::test::click;
using fenrik::test::savePng;
using widgetstest::clickCheckBox;
using widgetstest::sendKey;
using widgetstest::typeText;

namespace {

// Settings of the fixture description, Basic group first.
QList<SettingDescription> fixtureSettings()
{
    // A file that can't be opened is a non-fatal failure and gives an empty list, so the calling
    // test goes on. Callers guard against that by checking the size first or by taking elements
    // with value().
    QList<SettingDescription> list;
    QFile file(widgetstest::cardsFixturePath(QStringLiteral("settings.json")));
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "fixture missing: " << file.fileName().toStdString();
        return list;
    }
    const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    // The order comes from this array and not from the file. QJsonObject keeps its keys sorted, so
    // walking the object itself would put "Advanced" before "Basic" and shift the positions that
    // ReadsTheFixtureSettings checks. A group the file lacks adds nothing, because an undefined
    // value turns into an empty array.
    for (const char *group : {"Basic", "Advanced"}) {
        for (const QJsonValue &value : root.value(QLatin1String(group)).toArray())
            list << SettingDescription::fromJson(value.toObject());
    }
    return list;
}

// Looks a setting up by its key; the first match wins. The file is read and parsed anew on each
// call, and the result is a copy, so a test can change title, description or default without
// touching another test.
SettingDescription fixtureSetting(const char *key)
{
    for (const SettingDescription &d : fixtureSettings()) {
        if (d.key == QLatin1String(key))
            return d;
    }
    // An unknown key fails the test without stopping it. The caller then works on a
    // default-constructed description, so later checks in the same test can fail as a consequence
    // of this one.
    ADD_FAILURE() << "fixture setting missing: " << key;
    return SettingDescription();
}

// A setting whose key the controller configuration never has, so the default is shown.
SettingDescription unconfigured(int type, const QVariant &defaultValue,
                                const QStringList &options = {})
{
    // The default is a QVariant so that tests can pass a number such as 12.5, a text such as "-"
    // or a null string. The options matter to options rows; other kinds leave them empty or carry
    // them along unused.
    SettingDescription d;
    d.type = type;
    d.title = QStringLiteral("Unconfigured value");
    d.key = QStringLiteral("test.unconfigured");
    d.defaultValue = defaultValue;
    d.options = options;
    return d;
}

// Gives `machine` the fixture controller configuration ("key = value" lines, '#' comments).
bool loadFixtureConfiguration(widgetstest::FakeMachineValues &machine)
{
    QFile file(widgetstest::cardsFixturePath(QStringLiteral("controller_config.txt")));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        // Each line is split at its first '=', so "a = b = c" gives the key "a" and the value "b =
        // c". A line such as "# a = 1" is skipped although it holds an '=', and so is a line
        // without one, where indexOf() returns -1.
        const QString entry = line.trimmed();
        const int equals = entry.indexOf(QLatin1Char('='));
        if (entry.startsWith(QLatin1Char('#')) || equals < 0)
            continue;
        machine.config.insert(entry.left(equals).trimmed(), entry.mid(equals + 1).trimmed());
    }
    // An empty result counts as a failure too. Callers assert on it, so a fixture without entries
    // stops them here instead of letting a row fall back to its default and fail further on.
    return !machine.config.isEmpty();
}

// Enters the text and closes the dialog as OK does. The text has to be set first, because
// accepting ends the dialog with whatever value it holds at that moment. A null string stands for
// an entry left empty.
void accept(QInputDialog *dialog, const QString &text)
{
    dialog->setTextValue(text);
    dialog->accept();
}

// A window styled like the parameter page (when the style sheet is compiled in) holding the
// row and a second field that can take the focus.
struct SettingRowHost
{
    // Owns everything in the host. The row becomes a child of this window and is deleted with it,
    // so tests create the row with new and must not use it once the host is gone.
    QWidget window;
    // Takes the focus away from the row's editor when a test needs the editor to lose it. It is a
    // child of the window, which deletes it.
    QLineEdit *other = nullptr;

    explicit SettingRowHost(QWidget *row)
    {
        window.setObjectName(QStringLiteral("widget_ControlParameterSettings"));
        window.setStyleSheet(styletest::loadWhiteStyle());
        auto *layout = new QVBoxLayout(&window);
        row->setParent(&window);
        layout->addWidget(row);
        other = new QLineEdit(&window);
        layout->addWidget(other);
        window.resize(520, 160);
        window.show();
        // Qt gives keyboard focus to a widget only while its window is active, and the tests rely
        // on setFocus() and on the commit when focus moves away. Processing the events afterwards
        // finishes showing and layout, so geometry read by a test is final.
        QApplication::setActiveWindow(&window);
        QApplication::processEvents();
    }
};

// ---------------------------------------------------------------------------------------------
// Reading settings

TEST(SettingDescription, ReadsTheFixtureSettings)
{
    const QList<SettingDescription> all = fixtureSettings();
    // The size is asserted and not merely expected, because at() below must not be called with an
    // index outside the list.
    ASSERT_EQ(all.size(), 8);
    // One type number for each position, in the order fixtureSettings() builds. Index 1 is the
    // numeric setting examined next, and index 3, with type 4, is the one that has options.
    const QList<int> types{0, 1, 2, 4, 3, 3, 5, 5};
    for (int i = 0; i < all.size(); ++i)
        EXPECT_EQ(all.at(i).type, types.at(i)) << "setting " << i;

    const SettingDescription &numeric = all.at(1);
    EXPECT_EQ(numeric.title, QStringLiteral("Backlash compensation"));
    EXPECT_EQ(numeric.description, QStringLiteral("Distance added when an axis reverses"));
    EXPECT_EQ(numeric.section, QStringLiteral("Motion"));
    EXPECT_EQ(numeric.key, QStringLiteral("motion.backlash"));
    EXPECT_DOUBLE_EQ(numeric.defaultValue.toDouble(), 0.5);
    EXPECT_TRUE(numeric.options.isEmpty());

    // The default is compared as text. QVariant turns a bool false into "false" as well, so this
    // holds whether the default is stored as a bool or as a string.
    EXPECT_EQ(all.at(2).defaultValue.toString(), QStringLiteral("false"));
    EXPECT_EQ(all.at(3).options, (QStringList{QStringLiteral("Slow"), QStringLiteral("Fast"),
                                              QStringLiteral("Double")}));
    EXPECT_EQ(all.at(3).defaultValue.toString(), QStringLiteral("Slow"));
    // isValid() is false only when the QVariant holds nothing. An empty string would be valid, so
    // this tells a setting without a default from one whose default is empty.
    EXPECT_FALSE(all.at(5).defaultValue.isValid());
    EXPECT_TRUE(all.at(6).options.isEmpty()) << "options are read for options rows only";
}

// ---------------------------------------------------------------------------------------------
// Row layout

TEST(AbstractSettingItem, RowShowsTitleDescriptionAndEditorAtTheRight)
{
    SettingDescription d = fixtureSetting("motion.backlash");
    // Markup in the title has to appear as typed. The label's text() is the raw string in either
    // case, so the textFormat() check below is what shows that the tags are not rendered as bold.
    d.title = QStringLiteral("<b>Backlash</b>");
    auto *row = new SettingNumericItem(d);
    SettingRowHost host(row);
    // A plain QWidget subclass paints no style sheet background unless this attribute is set, so
    // without it a background rule for the row would have no effect.
    EXPECT_TRUE(row->testAttribute(Qt::WA_StyledBackground));

    auto *description = row->findChild<QLabel *>(QStringLiteral("label_gray_"));
    ASSERT_NE(description, nullptr);
    EXPECT_EQ(description->text(), d.description);
    EXPECT_TRUE(description->wordWrap());
    EXPECT_EQ(description->textFormat(), Qt::PlainText);

    // The title is found by its text, since no object name is looked up for it. The description
    // has a different text, so it cannot be taken for the title.
    QLabel *title = nullptr;
    for (QLabel *label : row->findChildren<QLabel *>()) {
        if (label->text() == d.title)
            title = label;
    }
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->textFormat(), Qt::PlainText);
    EXPECT_EQ(title->minimumHeight(), 16);
    EXPECT_EQ(title->maximumHeight(), 20);

    auto *editor = row->findChild<UnitDoubleSpinBox *>(QStringLiteral("doubleSpin_"));
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->unitText().isEmpty());
    EXPECT_GT(editor->geometry().left(), title->geometry().right());
    EXPECT_LE(editor->geometry().right(), row->width());
    // QRect::right() is left + width - 1, so an editor flush with the end of a row 500 wide has
    // its right edge at 499. The two checks together let it lie from 498 to 500.
    EXPECT_GE(editor->geometry().right(), row->width() - 2) << "the editor sits at the right end";
    // The same 24 pixels are the measure for the gap between description and editor in
    // DescriptionWrapsAtTheEditorNotHalfway.
    EXPECT_EQ(row->layout()->spacing(), 24);
}

TEST(AbstractSettingItem, RowWithoutDescriptionHasNoGreyLine)
{
    SettingDescription with = fixtureSetting("motion.backlash");
    SettingDescription without = with;
    without.description.clear();
    // These rows have no parent and are never shown; children and size hints can be read without
    // that. They live on the stack, unlike the rows given to a host window.
    SettingNumericItem a(with);
    SettingNumericItem b(without);
    EXPECT_NE(a.findChild<QLabel *>(QStringLiteral("label_gray_")), nullptr);
    EXPECT_EQ(b.findChild<QLabel *>(QStringLiteral("label_gray_")), nullptr);
    // Only direct children are counted, because the editor may hold labels of its own. One label
    // left means the title alone: the description label is not created at all, rather than created
    // empty, where it would still take up spacing.
    EXPECT_EQ(b.findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly).size(), 1);
    EXPECT_LE(b.sizeHint().height(), a.sizeHint().height());
}

// A section of the parameter page as the page builds it: rows stacked at their natural height
// above a stretch, under the application style sheet.
struct ParameterSection
{
    // Owns the row once the constructor has run: release() takes it from the unique_ptr and
    // setParent() hands it to the page. The pointer `row` below is a plain view of it and is good
    // only as long as the section lives.
    QWidget page;
    AbstractSettingItem *row;

    ParameterSection(std::unique_ptr<AbstractSettingItem> owned, int width) : row(owned.release())
    {
        page.setObjectName(QStringLiteral("widget_ControlParameterSettings"));
        page.setStyleSheet(styletest::loadWhiteStyle());
        auto *layout = new QVBoxLayout(&page);
        // The side margins take 80 pixels off the page width: a page 720 wide leaves the row 640,
        // and one of 560 leaves it 480.
        layout->setContentsMargins(40, 0, 40, 6);
        layout->setSpacing(24);
        row->setParent(&page);
        layout->addWidget(row);
        // The stretch takes up the height the row does not need. Without it the layout could
        // spread the row over the page's 400 pixels, and the tests would no longer see its natural
        // height.
        layout->addStretch();
        page.resize(width, 400);
        page.show();
        QApplication::processEvents();
    }
};

const QString kLongDescription =
    QStringLiteral("Distance the axis travels back before it reverses, to take up the play "
                   "of its screw and nut.");

std::unique_ptr<AbstractSettingItem> rowFor(const SettingDescription &d)
{
    // The types with an editor are listed; the default branch builds a title row for whatever else
    // comes in, so an unknown type number yields a title and not a null pointer.
    switch (d.type) {
    case SettingDescription::Numeric:
        return std::make_unique<SettingNumericItem>(d);
    case SettingDescription::Bool:
        return std::make_unique<SettingBoolItem>(d);
    case SettingDescription::String:
        return std::make_unique<SettingStringItem>(d);
    case SettingDescription::Options:
        return std::make_unique<SettingOptionsItem>(d);
    default:
        return std::make_unique<SettingTitleItem>(d);
    }
}

// The description takes the whole width up to the editor, so it wraps there and not halfway.
TEST(AbstractSettingItem, DescriptionWrapsAtTheEditorNotHalfway)
{
    // Pairs each kind of row with the object name of its editor. The name finds the editor below
    // and also labels the trace, so a failure tells which kind it came from.
    const struct
    {
        int type;
        const char *editorName;
    } kinds[] = {{SettingDescription::Numeric, "doubleSpin_"},
                 {SettingDescription::Bool, "chkSwitch_"},
                 {SettingDescription::Options, "comboBox_"},
                 {SettingDescription::String, "btnBrdr_"}};
    for (const auto &kind : kinds) {
        SCOPED_TRACE(kind.editorName);
        // One default and one pair of options serve the four kinds: "1" is a number, a ticked
        // value, one of the choices and a plain text.
        SettingDescription d = unconfigured(kind.type, QStringLiteral("1"),
                                            {QStringLiteral("1"), QStringLiteral("2")});
        d.description = kLongDescription;
        ParameterSection section(rowFor(d), 720);
        AbstractSettingItem *row = section.row;

        auto *editor = row->findChild<QWidget *>(QLatin1String(kind.editorName));
        auto *description = row->findChild<QLabel *>(QStringLiteral("label_gray_"));
        ASSERT_NE(editor, nullptr);
        ASSERT_NE(description, nullptr);
        // x() + width() is the first column to the right of the description, so 0 means the two
        // touch. The subtraction holds only while both widgets have the same parent, as x() counts
        // from it. If a 112-pixel button ends a 640-pixel row, it starts at 528, and the
        // description has to end between 480 and 528.
        const int gap = editor->x() - (description->x() + description->width());
        EXPECT_GE(gap, 0);
        EXPECT_LE(gap, 2 * 24) << "description " << description->width() << " px, row "
                               << row->width() << " px";
        // horizontalAdvance() gives the width of the text on one line. If that is at most twice
        // the label's width, two lines are enough, leaving aside the little that is lost where the
        // line breaks. A label half as wide as the room would miss this.
        EXPECT_LE(QFontMetrics(description->font()).horizontalAdvance(kLongDescription),
                  2 * description->width())
            << "the text needs at most two lines";
    }
}

// First pixel row, from the top of `area` in `render`, that differs from the background, which
// the area's bottom-left pixel shows.
int firstInkedRow(const QImage &render, const QRect &area)
{
    // The corner pixel must be free of text, or the comparison turns round and the background
    // counts as ink. `area` is in widget pixels and `render` in image pixels; they agree at a
    // device pixel ratio of 1.
    const QRgb background = render.pixel(area.bottomLeft());
    // bottom() and right() are the last row and column inside a QRect, hence the <= in both loops.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (render.pixel(x, y) != background)
                return y;
        }
    }
    // Nothing but background was found. Rows count from 0, so -1 can't be mistaken for a position,
    // and the caller asserts on it before it calculates with the result.
    return -1;
}

// A row given more height than its texts need keeps the description right under the title.
TEST(AbstractSettingItem, DescriptionStaysUnderTheTitleInATallRow)
{
    SettingDescription d = unconfigured(SettingDescription::Bool, QStringLiteral("true"));
    d.description = QStringLiteral("Used when the machine starts a job.");
    auto tall = std::make_unique<SettingBoolItem>(d);
    // The height is fixed before the page takes the row, so the layout has to give it 114 pixels,
    // more than a title and one short line of description need.
    tall->setFixedHeight(114);
    ParameterSection section(std::move(tall), 560);
    AbstractSettingItem *row = section.row;

    auto *description = row->findChild<QLabel *>(QStringLiteral("label_gray_"));
    ASSERT_NE(description, nullptr);
    QLabel *title = nullptr;
    for (QLabel *label : row->findChildren<QLabel *>()) {
        if (label->text() == d.title)
            title = label;
    }
    ASSERT_NE(title, nullptr);
    const QImage render = row->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    // The drawn letters are measured and not the label's frame. In a tall row a label can begin
    // right under the title and still draw its text in the middle of its height, which geometry()
    // would not reveal. With the title's last pixel row at 30, ink at 42 passes and ink at 43
    // fails.
    const int ink = firstInkedRow(render, description->geometry());
    ASSERT_GE(ink, 0) << "the description is drawn";
    // The column's 4-pixel spacing plus the font's own room above its letters.
    EXPECT_LE(ink - title->geometry().bottom(), 12);
}

TEST(SettingTitleItem, ShowsOnlyTheTitle)
{
    // value(0) returns a default-constructed setting when the list is empty, where at(0) would be
    // out of range. The test then fails on the title text.
    const SettingDescription d = fixtureSettings().value(0);
    auto *row = new SettingTitleItem(d);
    SettingRowHost host(row);
    QSignalSpy changed(row, &AbstractSettingItem::valueChanged);
    const auto labels = row->findChildren<QLabel *>();
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels.first()->text(), QStringLiteral("Spindle"));
    EXPECT_EQ(labels.first()->maximumHeight(), 20);
    // A title row has no value, yet a page can call loadValue() on it like on any other row:
    // nothing is reported and its value text stays empty.
    row->loadValue();
    EXPECT_TRUE(row->currentValueText().isEmpty());
    EXPECT_TRUE(changed.isEmpty());
    savePng(row, QStringLiteral("SettingTitleItem.png"));
}

// ---------------------------------------------------------------------------------------------
// Boolean rows

struct BoolCase
{
    // Becomes the last part of the test's name through the generator below, so it has to be unique
    // among the cases and made of letters, digits or underscores.
    const char *name;
    const char *value;
    bool ticked;
};

class SettingBoolItemLoad : public ::testing::TestWithParam<BoolCase>
{
};

TEST_P(SettingBoolItemLoad, TickedOnlyForTrueOrOneAndSilent)
{
    const BoolCase &c = GetParam();
    // The value goes in as the default of an unconfigured key, which makes loadValue() read
    // exactly this text.
    SettingBoolItem row(unconfigured(SettingDescription::Bool, QString::fromLatin1(c.value)));
    auto *box = row.findChild<QCheckBox *>(QStringLiteral("chkSwitch_"));
    ASSERT_NE(box, nullptr);
    // The box starts in the opposite state, so a loadValue() that did nothing would fail. This
    // happens before the spy exists, which keeps the change made here out of the count.
    box->setChecked(!c.ticked);
    QSignalSpy changed(&row, &AbstractSettingItem::valueChanged);
    row.loadValue();
    EXPECT_EQ(box->isChecked(), c.ticked);
    EXPECT_EQ(row.currentValueText(), QLatin1String(c.ticked ? "true" : "false"));
    EXPECT_TRUE(changed.isEmpty());
    // A row that stayed silent by blocking its own signals has to release them again; otherwise
    // the user's next edit would go unreported.
    EXPECT_FALSE(row.signalsBlocked());
}

// "TRUE" and "true" show that case does not matter, and "1" is the only number that ticks the box:
// "2" and "yes" leave it clear, as does an empty value.
INSTANTIATE_TEST_SUITE_P(
    SettingBoolItem, SettingBoolItemLoad,
    ::testing::Values(BoolCase{"upperTrue", "TRUE", true}, BoolCase{"lowerTrue", "true", true},
                      BoolCase{"one", "1", true}, BoolCase{"yes", "yes", false},
                      BoolCase{"empty", "", false}, BoolCase{"zero", "0", false},
                      BoolCase{"two", "2", false}, BoolCase{"false", "false", false}),
    [](const ::testing::TestParamInfo<BoolCase> &tp) { return std::string(tp.param.name); });

TEST(SettingBoolItem, TickingReportsTrueAndFalse)
{
    auto *row = new SettingBoolItem(fixtureSetting("safety.door_check"));
    SettingRowHost host(row);
    auto *box = row->findChild<QCheckBox *>(QStringLiteral("chkSwitch_"));
    QSignalSpy changed(row, &AbstractSettingItem::valueChanged);

    // loadValue() is not called here, so the box is as the constructor left it: unticked. The
    // first click therefore reports "true" and the second "false".
    clickCheckBox(box);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toString(), QStringLiteral("safety.door_check"));
    EXPECT_EQ(changed.at(0).at(1).toString(), QStringLiteral("true"));
    clickCheckBox(box);
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed.at(1).at(1).toString(), QStringLiteral("false"));
    savePng(row, QStringLiteral("SettingBoolItem.png"));
}

TEST(SettingBoolItem, ConfiguredValueWinsOverTheDefault)
{
    // The row is not handed this object and still reads its values from it, so it has to exist
    // while loadValue() runs. Being declared first, it is also destroyed after the row.
    widgetstest::FakeMachineValues machine;
    ASSERT_TRUE(loadFixtureConfiguration(machine)) << "fixture configuration missing";
    SettingBoolItem row(fixtureSetting("safety.door_check")); // default false, configured TRUE
    row.loadValue();
    EXPECT_TRUE(row.findChild<QCheckBox *>()->isChecked());
}

// ---------------------------------------------------------------------------------------------
// Numeric rows

QDoubleSpinBox *spinBoxOf(SettingNumericItem *row)
{
    // Finds the box by type at any depth, without an object name. Keys and focus go to this box,
    // and the result is null if the row holds none.
    return row->findChild<QDoubleSpinBox *>();
}

TEST(SettingNumericItem, LoadShowsValueOrPlaceholderWithoutReporting)
{
    auto *row = new SettingNumericItem(unconfigured(SettingDescription::Numeric, 12.5));
    SettingRowHost host(row);
    QSignalSpy changed(row, &AbstractSettingItem::valueChanged);
    row->loadValue();
    // The number is written with two decimals, so the default 12.5 reads "12.50".
    EXPECT_EQ(row->currentValueText(), QStringLiteral("12.50"));

    // A second row in the same window, which owns it as its parent. It is outside the layout,
    // which does not matter, as only its texts are read.
    auto *dashRow = new SettingNumericItem(
        unconfigured(SettingDescription::Numeric, QStringLiteral("-")), &host.window);
    QSignalSpy dashChanged(dashRow, &AbstractSettingItem::valueChanged);
    dashRow->loadValue();
    // A default that is no number leaves the box without text; the dash appears in a label
    // instead. It may sit at any depth inside the row, so the loop below looks through all labels.
    EXPECT_TRUE(spinBoxOf(dashRow)->text().isEmpty());
    bool dashShown = false;
    for (QLabel *label : dashRow->findChildren<QLabel *>())
        dashShown = dashShown || label->text() == QStringLiteral("-");
    EXPECT_TRUE(dashShown);

    EXPECT_TRUE(changed.isEmpty());
    EXPECT_TRUE(dashChanged.isEmpty());
}

TEST(SettingNumericItem, TypingReportsOnceWhenEnterCommits)
{
    auto *row = new SettingNumericItem(fixtureSetting("motion.backlash"));
    SettingRowHost host(row);
    QSignalSpy changed(row, &AbstractSettingItem::valueChanged);
    QDoubleSpinBox *inner = spinBoxOf(row);
    inner->setFocus(Qt::OtherFocusReason);
    // With the old text selected, the first typed character replaces it. Otherwise the digits
    // would be inserted into the number already shown.
    inner->selectAll();

    typeText(inner, QStringLiteral("250"));
    EXPECT_TRUE(changed.isEmpty()) << "no write per keystroke (2, 25, 250)";
    sendKey(inner, Qt::Key_Return);
    // Pending events run before the count, so a second report set off by Return but delivered
    // later would be counted as well.
    QApplication::processEvents();
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toString(), QStringLiteral("motion.backlash"));
    EXPECT_EQ(changed.at(0).at(1).toString(), QStringLiteral("250.00"));
    EXPECT_EQ(row->currentValueText(), QStringLiteral("250.00"));
}

TEST(SettingNumericItem, LeavingTheFieldCommitsWithTheBoxDecimals)
{
    auto *row = new SettingNumericItem(fixtureSetting("motion.backlash"));
    SettingRowHost host(row);
    QSignalSpy changed(row, &AbstractSettingItem::valueChanged);
    QDoubleSpinBox *inner = spinBoxOf(row);
    inner->setFocus(Qt::OtherFocusReason);
    inner->selectAll();

    typeText(inner, QStringLiteral("2.5"));
    EXPECT_TRUE(changed.isEmpty());
    // Moving the focus to the other field is what commits "2.5" here; no Enter is sent. The report
    // carries the text with the box's decimals, "2.50", not the text as typed.
    host.other->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(1).toString(), QStringLiteral("2.50"));
}

TEST(SettingNumericItem, ArrowStepReportsAtOnce)
{
    // The value starts at 3 and is loaded before the spy is set up. Up gives 4.00, the first Down
    // 3.00 and the second 2.00, which makes three reports with the last at index 2.
    auto *row = new SettingNumericItem(unconfigured(SettingDescription::Numeric, 3));
    SettingRowHost host(row);
    row->loadValue();
    QSignalSpy changed(row, &AbstractSettingItem::valueChanged);
    QDoubleSpinBox *inner = spinBoxOf(row);
    inner->setFocus(Qt::OtherFocusReason);

    sendKey(inner, Qt::Key_Up);
    // Counted straight after the key, with no Enter and no change of focus: a step is a finished
    // edit, unlike a typed digit.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(1).toString(), QStringLiteral("4.00"));
    sendKey(inner, Qt::Key_Down);
    sendKey(inner, Qt::Key_Down);
    ASSERT_EQ(changed.count(), 3);
    EXPECT_EQ(changed.at(2).at(1).toString(), QStringLiteral("2.00"));
    savePng(row, QStringLiteral("SettingNumericItem.png"));
}

TEST(SettingNumericItem, ConfiguredValueWinsOverTheDefault)
{
    widgetstest::FakeMachineValues machine;
    ASSERT_TRUE(loadFixtureConfiguration(machine)) << "fixture configuration missing";
    SettingNumericItem row(fixtureSetting("motion.backlash")); // default 0.5, configured 12.5
    // The spy is in place before loading, so a report caused by the configured value replacing the
    // initial one would be caught.
    QSignalSpy changed(&row, &AbstractSettingItem::valueChanged);
    row.loadValue();
    EXPECT_EQ(row.currentValueText(), QStringLiteral("12.50"));
    EXPECT_TRUE(changed.isEmpty());
}

// ---------------------------------------------------------------------------------------------
// Options rows

const QStringList kModes{QStringLiteral("Slow"), QStringLiteral("Fast"), QStringLiteral("Double")};

TEST(SettingOptionsItem, LoadSelectsAKnownChoiceOnly)
{
    SettingOptionsItem row(
        unconfigured(SettingDescription::Options, QStringLiteral("Double"), kModes));
    auto *combo = row.findChild<CusComboBox *>(QStringLiteral("comboBox_"));
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(combo->count(), 3);
    QSignalSpy changed(&row, &AbstractSettingItem::valueChanged);
    row.loadValue();
    EXPECT_EQ(row.currentValueText(), QStringLiteral("Double"));

    SettingOptionsItem unknown(
        unconfigured(SettingDescription::Options, QStringLiteral("Turbo"), kModes));
    auto *unknownCombo = unknown.findChild<CusComboBox *>();
    // Choice 1, "Fast", is picked before the spy starts. As "Turbo" is not in the list, loading
    // has to leave that choice alone. With choice 0 the test could not tell this from a jump back
    // to the first entry.
    unknownCombo->setCurrentIndex(1);
    QSignalSpy unknownChanged(&unknown, &AbstractSettingItem::valueChanged);
    unknown.loadValue();
    EXPECT_EQ(unknown.currentValueText(), QStringLiteral("Fast"));
    EXPECT_TRUE(changed.isEmpty());
    EXPECT_TRUE(unknownChanged.isEmpty());
}

TEST(SettingOptionsItem, ChoosingReportsTheItemText)
{
    auto *row = new SettingOptionsItem(fixtureSetting("probe.mode"));
    SettingRowHost host(row);
    auto *combo = row->findChild<CusComboBox *>();
    QSignalSpy changed(row, &AbstractSettingItem::valueChanged);
    combo->setFocus(Qt::OtherFocusReason);
    sendKey(combo, Qt::Key_Down);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toString(), QStringLiteral("probe.mode"));
    // The expected text is read from the box itself, so the test does not depend on which entry
    // the Down key reaches, only that one report carries the entry now shown.
    EXPECT_EQ(changed.at(0).at(1).toString(), combo->currentText());
    EXPECT_EQ(row->currentValueText(), combo->currentText());
    savePng(row, QStringLiteral("SettingOptionsItem.png"));
}

TEST(SettingOptionsItem, ConfiguredValueWinsOverTheDefault)
{
    widgetstest::FakeMachineValues machine;
    ASSERT_TRUE(loadFixtureConfiguration(machine)) << "fixture configuration missing";
    SettingOptionsItem row(fixtureSetting("probe.mode")); // default Slow, configured Fast
    row.loadValue();
    EXPECT_EQ(row.currentValueText(), QStringLiteral("Fast"));
}

// ---------------------------------------------------------------------------------------------
// String rows

QPushButton *stringButtonOf(SettingStringItem *row)
{
    // Looked up by object name, which tells the value button from other push buttons; null if
    // there is none.
    return row->findChild<QPushButton *>(QStringLiteral("btnBrdr_"));
}

TEST(SettingStringItem, ButtonShowsFirstTitleWordWithShadow)
{
    SettingStringItem row(fixtureSetting("restore"));
    QPushButton *button = stringButtonOf(&row);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QStringLiteral("Restore"));
    EXPECT_EQ(button->minimumHeight(), 32);
    // Both widths in this test come to 16 pixels a letter of the word shown: "Restore" has 7
    // letters, 7 * 16 = 112, and "Recalibration" has 13, 13 * 16 = 208.
    EXPECT_EQ(button->minimumWidth(), 112);
    auto *shadow = qobject_cast<QGraphicsDropShadowEffect *>(button->graphicsEffect());
    ASSERT_NE(shadow, nullptr);
    EXPECT_DOUBLE_EQ(shadow->blurRadius(), 10.0);
    // The colour is black with an alpha of 26 out of 255, about a tenth, and the offset moves the
    // shadow 2 pixels down and not sideways.
    EXPECT_EQ(shadow->color(), QColor(0, 0, 0, 26));
    EXPECT_EQ(shadow->offset(), QPointF(0, 2));

    SettingDescription longWord = fixtureSetting("restore");
    longWord.title = QStringLiteral("Recalibration now");
    SettingStringItem wide(longWord);
    EXPECT_EQ(stringButtonOf(&wide)->minimumWidth(), 16 * 13);
}

TEST(SettingStringItem, EmptyValueAsksForInputAndSameTextReportsNothing)
{
    auto *row = new SettingStringItem(unconfigured(SettingDescription::String, QString()));
    SettingRowHost host(row);
    row->loadValue();
    // The prompt is only what the button shows. The row's value stays empty, so the prompt can
    // never be passed on as if the user had entered it.
    EXPECT_EQ(stringButtonOf(row)->text(), QStringLiteral("Click to input..."));
    EXPECT_TRUE(row->currentValueText().isEmpty());

    QSignalSpy changed(row, &AbstractSettingItem::valueChanged);
    QString title;
    QString label;
    // The handler has to be set before the click: title and label are compared right after click()
    // returns, so the dialog opens and closes within that call. The handler writes to them by
    // reference.
    widgetstest::whenDialogOpens<QInputDialog>(row, [&](QInputDialog *dialog) {
        title = dialog->windowTitle();
        label = dialog->labelText();
        // A null string equals the empty value the row already has, so accepting it is no change.
        accept(dialog, QString());
    });
    click(stringButtonOf(row));
    EXPECT_EQ(title, QStringLiteral("Input"));
    EXPECT_EQ(label, QStringLiteral("Please input value:"));
    EXPECT_TRUE(changed.isEmpty()) << "an empty entry reports nothing";
    savePng(row, QStringLiteral("SettingStringItem.png"));
}

TEST(SettingStringItem, AcceptedNewTextIsShownAndReported)
{
    SettingDescription d = unconfigured(SettingDescription::String, QStringLiteral("Alpha"));
    // A setting with a description uses it as the dialog's label; the previous test, without one,
    // gets the general "Please input value:". The tags have to show as typed, so the handler
    // checks that no label in the dialog renders markup.
    d.description = QStringLiteral("<b>Name</b> of the tool rack");
    auto *row = new SettingStringItem(d);
    SettingRowHost host(row);
    row->loadValue();
    ASSERT_EQ(stringButtonOf(row)->text(), QStringLiteral("Alpha"));
    QSignalSpy changed(row, &AbstractSettingItem::valueChanged);

    QString initial;
    widgetstest::whenDialogOpens<QInputDialog>(row, [&](QInputDialog *dialog) {
        initial = dialog->textValue();
        EXPECT_EQ(dialog->labelText(), d.description);
        for (QLabel *label : dialog->findChildren<QLabel *>())
            EXPECT_EQ(label->textFormat(), Qt::PlainText);
        // Accepting "Alpha" again gives back the value the row already shows, so OK by itself does
        // not cause a report.
        accept(dialog, QStringLiteral("Alpha"));
    });
    row->editValue();
    EXPECT_EQ(initial, QStringLiteral("Alpha"));
    EXPECT_TRUE(changed.isEmpty()) << "unchanged text reports nothing";

    widgetstest::whenDialogOpens<QInputDialog>(
        row, [](QInputDialog *dialog) { accept(dialog, QStringLiteral("Beta")); });
    row->editValue();
    // The spy has been counting since before the first dialog. One report in total, holding
    // "Beta", confirms that the first dialog added none.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toString(), QStringLiteral("test.unconfigured"));
    EXPECT_EQ(changed.at(0).at(1).toString(), QStringLiteral("Beta"));
    EXPECT_EQ(stringButtonOf(row)->text(), QStringLiteral("Beta"));
    EXPECT_EQ(row->currentValueText(), QStringLiteral("Beta"));

    // The text is changed before the dialog is cancelled, so this shows that an edited text is
    // dropped on cancelling. The count stays at the one report for "Beta".
    widgetstest::whenDialogOpens<QInputDialog>(row, [](QInputDialog *dialog) {
        dialog->setTextValue(QStringLiteral("Gamma"));
        dialog->reject();
    });
    row->editValue();
    EXPECT_EQ(changed.count(), 1) << "a cancelled dialog reports nothing";
    EXPECT_EQ(row->currentValueText(), QStringLiteral("Beta"));
}

TEST(SettingStringItem, MachineNameDialogRefusesA24thCharacter)
{
    auto *row = new SettingStringItem(fixtureSetting("wifi.machine_name"));
    SettingRowHost host(row);
    QSignalSpy changed(row, &AbstractSettingItem::valueChanged);
    widgetstest::whenDialogOpens<QInputDialog>(row, [](QInputDialog *dialog) {
        auto *edit = dialog->findChild<QLineEdit *>();
        ASSERT_NE(edit, nullptr);
        edit->setFocus(Qt::OtherFocusReason);
        edit->selectAll();
        // The letters are typed one by one, as a user enters them, so the field's length limit
        // takes effect. After "a" to "w" the field holds 23 characters and the final "x" is
        // refused.
        typeText(edit, QStringLiteral("abcdefghijklmnopqrstuvwx")); // 24 letters
        EXPECT_EQ(edit->text().size(), 23);
        dialog->accept();
    });
    row->editValue();
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(1).toString(), QStringLiteral("abcdefghijklmnopqrstuvw"));
}

TEST(SettingStringItem, OtherKeysTakeLongNames)
{
    SettingDescription d = unconfigured(SettingDescription::String, QString());
    auto *row = new SettingStringItem(d);
    SettingRowHost host(row);
    QSignalSpy changed(row, &AbstractSettingItem::valueChanged);
    // These 43 characters come back whole, so the limit of 23 belongs to the machine name's key
    // and not to string rows in general.
    const QString longName = QStringLiteral("a name of more than twenty-three characters");
    widgetstest::whenDialogOpens<QInputDialog>(
        row, [&](QInputDialog *dialog) { accept(dialog, longName); });
    row->editValue();
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(1).toString(), longName);
}

TEST(SettingStringItem, RestoreRowKeepsItsLabelAndReportsEveryEntry)
{
    auto *row = new SettingStringItem(fixtureSetting("restore"));
    SettingRowHost host(row);
    row->loadValue();
    EXPECT_EQ(stringButtonOf(row)->text(), QStringLiteral("Restore"));
    QSignalSpy changed(row, &AbstractSettingItem::valueChanged);

    // The same text is entered twice and reported twice, where an ordinary row would stay silent
    // the second time. The row keeps no value, as the empty currentValueText() below confirms, so
    // there is nothing for the second "yes" to be equal to.
    for (int i = 0; i < 2; ++i) {
        widgetstest::whenDialogOpens<QInputDialog>(
            row, [](QInputDialog *dialog) { accept(dialog, QStringLiteral("yes")); });
        click(stringButtonOf(row));
    }
    ASSERT_EQ(changed.count(), 2);
    for (const QList<QVariant> &args : changed) {
        EXPECT_EQ(args.at(0).toString(), QStringLiteral("restore"));
        EXPECT_EQ(args.at(1).toString(), QStringLiteral("yes"));
    }
    EXPECT_EQ(stringButtonOf(row)->text(), QStringLiteral("Restore"));
    EXPECT_TRUE(row->currentValueText().isEmpty());
}

TEST(SettingStringItem, ConfiguredValueWinsOverTheDefault)
{
    widgetstest::FakeMachineValues machine;
    ASSERT_TRUE(loadFixtureConfiguration(machine)) << "fixture configuration missing";
    SettingDescription d = fixtureSetting("wifi.machine_name");
    // The default is replaced by a text that the configuration does not hold, so the button shows
    // without doubt which of the two won.
    d.defaultValue = QStringLiteral("Unnamed");
    SettingStringItem row(d);
    row.loadValue();
    EXPECT_EQ(stringButtonOf(&row)->text(), QStringLiteral("Bench Q7"));
}

// Until the program installs the machine's values, every row shows its default.
TEST(AbstractSettingItem, RowsShowTheirDefaultWithoutAMachineSource)
{
    // The source is shared by the whole process. The assertion makes sure no earlier test left its
    // FakeMachineValues installed, as configured values would then hide the defaults checked here.
    ASSERT_EQ(MachineValueSource::installed(), nullptr);
    SettingNumericItem numeric(fixtureSetting("motion.backlash"));
    numeric.loadValue();
    EXPECT_EQ(numeric.currentValueText(), QStringLiteral("0.50"));
    SettingOptionsItem options(fixtureSetting("probe.mode"));
    options.loadValue();
    EXPECT_EQ(options.currentValueText(), QStringLiteral("Slow"));
    SettingBoolItem flag(fixtureSetting("safety.door_check"));
    // Ticked by hand first, so loading the default "false" has to clear it. A box that was never
    // touched would be clear in any case.
    flag.findChild<QCheckBox *>()->setChecked(true);
    flag.loadValue();
    EXPECT_EQ(flag.currentValueText(), QStringLiteral("false"));
}

} // namespace
