// Quitting from the keyboard on the X screen: Ctrl+Q and Alt+F4, wherever the focus is, take
// the window's close path with its questions, and every way of saying no keeps the program and
// the project as they were.

#include "WindowTestSupport.h"

#include <project/ProjectManager.h>
#include <render/view/MainWidget.h>
#include <workarea/CutterPathDesignArea.h>
#include <workarea/DesignAreaController.h>

#include <QTest>

namespace fenrik::test {
namespace {

constexpr char kQuitAsked[] = "Quit|Are you sure to quit this application?";
constexpr char kSaveAsked[] = "Tips|Do you want to save the current project?";

struct QuitKey
{
    const char *name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

const QuitKey kQuitKeys[] = {{"Ctrl+Q", Qt::Key_Q, Qt::ControlModifier},
                             {"Alt+F4", Qt::Key_F4, Qt::AltModifier}};

class MainWindowQuitKeys : public ShownWindowTest
{
protected:
    void TearDown() override
    {
        if (window && ProjectManager::instance()->isProjectOpen()) {
            ProjectManager::instance()->setProjectModified(false);
            window->confirmCloseProject();
        }
        WindowTest::TearDown();
    }

    // Presses the key in the window as the X server hands it over, the boxes answered in
    // order; the boxes seen.
    QString press(const QuitKey &key, QWidget *focus, const QStringList &answers,
                  const QString &shots = QString())
    {
        window->activateWindow();
        // The X server makes the window active on its own time, and a shortcut reaches only
        // the active window: the press waits for it.
        EXPECT_TRUE(QTest::qWaitForWindowActive(window)) << "the window never became active";
        if (focus)
            focus->setFocus(Qt::OtherFocusReason);
        QCoreApplication::processEvents();
        ModalDriver driver(answers);
        driver.shotPrefix = shots;
        QPointer<QWindow> handle = window->windowHandle();
        QTest::keyPress(handle, key.key, key.modifiers);
        // A quit has ended the window with the press; the X server sends its release nowhere.
        if (handle)
            QTest::keyRelease(handle, key.key, key.modifiers);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return driver.seen.join(QLatin1Char('\n'));
    }

    // A modified 2D project on the work area page, the 3D view holding the focus.
    QWidget *modifiedProjectInTheView()
    {
        DesignAreaController::instance()->resetScene();
        {
            ModalDriver driver;
            startProject(ModeVector2D);
        }
        ProjectManager::instance()->setProjectModified(true);
        auto *view = window->findChild<MainWidget *>();
        EXPECT_NE(view, nullptr);
        return view;
    }
};

TEST_F(MainWindowQuitKeys, NoKeepsTheProgram)
{
    for (const QuitKey &key : kQuitKeys) {
        SCOPED_TRACE(key.name);
        EXPECT_EQ(press(key, nullptr, {"No"}), QString(kQuitAsked));
        ASSERT_FALSE(window.isNull());
        EXPECT_TRUE(window->isVisible());
    }
}

TEST_F(MainWindowQuitKeys, CancelOfTheSaveQuestionKeepsTheProjectFromTheView)
{
    QWidget *view = modifiedProjectInTheView();
    ASSERT_NE(view, nullptr);
    for (const QuitKey &key : kQuitKeys) {
        SCOPED_TRACE(key.name);
        EXPECT_EQ(press(key, view, {"Yes", "Cancel"},
                        QStringLiteral("quit_keys_%1")
                            .arg(QString::fromLatin1(key.name).remove(QLatin1Char('+')))),
                  QStringLiteral("%1\n%2").arg(kQuitAsked, kSaveAsked));
        ASSERT_FALSE(window.isNull());
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(ProjectManager::instance()->isProjectOpen());
        EXPECT_TRUE(ProjectManager::instance()->isProjectModified());
    }
}

TEST_F(MainWindowQuitKeys, EachKeyQuitsWhenTheQuestionsAreAnswered)
{
    for (const QuitKey &key : kQuitKeys) {
        SCOPED_TRACE(key.name);
        if (!window) {
            resetManager();
            window = new MainWindow(*ProjectManager::instance(), nullptr);
            ProjectManager::instance()->setSceneStore(&scene);
            window->resize(1100, 760);
            window->show();
        }
        QWidget *view = modifiedProjectInTheView();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(press(key, view, {"Yes", "Do not save"}),
                  QStringLiteral("%1\n%2").arg(kQuitAsked, kSaveAsked));
        EXPECT_TRUE(window.isNull());
    }
}

} // namespace
} // namespace fenrik::test
