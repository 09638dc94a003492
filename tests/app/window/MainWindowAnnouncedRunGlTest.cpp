// A machine met in the middle of a program the Device page did not load: the page asks which
// file it runs, reads that file from the card into the monitor panel once the user agrees, and
// Run plays it only as the panel checked it and as the card still holds it.
#include "FakeMachineWindowTest.h"
#include "MachineTestSupport.h"

#include <machine/MachineFrame.h>
#include <monitor/ControlWidgetDisplayPanel.h>

#include <support/Wait.h>

#include <QCryptographicHash>
#include <QStandardPaths>
#include <QTcpSocket>

namespace fenrik::test {

namespace {

QString md5Hex(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

} // namespace

class MainWindowAnnouncedRun : public FakeMachineWindowTest
{
protected:
    void SetUp() override
    {
        // Refused runs are seen in the machine's reports: the session asks for them often, as
        // a user may set it to.
        ASSERT_TRUE(loadQuickLinkConfig(settings.path(), "status_poll_interval=100\n"));
        FakeMachineWindowTest::SetUp();
        if (IsSkipped())
            return;
        QFile golden(testDataPath(QStringLiteral("gcode/golden/milling.nc")));
        ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
        within = golden.readAll();
        // The same program with one move past the machine's feed.
        const QByteArray move("\nG0 X3 Y-4.5\n");
        const int at = within.indexOf(move);
        ASSERT_GE(at, 0);
        past = within;
        past.replace(at, move.size(), QByteArrayLiteral("\nG1 X3 Y-4.5 F150000\n"));
        pastLine = within.left(at + 1).count('\n') + 1;
    }

    ControlWidgetDisplayPanel *panel() const { return control()->monitorPanel(); }
    QPushButton *button(const char *name) const { return panel()->findChild<QPushButton *>(QLatin1String(name)); }

    bool putOnCard(const QString &name, const QByteArray &bytes)
    {
        const QString path = QDir(fake.sdFolder()).filePath(QStringLiteral("gcodes/") + name);
        QFile file(path);
        return QDir().mkpath(QFileInfo(path).absolutePath()) && file.open(QIODevice::WriteOnly)
               && file.write(bytes) == bytes.size();
    }

    // Plays the card's file as the machine's own screen would, over a link of its own that is
    // closed again before the page connects, and pauses it there: the page meets it mid-job.
    void playOnTheMachine(const QByteArray &machinePath)
    {
        const QStringList where = fake.tcpAddress().split(QLatin1Char(':'));
        ASSERT_EQ(where.size(), 2);
        QTcpSocket link;
        link.connectToHost(where.at(0), where.at(1).toUShort());
        ASSERT_TRUE(link.waitForConnected(guardMs(10000))) << link.errorString().toStdString();
        for (const QByteArray &line : {QByteArray("play ") + machinePath, QByteArray("suspend")}) {
            link.write(MachineFrame::build(MachinePacketType::COMMAND, line));
            ASSERT_TRUE(link.waitForBytesWritten(guardMs(10000)));
            QByteArray answer;
            while (!answer.contains("ok")) {
                ASSERT_TRUE(link.waitForReadyRead(guardMs(10000))) << line.toStdString();
                answer += link.readAll();
            }
            ASSERT_FALSE(answer.contains("rror")) << answer.toStdString();
        }
        link.disconnectFromHost();
    }

    // Connects to the paused machine and agrees to its prompt to open the file it runs.
    void connectAndOpenTheRunningFile()
    {
        ASSERT_NO_FATAL_FAILURE(connectAddressByClicks(window, fake.tcpAddress(), boxes,
                                                       QStringLiteral("Pause")));
        MyMessageBox *prompt = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            prompt = control()->findChild<MyMessageBox *>(QStringLiteral("machinePrompt"));
            return prompt && prompt->isVisible();
        }, 20000));
        EXPECT_EQ(prompt->text().toStdString(), "Do you want to download and open the remote file?");
        QAbstractButton *confirm = nullptr;
        for (QAbstractButton *candidate : prompt->findChildren<QAbstractButton *>())
            if (candidate->text() == QLatin1String("Confirm"))
                confirm = candidate;
        ASSERT_TRUE(confirm);
        confirm->click();
    }

    // The panel holds the program of that MD5, read and ready.
    bool panelHolds(const QByteArray &bytes)
    {
        return waitUntil([&] { return !panel()->isLoading() && panel()->gCodeFileMd5() == md5Hex(bytes); }, 20000);
    }

    // Ends the machine's own run with the Stop button; then Run may be pressed.
    void stopTheMachinesRun()
    {
        click(button("btnImgProgressStop"));
        ASSERT_TRUE(waitUntil([&] { return status().state == CNCState::Idle && !status().playing; }, 20000));
        ASSERT_TRUE(waitUntil([&] { return button("btnMainRun")->isEnabled(); }));
    }

    void nothingStarts()
    {
        EXPECT_TRUE(reports(3));
        EXPECT_FALSE(status().playing) << "the program started";
    }

    // Run refused by the check before a run, with the line past the feed named on the panel.
    void runIsRefusedAtThePastLine()
    {
        click(button("btnMainRun"));
        const QString named =
            QCoreApplication::translate("ControlWidgetDisplayPanel", "Line %1 of the program: %2")
                .arg(pastLine)
                .arg(QString());
        EXPECT_TRUE(panel()->lastMessage().startsWith(named)) << panel()->lastMessage().toStdString();
        nothingStarts();
        EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
    }

    void TearDown() override
    {
        FakeMachineWindowTest::TearDown();
        // The later tests of the program keep the built-in timings.
        EXPECT_TRUE(loadDefaultLinkConfig(settings.path()));
    }

    QTemporaryDir settings;
    QByteArray within;
    QByteArray past;
    int pastLine = 0;
};

// The machine names the file in its byte form (a blank as 0x01): it is read from the card,
// loaded and run; changed on the card afterwards, it is refused and loaded again, where the
// check refuses it naming its line.
TEST_F(MainWindowAnnouncedRun, TheRunningFileIsReadCheckedAndRunAndAChangedOneIsLoadedAgain)
{
    OwnModalHandling own;
    ASSERT_NO_FATAL_FAILURE(startFake());
    ASSERT_TRUE(putOnCard(QStringLiteral("my part.nc"), within));
    ASSERT_NO_FATAL_FAILURE(playOnTheMachine("/sd/gcodes/my\x01part.nc"));
    ASSERT_NO_FATAL_FAILURE(connectAndOpenTheRunningFile());

    const QString loaded = QCoreApplication::translate("ControlWidget", "Select file has been loaded!");
    ASSERT_TRUE(waitUntil([&] { return !boxes.isEmpty(); }, 30000));
    ASSERT_EQ(boxes.size(), 1) << boxes.join('\n').toStdString();
    EXPECT_TRUE(boxes.first().endsWith(loaded)) << boxes.first().toStdString();
    ASSERT_TRUE(panelHolds(within)) << panel()->gCodeFileMd5().toStdString();
    EXPECT_EQ(CNCStateManager::instance().jobFilePath().toStdString(), "/sd/gcodes/my part.nc");
    EXPECT_TRUE(panel()->isVisible());
    boxes.clear();

    ASSERT_NO_FATAL_FAILURE(stopTheMachinesRun());
    click(button("btnMainRun"));
    ASSERT_TRUE(waitUntil([&] { return status().playing && status().playLine > 0; }, 30000))
        << boxes.join('\n').toStdString() << panel()->lastMessage().toStdString();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
    ASSERT_NO_FATAL_FAILURE(stopTheMachinesRun());

    // Another program in its place, past the machine's feed: not played, but loaded again ...
    ASSERT_TRUE(putOnCard(QStringLiteral("my part.nc"), past));
    click(button("btnMainRun"));
    ASSERT_TRUE(waitUntil([&] { return !boxes.isEmpty(); }, 30000));
    EXPECT_EQ(boxes.last().toStdString(),
              (QCoreApplication::translate("ControlWidget", "Program not started") + QLatin1Char('|')
               + QCoreApplication::translate(
                   "ControlWidget",
                   "The program on the machine's card is not the one checked before the run, so it was not "
                   "started. It has been loaded again: press Run once more to check it and start it."))
                  .toStdString());
    nothingStarts();
    ASSERT_TRUE(panelHolds(past));
    EXPECT_EQ(CNCStateManager::instance().jobFilePath().toStdString(), "/sd/gcodes/my part.nc");

    // ... where the check refuses it, naming its line.
    boxes.clear();
    ASSERT_TRUE(waitUntil([&] { return button("btnMainRun")->isEnabled(); }));
    ASSERT_NO_FATAL_FAILURE(runIsRefusedAtThePastLine());
    EXPECT_TRUE(fake.stop()) << fake.standardError().toStdString();
}

// The mirror already holds the running file with the MD5 the machine gives: it is loaded from
// there, checked as any program, and refused with its line when it goes past the machine's feed.
TEST_F(MainWindowAnnouncedRun, ARunningFileAlreadyMirroredIsCheckedAndRefusedWithItsLine)
{
    OwnModalHandling own;
    ASSERT_NO_FATAL_FAILURE(startFake());
    ASSERT_TRUE(putOnCard(QStringLiteral("past.nc"), past));
    const QString mirror =
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/GCodes/past.nc");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(mirror).absolutePath()));
    {
        QFile copy(mirror);
        ASSERT_TRUE(copy.open(QIODevice::WriteOnly) && copy.write(past) == past.size());
    }
    ASSERT_NO_FATAL_FAILURE(playOnTheMachine("/sd/gcodes/past.nc"));
    ASSERT_NO_FATAL_FAILURE(connectAndOpenTheRunningFile());

    ASSERT_TRUE(panelHolds(past)) << panel()->gCodeFileMd5().toStdString() << boxes.join('\n').toStdString();
    EXPECT_EQ(panel()->gCodeFilePath().toStdString(), mirror.toStdString());
    EXPECT_EQ(CNCStateManager::instance().jobFilePath().toStdString(), "/sd/gcodes/past.nc");
    ASSERT_TRUE(waitUntil([&] { return !boxes.isEmpty(); }));
    boxes.clear();

    ASSERT_NO_FATAL_FAILURE(stopTheMachinesRun());
    ASSERT_NO_FATAL_FAILURE(runIsRefusedAtThePastLine());
    EXPECT_TRUE(fake.stop()) << fake.standardError().toStdString();
}

// A program the machine runs from a folder the page does not read from: the user is told its
// name could not be matched to a card file, and nothing of it is loaded or started.
TEST_F(MainWindowAnnouncedRun, ARunningFileOutsideTheReadFoldersIsRefusedByName)
{
    OwnModalHandling own;
    ASSERT_NO_FATAL_FAILURE(startFake());
    const QString path = QDir(fake.sdFolder()).filePath(QStringLiteral("jobs/other.nc"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(within) == within.size());
    }
    ASSERT_NO_FATAL_FAILURE(playOnTheMachine("/sd/jobs/other.nc"));
    ASSERT_NO_FATAL_FAILURE(connectAndOpenTheRunningFile());

    ASSERT_TRUE(waitUntil([&] { return !boxes.isEmpty(); }, 20000));
    EXPECT_EQ(boxes.last().toStdString(),
              (QCoreApplication::translate("ControlWidget", "Program not started") + QLatin1Char('|')
               + QCoreApplication::translate("ControlWidget",
                                             "The file the machine names (%1) could not be matched to a file "
                                             "on its card, so it cannot be read back to be checked and is not "
                                             "started from here.")
                     .arg(QStringLiteral("/sd/jobs/other.nc")))
                  .toStdString());
    EXPECT_TRUE(panel()->gCodeFilePath().isEmpty());
    EXPECT_TRUE(CNCStateManager::instance().jobFilePath().isEmpty());
    EXPECT_TRUE(fake.stop()) << fake.standardError().toStdString();
}

} // namespace fenrik::test
