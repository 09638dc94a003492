#pragma once

#include "../../project/ProjectTestSupport.h"

#include <app/MainWindow.h>
#include <project/AppDataPaths.h>
#include <project/ProjectManager.h>
#include <widgets/MyMessageBox.h>

#include <support/TempAppData.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QFileDialog>
#include <QPointer>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace fenrik::test {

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
        connect(&m_timer, &QTimer::timeout, this, &ModalDriver::poll);
        m_timer.start(5);
    }

    // "title|text" of every box, in order; "file dialog" for file dialogs.
    QStringList seen;
    int unanswered = 0;

private:
    void poll()
    {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible() || m_handled.contains(dialog))
            return;
        m_handled.append(dialog);
        const QString answer = m_answers.isEmpty() ? QString() : m_answers.takeFirst();
        if (answer.isEmpty())
            ++unanswered;
        if (auto *files = qobject_cast<QFileDialog *>(dialog)) {
            seen << QStringLiteral("file dialog");
            if (answer.isEmpty() || answer == QLatin1String(kCancel)) {
                files->reject();
            } else {
                files->selectFile(answer);
                static_cast<QDialog *>(files)->accept();
            }
            return;
        }
        auto *box = qobject_cast<MyMessageBox *>(dialog);
        seen << dialog->windowTitle() + QLatin1Char('|') + (box ? box->text() : QString());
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

// A window on a fresh per-user folder with the process-wide project manager reset and a fake
// scene store, so archives can be written without the 3D view.
class WindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        resetManager();
        window = new MainWindow(nullptr);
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

    template <typename T>
    T *child(const char *name) const
    {
        return window->findChild<T *>(QLatin1String(name));
    }

    static void flushDeletes()
    {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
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

    TempAppData appData;
    QTemporaryDir files;
    FakeSceneStore scene;
    QPointer<MainWindow> window;
};

} // namespace fenrik::test
