// The 3D CNC scheme's contour step with one 3D contour item beside the work area of the main
// window on the X screen, in English and Simplified Chinese: no label may be clipped, and in
// Chinese none may be left English. The pictures go to the build tree's screens folder.
#include "SchemeTestSupport.h"

#include "../app/window/WindowTestSupport.h"

#include <project/PathType.h>
#include <scheme/Contour3DSchemeItemWgt.h>
#include <scheme/SchemeStepWidget.h>

#include <QGuiApplication>
#include <QLabel>
#include <QRegularExpression>
#include <QTranslator>

namespace fenrik::test {

class Contour3DScreens : public WindowTest, public ::testing::WithParamInterface<QString>
{
protected:
    void SetUp() override
    {
        // The skip comes before the base SetUp(), so no window exists yet. TearDown() still runs
        // after a skip, which is why it tests window for null.
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "no X display";
        if (GetParam() == QLatin1String("zh_CN")) {
            // Has to be installed before the base SetUp() builds the window, because widgets fetch
            // their texts while they are constructed.
            ASSERT_TRUE(translator.load(QStringLiteral(":/translations/FenrikStudio_zh_CN.qm")));
            QCoreApplication::installTranslator(&translator);
        }
        WindowTest::SetUp();
        window->resize(1280, 1000);
        window->show();
    }
    void TearDown() override
    {
        if (window) {
            // With the modified flag cleared, closing the project has no unsaved changes to ask
            // about.
            ProjectManager::instance()->setProjectModified(false);
            window->confirmCloseProject();
        }
        QCoreApplication::removeTranslator(&translator);
        WindowTest::TearDown();
    }
    QTranslator translator;
};

TEST_P(Contour3DScreens, ContourStepOfThe3DCncScheme)
{
    CutterPathDesignArea *area = startProject(Mode3DModel);
    ASSERT_TRUE(area);
    SchemeStepConfig config;
    config.schemeType = Scheme3DCNC;
    config.pathType = PathType::kContour3D;
    // The step is a plain child of the window, outside its layouts, so it is placed by hand and
    // raised above its siblings.
    auto *step = new SchemeStepWidget(config, window);
    step->setAutoFillBackground(true);
    step->setGeometry(0, 80, 388, window->height() - 80);
    step->show();
    step->raise();
    auto *item = qobject_cast<Contour3DSchemeItemWgt *>(step->createItem());
    ASSERT_TRUE(item);
    // Label widths count only after the layout has run, and the first pass can post further layout
    // events, which the second one handles.
    QApplication::processEvents();
    QApplication::processEvents();
    for (QLabel *label : step->findChildren<QLabel *>()) {
        // Labels that wrap are left out, as they may be narrower than their size hint without
        // losing text.
        if (!label->isVisibleTo(step) || label->text().trimmed().isEmpty() || label->wordWrap())
            continue;
        EXPECT_LE(label->sizeHint().width(), label->width() + 1)
            << "clipped: " << label->text().toStdString();
        if (GetParam() == QLatin1String("zh_CN")) {
            // Three Latin letters in a row count as English, so short marks such as "3D" or "mm"
            // pass.
            EXPECT_FALSE(label->text().contains(QRegularExpression(QStringLiteral("[A-Za-z]{3,}"))))
                << "left English: " << label->text().toStdString();
        }
    }
    saveScreenshot(window->grab(), QStringLiteral("contour3d-step-%1").arg(GetParam()));
    delete step;
}

// The generated test names may hold only letters, digits and underscores, which "en" and "zh_CN"
// satisfy.
INSTANTIATE_TEST_SUITE_P(Languages, Contour3DScreens,
                         ::testing::Values(QString("en"), QString("zh_CN")),
                         [](const auto &language) { return language.param.toStdString(); });

} // namespace fenrik::test
