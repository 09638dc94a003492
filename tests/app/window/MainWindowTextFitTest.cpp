// Every text of the window fits where it is shown, in each language and at each scale, and the
// window fits the screen. Users found clipped group buttons in the tool library ("mpor",
// "xpor", "制分"), a box for a full-width colon in English and, at 150 %, a window taller than
// the screen. Pictures of each page are saved beside the test program.

#include "WindowTestSupport.h"

#include <i18n/InterfaceFont.h>
#include <i18n/Translator.h>
#include <libraryui/CutterLibWgt.h>
#include <libraryui/MaterialLibDialog.h>
#include <operations/ModeSelectorWidget.h>
#include <project/ProjectManager.h>
#include <widgets/WidgetResources.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextDocument>
#include <QToolButton>

#include <memory>
#include <ostream>

namespace fenrik::test {
namespace {

// The program's interface font size before scaling, in pixels.
constexpr int kFontPixels = 12;

struct Case
{
    int language;
    const char *languageName;
    int scalePercent;
};

void PrintTo(const Case &c, std::ostream *out)
{
    *out << c.languageName << " at " << c.scalePercent << " %";
}

std::string caseName(const ::testing::TestParamInfo<Case> &info)
{
    return std::string(info.param.languageName) + "_" + std::to_string(info.param.scalePercent);
}

// A button's or label's text as drawn: mnemonics out, the doubled ampersand kept as one.
QString shownText(QString text)
{
    text.replace(QLatin1String("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

int widestLine(const QFontMetrics &metrics, const QString &text)
{
    int widest = 0;
    for (const QString &line : text.split(QLatin1Char('\n')))
        widest = qMax(widest, metrics.horizontalAdvance(line));
    return widest;
}

QString describe(const QWidget *widget, const QString &text, int need, int have)
{
    return QStringLiteral("%1 %2 \"%3\": needs %4, has %5")
        .arg(QLatin1String(widget->metaObject()->className()), widget->objectName(), text)
        .arg(need)
        .arg(have);
}

// Why `button` cuts its text, or nothing when it fits.
QString buttonClip(const QAbstractButton *button)
{
    const QString text = shownText(button->text());
    if (text.isEmpty())
        return QString();
    const QFontMetrics metrics = button->fontMetrics();
    const int textWidth = widestLine(metrics, text);
    if (const auto *tool = qobject_cast<const QToolButton *>(button)) {
        // An icon-only button shows its text only when it has no icon to show.
        if (tool->toolButtonStyle() == Qt::ToolButtonIconOnly && !tool->icon().isNull())
            return QString();
        const QSize need = tool->sizeHint();
        if (need.width() > tool->width() || need.height() > tool->height())
            return describe(tool, text, need.width(), tool->width());
        return QString();
    }
    int need = textWidth;
    int have = button->width();
    if (qobject_cast<const QCheckBox *>(button) || qobject_cast<const QRadioButton *>(button)) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        const QStyle::SubElement contents = qobject_cast<const QCheckBox *>(button)
                                                ? QStyle::SE_CheckBoxContents
                                                : QStyle::SE_RadioButtonContents;
        have = button->style()->subElementRect(contents, &option, button).width();
    } else if (!button->icon().isNull()) {
        // The styles set the icon four pixels before the text.
        need += button->iconSize().width() + 4;
    }
    // A push button's label may run into its padding, not past its edge.
    if (need > have || metrics.height() > button->height())
        return describe(button, text, need, have);
    return QString();
}

// Why `label` cuts its text, or nothing when it fits. A label that shortens its text shows
// the whole of it in its tooltip.
QString labelClip(const QLabel *label)
{
    QString text = label->text();
    if (text.isEmpty() || !label->pixmap(Qt::ReturnByValue).isNull())
        return QString();
    if (Qt::mightBeRichText(text) || label->textFormat() == Qt::RichText) {
        QTextDocument document;
        document.setHtml(text);
        text = document.toPlainText();
    }
    text = shownText(text).trimmed();
    if (text.isEmpty())
        return QString();
    if (text.endsWith(QChar(0x2026)) && !label->toolTip().isEmpty())
        return QString();
    const QFontMetrics metrics = label->fontMetrics();
    const int margin = 2 * label->margin() + qMax(label->indent(), 0);
    const QRect rect = label->contentsRect();
    const int width = rect.width() - margin;
    if (label->wordWrap()) {
        const int need = label->heightForWidth(label->width());
        if (need > label->height())
            return describe(label, text, need, label->height()) + QStringLiteral(" (height)");
        return QString();
    }
    const int need = widestLine(metrics, text);
    if (need > width)
        return describe(label, text, need, width);
    const int lines = text.count(QLatin1Char('\n')) + 1;
    const int height = lines * metrics.height();
    if (height > rect.height())
        return describe(label, text, height, rect.height()) + QStringLiteral(" (height)");
    return QString();
}

// The shown buttons and labels under `root` whose text does not fit.
QStringList clippedTexts(const QWidget *root)
{
    QStringList clipped;
    for (const QWidget *widget : root->findChildren<QWidget *>()) {
        if (!widget->isVisible() || widget->width() <= 0 || widget->height() <= 0)
            continue;
        QString why;
        if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
            why = buttonClip(button);
        else if (const auto *label = qobject_cast<const QLabel *>(widget))
            why = labelClip(label);
        if (!why.isEmpty())
            clipped << why;
    }
    return clipped;
}

// Why `window` does not fit the screen, or nothing when it does. Its least size with its frame
// must fit a full HD screen with a task bar at `scalePercent`, where 150 % leaves 1280x693;
// and where it can fit the test's own screen, it must be no larger than that screen's free area.
QString screenClip(const QWidget *window, int scalePercent)
{
    const QRect available = window->screen()->availableGeometry();
    const QSize fullHd = QSize(1920, 1040) * 100 / scalePercent;
    const QSize frame = window->frameGeometry().size() - window->geometry().size();
    const QSize least = window->minimumSizeHint().expandedTo(window->minimumSize()) + frame;
    QStringList why;
    if (least.width() > fullHd.width() || least.height() > fullHd.height())
        why << QStringLiteral("its least size %1x%2 exceeds %3x%4")
                   .arg(least.width())
                   .arg(least.height())
                   .arg(fullHd.width())
                   .arg(fullHd.height());
    // Judged by the window's own area: where the test's screen puts its frame is not the
    // desktop's business.
    const bool canFit = least.width() <= available.width() && least.height() <= available.height();
    const QSize size = window->size();
    if (canFit && (size.width() > available.width() || size.height() > available.height()))
        why << QStringLiteral("it is %1x%2 on the free %3x%4")
                   .arg(size.width())
                   .arg(size.height())
                   .arg(available.width())
                   .arg(available.height());
    if (why.isEmpty())
        return QString();
    return window->objectName() + QStringLiteral(" does not fit the screen: ") +
           why.join(QStringLiteral(", "));
}

class MainWindowTextFitTest : public WindowTest, public ::testing::WithParamInterface<Case>
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // The fixture's window was built in English at the normal size; each case builds its
        // own.
        delete window.data();
        flushDeletes();
        setConfigValue("Language", GetParam().language);
        translator = std::make_unique<Translator>(files.path());
        translator->loadLanguage();
        QFont font = savedFont;
        font.setPixelSize(kFontPixels * GetParam().scalePercent / 100);
        QApplication::setFont(font);
        applyInterfaceFont(GetParam().language);
        registerWidgetResources();
        qApp->setStyleSheet(programStyleSheet());
        window = new MainWindow(*ProjectManager::instance(), translator.get());
    }

    void TearDown() override
    {
        delete window.data();
        flushDeletes();
        QApplication::setFont(savedFont);
        qApp->setStyleSheet(QString());
        translator.reset();
        WindowTest::TearDown();
    }

    // Shows `widget`, lets its layouts settle, saves its picture as `name` and returns what is
    // clipped in it.
    QStringList check(QWidget *widget, const QString &name)
    {
        widget->show();
        QApplication::processEvents();
        const Case &c = GetParam();
        widget->grab().save(QCoreApplication::applicationDirPath() +
                            QStringLiteral("/text_fit_%1_%2_%3.png")
                                .arg(name, QLatin1String(c.languageName))
                                .arg(c.scalePercent));
        QStringList clipped = clippedTexts(widget);
        const QString screen = screenClip(widget, c.scalePercent);
        if (!screen.isEmpty())
            clipped << screen;
        return clipped;
    }

    const QFont savedFont = QApplication::font();
    std::unique_ptr<Translator> translator;
};

TEST_P(MainWindowTextFitTest, EveryPageShowsItsTextsWhole)
{
    auto *stack = child<QStackedWidget>("stackedWidget");
    ASSERT_TRUE(stack);
    for (int page = 0; page < stack->count(); ++page) {
        stack->setCurrentIndex(page);
        const QString name = stack->widget(page)->objectName();
        SCOPED_TRACE(name.toStdString());
        const QStringList clipped = check(window, name);
        EXPECT_TRUE(clipped.isEmpty()) << clipped.join(QLatin1Char('\n')).toStdString();
    }
}

// A new project: the mode chooser, then the work area with its panels for a model.
TEST_P(MainWindowTextFitTest, NewProjectShowsItsTextsWhole)
{
    ModalDriver driver;
    window->on_actionNew_triggered();
    auto *chooser = window->findChild<ModeSelectorWidget *>();
    ASSERT_TRUE(chooser);
    QStringList clipped = check(chooser->window(), QStringLiteral("mode_chooser"));
    EXPECT_TRUE(clipped.isEmpty()) << clipped.join(QLatin1Char('\n')).toStdString();

    emit chooser->sigModeSelector(Mode3DModel);
    ASSERT_TRUE(ProjectManager::instance()->isProjectOpen());
    clipped = check(window, QStringLiteral("design_3d"));
    EXPECT_TRUE(clipped.isEmpty()) << clipped.join(QLatin1Char('\n')).toStdString();
}

TEST_P(MainWindowTextFitTest, LibrariesShowTheirTextsWhole)
{
    CutterLibWgt tools(window);
    tools.setWindowFlags(Qt::Window);
    QStringList clipped = check(&tools, QStringLiteral("tool_library"));
    EXPECT_TRUE(clipped.isEmpty()) << clipped.join(QLatin1Char('\n')).toStdString();
    // A full-width colon has no glyph in most Latin faces: it showed as a box in English.
    if (GetParam().language == 0) {
        for (const QLabel *label : tools.findChildren<QLabel *>()) {
            EXPECT_FALSE(label->text().contains(QChar(0xff1a))) << label->text().toStdString();
        }
    }
    tools.hide();

    MaterialLibDialog materials(window);
    materials.setWindowFlags(Qt::Window);
    clipped = check(&materials, QStringLiteral("material_library"));
    EXPECT_TRUE(clipped.isEmpty()) << clipped.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(LanguagesAndScales, MainWindowTextFitTest,
                         ::testing::Values(Case{0, "en", 100}, Case{0, "en", 150},
                                           Case{0, "en", 200}, Case{1, "zh_CN", 100},
                                           Case{1, "zh_CN", 150}, Case{1, "zh_CN", 200},
                                           Case{2, "zh_TW", 100}, Case{2, "zh_TW", 150},
                                           Case{2, "zh_TW", 200}),
                         caseName);

} // namespace
} // namespace fenrik::test
