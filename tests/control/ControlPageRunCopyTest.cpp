// The copies a run sends and keeps: a program whose name has a blank is mirrored and read back
// under its real name, and run folders a killed start left in the cache go at the next start.
#include "ControlPageMachineFixture.h"

#include <platform/AppDataPaths.h>

#include <QDir>
#include <QFileInfo>

namespace controlpagetest {
namespace {

// A program the panel's checks take: the fake machine has tool 2 mounted.
QByteArray checkedProgram(int lines)
{
    return "M6 T2\n" + program(lines);
}

int countLines(const QList<QByteArray> &lines, const QByteArray &line)
{
    return int(std::count(lines.begin(), lines.end(), line));
}

bool sawFileCommand(const FakeMachine &machine, const QByteArray &command)
{
    const QList<FakeMachine::Frame> frames = machine.receivedFrames();
    return std::any_of(frames.begin(), frames.end(), [&](const FakeMachine::Frame &frame) {
        return frame.command == static_cast<quint8>(MachinePacketType::FILE_COMMAND)
               && frame.payload == command;
    });
}

} // namespace

class ControlPageRunCopyTest : public ControlPageMachineTest
{
protected:
    bool connectIdle()
    {
        return connectWifi()
               && waitUntil([&] { return label("lblDeviceState") == QLatin1String("Idle"); });
    }

    QPushButton *runButton() const
    {
        return page->monitorPanel()->findChild<QPushButton *>(QStringLiteral("btnMainRun"));
    }
};

TEST_F(ControlPageRunCopyTest, AProgramWithABlankIsMirroredUnderItsNameAndReadBackBeforeItPlaysAgain)
{
    ASSERT_TRUE(connectIdle());
    const QByteArray checked = checkedProgram(30);
    const QString path = writeProgram(QStringLiteral("my part.nc"), checked);
    ASSERT_TRUE(loadIntoPanel(path));
    const QByteArray play = "play /sd/gcodes/my\x01part.nc";
    ASSERT_TRUE(clickUntilPlaying(runButton(), "/sd/gcodes/my\x01part.nc")) << notStarted();
    EXPECT_EQ(machine.file(QStringLiteral("/sd/gcodes/my\x01part.nc")), checked);

    const QString mirror = appData.appDataDir() + QStringLiteral("/GCodes/my part.nc");
    EXPECT_EQ(fileHash(mirror), QCryptographicHash::hash(checked, QCryptographicHash::Md5));
    QDir mirrorFolder(appData.appDataDir() + QStringLiteral("/GCodes"));
    for (const QString &name : mirrorFolder.entryList(QDir::Files | QDir::Hidden))
        EXPECT_FALSE(name.contains(QLatin1Char('\x01'))) << name.toStdString();

    // Started again, the program now on the card is read back and compared before it plays.
    ASSERT_EQ(CNCStateManager::instance().jobFilePath(), QByteArray("/sd/gcodes/my\x01part.nc"));
    ASSERT_TRUE(page->startJob(true)) << notStarted();
    EXPECT_TRUE(sawFileCommand(machine, "download /sd/gcodes/my\x01part.nc"));
    EXPECT_TRUE(waitUntil([&] { return countLines(consoleLines(), play) == 2; }, 20000))
        << notStarted();
    EXPECT_TRUE(shown.isEmpty()) << notStarted();
    EXPECT_EQ(fileHash(mirror), QCryptographicHash::hash(checked, QCryptographicHash::Md5));
}

} // namespace controlpagetest
