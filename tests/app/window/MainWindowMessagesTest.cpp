// Messages that say what happened and what the user can do (issue 34): a file that is no
// project, a file whose type is not known, and help or login pages when no browser opens.
// The last test walks the new behaviours in English and Simplified Chinese and saves what it
// shows into the build tree's screens folder.

#include "WindowTestSupport.h"

#include <account/Auth0Manager.h>
#include <app/internal/HomeWidget.h>
#include <app/internal/BrowserLink.h>
#include <i18n/Translator.h>
#include <operations/ModeSelectorWidget.h>
#include <project/ProjectManager.h>
#include <render/primitives/Mesh.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>
#include <render/scene/commands/CommandStack.h>
#include <render/view/MainWidget.h>
#include <workarea/CutterPathDesignArea.h>
#include <workarea/DesignAreaController.h>

#include <QAction>
#include <QClipboard>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>

namespace fenrik::test {
namespace {

const QString kGuideUrl = QStringLiteral("https://docs.fenrik-studio.example/");

class MainWindowMessagesTest : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        HomeWidget::setNetworkProbe([] { return HomeWidget::NetworkState::Usable; });
    }
    void TearDown() override
    {
        BrowserLink::setOpener({});
        Auth0Manager::instance()->openBrowser = nullptr;
        HomeWidget::setNetworkProbe({});
        WindowTest::TearDown();
    }

    QString write(const QString &name, const QByteArray &content) const
    {
        const QString path = files.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(content);
        return path;
    }
    QString currentPage() const
    {
        return child<QStackedWidget>("stackedWidget")->currentWidget()->objectName();
    }
    void openAndWait(const QString &path)
    {
        window->sltOpenProject(path);
        ASSERT_TRUE(waitUntil([&] { return !window->isOpeningProject(); }));
    }
    void clickUsageGuide()
    {
        auto *guide = window->findChild<QWidget *>(QStringLiteral("widget_Usage_Guide"));
        ASSERT_NE(guide, nullptr);
        QTest::mouseClick(guide, Qt::LeftButton);
    }
    void clickLogin()
    {
        auto *login = window->findChild<QPushButton *>(QStringLiteral("btnTxtLoginOrRegister"));
        ASSERT_NE(login, nullptr);
        login->click();
    }
};

TEST_F(MainWindowMessagesTest, FileThatIsNoProjectSaysWhatItIsAndWhatToDo)
{
    const struct
    {
        const char *name;
        QByteArray content;
        const char *text;
    } cases[] = {
        {"empty.fks", QByteArray(),
         "Open Project Failed|The file \"empty.fks\" is empty: it holds no FenrikStudio project. "
         "It may have been cut short while it was copied or saved. Open another copy of the "
         "project, or the auto-saved project if one is offered at start."},
        {"notes.fks", "shopping list\n",
         "Open Project Failed|The file \"notes.fks\" is not a FenrikStudio project. Open a "
         "project saved by FenrikStudio (.fks); to bring a model, drawing or picture in, start "
         "a project and use Import in the work area."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ModalDriver driver({"Ok"});
        openAndWait(write(QLatin1String(c.name), c.content));
        EXPECT_EQ(driver.seen, QStringList(QString::fromUtf8(c.text)));
    }
}

TEST_F(MainWindowMessagesTest, FileWithoutExtensionIsNamedInsteadOfShowingTheDevicePage)
{
    const QString path = write("drawing", "0\nSECTION\n");
    ModalDriver driver({"Ok"});
    window->sltOpenProject(path);
    EXPECT_EQ(driver.seen,
              QStringList("Unknown File Type|FenrikStudio cannot tell what \"drawing\" holds: its "
                          "name has no extension. It opens FenrikStudio projects (.fks), models, "
                          "drawings and pictures (STL, OBJ, STEP, STP, DXF, SVG, PNG, JPG, JPEG, "
                          "BMP), PCB fabrication files and G-code programs. Add the file's "
                          "extension to its name and open it again."));
    EXPECT_NE(currentPage(), "widgetControl");
}

TEST_F(MainWindowMessagesTest, HelpPageWithoutABrowserShowsItsAddress)
{
    QList<QUrl> asked;
    bool opens = true;
    BrowserLink::setOpener([&](const QUrl &url) {
        asked << url;
        return opens;
    });
    {
        ModalDriver driver;
        clickUsageGuide();
        EXPECT_TRUE(driver.seen.isEmpty()) << driver.seen.join(", ").toStdString();
    }
    ASSERT_EQ(asked, QList<QUrl>({QUrl(kGuideUrl)}));

    opens = false;
    QGuiApplication::clipboard()->clear();
    ModalDriver driver({"Copy Address"});
    clickUsageGuide();
    EXPECT_EQ(driver.seen, QStringList("No Web Browser|No web browser could be opened. Copy this "
                                       "address into a web browser to continue:\n\n" +
                                       kGuideUrl));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), kGuideUrl);
}

TEST_F(MainWindowMessagesTest, LoginWithoutABrowserShowsTheLoginAddress)
{
    QUrl asked;
    Auth0Manager::instance()->openBrowser = [&](const QUrl &url) {
        asked = url;
        return false;
    };
    ModalDriver driver({"Close"});
    clickLogin();
    ASSERT_TRUE(asked.isValid());
    ASSERT_EQ(driver.seen.size(), 1);
    EXPECT_EQ(driver.seen.first(), "No Web Browser|No web browser could be opened. Copy this "
                                   "address into a web browser to continue:\n\n" +
                                       asked.toString(QUrl::FullyEncoded));
}

// Not an English text left in the Chinese walk: each box and menu item was translated.
TEST_F(MainWindowMessagesTest, NewBehavioursShowTheirTextsInEnglishAndSimplifiedChinese)
{
    delete window.data();
    BrowserLink::setOpener([](const QUrl &) { return false; });
    Auth0Manager::instance()->openBrowser = [](const QUrl &) { return false; };
    QStringList english;
    for (int language : {0, 1}) {
        SCOPED_TRACE(language);
        const QString tag = language == 0 ? QStringLiteral("en") : QStringLiteral("zh_CN");
        setConfigValue("Language", language);
        Translator translator(files.path());
        translator.loadLanguage();
        window = new MainWindow(*ProjectManager::instance(), &translator);
        // The window's work area registers its own store; archives use the fixture's.
        ProjectManager::instance()->setSceneStore(&scene);
        window->resize(1100, 760);
        window->show();
        QStringList shown;

        // The mode chooser over a saved project, cancelled: the project stays.
        ProjectManager::instance()->newProject();
        {
            ModalDriver save({files.filePath("walk-" + tag)});
            window->on_actionSaveAs_triggered();
        }
        window->on_actionNew_triggered();
        auto *chooser = window->findChild<ModeSelectorWidget *>();
        ASSERT_NE(chooser, nullptr);
        saveScreenshot(chooser->grab(), "chooser-" + tag);
        // The custom cards, whose picture words are the program's own texts.
        if (auto *scroll = chooser->findChild<QScrollArea *>(QStringLiteral("scrollArea"))) {
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
            QCoreApplication::processEvents();
            saveScreenshot(chooser->grab(), "chooser-custom-" + tag);
        }
        chooser->findChild<QPushButton *>(QStringLiteral("btnMainCancel"))->click();
        EXPECT_EQ(window->windowTitle(), "FenrikStudio-[walk-" + tag + "]");
        saveScreenshot(window->grab(), "chooser-cancelled-" + tag);

        // The Import dialog of a 2D project, its file types.
        CutterPathDesignArea *area = startProject(Mode2DVector);
        ASSERT_NE(area, nullptr);
        {
            ModalDriver import({ModalDriver::kCancel});
            import.shotPrefix = "import-filter-" + tag;
            area->findChild<QAction *>(QStringLiteral("actionImport"))->trigger();
            EXPECT_EQ(import.seen, QStringList("file dialog"));
        }

        // The view's menu on a selected model.
        Scene *view3d = DesignAreaController::instance()->scene();
        view3d->setCurrentAxisNode(view3d->addAxisNode(glm::vec3(0.0f), glm::vec3(0, 1, 0),
                                                     glm::vec3(0, 0, 1), std::string()));
        Mesh *cube = view3d->createCubeMesh(glm::vec3(0.0f), 10, 10, 10);
        view3d->currentAxisNode()->add(cube);
        view3d->selectMesh(cube, true);
        QMenu *menu = area->buildEditMenu();
        menu->popup(window->mapToGlobal(QPoint(300, 300)));
        saveScreenshot(menu->grab(), "context-menu-" + tag);
        for (QAction *action : menu->actions())
            if (!action->isSeparator())
                shown << action->text();
        menu->close();
        view3d->clearSelectionHighlight();
        CommandStack::instance()->clear();
        ProjectManager::instance()->setProjectModified(false);

        // The messages.
        // Closed with their title-bar button: "Ok" is another word in Chinese.
        ModalDriver driver;
        driver.shotPrefix = "messages-" + tag;
        openAndWait(write("empty.fks", QByteArray()));
        openAndWait(write("notes.fks", "shopping list\n"));
        window->sltOpenProject(write("drawing", "0\nSECTION\n"));
        window->on_btnHome_clicked();
        clickUsageGuide();
        clickLogin();
        ASSERT_EQ(driver.seen.size(), 5) << driver.seen.join("\n").toStdString();
        shown << driver.seen;

        if (language == 0) {
            english = shown;
        } else {
            ASSERT_EQ(shown.size(), english.size());
            for (int i = 0; i < shown.size(); ++i)
                EXPECT_NE(shown.at(i).section('|', -1), english.at(i).section('|', -1))
                    << english.at(i).toStdString();
        }
        ProjectManager::instance()->setProjectModified(false);
        delete window.data();
        flushDeletes();
    }
}

} // namespace
} // namespace fenrik::test
