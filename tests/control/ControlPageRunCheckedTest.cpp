// Run sends the program the panel read and checked, byte for byte: a program changed or gone
// on disk since is refused before anything reaches the machine, and an edit once the upload
// is under way does not reach it either.
#include "ControlPageMachineFixture.h"

#include <platform/AppDataPaths.h>

#include <support/HeldCall.h>

#include <QFileDevice>
#include <QFileInfo>

#include <vector>

namespace controlpagetest {
namespace {

bool ownerOnly(const QString &path)
{
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup
                                            | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                            | QFileDevice::WriteOther | QFileDevice::ExeOther;
    return !(QFileInfo(path).permissions() & others);
}

// Rewrites the file in place, as an editor saving over it does.
void overwrite(const QString &path, const QByteArray &content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(content), content.size());
}

// Puts another file in its place under the same name, as a save through a new file does.
void replaceByRename(const QString &path, const QByteArray &content)
{
    const QString other = path + QStringLiteral(".new");
    overwrite(other, content);
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QFile::rename(other, path));
}

// The program's checked text with one move changed in place: the same size.
QByteArray sameSizeEdit(QByteArray content)
{
    const int at = content.indexOf("X7 ");
    if (at >= 0)
        content[at + 1] = '9';
    return content;
}

struct Edit
{
    const char *name;
    std::function<void(const QString &path, const QByteArray &checked)> apply;
};

const std::vector<Edit> &editsAfterTheCheck()
{
    static const std::vector<Edit> edits = {
        {"lines added", [](const QString &path, const QByteArray &checked) {
             overwrite(path, checked + "G0 X900 Y900\n");
         }},
        {"one move changed, same size", [](const QString &path, const QByteArray &checked) {
             overwrite(path, sameSizeEdit(checked));
         }},
        {"emptied", [](const QString &path, const QByteArray &) { overwrite(path, QByteArray()); }},
        {"replaced under its name", [](const QString &path, const QByteArray &checked) {
             replaceByRename(path, "G21\nG90\nG0 X400 Y400\n" + checked);
         }},
    };
    return edits;
}

} // namespace

class ControlPageRunCheckedTest : public ControlPageMachineTest
{
protected:
    // Connected to an Idle machine, with the machine told to take compressed files or not.
    bool connectIdle(bool compressed)
    {
        if (compressed)
            machine.setConsoleReplies("ftype", {"ftype = lz"});
        if (!connectWifi())
            return false;
        if (compressed && CNCStateManager::instance().ftype() != QLatin1String("lz"))
            return false;
        return waitUntil([&] { return label("lblDeviceState") == QLatin1String("Idle"); });
    }

    QPushButton *runButton() const
    {
        return page->monitorPanel()->findChild<QPushButton *>(QStringLiteral("btnMainRun"));
    }

    // A program the panel's checks take: the fake machine has tool 2 mounted.
    static QByteArray checkedProgram(int lines) { return "M6 T2\n" + program(lines); }

    // Clicks Run as the user does and waits until the run is refused with a box or the
    // machine is told to play `file`.
    bool clickUntilRefusedOrPlaying(const QByteArray &file)
    {
        QTimer::singleShot(0, runButton(), &QPushButton::click);
        return waitUntil([&] { return !shown.isEmpty() || sawLine("play " + file); }, 20000);
    }

    // Once the machine holds the unpacked program, tells the page so, as the machine does
    // after a compressed upload; `beforeReport` runs first, while the start still waits.
    void reportUnpacked(const QString &unpacked, std::function<void()> beforeReport = {})
    {
        unpackTick.setInterval(10);
        QObject::connect(&unpackTick, &QTimer::timeout, [this, unpacked, beforeReport] {
            if (unpackReported || !machine.hasFile(unpacked))
                return;
            unpackReported = true;
            if (beforeReport)
                beforeReport();
            machine.sendFrame(MachinePacketType::NORMAL_INFO,
                              "upload success: " + unpacked.toUtf8());
        });
        unpackTick.start();
    }

    // Each edit made to a checked program before Run refuses the run, and nothing is sent.
    void expectEditsRefused(bool compressed)
    {
        ASSERT_TRUE(connectIdle(compressed));
        int n = 0;
        for (const Edit &edit : editsAfterTheCheck()) {
            SCOPED_TRACE(edit.name);
            const QString name = QStringLiteral("edited%1.nc").arg(++n);
            const QByteArray remote = "/sd/gcodes/" + name.toUtf8();
            const QByteArray checked = checkedProgram(compressed ? 2000 : 30);
            ASSERT_EQ(compressed, checked.size() > ControlWidget::kCompressAboveBytes);
            const QString path = writeProgram(name, checked);
            ASSERT_TRUE(loadIntoPanel(path));
            ASSERT_FALSE(page->monitorPanel()->gCodeFileMd5().isEmpty());
            edit.apply(path, checked);
            if (compressed)
                reportUnpacked(QString::fromUtf8(remote));
            shown.clear();
            ASSERT_TRUE(clickUntilRefusedOrPlaying(remote)) << notStarted();
            EXPECT_EQ(shown, QStringList({kRunChanged})) << notStarted();
            EXPECT_FALSE(sawAnyUpload(machine));
            EXPECT_FALSE(machine.hasFile(QString::fromUtf8(remote)));
            EXPECT_FALSE(sawLine("play " + remote));
            EXPECT_TRUE(CNCStateManager::instance().jobFilePath().isEmpty());
            // The user's file is left as the edit made it.
            EXPECT_NE(fileHash(path), QCryptographicHash::hash(checked, QCryptographicHash::Md5));
            EXPECT_TRUE(cachedCopies(name).isEmpty()) << cachedCopies(name).join('|').toStdString();
            unpackTick.stop();
            unpackTick.disconnect();
            unpackReported = false;
        }
    }

    QTimer unpackTick;
    bool unpackReported = false;
};

TEST_F(ControlPageRunCheckedTest, AProgramEditedAfterItsCheckIsRefusedAndNothingSent)
{
    expectEditsRefused(false);
}

TEST_F(ControlPageRunCheckedTest, ACompressedProgramEditedAfterItsCheckIsRefusedAndNothingSent)
{
    expectEditsRefused(true);
}

TEST_F(ControlPageRunCheckedTest, AProgramRemovedAfterItsCheckIsRefusedAndNothingSent)
{
    ASSERT_TRUE(connectIdle(false));
    const QString path = writeProgram(QStringLiteral("removed.nc"), checkedProgram(30));
    ASSERT_TRUE(loadIntoPanel(path));
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(clickUntilRefusedOrPlaying("/sd/gcodes/removed.nc")) << notStarted();
    EXPECT_EQ(shown.size(), 1) << notStarted();
    EXPECT_FALSE(sawAnyUpload(machine));
    EXPECT_FALSE(sawLine("play /sd/gcodes/removed.nc"));
    EXPECT_TRUE(CNCStateManager::instance().jobFilePath().isEmpty());
}

// Without a place for the copy the run is refused, rather than sent from the user's file.
TEST_F(ControlPageRunCheckedTest, AProgramThatCannotBeCopiedIsRefusedAndNothingSent)
{
    ASSERT_TRUE(connectIdle(false));
    const QString path = writeProgram(QStringLiteral("nocopy.nc"), checkedProgram(30));
    ASSERT_TRUE(loadIntoPanel(path));
    const QString cache = AppDataPaths::cacheDir();
    ASSERT_TRUE(!QFileInfo::exists(cache) || QDir(cache).removeRecursively());
    overwrite(cache, "not a folder");
    ASSERT_TRUE(clickUntilRefusedOrPlaying("/sd/gcodes/nocopy.nc")) << notStarted();
    EXPECT_EQ(shown, QStringList({"The program file could not be read and copied to be sent as "
                                  "checked, so it was not started."}));
    EXPECT_FALSE(sawAnyUpload(machine));
    EXPECT_FALSE(sawLine("play /sd/gcodes/nocopy.nc"));
    EXPECT_TRUE(CNCStateManager::instance().jobFilePath().isEmpty());
    ASSERT_TRUE(QFile::remove(cache));
}

// The machine gets exactly the checked bytes and plays them; the copy the upload sent was the
// user's alone while it lasted and is gone after, and the mirror holds the checked bytes.
TEST_F(ControlPageRunCheckedTest, AnUnchangedProgramIsSentAsCheckedAndPlayed)
{
    ASSERT_TRUE(connectIdle(false));
    const QByteArray checked = checkedProgram(30);
    const QString path = writeProgram(QStringLiteral("plain.nc"), checked);
    ASSERT_TRUE(loadIntoPanel(path));
    ASSERT_TRUE(clickUntilPlaying(runButton(), "/sd/gcodes/plain.nc")) << notStarted();
    EXPECT_EQ(machine.file(QStringLiteral("/sd/gcodes/plain.nc")), checked);
    EXPECT_EQ(fileHash(FileTransferManager::localMirrorDir(QStringLiteral("/sd/gcodes/x.nc"))
                       + QStringLiteral("plain.nc")),
              QCryptographicHash::hash(checked, QCryptographicHash::Md5));
    EXPECT_TRUE(cachedCopies(QStringLiteral("plain.nc")).isEmpty());
    EXPECT_TRUE(shown.isEmpty()) << notStarted();
}

TEST_F(ControlPageRunCheckedTest, AnUnchangedCompressedProgramIsPackedFromTheCheckedBytes)
{
    ASSERT_TRUE(connectIdle(true));
    const QByteArray checked = checkedProgram(2000);
    ASSERT_GT(checked.size(), ControlWidget::kCompressAboveBytes);
    const QString name = QStringLiteral("packed.nc");
    const QString path = writeProgram(name, checked);
    ASSERT_TRUE(loadIntoPanel(path));
    // While the start waits for the machine to unpack, the copy it sent is still there.
    QStringList copies;
    bool copiesPrivate = false;
    reportUnpacked(QStringLiteral("/sd/gcodes/packed.nc"), [&] {
        copies = cachedCopies(name);
        copiesPrivate = !copies.isEmpty();
        for (const QString &copy : copies)
            copiesPrivate = copiesPrivate && ownerOnly(copy) && ownerOnly(QFileInfo(copy).path());
    });
    ASSERT_TRUE(clickUntilPlaying(runButton(), "/sd/gcodes/packed.nc")) << notStarted();
    EXPECT_TRUE(unpackReported);
    EXPECT_EQ(machine.file(QStringLiteral("/sd/gcodes/packed.nc")), checked);
    EXPECT_EQ(copies.size(), 1) << copies.join('|').toStdString();
    EXPECT_TRUE(copiesPrivate) << copies.join('|').toStdString();
    EXPECT_TRUE(cachedCopies(name).isEmpty());
    EXPECT_EQ(fileHash(path), QCryptographicHash::hash(checked, QCryptographicHash::Md5));
    EXPECT_TRUE(shown.isEmpty()) << notStarted();
}

// An edit saved once the machine was asked to take the program: what it gets is still what was
// checked.
TEST_F(ControlPageRunCheckedTest, AnEditDuringTheUploadDoesNotReachTheMachine)
{
    ASSERT_TRUE(connectIdle(false));
    // Small packets: the upload lasts long enough for the edit to land inside it.
    machine.setTransferPacketSize(128);
    const QByteArray checked = checkedProgram(4000);
    const QString path = writeProgram(QStringLiteral("during.nc"), checked);
    ASSERT_TRUE(loadIntoPanel(path));
    bool edited = false;
    QTimer tick;
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (edited || !sawAnyUpload(machine))
            return;
        edited = true;
        QByteArray other = checked;
        other.replace("F600", "F900");
        overwrite(path, other);
    });
    tick.start();
    ASSERT_TRUE(clickUntilPlaying(runButton(), "/sd/gcodes/during.nc")) << notStarted();
    tick.stop();
    EXPECT_TRUE(edited);
    EXPECT_EQ(machine.file(QStringLiteral("/sd/gcodes/during.nc")), checked);
}

// The link goes in the middle of the upload: the copy does not outlive the transfer.
TEST_F(ControlPageRunCheckedTest, TheCopyOfAnUploadCutShortGoesWithIt)
{
    ASSERT_TRUE(connectIdle(false));
    machine.setTransferPacketSize(128);
    machine.addTransferFault({FakeTransferPeer::Fault::Disconnect, MachinePacketType::FILE_DATA, 5});
    const QString path = writeProgram(QStringLiteral("cut.nc"), checkedProgram(4000));
    ASSERT_TRUE(loadIntoPanel(path));
    EXPECT_FALSE(page->startJob(true));
    EXPECT_TRUE(sawAnyUpload(machine));
    EXPECT_TRUE(waitUntil([&] {
        return !link()->isTransferring() && cachedCopies(QStringLiteral("cut.nc")).isEmpty();
    })) << cachedCopies(QStringLiteral("cut.nc")).join('|').toStdString();
}

// A program the panel has not read yet has not been checked: Run sends nothing.
TEST_F(ControlPageRunCheckedTest, AProgramNotYetCheckedIsNotSent)
{
    ASSERT_TRUE(connectIdle(false));
    const QString path = writeProgram(QStringLiteral("unread.nc"), checkedProgram(30));
    fenrik::test::HeldCall read("program read");
    page->loadProgram(path);
    ASSERT_TRUE(read.waitHeld());
    EXPECT_FALSE(page->startJob(true));
    EXPECT_EQ(shown, QStringList({kRunChanged}));
    EXPECT_FALSE(sawAnyUpload(machine));
    EXPECT_FALSE(sawLine("play /sd/gcodes/unread.nc"));
    read.release();
}

} // namespace controlpagetest
