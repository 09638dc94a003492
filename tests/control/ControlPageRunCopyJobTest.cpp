// Run's private copy of a large program is made off the window, which keeps answering: its
// progress shows as an upload's does, a second Run meanwhile is refused, and a Stop, a lost
// link or an edit of the file during the copy starts nothing and leaves no copy behind.
#include "ControlPageMachineFixture.h"
#include "HeldOffThread.h"

#include <QDir>
#include <QFileInfo>
#include <QProgressDialog>

#include <functional>
#include <vector>

namespace controlpagetest {
namespace {

constexpr char kHeldCopy[] = "run copy block";
constexpr char kCopyingLabel[] = "Copying the program to send it as checked...";

QStringList runFolders()
{
    return QDir(AppDataPaths::cacheDir()).entryList({QStringLiteral("run-*")}, QDir::Dirs | QDir::Hidden);
}

} // namespace

class ControlPageRunCopyJobTest : public ControlPageMachineTest
{
protected:
    bool connectIdle()
    {
        return connectWifi() && waitUntil([&] { return label("lblDeviceState") == QLatin1String("Idle"); });
    }

    QPushButton *runButton() const
    {
        return page->monitorPanel()->findChild<QPushButton *>(QStringLiteral("btnMainRun"));
    }

    QProgressDialog *progressDialog() const
    {
        return page->findChild<QProgressDialog *>(QStringLiteral("transferProgress"));
    }

    // Some megabytes: the copy takes several blocks, and the test holds it after the first.
    static QByteArray bigProgram() { return "M6 T2\n" + program(120000); }
    static QByteArray smallProgram() { return "M6 T2\n" + program(30); }

    // What the window showed while the copy was held part-way.
    struct DuringCopy
    {
        bool seen = false;
        int ticksWhileHeld = 0;
        bool dialogShown = false;
        QString dialogLabel;
        int dialogValue = -1;
        qint64 copiedBytes = -1;
        bool uploadedYet = true;
    };

    // Clicks Run on `name` (loaded already) and, once the copy is held after its first block,
    // notes what the window shows, then does `act` from the window's event loop; the copy
    // goes on once `letGo` holds (at once when unset). Waits until the start has ended:
    // `ended` holds, checked between events. The hold always ends after some ticks: the
    // start waits for the copy, and the test for the start.
    DuringCopy runHeld(const QString &name, const std::function<void()> &act,
                       const std::function<bool()> &letGo, const std::function<bool()> &ended)
    {
        DuringCopy during;
        HeldOffThread hold(kHeldCopy);
        int ticks = 0;
        int heldAtTick = -1;
        int actedAtTick = -1;
        bool acted = false;
        QTimer tick;
        tick.setInterval(5);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            ++ticks;
            if (hold.held() == 0 || hold.onOwnerThread() > 0)
                return;
            if (heldAtTick < 0)
                heldAtTick = ticks;
            QProgressDialog *dialog = progressDialog();
            // Progress comes queued from the copy: some ticks may pass before it shows.
            if (!during.seen && (dialog->value() <= 0) && ticks - heldAtTick < 200)
                return;
            if (!during.seen) {
                during.seen = true;
                during.ticksWhileHeld = ticks - heldAtTick;
                during.dialogShown = dialog->isVisible();
                during.dialogLabel = dialog->labelText();
                during.dialogValue = dialog->value();
                const QStringList copies = cachedCopies(name);
                during.copiedBytes = copies.size() == 1 ? QFileInfo(copies.front()).size() : -1;
                during.uploadedYet = sawAnyUpload(machine);
            }
            if (!acted) {
                acted = true;
                actedAtTick = ticks;
                if (act)
                    act();
            }
            if (!letGo || letGo() || ticks - actedAtTick > 2000)
                hold.release();
        });
        tick.start();
        QTimer::singleShot(0, runButton(), &QPushButton::click);
        EXPECT_TRUE(waitUntil([&] { return hold.onOwnerThread() > 0 || ended(); }, 60000))
            << notStarted();
        tick.stop();
        EXPECT_EQ(hold.onOwnerThread(), 0) << "the copy ran on the window's thread";
        return during;
    }

    // The start ended without sending anything, and its copy is gone.
    void expectNothingSentOrKept(const QString &name)
    {
        EXPECT_FALSE(sawAnyUpload(machine));
        EXPECT_FALSE(sawLine("play /sd/gcodes/" + name.toUtf8()));
        EXPECT_FALSE(machine.hasFile(QStringLiteral("/sd/gcodes/") + name));
        EXPECT_TRUE(CNCStateManager::instance().jobFilePath().isEmpty());
        EXPECT_TRUE(cachedCopies(name).isEmpty()) << cachedCopies(name).join('|').toStdString();
        EXPECT_TRUE(runFolders().isEmpty()) << runFolders().join('|').toStdString();
        EXPECT_FALSE(progressDialog()->isVisible());
    }

    QString notice() const { return label("controlNotice"); }
};

// The window keeps handling its events through the copy, shows its progress, and refuses a
// second Run; once the copy is whole the machine gets the checked bytes once and plays them.
TEST_F(ControlPageRunCopyJobTest, TheCopyRunsWhileTheWindowAnswersAndShowsItsProgress)
{
    ASSERT_TRUE(connectIdle());
    const QByteArray checked = bigProgram();
    const QString name = QStringLiteral("big.nc");
    ASSERT_TRUE(loadIntoPanel(writeProgram(name, checked)));
    bool secondStarted = true;
    const DuringCopy during = runHeld(
        name,
        [&] {
            runButton()->click();
            secondStarted = page->startJob(true);
        },
        {}, [&] { return sawLine("play /sd/gcodes/big.nc"); });
    ASSERT_TRUE(during.seen) << notStarted();
    EXPECT_TRUE(during.dialogShown);
    EXPECT_EQ(during.dialogLabel, QString::fromLatin1(kCopyingLabel));
    EXPECT_GT(during.dialogValue, 0);
    EXPECT_LT(during.dialogValue, 100);
    EXPECT_GT(during.copiedBytes, 0);
    EXPECT_LT(during.copiedBytes, checked.size());
    EXPECT_FALSE(during.uploadedYet);
    EXPECT_FALSE(secondStarted);

    EXPECT_EQ(machine.file(QStringLiteral("/sd/gcodes/big.nc")), checked);
    const QList<FakeMachine::Frame> frames = machine.receivedFrames();
    EXPECT_EQ(std::count_if(frames.begin(), frames.end(),
                            [](const FakeMachine::Frame &frame) {
                                return frame.command == static_cast<quint8>(MachinePacketType::FILE_COMMAND)
                                       && frame.payload.startsWith("upload ");
                            }),
              1);
    const QList<QByteArray> lines = consoleLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), QByteArray("play /sd/gcodes/big.nc")), 1);
    EXPECT_TRUE(shown.isEmpty()) << notStarted();
    EXPECT_TRUE(cachedCopies(name).isEmpty());
}

// Stop on the panel or Cancel in the copy's progress ends the start: nothing reaches the
// machine, the copy is removed, and the next Run starts as before.
TEST_F(ControlPageRunCopyJobTest, AStopDuringTheCopyStartsNothingAndLeavesNoCopy)
{
    struct Stop
    {
        const char *how;
        std::function<void(ControlWidget &, QProgressDialog &)> press;
    };
    const std::vector<Stop> stops = {
        {"Stop on the panel",
         [](ControlWidget &page, QProgressDialog &) {
             page.monitorPanel()->findChild<QPushButton *>(QStringLiteral("btnImgProgressStop"))->click();
         }},
        {"Cancel in the progress",
         [](ControlWidget &, QProgressDialog &dialog) {
             for (QPushButton *button : dialog.findChildren<QPushButton *>())
                 button->click();
         }},
    };
    ASSERT_TRUE(connectIdle());
    const QByteArray checked = bigProgram();
    int n = 0;
    for (const Stop &stop : stops) {
        SCOPED_TRACE(stop.how);
        const QString name = QStringLiteral("stopped%1.nc").arg(++n);
        ASSERT_TRUE(loadIntoPanel(writeProgram(name, checked)));
        QSignalSpy notices(page.get(), &ControlWidget::sigTransferNotice);
        const DuringCopy during = runHeld(
            name, [&] { stop.press(*page, *progressDialog()); }, {},
            [&] { return notices.count() > 0 && !progressDialog()->isVisible(); });
        ASSERT_TRUE(during.seen) << notStarted();
        EXPECT_EQ(notice(), QStringLiteral("The run was stopped while the program was copied, so nothing was sent."));
        expectNothingSentOrKept(name);
        EXPECT_TRUE(shown.isEmpty()) << notStarted();
    }
    // Nothing of the stopped starts stays in the way of the next.
    const QString name = QStringLiteral("after.nc");
    ASSERT_TRUE(loadIntoPanel(writeProgram(name, smallProgram())));
    ASSERT_TRUE(clickUntilPlaying(runButton(), "/sd/gcodes/after.nc")) << notStarted();
    EXPECT_EQ(machine.file(QStringLiteral("/sd/gcodes/after.nc")), smallProgram());
}

// The link goes while the copy is made: the start ends there, saying so, with no copy left.
TEST_F(ControlPageRunCopyJobTest, ALinkLostDuringTheCopyStartsNothingAndLeavesNoCopy)
{
    ASSERT_TRUE(connectIdle());
    const QString name = QStringLiteral("lost.nc");
    ASSERT_TRUE(loadIntoPanel(writeProgram(name, bigProgram())));
    const DuringCopy during = runHeld(
        name, [&] { machine.dropLink(); }, [&] { return !page->machineController()->isConnected(); },
        [&] { return notice().contains(QLatin1String("The machine was disconnected.")); });
    ASSERT_TRUE(during.seen) << notStarted();
    EXPECT_EQ(notice(), QStringLiteral("The upload failed: The machine was disconnected. Your local file is unchanged."));
    expectNothingSentOrKept(name);
}

// The file is saved over while it is copied, past what the copy has read: what was copied is
// not what was checked, and the run is refused.
TEST_F(ControlPageRunCopyJobTest, AnEditDuringTheCopyIsStillRefused)
{
    ASSERT_TRUE(connectIdle());
    const QByteArray checked = bigProgram();
    const QString name = QStringLiteral("edited.nc");
    const QString path = writeProgram(name, checked);
    ASSERT_TRUE(loadIntoPanel(path));
    QByteArray edited = checked;
    const int last = edited.lastIndexOf("F600");
    ASSERT_GT(last, 1 << 20);
    edited.replace(last, 4, "F900");
    const DuringCopy during = runHeld(
        name,
        [&] {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(file.write(edited), edited.size());
        },
        {}, [&] { return !shown.isEmpty(); });
    ASSERT_TRUE(during.seen) << notStarted();
    EXPECT_EQ(shown, QStringList({kRunChanged})) << notStarted();
    expectNothingSentOrKept(name);
    EXPECT_EQ(fileHash(path), QCryptographicHash::hash(edited, QCryptographicHash::Md5));
}

} // namespace controlpagetest
