// The fake machine itself, as tests and people meet it: its reports against the program's own
// session, its SD card's bounds, the faults its command line names and the program over a pty.
#include "MachineTestSupport.h"
#include "fake/FakeMachine.h"
#include "fake/FakeMachineProcess.h"

#include <machine/CNCStateManager.h>
#include <machine/ConnectionManager.h>
#include <machine/ConnectionType.h>
#include <machine/LinkClock.h>
#include <machine/SerialPortStream.h>
#include <machine/TransState.h>
#include <machine/session/MachineController.h>

#include <support/FileModes.h>
#include <support/TempAppData.h>
#include <support/TestData.h>
#include <support/Wait.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSerialPort>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

using fenrik::test::waitUntil;

QString fakeProgram()
{
    return fenrik::test::builtFile(FENRIK_FAKE_MACHINE);
}

// A session of the program's own against a machine, on the system clock, as the Device page
// opens one.
class SessionAgainstFake : public ::testing::Test
{
protected:
    // The state manager is one object for the whole process, so a model or state left by an
    // earlier test would pass for this machine's. It is reset before the controller exists, and
    // the settings are in place before that.
    void SetUp() override
    {
        ASSERT_TRUE(fenrik::test::loadQuickLinkConfig(settings.path()));
        CNCStateManager::instance().resetStatus();
        controller = std::make_unique<MachineController>();
        // With automatic reconnecting off, a link that fails or is closed stays down, so each test
        // sees the outcome of the one attempt it made.
        controller->connectionManager()->setAutoReconnect(false, 0);
    }

    void TearDown() override
    {
        // The controller goes first: whatever it still reports while closing comes before the
        // reset and cannot leave a state behind for the next test.
        controller.reset();
        CNCStateManager::instance().resetStatus();
    }

    // Opens the link and waits for the end of the initialisation: its error text, empty on
    // success; "open failed" when the link did not open.
    QString initialise(ConnectionType type, const QString &address)
    {
        // The spy is set up before the link is opened, so an end reported from within open() is
        // counted too.
        QSignalSpy finished(controller.get(), &MachineController::initSequenceFinished);
        if (!controller->open(type, address))
            return QStringLiteral("open failed");
        // "no end" keeps a session that hangs apart from one that gives up with its own error
        // text, which the tests compare word for word.
        if (!waitUntil([&] { return finished.count() > 0; }, 30000))
            return QStringLiteral("no end");
        // Argument 0 of the signal is the success flag and argument 1 the error text. A success
        // gives an empty string whatever the text holds.
        return finished.at(0).at(0).toBool() ? QString() : finished.at(0).at(1).toString();
    }

    fenrik::test::TempAppData appData;
    QTemporaryDir settings;
    // Declared after the two folders, so it is destroyed before them even when TearDown did not
    // get to it.
    std::unique_ptr<MachineController> controller;
};

// The Device page waited for a status naming the machine's model, which every report of a real
// machine carries; the fake's own report named none, so connecting timed out.
TEST_F(SessionAgainstFake, ConnectsToAFakeMachineWithItsOwnStatusReport)
{
    FakeMachine machine;
    machine.addFile(QStringLiteral("/sd/config.txt"), "coordinate.worksize_x = 420\n");
    // Port 0 is the failure value of listenTcp(), and the real port is known only after this call,
    // so the address is put together afterwards.
    const quint16 port = machine.listenTcp();
    ASSERT_NE(port, 0);
    EXPECT_EQ(initialise(ConnectionType::Wifi, QStringLiteral("127.0.0.1:%1").arg(port)).toStdString(),
              "");
    // The fake runs in this process, but the model is read from the state manager: it got there
    // only if the status report crossed the link and was parsed.
    EXPECT_EQ(CNCStateManager::instance().machineStatus().info.modelCode, qint32(MachineModel::Q7));
}

// The program as a person starts it, over the serial link: it comes up with its card, the
// session initialises, an upload lands in the card's folder, and the program it plays is seen
// line by line up to its last line before the machine is idle again.
TEST_F(SessionAgainstFake, ProgramOverAPtyRunsAnUploadedProgramToItsLastLine)
{
    QTemporaryDir card;
    FakeMachineProcess fake(fakeProgram());
    // The temporary directory is new, so its "sd" folder does not exist yet and the program has to
    // make it. Without TCP the pty is the one way in, which the two checks below confirm.
    ASSERT_TRUE(fake.start({QStringLiteral("--no-tcp"), QStringLiteral("--pty"),
                            QStringLiteral("--line-ms"), QStringLiteral("5"), QStringLiteral("--sd"),
                            card.filePath(QStringLiteral("sd"))}))
        << fake.errorText().toStdString();
    ASSERT_FALSE(fake.ptyPath().isEmpty());
    EXPECT_TRUE(fake.tcpAddress().isEmpty());
    // A pty has no modem lines: the reset pulse a serial machine gets on opening cannot go out.
    controller->connectionManager()->serialStream()->setDataTerminalReadyFunction(
        [](QSerialPort &, bool) { return true; });
    ASSERT_EQ(initialise(ConnectionType::Serial, fake.ptyPath()).toStdString(), "");
    // No --name was given, so this is the program's default name, and it shows that the
    // configuration was read over the serial link.
    EXPECT_EQ(CNCStateManager::instance().configValue(QStringLiteral("wifi.machine_name"), {}),
              QStringLiteral("Fake Mill"));

    QByteArray program = "G21 G90\n";
    // The program has 122 lines: the G21 line, 120 moves and M30. That makes 1863 bytes, so the
    // cut at 4000 below takes nothing away and the last line is still M30.
    for (int i = 1; i <= 120; ++i)
        program += "G1 X" + QByteArray::number(i % 50) + " Y" + QByteArray::number(i % 30) + " F600\n";
    program += "M30\n";
    const QString local = settings.filePath(QStringLiteral("short job.nc"));
    {
        // The inner block ends the QFile's life, which flushes and closes it before the upload
        // reads the file.
        QFile file(local);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(program.left(4000));
    }
    const QByteArray sent = program.left(4000);
    const int lines = sent.count('\n');
    QSignalSpy transfers(controller->connectionManager(), &ConnectionManager::sigTransferFinished);
    // On the wire the byte 1 stands for a space in a name. The upload is sent to short\x01job.nc,
    // and the card's folder must then hold "short job.nc".
    ASSERT_TRUE(controller->connectionManager()->uploadFile(local,
                                                            QStringLiteral("/sd/gcodes/short\x01job.nc")));
    ASSERT_TRUE(waitUntil([&] { return transfers.count() > 0; }, 30000));
    EXPECT_EQ(transfers.at(0).at(0).value<TransState>(), UPLOAD_SUCCESS);
    const QString stored = card.filePath(QStringLiteral("sd/gcodes/short job.nc"));
    QFile storedFile(stored);
    ASSERT_TRUE(storedFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(storedFile.readAll(), sent);
    // The mask leaves just the permission bits. 0600 means that the owner alone can read or write
    // what was uploaded.
    EXPECT_EQ((fenrik::test::modeOf(stored) & 0777u), 0600);

    // Both values are gathered from every status report as it comes in. At 5 ms a line the last
    // line may show in a single report, which a wait that samples the state now and then could
    // miss.
    int lastLine = 0;
    bool sawEnd = false;
    QObject::connect(&CNCStateManager::instance(), &CNCStateManager::sigStatusUpdated,
                     controller.get(), [&](const CNCStatus &status) {
                         if (status.playing)
                             lastLine = status.playLine;
                         // Play lines count from 1, so the last line's number equals the number of
                         // line ends in the file, here 122.
                         if (status.playing && status.playLine == lines)
                             sawEnd = true;
                     });
    ASSERT_TRUE(controller->sendCommand(QStringLiteral("play /sd/gcodes/short\x01job.nc"), false));
    // The start is awaited by itself, so that a play command that did nothing fails here with its
    // own line and not in the longer wait below.
    ASSERT_TRUE(waitUntil([&] { return lastLine > 0; }, 20000));
    // sawEnd has to be part of the condition: the machine is also idle and not playing before the
    // program starts, so the other two would hold too early.
    ASSERT_TRUE(waitUntil([&] {
        const CNCStatus status = CNCStateManager::instance().machineStatus();
        return sawEnd && !status.playing && status.state == CNCState::Idle;
    }, 30000)) << "last line seen " << lastLine << " of " << lines;
    // The session lets go of the pty before the program is told to stop, so stop() is judged on a
    // program with no open session.
    controller->close(true);
    EXPECT_TRUE(fake.stop());
}

// Each fault named on the command line shows on the link as the session meets it.
TEST_F(SessionAgainstFake, FaultsFromTheCommandLineShowOnTheLink)
{
    {
        // Port 0 asks the system for a free port, so runs side by side do not collide; the address
        // comes from the started program. Each block has a process of its own and closes the link
        // at its end, because the next block opens the same controller again.
        SCOPED_TRACE("drop-status");
        FakeMachineProcess fake(fakeProgram());
        ASSERT_TRUE(fake.start({QStringLiteral("--port"), QStringLiteral("0"),
                                QStringLiteral("--fault"), QStringLiteral("drop-status")}))
            << fake.errorText().toStdString();
        EXPECT_EQ(initialise(ConnectionType::Wifi, fake.tcpAddress()).toStdString(),
                  "Timed out while waiting for machine status.");
        controller->close(true);
    }
    // The number means something different in each: a delay of 150 ms for every slow reply, but
    // for corrupt-frame the spacing of the garbled frames.
    for (const char *slow : {"slow-reply=150", "corrupt-frame=3"}) {
        SCOPED_TRACE(slow);
        FakeMachineProcess fake(fakeProgram());
        ASSERT_TRUE(fake.start({QStringLiteral("--port"), QStringLiteral("0"),
                                QStringLiteral("--fault"), QLatin1String(slow)}))
            << fake.errorText().toStdString();
        // A late or garbled frame now and then: the program still gets through.
        EXPECT_EQ(initialise(ConnectionType::Wifi, fake.tcpAddress()).toStdString(), "");
        controller->close(true);
    }
    {
        // One process carries both faults. The refused upload leaves no program on the card, so
        // the alarm part has to put one there itself before it can play it.
        SCOPED_TRACE("refuse-upload and alarm-at");
        FakeMachineProcess fake(fakeProgram());
        ASSERT_TRUE(fake.start({QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--line-ms"),
                                QStringLiteral("5"), QStringLiteral("--fault"), QStringLiteral("refuse-upload"),
                                QStringLiteral("--fault"), QStringLiteral("alarm-at=3")}))
            << fake.errorText().toStdString();
        ASSERT_EQ(initialise(ConnectionType::Wifi, fake.tcpAddress()).toStdString(), "");
        const QString local = settings.filePath(QStringLiteral("a.nc"));
        QFile file(local);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("G1 X1\nG1 X2\nG1 X3\nG1 X4\n");
        // The QFile lives to the end of the block, so it is closed by hand: the upload and the
        // copy below both read the file from disk.
        file.close();
        QSignalSpy transfers(controller->connectionManager(), &ConnectionManager::sigTransferFinished);
        ASSERT_TRUE(controller->connectionManager()->uploadFile(local, QStringLiteral("/sd/gcodes/a.nc")));
        ASSERT_TRUE(waitUntil([&] { return transfers.count() > 0; }, 30000));
        EXPECT_EQ(transfers.at(0).at(0).value<TransState>(), UPLOAD_CANCELED_BY_MACHINE);
        // A refusal must leave nothing under the program's name, not even an empty file.
        EXPECT_FALSE(QFileInfo::exists(QDir(fake.sdFolder()).filePath(QStringLiteral("gcodes/a.nc"))));

        // The card the configuration came from takes a program put there by hand.
        ASSERT_TRUE(QFile::copy(local, QDir(fake.sdFolder()).filePath(QStringLiteral("gcodes/a.nc"))));
        ASSERT_TRUE(controller->sendCommand(QStringLiteral("play /sd/gcodes/a.nc"), false));
        EXPECT_TRUE(waitUntil([&] {
            const CNCStatus status = CNCStateManager::instance().machineStatus();
            return status.state == CNCState::Alarm && status.haltReason == 21 && !status.playing;
        }, 20000));
        controller->close(true);
    }
}

// The list of words is kept by hand: a new option or fault is covered only once its word is added
// here. The values in it, such as slow-reply=MS, hold the help to naming the form of the argument
// as well.
TEST(FakeMachineProgram, HelpNamesEveryOptionAndFault)
{
    QProcess help;
    help.start(fakeProgram(), {QStringLiteral("--help")});
    ASSERT_TRUE(help.waitForFinished(fenrik::test::guardMs(20000)));
    EXPECT_EQ(help.exitCode(), 0);
    const QByteArray text = help.readAllStandardOutput();
    for (const char *word : {"--port", "--no-tcp", "--announce", "--pty", "--sd", "--model", "--name", "--line-ms",
                             "--max-file-mb", "--card-mb", "--fault", "drop-status", "slow-reply=MS",
                             "corrupt-frame", "refuse-upload", "alarm-at=LINE", "silent",
                             "drop-after=N", "noise", "transfer=FAULT:PACKET", "corrupt-crc",
                             "status-before", "127.0.0.1"})
        EXPECT_TRUE(text.contains(word)) << word;
}

// Each command line must make the program end by itself with a non-zero code and give the reason
// on standard error. The wait also catches a program that starts serving where it should refuse.
TEST(FakeMachineProgram, RefusesWhatItCannotDo)
{
    struct Case
    {
        QStringList arguments;
        const char *says;
    };
    // The cases cover an unknown fault, a fault value out of range, an unknown model, a port above
    // 65535, a command line that leaves no link at all, and a name with an equals sign.
    const Case cases[] = {
        {{QStringLiteral("--fault"), QStringLiteral("melt")}, "unknown fault: melt"},
        {{QStringLiteral("--fault"), QStringLiteral("slow-reply=0")}, "slow-reply needs"},
        {{QStringLiteral("--model"), QStringLiteral("lathe")}, "unknown model"},
        {{QStringLiteral("--port"), QStringLiteral("70000")}, "--port"},
        {{QStringLiteral("--no-tcp")}, "--no-tcp needs --pty"},
        {{QStringLiteral("--name"), QStringLiteral("a=b")}, "the name"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.says);
        QProcess run;
        run.start(fakeProgram(), c.arguments);
        ASSERT_TRUE(run.waitForFinished(fenrik::test::guardMs(20000)));
        EXPECT_NE(run.exitCode(), 0);
        EXPECT_TRUE(run.readAllStandardError().contains(c.says));
    }
}

// All specs go into one object, so this also shows that add() keeps what earlier calls set and
// that transfer faults pile up in a list instead of replacing each other.
TEST(FakeMachineFaults, ReadsEveryFaultItNames)
{
    FakeMachineFaults faults;
    QString error;
    for (const char *spec : {"drop-status", "slow-reply=250", "corrupt-frame", "refuse-upload=Error: busy",
                             "alarm-at=12", "silent", "drop-after=7", "noise",
                             "transfer=corrupt-crc:data:3:2", "transfer=machine-cancel:view"})
        EXPECT_TRUE(faults.add(QLatin1String(spec), &error)) << spec << ": " << error.toStdString();
    EXPECT_TRUE(faults.dropStatus);
    EXPECT_EQ(faults.slowReplyMs, 250);
    // The spec gave no number, so this is the default. With slow-reply the number is required, as
    // the refused specs below show.
    EXPECT_EQ(faults.corruptEvery, 10);
    EXPECT_EQ(faults.refuseUpload, QByteArray("Error: busy"));
    EXPECT_EQ(faults.alarmAtLine, 12);
    EXPECT_TRUE(faults.silent);
    EXPECT_EQ(faults.dropAfterFrames, 7);
    EXPECT_TRUE(faults.noise);
    ASSERT_EQ(faults.transfer.size(), 2);
    // "transfer=corrupt-crc:data:3:2" reads as fault, packet type, sequence and times: a wrong
    // checksum on data packet 3, twice.
    EXPECT_EQ(faults.transfer.at(0).fault, FakeTransferPeer::Fault::CorruptCrc);
    EXPECT_EQ(faults.transfer.at(0).command, MachinePacketType::FILE_DATA);
    EXPECT_EQ(faults.transfer.at(0).sequence, 3);
    EXPECT_EQ(faults.transfer.at(0).times, 2);
    EXPECT_EQ(faults.transfer.at(1).command, MachinePacketType::FILE_VIEW);
    // The spec for machine-cancel has no text of its own, so the fault has to bring one.
    EXPECT_FALSE(faults.transfer.at(1).text.isEmpty());

    // Refused are a value on a plain switch, a missing or non-numeric value, numbers below or
    // above their range, an unknown transfer fault, and a transfer fault with a missing or
    // unusable packet type or with sequence 0.
    for (const char *bad : {"", "drop-status=1", "slow-reply", "slow-reply=-5", "slow-reply=999999",
                            "alarm-at=0", "alarm-at=x", "corrupt-frame=0", "transfer=melt:data",
                            "transfer=drop-frame:status", "transfer=drop-frame", "transfer=drop-frame:data:0"}) {
        // A fresh object for each spec, so nothing set by one can affect the next.
        FakeMachineFaults none;
        EXPECT_FALSE(none.add(QLatin1String(bad), &error)) << bad;
        EXPECT_FALSE(error.isEmpty()) << bad;
    }
}

// The card in a folder keeps every path the machine is sent inside that folder, and bounds
// what it holds.
TEST(FakeSdCardFolder, KeepsEveryPathInsideAndBoundsSizes)
{
    QTemporaryDir place;
    const QString root = place.filePath(QStringLiteral("card"));
    const QString outside = place.filePath(QStringLiteral("outside"));
    ASSERT_TRUE(QDir().mkpath(outside));
    FakeSdCard card;
    FakeSdCard::Limits limits;
    limits.maxFileBytes = 1000;
    limits.maxTotalBytes = 1500;
    limits.maxFiles = 3;
    card.setLimits(limits);
    ASSERT_TRUE(card.openFolder(root));
    EXPECT_TRUE(card.hasFolder(QStringLiteral("/sd/gcodes")));
    // This link lies inside the card but leads out of it. Its path has no suspicious part, so it
    // can be caught only by looking at what is on the disk.
    ASSERT_TRUE(QFile::link(outside, root + QStringLiteral("/gcodes/away")));

    // The paths climb out with "..", name another tree, pass through the link, hold a backslash, a
    // "." part or a control byte (\a is the bell), name the card itself or lack the leading slash.
    // Writing, making a folder and looking up must all turn each of them down.
    for (const char *path : {"/sd/../outside/x.nc", "/sd/gcodes/../../outside/x.nc", "/etc/x.nc",
                             "/x.nc", "/sd/gcodes/away/x.nc", "/sd/gcodes/a\\b.nc",
                             "/sd/gcodes/./x.nc", "/sd/gcodes/bell\a.nc", "/sd", "sd/gcodes/x.nc"}) {
        SCOPED_TRACE(path);
        QString error;
        EXPECT_FALSE(card.write(QString::fromLatin1(path), "G0 X1\n", &error));
        EXPECT_FALSE(card.makeFolder(QString::fromLatin1(path)));
        EXPECT_FALSE(card.hasFile(QString::fromLatin1(path)));
    }
    // Followed on disk, the link and then ".." would lead to the folder that holds both the card
    // and "outside", and a removal with its contents would take them all.
    EXPECT_FALSE(card.remove(QStringLiteral("/sd/gcodes/away/.."), true));
    EXPECT_FALSE(card.move(QStringLiteral("/sd/config.txt"), QStringLiteral("/sd/../outside/c.txt")));
    EXPECT_TRUE(QDir(outside).isEmpty());

    QString error;
    // 900 bytes fit all limits. The name's byte 1 becomes a space on disk, as on the real path of
    // an upload.
    EXPECT_TRUE(card.write(QStringLiteral("/sd/gcodes/my\x01part.nc"), QByteArray(900, 'a'), &error));
    EXPECT_TRUE(QFileInfo::exists(root + QStringLiteral("/gcodes/my part.nc")));
    EXPECT_EQ((fenrik::test::modeOf(root + QStringLiteral("/gcodes/my part.nc")) & 0777u), 0600);
    EXPECT_FALSE(card.write(QStringLiteral("/sd/gcodes/big.nc"), QByteArray(1001, 'b'), &error));
    EXPECT_EQ(error.toStdString(), "no space left");
    // 700 bytes are within the limit for one file, but 900 + 700 = 1600 is over the 1500 for the
    // whole card.
    EXPECT_FALSE(card.write(QStringLiteral("/sd/gcodes/second.nc"), QByteArray(700, 'c'), &error));
    // With a plain space this is the same file as before. Its 900 old bytes are taken off first,
    // leaving a total of 1000; counted twice it would be 1900 and refused.
    EXPECT_TRUE(card.write(QStringLiteral("/sd/gcodes/my part.nc"), QByteArray(1000, 'd'), &error))
        << "a file replaced counts once";
    EXPECT_TRUE(card.write(QStringLiteral("/sd/a.nc"), "1"));
    EXPECT_TRUE(card.write(QStringLiteral("/sd/b.nc"), "2"));
    // The card holds 1002 bytes here, so the size limits have room: it is the number of files that
    // refuses this one.
    EXPECT_FALSE(card.write(QStringLiteral("/sd/c.nc"), "3")) << "three files at most";
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/c.nc")));

    // Removing the folder takes the link away, never what it points at.
    ASSERT_TRUE(QFile::copy(root + QStringLiteral("/a.nc"), outside + QStringLiteral("/kept.nc")));
    EXPECT_TRUE(card.remove(QStringLiteral("/sd/gcodes"), true));
    EXPECT_TRUE(QFileInfo::exists(outside + QStringLiteral("/kept.nc")));
}

} // namespace
