// A G-code file opened from outside the program, through the main window, on the X screen: the
// window turns to its control page, which reads the program with its progress and draws it.
// The window is grabbed in English and Chinese into the screens folder.

#include "WindowTestSupport.h"

#include <control/ControlWidget.h>
#include <control/GCodeGLWidget.h>
#include <gcode/reader/GcodeViewer.h>
#include <i18n/Translator.h>

#include <support/PreviewColours.h>

#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QStackedWidget>

namespace fenrik::test {

class MainWindowGcode : public ShownWindowTest
{
};

// A program as the export writes one: a pocket outline, a row of holes as full circles, and
// rapids between them.
QByteArray platePocket()
{
    QByteArray text =
        ";@FNK|BEGIN\n;@FNK|STOCK|id=cuboid|length=160|width=100|height=12|diameter=0\n"
        ";@FNK|TOOL|number=2|type=Ball Nose|diameter=6|flutelength=15\n;@FNK|END\n"
        "G21 G90 G17\nT2 M6\nM3 S12000\nG0 Z5\nG0 X10 Y10\nG1 Z-2 F250\n";
    for (int ring = 0; ring < 4; ++ring) {
        const int a = 10 + 8 * ring;
        text += QStringLiteral("G1 X%1 Y%2 F1000\nG1 X%3\nG1 Y%4\nG1 X%1\nG1 Y%2\n")
                    .arg(a)
                    .arg(a / 2 + 5)
                    .arg(160 - a)
                    .arg(100 - a / 2 - 5)
                    .toLatin1();
    }
    text += "G0 Z5\n";
    for (int hole = 0; hole < 5; ++hole)
        text += QStringLiteral("G0 X%1 Y50\nG1 Z-4 F250\nG3 X%1 Y50 I6 J0 F800\nG0 Z5\n")
                    .arg(44 + 18 * hole)
                    .toLatin1();
    return text + "M5\nM30\n";
}

TEST_F(MainWindowGcode, AProgramOpenedFromOutsideIsDrawnOnTheControlPage)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("pocket.nc"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(platePocket());
    }
    auto *control = window->findChild<ControlWidget *>();
    ASSERT_NE(control, nullptr);
    GCodeGLWidget *view = control->gcodeView();
    Translator translator(QCoreApplication::applicationDirPath());
    for (const int language : {0, 1}) {
        SCOPED_TRACE(language);
        translator.setLanguage(language);
        bool loaded = false;
        const QMetaObject::Connection c =
            QObject::connect(view, &GCodeGLWidget::loadFinished,
                             [&](bool ok, bool, const QString &) { loaded = ok; });
        ModalDriver driver;
        window->sltOpenProject(path);
        // The program is read once, by the monitor panel, and then handed to the view.
        ASSERT_TRUE(waitUntil([&] { return loaded && !view->isLoading(); }, 60000));
        QObject::disconnect(c);
        EXPECT_TRUE(loaded);
        EXPECT_TRUE(driver.seen.isEmpty()) << driver.seen.join('\n').toStdString();
        EXPECT_TRUE(control->isVisible());
        ASSERT_NE(view->viewer(), nullptr);
        EXPECT_EQ(view->viewer()->toolNumbers(), std::vector<std::int32_t>{2});
        // Cut lines (green) and rapids (red) fill the view.
        const QImage frame = view->grabFramebuffer();
        int green = 0;
        int red = 0;
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width(); ++x) {
                const QColor p = frame.pixelColor(x, y);
                green += isGreen(p);
                red += isRed(p);
            }
        EXPECT_GT(green, 500);
        EXPECT_GT(red, 50);
        saveScreenshot(window->grab(), language == 0
                                           ? QStringLiteral("gcode_window_program")
                                           : QStringLiteral("gcode_window_program_zh_CN"));
        const QString status = control->findChild<QLabel *>(QStringLiteral("gcodeStatus"))->text();
        EXPECT_TRUE(status.startsWith(QStringLiteral("pocket.nc"))) << status.toStdString();
    }
    translator.setLanguage(0);
}

} // namespace fenrik::test
