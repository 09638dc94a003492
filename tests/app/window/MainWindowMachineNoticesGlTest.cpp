// The machine's own notices in the main window against the fake machine on the X screen: the
// maintenance reminder of a machine past 50 running hours and the spindle warning come up as
// notices and in the message drawer, and their links answer the controller.
#include "MachineTestSupport.h"
#include "WindowTestSupport.h"

#include "fake/FakeMachine.h"

#include <control/ControlWidget.h>
#include <i18n/Translator.h>
#include <machine/CNCStateManager.h>
#include <machine/ConfigManager.h>
#include <machine/ConnectionManager.h>
#include <machine/ConnectionType.h>
#include <machine/session/MachineController.h>
#include <widgets/MessageDrawerBox.h>
#include <widgets/MessageItem.h>
#include <widgets/ToastNotification.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <chrono>

namespace fenrik::test {
namespace {

class MainWindowMachineNotices : public WindowTest
{
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "no X display";
        ASSERT_TRUE(fenrik::test::loadQuickLinkConfig(settings.path()));
        CNCStateManager::instance().resetStatus();
        WindowTest::SetUp();
        window->resize(1100, 760);
        window->show();
        control = window->findChild<ControlWidget *>();
        ASSERT_NE(control, nullptr);
        control->machineController()->connectionManager()->setAutoReconnect(false, 0);
    }

    void TearDown() override
    {
        WindowTest::TearDown();
        CNCStateManager::instance().resetStatus();
        EXPECT_TRUE(fenrik::test::loadDefaultLinkConfig(settings.path()));
    }

    // Connects to the fake machine as the device page does and waits for the initialisation.
    ::testing::AssertionResult connectMachine(quint16 port)
    {
        QSignalSpy finished(control->machineController(), &MachineController::initSequenceFinished);
        if (!control->sltConnectDev(QStringLiteral("127.0.0.1:%1").arg(port), ConnectionType::Wifi,
                                    QStringLiteral("Workshop mill")))
            return ::testing::AssertionFailure() << "no connection";
        if (!waitUntil([&] { return finished.count() == 1; }, 20000))
            return ::testing::AssertionFailure() << "no initialisation";
        return ::testing::AssertionSuccess();
    }

    void disconnectMachine()
    {
        control->findChild<QPushButton *>(QStringLiteral("btnImgDisconnectDev"))->click();
        EXPECT_TRUE(waitUntil([&] { return !control->machineController()->isConnected(); }));
    }

    QList<ToastNotification *> toastsSaying(const QString &text) const
    {
        QList<ToastNotification *> found;
        for (ToastNotification *toast : window->findChildren<ToastNotification *>()) {
            for (QLabel *label : toast->findChildren<QLabel *>())
                if (label->text() == text) {
                    found << toast;
                    break;
                }
        }
        return found;
    }

    MessageItem *drawerItemSaying(const QString &text) const
    {
        for (MessageItem *item :
             window->findChild<MessageDrawerBox *>()->findChildren<MessageItem *>())
            for (QLabel *label : item->findChildren<QLabel *>())
                if (label->text().contains(text) || label->toolTip() == text)
                    return item;
        return nullptr;
    }

    // Clicks the link of a notice as the user's click on its label does.
    static bool clickLink(QWidget *notice, const QString &link)
    {
        for (QLabel *label : notice->findChildren<QLabel *>())
            if (label->text().contains(QStringLiteral("href=\"%1\"").arg(link))) {
                emit label->linkActivated(link);
                return true;
            }
        return false;
    }

    static qint64 storedRunningSeconds(const QString &serial)
    {
        QSettings stored(MachineController::maintenanceSettingsPath(), QSettings::IniFormat);
        return stored.value(MachineController::maintenanceKey(serial), -1).toLongLong();
    }

    static qlonglong nowUs()
    {
        using namespace std::chrono;
        return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
    }

    // Message boxes are noted and closed; the connection's own progress dialog is left alone.
    void watchBoxes()
    {
        QObject::connect(&watch, &QTimer::timeout, [this] {
            if (auto *box = qobject_cast<MyMessageBox *>(QApplication::activeModalWidget());
                box && box->isVisible()) {
                boxes << box->windowTitle() + QLatin1Char('|') + box->text();
                box->close();
            }
        });
        watch.start(10);
    }

    // A Q7 (its model keeps a running time), idle at connect, with `seconds` of
    // running time.
    quint16 startMachine(const QByteArray &serial, const QByteArray &seconds)
    {
        machine.setStatusReport(
            "<Idle|MPos:0.000,0.000,0.000|WPos:0.000,0.000,0.000|C:3,0,0,0|FS:0,0>");
        machine.addFile(QStringLiteral("/sd/config.txt"), "coordinate.worksize_x = 420\n");
        machine.setConsoleReplies("sn-get", {"sn = " + serial});
        machine.setConsoleReplies("sys-time", {"sys-time-data = 0,0," + seconds});
        return machine.listenTcp();
    }

    QTemporaryDir settings;
    FakeMachine machine;
    ControlWidget *control = nullptr;
    OwnModalHandling own;
    QStringList boxes;
    QTimer watch;
};

TEST_F(MainWindowMachineNotices, MaintenanceAndSpindleNoticesAreShownAndAnswered)
{
    // 200000 s run and no maintenance on record: due.
    const quint16 port = startMachine("FAKE-0001", "200000");
    ASSERT_NE(port, 0);
    watchBoxes();

    Translator translator(QCoreApplication::applicationDirPath());
    for (const int language : {0, 1}) {
        SCOPED_TRACE(language);
        const QString suffix = language == 0 ? QString() : QStringLiteral("_zh_CN");
        translator.setLanguage(language);
        QFile::remove(MachineController::maintenanceSettingsPath());
        const QString due = MainWindow::tr(
            "The machine has run more than 50 hours since its last maintenance. Clean it, "
            "lubricate the guide rails and lead screws, and check the belts.");
        if (language == 1)
            ASSERT_NE(due.left(10), QStringLiteral("The machin"));

        ASSERT_TRUE(connectMachine(port));
        ASSERT_TRUE(waitUntil([&] { return toastsSaying(due).size() == 1; }));
        ToastNotification *reminder = toastsSaying(due).first();
        QCoreApplication::processEvents();
        saveScreenshot(reminder->grab(), QStringLiteral("notice_maintenance") + suffix);
        // The drawer keeps it after the toast is gone.
        child<QPushButton>("btnMessage")->click();
        auto *drawer = window->findChild<MessageDrawerBox *>();
        ASSERT_TRUE(drawer->isVisible());
        MessageItem *entry = drawerItemSaying(due.left(20));
        ASSERT_NE(entry, nullptr);
        saveScreenshot(drawer->grab(), QStringLiteral("notice_drawer_maintenance") + suffix);
        EXPECT_EQ(storedRunningSeconds(QStringLiteral("FAKE-0001")), -1);
        ASSERT_TRUE(clickLink(entry, QStringLiteral("machine://maintenance-done")));
        EXPECT_EQ(storedRunningSeconds(QStringLiteral("FAKE-0001")), 200000);
        drawer->hide();

        // The spindle warning: once, then not again once the user has seen it.
        const QString hot = MainWindow::tr(
            "The spindle is overheating. Lower the load, or stop the job and let the spindle cool "
            "down.");
        emit CNCStateManager::instance().sigSpindleOverheated(nowUs());
        ASSERT_TRUE(waitUntil([&] { return toastsSaying(hot).size() == 1; }));
        emit CNCStateManager::instance().sigSpindleOverheated(nowUs());
        QCoreApplication::processEvents();
        EXPECT_EQ(toastsSaying(hot).size(), 1);
        ToastNotification *warning = toastsSaying(hot).first();
        saveScreenshot(warning->grab(), QStringLiteral("notice_spindle") + suffix);
        child<QPushButton>("btnMessage")->click();
        saveScreenshot(drawer->grab(), QStringLiteral("notice_drawer_spindle") + suffix);
        drawer->hide();
        ASSERT_TRUE(clickLink(warning, QStringLiteral("machine://spindle-seen")));
        emit CNCStateManager::instance().sigSpindleOverheated(nowUs());
        QCoreApplication::processEvents();
        EXPECT_EQ(toastsSaying(hot).size(), 1);

        // A reminder answered once is not raised again for the same running time.
        qDeleteAll(window->findChildren<ToastNotification *>());
        disconnectMachine();
        if (language == 0) {
            ASSERT_TRUE(connectMachine(port));
            QCoreApplication::processEvents();
            EXPECT_TRUE(toastsSaying(due).isEmpty());
            disconnectMachine();
        }
    }
    translator.setLanguage(0);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
}

// The record cannot be written: the answer says so in a box instead of passing in silence.
TEST_F(MainWindowMachineNotices, UnstorableMaintenanceIsReported)
{
    const quint16 port = startMachine("FAKE-0002", "900000");
    ASSERT_NE(port, 0);
    watchBoxes();
    ASSERT_TRUE(connectMachine(port));
    ASSERT_TRUE(waitUntil([&] {
        return !window->findChild<MessageDrawerBox *>()->findChildren<MessageItem *>().isEmpty();
    }));
    MessageItem *entry =
        window->findChild<MessageDrawerBox *>()->findChildren<MessageItem *>().first();
    // The file becomes a folder: nothing can be read or written there.
    const QString path = MachineController::maintenanceSettingsPath();
    QFile::remove(path);
    ASSERT_TRUE(QDir().mkpath(path));
    ASSERT_TRUE(clickLink(entry, QStringLiteral("machine://maintenance-done")));
    ASSERT_TRUE(waitUntil([&] { return !boxes.isEmpty(); }));
    EXPECT_EQ(boxes.first().toStdString(), "Machine|The maintenance could not be recorded.");
    QDir(path).removeRecursively();
    disconnectMachine();
}

} // namespace
} // namespace fenrik::test
