#include "MachineTestSupport.h"
#include "fake/FakeMachine.h"
#include "fake/PtyPair.h"

#include <control/ControlWidget.h>
#include <control/GCodeGLWidget.h>
#include <control/internal/UploadRenameDialog.h>
#include <machine/CNCStateManager.h>
#include <machine/ConfigManager.h>
#include <machine/ConnectionManager.h>
#include <machine/FileSystemNetworkManager.h>
#include <machine/ConnectionType.h>
#include <machine/FileTransferManager.h>
#include <machine/SerialPortStream.h>
#include <machine/TransState.h>
#include <machine/session/HardwareManager.h>
#include <machine/session/MachineController.h>
#include <gcode/header/GcodeHeaderWriter.h>
#include <jobui/JobRunSettings.h>
#include <jobui/MachiningTaskManager.h>
#include <jobui/OperationRunConfig.h>
#include <jobui/WorkOriginAnchors.h>
#include <monitor/ControlWidgetDisplayPanel.h>
#include <monitor/DisplayGCodeMDIWdg.h>
#include <machine/session/SafetyManager.h>
#include <widgets/MyMessageBox.h>
#include <widgets/TooltipLabel.h>
#include <widgets/UnitDoubleSpinBox.h>

#include <support/HeldCall.h>
#include <support/QtPrinters.h>
#include <support/TempAppData.h>
#include <support/TestData.h>
#include <support/Wait.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>

namespace {

using fenrik::test::waitUntil;

QByteArray fileHash(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Md5);
}

// A program of about `lines` moves; large ones go compressed to an "lz" machine.
QByteArray program(int lines)
{
    QByteArray text = "G21\nG90\n";
    for (int i = 0; i < lines; ++i)
        text += "G1 X" + QByteArray::number(i % 100) + " Y" + QByteArray::number(i % 37) + " F600\n";
    return text;
}

// The page against the fake machine: its own session on the system clock, the real lzpack,
// and every message box answered (and remembered) as soon as it opens.
class ControlPageMachineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fenrik::test::loadQuickLinkConfig(settingsDir.path()));
        CNCStateManager::instance().resetStatus();

        machine.setStatusReport("<Idle|MPos:0.000,0.000,0.000|WPos:0.000,0.000,0.000|C:2,0,0,0|FS:0,0>");
        machine.addFile(QStringLiteral("/sd/config.txt"), "coordinate.worksize_x = 420\n");
        page = std::make_unique<ControlWidget>();
        page->resize(1100, 700);
        link()->fileTransferManager()->setLzpackProgram(
            fenrik::test::builtFile(FENRIK_LZPACK));
        link()->setAutoReconnect(false, 0);

        boxes.setInterval(10);
        QObject::connect(&boxes, &QTimer::timeout, [this] {
            auto *box = qobject_cast<MyMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            shown << box->text();
            QAbstractButton *button = box->button(QMessageBox::Cancel);
            if (!button)
                button = box->button(QMessageBox::Ok);
            if (button)
                button->click();
            else
                box->reject();
        });
        boxes.start();
    }

    void TearDown() override
    {
        boxes.stop();
        page.reset();
        CNCStateManager::instance().resetStatus();
    }

    ConnectionManager *link() const { return page->machineController()->connectionManager(); }

    bool connectPage(ConnectionType type, const QString &address, const QString &name)
    {
        QSignalSpy finished(page->machineController(), &MachineController::initSequenceFinished);
        if (!page->sltConnectDev(address, type, name))
            return false;
        if (!waitUntil([&] { return finished.count() == 1; }, 20000))
            return false;
        return finished.at(0).at(0).toBool();
    }

    // Connects over Wi-Fi to the fake machine and waits for its Idle report: the panel then
    // takes requests. Null when either fails.
    ControlWidgetDisplayPanel *connectIdlePanel()
    {
        const quint16 port = machine.listenTcp();
        if (port == 0 || !connectPage(ConnectionType::Wifi, QStringLiteral("127.0.0.1:%1").arg(port), "Bench"))
            return nullptr;
        if (!waitUntil([&] { return label("lblDeviceState") == QLatin1String("Idle"); }))
            return nullptr;
        return page->monitorPanel();
    }

    // Connects over Wi-Fi to a machine that names its model in the status report's identity
    // field and in its model reply, and waits until the model is known.
    bool connectModel(int identity, const char *modelReply, MachineModel model)
    {
        const quint16 port = machine.listenTcp();
        if (port == 0)
            return false;
        machine.setStatusReport(QByteArray("<Idle|MPos:0.000,0.000,0.000|WPos:0.000,0.000,0.000|C:")
                                + QByteArray::number(identity) + ",0,0,0|FS:0,0>");
        machine.setConsoleReplies("model", {modelReply});
        if (!connectPage(ConnectionType::Wifi, QStringLiteral("127.0.0.1:%1").arg(port), "Bench"))
            return false;
        return waitUntil([&] {
            return CNCStateManager::instance().machineStatus().info.modelCode == qint32(model);
        });
    }

    QString writeProgram(const QString &name, const QByteArray &content)
    {
        const QString path = work.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return {};
        file.write(content);
        return path;
    }

    QList<QByteArray> consoleLines() const
    {
        QList<QByteArray> lines;
        for (const FakeMachine::Frame &frame : machine.receivedFrames()) {
            if (frame.command == static_cast<quint8>(MachinePacketType::COMMAND))
                lines << frame.payload;
        }
        return lines;
    }

    bool sawLine(const QByteArray &line) const
    {
        const QList<QByteArray> lines = consoleLines();
        return std::any_of(lines.begin(), lines.end(),
                           [&](const QByteArray &each) { return each == line; });
    }

    QString label(const char *name) const
    {
        const auto *widget = page->findChild<QLabel *>(QLatin1String(name));
        return widget ? widget->text() : QString();
    }

    // Runs startJob in the event loop, doing `during` every 10 ms while it waits.
    bool runJob(const std::function<void()> &during)
    {
        QTimer tick;
        tick.setInterval(10);
        QObject::connect(&tick, &QTimer::timeout, during);
        tick.start();
        return page->startJob(true);
    }

    fenrik::test::TempAppData appData;
    QTemporaryDir settingsDir;
    QTemporaryDir work;
    FakeMachine machine;
    std::unique_ptr<ControlWidget> page;
    QTimer boxes;
    QStringList shown;
};

TEST_F(ControlPageMachineTest, ConnectsOverTcpShowsTheMachineAndItsNameSafely)
{
    const quint16 port = machine.listenTcp();
    ASSERT_NE(port, 0);
    // A right-to-left override in the name would show "mill" reversed and hide its end.
    ASSERT_TRUE(connectPage(ConnectionType::Wifi, QStringLiteral("127.0.0.1:%1").arg(port),
                            QStringLiteral("Bench\u202Emill\u0007")));
    const auto *name = page->findChild<TooltipLabel *>(QStringLiteral("lblDeviceName"));
    ASSERT_TRUE(name);
    EXPECT_FALSE(name->text().contains(QChar(0x202E)));
    EXPECT_FALSE(name->text().contains(QChar(0x07)));
    EXPECT_TRUE(name->text().startsWith(QStringLiteral("Bench")));
    EXPECT_TRUE(waitUntil([&] { return label("lblDeviceState") == QLatin1String("Idle"); }));
    EXPECT_TRUE(page->findChild<QWidget *>(QStringLiteral("btnImgDisconnectDev"))->isVisibleTo(page.get()));

    page->resetToNoDevice(true);
    EXPECT_FALSE(page->machineController()->isConnected());
    EXPECT_EQ(name->text().toStdString(), "No Device");
    EXPECT_TRUE(shown.isEmpty()) << shown.join('|').toStdString();
}

TEST_F(ControlPageMachineTest, UploadsACompressedProgramWaitsForTheMachineAndStartsIt)
{
    machine.setConsoleReplies("ftype", {"ftype = lz"});
    const quint16 port = machine.listenTcp();
    ASSERT_NE(port, 0);
    ASSERT_TRUE(connectPage(ConnectionType::Wifi, QStringLiteral("127.0.0.1:%1").arg(port), "Bench"));
    ASSERT_EQ(CNCStateManager::instance().ftype().toStdString(), "lz");
    const QByteArray content = program(2000);
    const QString path = writeProgram(QStringLiteral("my part.nc"), content);
    page->loadProgram(path);
    ASSERT_EQ(page->loadedProgramPath(), path);

    const QString unpacked = QStringLiteral("/sd/gcodes/my\x01part.nc");
    bool reported = false;
    int secondStarts = 0;
    const bool started = runJob([&] {
        // A second start while the first waits is refused.
        if (secondStarts == 0) {
            ++secondStarts;
            EXPECT_FALSE(page->startJob(true));
        }
        // The machine unpacks the file once it is there and then says so.
        if (!reported && machine.hasFile(unpacked)) {
            reported = true;
            machine.sendFrame(MachinePacketType::NORMAL_INFO,
                              "upload success: /sd/gcodes/my\x01part.nc");
        }
    });
    ASSERT_TRUE(started) << shown.join('|').toStdString();
    EXPECT_TRUE(reported);
    EXPECT_EQ(CNCStateManager::instance().jobFilePath(), QByteArray("/sd/gcodes/my\x01part.nc"));
    EXPECT_TRUE(waitUntil([&] { return sawLine("play /sd/gcodes/my\x01part.nc"); }))
        << "lines: " << consoleLines().size();
    page->stopJob();
    EXPECT_TRUE(waitUntil([&] {
        const QList<FakeMachine::Frame> frames = machine.receivedFrames();
        return std::any_of(frames.begin(), frames.end(), [](const FakeMachine::Frame &frame) {
            return frame.command == static_cast<quint8>(MachinePacketType::REALTIME)
                   && frame.payload == QByteArray(1, '\x18');
        });
    }));
    EXPECT_EQ(fileHash(path), QCryptographicHash::hash(content, QCryptographicHash::Md5));
    EXPECT_TRUE(shown.isEmpty()) << shown.join('|').toStdString();
}

TEST_F(ControlPageMachineTest, UploadsOverASerialLinkAndStartsTheJob)
{
    if (!PtyPair::socatAvailable())
        GTEST_SKIP() << "socat is not installed";
    PtyPair pty;
    ASSERT_TRUE(pty.start());
    ASSERT_TRUE(machine.openSerial(pty.machineEnd()));
    // A pty has no control lines to drive.
    link()->serialStream()->setDataTerminalReadyFunction([](QSerialPort &, bool) { return true; });
    ASSERT_TRUE(connectPage(ConnectionType::Serial, pty.programEnd(), QString()));
    const QString path = writeProgram(QStringLiteral("small.nc"), program(20));
    page->loadProgram(path);
    ASSERT_TRUE(runJob([] {})) << shown.join('|').toStdString();
    EXPECT_TRUE(machine.hasFile(QStringLiteral("/sd/gcodes/small.nc")));
    EXPECT_TRUE(waitUntil([&] { return sawLine("play /sd/gcodes/small.nc"); }));
    const auto *icon = page->findChild<QLabel *>(QStringLiteral("lblDevConnTypeIcon"));
    EXPECT_TRUE(icon->styleSheet().contains(QLatin1String("usb.svg")));
}

TEST_F(ControlPageMachineTest, LinkLostDuringTheUploadSaysSoAndKeepsTheProgram)
{
    const quint16 port = machine.listenTcp();
    ASSERT_NE(port, 0);
    ASSERT_TRUE(connectPage(ConnectionType::Wifi, QStringLiteral("127.0.0.1:%1").arg(port), "Bench"));
    machine.setTransferPacketSize(128);
    // The machine goes away halfway through its answer to the fifth data request.
    machine.addTransferFault(
        {FakeTransferPeer::Fault::Disconnect, MachinePacketType::FILE_DATA, 5});
    const QByteArray content = program(4000);
    const QString path = writeProgram(QStringLiteral("big.nc"), content);
    page->loadProgram(path);
    QSignalSpy notices(page.get(), &ControlWidget::sigTransferNotice);
    EXPECT_FALSE(page->startJob(true));
    EXPECT_FALSE(machine.hasFile(QStringLiteral("/sd/gcodes/big.nc")));
    EXPECT_TRUE(CNCStateManager::instance().jobFilePath().isEmpty());
    EXPECT_FALSE(sawLine("play /sd/gcodes/big.nc"));
    ASSERT_FALSE(notices.isEmpty());
    EXPECT_TRUE(notices.last().at(0).toString().contains(QLatin1String("upload failed")))
        << notices.last().at(0).toString().toStdString();
    // Nothing on disk or in the page is lost: the program stays loaded and unchanged.
    EXPECT_EQ(page->loadedProgramPath(), path);
    EXPECT_EQ(fileHash(path), QCryptographicHash::hash(content, QCryptographicHash::Md5));
}

TEST_F(ControlPageMachineTest, LinkLostDuringTheJobSaysSoAndKeepsTheProgram)
{
    link()->setAutoReconnect(true, 1);
    const quint16 port = machine.listenTcp();
    ASSERT_NE(port, 0);
    ASSERT_TRUE(connectPage(ConnectionType::Wifi, QStringLiteral("127.0.0.1:%1").arg(port), "Bench"));
    const QByteArray content = program(30);
    const QString path = writeProgram(QStringLiteral("job.nc"), content);
    page->loadProgram(path);
    ASSERT_TRUE(runJob([] {}));
    ASSERT_TRUE(waitUntil([&] { return sawLine("play /sd/gcodes/job.nc"); }));
    machine.setStatusReport("<Run|MPos:1.000,0.000,0.000|WPos:1.000,0.000,0.000|C:2,0,0,0|FS:600,0>");
    EXPECT_TRUE(waitUntil([&] { return label("lblDeviceState") == QLatin1String("Run"); }));

    QSignalSpy notices(page.get(), &ControlWidget::sigTransferNotice);
    machine.dropLink();
    EXPECT_TRUE(waitUntil([&] {
        return std::any_of(notices.begin(), notices.end(), [](const QList<QVariant> &args) {
            return args.at(0).toString().contains(QLatin1String("connection to the machine was lost"));
        });
    }));
    EXPECT_EQ(page->loadedProgramPath(), path);
    EXPECT_EQ(fileHash(path), QCryptographicHash::hash(content, QCryptographicHash::Md5));
}

// The packed program arrives whole but the link goes before the machine says it is unpacked:
// the start gives up instead of waiting for a word that cannot come.
TEST_F(ControlPageMachineTest, LinkLostBeforeTheMachineUnpacksEndsTheStart)
{
    machine.setConsoleReplies("ftype", {"ftype = lz"});
    const quint16 port = machine.listenTcp();
    ASSERT_NE(port, 0);
    ASSERT_TRUE(connectPage(ConnectionType::Wifi, QStringLiteral("127.0.0.1:%1").arg(port), "Bench"));
    const QByteArray content = program(2000);
    const QString path = writeProgram(QStringLiteral("packed.nc"), content);
    page->loadProgram(path);
    QSignalSpy notices(page.get(), &ControlWidget::sigTransferNotice);
    bool dropped = false;
    const bool started = runJob([&] {
        if (!dropped && machine.hasFile(QStringLiteral("/sd/gcodes/packed.nc"))) {
            dropped = true;
            machine.dropLink();
        }
    });
    EXPECT_TRUE(dropped);
    EXPECT_FALSE(started);
    EXPECT_TRUE(CNCStateManager::instance().jobFilePath().isEmpty());
    EXPECT_FALSE(sawLine("play /sd/gcodes/packed.nc"));
    ASSERT_FALSE(notices.isEmpty());
    EXPECT_TRUE(notices.last().at(0).toString().contains(QLatin1String("upload failed")))
        << notices.last().at(0).toString().toStdString();
    EXPECT_EQ(page->loadedProgramPath(), path);
}

// A name the machine refuses is changed in the rename dialog; the copy under the new name is
// made in the mirror folder, uploaded and run, and the source stays as it was.
TEST_F(ControlPageMachineTest, ARefusedNameIsRenamedIntoACopyAndRun)
{
    const quint16 port = machine.listenTcp();
    ASSERT_NE(port, 0);
    ASSERT_TRUE(connectPage(ConnectionType::Wifi, QStringLiteral("127.0.0.1:%1").arg(port), "Bench"));
    const QByteArray content = program(10);
    const QString path = writeProgram(QStringLiteral("part|1.nc"), content);
    page->loadProgram(path);
    QStringList tried;
    const bool started = runJob([&] {
        auto *dialog = dynamic_cast<UploadRenameDialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        auto *edit = dialog->findChild<QLineEdit *>();
        // First a name with another extension, which is refused, then a good one.
        const QString name = tried.isEmpty() ? QStringLiteral("part-1.gcode") : QStringLiteral("part-1.nc");
        tried << name;
        edit->setText(name);
        dialog->accept();
        if (tried.size() > 3)
            dialog->reject();
    });
    ASSERT_TRUE(started) << shown.join('|').toStdString();
    EXPECT_EQ(tried, QStringList({"part-1.gcode", "part-1.nc"}));
    EXPECT_TRUE(machine.hasFile(QStringLiteral("/sd/gcodes/part-1.nc")));
    EXPECT_TRUE(waitUntil([&] { return sawLine("play /sd/gcodes/part-1.nc"); }));
    EXPECT_EQ(fileHash(path), QCryptographicHash::hash(content, QCryptographicHash::Md5));
    const QString copy = page->loadedProgramPath();
    EXPECT_EQ(QFileInfo(copy).fileName(), QStringLiteral("part-1.nc"));
    EXPECT_TRUE(copy.startsWith(FileTransferManager::localMirrorDir(QStringLiteral("/sd/gcodes/x.nc"))))
        << copy.toStdString();
    EXPECT_EQ(fileHash(copy), fileHash(path));
}

// The start renames the program while its read still runs: the read that ends after it keeps
// the copy as the program to run, and so does a run set up on the panel, which still names the
// source; a load the user starts afterwards takes over.
TEST_F(ControlPageMachineTest, AReadEndingAfterTheRenameKeepsTheCopy)
{
    const quint16 port = machine.listenTcp();
    ASSERT_NE(port, 0);
    ASSERT_TRUE(
        connectPage(ConnectionType::Wifi, QStringLiteral("127.0.0.1:%1").arg(port), "Bench"));
    const QString path = writeProgram(QStringLiteral("part|2.nc"), program(10));
    auto *panel = page->findChild<ControlWidgetDisplayPanel *>();
    ASSERT_TRUE(panel);
    QSignalSpy reads(panel, &ControlWidgetDisplayPanel::loadFinished);
    fenrik::test::HeldCall read("program read");
    page->loadProgram(path);
    ASSERT_TRUE(read.waitHeld());
    const bool started = runJob([&] {
        auto *dialog = dynamic_cast<UploadRenameDialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        dialog->findChild<QLineEdit *>()->setText(QStringLiteral("part-2.nc"));
        dialog->accept();
    });
    ASSERT_TRUE(started) << shown.join('|').toStdString();
    EXPECT_TRUE(reads.isEmpty());
    const QString copy = page->loadedProgramPath();
    EXPECT_EQ(QFileInfo(copy).fileName(), QStringLiteral("part-2.nc"));

    read.release();
    ASSERT_TRUE(waitUntil([&] { return reads.count() == 1; }));
    EXPECT_TRUE(reads.first().at(0).toBool());
    EXPECT_EQ(page->loadedProgramPath(), copy);
    emit panel->sigRunConfig(OperationRunConfig{}, false);
    EXPECT_EQ(page->loadedProgramPath(), copy);

    page->loadProgram(path);
    ASSERT_TRUE(waitUntil([&] { return reads.count() == 2; }));
    EXPECT_TRUE(reads.last().at(0).toBool());
    EXPECT_EQ(page->loadedProgramPath(), path);
    emit panel->sigRunConfig(OperationRunConfig{}, false);
    EXPECT_EQ(page->loadedProgramPath(), path);
}

TEST_F(ControlPageMachineTest, AMachineMetMidJobIsAskedForItsRunningFile)
{
    machine.setStatusReport("<Run|MPos:1.000,0.000,0.000|WPos:1.000,0.000,0.000|C:2,0,0,0|FS:600,0>");
    const quint16 port = machine.listenTcp();
    ASSERT_NE(port, 0);
    ASSERT_TRUE(connectPage(ConnectionType::Wifi, QStringLiteral("127.0.0.1:%1").arg(port), "Bench"));
    EXPECT_TRUE(waitUntil([&] {
        const QList<FakeMachine::Frame> frames = machine.receivedFrames();
        return std::any_of(frames.begin(), frames.end(), [](const FakeMachine::Frame &frame) {
            return frame.command == ControlWidget::kRunningFileQuery && frame.payload.isEmpty();
        });
    }));
}

TEST_F(ControlPageMachineTest, RenamingSendsTheNameAndRefusesWhatItCannotSend)
{
    const quint16 port = machine.listenTcp();
    ASSERT_NE(port, 0);
    ASSERT_TRUE(connectPage(ConnectionType::Wifi, QStringLiteral("127.0.0.1:%1").arg(port),
                            QStringLiteral("Bench mill")));
    // A line break would end the console line and start a command of its own.
    EXPECT_FALSE(page->renameMachine(QStringLiteral("mill\nreset")));
    EXPECT_FALSE(page->renameMachine(QString()));
    EXPECT_TRUE(page->renameMachine(QStringLiteral("Shop mill 2")));
    EXPECT_TRUE(waitUntil([&] { return sawLine("config-set sd wifi.machine_name Shop mill 2"); }));
    EXPECT_FALSE(sawLine("reset"));
    EXPECT_EQ(shown, QStringList({"Invalid characters", "The name is not empty!",
                                  "Rename success. Restart device and FenrikStudio required."}));
    shown.clear();

    // The dialog starts from the whole name, never from the header's shortened one, and takes
    // at most 23 characters.
    QString offered;
    int maxLength = 0;
    QTimer::singleShot(0, page.get(), [&] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->objectName(), QStringLiteral("RenameWidget"));
        auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("lineEdit"));
        ASSERT_TRUE(edit);
        offered = edit->text();
        maxLength = edit->maxLength();
        dialog->reject();
    });
    page->findChild<QPushButton *>(QStringLiteral("btnImgDevRename"))->click();
    EXPECT_EQ(offered, QStringLiteral("Bench mill"));
    EXPECT_EQ(maxLength, 23);

    page->resetToNoDevice(true);
    // Nothing can be sent without a link: no success is claimed.
    EXPECT_FALSE(page->renameMachine(QStringLiteral("Other")));
    EXPECT_EQ(shown, QStringList({"The new name was not sent: the machine is not connected."}));
}

// An alarm is prompted once while it lasts, with the reason the machine gives and the way out
// it allows; the prompt goes when the alarm does.
TEST_F(ControlPageMachineTest, AnAlarmIsPromptedOnceWithItsReasonAndWayOut)
{
    boxes.stop();
    struct Case
    {
        int code;
        const char *text;
        const char *confirm;
        QByteArray sent;
    };
    const Case cases[] = {
        {1, "Machine Halted!\nReason: Halt Manually", "Unlock", "$X"},
        {21, "Machine Halted!\nReason: Hard Limit Triggered, reset needed", "Reset", "reset"},
        {99, "Machine Halted!\nReason: Unknown Error (99)", "Reset", "reset"},
    };
    const quint16 port = machine.listenTcp();
    ASSERT_NE(port, 0);
    ASSERT_TRUE(connectPage(ConnectionType::Wifi, QStringLiteral("127.0.0.1:%1").arg(port), "Bench"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        machine.setStatusReport("<Alarm|MPos:0.000,0.000,0.000|WPos:0.000,0.000,0.000|C:2,0,0,0|H:"
                                + QByteArray::number(c.code) + "|FS:0,0>");
        MyMessageBox *prompt = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            prompt = page->findChild<MyMessageBox *>(QStringLiteral("machinePrompt"));
            return prompt && prompt->isVisible();
        }));
        EXPECT_EQ(prompt->text().toStdString(), c.text);
        // Later records of the same alarm leave the prompt as it is.
        QSignalSpy status(page->machineController(), &MachineController::sigStatusDataReceived);
        ASSERT_TRUE(waitUntil([&] { return status.count() >= 2; }));
        EXPECT_EQ(page->findChildren<MyMessageBox *>(QStringLiteral("machinePrompt")).size(), 1);
        QAbstractButton *confirm = nullptr;
        for (QAbstractButton *button : prompt->buttons())
            if (button->text() == QLatin1String(c.confirm))
                confirm = button;
        ASSERT_TRUE(confirm);
        confirm->click();
        EXPECT_TRUE(waitUntil([&] { return sawLine(c.sent); }));
        machine.setStatusReport("<Idle|MPos:0.000,0.000,0.000|WPos:0.000,0.000,0.000|C:2,0,0,0|FS:0,0>");
        EXPECT_TRUE(waitUntil([&] { return label("lblDeviceState") == QLatin1String("Idle"); }));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(waitUntil([&] {
            MyMessageBox *left = page->findChild<MyMessageBox *>(QStringLiteral("machinePrompt"));
            return !left || !left->isVisible();
        }));
    }
}

TEST_F(ControlPageMachineTest, FirmwareGoesToTheFirmwarePathAnnouncedOnce)
{
    machine.setConsoleReplies("ftype", {"ftype = lz"});
    const quint16 port = machine.listenTcp();
    ASSERT_NE(port, 0);
    ASSERT_TRUE(connectPage(ConnectionType::Wifi, QStringLiteral("127.0.0.1:%1").arg(port), "Bench"));
    QSignalSpy offered(page.get(), &ControlWidget::sigControlFirmwareUpdate);
    page->sltControlFirmwareUpdate(true);
    EXPECT_EQ(offered.count(), 1);
    EXPECT_FALSE(page->findChild<QLabel *>(QStringLiteral("label_Update_Icon"))->styleSheet().isEmpty());

    // Large enough to be packed if it were a program: firmware never is.
    const QByteArray image(20000, '\x5a');
    const QString path = writeProgram(QStringLiteral("update.bin"), image);
    QSignalSpy finished(page->machineController(), &MachineController::sigTransferFinished);
    ASSERT_TRUE(page->sltUpdateFirmware(path));
    ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }, 20000));
    EXPECT_EQ(finished.at(0).at(0).value<TransState>(), UPLOAD_SUCCESS);
    EXPECT_EQ(machine.file(QStringLiteral("/sd/firmware.bin")), image);

    const QByteArray second(3000, '\x33');
    ASSERT_TRUE(page->sltUpdateFirmwareByteArray(second));
    ASSERT_TRUE(waitUntil([&] { return finished.count() == 2; }, 20000));
    EXPECT_EQ(finished.at(1).at(0).value<TransState>(), UPLOAD_SUCCESS);
    EXPECT_EQ(machine.file(QStringLiteral("/sd/firmware.bin")), second);
    int announced = 0;
    for (const FakeMachine::Frame &frame : machine.receivedFrames())
        announced += frame.command == 0xB0 && frame.payload == "upload /sd/firmware.bin";
    EXPECT_EQ(announced, 2);
    EXPECT_TRUE(shown.isEmpty()) << shown.join('|').toStdString();
}

// Any download but the machine settings the connection reads.
bool sentDownload(const FakeMachine &machine)
{
    const QList<FakeMachine::Frame> frames = machine.receivedFrames();
    return std::any_of(frames.begin(), frames.end(), [](const FakeMachine::Frame &frame) {
        return frame.payload.startsWith("download ") && !frame.payload.endsWith("/config.txt");
    });
}

TEST_F(ControlPageMachineTest, SelectDownloadsAnEscapedNameIntoTheMirrorAndOpensIt)
{
    const QByteArray content = program(40);
    machine.addFile(QStringLiteral("/sd/gcodes/sub/my\x01part.nc"), content);
    const quint16 port = machine.listenTcp();
    ASSERT_NE(port, 0);
    ASSERT_TRUE(connectPage(ConnectionType::Wifi, QStringLiteral("127.0.0.1:%1").arg(port), "Bench"));
    page->sltHandleDownloadRequest(0, "/sd/gcodes/sub/my\x01part.nc");
    ASSERT_TRUE(waitUntil([&] { return shown.contains(QStringLiteral("Select file has been loaded!")); },
                          20000))
        << shown.join('|').toStdString();
    const QString local = appData.appDataDir() + QStringLiteral("/GCodes/sub/my part.nc");
    EXPECT_EQ(page->downloadTarget(), local);
    QFile file(local);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), content);
    EXPECT_EQ(file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    EXPECT_EQ(CNCStateManager::instance().jobFilePath(), QByteArray("/sd/gcodes/sub/my part.nc"));
}

TEST_F(ControlPageMachineTest, SavedVideoGoesToTheChosenFileUserOnlyAndLeavesNoMirrorCopy)
{
    const QByteArray content(20000, 'v');
    machine.addFile(QStringLiteral("/sd/videos/clip.mp4"), content);
    const quint16 port = machine.listenTcp();
    ASSERT_NE(port, 0);
    ASSERT_TRUE(connectPage(ConnectionType::Wifi, QStringLiteral("127.0.0.1:%1").arg(port), "Bench"));
    const QString chosen = work.filePath(QStringLiteral("saved.mp4"));
    QString suggested;
    page->setSaveFileChooser([&](const QString &offer) {
        suggested = offer;
        return chosen;
    });
    page->sltHandleDownloadRequest(1, "/sd/videos/clip.mp4");
    ASSERT_TRUE(waitUntil([&] {
        return shown.contains(QStringLiteral("The file has been successfully downloaded!"));
    }, 20000)) << shown.join('|').toStdString();
    EXPECT_TRUE(suggested.endsWith(QStringLiteral("/clip.mp4")));
    QFile file(chosen);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), content);
    EXPECT_EQ(file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    EXPECT_FALSE(QFile::exists(appData.appDataDir() + QStringLiteral("/Videos/clip.mp4")));
}

TEST_F(ControlPageMachineTest, CancelledOrUnsafeDownloadsSendNothing)
{
    machine.addFile(QStringLiteral("/sd/gcodes/a.nc"), program(5));
    const quint16 port = machine.listenTcp();
    ASSERT_NE(port, 0);
    ASSERT_TRUE(connectPage(ConnectionType::Wifi, QStringLiteral("127.0.0.1:%1").arg(port), "Bench"));
    page->setSaveFileChooser([](const QString &) { return QString(); });
    page->sltHandleDownloadRequest(1, "/sd/gcodes/a.nc");
    EXPECT_TRUE(shown.contains(QStringLiteral("Cancel the DownLoad Option!")));
    // Names from the machine never lead out of the mirror folders.
    for (const char *path : {"/sd/gcodes/../../../.bashrc", "/sd/gcodes/sub/../../x.nc", "/etc/passwd",
                             "/sd/gcodes/", "/sd/gcodes/a\\..\\b.nc"}) {
        shown.clear();
        page->sltHandleDownloadRequest(0, path);
        EXPECT_TRUE(shown.contains(QStringLiteral("Download Failed"))) << path;
    }
    QTest::qWait(0);
    EXPECT_FALSE(sentDownload(machine));
    EXPECT_FALSE(QFile::exists(appData.root() + QStringLiteral("/.bashrc")));
}

TEST_F(ControlPageMachineTest, RunningFileReplyLoadsAMatchingMirrorCopyWithoutDownloading)
{
    const QByteArray content = program(30);
    const QString local = appData.writeFile(QStringLiteral("GCodes/deep/my job.nc"), content);
    const QString md5 = FileTransferManager::fileMd5(local);
    const quint16 port = machine.listenTcp();
    ASSERT_NE(port, 0);
    ASSERT_TRUE(connectPage(ConnectionType::Wifi, QStringLiteral("127.0.0.1:%1").arg(port), "Bench"));
    // The one shown; a prompt closed before may wait for its deletion.
    auto prompt = [&]() -> MyMessageBox * {
        for (MyMessageBox *box : page->findChildren<MyMessageBox *>(QStringLiteral("machinePrompt")))
            if (box->isVisible())
                return box;
        return nullptr;
    };
    auto confirm = [&] {
        MyMessageBox *box = prompt();
        QAbstractButton *button = nullptr;
        for (QAbstractButton *candidate : box ? box->findChildren<QAbstractButton *>() : QList<QAbstractButton *>())
            if (candidate->text() == QLatin1String("Confirm"))
                button = candidate;
        return button;
    };
    for (const QString &reply : {QStringLiteral("/sd/gcodes/job.nc"), QStringLiteral("/sd/gcodes/job.nc|"),
                                 QStringLiteral("|") + md5, QString()}) {
        page->sltQueryInfoReceived(reply);
        EXPECT_FALSE(prompt()) << reply.toStdString();
    }
    // Names that map to no card file the mirror holds are refused by name, nothing fetched.
    for (const QString &name : {QStringLiteral("/sd/jobs/a.nc"), QStringLiteral("/sd/gcodes/../x.nc"),
                                QStringLiteral("/sd/gcodes/a\ab.nc"), QStringLiteral("/sd/gcodes/\uFFFD.nc")}) {
        shown.clear();
        page->sltQueryInfoReceived(name + QLatin1Char('|') + md5);
        ASSERT_TRUE(confirm()) << name.toStdString();
        confirm()->click();
        ASSERT_TRUE(waitUntil([&] { return !shown.isEmpty(); })) << name.toStdString();
        EXPECT_TRUE(shown.last().startsWith(QStringLiteral("The file the machine names ("))) << shown.last().toStdString();
        EXPECT_TRUE(page->loadedProgramPath().isEmpty());
    }
    // The machine's byte form of the blank: the mirror copy is the panel's program, run from the card.
    page->sltQueryInfoReceived(QStringLiteral("/sd/gcodes/deep/my\x01job.nc|") + md5);
    ASSERT_TRUE(prompt());
    EXPECT_EQ(prompt()->text(), QStringLiteral("Do you want to download and open the remote file?"));
    ASSERT_TRUE(confirm());
    confirm()->click();
    EXPECT_EQ(page->loadedProgramPath(), local);
    EXPECT_EQ(CNCStateManager::instance().jobFilePath(), QByteArray("/sd/gcodes/deep/my job.nc"));
    QTest::qWait(0);
    EXPECT_FALSE(sentDownload(machine));
}

TEST_F(ControlPageMachineTest, RunningFileReplyDownloadsWhenTheLocalCopyDiffers)
{
    const QByteArray content = program(60);
    machine.addFile(QStringLiteral("/sd/gcodes/job.nc"), content);
    const QString local = appData.writeFile(QStringLiteral("GCodes/job.nc"), "G0 X1\n");
    const QString md5 = QString::fromLatin1(
        QCryptographicHash::hash(content, QCryptographicHash::Md5).toHex());
    const quint16 port = machine.listenTcp();
    ASSERT_NE(port, 0);
    ASSERT_TRUE(connectPage(ConnectionType::Wifi, QStringLiteral("127.0.0.1:%1").arg(port), "Bench"));
    page->sltQueryInfoReceived(QStringLiteral("/sd/gcodes/job.nc|") + md5);
    auto *box = page->findChild<MyMessageBox *>(QStringLiteral("machinePrompt"));
    ASSERT_TRUE(box);
    QAbstractButton *confirm = nullptr;
    for (QAbstractButton *button : box->findChildren<QAbstractButton *>())
        if (button->text() == QLatin1String("Confirm"))
            confirm = button;
    ASSERT_TRUE(confirm);
    confirm->click();
    ASSERT_TRUE(waitUntil([&] { return shown.contains(QStringLiteral("Select file has been loaded!")); },
                          20000))
        << shown.join('|').toStdString();
    EXPECT_EQ(fileHash(local), QCryptographicHash::hash(content, QCryptographicHash::Md5));
    EXPECT_EQ(CNCStateManager::instance().jobFilePath(), QByteArray("/sd/gcodes/job.nc"));
}

TEST_F(ControlPageMachineTest, ASaveThatCannotBeWrittenSaysSoAndKeepsTheMirrorCopy)
{
    const QByteArray content = program(20);
    machine.addFile(QStringLiteral("/sd/gcodes/part.nc"), content);
    const quint16 port = machine.listenTcp();
    ASSERT_NE(port, 0);
    ASSERT_TRUE(connectPage(ConnectionType::Wifi, QStringLiteral("127.0.0.1:%1").arg(port), "Bench"));
    // A folder that is a file: nothing can be written below it.
    const QString blocker = writeProgram(QStringLiteral("blocker"), "x");
    page->setSaveFileChooser([&](const QString &) { return blocker + QStringLiteral("/part.nc"); });
    page->sltHandleDownloadRequest(1, "/sd/gcodes/part.nc");
    ASSERT_TRUE(waitUntil([&] {
        return shown.contains(QStringLiteral("The downloaded file could not be saved there."));
    }, 20000)) << shown.join('|').toStdString();
    EXPECT_FALSE(shown.contains(QStringLiteral("The file has been successfully downloaded!")));
    EXPECT_EQ(fileHash(appData.appDataDir() + QStringLiteral("/GCodes/part.nc")),
              QCryptographicHash::hash(content, QCryptographicHash::Md5));
}

TEST(ControlPageRemotePath, UnescapesTheMachineForm)
{
    EXPECT_EQ(FileSystemNetworkManager::unescapeArgument("/sd/gcodes/a\x01" "b\x02\x03\x04\x05.nc"),
              "/sd/gcodes/a b?*!~.nc");
    EXPECT_EQ(FileSystemNetworkManager::unescapeArgument("/sd/\x06plain"), "/sd/\x06plain");
    EXPECT_EQ(FileSystemNetworkManager::unescapeArgument(""), "");
}

TEST(ControlPageRemotePath, FollowsTheMachineRules)
{
    QTemporaryDir dir;
    auto make = [&](const QString &name, int size) {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(size, 'x'));
        return path;
    };
    struct Case
    {
        const char *name;
        int size;
        const char *ftype;
        const char *folder;
        const char *remote;
    };
    const Case cases[] = {
        {"part.nc", 4096, "lz", "/sd/gcodes/", "/sd/gcodes/part.nc"},
        {"part.nc", 4097, "lz", "/sd/gcodes/", "/sd/gcodes/part.nc.lz"},
        {"part.nc", 9000, "", "/sd/gcodes", "/sd/gcodes/part.nc"},
        {"update.bin", 9000, "lz", "/sd/gcodes/sub", "/sd/firmware.bin"},
        {"update.BIN", 100, "lz", "/sd/gcodes/", "/sd/gcodes/update.BIN"},
        {"my part!.nc", 10, "lz", "/sd/gcodes/", "/sd/gcodes/my\x01part\x04.nc"},
    };
    for (const Case &c : cases) {
        const QString path = make(QString::fromUtf8(c.name), c.size);
        const bool packed = ControlWidget::uploadsCompressed(path, QString::fromLatin1(c.ftype));
        EXPECT_EQ(ControlWidget::remoteUploadPath(path, QString::fromLatin1(c.folder), packed)
                      .toStdString(),
                  c.remote)
            << c.name << " " << c.size;
    }
}

TEST(ControlPageFileName, ChecksTheMachineNameRules)
{
    struct Case
    {
        QString name;
        int maxBytes;
        bool refuseHan;
        const char *error;
    };
    const Case cases[] = {
        {QStringLiteral("."), 48, true, "Enter a file name."},
        {QString(), 48, true, "Enter a file name."},
        {QStringLiteral("part.nc"), 48, true, ""},
        {QStringLiteral("part .nc "), 48, true, "Invalid characters"},
        {QStringLiteral("a|b.nc"), 48, true, "Invalid characters"},
        {QStringLiteral("a\tb.nc"), 48, true, "Invalid characters"},
        {QString(49, QLatin1Char('a')), 48, true, "Name too long"},
        {QString(59, QLatin1Char('a')) + QLatin1Char('.'), 48, true,
         "Invalid characters; Name too long"},
        {QStringLiteral("零件.nc"), 48, true, "Chinese characters not allowed"},
        {QStringLiteral("零件.nc"), 230, false, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ControlWidget::validateMachineFileName(c.name, c.maxBytes, c.refuseHan).toStdString(),
                  c.error)
            << c.name.toStdString();
}

// The device-control sub-page is the monitor panel: it reads the program the page loads, and
// each of its requests reaches the machine as the one command the page's action sends.
TEST_F(ControlPageMachineTest, MonitorPanelRequestsReachTheMachineAsTheirCommands)
{
    const quint16 port = machine.listenTcp();
    ASSERT_NE(port, 0);
    ASSERT_TRUE(connectPage(ConnectionType::Wifi, QStringLiteral("127.0.0.1:%1").arg(port), "Bench"));
    ControlWidgetDisplayPanel *panel = page->monitorPanel();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->isAncestorOf(page->gcodeView()));

    struct Case
    {
        const char *name;
        std::function<void()> request;
        QByteArray line;
    };
    const double none = std::numeric_limits<double>::quiet_NaN();
    const std::vector<Case> cases = {
        {"pause", [&] { emit panel->sigPauseProcess(); }, "suspend"},
        {"resume", [&] { emit panel->sigResumeProcess(); }, "resume"},
        {"abort", [&] { emit panel->sigAbortProcess(); }, "abort"},
        {"console", [&] { emit panel->sigExecCommand(QStringLiteral("M8")); }, "M8"},
        {"feed", [&] { emit panel->sigSetSpeedVal(150); }, "M220 S150"},
        {"spindle", [&] { emit panel->sigSetspindleVal(80); }, "M223 S80"},
        {"laser", [&] { emit panel->sigSetLaserScale(40); }, "M325 S40"},
        {"home", [&] { emit panel->sigSetHomeAllAxes(); }, "$H"},
        {"unlock", [&] { emit panel->sigUnlock(); }, "$X"},
        {"reset", [&] { emit panel->sigReset(); }, "reset"},
        {"work X", [&] { emit panel->sigSetCoordinateOriginPt(12.5, none, none, none); },
         "G21 G10L20P0 X12.5000"},
        {"3D probe tool", [&] { emit panel->sigSetchangeTLO("d"); }, "M6T9999"},
        {"tool drop", [&] { emit panel->sigDropTool(); }, "M6T-1"},
        {"tool calibration", [&] { emit panel->sigSetCalibrate(); }, "M491"},
        {"tool number", [&] { emit panel->sigSetTLO("3"); }, "M493.2T3"},
        {"laser test", [&] { emit panel->sigSetLaserVal(false); }, "M324"},
        {"spindle off", [&] { emit panel->sigSetspindleSHVal(false, 0); }, "M332"},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.name);
        each.request();
        EXPECT_TRUE(waitUntil([&] { return sawLine(each.line); }, 5000))
            << consoleLines().join('|').toStdString();
    }

    // The program the page loads is read by the panel too, and its run button starts it
    // through the page's upload.
    // The fake machine has tool 2 mounted; the program asks for it.
    const QString path = writeProgram(QStringLiteral("panel.nc"), "M6 T2\n" + program(30));
    page->loadProgram(path);
    ASSERT_TRUE(waitUntil([&] { return panel->gCodeFilePath() == path && !panel->isLoading(); }));
    EXPECT_EQ(page->loadedProgramPath(), path);
    ASSERT_TRUE(waitUntil([&] { return label("lblDeviceState") == QLatin1String("Idle"); }));
    auto *run = panel->findChild<QPushButton *>(QStringLiteral("btnMainRun"));
    ASSERT_TRUE(run);
    QTimer::singleShot(0, run, &QPushButton::click);
    EXPECT_TRUE(waitUntil([&] { return sawLine("play /sd/gcodes/panel.nc"); }, 20000))
        << panel->lastMessage().toStdString() << " | " << shown.join('|').toStdString();
    EXPECT_TRUE(machine.hasFile(QStringLiteral("/sd/gcodes/panel.nc")));
}

// Console lines typed at the machine, each case from machine (100, 50, -5) with the work origin
// at the machine's zero and the modes unknown to the console (set by lines of others). Every
// refused line stays in the entry with its reason, none of them reaches the machine, and the
// machine never stands past its travel.
TEST_F(ControlPageMachineTest, MdiConsoleNeverMovesTheMachinePastItsTravel)
{
    machine.enableFirmware(FakeFirmware::Settings{});
    // Every case waits for a few status reports: the session asks for them often.
    ASSERT_TRUE(fenrik::test::loadQuickLinkConfig(settingsDir.path(), "status_poll_interval=40\n"));
    ASSERT_TRUE(connectIdlePanel());
    MachineController *controller = page->machineController();
    DisplayGCodeMDIWdg *mdi = page->gcodeText();
    SafetyManager *safety = controller->safetyManager();
    ASSERT_TRUE(mdi && safety);
    safety->setAxisLimits("X", -10, 300);
    safety->setAxisLimits("Y", -10, 200);
    safety->setAxisLimits("Z", -80, 10);
    auto *entry = mdi->findChild<QLineEdit *>(QStringLiteral("lineEdit_MDI_EnterCmd"));
    ASSERT_TRUE(entry);

    struct Step
    {
        const char *line;
        // Empty when the line goes out; else a part of the reason the console shows.
        const char *why;
    };
    struct Case
    {
        const char *name;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"jog", {{"$J=G91 X900 F1000", "travel on X"}, {"$J=G21 G91 X100 F1000", ""}}},
        {"relative on its own line", {{"G21 G91", ""}, {"G0 X120", ""}, {"G0 X120 (again)", "travel on X"}}},
        {"inches on their own line", {{"G20", ""}, {"G0 X100", "travel on X"}}},
        {"inches and relative", {{"G20 G91", ""}, {"G0 X8", "travel on X"}, {"G0 X7", ""}}},
        {"G92", {{"G21 G92 X-900", ""}, {"G21 G90 G0 X12", "travel on X"}}},
        {"G10 L20", {{"G21 G10 L20 P0 X-900", ""}, {"G21 G90 G0 X12", "travel on X"}}},
        {"G28 through a point", {{"G28 X900", "G28"}, {"G28", "G28"}}},
        {"G53", {{"G21 G53 G0 X305", "travel on X"}, {"G21 G53 G0 X295", ""}}},
        {"huge radius", {{"G17 G21 G90 G2 X100 Y50 R1e300 F100", "E300"},
                         {"G17 G21 G90 G2 X100 Y60 R100000000 F100", "out of range"}}},
        {"feeds", {{"G21 G91 G1 X1 F1e308", "E308"}, {"G21 G91 G1 X1 F-100", "feed"},
                   {"G21 G91 G1 X1 F100000000", "out of range"}, {"G21 G91 G1 X1 F500", ""}}},
        {"arc extent", {{"G17 G21 G91 G3 X140 Y0 I70 J0 F100", "travel on Y"},
                        {"G17 G21 G91 G2 X140 Y0 I70 J0 F100", ""}}},
        {"full circle", {{"G17 G21 G91 G2 X0 Y0 I0 J80 F100", "travel on Y"}}},
        {"lower case and comments", {{"g21 g90 g0 x10 (x900)", ""}, {"g91 g0 x295", "travel on X"}}},
        {"parameters", {{"G21 G90 G0 X#1", "Parameters"}}},
        {"a buffered program line", {{"buffer G21 G90 G0 X900", "travel on X"}}},
        {"machine settings", {{"$130=900", "settings"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The test's own lines put the machine back; the console takes them as lines of others.
        QSignalSpy reports(controller, &MachineController::sigStatusDataReceived);
        for (const char *line : {"G92.1", "G10 L2 P1 X0 Y0 Z0", "G21 G90 G54 G53 G0 X100 Y50 Z-5"})
            controller->sendCommand(QString::fromLatin1(line), true);
        // The first report after them tells the console of these lines, two more settle it.
        ASSERT_TRUE(waitUntil([&] {
            const std::optional<MdiLineChecker::Axes> at = mdi->lineChecker().state().machine;
            return reports.count() >= 3 && mdi->lineChecker().settled() && at && (*at)[0] == 100
                   && (*at)[1] == 50;
        })) << "the console never saw the machine settle";
        std::vector<QByteArray> refused;
        for (const Step &step : c.steps) {
            SCOPED_TRACE(step.line);
            entry->setText(QString::fromLatin1(step.line));
            QTest::keyClick(entry, Qt::Key_Return);
            if (*step.why) {
                EXPECT_TRUE(mdi->lastRefusal().contains(QLatin1String(step.why)))
                    << mdi->lastRefusal().toStdString();
                EXPECT_EQ(entry->text(), QString::fromLatin1(step.line));
                refused.push_back(step.line);
            } else {
                EXPECT_TRUE(mdi->lastRefusal().isEmpty()) << mdi->lastRefusal().toStdString();
                EXPECT_TRUE(waitUntil([&] { return sawLine(step.line); }, 5000));
            }
        }
        const QByteArray marker = QByteArray("G4 P0 (") + c.name + ")";
        controller->sendCommand(QString::fromLatin1(marker), true);
        ASSERT_TRUE(waitUntil([&] { return sawLine(marker); }));
        for (const QByteArray &line : refused)
            EXPECT_FALSE(sawLine(line)) << line.toStdString();
        const FakeMachine::Position at = machine.position();
        EXPECT_TRUE(at.x >= -10 && at.x <= 300 && at.y >= -10 && at.y <= 200 && at.z >= -80 && at.z <= 10)
            << at.x << ", " << at.y << ", " << at.z;
    }
}

// The page's own moves are checked in millimetres: an inch mode a console line left in force
// must not make a jog of the pad land 25.4 times as far.
TEST_F(ControlPageMachineTest, PadJogsKeepTheirMillimetresAfterAConsoleInchMode)
{
    machine.enableFirmware(FakeFirmware::Settings{});
    ControlWidgetDisplayPanel *panel = connectIdlePanel();
    ASSERT_TRUE(panel);
    SafetyManager *safety = page->machineController()->safetyManager();
    safety->setAxisLimits("X", -10, 300);
    auto *entry = page->gcodeText()->findChild<QLineEdit *>(QStringLiteral("lineEdit_MDI_EnterCmd"));
    auto *steps = panel->findChild<QComboBox *>(QStringLiteral("cmbJogStep"));
    auto *jog = panel->findChild<QPushButton *>(QStringLiteral("btnJogXPlus"));
    ASSERT_TRUE(entry && steps && jog);
    entry->setText(QStringLiteral("G20"));
    QTest::keyClick(entry, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return sawLine("G20"); }, 5000)) << page->gcodeText()->lastRefusal().toStdString();
    steps->setCurrentIndex(steps->findData(5.0));
    const FakeMachine::Position before = machine.position();
    jog->click();
    page->machineController()->sendCommand(QStringLiteral("G4 P0 (jogged)"), true);
    ASSERT_TRUE(waitUntil([&] { return sawLine("G4 P0 (jogged)"); })) << panel->lastMessage().toStdString();
    EXPECT_NEAR(machine.position().x - before.x, 5.0, 1e-9);
}

// A stop the hardware raises holds the page's moves; the page's Unlock is the way out of it.
TEST_F(ControlPageMachineTest, UnlockEndsAHardwareEmergencyStopThePageHonours)
{
    machine.enableFirmware(FakeFirmware::Settings{});
    ControlWidgetDisplayPanel *panel = connectIdlePanel();
    ASSERT_TRUE(panel);
    MachineController *controller = page->machineController();
    controller->safetyManager()->setAxisLimits("X", -10, 300);
    auto *jog = panel->findChild<QPushButton *>(QStringLiteral("btnJogXPlus"));
    auto *unlock = panel->findChild<QPushButton *>(QStringLiteral("btnTxt_Unlock"));
    ASSERT_TRUE(jog && unlock);
    controller->hardwareManager()->emergencyStop();
    ASSERT_TRUE(controller->safetyManager()->isEmergencyStopActive());
    const FakeMachine::Position before = machine.position();
    jog->click();
    controller->sendCommand(QStringLiteral("G4 P0 (held)"), true);
    ASSERT_TRUE(waitUntil([&] { return sawLine("G4 P0 (held)"); }));
    EXPECT_EQ(machine.position().x, before.x);
    unlock->click();
    ASSERT_TRUE(waitUntil([&] { return sawLine("$X"); }, 5000));
    EXPECT_FALSE(controller->safetyManager()->isEmergencyStopActive());
    ASSERT_TRUE(waitUntil([&] { return label("lblDeviceState") == QLatin1String("Idle"); }));
    jog->click();
    EXPECT_TRUE(waitUntil([&] { return machine.position().x - before.x == 1.0; }, 5000))
        << panel->lastMessage().toStdString();
}

// The origins the page sets are millimetres, also after a console G20: the machine reads their
// words in the units in force.
TEST_F(ControlPageMachineTest, OriginsKeepTheirMillimetresAfterAConsoleInchMode)
{
    machine.enableFirmware(FakeFirmware::Settings{});
    ControlWidgetDisplayPanel *panel = connectIdlePanel();
    ASSERT_TRUE(panel);
    MachineController *controller = page->machineController();
    SafetyManager *safety = controller->safetyManager();
    safety->setAxisLimits("X", -10, 300);
    safety->setAxisLimits("Y", -10, 200);
    auto *entry = page->gcodeText()->findChild<QLineEdit *>(QStringLiteral("lineEdit_MDI_EnterCmd"));
    ASSERT_TRUE(entry);
    const double none = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        const char *name;
        std::function<void()> set;
        // The machine point G0 X0 Y0 then reaches: the origin in machine coordinates.
        double x;
        double y;
    };
    const Case cases[] = {
        {"origin from the current position", [&] { panel->onSetWorkOrigin(int(jobui::WorkOriginAnchor::CurrentPosition), 40, 30); },
         40, 30},
        // Work (-20, -15) at machine (0, 0): the work zero lies at machine (20, 15).
        {"work coordinates", [&] { emit panel->sigSetCoordinateOriginPt(-20, -15, none, none); }, 20, 15},
    };
    int marker = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray back = "G4 P0 (back " + QByteArray::number(++marker) + ")";
        controller->sendCommand(QStringLiteral("G21 G90 G53 G0 X0 Y0"), true);
        controller->sendCommand(QStringLiteral("G21 G90 G54 G10 L20 P1 X0 Y0"), true);
        controller->sendCommand(QString::fromLatin1(back), true);
        ASSERT_TRUE(waitUntil([&] { return sawLine(back); }, 5000));
        ASSERT_TRUE(waitUntil([&] { return label("lblDeviceState") == QLatin1String("Idle"); }));
        entry->setText(QStringLiteral("G20"));
        QTest::keyClick(entry, Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] { return consoleLines().count("G20") == marker; }, 5000))
            << page->gcodeText()->lastRefusal().toStdString();
        const int before = consoleLines().size();
        c.set();
        ASSERT_TRUE(waitUntil([&] { return consoleLines().size() > before; }, 5000))
            << panel->lastMessage().toStdString();
        const QByteArray probe = "G4 P0 (at origin " + QByteArray::number(marker) + ")";
        controller->sendCommand(QStringLiteral("G21 G90 G0 X0 Y0"), true);
        controller->sendCommand(QString::fromLatin1(probe), true);
        ASSERT_TRUE(waitUntil([&] { return sawLine(probe); }, 5000)) << consoleLines().join('|').toStdString();
        EXPECT_NEAR(machine.position().x, c.x, 1e-6) << consoleLines().join('|').toStdString();
        EXPECT_NEAR(machine.position().y, c.y, 1e-6);
    }
}

// Unlock, the panel's Reset and the alarm prompt's Reset end an emergency stop: spindle and laser
// answer again after each, and not before.
TEST_F(ControlPageMachineTest, EachWayOutOfAnEmergencyStopFreesSpindleAndLaser)
{
    boxes.stop();
    ControlWidgetDisplayPanel *panel = connectIdlePanel();
    ASSERT_TRUE(panel);
    MachineController *controller = page->machineController();
    HardwareManager *hardware = controller->hardwareManager();
    const auto click = [&](const char *name) {
        auto *button = panel->findChild<QPushButton *>(QLatin1String(name));
        ASSERT_TRUE(button) << name;
        button->click();
    };
    struct Case
    {
        const char *name;
        std::function<void()> wayOut;
        QByteArray sent;
    };
    // The machine's prompt for the state in `report`, answered with Reset.
    const auto promptReset = [&](const QByteArray &report) {
        machine.setStatusReport(report);
        MyMessageBox *prompt = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            prompt = page->findChild<MyMessageBox *>(QStringLiteral("machinePrompt"));
            return prompt && prompt->isVisible();
        }));
        QAbstractButton *confirm = nullptr;
        for (QAbstractButton *button : prompt->buttons())
            if (button->text() == QLatin1String("Reset"))
                confirm = button;
        ASSERT_TRUE(confirm);
        confirm->click();
    };
    const Case cases[] = {
        {"unlock", [&] { click("btnTxt_Unlock"); }, "$X"},
        {"panel reset", [&] { click("btnTxt_Reset"); }, "reset"},
        {"alarm prompt reset",
         [&] { promptReset("<Alarm|MPos:0.000,0.000,0.000|WPos:0.000,0.000,0.000|C:2,0,0,0|H:21|FS:0,0>"); },
         "reset"},
        {"sleep prompt reset",
         [&] { promptReset("<Sleep|MPos:0.000,0.000,0.000|WPos:0.000,0.000,0.000|C:2,0,0,0|FS:0,0>"); },
         "reset"},
    };
    int marker = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        hardware->emergencyStop();
        ASSERT_TRUE(controller->safetyManager()->isEmergencyStopActive());
        const int spindles = consoleLines().count("M331");
        const int lasers = consoleLines().count("M3230");
        const int outs = consoleLines().count(c.sent);
        // Held: neither goes out while the stop lasts, and the page says so.
        QSignalSpy notices(page.get(), &ControlWidget::sigTransferNotice);
        emit panel->sigSetspindleSHVal(true, 10000);
        emit panel->sigSetEnbleLaserVal(true, 30);
        ASSERT_EQ(notices.count(), 2);
        for (const QList<QVariant> &notice : notices)
            EXPECT_EQ(notice.at(0).toString(), QLatin1String("The machine did not take the command."));
        const QByteArray held = "G4 P0 (held " + QByteArray::number(++marker) + ")";
        controller->sendCommand(QString::fromLatin1(held), true);
        ASSERT_TRUE(waitUntil([&] { return sawLine(held); }, 5000));
        EXPECT_EQ(consoleLines().count("M331"), spindles);
        EXPECT_EQ(consoleLines().count("M3230"), lasers);

        c.wayOut();
        ASSERT_TRUE(waitUntil([&] { return consoleLines().count(c.sent) > outs; }, 5000));
        EXPECT_FALSE(controller->safetyManager()->isEmergencyStopActive());
        EXPECT_FALSE(hardware->isEmergencyStopActive());
        machine.setStatusReport("<Idle|MPos:0.000,0.000,0.000|WPos:0.000,0.000,0.000|C:2,0,0,0|FS:0,0>");
        ASSERT_TRUE(waitUntil([&] { return label("lblDeviceState") == QLatin1String("Idle"); }));
        emit panel->sigSetspindleSHVal(true, 10000);
        emit panel->sigSetEnbleLaserVal(true, 30);
        EXPECT_TRUE(waitUntil([&] { return consoleLines().count("M331") > spindles; }, 5000));
        EXPECT_TRUE(waitUntil([&] { return consoleLines().count("M3230") > lasers; }, 5000));
        emit panel->sigSetspindleSHVal(false, 0);
        emit panel->sigSetEnbleLaserVal(false, 0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(waitUntil([&] {
            MyMessageBox *left = page->findChild<MyMessageBox *>(QStringLiteral("machinePrompt"));
            return !left || !left->isVisible();
        }));
    }
}

// A job with the Z probe and levelling chosen: the page queues exactly one probing line in
// front of the job, and a typed console line reaches the machine only after its check.
TEST_F(ControlPageMachineTest, JobWithProbingQueuesOneProbingLineAndMdiLinesAreChecked)
{
    ControlWidgetDisplayPanel *panel = connectIdlePanel();
    DisplayGCodeMDIWdg *mdi = page->gcodeText();
    ASSERT_TRUE(panel && mdi);

    auto *entry = mdi->findChild<QLineEdit *>(QStringLiteral("lineEdit_MDI_EnterCmd"));
    ASSERT_TRUE(entry);
    entry->setText(QStringLiteral("G0 X1\rG0 X900"));
    QTest::keyClick(entry, Qt::Key_Return);
    // A motion line leaving the travel is held back like the panel's own moves; the text stays
    // for the user to mend.
    SafetyManager *safety = page->machineController()->safetyManager();
    ASSERT_TRUE(safety);
    const double oldMin = safety->getAxisMin("X"), oldMax = safety->getAxisMax("X");
    safety->setAxisLimits("X", -10, 300);
    // Lines of others went out at the connection: the console sees the machine settle after.
    QSignalSpy reports(page->machineController(), &MachineController::sigStatusDataReceived);
    ASSERT_TRUE(waitUntil([&] { return reports.count() >= 3 && mdi->lineChecker().settled(); }));
    entry->setText(QStringLiteral("G90 G0 X800"));
    QTest::keyClick(entry, Qt::Key_Return);
    EXPECT_EQ(entry->text(), QStringLiteral("G90 G0 X800"));
    EXPECT_TRUE(mdi->lastRefusal().contains(QLatin1Char('X'))) << mdi->lastRefusal().toStdString();
    entry->setText(QStringLiteral("G21 G90 G0 X12"));
    QTest::keyClick(entry, Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return sawLine("G21 G90 G0 X12"); }, 5000)) << mdi->lastRefusal().toStdString();
    safety->setAxisLimits("X", oldMin, oldMax);
    entry->setText(QStringLiteral("M8"));
    QTest::keyClick(entry, Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return sawLine("M8"); }, 5000));
    for (const QByteArray &line : consoleLines()) {
        EXPECT_FALSE(line.contains("X900")) << line.toStdString();
        EXPECT_FALSE(line.contains("X800")) << line.toStdString();
    }

    const QString path = writeProgram(QStringLiteral("probed.nc"), "M6 T2\n" + program(30));
    page->loadProgram(path);
    ASSERT_TRUE(waitUntil([&] { return panel->gCodeFilePath() == path && !panel->isLoading(); }));
    jobui::JobRunSettings &settings = jobui::jobRunSettings();
    settings.initForJob(false, {QRectF(0, 0, 99, 36), 0, 0, 0}, CNCStateManager::instance().machineStatus());
    settings.setZProbe(true, 2, 10, 10);
    settings.setLeveling(true, 5, 3, 5);
    panel->setRunOptionLamps(false, true, true);
    const MachineGeometry &g = CNCStateManager::instance().machineStatus().geometry;
    const auto probing =
        jobui::runConfigCommand(panel->runConfigForJob(), true, {g.worksizeX, g.worksizeY});
    ASSERT_TRUE(probing);
    EXPECT_TRUE(probing->startsWith(QStringLiteral("buffer M495 X"))) << probing->toStdString();
    EXPECT_TRUE(probing->contains(QStringLiteral("I5J3H5.000"))) << probing->toStdString();

    auto *run = panel->findChild<QPushButton *>(QStringLiteral("btnMainRun"));
    ASSERT_TRUE(run);
    QTimer::singleShot(0, run, &QPushButton::click);
    ASSERT_TRUE(waitUntil([&] { return sawLine("play /sd/gcodes/probed.nc"); }, 20000))
        << panel->lastMessage().toStdString() << " | " << shown.join('|').toStdString();
    const QList<QByteArray> lines = consoleLines();
    EXPECT_EQ(lines.count(probing->toUtf8()), 1);
    EXPECT_LT(lines.indexOf(probing->toUtf8()), lines.indexOf("play /sd/gcodes/probed.nc"));
    panel->setRunOptionLamps(false, false, false);
    settings = jobui::JobRunSettings();
}

// The job page from start to finish on the machine: a program with a header as the export
// writes it, the origin Same As CAM from its stock corner, applied and confirmed by the
// machine's report, levelling over the program's extent, then exactly one probing line in
// front of the job.
TEST_F(ControlPageMachineTest, JobPageTakesTheHeaderSetsTheOriginLevelsAndRuns)
{
    ControlWidgetDisplayPanel *panel = connectIdlePanel();
    ASSERT_TRUE(panel);

    gcode::ExportProject project;
    project.stockLength = 80;
    project.stockWidth = 50;
    project.stockHeight = 12;
    project.originId = 4; // the far corner: Same As CAM is (length, width) from the anchor
    const QByteArray header = QByteArray::fromStdString(gcode::writeGcodeHeader(project, {}));
    ASSERT_TRUE(header.contains(";@FNK|"));
    const QString path = writeProgram(QStringLiteral("headed.nc"), header + "M6 T2\n" + program(100));
    page->loadProgram(path);
    ASSERT_TRUE(waitUntil([&] { return panel->gCodeFilePath() == path && !panel->isLoading(); }));

    // The extent in the program's own coordinates, not where the reader placed it on the stock.
    const OperationRunConfig bounds = panel->runConfigForJob();
    EXPECT_DOUBLE_EQ(bounds.dXMin, 0);
    EXPECT_DOUBLE_EQ(bounds.dYMin, 0);
    EXPECT_DOUBLE_EQ(bounds.dXMax, 99);
    EXPECT_DOUBLE_EQ(bounds.dYMax, 36);
    auto *setup = panel->findChild<QPushButton *>(QStringLiteral("btnTxt_JobSetup"));
    ASSERT_TRUE(setup);
    setup->click();
    MachiningTaskManager *job = panel->jobPage();
    ASSERT_TRUE(job && panel->isJobPageShown());
    const auto button = [&](const char *name) {
        auto *found = job->findChild<QPushButton *>(QLatin1String(name));
        EXPECT_TRUE(found) << name;
        return found;
    };
    button("btnMain_nextOrRun")->click();
    ASSERT_EQ(job->currentPage(), int(MachiningTaskManager::PageSetOrigin));
    auto *offsetX = job->findChild<UnitDoubleSpinBox *>(QStringLiteral("dWorkOriginXOffset"));
    auto *offsetY = job->findChild<UnitDoubleSpinBox *>(QStringLiteral("dWorkOriginYOffset"));
    ASSERT_TRUE(offsetX && offsetY);
    ASSERT_TRUE(button("btnTxt_AutoSetOffset")->isEnabled());
    button("btnTxt_AutoSetOffset")->click();
    EXPECT_DOUBLE_EQ(offsetX->value(), 80);
    EXPECT_DOUBLE_EQ(offsetY->value(), 50);

    const MachineGeometry g = CNCStateManager::instance().machineStatus().geometry;
    const double x = g.anchor1X + 80;
    const double y = g.anchor1Y + 50;
    const QByteArray origin = "G21 G10L2P0X" + QByteArray::number(x, 'f', 3) + "Y" + QByteArray::number(y, 'f', 3);
    button("btnTxt_setOrigin")->click();
    ASSERT_TRUE(waitUntil([&] { return sawLine(origin); }, 5000)) << consoleLines().join('|').toStdString();
    ASSERT_TRUE(job->isWaitingForOrigin());
    // The machine takes the new origin: its work position is the machine position less it.
    machine.setStatusReport("<Idle|MPos:0.000,0.000,0.000|WPos:" + QByteArray::number(-x, 'f', 3) + ","
                            + QByteArray::number(-y, 'f', 3) + ",0.000|C:2,0,0,0|FS:0,0>");
    ASSERT_TRUE(waitUntil([&] { return !job->isWaitingForOrigin(); }, 5000));

    button("btnTxt_StepAutoProbe")->click();
    ASSERT_EQ(job->currentPage(), int(MachiningTaskManager::PageAutoProbe));
    auto *level = job->findChild<QCheckBox *>(QStringLiteral("chkSwitch_autoLevel"));
    ASSERT_TRUE(level && level->isEnabled());
    level->click();
    ASSERT_TRUE(jobui::jobRunSettings().autoLeveling);
    button("btnTxt_StepRun")->click();
    ASSERT_EQ(job->currentPage(), int(MachiningTaskManager::PageRun));
    QTimer::singleShot(0, button("btnMain_nextOrRun"), &QPushButton::click);
    ASSERT_TRUE(waitUntil([&] { return sawLine("play /sd/gcodes/headed.nc"); }, 20000))
        << panel->lastMessage().toStdString() << " | " << shown.join('|').toStdString();
    EXPECT_FALSE(panel->isJobPageShown());

    const QList<QByteArray> lines = consoleLines();
    EXPECT_EQ(lines.count(origin), 1) << "the origin went out once";
    QList<QByteArray> probing;
    for (const QByteArray &line : lines)
        if (line.contains("M495"))
            probing << line;
    ASSERT_EQ(probing.size(), 1) << lines.join('|').toStdString();
    // The program spans 0..99 x 0..36: 5 by 3 points over that extent, probed at the origin.
    EXPECT_TRUE(probing[0].startsWith("buffer M495 X0.000Y0.000")) << probing[0].toStdString();
    EXPECT_TRUE(probing[0].contains("A99.000B36.000I5J3")) << probing[0].toStdString();
    EXPECT_LT(lines.indexOf(probing[0]), lines.indexOf("play /sd/gcodes/headed.nc"));
    panel->setRunOptionLamps(false, false, false);
    jobui::jobRunSettings() = jobui::JobRunSettings();
}

// A program the panel cannot read leaves the one it had: the page's program stays too.
TEST_F(ControlPageMachineTest, AProgramThePanelCannotReadKeepsThePreviousOne)
{
    ControlWidgetDisplayPanel *panel = page->monitorPanel();
    const QString good = writeProgram(QStringLiteral("good.nc"), program(10));
    page->loadProgram(good);
    ASSERT_TRUE(waitUntil([&] { return panel->gCodeFilePath() == good && !panel->isLoading(); }));
    QByteArray binary(256, '\0');
    const QString bad = writeProgram(QStringLiteral("bad.nc"), binary);
    QSignalSpy finished(panel, &ControlWidgetDisplayPanel::loadFinished);
    panel->loadGCodeInBackground(bad);
    ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }));
    EXPECT_FALSE(finished.at(0).at(0).toBool());
    EXPECT_EQ(panel->gCodeFilePath(), good);
    EXPECT_EQ(page->loadedProgramPath(), good);
    EXPECT_FALSE(panel->lastMessage().isEmpty());
}

// The upgrade watch after a firmware reset follows the machine's OTA report to its end: a
// finished upgrade asks for the version again, a failed one says so and asks nothing.
TEST_F(ControlPageMachineTest, FirmwareUpgradeWatchFollowsTheMachineToItsResult)
{
    const QByteArray idle = "<Idle|MPos:0.000,0.000,0.000|WPos:0.000,0.000,0.000|C:2,0,0,0|FS:0,0";
    const auto report = [&](int ota, int progress) {
        machine.setStatusReport(idle + "|OTA:" + QByteArray::number(ota) + ","
                                + QByteArray::number(progress) + ">");
        return waitUntil([&] {
            const CNCStatus status = CNCStateManager::instance().machineStatus();
            return status.otaStatus == ota && status.otaProgress == progress;
        });
    };
    const auto versionAsks = [&] {
        const QList<QByteArray> lines = consoleLines();
        return std::count(lines.begin(), lines.end(), QByteArray("version"));
    };
    machine.setConsoleReplies("model", {"model = Q7,3,0"});
    const quint16 port = machine.listenTcp();
    ASSERT_NE(port, 0);
    ASSERT_TRUE(connectPage(ConnectionType::Wifi, QStringLiteral("127.0.0.1:%1").arg(port), "Bench"));
    // The test ticks the watch after each report; the timer's own ticks would race them.
    page->setOtaTickMs(3600 * 1000);

    struct Case
    {
        const char *name;
        std::vector<std::pair<int, int>> reports;
        QStringList boxes;
        bool asksVersion;
    };
    const std::vector<Case> cases = {
        {"main then motion board, back to idle", {{1, 0}, {2, 37}, {0, 0}}, {}, true},
        {"main board, back to idle", {{1, 0}, {0, 0}}, {}, true},
        {"failed", {{1, 0}, {3, 0}}, {"Firmware upgrade failed. Please try again."}, false},
        {"succeeded",
         {{2, 90}, {4, 100}},
         {"Firmware upgrade success. Please power off and restart the machine."},
         true},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.name);
        ASSERT_TRUE(report(0, 0));
        shown.clear();
        const auto asked = versionAsks();
        page->sltResetFirmware();
        EXPECT_TRUE(waitUntil([&] { return sawLine("reset"); }));
        // The machine reports OTA: the watch ticks at once, in a dialog that cannot be closed.
        ASSERT_TRUE(page->otaWatchTicking());
        QProgressDialog *dialog = page->otaProgressDialog();
        ASSERT_TRUE(dialog);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_FALSE(dialog->windowFlags() & Qt::WindowCloseButtonHint);
        EXPECT_TRUE(dialog->findChildren<QPushButton *>().isEmpty());
        page->sltResetFirmwareLoop();
        ASSERT_TRUE(page->otaWatchTicking());
        for (const auto &[ota, progress] : each.reports) {
            ASSERT_TRUE(report(ota, progress));
            ASSERT_TRUE(page->otaWatchTicking());
            if (ota == 2) {
                ASSERT_TRUE(page->otaProgressDialog());
                page->sltResetFirmwareLoop();
                if (page->otaProgressDialog()) {
                    EXPECT_EQ(page->otaProgressDialog()->labelText(),
                              QStringLiteral("Upgrading motion control board firmware..."));
                    EXPECT_EQ(page->otaProgressDialog()->maximum(), 100);
                    EXPECT_EQ(page->otaProgressDialog()->value(), progress);
                }
                continue;
            }
            page->sltResetFirmwareLoop();
        }
        EXPECT_FALSE(page->otaWatchTicking());
        EXPECT_FALSE(page->otaProgressDialog());
        EXPECT_EQ(shown, each.boxes);
        if (each.asksVersion)
            EXPECT_TRUE(waitUntil([&] { return versionAsks() == asked + 1; }));
        else
            EXPECT_EQ(versionAsks(), asked);
    }
}

// Without an OTA report a Q5 is watched at once and ends on the model reply it gave; other
// models first get the minute a restart takes.
TEST_F(ControlPageMachineTest, FirmwareWatchWithoutOtaWaitsAMinuteFirst)
{
    const quint16 port = machine.listenTcp();
    ASSERT_NE(port, 0);
    machine.setConsoleReplies("model", {"model = Q7,3,0"});
    ASSERT_TRUE(connectPage(ConnectionType::Wifi, QStringLiteral("127.0.0.1:%1").arg(port), "Bench"));
    ASSERT_EQ(CNCStateManager::instance().machineStatus().otaStatus, -1);
    page->sltResetFirmware();
    EXPECT_FALSE(page->otaWatchTicking());
    ASSERT_TRUE(page->otaProgressDialog());
    EXPECT_TRUE(page->otaProgressDialog()->isVisible());
}

TEST_F(ControlPageMachineTest, FirmwareWatchOfAQ5WithoutOtaEndsOnItsModelReply)
{
    ASSERT_TRUE(connectModel(1, "model = Q5,1,0", MachineModel::Q5));
    const auto versionAsks = [&] {
        const QList<QByteArray> lines = consoleLines();
        return std::count(lines.begin(), lines.end(), QByteArray("version"));
    };
    const auto asked = versionAsks();
    page->sltResetFirmware();
    ASSERT_TRUE(page->otaWatchTicking());
    page->sltResetFirmwareLoop();
    EXPECT_FALSE(page->otaWatchTicking());
    EXPECT_FALSE(page->otaProgressDialog());
    EXPECT_TRUE(waitUntil([&] { return versionAsks() == asked + 1; }));
}

// The page offers the camera of a camera model on Wi-Fi, streaming from the connection's host.
TEST_F(ControlPageMachineTest, CameraIsOfferedForACameraModelOnWifi)
{
    ASSERT_TRUE(connectModel(3, "model = Q7,3,0", MachineModel::Q7));
    ControlWidgetDisplayPanel *panel = page->monitorPanel();
    auto *box = panel->findChild<QCheckBox *>(QStringLiteral("radioButton_OpenCamera"));
    ASSERT_TRUE(box);
    EXPECT_TRUE(waitUntil([&] { return box->isEnabled(); }));
    EXPECT_EQ(panel->connectAddress(), QStringLiteral("127.0.0.1"));
    page->machineController()->close(true);
    EXPECT_TRUE(waitUntil([&] { return !box->isEnabled(); }));
}

TEST_F(ControlPageMachineTest, CameraIsNotOfferedForAModelWithoutOne)
{
    ASSERT_TRUE(connectModel(1, "model = Q5,1,0", MachineModel::Q5));
    QApplication::processEvents();
    auto *box = page->monitorPanel()->findChild<QCheckBox *>(QStringLiteral("radioButton_OpenCamera"));
    ASSERT_TRUE(box);
    EXPECT_FALSE(box->isEnabled());
}

} // namespace
