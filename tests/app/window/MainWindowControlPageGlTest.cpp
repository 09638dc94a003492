// The main window's machine control page against the fake machine on the X screen: connect,
// upload a program compressed for the machine, start it, and grab every sub-page in English
// and Chinese into the screens folder.
#include "WindowTestSupport.h"

#include "MachineTestSupport.h"
#include "fake/FakeMachine.h"

#include <control/ControlWidget.h>
#include <control/GCodeGLWidget.h>
#include <monitor/ControlWidgetDisplayPanel.h>
#include <i18n/Translator.h>
#include <machine/CNCStateManager.h>
#include <machine/ConfigManager.h>
#include <machine/ConnectionManager.h>
#include <machine/ConnectionType.h>
#include <machine/FileTransferManager.h>
#include <machine/session/MachineController.h>

#include <QGuiApplication>
#include <QLabel>
#include <QProgressDialog>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <algorithm>

namespace fenrik::test {

// Runs one session from end to end: a program is opened in the window, the page connects over
// local TCP to a fake machine inside the test process, the job is sent, and the pages are grabbed
// while the machine reports a running job. The fake acts on cues from the test, which announces
// the finished upload and switches the status report to Run itself. The fixture surrounds this
// with quick link settings and a reset of the status singleton, both needed before the window
// exists.
class MainWindowControlPage : public WindowTest
{
protected:
    void SetUp() override
    {
        // GoogleTest still calls TearDown after a skip, so TearDown also runs when no window was
        // set up.
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "no X display";
        ASSERT_TRUE(fenrik::test::loadQuickLinkConfig(settings.path()));
        CNCStateManager::instance().resetStatus();
        WindowTest::SetUp();
        window->resize(1100, 760);
        window->show();
    }

    void TearDown() override
    {
        // The window goes first, so nothing of it can write to the status after the reset below.
        // The settings folder and the fake are members, so they outlive it.
        WindowTest::TearDown();
        CNCStateManager::instance().resetStatus();
        EXPECT_TRUE(fenrik::test::loadDefaultLinkConfig(settings.path()));
    }

    QTemporaryDir settings;
    FakeMachine machine;
};

TEST_F(MainWindowControlPage, ConnectsUploadsStartsAndShowsEverySubPage)
{
    machine.setStatusReport("<Idle|MPos:0.000,0.000,0.000|WPos:0.000,0.000,0.000|C:2,0,0,0|FS:0,0>");
    machine.addFile(QStringLiteral("/sd/config.txt"), "coordinate.worksize_x = 420\n");
    machine.setConsoleReplies("ftype", {"ftype = lz"});
    const quint16 port = machine.listenTcp();
    ASSERT_NE(port, 0);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("plate.nc"));
    {
        // The inner scope closes the file, so its whole text is on disk before the window opens
        // it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Tool 2 is the one the fake machine has mounted; moves without a tool draw nothing.
        QByteArray text = "G21 G90\nM6 T2\nG0 Z5\n";
        for (int i = 0; i < 800; ++i)
            text += "G1 X" + QByteArray::number(10 + (i * 7) % 140) + " Y"
                    + QByteArray::number(10 + (i * 3) % 80) + " Z-1 F800\n";
        file.write(text + "G0 Z5\nM30\n");
    }
    auto *control = window->findChild<ControlWidget *>();
    ASSERT_NE(control, nullptr);
    ConnectionManager *link = control->machineController()->connectionManager();
    link->setAutoReconnect(false, 0);

    // The transfer's progress dialog is modal: closing it would cancel the upload, so the test
    // watches for message boxes itself.
    OwnModalHandling own;
    QStringList boxes;
    QTimer watch;
    // Fires in nested event loops too, so a message box that blocks its caller is closed instead
    // of hanging the test. Its text is kept for the check at the end.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (auto *box = qobject_cast<MyMessageBox *>(QApplication::activeModalWidget())) {
            boxes << box->text();
            box->close();
        }
    });
    watch.start(10);
    window->sltOpenProject(path);
    EXPECT_TRUE(control->isVisible());
    EXPECT_EQ(control->loadedProgramPath(), path);
    // The monitor panel reads the same program for its bed diagram and times.
    ControlWidgetDisplayPanel *panel = control->monitorPanel();
    // A message ends the wait as well, so a failed read shows at once with its reason instead of
    // as a timeout.
    EXPECT_TRUE(waitUntil([&] { return panel->gCodeFilePath() == path || !panel->lastMessage().isEmpty(); }));
    EXPECT_EQ(panel->gCodeFilePath(), path) << panel->lastMessage().toStdString();

    // The spy has to exist before the connect call, or a signal sent early would be missed.
    QSignalSpy finished(control->machineController(), &MachineController::initSequenceFinished);
    ASSERT_TRUE(control->sltConnectDev(QStringLiteral("127.0.0.1:%1").arg(port),
                                       ConnectionType::Wifi, QStringLiteral("Workshop mill")));
    ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }, 20000));
    ASSERT_TRUE(finished.at(0).at(0).toBool());
    const auto *badge = control->findChild<QLabel *>(QStringLiteral("lblDeviceState"));
    ASSERT_TRUE(waitUntil([&] { return badge->text() == QLatin1String("Idle"); }));

    // The machine keeps the program it unpacked from the container.
    const QString unpacked = QStringLiteral("/sd/gcodes/plate.nc");
    bool reported = false;
    bool shotProgress = false;
    QTimer tick;
    tick.setInterval(10);
    // Ticks while startJob runs its event loop, the only time the progress dialog can be caught.
    // Success is announced once, and not before the unpacked file exists on the fake.
    QObject::connect(&tick, &QTimer::timeout, [&] {
        auto *progress = control->findChild<QProgressDialog *>(QStringLiteral("transferProgress"));
        if (!shotProgress && progress && progress->isVisible()) {
            shotProgress = true;
            saveScreenshot(progress->grab(), QStringLiteral("control_upload_progress"));
        }
        if (!reported && machine.hasFile(unpacked)) {
            reported = true;
            machine.sendFrame(MachinePacketType::NORMAL_INFO, "upload success: /sd/gcodes/plate.nc");
        }
    });
    tick.start();
    ASSERT_TRUE(control->startJob(true)) << boxes.join('\n').toStdString();
    tick.stop();
    // Other frames may surround the play command, so the whole record is searched for the exact
    // path.
    EXPECT_TRUE(waitUntil([&] {
        const QList<FakeMachine::Frame> frames = machine.receivedFrames();
        return std::any_of(frames.begin(), frames.end(), [](const FakeMachine::Frame &frame) {
            return frame.command == static_cast<quint8>(MachinePacketType::COMMAND)
                   && frame.payload == "play /sd/gcodes/plate.nc";
        });
    }));
    machine.setStatusReport("<Run|MPos:1.000,0.000,0.000|WPos:1.000,0.000,0.000|C:2,0,0,0|FS:800,0>");
    EXPECT_TRUE(waitUntil([&] { return badge->text() == QLatin1String("Run"); }));

    Translator translator(QCoreApplication::applicationDirPath());
    for (const int language : {0, 1}) {
        translator.setLanguage(language);
        for (int page = 0; page < ControlWidget::kPageCount; ++page) {
            control->setCurrentPage(page);
            // Lets the page change and the new language be laid out before the grab.
            QCoreApplication::processEvents();
            if (page == 0)
                saveScreenshot(QPixmap::fromImage(control->gcodeView()->grabFramebuffer()),
                               QStringLiteral("control_view_%1").arg(language));
            saveScreenshot(window->grab(),
                           QStringLiteral("control_page_%1%2")
                               .arg(page)
                               .arg(language == 0 ? QString() : QStringLiteral("_zh_CN")));
        }
    }
    translator.setLanguage(0);
    control->setCurrentPage(0);
    control->stopJob();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
}

} // namespace fenrik::test
