#pragma once

#include "../../project/ProjectTestSupport.h"

#include <app/internal/MainWindow.h>
#include <operations/ModeSelectorWidget.h>
#include <platform/AppDataPaths.h>
#include <project/ProjectManager.h>
#include <widgets/MyMessageBox.h>
#include <workarea/CutterPathDesignArea.h>

#include <support/TempAppData.h>
#include <support/TestData.h>
#include <support/Wait.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QGuiApplication>
#include <QPixmap>
#include <QPointer>
#include <QSaveFile>
#include <QScreen>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace fenrik::test {

// Saves `picture` as "<name>.png" in the build tree's screens folder, for people to look at;
// whole or not at all, as parallel test processes may write the same names.
// Waits for the end of every page's calculation: Calculate returns while its job runs, and
// the card, the previews and the user's message follow from the job's end. A guard against a
// hang only; false when one still runs.
inline bool calculationsEnded()
{
    return waitUntil(
        [] {
            for (QWidget *widget : QApplication::allWidgets())
                if (auto *area = qobject_cast<CutterPathDesignArea *>(widget);
                    area && area->isGenerating())
                    return false;
            return true;
        },
        600000);
}

// The last shown button of that object name inside parent (a chooser pop-up holds one row per
// stage), or null.
inline QAbstractButton *shownButton(QWidget *parent, const QString &name)
{
    QAbstractButton *shown = nullptr;
    for (QAbstractButton *button : parent->findChildren<QAbstractButton *>(name))
        if (button->isVisible())
            shown = button;
    return shown;
}

// The compiled-in pictures the style sheets of `roots`, their children and the application
// name but the program lacks. A missing "image:" picture leaves no line in the log.
inline QStringList missingSheetPictures(const QList<QWidget *> &roots)
{
    static const QRegularExpression url(QStringLiteral("url\\(\\s*[\"']?:/?([^)\"'\\s]+)"));
    QStringList sheets{qApp->styleSheet()};
    for (QWidget *root : roots) {
        sheets << root->styleSheet();
        for (QWidget *widget : root->findChildren<QWidget *>())
            sheets << widget->styleSheet();
    }
    QStringList missing;
    for (const QString &sheet : sheets) {
        for (auto it = url.globalMatch(sheet); it.hasNext();) {
            const QString name = QStringLiteral(":/") + it.next().captured(1);
            if (!QFile::exists(name) && !missing.contains(name))
                missing << name;
        }
    }
    return missing;
}

// Answers a file dialog with `path`. The dialog ignores a selection made while its file name
// field has the focus (accept then finds no file and stays open), which it may or may not
// have by now.
inline void chooseFile(QFileDialog *dialog, const QString &path)
{
    if (QWidget *focused = dialog->focusWidget())
        focused->clearFocus();
    dialog->selectFile(path);
    static_cast<QDialog *>(dialog)->accept();
}

inline void saveScreenshot(const QPixmap &picture, const QString &name)
{
    const QString folder = builtFile("screens");
    QDir().mkpath(folder);
    QSaveFile file(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    if (!file.open(QIODevice::WriteOnly) || !picture.save(&file, "PNG") || !file.commit())
        ADD_FAILURE() << "cannot save the screenshot " << name.toStdString();
}

// Answers the modal boxes and file dialogs that come up while it lives, in order. Each answer
// is the text of the button to click, kClose to close the box with its title-bar button, a
// path to pick in a file dialog, or kCancel to cancel a file dialog. Boxes beyond the answers
// are closed, so a test never hangs; every box seen is recorded.
class ModalDriver : public QObject
{
public:
    static constexpr const char *kClose = "<close>";
    static constexpr const char *kCancel = "<cancel>";

    explicit ModalDriver(QStringList answers = {}) : m_answers(std::move(answers))
    {
        ++liveCount();
        connect(&m_timer, &QTimer::timeout, this, &ModalDriver::poll);
        m_timer.start(5);
    }
    ~ModalDriver() override { --liveCount(); }

    static int &liveCount()
    {
        static int count = 0;
        return count;
    }

    // "title|text" of every box, in order; "file dialog" for file dialogs.
    QStringList seen;
    // Set: each dialog is grabbed before it is answered, into "<shotPrefix>-<n>.png" in the
    // build tree's screens folder (n from 1), for people to look at.
    QString shotPrefix;
    // The informative text under each message box's text, in the order of the boxes.
    QStringList informative;
    // Each message box's text as its reader sees it: rich text without its markup.
    QStringList readable;
    int unanswered = 0;

private:
    void poll()
    {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        // A calculation's progress is no question: cancelling it would stop the work.
        if (!dialog || !dialog->isVisible() || m_handled.contains(dialog) ||
            qobject_cast<QProgressDialog *>(dialog))
            return;
        m_handled.append(dialog);
        if (!shotPrefix.isEmpty())
            saveScreenshot(dialog->grab(), shotPrefix + QLatin1Char('-')
                                               + QString::number(m_handled.size()));
        const QString answer = m_answers.isEmpty() ? QString() : m_answers.takeFirst();
        if (answer.isEmpty())
            ++unanswered;
        if (auto *files = qobject_cast<QFileDialog *>(dialog)) {
            seen << QStringLiteral("file dialog");
            if (answer.isEmpty() || answer == QLatin1String(kCancel)) {
                files->reject();
            } else {
                chooseFile(files, answer);
            }
            return;
        }
        auto *box = qobject_cast<MyMessageBox *>(dialog);
        seen << dialog->windowTitle() + QLatin1Char('|') + (box ? box->text() : QString());
        if (box) {
            informative << box->informativeText();
            QTextDocument shown;
            shown.setHtml(box->text());
            readable << (box->textFormat() == Qt::RichText ? shown.toPlainText() : box->text());
        }
        if (answer.isEmpty() || answer == QLatin1String(kClose)) {
            dialog->close();
            return;
        }
        for (QAbstractButton *button : dialog->findChildren<QAbstractButton *>()) {
            if (button->text() == answer && button->isVisible()) {
                button->click();
                return;
            }
        }
        ADD_FAILURE() << "no button " << answer.toStdString() << " in "
                      << seen.last().toStdString();
        dialog->close();
    }

    QStringList m_answers;
    QList<QPointer<QDialog>> m_handled;
    QTimer m_timer;
};

// Held while a test answers its boxes by its own means: the guard against stray boxes keeps
// out, as it does for a ModalDriver.
class OwnModalHandling
{
public:
    OwnModalHandling() { ++ModalDriver::liveCount(); }
    ~OwnModalHandling() { --ModalDriver::liveCount(); }
    OwnModalHandling(const OwnModalHandling &) = delete;
    OwnModalHandling &operator=(const OwnModalHandling &) = delete;
};

// Closes any modal dialog that comes up while no ModalDriver lives and fails the test, so a
// box nobody expected cannot leave a test waiting for ever.
class StrayModalGuard : public QObject
{
public:
    StrayModalGuard()
    {
        connect(&m_timer, &QTimer::timeout, this, &StrayModalGuard::poll);
        m_timer.start(50);
    }

private:
    void poll()
    {
        if (ModalDriver::liveCount() > 0)
            return;
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        // A job's progress asks nothing; rejecting it would stop the job.
        if (qobject_cast<QProgressDialog *>(dialog))
            return;
        auto *box = qobject_cast<MyMessageBox *>(dialog);
        ADD_FAILURE() << "unexpected modal dialog: " << dialog->windowTitle().toStdString()
                      << "|" << (box ? box->text().toStdString() : std::string());
        dialog->reject();
    }

    QTimer m_timer;
};

// A window on a fresh per-user folder with the process-wide project manager reset and a fake
// scene store, so archives can be written without the 3D view.
class WindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Xvfb starts its pointer in the middle of the screen, over the 3D view of a window
        // shown there, where no user rests it: the view then draws for a hover nobody sees.
        // Clicks and moves reach the view as events of their own.
        if (QGuiApplication::platformName() == QLatin1String("xcb"))
            QCursor::setPos(QGuiApplication::primaryScreen()->geometry().bottomRight());
        resetManager();
        window = new MainWindow(*ProjectManager::instance(), nullptr);
        // The work area may register its own store; the fake keeps archives independent of it.
        ProjectManager::instance()->setSceneStore(&scene);
    }

    void TearDown() override
    {
        delete window.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ProjectManager::instance()->setSceneStore(nullptr);
        resetManager();
    }

    static void resetManager()
    {
        ProjectManager *manager = ProjectManager::instance();
        manager->clearProject();
        manager->setProjectModified(false);
        manager->setProjectOpen(false);
        manager->setUntitled(true);
        manager->setProjectFilePath(QString());
    }

    // Modified, open project, as after editing a new one.
    static void makeModifiedProject()
    {
        ProjectManager *manager = ProjectManager::instance();
        manager->newProject();
        manager->setProjectModified(true);
    }

    // A new project of `mode` started through the mode chooser, as a user starts one; the
    // window's work area, or null (a failure added) when no chooser showed.
    CutterPathDesignArea *startProject(ModeSelectorType mode) const
    {
        window->on_actionNew_triggered();
        auto *selector = window->findChild<ModeSelectorWidget *>();
        if (!selector) {
            ADD_FAILURE() << "no mode chooser";
            return nullptr;
        }
        emit selector->sigModeSelector(mode);
        return window->findChild<CutterPathDesignArea *>();
    }

    template <typename T>
    T *child(const char *name) const
    {
        return window->findChild<T *>(QLatin1String(name));
    }

    static constexpr int kStepReturned = 98;
    static constexpr int kLoopTimedOut = 99;

    // Runs `step` inside the application's own event loop and returns the loop's exit code:
    // 0 when the step quit the application, kStepReturned when it returned without quitting.
    // A quit outside the real loop would stick and end every later modal box at once, so code
    // that may quit the application runs here.
    static int runInApplicationLoop(const std::function<void()> &step)
    {
        const bool quitOnLastClosed = QApplication::quitOnLastWindowClosed();
        // Only an explicit quit counts, not the last window going away.
        QApplication::setQuitOnLastWindowClosed(false);
        // Local timers, so none is left to end a later test's loop.
        QTimer returned;
        returned.setSingleShot(true);
        QObject::connect(&returned, &QTimer::timeout, qApp,
                         [] { QCoreApplication::exit(kStepReturned); });
        QTimer start;
        start.setSingleShot(true);
        QObject::connect(&start, &QTimer::timeout, qApp, [&] {
            step();
            // Runs only when the step did not end the loop.
            returned.start(0);
        });
        QTimer timeout;
        timeout.setSingleShot(true);
        QObject::connect(&timeout, &QTimer::timeout, qApp,
                         [] { QCoreApplication::exit(kLoopTimedOut); });
        start.start(0);
        timeout.start(10000);
        const int code = QCoreApplication::exec();
        QApplication::setQuitOnLastWindowClosed(quitOnLastClosed);
        return code;
    }

    static QVariant configValue(const char *key)
    {
        QSettings config(AppDataPaths::configIni(), QSettings::IniFormat);
        return config.value(QLatin1String(key));
    }

    static void setConfigValue(const char *key, const QVariant &value)
    {
        QSettings config(AppDataPaths::configIni(), QSettings::IniFormat);
        config.setValue(QLatin1String(key), value);
    }

    StrayModalGuard strayModalGuard;
    TempAppData appData;
    QTemporaryDir files;
    FakeSceneStore scene;
    QPointer<MainWindow> window;
};

// A window on the X screen at the size the view tests use. Skips without an X display: a
// SetUp of its own calls this one first and returns when IsSkipped().
class ShownWindowTest : public WindowTest
{
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "no X display";
        WindowTest::SetUp();
        window->resize(1100, 760);
        window->show();
    }
};

} // namespace fenrik::test
