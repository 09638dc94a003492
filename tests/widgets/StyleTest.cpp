// The application style sheet and the translation tables compiled into the widget kit.

#include "StyleTestSupport.h"

#include <widgets/internal/BaseMenuWdg.h>
#include <widgets/CustomFileDragWidget.h>
#include <widgets/internal/HoverButton.h>
#include <widgets/InterfaceElement.h>
#include <widgets/JsonUiStateBox2.h>
#include <widgets/internal/MenuIconButton.h>
#include <widgets/MenuListWidget.h>
#include <widgets/MenuTitleWdg.h>
#include <widgets/internal/MessageDrawer.h>
#include <widgets/MessageDrawerBox.h>
#include <widgets/MyMessageBox.h>
#include <widgets/SettingDescription.h>
#include <widgets/SettingStringItem.h>
#include <widgets/ToastNotification.h>
#include <widgets/UnitDoubleSpinBox.h>
#include <widgets/UnitSpinBox.h>

#include <support/LogCapture.h>
#include <support/QtPrinters.h>
#include <support/TestData.h>

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpression>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextEdit>
#include <QToolButton>
#include <QTranslator>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// ------------------------------------------------------------------------ style sheet

// Shows the widget (offscreen) so that it is polished by the current application style.
void showPolished(QWidget *widget)
{
    // Geometry and colours are read straight after this returns. show() polishes the widget and
    // activates its layout, and processEvents() delivers the events still queued, so sizes have
    // settled by then.
    widget->show();
    QApplication::processEvents();
}

// A host window holding the widgets the sheet addresses by object name, as pages build them.
std::unique_ptr<QWidget> makeObjectNameSampler()
{
    // Each child gets the host or the card as its parent, so destroying the returned host frees
    // the whole tree. No inner pointers are handed out, because the caller needs the widgets only
    // to be polished, not inspected.
    auto host = std::make_unique<QWidget>();
    auto *layout = new QHBoxLayout(host.get());

    auto *card = new QWidget(host.get());
    card->setObjectName(QStringLiteral("CardWidget"));
    // With this attribute Qt draws the background through the style, which lets a sheet rule for
    // the object name paint a plain QWidget.
    card->setAttribute(Qt::WA_StyledBackground);
    auto *cardLayout = new QHBoxLayout(card);
    auto *title = new QLabel(QStringLiteral("Spindle fan"), card);
    title->setObjectName(QStringLiteral("label_title_sw_spindlefan"));
    cardLayout->addWidget(title);
    auto *slider = new QSlider(Qt::Horizontal, card);
    cardLayout->addWidget(slider);
    auto *toggle = new QCheckBox(card);
    toggle->setObjectName(QStringLiteral("chkSwitch_sw_spindlefan"));
    cardLayout->addWidget(toggle);
    layout->addWidget(card);

    auto *menuButton = new QToolButton(host.get());
    menuButton->setObjectName(QStringLiteral("MenuBtn_Move"));
    layout->addWidget(menuButton);
    auto *info = new QLabel(host.get());
    info->setObjectName(QStringLiteral("label_info_tooltip_icon"));
    layout->addWidget(info);
    auto *combo = new QComboBox(host.get());
    combo->addItems({QStringLiteral("Basic"), QStringLiteral("Advanced")});
    layout->addWidget(combo);
    return host;
}

// Both sheets go through the same steps: start capturing, apply the sheet, show widgets under it,
// then search the captured warnings. The widgets have to be shown inside the capture, since Qt
// resolves a sheet's rules when it polishes widgets.
TEST(WhiteStyleSheet, ParsesWithoutWarnings)
{
    const QString sheet = styletest::loadWhiteStyle();
    ASSERT_FALSE(sheet.isEmpty()) << "no :/whiteStyle.qss compiled in";

    struct Case
    {
        const char *name;
        QString sheet;
        bool expectParseWarning;
    };
    // The broken sheet proves the warning is really caught; otherwise a clean run says nothing.
    const std::vector<Case> cases = {
        {"application sheet", sheet, false},
        {"broken sheet", QStringLiteral("QLabel { color: #FFFFFF; "), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Style sheet parse errors arrive as warnings; they still reach the console.
        fenrik::test::LogCapture collector({}, fenrik::test::LogCapture::Forward::On);
        {
            // Declared first in the inner block, so it is destroyed last, after the widgets shown
            // under it. The collector sits outside the block and therefore also records warnings
            // raised during teardown, before the list is read.
            styletest::AppStyleSheet applied(c.sheet);
            auto box = std::make_unique<MyMessageBox>(MyMessageBox::Warning, QStringLiteral("T"),
                                                      QStringLiteral("Text"), QMessageBox::Ok);
            showPolished(box.get());
            std::unique_ptr<QWidget> sampler = makeObjectNameSampler();
            showPolished(sampler.get());
            UnitDoubleSpinBox unitBox;
            showPolished(&unitBox);
        }
        bool parseWarning = false;
        for (const QString &warning : collector.warnings()) {
            // Either phrase is enough, in any letter case. Qt's "Could not parse application
            // stylesheet" matches both. Other warnings do not change the verdict, but they are
            // printed if the expectation fails.
            if (warning.contains(QLatin1String("stylesheet"), Qt::CaseInsensitive) ||
                warning.contains(QLatin1String("Could not parse"), Qt::CaseInsensitive))
                parseWarning = true;
        }
        EXPECT_EQ(parseWarning, c.expectParseWarning)
            << collector.warnings().join('\n').toStdString();
    }
}

TEST(WhiteStyleSheet, NamesOnlyCompiledInImages)
{
    const QString sheet = styletest::loadWhiteStyle();
    ASSERT_FALSE(sheet.isEmpty());

    // Accepts quoted and bare paths with optional spaces. For url( ':/images/a.png' ) the capture
    // is :/images/a.png. A bare path followed by a space is captured with that space, which is why
    // the loop trims it. The capture stops at the first quote or closing bracket.
    static const QRegularExpression url(QStringLiteral("url\\(\\s*['\"]?([^'\")]+)['\"]?\\s*\\)"));
    QStringList named;
    for (auto it = url.globalMatch(sheet); it.hasNext();)
        named << it.next().captured(1).trimmed();
    // Without a match the loop below would check nothing and the test would pass, so an empty list
    // counts as a failure.
    ASSERT_FALSE(named.isEmpty());

    for (const QString &path : named) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_TRUE(path.startsWith(QLatin1String(":/images/")));
        // A missing image draws nothing and Qt says nothing, so check each one.
        EXPECT_TRUE(QFile::exists(path));
    }
}

// Rules that fix sizes: the message box buttons and the switch indicator have exact sizes,
// the inputs of a setting row share one height.
TEST(WhiteStyleSheet, FixesTheSizesOfButtonsInputsAndSwitches)
{
    // Must outlive the box and the row, which are measured under it. Being declared first, it is
    // destroyed after them.
    styletest::AppStyleSheet applied(styletest::loadWhiteStyle());

    MyMessageBox box(MyMessageBox::Information, QStringLiteral("Title"), QStringLiteral("Text"),
                     QMessageBox::Ok | QMessageBox::Cancel);
    showPolished(&box);
    for (int code : {int(QMessageBox::Ok), int(QMessageBox::Cancel)}) {
        SCOPED_TRACE(code);
        QAbstractButton *button = box.button(code);
        // Asserts rather than expects, because the next line dereferences the pointer.
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->size(), QSize(97, 32));
    }

    QWidget row;
    auto *layout = new QHBoxLayout(&row);
    auto *unitBox = new UnitDoubleSpinBox(&row);
    auto *intBox = new UnitSpinBox(&row);
    auto *combo = new QComboBox(&row);
    combo->addItem(QStringLiteral("115200"));
    auto *toggle = new QCheckBox(&row);
    toggle->setObjectName(QStringLiteral("chkSwitch_wifi"));
    // The vertical alignment lets each widget keep its own preferred height. Without it the layout
    // would stretch a widget to the height of the row, and the checks below would measure the row
    // instead of the sheet's rule.
    for (QWidget *w : std::initializer_list<QWidget *>{unitBox, intBox, combo, toggle})
        layout->addWidget(w, 0, Qt::AlignVCenter);
    showPolished(&row);

    EXPECT_EQ(unitBox->height(), 32);
    EXPECT_EQ(intBox->height(), 32);
    EXPECT_EQ(combo->height(), 32);
    // The editor must stay inside the field's border, or the border is painted over.
    for (QWidget *field : {static_cast<QWidget *>(unitBox), static_cast<QWidget *>(intBox)}) {
        const auto *editor = field->findChild<QAbstractSpinBox *>();
        ASSERT_NE(editor, nullptr);
        // The allowed area leaves one pixel free on every side. For a field of 160 by 32 it covers
        // x 1 to 158 and y 1 to 30, so an editor at y 1 with height 30 passes and one at y 0
        // fails.
        EXPECT_TRUE(
            QRect(1, 1, field->width() - 2, field->height() - 2).contains(editor->geometry()))
            << editor->geometry().y() << "+" << editor->height();
    }

    QStyleOptionButton option;
    // Copies the toggle's state, rectangle, palette and font metrics into the option, which the
    // style needs to place the indicator. The indicator is measured by itself because the check
    // box around it may be larger.
    option.initFrom(toggle);
    const QRect indicator =
        toggle->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, toggle);
    EXPECT_EQ(indicator.size(), QSize(30, 16));
}

struct ColourCase
{
    // Goes into the failure trace, so it should identify the case without the reader opening the
    // table.
    const char *name;
    // Builds the window to render and points at the widget to sample inside it.
    std::function<std::unique_ptr<QWidget>(QWidget **target)> build;
    // Where to sample, in the target's coordinates.
    std::function<QPoint(const QWidget *target)> where;
    QColor expected;
};

QPoint leftEdgeMiddle(const QWidget *w)
{
    // Column 0 is where a border is painted, and half the height keeps the sample away from the
    // corners, which may be rounded. A widget 32 pixels high is sampled at (0, 16).
    return QPoint(0, w->height() / 2);
}

QPoint insideLeftMiddle(const QWidget *w)
{
    // Three pixels in lies past a one-pixel border yet close to the edge, where a caption is
    // unlikely to cover the background. A button 32 pixels high is sampled at (3, 16).
    return QPoint(3, w->height() / 2);
}

QPoint nearTopLeft(const QWidget *w)
{
    // The point is fixed, so the target must be at least 6 by 6 pixels. A smaller one is caught by
    // the range check in the colour test.
    Q_UNUSED(w)
    return QPoint(5, 5);
}

// Takes ownership of a parentless child by reparenting it to the host. The fixed size keeps the
// layout from stretching it, so the sample points land at known places.
std::unique_ptr<QWidget> hostWith(QWidget *child, const QSize &size)
{
    auto host = std::make_unique<QWidget>();
    auto *layout = new QHBoxLayout(host.get());
    child->setParent(host.get());
    child->setFixedSize(size);
    layout->addWidget(child);
    return host;
}

// A null child name selects the Ok button, any other value looks up a descendant by object name.
// An unknown name leaves the target null, which the colour test reports before using it.
std::unique_ptr<QWidget> messageBox(QWidget **target, const char *child)
{
    auto box = std::make_unique<MyMessageBox>(MyMessageBox::Information, QStringLiteral("Title"),
                                              QStringLiteral("Text"),
                                              QMessageBox::Ok | QMessageBox::Cancel);
    // Makes Ok the default button, which is the state the blue colour case looks at.
    box->setDefaultButton(QMessageBox::Ok);
    *target =
        child ? box->findChild<QWidget *>(QLatin1String(child)) : box->button(QMessageBox::Ok);
    return box;
}

std::unique_ptr<QWidget> menuButton(QWidget **target, bool checked)
{
    auto *button = new QToolButton;
    button->setObjectName(QStringLiteral("MenuBtn_Move"));
    // Has to come before setChecked(): Qt ignores a checked state on a button that is not
    // checkable, and the light blue case would then sample an unchecked button.
    button->setCheckable(true);
    button->setChecked(checked);
    *target = button;
    return hostWith(button, QSize(62, 56));
}

std::unique_ptr<QWidget> card(QWidget **target)
{
    auto *widget = new QWidget;
    widget->setObjectName(QStringLiteral("CardWidget"));
    widget->setAttribute(Qt::WA_StyledBackground);
    *target = widget;
    return hostWith(widget, QSize(200, 48));
}

std::unique_ptr<QWidget> pressedBorderedButton(QWidget **target)
{
    auto *button = new QPushButton(QStringLiteral("Rename"));
    button->setObjectName(QStringLiteral("btnBrdr_"));
    // Puts the button in its pressed state without a mouse event, so the state is still there when
    // the window is grabbed.
    button->setDown(true);
    *target = button;
    auto host = hostWith(button, QSize(112, 32));
    // Named before the window is first shown, so the style sees the ancestor's name as well as the
    // button's own when it polishes the button.
    host->setObjectName(QStringLiteral("widget_ControlParameterSettings"));
    return host;
}

// The table is built once, but its builders run only when the colour test calls them. Each widget
// is therefore created after the sheet has been applied. card and pressedBorderedButton are used
// directly because their signatures already fit the build field.
const std::vector<ColourCase> &colourCases()
{
    static const std::vector<ColourCase> cases = {
        {"message box content is white", [](QWidget **t) { return messageBox(t, "contentWidget"); },
         nearTopLeft, QColor(0xFF, 0xFF, 0xFF)},
        {"message box default button is blue", [](QWidget **t) { return messageBox(t, nullptr); },
         insideLeftMiddle, QColor(0x17, 0x77, 0xFC)},
        {"toast header has its grey border",
         [](QWidget **t) {
             auto toast = std::make_unique<ToastNotification>(4, QStringLiteral("Message"),
                                                              QString(), QString());
             *t = toast->findChild<QWidget *>(QStringLiteral("ToastNotificationHeaderWidget"));
             // Handing the object over as a QWidget pointer does not move the object itself, so
             // the target found inside it stays valid.
             return std::unique_ptr<QWidget>(std::move(toast));
         },
         leftEdgeMiddle, QColor(0xE0, 0xE0, 0xE0)},
        {"notification box header has its grey border",
         [](QWidget **t) {
             auto box = std::make_unique<MessageDrawerBox>();
             *t = box->findChild<QWidget *>(QStringLiteral("MessageDrawerBoxHeaderWidget"));
             return std::unique_ptr<QWidget>(std::move(box));
         },
         leftEdgeMiddle, QColor(0xE0, 0xE0, 0xE0)},
        {"unit box border",
         [](QWidget **t) {
             auto *box = new UnitDoubleSpinBox;
             *t = box;
             return hostWith(box, QSize(160, 32));
         },
         leftEdgeMiddle, QColor(0xEA, 0xEB, 0xEE)},
        {"disabled unit box background",
         [](QWidget **t) {
             auto *box = new UnitDoubleSpinBox;
             box->setEnabled(false);
             *t = box;
             return hostWith(box, QSize(160, 32));
         },
         insideLeftMiddle, QColor(0xF4, 0xF5, 0xF6)},
        {"disabled combo box background",
         [](QWidget **t) {
             auto *combo = new QComboBox;
             combo->addItem(QStringLiteral("Basic"));
             combo->setEnabled(false);
             *t = combo;
             return hostWith(combo, QSize(160, 32));
         },
         insideLeftMiddle, QColor(0xF4, 0xF5, 0xF6)},
        {"menu tool button is white", [](QWidget **t) { return menuButton(t, false); },
         insideLeftMiddle, QColor(0xFF, 0xFF, 0xFF)},
        {"checked menu tool button is light blue", [](QWidget **t) { return menuButton(t, true); },
         insideLeftMiddle, QColor(0xE8, 0xF1, 0xFF)},
        {"card border", card, leftEdgeMiddle, QColor(0xE5, 0xE7, 0xEB)},
        {"card background", card, [](const QWidget *w) { return QPoint(20, w->height() / 2); },
         QColor(0xFF, 0xFF, 0xFF)},
        {"pressed bordered button of the parameter page", pressedBorderedButton, insideLeftMiddle,
         QColor(0xE8, 0xF1, 0xFF)},
    };
    return cases;
}

// For each case the order is fixed: build the window, check the target, show, then map and grab.
// Before showing, the layout has not placed the target and its rectangle would mean nothing.
TEST(WhiteStyleSheet, ColoursReachTheWidgetsTheyName)
{
    styletest::AppStyleSheet applied(styletest::loadWhiteStyle());

    for (const ColourCase &c : colourCases()) {
        SCOPED_TRACE(c.name);
        QWidget *target = nullptr;
        std::unique_ptr<QWidget> window = c.build(&target);
        ASSERT_NE(target, nullptr);
        showPolished(window.get());

        // The grabbed area starts at the target's top-left corner, so a point in the target's
        // coordinates can be used on the image without an offset.
        const QRect area(target->mapTo(window.get(), QPoint(0, 0)), target->size());
        const QImage image = window->grab(area).toImage();
        const QPoint p = c.where(target);
        // Stops a case whose widget turned out smaller than its sample point, which would
        // otherwise read a pixel outside the image.
        ASSERT_TRUE(image.rect().contains(p));
        EXPECT_TRUE(styletest::sameColour(image.pixelColor(p), c.expected));
    }
}

// ------------------------------------------------------------------------ translations

struct ButtonText
{
    // Kept as int so that the codes can be combined with bitwise or and passed to MyMessageBox as
    // a button set.
    int code;
    // The text expected while no translator is installed. All three texts are UTF-8 literals and
    // are converted with QString::fromUtf8() before comparison.
    const char *english;
    const char *simplified;
    const char *traditional;
};

// standardButtonTexts() and expectedTexts() both walk this table from start to end, so their lists
// line up entry by entry. A new button needs one row here and nothing else.
const std::vector<ButtonText> &buttonTextCases()
{
    static const std::vector<ButtonText> texts = {
        {QMessageBox::Ok, "Ok", "确认", "確認"},
        {QMessageBox::Save, "Save", "保存", "保存"},
        {QMessageBox::SaveAll, "SaveAll", "全部保存", "全部儲存"},
        {QMessageBox::Open, "Open", "打开", "打開"},
        {QMessageBox::Yes, "Yes", "是", "是"},
        {QMessageBox::YesToAll, "YesToAll", "全部是", "全部是"},
        {QMessageBox::No, "No", "否", "否"},
        {QMessageBox::NoToAll, "NoToAll", "全部否", "全部否"},
        {QMessageBox::Abort, "Abort", "中止", "中止"},
        {QMessageBox::Retry, "Retry", "重试", "重試"},
        {QMessageBox::Ignore, "Ignore", "忽略", "忽略"},
        {QMessageBox::Close, "Close", "关闭", "關閉"},
        {QMessageBox::Cancel, "Cancel", "取消", "取消"},
        {QMessageBox::Discard, "Discard", "丢弃", "丟棄"},
        {QMessageBox::Help, "Help", "帮助", "幫助"},
        {QMessageBox::Apply, "Apply", "应用", "應用"},
        {QMessageBox::Reset, "Reset", "复位", "復位"},
        {QMessageBox::RestoreDefaults, "RestoreDefaults", "恢复默认设置", "恢復默認設置"},
    };
    return texts;
}

enum class Language
{
    // No translator installed, so widgets show their source texts.
    None,
    SimplifiedChinese,
    TraditionalChinese
};

const char *expectedText(const ButtonText &text, Language language)
{
    // There is no default label, so a compiler that checks enum switches can point here when a
    // language is added. None leaves the switch and gets the English text.
    switch (language) {
    case Language::SimplifiedChinese:
        return text.simplified;
    case Language::TraditionalChinese:
        return text.traditional;
    case Language::None:
        break;
    }
    return text.english;
}

QString tablePath(Language language)
{
    switch (language) {
    case Language::SimplifiedChinese:
        return QStringLiteral(":/translations/FenrikStudio_zh_CN.qm");
    case Language::TraditionalChinese:
        return QStringLiteral(":/translations/FenrikStudio_zh_TW.qm");
    case Language::None:
        break;
    }
    // An empty path for None. switchTo() returns before it would load this, so it appears only in
    // failure messages.
    return QString();
}

// Switches the program's language the way start-up does: one translator for its own texts.
class LanguageSwitch
{
public:
    // Runs before the first load, because the tables are read from resource paths.
    LanguageSwitch() { registerWidgetResources(); }
    // The application holds a pointer to the translator, so it is removed before the member is
    // destroyed. Removing one that is not installed does no harm, which covers a last switch to
    // None.
    ~LanguageSwitch() { QCoreApplication::removeTranslator(&m_translator); }
    // A copy would have a second translator whose destructor knows nothing about the installed
    // one, so copying is ruled out.
    LanguageSwitch(const LanguageSwitch &) = delete;
    LanguageSwitch &operator=(const LanguageSwitch &) = delete;

    // Removes the old table first, so None needs no further work and a failed load leaves the
    // program with its source texts. A table that loads but holds no entries also counts as
    // failure. Callers create their widgets after the switch, so the texts are looked up in the
    // new language.
    bool switchTo(Language language)
    {
        QCoreApplication::removeTranslator(&m_translator);
        if (language == Language::None)
            return true;
        return m_translator.load(tablePath(language)) && !m_translator.isEmpty() &&
               QCoreApplication::installTranslator(&m_translator);
    }

private:
    // One object is reloaded for each language. It has to stay alive while installed, since Qt
    // does not take ownership of it.
    QTranslator m_translator;
};

// Puts every button of the table into a single box, then reads them back by code. A missing button
// yields a marker instead of being skipped, so later entries keep their position and the failure
// shows which one is absent.
QStringList standardButtonTexts()
{
    int all = 0;
    for (const ButtonText &text : buttonTextCases())
        all |= text.code;
    MyMessageBox box;
    box.setStandardButtons(all);
    QStringList texts;
    for (const ButtonText &text : buttonTextCases()) {
        QAbstractButton *button = box.button(text.code);
        texts << (button ? button->text() : QStringLiteral("<no button>"));
    }
    return texts;
}

QStringList expectedTexts(Language language)
{
    QStringList texts;
    for (const ButtonText &text : buttonTextCases())
        texts << QString::fromUtf8(expectedText(text, language));
    return texts;
}

TEST(MyMessageBoxTranslation, StandardButtonsFollowTheChosenLanguage)
{
    LanguageSwitch languages;
    // Back to none last: a translator left behind would keep the Chinese texts.
    const Language order[] = {Language::SimplifiedChinese, Language::TraditionalChinese,
                              Language::None, Language::TraditionalChinese, Language::None};
    // standardButtonTexts() builds a new box on every pass, so no text carries over from the
    // previous language.
    for (Language language : order) {
        SCOPED_TRACE(static_cast<int>(language));
        ASSERT_TRUE(languages.switchTo(language)) << tablePath(language).toStdString();
        EXPECT_EQ(standardButtonTexts(), expectedTexts(language));
    }
}

TEST(MyMessageBoxTranslation, NotificationTitlesFollowTheChosenLanguage)
{
    LanguageSwitch languages;
    const struct
    {
        Language language;
        const char *title;
    } cases[] = {
        {Language::SimplifiedChinese, "通知"},
        {Language::TraditionalChinese, "通知"},
        {Language::None, "Notification"},
    };
    // Both Chinese tables expect the same title, so these cases tell a translated title from an
    // untranslated one, not one table from the other. The widgets are created inside the loop,
    // after the switch.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.title);
        ASSERT_TRUE(languages.switchTo(c.language));
        ToastNotification toast(4, QStringLiteral("Message"), QString(), QString());
        auto *title = toast.findChild<QLabel *>(QStringLiteral("ToastNotificationTitleLabel"));
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->text(), QString::fromUtf8(c.title));
        MessageDrawerBox box;
        EXPECT_EQ(box.windowTitle(), QString::fromUtf8(c.title));
    }
}

// Each text as the widget shows it: catches texts the translation tools cannot see (a context
// held in a variable) and texts looked up under another context than the table files them in.
struct ShownText
{
    const char *name;
    // Called again for each language and expected to build a new widget each time, so the text
    // reflects the translator installed at that moment.
    std::function<QString()> shown;
    const char *english;
    const char *simplified;
    const char *traditional;
};

// Accepts temporaries: in childText(HoverButton(), "lblText") the button lives until the call has
// returned its text by value. The template keyword is required because findChild is a member
// template of a dependent type. A missing label gives a marker naming it instead of a null
// dereference.
template <typename Widget> QString childText(const Widget &parent, const char *objectName)
{
    const auto *label = parent.template findChild<QLabel *>(QLatin1String(objectName));
    return label ? label->text() : QStringLiteral("<no label %1>").arg(objectName);
}

QString menuButtonText(const char *objectName, bool toolTip)
{
    MenuListWidget menu;
    const auto *button = menu.findChild<QToolButton *>(QLatin1String(objectName));
    if (!button)
        return QStringLiteral("<no button>");
    return toolTip ? button->toolTip() : button->text();
}

QString floatingToggleText()
{
    MessageDrawer drawer;
    const QString lines = QStringLiteral("Line one of the notice\nLine two\nLine three\nLine four");
    // Taken after the drawer exists, so that the drawer is excluded and the comparison below finds
    // only windows that appeared with the message.
    const QWidgetList before = QApplication::topLevelWidgets();
    drawer.addMessage(lines, QPixmap(), true);
    QString text = QStringLiteral("<no toggle button>");
    // A floating entry is a window of its own, owned by nobody until it is closed.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        // Skips windows that were already there and new ones without a text editor, which are not
        // message entries.
        if (before.contains(window) || !window->findChild<QTextEdit *>())
            continue;
        for (const QPushButton *button : window->findChildren<QPushButton *>()) {
            // The toggle is recognised by its width of 100 pixels, as nothing else here identifies
            // it. If that width changes, the function returns the marker and the translation test
            // fails.
            if (button->width() == 100)
                text = button->text();
        }
        // Keeps the entry from surviving into the next language's call. topLevelWidgets() returned
        // its list by value, so deleting a window does not disturb the loop.
        delete window;
    }
    return text;
}

QString emptyStringSettingText()
{
    SettingDescription d;
    d.type = SettingDescription::String;
    d.key = QStringLiteral("translation.test.empty_string");
    d.title = QStringLiteral("Label");
    // A null default together with a key used for this case leaves the row without a value, so
    // loadValue() makes the button show its prompt.
    d.defaultValue = QString();
    SettingStringItem row(d);
    row.loadValue();
    const auto *button = row.findChild<QPushButton *>();
    return button ? button->text() : QStringLiteral("<no button>");
}

QString nullStateText()
{
    InterfaceElement e;
    e.id = QStringLiteral("st_spindle");
    e.valueKey = QStringLiteral("spindle");
    JsonUiStateBox2 box(e);
    // The empty map has no entry for the value key "spindle", which brings up the text for a
    // missing value.
    box.updateFromStatus(JsonStatusMap());
    QString text = QStringLiteral("<no text>");
    for (const QLabel *label : box.findChildren<QLabel *>()) {
        // Passes over empty labels and those whose object name starts with "label_". If several
        // labels remain, the last one found decides the result.
        if (!label->text().isEmpty() && !label->objectName().startsWith(QLatin1String("label_")))
            text = label->text();
    }
    return text;
}

// Only the table is kept between calls. The texts themselves are produced by running the
// functions, so nothing here is tied to the language active when the table was first built.
const std::vector<ShownText> &shownTexts()
{
    static const std::vector<ShownText> texts = {
        {"hover button caption", [] { return childText(HoverButton(), "lblText"); }, "Import image",
         "导入图像", "導入圖像"},
        {"title bar", [] { return MenuTitleWdg().title(); }, "Title", "标题", "標題"},
        {"menu title bar", [] { return childText(BaseMenuWdg(), "label_title"); }, "Title", "标题",
         "標題"},
        {"icon button caption", [] { return MenuIconButton().labelText(); }, "text", "文本",
         "文本"},
        {"design menu caption", [] { return menuButtonText("MenuBtn_Object", false); }, "Object",
         "对象", "物件"},
        {"design menu tool tip", [] { return menuButtonText("MenuBtn_Move", true); }, "Move(M)",
         "移动(M)", "移動(M)"},
        {"file drop area title", [] { return CustomFileDragWidget().windowTitle(); }, "Select File",
         "选择文件", "選擇文件"},
        {"file drop area image filter", [] { return CustomFileDragWidget::dialogFilter(1); },
         "Image, Vector(*.jpg *.jpeg *.bmp *.png *.dxf *.svg)",
         "图片|矢量(*.jpg *.jpeg *.bmp *.png *.dxf *.svg)",
         "圖片|矢量(*.jpg *.jpeg *.bmp *.png *.dxf *.svg)"},
        {"message list preview toggle", floatingToggleText, "Show All", "显示全部", "顯示全部"},
        {"empty text setting", emptyStringSettingText, "Click to input...", "点击输入...",
         "點擊輸入..."},
        {"state without value", nullStateText, "Null", "无", "無"},
    };
    return texts;
}

TEST(WidgetKitTranslation, ShownTextsFollowTheChosenLanguage)
{
    LanguageSwitch languages;
    for (Language language :
         {Language::SimplifiedChinese, Language::TraditionalChinese, Language::None}) {
        ASSERT_TRUE(languages.switchTo(language));
        // All entries are checked under one language before switching to the next. EXPECT is used
        // for the text, so one wrong translation does not hide the others.
        for (const ShownText &text : shownTexts()) {
            SCOPED_TRACE(text.name);
            const char *expected = language == Language::SimplifiedChinese    ? text.simplified
                                   : language == Language::TraditionalChinese ? text.traditional
                                                                              : text.english;
            EXPECT_EQ(text.shown(), QString::fromUtf8(expected));
        }
    }
}

// ------------------------------------------------------------------------ translation sources

struct TsMessage
{
    QString context;
    QString source;
    QStringList translations; // one, or one per plural form
    bool unfinished = false;
    // For such a message the texts come from its numerusform children, one list entry for each
    // form.
    bool numerus = false;
};

// Reads the file as a stream and remembers the latest context name, which is copied into each
// message that follows. If the file cannot be opened, the list is empty and the error is set.
// After malformed XML, the messages read so far come back along with the error. On success the
// error string is left untouched, so callers must pass an empty one.
std::vector<TsMessage> readTsFile(const QString &path, QString *error)
{
    std::vector<TsMessage> messages;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot open ") + path;
        return messages;
    }
    QXmlStreamReader xml(&file);
    QString context;
    TsMessage current;
    bool inMessage = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const auto name = xml.name();
            // Only a name outside a message sets the context, so an element of that name within a
            // message cannot change it.
            if (name == QLatin1String("name") && !inMessage) {
                context = xml.readElementText();
            } else if (name == QLatin1String("message")) {
                // Starts from a fresh record, so a message lacking a source or translation does
                // not inherit the previous one's.
                current = TsMessage{context, QString(), QStringList(), false, false};
                current.numerus =
                    xml.attributes().value(QLatin1String("numerus")) == QLatin1String("yes");
                inMessage = true;
            } else if (name == QLatin1String("source") && inMessage) {
                current.source = xml.readElementText();
            } else if (name == QLatin1String("translation") && inMessage) {
                // The attribute must be read before readElementText(), which moves the reader on
                // to the end tag, where the attributes are gone.
                current.unfinished =
                    xml.attributes().value(QLatin1String("type")) == QLatin1String("unfinished");
                // A plural translation contains child elements, and readElementText() raises an
                // error on those by default. It is left unread here so that the main loop reaches
                // each numerusform itself.
                if (!current.numerus)
                    current.translations << xml.readElementText();
            } else if (name == QLatin1String("numerusform") && inMessage) {
                current.translations << xml.readElementText();
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("message")) {
            // The record is stored at the closing tag, when its source and all its forms have been
            // collected.
            messages.push_back(current);
            inMessage = false;
        }
    }
    // A parse error also makes atEnd() true, so the loop ends and the cause is picked up here.
    if (xml.hasError())
        *error = xml.errorString();
    return messages;
}

QStringList placeholders(const QString &text)
{
    // Matches %n, numbered markers such as %1 or %12, and their localised form such as %L1. A
    // plain percent sign, as in "100%", is ignored.
    static const QRegularExpression marker(QStringLiteral("%(?:n|L?\\d+)"));
    QStringList found;
    for (auto it = marker.globalMatch(text); it.hasNext();)
        found << it.next().captured(0);
    // Sorting lets a translation reorder its markers: "%1 of %2" and "%2: %1" both give %1, %2.
    // Repeats are kept, so using %1 twice does not match using it once.
    found.sort();
    return found;
}

TEST(TranslationTables, TranslateEveryTextAndKeepItsPlaceholders)
{
    // Climbs two levels from the test data folder. If that were /a/tests/data, cleanPath() would
    // turn the joined path into /a/translations.
    const QString folder = QDir::cleanPath(fenrik::test::testDataPath(QString()) +
                                           QStringLiteral("/../../translations"));
    for (const char *language : {"zh_CN", "zh_TW"}) {
        const QString path = folder + QStringLiteral("/FenrikStudio_%1.ts").arg(language);
        SCOPED_TRACE(path.toStdString());
        QString error;
        const std::vector<TsMessage> messages = readTsFile(path, &error);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        // An empty table would skip every check below, so it is treated as a failure.
        ASSERT_FALSE(messages.empty());
        for (const TsMessage &m : messages) {
            SCOPED_TRACE((m.context + QStringLiteral(" / ") + m.source).toStdString());
            EXPECT_FALSE(m.unfinished) << "run scripts/update-translations and translate it";
            // Covers a message with no translation element, or a plural one without forms, for
            // which the inner loop would check nothing.
            ASSERT_FALSE(m.translations.isEmpty());
            // Each plural form is compared with the source separately, so for "%n file(s)" every
            // form has to keep its %n.
            for (const QString &translation : m.translations) {
                EXPECT_FALSE(translation.trimmed().isEmpty());
                // A dropped %1 loses the file name or count the message was built for.
                EXPECT_EQ(placeholders(translation), placeholders(m.source))
                    << translation.toStdString();
            }
        }
    }
}

} // namespace
