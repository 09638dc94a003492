/*
 * Drives a real MainWindow through its buttons, menus, stored settings and quit question, and
 * checks the widgets and the configuration that result. The tests start from a window that the
 * base fixture has already made and find its parts by object name, so a renamed widget or action
 * fails here. Tests of start-up settings write the configuration first and then build a new
 * window. Tests that close the window set up a ModalDriver to answer the question beforehand and
 * flush the deferred deletes afterwards, before they look at the results or build the next window.
 */
#include "WindowTestSupport.h"

#include "fakes/BrowserCatcher.h"

#include <app/internal/HomeWidget.h>
#include <control/ControlWidget.h>
#include <i18n/Translator.h>
#include <project/ProjectManager.h>
#include <widgets/ScreenFit.h>
#include <widgets/WidgetResources.h>
#include <workarea/CutterPathDesignArea.h>

#include <support/QtPrinters.h>

#include <QActionGroup>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTimer>
#include <QMoveEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>

namespace fenrik::test {
namespace {

// The window pointer turns null when its window is destroyed, whether by a direct delete or by
// closing, so a test may replace the window freely.
class MainWindowTest : public WindowTest
{
protected:
    // Deletes the window outright instead of closing it, so no quit question comes up. Widget
    // pointers taken from the old window dangle afterwards.
    void recreateWindow()
    {
        delete window.data();
        window = new MainWindow(*ProjectManager::instance(), nullptr);
    }

    // These look the widget up afresh on each call, so they stay right after the window has been
    // replaced.
    QStackedWidget *stack() const { return child<QStackedWidget>("stackedWidget"); }
    QPushButton *button(const char *name) const { return child<QPushButton>(name); }
    QWidget *currentPage() const { return stack()->currentWidget(); }

    // Flattens a menu into strings to compare its order in one check: "|" for a separator, the
    // title for a submenu, the object name for a plain action. New, Open and a separator give
    // "actionNew", "actionOpen", "|". Submenu titles are displayed text, so expectations that hold
    // them depend on the interface language.
    static QStringList actionNames(const QMenu *menu)
    {
        QStringList names;
        for (QAction *action : menu->actions())
            names << (action->isSeparator()
                          ? QStringLiteral("|")
                          : (action->menu() ? action->menu()->title() : action->objectName()));
        return names;
    }
};

TEST_F(MainWindowTest, StartsOnTheStartPageWithTheFourPagesInOrder)
{
    ASSERT_TRUE(stack());
    EXPECT_EQ(currentPage()->objectName(), "widgetHome");
    EXPECT_TRUE(button("btnHome")->isChecked());
    // isHidden() tells that this button itself was hidden, while isVisible() would be false for
    // any child of a window not yet shown.
    EXPECT_TRUE(button("btnPriview")->isHidden());
    ASSERT_EQ(stack()->count(), 4);
    EXPECT_TRUE(qobject_cast<HomeWidget *>(stack()->widget(0)));
    EXPECT_TRUE(qobject_cast<CutterPathDesignArea *>(stack()->widget(1)));
    EXPECT_EQ(stack()->widget(1)->objectName(), "widgetDesign");
    EXPECT_EQ(stack()->widget(2)->objectName(), "widgetPriview");
    EXPECT_TRUE(qobject_cast<ControlWidget *>(stack()->widget(3)));
    EXPECT_EQ(window->windowTitle(), "FenrikStudio");
    // The close tests rely on this attribute: it is what destroys the window after close() and
    // turns the pointer null.
    EXPECT_TRUE(window->testAttribute(Qt::WA_DeleteOnClose));
    // The form's size, within the screen with room for the title bar (the offscreen screen
    // is smaller).
    QScreen *primary = QGuiApplication::primaryScreen();
    const QSize available = primary->availableGeometry().size();
    // boundedTo() takes the smaller value of each dimension on its own: a largest fitting size of
    // 1200 x 700 would give 1000 x 700.
    EXPECT_EQ(window->size(), QSize(1000, 900).boundedTo(largestFittingSize(window, primary)));
    EXPECT_LT(window->height(), available.height());
    EXPECT_FALSE(window->windowIcon().isNull());
}

TEST_F(MainWindowTest, MenusHoldTheirActionsInOrder)
{
    const QMenu *project = button("btnProjectMenu")->menu();
    ASSERT_TRUE(project);
    EXPECT_EQ(actionNames(project),
              QStringList({"actionNew", "actionOpen", "|", "actionSave", "actionSaveAs", "|",
                           "actionMaterialLib", "actionCutterLib"}));
    EXPECT_EQ(project->title(), "Project");

    const QMenu *settings = button("btnSetting")->menu();
    ASSERT_TRUE(settings);
    EXPECT_EQ(actionNames(settings), QStringList({"Language", "Display Scale", "Developer Tools"}));
    const QMenu *language = settings->actions().at(0)->menu();
    const QMenu *scale = settings->actions().at(1)->menu();
    const QMenu *developer = settings->actions().at(2)->menu();
    EXPECT_EQ(actionNames(developer), QStringList({"actionRftTools", "actionWorkbench"}));
    EXPECT_EQ(actionNames(language), QStringList({"actionEnglish", "actionChinese",
                                                  "actionChineseT", "actionJapanese"}));
    EXPECT_EQ(scale->objectName(), "menuDisplayScale");
    EXPECT_EQ(actionNames(scale), QStringList({"actionScale100", "actionScale125",
                                               "actionScale150", "actionScale175",
                                               "actionScale200"}));
    // Exclusive groups keep one entry checked at a time, which lets the display scale test below
    // look at the expected entry alone.
    for (const QMenu *group : {language, scale}) {
        for (QAction *action : group->actions()) {
            EXPECT_TRUE(action->isCheckable()) << action->objectName().toStdString();
            ASSERT_TRUE(action->actionGroup());
            EXPECT_TRUE(action->actionGroup()->isExclusive());
        }
    }
    EXPECT_TRUE(settings->testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_TRUE(settings->windowFlags() & Qt::FramelessWindowHint);
    // The look given to the settings menu must not spread to the menu nested in it.
    EXPECT_FALSE(scale->windowFlags() & Qt::FramelessWindowHint);

    const QMenu *help = button("btnHelp")->menu();
    ASSERT_TRUE(help);
    EXPECT_EQ(actionNames(help), QStringList({"actionGuide", "actionWiki", "actionDiscord",
                                              "actionFB", "actionAbout"}));
}

TEST_F(MainWindowTest, ActionsCarryTheirTextsAndShortcuts)
{
    struct Case
    {
        const char *name;
        const char *text;
        const char *shortcut;
    };
    const Case cases[] = {
        {"actionNew", "New", "Ctrl+N"},
        {"actionOpen", "Open", "Ctrl+O"},
        {"actionSave", "Save", "Ctrl+S"},
        {"actionSaveAs", "SaveAs", "Ctrl+Shift+S"},
        {"actionMaterialLib", "Material Lib", ""},
        {"actionCutterLib", "Tool Lib", ""},
        {"actionChineseT", "Traditional Chinese", ""},
        {"actionScale175", "175%", ""},
        {"actionAbout", "About", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QAction *action = child<QAction>(c.name);
        ASSERT_TRUE(action);
        EXPECT_EQ(action->text(), QLatin1String(c.text));
        EXPECT_EQ(action->shortcut(), QKeySequence(QLatin1String(c.shortcut)));
    }
    EXPECT_EQ(button("btnDesign")->text(), "CAM");
    EXPECT_EQ(button("btnControl")->text(), "Device");
}

TEST_F(MainWindowTest, PageButtonsSwitchPages)
{
    button("btnControl")->click();
    EXPECT_EQ(currentPage()->objectName(), "widgetControl");
    EXPECT_FALSE(button("btnHome")->isChecked());
    button("btnDesign")->click();
    EXPECT_EQ(currentPage()->objectName(), "widgetDesign");
    EXPECT_TRUE(button("btnDesign")->isChecked());
    child<QAction>("actionGuide")->trigger();
    EXPECT_EQ(currentPage()->objectName(), "widgetHome");
    EXPECT_TRUE(button("btnHome")->isChecked());

    // Changing the stack directly bypasses the page buttons, so syncPageButtons() has to bring
    // them into line with the page shown. Index 3 is the control page.
    stack()->setCurrentIndex(3);
    window->syncPageButtons();
    EXPECT_TRUE(button("btnControl")->isChecked());
    window->showDesignPage();
    EXPECT_TRUE(button("btnDesign")->isChecked());
    EXPECT_EQ(currentPage()->objectName(), "widgetDesign");
}

// Under the program's style sheets a hovered page button that is checked keeps its checked
// face, so its dark text stays readable and Home stays orange; an unchecked one shows the hover.
TEST_F(MainWindowTest, CheckedPageButtonKeepsItsFaceUnderTheMouse)
{
    registerWidgetResources();
    QString sheet;
    // The order matters: between rules of equal specificity the later one wins, so window.qss can
    // override whiteStyle.qss.
    for (const char *path : {":/whiteStyle.qss", ":/window.qss"}) {
        QFile file(QString::fromLatin1(path));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path;
        sheet += QString::fromUtf8(file.readAll()) + QLatin1Char('\n');
    }
    qApp->setStyleSheet(sheet);
    // The other tests of this program run unstyled, with the cursor where they found it.
    struct Restore
    {
        QPoint cursor = QCursor::pos();
        // Runs also when an ASSERT leaves the test early, where restoring at the end of the body
        // would be skipped and later tests would run styled. The cursor position is taken when the
        // object is made, before the test moves it.
        ~Restore()
        {
            qApp->setStyleSheet(QString());
            QCursor::setPos(cursor);
        }
    } const restore;
    window->show();
    QApplication::processEvents();

    // The real cursor, so the widgets get the enter and leave events hover styling follows.
    // Away from the pages it rests low in the window, below the title bar.
    const QPoint away = window->mapToGlobal(QPoint(10, window->height() - 10));
    const auto face = [away](QPushButton *page, bool underMouse) {
        QCursor::setPos(underMouse ? page->mapToGlobal(page->rect().center()) : away);
        QApplication::processEvents();
        // Proves that the hover state really changed. Otherwise two equal pictures could just mean
        // that the button never noticed the cursor.
        EXPECT_EQ(page->underMouse(), underMouse);
        // Corner pixels show the button's background, clear of its text and icon.
        return page->grab().toImage();
    };
    const struct
    {
        const char *name;
        const char *checkedFace;
    } pages[] = {{"btnHome", "#ff8c1a"}, {"btnDesign", "#f4f6f9"}, {"btnControl", "#f4f6f9"}};
    for (const auto &page : pages) {
        SCOPED_TRACE(page.name);
        QPushButton *checked = button(page.name);
        checked->setChecked(true);
        const QImage calm = face(checked, false);
        const QImage hovered = face(checked, true);
        EXPECT_EQ(hovered.pixelColor(3, 3).name(), QLatin1String(page.checkedFace));
        EXPECT_TRUE(hovered == calm) << "the checked look wins over the hover";
    }
    // The hover itself still shows on a page that is not checked.
    ASSERT_FALSE(button("btnHome")->isChecked());
    // The loop leaves btnControl checked and Home unchecked. A different colour here shows that
    // the sheet has a hover look at all, without which the equal pictures above would prove
    // little.
    EXPECT_EQ(face(button("btnHome"), true).pixelColor(3, 3).name(), QLatin1String("#2f3848"));
}

// The page switches even though the question is answered with Cancel. The driver has to exist
// before the call, because the dialog comes up within it.
TEST_F(MainWindowTest, SendToMachineShowsTheControlPage)
{
    // Without a connected machine the control page asks to connect one first.
    ModalDriver driver({"Cancel"});
    window->sltSendToMachine(files.filePath("job.nc"));
    EXPECT_EQ(currentPage()->objectName(), "widgetControl");
    EXPECT_TRUE(button("btnControl")->isChecked());
    EXPECT_EQ(driver.seen, QStringList({"Information|No machine is currently connected. Do you "
                                        "want to connect to a machine?"}));
}

TEST_F(MainWindowTest, DraggingPausesTheWorkAreaViewUntilTheMovesStop)
{
    auto *designArea = qobject_cast<CutterPathDesignArea *>(stack()->widget(1));
    ASSERT_TRUE(designArea);
    window->show();
    const auto moveBy = [this](int dx) {
        // The event takes the new position first and the old one second. It is sent straight to
        // the window, which does not actually move, and is handled before sendEvent() returns, so
        // the state can be checked at once.
        QMoveEvent event(window->pos() + QPoint(dx, 0), window->pos());
        QCoreApplication::sendEvent(window.data(), &event);
    };
    auto *resume = window->findChild<QTimer *>(QStringLiteral("moveResumeTimer"));
    ASSERT_TRUE(resume);

    // The start page has no view to pause.
    moveBy(5);
    EXPECT_FALSE(designArea->isViewPaused());
    EXPECT_FALSE(resume->isActive());

    button("btnDesign")->click();
    moveBy(5);
    EXPECT_TRUE(designArea->isViewPaused());
    EXPECT_TRUE(resume->isActive());
    // A further move starts the wait again, so the view stays paused past the first deadline.
    resume->stop();
    // With the timer stopped by hand, only this move can have started it again. Had it been left
    // running from the first move, the next check would pass without a restart.
    moveBy(5);
    EXPECT_TRUE(resume->isActive());
    EXPECT_TRUE(designArea->isViewPaused());
    // Once the moves stop for the wait, the view resumes.
    ASSERT_TRUE(waitUntil([designArea] { return !designArea->isViewPaused(); }));
    EXPECT_FALSE(resume->isActive());
}

TEST_F(MainWindowTest, HelpPagesOpenOnlyHttpsAddresses)
{
    // Catching http and file as well makes a wrongly opened address show up in the list.
    BrowserCatcher browser({"https", "http", "file"});
    child<QAction>("actionWiki")->trigger();
    ASSERT_EQ(browser.urls.size(), 1);
    // Taking the address out empties the list, so the three later openings are entries 0 to 2. It
    // is also the expected fallback for an address that is turned down.
    const QUrl builtInWiki = browser.urls.takeFirst();
    EXPECT_EQ(builtInWiki.scheme(), "https");

    // The addresses are set while the window already exists, so they must be read when the action
    // is triggered.
    setConfigValue("Help/wikiUrl", "https://wiki.example.com/start");
    child<QAction>("actionWiki")->trigger();
    setConfigValue("Help/wikiUrl", "file:///usr/bin/sh");
    child<QAction>("actionWiki")->trigger();
    setConfigValue("Help/discordUrl", "http://chat.example.com/invite");
    child<QAction>("actionDiscord")->trigger();
    ASSERT_EQ(browser.urls.size(), 3);
    EXPECT_EQ(browser.urls.at(0), QUrl("https://wiki.example.com/start"));
    EXPECT_EQ(browser.urls.at(1), builtInWiki);
    EXPECT_EQ(browser.urls.at(2).scheme(), "https");
    // The http address is replaced by another host, not merely switched to https.
    EXPECT_NE(browser.urls.at(2).host(), "chat.example.com");
}

TEST_F(MainWindowTest, ChecksTheStoredLanguage)
{
    // Stored before the translator and the window are made; the value 2 must check the third
    // language entry, counted from zero.
    setConfigValue("Language", 2);
    Translator translator(appData.root());
    delete window.data();
    window = new MainWindow(*ProjectManager::instance(), &translator);
    EXPECT_TRUE(child<QAction>("actionChineseT")->isChecked());
    for (const char *name : {"actionEnglish", "actionChinese", "actionJapanese"})
        EXPECT_FALSE(child<QAction>(name)->isChecked()) << name;
    // The window was given the address of the local translator, so it has to go before the
    // translator leaves scope.
    delete window.data();
}

TEST_F(MainWindowTest, ChecksTheStoredDisplayScale)
{
    struct Case
    {
        QVariant enable;
        QVariant scale;
        const char *checked;
    };
    // A stored scale counts only when it is enabled and is one of the menu's steps: 150 while
    // disabled and 130 while enabled both end at 100%. An invalid QVariant means the key is left
    // out.
    const Case cases[] = {
        {QVariant(), QVariant(), "actionScale100"},
        {true, 175, "actionScale175"},
        {true, 200, "actionScale200"},
        {false, 150, "actionScale100"},
        {true, 130, "actionScale100"},
        {true, 100, "actionScale100"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.checked) + " from " + c.scale.toString().toStdString());
        {
            // The inner scope destroys the settings object, which writes the values to the file
            // before the new window is built. Clearing first keeps the previous row's values out
            // of this one.
            QSettings config(AppDataPaths::configIni(), QSettings::IniFormat);
            config.clear();
            if (c.enable.isValid())
                config.setValue("DisplayScale/enable", c.enable);
            if (c.scale.isValid())
                config.setValue("DisplayScale/scale", c.scale);
        }
        recreateWindow();
        EXPECT_TRUE(child<QAction>(c.checked)->isChecked());
    }
}

TEST_F(MainWindowTest, CloseStoresGeometryAndScreenAndRestoresThem)
{
    const QDir temp(AppDataPaths::path("temp/prj"));
    // Creates the temporary folders so that the later check has something that quitting must
    // remove.
    ASSERT_TRUE(QDir().mkpath(temp.path()));
    window->setGeometry(120, 90, 640, 480);
    const QRect geometry = window->geometry();
    {
        ModalDriver driver({"Yes"});
        EXPECT_TRUE(window->close());
        EXPECT_EQ(driver.seen, QStringList({"Quit|Are you sure to quit this application?"}));
    }
    // Closing only schedules the deletion; the pointer turns null once the deferred deletes have
    // run.
    flushDeletes();
    EXPECT_TRUE(window.isNull());

    QScreen *primary = QGuiApplication::primaryScreen();
    EXPECT_FALSE(configValue("windowGeometry").toByteArray().isEmpty());
    EXPECT_EQ(configValue("lastScreenName").toString(), primary->name());
    EXPECT_EQ(configValue("lastScreenIndex").toInt(), 0);
    EXPECT_EQ(configValue("screenwidth").toInt(), primary->geometry().width());
    EXPECT_EQ(configValue("screenheight").toInt(), primary->geometry().height());
    EXPECT_FLOAT_EQ(configValue("scalelevel").toFloat(),
                    static_cast<float>(primary->devicePixelRatio()));
    EXPECT_FALSE(QDir(AppDataPaths::path("temp")).exists());

    window = new MainWindow(*ProjectManager::instance(), nullptr);
    EXPECT_EQ(window->geometry(), geometry);
}

// A geometry stored at a smaller display scale (or the default size on a small
// screen) is larger than the screen: the window must still fit.
TEST_F(MainWindowTest, RestoredWindowFitsTheAvailableScreenArea)
{
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // On an 800 x 800 area this asks for 1100 x 1200 at offset 50, 40, which runs 350 px past the
    // right edge and 440 px past the bottom. Both size and position must therefore be corrected on
    // restoring.
    window->setGeometry(available.x() + 50, available.y() + 40, available.width() + 300,
                        available.height() + 400);
    {
        ModalDriver driver({"Yes"});
        EXPECT_TRUE(window->close());
    }
    flushDeletes();
    ASSERT_TRUE(window.isNull());

    window = new MainWindow(*ProjectManager::instance(), nullptr);
    EXPECT_TRUE(available.contains(window->geometry()))
        << window->geometry().width() << "x" << window->geometry().height() << " in "
        << available.width() << "x" << available.height();
}

TEST_F(MainWindowTest, UnknownStoredScreenFallsBackToThePrimary)
{
    setConfigValue("lastScreenName", "no such screen");
    // Neither the name nor the index leads to a screen, so only the fallback is left.
    setConfigValue("lastScreenIndex", -1);
    recreateWindow();
    {
        ModalDriver driver({"Yes"});
        window->close();
    }
    flushDeletes();
    EXPECT_EQ(configValue("lastScreenName").toString(), QGuiApplication::primaryScreen()->name());
}

TEST_F(MainWindowTest, ProjectManagerWarningsAreShown)
{
    ModalDriver driver;
    // The dialog comes up inside the emit, so the driver is made first. It records title and text
    // joined by "|".
    emit ProjectManager::instance()->sigShowWarning("error", "Disk full");
    EXPECT_EQ(driver.seen, QStringList({"error|Disk full"}));
}

} // namespace
} // namespace fenrik::test
