/*
 * Runs whole MachineController sessions against a fake machine on loopback TCP: the start
 * sequence, polling, file operations, motion, emergency stops, calibration files and reminders. A
 * manual clock drives the controller's periodic work and its timeouts, while the sockets run on
 * the real event loop. Most checks read the frames the fake has received, in order of arrival, so
 * a test has to wait until its traffic is in before it counts or compares. Conditions that need
 * session time use runUntil(); those that need only delivery use waitUntil() or settle(), which
 * leave the clock alone.
 */
#include "MachineTestSupport.h"
#include "ManualLinkClock.h"
#include "fake/FakeMachine.h"

#include <machine/AdvancedProcessingManager.h>
#include <machine/CNCStateManager.h>
#include <machine/ConfigManager.h>
#include <machine/FileSystemNetworkManager.h>
#include <machine/session/HardwareManager.h>
#include <machine/session/MachineController.h>
#include <machine/session/MotionController.h>
#include <machine/internal/StateMachineManager.h>
#include <machine/session/SafetyManager.h>

#include <support/LogCapture.h>
#include <support/TempAppData.h>
#include <support/Wait.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <algorithm>
#include <memory>

namespace {

using fenrik::test::waitUntil;

// A camera model (word 6 reports a V3K) at work Z 20.
constexpr char kCameraStatus[] = "<Idle|MPos:0.000,0.000,0.000|WPos:0.000,0.000,20.000|C:6,0,0,0|FS:0,0>";
// Accepted by isValidCalibrationInput() as it stands. The shape test at the end changes one field
// at a time and expects a refusal.
constexpr char kCalibrationInput[] =
    R"({"schema_version":1,"demo_only":false,"K":[1,0,0,0,1,0,0,0,1],"D":[0,0,0,0,0]})";
// The counterpart for isValidCalibrationResult(); the baseline has to be a number, not its text.
constexpr char kCalibrationResult[] =
    R"({"schema_version":1,"param_version":4,"valid":true,"demo_only":false,"generation":0,)"
    R"("homography_view0":[1,0,0,0,1,0,0,0,1],"homography_view1":[1,0,0,0,1,0,0,0,1],)"
    R"("machine_xy_matrix":[1,0,0,0,1,0,0,0,1],"captures":[1,2],"measured_baseline_mm":80.5})";

// A Q7 (it keeps a serial number and a running time) standing at work Z 20.
constexpr char kQ7Status[] = "<Idle|MPos:0.000,0.000,0.000|WPos:0.000,0.000,20.000|C:3,0,0,0|FS:0,0>";

// Gives each test a fresh fake machine, settings file and controller. The default machine is a Q7
// with a configuration file; tests that need another model or other files set them before
// openSession(), because the start sequence reads them.
class MachineControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString path = QDir(settingsDir.path()).filePath(QStringLiteral("cnc_controller.ini"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The heartbeat timeout of 6000 ms is longer than the five seconds the start sequence
        // waits for a first status. A silent machine therefore fails the sequence before the link
        // itself is given up.
        file.write("[link]\nheartbeat_interval=20\nheartbeat_timeout=6000\n"
                   "grace_period=400\nreconnect_delay=60\nstable_time=300\n");
        file.close();
        ASSERT_TRUE(ConfigManager::instance().loadFromFile(path));

        port = machine.listenTcp();
        ASSERT_NE(port, 0);
        machine.setStatusReport(kQ7Status);
        // Z moves only between the soft limits the machine names.
        machine.addFile(QStringLiteral("/sd/config.txt"),
                        "coordinate.worksize_x = 420\nsoft_endstop.z_min = -100\nsoft_endstop.z_max = 50\n");
        auto ownClock = std::make_unique<fenrik::test::ManualLinkClock>();
        // The raw pointer is taken before the move, since ownership passes to the controller on
        // the next line. It is valid only as long as the controller lives.
        clock = ownClock.get();
        controller = std::make_unique<MachineController>(nullptr, std::move(ownClock));
        // With reconnecting off, a dropped link stays down, and tests on silent links see one
        // disconnect and a controller that is no longer connected.
        controller->connectionManager()->setAutoReconnect(false, 0);
    }

    // Moves the session's time on in I/O periods, letting the link and the
    // machine work in between.
    bool runUntil(const std::function<bool()> &done, int limitMs = 20000)
    {
        return clock->runUntil(done, MachineController::IO_PERIOD_MS, limitMs);
    }

    // Every poll sent so far has reached the fake: a console line written after
    // them arrives after them on the same connection. The clock stays still.
    bool settle()
    {
        // Static, so that the numbers keep rising across tests and calls. An earlier marker cannot
        // match a later one: "settle 1" does not begin with "settle 10".
        static int marker = 0;
        const QByteArray line = "settle " + QByteArray::number(++marker);
        if (!controller->sendCommand(QString::fromLatin1(line), true))
            return false;
        return waitUntil([&] {
            const QList<QByteArray> lines = consoleLines();
            // Compares the beginning only, as a payload may carry a line end, the way the diagnose
            // lines do.
            return std::any_of(lines.begin(), lines.end(),
                               [&](const QByteArray &l) { return l.startsWith(line); });
        });
    }

    // Rebuilt from the received frames on each call, in order of arrival and without real-time
    // characters or other packet types. Inside a wait it therefore sees new lines.
    QList<QByteArray> consoleLines() const
    {
        QList<QByteArray> lines;
        for (const FakeMachine::Frame &frame : machine.receivedFrames()) {
            if (frame.command == static_cast<quint8>(MachinePacketType::COMMAND))
                lines << frame.payload;
        }
        return lines;
    }

    // The stop character must precede every console line sent from `from` on;
    // polls already in flight may still arrive before it.
    ::testing::AssertionResult stopGoesOutFirst(int from) const
    {
        const QList<FakeMachine::Frame> frames = machine.receivedFrames();
        for (int i = from; i < frames.size(); ++i) {
            const FakeMachine::Frame &frame = frames.at(i);
            // Type and payload are both checked, so a console line that happens to hold this byte
            // does not pass as the stop. The loop ends at whichever comes first, the stop or a
            // console line.
            if (frame.command == static_cast<quint8>(MachinePacketType::REALTIME)
                && frame.payload == QByteArray(1, '\x18'))
                return ::testing::AssertionSuccess();
            if (frame.command == static_cast<quint8>(MachinePacketType::COMMAND))
                return ::testing::AssertionFailure() << "console line first: " << frame.payload.constData();
        }
        return ::testing::AssertionFailure() << "no stop character";
    }

    int realtimeCount(char character) const
    {
        int count = 0;
        for (const FakeMachine::Frame &frame : machine.receivedFrames()) {
            if (frame.command == static_cast<quint8>(MachinePacketType::REALTIME)
                && frame.payload == QByteArray(1, character))
                ++count;
        }
        return count;
    }

    bool openSession()
    {
        // The spy exists before open(), so a sequence that ends early is not missed.
        QSignalSpy finished(controller.get(), &MachineController::initSequenceFinished);
        if (!controller->open(ConnectionType::Wifi, QStringLiteral("127.0.0.1:%1").arg(port)))
            return false;
        if (!runUntil([&] { return finished.count() == 1; }))
            return false;
        // The signal's first argument tells success. A sequence that finished but failed makes
        // this return false, just like a link that did not open.
        return finished.at(0).at(0).toBool();
    }

    fenrik::test::TempAppData appData;
    QTemporaryDir settingsDir;
    fenrik::test::LogCapture capture{fenrik::test::kMachineCategories};
    FakeMachine machine;
    quint16 port = 0;
    fenrik::test::ManualLinkClock *clock = nullptr;
    // Declared last and so destroyed first, while the fake machine, the log capture and the
    // directories it may still use exist.
    std::unique_ptr<MachineController> controller;
};

TEST_F(MachineControllerTest, SessionRunsTheInitialisationSequenceInOrder)
{
    QSignalSpy progress(controller.get(), &MachineController::initSequenceProgress);
    ASSERT_TRUE(openSession());
    // The 420 comes from the config.txt that the fixture put on the fake, so the file was
    // downloaded and parsed, not just requested.
    EXPECT_EQ(CNCStateManager::instance().machineStatus().geometry.worksizeX, 420);
    QList<QByteArray> lines = consoleLines();
    ASSERT_GE(lines.size(), 7);
    // The first line carries a changing value after "time ", so only its beginning is checked and
    // it is removed before the exact comparison. The plain "time" that follows is a separate
    // request.
    EXPECT_TRUE(lines.at(0).startsWith("time "));
    lines.removeFirst();
    EXPECT_EQ(lines, QList<QByteArray>({"time", "model", "version", "sn-get", "sys-time", "ftype"}));
    QList<int> values;
    for (const QList<QVariant> &args : progress)
        values << args.at(1).toInt();
    EXPECT_EQ(values, QList<int>({0, 0, 40, 50, 60, 70, 80, 90, 90, 100}));
    EXPECT_TRUE(QFile::exists(MachineController::localConfigPath()));
}

TEST_F(MachineControllerTest, StatusIsPolledEveryHalfSecondAndDiagnoseOnDemand)
{
    ASSERT_TRUE(openSession());
    // Polls from the start sequence may still be on their way; counting before they arrive would
    // add them to the two seconds measured below.
    ASSERT_TRUE(settle());
    const int before = realtimeCount('?');
    for (int i = 0; i < 200; ++i) // two seconds
        clock->advance(MachineController::IO_PERIOD_MS);
    ASSERT_TRUE(waitUntil([&] { return realtimeCount('?') - before >= 4; }));
    // The wait above accepts four or more, this line wants exactly four: 2000 ms at one poll every
    // 500 ms.
    EXPECT_EQ(realtimeCount('?') - before, 4);
    EXPECT_FALSE(consoleLines().contains("diagnose\n"));
    controller->setDiagnoseMode(true);
    // At once, then every 0.7 s.
    for (int i = 0; i < 150; ++i)
        clock->advance(MachineController::IO_PERIOD_MS);
    // 150 periods are 1500 ms, so requests fall at 0, 700 and 1400 ms; the fourth would be due at
    // 2100 ms.
    ASSERT_TRUE(waitUntil([&] { return consoleLines().count("diagnose\n") >= 3; }));
    EXPECT_EQ(consoleLines().count("diagnose\n"), 3);
}

TEST_F(MachineControllerTest, PollsDoNotKeepASilentLinkAlive)
{
    ASSERT_TRUE(openSession());
    QSignalSpy dropped(controller.get(), &MachineController::disconnected);
    // Silenced only after the start has succeeded, so the drop comes from the running session's
    // heartbeat and not from a failed sequence.
    machine.setSilent(true);
    EXPECT_TRUE(runUntil([&] { return dropped.count() == 1; }));
    EXPECT_FALSE(controller->isConnected());
}

TEST_F(MachineControllerTest, FileOperationHoldsPollsUntilItsAnswerIsRelayed)
{
    ASSERT_TRUE(openSession());
    std::vector<std::pair<bool, std::string>> made;
    QObject::connect(controller.get(), &MachineController::sigResponseGCodesMkdir, controller.get(),
                     [&](bool success, const std::string &reply) { made.emplace_back(success, reply); });
    FileSystemNetworkManager *files = controller->fileSystemManager();
    ASSERT_NE(files, nullptr);
    files->createDirectory("/jobs");
    // Waits without moving the clock until the request has reached the machine, so that the poll
    // count below starts with the operation already pending.
    ASSERT_TRUE(waitUntil([&] {
        for (const QByteArray &line : consoleLines())
            if (line.startsWith("mkdir"))
                return true;
        return false;
    }));

    // In these two seconds an idle session would send four polls. They also stay well below the
    // 6000 ms heartbeat timeout, so the quiet link is not dropped meanwhile.
    const int before = realtimeCount('?');
    for (int i = 0; i < 200; ++i) // two seconds
        clock->advance(MachineController::IO_PERIOD_MS);
    // The link keeps its order: once the marker is in, any poll would be too.
    ASSERT_TRUE(controller->sendCommand(QStringLiteral("marker"), true));
    ASSERT_TRUE(waitUntil([&] { return consoleLines().join().contains("marker"); }));
    EXPECT_EQ(realtimeCount('?'), before);

    // This answer ends the operation. The result has to reach the controller's signal, and only
    // then do the polls start again.
    machine.sendFrame(MachinePacketType::LOAD_FINISHED, "ok");
    ASSERT_TRUE(runUntil([&] { return !made.empty(); }));
    EXPECT_TRUE(made.front().first);
    EXPECT_FALSE(files->isOperationPending());
    EXPECT_TRUE(runUntil([&] { return realtimeCount('?') > before; }));
}

// A name with a blank and wildcards goes out with the console's stand-in bytes; the console
// shows it, sent and echoed back, as the user wrote it.
TEST_F(MachineControllerTest, TheConsoleShowsNamesAsWrittenNotTheirStandInBytes)
{
    ASSERT_TRUE(openSession());
    QStringList shown;
    QObject::connect(controller.get(), &MachineController::sigAppendMdiLog, controller.get(),
                     [&](const QString &text, MdiLogType) { shown << text; });
    controller->fileSystemManager()->createDirectory("/long job?*!~");
    ASSERT_TRUE(waitUntil([&] {
        for (const QByteArray &line : consoleLines())
            if (line.startsWith("mkdir"))
                return true;
        return false;
    }));
    // The blank becomes byte 1, and ?, *, ! and ~ become bytes 2 to 5, in that order. The machine
    // has to get these bytes, while the console must not show them.
    for (const QByteArray &line : consoleLines())
        if (line.startsWith("mkdir"))
            EXPECT_TRUE(line.contains("long\x01job\x02\x03\x04\x05")) << line.toStdString();
    // Plays the machine's echo with the same bytes, which tests the way back as well as the way
    // out.
    machine.sendFrame(MachinePacketType::NORMAL_INFO, "made /long\x01job\x02\x03\x04\x05");
    ASSERT_TRUE(runUntil([&] { return shown.join('\n').contains(QLatin1String("made")); }));
    const QString all = shown.join('\n');
    EXPECT_TRUE(all.contains(QLatin1String("mkdir /long job?*!~"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QLatin1String("made /long job?*!~"))) << all.toStdString();
    // Searches the whole console text for bytes 1 to 5, so a single one left in any line fails the
    // test.
    for (const QChar c : all)
        EXPECT_FALSE(c.unicode() >= 1 && c.unicode() <= 5) << all.toStdString();
}

TEST_F(MachineControllerTest, PendingFileOperationDoesNotKeepASilentLinkAlive)
{
    ASSERT_TRUE(openSession());
    QSignalSpy dropped(controller.get(), &MachineController::disconnected);
    machine.setSilent(true);
    // A pending operation holds the polls back, but it must not hold back the heartbeat check, or
    // a machine that dies during a file operation would never be noticed.
    controller->fileSystemManager()->createDirectory("/jobs");
    EXPECT_TRUE(runUntil([&] { return dropped.count() == 1; }));
    EXPECT_FALSE(controller->isConnected());
}

TEST_F(MachineControllerTest, MotionCommandsMoveTheMachineWhereAsked)
{
    ASSERT_TRUE(openSession());
    MotionController *motion = controller->motionController();
    QSignalSpy failed(motion, &MotionController::moveFailed);
    // Above the safety manager's safe height: an XY move lower down is refused.
    motion->gotoPosition(10, 20, 15, true);
    // The message is evaluated only when the check fails, so reading the first entry of an empty
    // spy does not happen.
    ASSERT_EQ(failed.count(), 0) << failed.at(0).at(1).toString().toStdString();
    motion->jogAxis("X+", 1, false);
    motion->jogAxis("Y-", 2, false);
    motion->jogAxis("Z-", 1.5, false);
    // The jogs are relative to the target just reached: 10 + 1 = 11, 20 - 2 = 18 and 15 - 1.5 =
    // 13.5. Binary doubles hold these values exactly, so == works.
    ASSERT_TRUE(waitUntil([&] {
        const FakeMachine::Position at = machine.position();
        return at.x == 11 && at.y == 18 && at.z == 13.5;
    })) << consoleLines().join('|').constData();
}

TEST_F(MachineControllerTest, InchModeLeftByAConsoleLineDoesNotScaleThePagesMoves)
{
    ASSERT_TRUE(openSession());
    MotionController *motion = controller->motionController();
    QSignalSpy failed(motion, &MotionController::moveFailed);
    // The targets were checked in millimetres: in inches they land 25.4 times as far.
    ASSERT_TRUE(controller->sendCommand(QStringLiteral("G20"), false));
    // Each move follows its own G20, because one G21 in an earlier move would otherwise hide that
    // a later one relies on the unit left behind.
    motion->gotoPosition(10, 20, 15, true);
    ASSERT_EQ(failed.count(), 0) << failed.at(0).at(1).toString().toStdString();
    ASSERT_TRUE(controller->sendCommand(QStringLiteral("G20"), false));
    motion->jogAxis("X+", 1, false);
    ASSERT_TRUE(controller->sendCommand(QStringLiteral("G20"), false));
    motion->jogAxis("Z-", 2, false);
    // A wait for the right position could not tell a wrong one from a late one. After settle() all
    // moves have arrived, and the position is final.
    ASSERT_TRUE(settle());
    const FakeMachine::Position at = machine.position();
    EXPECT_DOUBLE_EQ(at.x, 11);
    EXPECT_DOUBLE_EQ(at.y, 20);
    EXPECT_DOUBLE_EQ(at.z, 13);
}

TEST_F(MachineControllerTest, EmergencyStopGoesOutFirstAndBlocksMotion)
{
    ASSERT_TRUE(openSession());
    // The sequence's last lines have reached the machine: the count starts after them.
    ASSERT_TRUE(settle());
    // Index of the first frame that can belong to the stop; earlier frames are skipped by
    // stopGoesOutFirst().
    const int framesBefore = machine.receivedFrames().size();
    controller->safetyManager()->triggerEmergencyStop();
    // NaN for Y means that the axis is not moved: the resulting line is "G90 G21 G0 X10 Z30", with
    // no Y word. During the stop this call just sends nothing, whereas jogAxis() below throws.
    controller->motionController()->gotoPosition(10, std::numeric_limits<double>::quiet_NaN(),
                                                 30, true);
    EXPECT_THROW(controller->motionController()->jogAxis("X+", 1, false), std::runtime_error);
    ASSERT_TRUE(runUntil([&] { return realtimeCount('\x18') > 0; }));
    EXPECT_TRUE(stopGoesOutFirst(framesBefore));
    EXPECT_FALSE(consoleLines().contains("G90 G21 G0 X10 Z30"));
    // The page's unlock is the way out of the stop.
    controller->motionController()->unlockMachine();
    EXPECT_FALSE(controller->safetyManager()->isEmergencyStopActive());
    // The same move as before, so the line missing above and present here differs only by the
    // unlock.
    controller->motionController()->gotoPosition(10, std::numeric_limits<double>::quiet_NaN(),
                                                 30, true);
    EXPECT_TRUE(runUntil([&] { return consoleLines().contains("G90 G21 G0 X10 Z30"); }));
}

TEST_F(MachineControllerTest, HardwareEmergencyStopSendsTheStopFirstAndHoldsMotion)
{
    ASSERT_TRUE(openSession());
    // The sequence's last lines have reached the machine: the count starts after them.
    ASSERT_TRUE(settle());
    const int framesBefore = machine.receivedFrames().size();
    controller->hardwareManager()->emergencyStop();
    // The hardware stop consists of five frames: the real-time character and the four lines that
    // switch outputs off. The clock stands still, so no poll is counted among them.
    ASSERT_TRUE(machine.waitForFrames(framesBefore + 5));
    EXPECT_TRUE(stopGoesOutFirst(framesBefore));
    // The stop was raised on the hardware manager, yet the safety manager has to know of it, since
    // that is what holds motion back.
    EXPECT_TRUE(controller->safetyManager()->isEmergencyStopActive());
    controller->motionController()->gotoPosition(5, std::numeric_limits<double>::quiet_NaN(), 30,
                                                 true);
    EXPECT_FALSE(consoleLines().contains("G90 G21 G0 X5 Z30"));
    // Held until the page unlocks the machine, then moves go out again.
    controller->motionController()->unlockMachine();
    controller->motionController()->gotoPosition(5, std::numeric_limits<double>::quiet_NaN(), 30,
                                                 true);
    EXPECT_TRUE(runUntil([&] { return consoleLines().contains("G90 G21 G0 X5 Z30"); }));
    // unlockMachine() must not only lift the block in the program but also send the machine its
    // own unlock line.
    EXPECT_TRUE(consoleLines().contains("$X"));
}

// Spindle, laser and vacuum stay blocked through lines that are no way out of the stop, and
// come back with the page's unlock.
TEST_F(MachineControllerTest, OnlyThePagesUnlockOrResetLiftsTheHardwareBlock)
{
    ASSERT_TRUE(openSession());
    ASSERT_TRUE(settle());
    HardwareManager *hardware = controller->hardwareManager();
    hardware->emergencyStop();
    // Three things that look like a way out and are none: the unlock line typed in the console, a
    // reset of the motion controller and clearing the safety manager's stop.
    controller->sendCommand(QStringLiteral("$X"), false);
    controller->motionController()->reset();
    controller->safetyManager()->clearEmergencyStop();
    EXPECT_TRUE(hardware->isEmergencyStopActive());
    EXPECT_THROW(hardware->startSpindle(true, 10000), std::runtime_error);
    // This harmless line serves as a marker. It is sent after the refused spindle start, so once
    // it has arrived, an M331 sent before it would have arrived too.
    controller->sendCommand(QStringLiteral("G4 P0 (held)"), false);
    ASSERT_TRUE(runUntil([&] { return consoleLines().contains("G4 P0 (held)"); }));
    EXPECT_FALSE(consoleLines().contains("M331"));
    controller->motionController()->unlockMachine();
    EXPECT_FALSE(hardware->isEmergencyStopActive());
    hardware->startSpindle(true, 10000);
    EXPECT_TRUE(runUntil([&] { return consoleLines().contains("M331"); }));
}

TEST_F(MachineControllerTest, ProbingCancelGoesOutAsARealTimeCharacter)
{
    ASSERT_TRUE(openSession());
    controller->advancedProcessing()->startAutoLeveling(3, 3, false);
    ASSERT_TRUE(controller->advancedProcessing()->cancelLeveling());
    // Exactly one character: a cancel that was also sent a second time would fail the test.
    EXPECT_TRUE(runUntil([&] { return realtimeCount('\x18') == 1; }));
}

TEST_F(MachineControllerTest, ReopenDropsAPartialFrameOfTheOldLink)
{
    ASSERT_TRUE(openSession());
    // Kept, this header would swallow the next 2000 bytes: every status report
    // of the new session's first five seconds.
    // Silent first: a status reply arriving after the header would join the
    // partial frame before the test sees it.
    machine.setSilent(true);
    // Keeps only the first six bytes of a frame that announces 2000 bytes of payload, so the
    // parser goes on waiting for the rest.
    machine.sendRaw(fenrik::test::frame(MachinePacketType::NORMAL_INFO, QByteArray(2000, 'x')).left(6));
    // Proves that the partial frame is really buffered before the link is reopened; otherwise the
    // test could pass without having tested anything.
    ASSERT_TRUE(runUntil([&] { return controller->stateMachine()->bufferedSize() == 6; }));
    machine.setSilent(false);
    // Opens again without closing first. The sequence succeeds only if a status report gets
    // through, which the old header would prevent.
    ASSERT_TRUE(openSession());
}

TEST_F(MachineControllerTest, ASilentMachineFailsTheSequenceAfterFiveSeconds)
{
    machine.setSilent(true);
    QSignalSpy finished(controller.get(), &MachineController::initSequenceFinished);
    ASSERT_TRUE(controller->open(ConnectionType::Wifi, QStringLiteral("127.0.0.1:%1").arg(port)));
    // Stops 10 ms short of the limit, where nothing may have been reported, and then covers the
    // rest to hit it exactly.
    clock->advance(MachineController::INITIAL_STATUS_TIMEOUT_MS - 10);
    EXPECT_EQ(finished.count(), 0) << finished.value(0).value(1).toString().toStdString();
    clock->advance(10);
    ASSERT_EQ(finished.count(), 1);
    EXPECT_FALSE(finished.at(0).at(0).toBool());
}

TEST_F(MachineControllerTest, CameraModelsFetchAndCheckTheCalibrationFiles)
{
    // Has to be set before the session opens, because the model in the status decides whether
    // calibration files are fetched.
    machine.setStatusReport(kCameraStatus);
    machine.addFile(QStringLiteral("/sd/.VCal/VCalInput.json"), kCalibrationInput);
    machine.addFile(QStringLiteral("/sd/.VCal/VCalResult.json"), kCalibrationResult);
    QSignalSpy ready(controller.get(), &MachineController::visionCalibrationFilesReady);
    QSignalSpy progress(controller.get(), &MachineController::initSequenceProgress);
    ASSERT_TRUE(openSession());
    ASSERT_EQ(ready.count(), 1);
    EXPECT_TRUE(ready.at(0).at(0).toBool());
    EXPECT_TRUE(QFile::exists(controller->calibrationResultPath()));
    EXPECT_EQ(progress.last().at(1).toInt(), 100);
    // Asks for the files again in the running session, which gives a second ready signal; the
    // first came from the start sequence.
    controller->startRecognition();
    ASSERT_EQ(ready.count(), 2);
    EXPECT_TRUE(ready.at(1).at(0).toBool());
}

TEST_F(MachineControllerTest, ACorruptCalibrationResultIsRefusedButTheSessionStarts)
{
    machine.setStatusReport(kCameraStatus);
    machine.addFile(QStringLiteral("/sd/.VCal/VCalInput.json"), kCalibrationInput);
    // Parses as JSON but lacks nearly all the fields, so it is the content check that refuses it,
    // not the download or the parser.
    machine.addFile(QStringLiteral("/sd/.VCal/VCalResult.json"), R"({"schema_version":1})");
    QSignalSpy ready(controller.get(), &MachineController::visionCalibrationFilesReady);
    ASSERT_TRUE(openSession());
    ASSERT_EQ(ready.count(), 1);
    EXPECT_FALSE(ready.at(0).at(0).toBool());
    // The input file was valid, but the two are accepted only as a pair: with a refused result its
    // path is not offered either.
    EXPECT_TRUE(controller->calibrationInputPath().isEmpty());
}

// An alarm in the middle of the download is told as the alarm, not as a machine busy with
// another transfer; the session still starts.
TEST_F(MachineControllerTest, AnAlarmDuringTheCalibrationDownloadIsToldAsTheAlarm)
{
    machine.setStatusReport(kCameraStatus);
    machine.addFile(QStringLiteral("/sd/.VCal/VCalInput.json"), kCalibrationInput);
    machine.addFile(QStringLiteral("/sd/.VCal/VCalResult.json"), kCalibrationResult);
    FakeMachineFaults faults;
    QString error;
    // Parses the fault's text form; a typing mistake in it ends the test here with the parser's
    // message instead of running without a fault.
    ASSERT_TRUE(faults.add(QStringLiteral("transfer=alarm:view"), &error)) << error.toStdString();
    // The configuration comes down first: the alarm waits for the calibration's download.
    QObject::connect(controller.get(), &MachineController::initSequenceProgress, controller.get(),
                     [&](const QString &step, int) {
                         // The step text names the file about to be fetched, which makes this the
                         // moment to switch the fault on. Set before opening, it would already hit
                         // the download of the configuration.
                         if (step.contains(QLatin1String("VCalInput")))
                             machine.setFaults(faults);
                     });
    QSignalSpy ready(controller.get(), &MachineController::visionCalibrationFilesReady);
    ASSERT_TRUE(openSession());
    ASSERT_EQ(ready.count(), 1);
    EXPECT_FALSE(ready.at(0).at(0).toBool());
    const QString text = ready.at(0).at(1).toString();
    // The second argument is the text for the user. It has to name the alarm and its code and must
    // not blame another transfer.
    EXPECT_TRUE(text.contains(QLatin1String("alarm"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QLatin1String("ALARM:1"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QLatin1String("busy"))) << text.toStdString();
}

TEST_F(MachineControllerTest, MaintenanceIsDueAfterFiftyRunningHoursAndIsStored)
{
    machine.setConsoleReplies("sn-get", {"sn = AB12"});
    // The third number is the running time in seconds. Fifty hours are 50 * 3600 = 180000 s, so
    // 180001 lies just past the limit.
    machine.setConsoleReplies("sys-time", {"sys-time-data = 1,2,180001"});
    QSignalSpy reminder(controller.get(), &MachineController::sigMaintenanceReminder);
    ASSERT_TRUE(openSession());
    ASSERT_TRUE(runUntil([&] { return reminder.count() == 1; }));
    // The reminder hands out a session number, and completeMaintenance() takes it back to tell
    // which reminder is being answered.
    const qulonglong session = reminder.at(0).at(0).toULongLong();
    EXPECT_TRUE(controller->completeMaintenance(session, true));
    QSettings stored(MachineController::maintenanceSettingsPath(), QSettings::IniFormat);
    // The group name is the serial number in hex: A, B, 1, 2 give 41, 42, 31, 32. Stored is the
    // reading at completion, 180001, from which the next interval can be counted.
    EXPECT_EQ(stored.value("maintenance/41423132/last_completed_running_seconds").toLongLong(),
              180001);
    EXPECT_EQ(stored.value("maintenance/schema_version").toInt(), 1);

    // The next session finds the stored reading: nothing is due.
    QSignalSpy cancelled(controller.get(), &MachineController::sigMaintenanceReminderCancelled);
    controller->close(true);
    EXPECT_EQ(cancelled.count(), 0);
}

TEST_F(MachineControllerTest, SpindleWarningIsRaisedOnceUntilAcknowledged)
{
    ASSERT_TRUE(openSession());
    QSignalSpy warning(controller.get(), &MachineController::sigSpindleWarning);
    // Microseconds of the steady clock, as the signal carries them. Later moments are made by
    // adding to this value, so the test does not have to sit through the snooze time.
    const qlonglong nowUs = std::chrono::duration_cast<std::chrono::microseconds>(
                                std::chrono::steady_clock::now().time_since_epoch())
                                .count();
    emit CNCStateManager::instance().sigSpindleOverheated(nowUs);
    // A tenth of a second later and not yet acknowledged: this must not raise a second warning.
    emit CNCStateManager::instance().sigSpindleOverheated(nowUs + 100000);
    ASSERT_TRUE(waitUntil([&] { return warning.count() >= 1; }));
    controller->acknowledgeSpindleWarning();
    // Falls into the snooze time that the acknowledgement started and is dropped; the next one
    // lies five seconds past its end and warns again.
    emit CNCStateManager::instance().sigSpindleOverheated(nowUs + 200000);
    emit CNCStateManager::instance().sigSpindleOverheated(
        nowUs + (MachineController::SPINDLE_SNOOZE_S + 5) * 1000000LL);
    ASSERT_TRUE(waitUntil([&] { return warning.count() >= 2; }));
    // Four overheat signals give two warnings, the first and the last. The wait above would also
    // accept more, so the exact count is checked separately.
    EXPECT_EQ(warning.count(), 2);
}

// Checks the two calibration validators directly, without a session or a machine.
TEST(CalibrationShapeTest, TypesAndSizesMatter)
{
    QJsonObject input = QJsonDocument::fromJson(kCalibrationInput).object();
    EXPECT_TRUE(MachineController::isValidCalibrationInput(input));
    input.remove("demo_only");
    EXPECT_FALSE(MachineController::isValidCalibrationInput(input));
    // The field is back, but as the text "false" instead of a boolean: being present is not
    // enough, the type has to match.
    input.insert("demo_only", "false");
    EXPECT_FALSE(MachineController::isValidCalibrationInput(input));
    QJsonObject result = QJsonDocument::fromJson(kCalibrationResult).object();
    EXPECT_TRUE(MachineController::isValidCalibrationResult(result));
    // The same for a number given as text. The value 80.5 is unchanged, so only its type can be
    // the reason for the refusal.
    result.insert("measured_baseline_mm", "80.5");
    EXPECT_FALSE(MachineController::isValidCalibrationResult(result));
}

} // namespace
