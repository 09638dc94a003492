// The page against the fake machine: connecting, uploading and starting a program, and links
// lost on the way.
#include "ControlPageMachineFixture.h"

#include "fake/PtyPair.h"

#include <control/internal/UploadRenameDialog.h>
#include <jobui/OperationRunConfig.h>
#include <machine/SerialPortStream.h>
#include <widgets/TooltipLabel.h>

#include <support/HeldCall.h>

#include <QFileInfo>
#include <QLineEdit>

namespace controlpagetest {

TEST_F(ControlPageMachineTest, ConnectsOverTcpShowsTheMachineAndItsNameSafely)
{
    // A right-to-left override in the name would show "mill" reversed and hide its end.
    ASSERT_TRUE(connectWifi(QStringLiteral("Bench\u202Emill\u0007")));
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
    ASSERT_TRUE(connectWifi());
    ASSERT_EQ(CNCStateManager::instance().ftype().toStdString(), "lz");
    const QByteArray content = program(2000);
    const QString path = loadOnPage(QStringLiteral("my part.nc"), content);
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
    const QString path = loadOnPage(QStringLiteral("small.nc"), program(20));
    ASSERT_TRUE(runJob([] {})) << shown.join('|').toStdString();
    EXPECT_TRUE(machine.hasFile(QStringLiteral("/sd/gcodes/small.nc")));
    EXPECT_TRUE(waitUntil([&] { return sawLine("play /sd/gcodes/small.nc"); }));
    const auto *icon = page->findChild<QLabel *>(QStringLiteral("lblDevConnTypeIcon"));
    EXPECT_TRUE(icon->styleSheet().contains(QLatin1String("usb.svg")));
}

TEST_F(ControlPageMachineTest, LinkLostDuringTheUploadSaysSoAndKeepsTheProgram)
{
    ASSERT_TRUE(connectWifi());
    machine.setTransferPacketSize(128);
    // The machine goes away halfway through its answer to the fifth data request.
    machine.addTransferFault(
        {FakeTransferPeer::Fault::Disconnect, MachinePacketType::FILE_DATA, 5});
    const QByteArray content = program(4000);
    const QString path = loadOnPage(QStringLiteral("big.nc"), content);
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
    ASSERT_TRUE(connectWifi());
    const QByteArray content = program(30);
    const QString path = loadOnPage(QStringLiteral("job.nc"), content);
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
    ASSERT_TRUE(connectWifi());
    const QByteArray content = program(2000);
    const QString path = loadOnPage(QStringLiteral("packed.nc"), content);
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
    ASSERT_TRUE(connectWifi());
    const QByteArray content = program(10);
    const QString path = loadOnPage(QStringLiteral("part|1.nc"), content);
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

// The start renames the program while its read still runs, and sends nothing: the program is
// not checked yet. The read that ends after it keeps the copy as the program to run, and so
// does a run set up on the panel, which still names the source; the next start sends the copy.
// A load the user starts afterwards takes over.
TEST_F(ControlPageMachineTest, AReadEndingAfterTheRenameKeepsTheCopy)
{
    ASSERT_TRUE(connectWifi());
    const QByteArray content = program(10);
    const QString path = writeProgram(QStringLiteral("part|2.nc"), content);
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
    EXPECT_FALSE(started);
    EXPECT_EQ(shown.size(), 1) << shown.join('|').toStdString();
    EXPECT_FALSE(machine.hasFile(QStringLiteral("/sd/gcodes/part-2.nc")));
    EXPECT_TRUE(reads.isEmpty());
    const QString copy = page->loadedProgramPath();
    EXPECT_EQ(QFileInfo(copy).fileName(), QStringLiteral("part-2.nc"));

    read.release();
    ASSERT_TRUE(waitUntil([&] { return reads.count() == 1; }));
    EXPECT_TRUE(reads.first().at(0).toBool());
    EXPECT_EQ(page->loadedProgramPath(), copy);
    emit panel->sigRunConfig(OperationRunConfig{}, false);
    EXPECT_EQ(page->loadedProgramPath(), copy);
    ASSERT_TRUE(runJob([] {})) << shown.join('|').toStdString();
    EXPECT_EQ(machine.file(QStringLiteral("/sd/gcodes/part-2.nc")), content);
    EXPECT_TRUE(waitUntil([&] { return sawLine("play /sd/gcodes/part-2.nc"); }));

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
    ASSERT_TRUE(connectWifi());
    EXPECT_TRUE(waitUntil([&] {
        const QList<FakeMachine::Frame> frames = machine.receivedFrames();
        return std::any_of(frames.begin(), frames.end(), [](const FakeMachine::Frame &frame) {
            return frame.command == ControlWidget::kRunningFileQuery && frame.payload.isEmpty();
        });
    }));
}

} // namespace controlpagetest
