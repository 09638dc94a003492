// The work area page shown without a project asks the window for one, on the X screen: once
// per show, never from inside its own request, never while a project file is being opened.

#include "WindowTestSupport.h"

#include <i18n/Translator.h>
#include <project/ProjectManager.h>
#include <workarea/CutterPathDesignArea.h>
#include <workarea/DesignAreaController.h>

#include <QGuiApplication>
#include <QScopeGuard>
#include <QPushButton>
#include <QStackedWidget>

#include <optional>

namespace fenrik::test {
namespace {

class MainWindowNewProject : public ShownWindowTest
{
protected:
    void SetUp() override
    {
        ShownWindowTest::SetUp();
        if (IsSkipped())
            return;
        area = window->findChild<CutterPathDesignArea *>();
        ASSERT_NE(area, nullptr);
        // The scene is process-wide and the last window's view held its buffers; a project
        // started here makes a new one, an empty page draws the one there is.
        DesignAreaController::instance()->resetScene();
        QObject::connect(area.data(), &CutterPathDesignArea::sigNewProject, window.data(),
                         [this] { ++asked; });
    }

    void TearDown() override
    {
        if (window && ProjectManager::instance()->isProjectOpen()) {
            ProjectManager::instance()->setProjectModified(false);
            window->confirmCloseProject();
        }
        WindowTest::TearDown();
    }

    void click(const char *name) const
    {
        auto *button = child<QPushButton>(name);
        ASSERT_NE(button, nullptr) << name;
        button->click();
    }
    QString currentPage() const
    {
        return child<QStackedWidget>("stackedWidget")->currentWidget()->objectName();
    }
    ModeSelectorWidget *chooser() const { return window->findChild<ModeSelectorWidget *>(); }
    bool chooserShown() const { return chooser() && chooser()->isVisible(); }

    QPointer<CutterPathDesignArea> area;
    int asked = 0;
};

TEST_F(MainWindowNewProject, TheEmptyPageAsksOncePerShowUntilAProjectHasAKind)
{
    click("btnDesign");
    EXPECT_EQ(currentPage(), "widgetDesign");
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(chooserShown());
    EXPECT_FALSE(area->sidePanel()->isVisible());

    // A click on the page already shown shows nothing again.
    click("btnDesign");
    EXPECT_EQ(asked, 1);

    // Cancelled: the page stays, empty, and asks again the next time it is shown.
    click("btnMainCancel");
    EXPECT_FALSE(chooserShown());
    EXPECT_EQ(currentPage(), "widgetDesign");
    click("btnHome");
    click("btnDesign");
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(chooserShown());

    // A project of the chosen kind: the panel is back and later shows ask nothing.
    emit chooser()->sigModeSelector(Mode2DVector);
    EXPECT_NE(ProjectManager::instance()->projectData().emSchemeType, SchemeNone);
    EXPECT_TRUE(area->sidePanel()->isVisible());
    click("btnHome");
    click("btnDesign");
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(chooserShown());
}

// The empty page and the chooser it asked for, in English and Simplified Chinese, each in a
// window made in that language; the pictures go beside this program.
TEST_F(MainWindowNewProject, TheChooserOverTheEmptyPageSpeaksTheLanguage)
{
    Translator translator(QCoreApplication::applicationDirPath());
    const auto restore = qScopeGuard([&translator] { translator.setLanguage(0); });
    const struct
    {
        int language;
        const char *title;
        const char *picture;
    } languages[] = {{0, "Choose a Machining Mode", "workarea_empty_page_asks"},
                     {1, "\u9009\u62e9\u52a0\u5de5\u6a21\u5f0f", "workarea_empty_page_asks_zh_CN"}};
    for (const auto &shown : languages) {
        SCOPED_TRACE(shown.language);
        translator.setLanguage(shown.language);
        delete window.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        window = new MainWindow(*ProjectManager::instance(), nullptr);
        ProjectManager::instance()->setSceneStore(&scene);
        window->resize(1100, 760);
        window->show();
        DesignAreaController::instance()->resetScene();
        area = window->findChild<CutterPathDesignArea *>();
        ASSERT_NE(area, nullptr);
        click("btnDesign");
        ASSERT_TRUE(chooserShown());
        EXPECT_EQ(chooser()->windowTitle(), QString::fromUtf8(shown.title));
        QCoreApplication::processEvents();
        const QString folder = QCoreApplication::applicationDirPath() + QLatin1Char('/');
        window->grab().save(folder + QLatin1String(shown.picture) + QStringLiteral(".png"));
        chooser()->grab().save(folder + QLatin1String(shown.picture) +
                               QStringLiteral("_chooser.png"));
        click("btnMainCancel");
    }
}

TEST_F(MainWindowNewProject, NewFromTheStartPageOpensTheChooserWithoutAskingTwice)
{
    // New switches to the page itself: the page's request arrives inside it and is let be.
    ModalDriver driver;
    window->on_actionNew_triggered();
    EXPECT_EQ(currentPage(), "widgetDesign");
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(chooserShown());
    EXPECT_TRUE(driver.seen.isEmpty());
    // The kind chosen, the page shown again by the start of the project asks nothing more.
    emit chooser()->sigModeSelector(Mode3DModel);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(currentPage(), "widgetDesign");
    EXPECT_TRUE(area->sidePanel()->isVisible());
}

TEST_F(MainWindowNewProject, OpeningAProjectFromTheStartPageAsksForNoNewOne)
{
    // A saved project of a kind, then back on the start page with none open.
    window->on_actionNew_triggered();
    ASSERT_TRUE(chooserShown());
    emit chooser()->sigModeSelector(Mode2DVector);
    ProjectManager::instance()->setProjectModified(true);
    {
        ModalDriver driver({files.filePath(QStringLiteral("kept"))});
        window->on_actionSaveAs_triggered();
        ASSERT_EQ(driver.seen, QStringList({QStringLiteral("file dialog")}));
    }
    const QString path = files.filePath(QStringLiteral("kept.fks"));
    ASSERT_TRUE(QFileInfo::exists(path));
    ProjectManager::instance()->setProjectModified(false);
    ASSERT_TRUE(window->confirmCloseProject());
    click("btnHome");
    asked = 0;

    // The open closes nothing more and shows the page while the project has no kind yet.
    std::optional<bool> opened;
    QObject::connect(window.data(), &MainWindow::sigProjectOpenEnded, window.data(),
                     [&opened](bool ok) { opened = ok; });
    ModalDriver driver;
    window->openProject(path);
    ASSERT_TRUE(waitUntil([&opened] { return opened.has_value(); }));
    EXPECT_TRUE(*opened);
    EXPECT_EQ(currentPage(), "widgetDesign");
    EXPECT_EQ(asked, 0);
    EXPECT_FALSE(chooserShown());
    EXPECT_TRUE(area->sidePanel()->isVisible());
    EXPECT_TRUE(driver.seen.isEmpty()) << driver.seen.join(QLatin1Char('\n')).toStdString();
}

} // namespace
} // namespace fenrik::test
