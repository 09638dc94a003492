/*
 * Drives the main window's display scale and language actions and checks the boxes that come up,
 * the stored settings and whether the window goes away. A test triggers an action while a
 * ModalDriver gives the prepared answers in order and records the boxes seen. Choices that may
 * restart the program run in an application loop, whose result tells a quit (0) from a step that
 * merely returned. Results are read back from the config and from the window pointer, which
 * becomes null once the window is deleted.
 */
#include "WindowTestSupport.h"

#include <i18n/Translator.h>
#include <project/ProjectManager.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QPixmap>

namespace fenrik::test {
namespace {

// Title and text joined by a bar, the form in which the driver records a box.
constexpr char kScaleQuestion[] =
    "Tips|Modify display scale will restart the program, are you sure to modify?";

class MainWindowSettingsTest : public WindowTest
{
protected:
    // Looked up at each call, so no action pointer outlives a window that a test replaces.
    QAction *action(const char *name) const { return child<QAction>(name); }
};

TEST_F(MainWindowSettingsTest, ConfirmedScaleIsStoredAndTheWindowClosesWithoutPrompts)
{
    struct Case
    {
        const char *action;
        bool enable;
        int scale;
    };
    // 100 is stored as scaling switched off, 150 as switched on.
    const Case cases[] = {{"actionScale150", true, 150}, {"actionScale100", false, 100}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.action);
        {
            // The block ends the settings object, which writes the clearing out before a window is
            // made. Without the clearing, the second round could pass on the first round's restart
            // flag.
            QSettings config(AppDataPaths::configIni(), QSettings::IniFormat);
            config.clear();
        }
        // The first round ended with its window deleted, so the second needs a new one.
        if (!window)
            window = new MainWindow(*ProjectManager::instance(), nullptr);
        ModalDriver driver({"Yes"});
        // The application quits so that start-up can start it again.
        EXPECT_EQ(runInApplicationLoop([this, &c] { action(c.action)->trigger(); }), 0);
        flushDeletes();
        // Only the scale question: no quit or save question before the restart.
        EXPECT_EQ(driver.seen, QStringList({kScaleQuestion}));
        EXPECT_TRUE(window.isNull());
        EXPECT_EQ(configValue("DisplayScale/enable").toBool(), c.enable);
        EXPECT_EQ(configValue("DisplayScale/scale").toInt(), c.scale);
        EXPECT_TRUE(configValue("App/restart").toBool());
        EXPECT_FALSE(configValue("windowGeometry").toByteArray().isEmpty());
    }
}

TEST_F(MainWindowSettingsTest, CancelledScaleLeavesSettingsAndRestoresTheCheckMark)
{
    setConfigValue("DisplayScale/enable", true);
    setConfigValue("DisplayScale/scale", 125);
    delete window.data();
    // The check mark is set from the stored scale when a window is built, hence a new window after
    // the settings are written.
    window = new MainWindow(*ProjectManager::instance(), nullptr);
    ASSERT_TRUE(action("actionScale125")->isChecked());
    for (const char *answer : {"Cancel", ModalDriver::kClose}) {
        SCOPED_TRACE(answer);
        ModalDriver driver({answer});
        // Triggering a checkable action changes its own mark at once, so a refusal has to bring
        // the mark back to 125.
        action("actionScale200")->trigger();
        flushDeletes();
        ASSERT_FALSE(window.isNull());
        EXPECT_TRUE(action("actionScale125")->isChecked());
        EXPECT_EQ(configValue("DisplayScale/scale").toInt(), 125);
        // The key must be absent, not merely false.
        EXPECT_FALSE(configValue("App/restart").isValid());
    }
}

TEST_F(MainWindowSettingsTest, UnsavedWorkIsNotDroppedByACancelledSaveBeforeRestart)
{
    // "p.fks" is a folder, so saving there fails.
    ASSERT_TRUE(QDir(files.path()).mkdir("p.fks"));
    // The last list gives the path without its extension: "p" becomes "p.fks" and meets the
    // folder.
    const QStringList cancels[] = {
        {"Yes", ModalDriver::kClose},               // save box closed without a choice
        {"Yes", "Save", ModalDriver::kCancel},      // file dialog cancelled
        {"Yes", "Save", files.filePath("p"), "Ok"}, // save failed, failure shown
    };
    for (const QStringList &answers : cancels) {
        SCOPED_TRACE(answers.join(", ").toStdString());
        makeModifiedProject();
        // Makes an autosave, so that the check at the end of the round has one to find kept.
        ProjectManager::instance()->sltAutoSaveProject();
        ModalDriver driver(answers);
        EXPECT_EQ(runInApplicationLoop([this] { action("actionScale175")->trigger(); }),
                  kStepReturned);
        flushDeletes();
        ASSERT_FALSE(window.isNull());
        // Lists differ in how many boxes they meet, but the scale and save questions come first in
        // all three.
        ASSERT_GE(driver.seen.size(), 2);
        EXPECT_EQ(driver.seen.mid(0, 2),
                  QStringList({kScaleQuestion, "Tips|Do you want to save the current project?"}));
        EXPECT_EQ(driver.unanswered, 0);
        EXPECT_FALSE(configValue("App/restart").isValid());
        EXPECT_TRUE(action("actionScale100")->isChecked());
        EXPECT_TRUE(ProjectManager::instance()->isProjectModified());
        EXPECT_TRUE(ProjectManager::instance()->hasAutoSaveProject());
    }
}

TEST_F(MainWindowSettingsTest, DiscardedWorkRestarts)
{
    makeModifiedProject();
    // Discarding needs no file dialog, so two boxes are the whole exchange.
    ModalDriver driver({"Yes", "Do not save"});
    EXPECT_EQ(runInApplicationLoop([this] { action("actionScale200")->trigger(); }), 0);
    flushDeletes();
    EXPECT_EQ(driver.seen.size(), 2);
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(configValue("DisplayScale/scale").toInt(), 200);
    EXPECT_TRUE(configValue("App/restart").toBool());
}

TEST_F(MainWindowSettingsTest, SavedWorkIsWrittenBeforeTheRestart)
{
    makeModifiedProject();
    // The third answer goes to the file dialog; the file is then expected with ".fks" added.
    ModalDriver driver({"Yes", "Save", files.filePath("before")});
    EXPECT_EQ(runInApplicationLoop([this] { action("actionScale125")->trigger(); }), 0);
    flushDeletes();
    EXPECT_EQ(driver.seen.size(), 3);
    EXPECT_TRUE(window.isNull());
    EXPECT_TRUE(QFile::exists(files.filePath("before.fks")));
    EXPECT_EQ(configValue("DisplayScale/scale").toInt(), 125);
    EXPECT_TRUE(configValue("App/restart").toBool());
}

TEST_F(MainWindowSettingsTest, LanguageChoiceIsStoredForTheNextStart)
{
    ModalDriver driver({"Yes"});
    // Triggered directly, without the application loop: this choice only stores a value and quits
    // nothing.
    action("actionChineseT")->trigger();
    EXPECT_EQ(driver.seen,
              QStringList({"Tips|The language setting will take effect the next time the "
                           "application starts."}));
    EXPECT_EQ(configValue("Language").toInt(), 2);
    EXPECT_TRUE(action("actionChineseT")->isChecked());
    EXPECT_FALSE(action("actionEnglish")->isChecked());
}

// Japanese has no translation: offering it showed English under its name.
TEST_F(MainWindowSettingsTest, OnlyTranslatedLanguagesAreOffered)
{
    EXPECT_TRUE(action("actionEnglish")->isVisible());
    EXPECT_TRUE(action("actionChinese")->isVisible());
    EXPECT_TRUE(action("actionChineseT")->isVisible());
    EXPECT_FALSE(action("actionJapanese")->isVisible());

    // A stored language that is not offered shows English, and the menu says so.
    setConfigValue("Language", 3);
    delete window.data();
    Translator translator;
    window = new MainWindow(*ProjectManager::instance(), &translator);
    EXPECT_TRUE(action("actionEnglish")->isChecked());
    EXPECT_FALSE(action("actionJapanese")->isChecked());
    // The window was given the local translator, so it is deleted before the translator goes out
    // of scope.
    delete window.data();
}

// Menus draw a checked item's icon instead of the tick, so the icons' checked
// state must look different, in every mode a menu item is drawn in.
TEST_F(MainWindowSettingsTest, CheckedLanguageShowsATick)
{
    for (const char *name : {"actionEnglish", "actionChinese", "actionChineseT"}) {
        SCOPED_TRACE(name);
        const QIcon icon = action(name)->icon();
        for (QIcon::Mode mode : {QIcon::Normal, QIcon::Active, QIcon::Selected}) {
            const QImage on = icon.pixmap(16, mode, QIcon::On).toImage();
            const QImage off = icon.pixmap(16, mode, QIcon::Off).toImage();
            // A missing picture would also differ from a real one, so the comparison counts only
            // once this one exists.
            ASSERT_FALSE(on.isNull());
            EXPECT_NE(on, off) << "mode " << mode;
        }
    }
}

} // namespace
} // namespace fenrik::test
