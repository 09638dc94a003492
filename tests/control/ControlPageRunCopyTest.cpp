// The copies a run sends and keeps: a program whose name has a blank is mirrored and read back
// under its real name, and run folders a killed start left in the cache go when the page
// opens and at the next start.
#include "ControlPageMachineFixture.h"
#include "HeldOffThread.h"

#include <control/internal/RunCopyFolder.h>
#include <platform/AppDataPaths.h>
#include <support/LogCapture.h>

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>

#include <vector>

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

// Sets the times of a file or folder `secondsAgo` into the past, not through a link.
bool makeOld(const QString &path, qint64 secondsAgo)
{
    timespec times[2];
    if (clock_gettime(CLOCK_REALTIME, &times[0]) != 0)
        return false;
    times[0].tv_sec -= secondsAgo;
    times[1] = times[0];
    return utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

// A lock as a start that crashed or was killed leaves it: Qt's own lock text, naming a process
// that is gone.
QByteArray lockOfAGoneProcess()
{
    QTemporaryDir scratch;
    QLockFile held(scratch.filePath(QStringLiteral("lock")));
    if (!held.tryLock(0))
        return {};
    QFile file(scratch.filePath(QStringLiteral("lock")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray text = file.readAll();
    file.close();
    held.unlock();
    QProcess gone;
    gone.start(QStringLiteral("/bin/true"), QStringList());
    if (!gone.waitForStarted())
        return {};
    const qint64 pid = gone.processId();
    if (!gone.waitForFinished())
        return {};
    const int end = text.indexOf('\n');
    return end <= 0 ? QByteArray() : QByteArray::number(pid) + text.mid(end);
}

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::NewOnly) && file.write(content) == content.size();
}

// How a start left its folder's lock: none yet, Qt's own text naming a gone process, held by a
// live start here, made but never written (old, or just now in an old folder), or holding text
// that names no process.
enum class Lock { None, OfAGoneProcess, HeldHere, Empty, EmptyJustNow, NamesNoProcess };

struct Planted
{
    const char *what;
    const char *name;
    Lock lock;
    qint64 ageSeconds;
    bool removed;
};

// Folders starts left in the cache, and whether a sweep removes them.
const std::vector<Planted> &plantedRuns()
{
    constexpr qint64 kOld = 3600;
    static const std::vector<Planted> planted = {
        {"killed start", "run-Kx3q9Z", Lock::OfAGoneProcess, kOld, true},
        {"start killed before its lock", "run-n0lock", Lock::None, kOld, true},
        {"start killed while making its lock", "run-empty1", Lock::Empty, kOld, true},
        {"lock naming no process", "run-junk01", Lock::NamesNoProcess, kOld, true},
        {"lock being made now", "run-empty2", Lock::EmptyJustNow, kOld, false},
        {"killed just now", "run-young1", Lock::OfAGoneProcess, 0, false},
        {"unlocked and new", "run-young2", Lock::None, 0, false},
        {"held by a live start", "run-Live42", Lock::HeldHere, kOld, false},
        {"not our name", "run-toolong7", Lock::None, kOld, false},
        {"not our name", "runs-abcdef", Lock::None, kOld, false},
    };
    return planted;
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

    // A run folder in the cache as a start leaves it: the copy of a program, and its lock
    // as `lock` says, all made `ageSeconds` old. The page's own removal at its opening has
    // ended first.
    bool plantRun(const QString &folder, Lock lock, qint64 ageSeconds)
    {
        if (!waitUntil([&] { return !page->leftoverSweepRunning(); })
            || !QDir().mkpath(folder + QStringLiteral("/copy"))
            || !writeFile(folder + QStringLiteral("/copy/left.nc"), checkedProgram(30)))
            return false;
        const QString lockPath = folder + QStringLiteral("/lock");
        if (lock == Lock::OfAGoneProcess) {
            const QByteArray text = lockOfAGoneProcess();
            if (text.isEmpty() || !writeFile(lockPath, text))
                return false;
        } else if (lock == Lock::HeldHere) {
            held.push_back(std::make_unique<QLockFile>(lockPath));
            if (!held.back()->tryLock(0))
                return false;
        } else if (lock == Lock::Empty || lock == Lock::EmptyJustNow) {
            if (!writeFile(lockPath, QByteArray()))
                return false;
        } else if (lock == Lock::NamesNoProcess) {
            if (!writeFile(lockPath, "none\nFenrikStudio\nhost\n"))
                return false;
        }
        for (const QString &path : {lockPath, folder + QStringLiteral("/copy/left.nc"),
                                    folder + QStringLiteral("/copy"), folder})
            if (QFileInfo::exists(path) && !makeOld(path, ageSeconds))
                return false;
        // A file's times leave its folder's alone.
        return lock != Lock::EmptyJustNow || makeOld(lockPath, 0);
    }

    bool plantAll()
    {
        const QString cache = AppDataPaths::cacheDir();
        for (const Planted &each : plantedRuns())
            if (!plantRun(cache + QLatin1Char('/') + QLatin1String(each.name), each.lock, each.ageSeconds))
                return false;
        return true;
    }

    // Each planted folder removed or kept as its row says, and nothing else named like one
    // left: the start's own folder went with it.
    void expectSwept()
    {
        const QString cache = AppDataPaths::cacheDir();
        const std::vector<Planted> &planted = plantedRuns();
        for (const Planted &each : planted) {
            SCOPED_TRACE(each.what);
            const QString folder = cache + QLatin1Char('/') + QLatin1String(each.name);
            EXPECT_EQ(QFileInfo::exists(folder), !each.removed) << each.name;
            EXPECT_EQ(QFileInfo::exists(folder + QStringLiteral("/copy/left.nc")), !each.removed)
                << each.name;
        }
        for (const QString &left :
             QDir(cache).entryList({QStringLiteral("run*")}, QDir::AllEntries | QDir::NoDotAndDotDot))
            EXPECT_TRUE(std::any_of(planted.begin(), planted.end(), [&](const Planted &each) {
                return !each.removed && left == QLatin1String(each.name);
            })) << left.toStdString();
    }

    // Loads a program and runs it to its start on the machine.
    void runOnce(const QString &name)
    {
        const QString path = writeProgram(name, checkedProgram(30));
        ASSERT_TRUE(loadIntoPanel(path));
        ASSERT_TRUE(clickUntilPlaying(runButton(), "/sd/gcodes/" + name.toUtf8())) << notStarted();
    }

    // "my part.nc" reaches the machine under its escaped name; Run mirrors it under its real
    // name, and a second Run reads the card's file back, compares it and plays it.
    void expectMirroredAndReadBack(bool compressed)
    {
        if (compressed)
            machine.setConsoleReplies("ftype", {"ftype = lz"});
        ASSERT_TRUE(connectIdle());
        ASSERT_EQ(compressed, CNCStateManager::instance().ftype() == QLatin1String("lz"));
        const QByteArray checked = checkedProgram(compressed ? 2000 : 30);
        ASSERT_EQ(compressed, checked.size() > ControlWidget::kCompressAboveBytes);
        const QString path = writeProgram(QStringLiteral("my part.nc"), checked);
        ASSERT_TRUE(loadIntoPanel(path));
        const QString onCard = QStringLiteral("/sd/gcodes/my\x01part.nc");
        // The machine says when it has unpacked a compressed upload.
        bool reported = false;
        QTimer unpack;
        unpack.setInterval(10);
        QObject::connect(&unpack, &QTimer::timeout, [&] {
            if (compressed && !reported && machine.hasFile(onCard)) {
                reported = true;
                machine.sendFrame(MachinePacketType::NORMAL_INFO,
                                  "upload success: " + onCard.toUtf8());
            }
        });
        unpack.start();
        const QByteArray play = "play " + onCard.toUtf8();
        ASSERT_TRUE(clickUntilPlaying(runButton(), onCard.toUtf8())) << notStarted();
        unpack.stop();
        EXPECT_EQ(machine.file(onCard), checked);

        const QString mirror = appData.appDataDir() + QStringLiteral("/GCodes/my part.nc");
        const QByteArray checkedHash = QCryptographicHash::hash(checked, QCryptographicHash::Md5);
        EXPECT_EQ(fileHash(mirror), checkedHash);
        const QDir mirrorFolder(appData.appDataDir() + QStringLiteral("/GCodes"));
        for (const QString &name : mirrorFolder.entryList(QDir::Files | QDir::Hidden))
            EXPECT_FALSE(name.contains(QLatin1Char('\x01'))) << name.toStdString();

        ASSERT_EQ(CNCStateManager::instance().jobFilePath(), onCard.toUtf8());
        ASSERT_TRUE(page->startJob(true)) << notStarted();
        EXPECT_TRUE(sawFileCommand(machine, "download " + onCard.toUtf8()));
        EXPECT_TRUE(waitUntil([&] { return countLines(consoleLines(), play) == 2; }, 20000))
            << notStarted();
        EXPECT_TRUE(shown.isEmpty()) << notStarted();
        EXPECT_EQ(fileHash(mirror), checkedHash);
    }

    std::vector<std::unique_ptr<QLockFile>> held;
};

// A start that crashed or was killed mid-upload leaves its run folder with a whole program;
// the next start removes such folders and only those.
TEST_F(ControlPageRunCopyTest, TheNextStartRemovesRunFoldersLeftBehindAndKeepsTheRest)
{
    ASSERT_TRUE(plantAll());
    ASSERT_TRUE(connectIdle());
    const fenrik::test::LogCapture log({QStringLiteral("fenrik.control")});
    runOnce(QStringLiteral("next.nc"));
    expectSwept();
    EXPECT_TRUE(log.contains(QStringLiteral("Removing a run copy left behind")));
    // Each lock is released by its holder before its folder goes.
    EXPECT_TRUE(log.warnings().isEmpty()) << log.text().toStdString();
}

// The page removes them as it opens, before any Run, without holding up the window.
TEST_F(ControlPageRunCopyTest, TheOpeningPageRemovesRunFoldersLeftBehindOffTheWindow)
{
    ASSERT_TRUE(plantAll());
    page.reset();
    HeldOffThread hold("leftover run copies");
    page = std::make_unique<ControlWidget>();
    ASSERT_TRUE(waitUntil([&] { return hold.held() > 0 || hold.onOwnerThread() > 0; }));
    EXPECT_EQ(hold.onOwnerThread(), 0) << "the removal ran on the window's thread";
    EXPECT_TRUE(page->leftoverSweepRunning());
    for (const Planted &each : plantedRuns())
        EXPECT_TRUE(QFileInfo::exists(AppDataPaths::cacheDir() + QLatin1Char('/') + QLatin1String(each.name)))
            << each.name;
    hold.release();
    ASSERT_TRUE(waitUntil([&] { return !page->leftoverSweepRunning(); }));
    expectSwept();
}

// A link named like a run folder is neither removed nor followed: what it points to stays.
TEST_F(ControlPageRunCopyTest, ALinkNamedLikeARunFolderIsNotFollowed)
{
    const QString cache = AppDataPaths::cacheDir();
    const QString elsewhere = work.filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(plantRun(elsewhere, Lock::None, 3600));
    ASSERT_TRUE(QDir().mkpath(cache));
    const QString link = cache + QStringLiteral("/run-Link01");
    ASSERT_TRUE(QFile::link(elsewhere, link));
    ASSERT_TRUE(makeOld(link, 3600));
    ASSERT_TRUE(connectIdle());
    runOnce(QStringLiteral("linked.nc"));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(elsewhere + QStringLiteral("/copy/left.nc")));
    EXPECT_FALSE(QFileInfo::exists(elsewhere + QStringLiteral("/lock")));
}

// The folder of a start under way is locked: a sweep from another start while it uploads
// leaves its copy, and the machine gets the whole program.
TEST_F(ControlPageRunCopyTest, TheFolderOfAStartUnderWayIsKeptByASweep)
{
    ASSERT_TRUE(connectIdle());
    machine.setTransferPacketSize(128);
    const QByteArray checked = checkedProgram(4000);
    const QString path = writeProgram(QStringLiteral("long.nc"), checked);
    ASSERT_TRUE(loadIntoPanel(path));
    const QString cache = AppDataPaths::cacheDir();
    bool swept = false;
    QStringList before;
    QStringList after;
    QTimer tick;
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (swept || !sawAnyUpload(machine))
            return;
        swept = true;
        before = QDir(cache).entryList({QStringLiteral("run-*")}, QDir::Dirs);
        RunCopyFolder::removeLeftovers(cache, 0);
        after = QDir(cache).entryList({QStringLiteral("run-*")}, QDir::Dirs);
    });
    tick.start();
    ASSERT_TRUE(clickUntilPlaying(runButton(), "/sd/gcodes/long.nc")) << notStarted();
    tick.stop();
    ASSERT_TRUE(swept);
    EXPECT_EQ(before.size(), 1) << before.join('|').toStdString();
    EXPECT_EQ(after, before);
    EXPECT_EQ(machine.file(QStringLiteral("/sd/gcodes/long.nc")), checked);
    EXPECT_TRUE(QDir(cache).entryList({QStringLiteral("run-*")}, QDir::Dirs).isEmpty());
}

TEST_F(ControlPageRunCopyTest, AProgramWithABlankIsMirroredUnderItsNameAndReadBackBeforeItPlaysAgain)
{
    expectMirroredAndReadBack(false);
}

TEST_F(ControlPageRunCopyTest, ACompressedProgramWithABlankIsMirroredUnderItsNameAndReadBack)
{
    expectMirroredAndReadBack(true);
}

} // namespace controlpagetest
