/*
 * Drives MotionController against a port that records what it is sent, and compares the recorded
 * list with the exact G-code expected. The controller works with a SafetyManager that can refuse a
 * request or hold an emergency stop; one test does without it and meets the controller's own
 * limits. A refused move is reported by signals and the log, a refused jog by an exception, and in
 * both cases the port must stay empty. Since the recorded list grows through a test, later
 * comparisons include the earlier lines.
 */
#include "MachineTestSupport.h"
#include "RecordingCommandPort.h"

#include <machine/session/MotionController.h>
#include <machine/session/SafetyManager.h>

#include <support/CaseName.h>
#include <support/LogCapture.h>
#include <support/TempAppData.h>

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <clocale>
#include <functional>
#include <limits>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>

namespace {

using fenrik::test::RecordingCommandPort;

// In gotoPosition a NaN marks an axis that is left out of the line. As a jog distance it is
// refused, and as a feed rate it is ignored.
constexpr double kMotionNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kMotionInf = std::numeric_limits<double>::infinity();

class MotionControllerTest : public ::testing::Test
{
protected:
    MotionControllerTest()
    {
        safety = std::make_unique<SafetyManager>();
        motion = std::make_unique<MotionController>(&port, safety.get());
        // Drops anything sent during construction, so that the lists compared below start with the
        // test's own first request.
        port.sent.clear();
    }

    // The order matters: the controller holds plain pointers to the port and the safety manager,
    // so it is declared last and destroyed first.
    fenrik::test::TempAppData appData;
    fenrik::test::LogCapture capture{fenrik::test::kMachineCategories};
    RecordingCommandPort port;
    std::unique_ptr<SafetyManager> safety;
    std::unique_ptr<MotionController> motion;
};

TEST_F(MotionControllerTest, GotoPositionPutsG90OnTheLine)
{
    motion->gotoPosition(10, kMotionNaN, 12, true);
    motion->gotoPosition(10, kMotionNaN, 12, false);
    // The last argument chooses between G0 and G1. Only the G1 line carries a feed, here the 1000
    // that applies until setFeedrate is called.
    EXPECT_EQ(port.sent, QStringList({"G90 G21 G0 X10 Z12", "G90 G21 G1 X10 Z12 F1000.000"}));
}

TEST_F(MotionControllerTest, AllCoordinatesLeftOutIsRefused)
{
    QSignalSpy failed(motion.get(), &MotionController::moveFailed);
    QSignalSpy safetyFailed(motion.get(), &MotionController::safetyCheckFailed);
    // A single refusal must raise both signals, once each. moveFailed carries the name of the
    // operation and then the reason.
    motion->gotoPosition(kMotionNaN, kMotionNaN, kMotionNaN, true);
    ASSERT_EQ(failed.count(), 1);
    EXPECT_EQ(failed.at(0).at(0).toString(), "GotoPosition");
    EXPECT_EQ(failed.at(0).at(1).toString(), "No valid coordinates for move command");
    EXPECT_EQ(safetyFailed.count(), 1);
    EXPECT_TRUE(port.sent.isEmpty());
}

TEST_F(MotionControllerTest, XYMoveWithZLeftOutTakesTheReportedZ)
{
    // With X and Y given but no Z, the height is judged by what the port reports: 2.0 is refused
    // and 15.0 passes. The line sent still has no Z word, so the reported value serves the check
    // alone.
    port.workZ = 2.0;
    QSignalSpy failed(motion.get(), &MotionController::moveFailed);
    motion->gotoPosition(10, 20, kMotionNaN, true);
    EXPECT_EQ(failed.count(), 1);
    EXPECT_TRUE(port.sent.isEmpty());
    port.workZ = 15.0;
    motion->gotoPosition(10, 20, kMotionNaN, true);
    EXPECT_EQ(port.sent, QStringList({"G90 G21 G0 X10 Y20"}));
}

TEST_F(MotionControllerTest, JogAxisFromAbsoluteModeReturnsToAbsolute)
{
    QSignalSpy jogStarted(motion.get(), &MotionController::jogStarted);
    motion->jogAxis("X-", 1, false);
    // The sign comes from the axis name: "X-" with 1 becomes X-1.000000, and jogStarted reports
    // -1.0 as well. The G90 that follows undoes the G91.
    EXPECT_EQ(port.sent, QStringList({"G91", "G21 G0 X-1.000000", "G90"}));
    ASSERT_EQ(jogStarted.count(), 1);
    EXPECT_EQ(jogStarted.at(0).at(1).toDouble(), -1.0);
    EXPECT_TRUE(motion->isAbsoluteMode());
}

TEST_F(MotionControllerTest, RefusedJogsThrowAndSendNothing)
{
    // The page takes a jog that returns for one that went out.
    EXPECT_THROW(motion->jogAxis("B+", 5, true), std::runtime_error);
    EXPECT_THROW(motion->jogAxis("A+", 5, false), std::runtime_error);
    EXPECT_THROW(motion->jogAxis("", 5, false), std::runtime_error);
    EXPECT_TRUE(port.sent.isEmpty());
    EXPECT_TRUE(capture.contains("Jog safety check failed for axis B+"));
}

TEST_F(MotionControllerTest, AJogLeavesNoRelativeModeBehindForTheNextMove)
{
    motion->jogAxis("x+", 2.5, false);
    motion->gotoPosition(1, kMotionNaN, 20, true);
    // The lower-case axis name is sent as X. G90 appears twice because the jog restores it and the
    // move also states it on its own line.
    EXPECT_EQ(port.sent, QStringList({"G91", "G21 G0 X2.500000", "G90", "G90 G21 G0 X1 Z20"}));
}

// Each request must be refused before anything reaches the machine.
struct RefusedRequest
{
    std::string name;
    std::function<void(MotionController &)> request;
};

// GoogleTest finds this by the argument's type and uses it in failure messages; otherwise it would
// print the raw bytes of the struct.
void PrintTo(const RefusedRequest &request, std::ostream *out)
{
    *out << request.name;
}

class MotionRefusalTest : public MotionControllerTest,
                          public ::testing::WithParamInterface<RefusedRequest>
{
};

TEST_P(MotionRefusalTest, NothingIsSent)
{
    // One body serves both ways of refusing: gotoPosition returns normally, jogAxis throws. An
    // exception of another type still fails the test.
    try {
        GetParam().request(*motion);
    } catch (const std::runtime_error &) {
        // The throwing jogs report their refusal to the caller.
    }
    EXPECT_TRUE(port.sent.isEmpty()) << port.sent.join('|').toStdString();
}

// The goto cases give Z as 20, a height that other tests here show to be accepted, so the refusal
// must come from X or Y. "Z-" with minus infinity covers a sign that cancels out to plus infinity.
INSTANTIATE_TEST_SUITE_P(
    Motion, MotionRefusalTest,
    ::testing::Values(
        RefusedRequest{"jogAxis 1e9", [](MotionController &m) { m.jogAxis("X+", 1e9, false); }},
        RefusedRequest{"jogAxis NaN", [](MotionController &m) { m.jogAxis("Y-", kMotionNaN, false); }},
        RefusedRequest{"jogAxis inf", [](MotionController &m) { m.jogAxis("Y", kMotionInf, false); }},
        RefusedRequest{"jogAxis Z inf", [](MotionController &m) { m.jogAxis("Z-", -kMotionInf, false); }},
        RefusedRequest{"goto inf", [](MotionController &m) { m.gotoPosition(kMotionInf, 0, 20, true); }},
        RefusedRequest{"goto beyond range", [](MotionController &m) { m.gotoPosition(2e4, kMotionNaN, 20, true); }},
        RefusedRequest{"goto below range", [](MotionController &m) { m.gotoPosition(kMotionNaN, -2e4, 20, false); }}),
    [](const ::testing::TestParamInfo<RefusedRequest> &param) {
        // Test names may hold only letters, digits and underscores, and these case names contain
        // spaces.
        return fenrik::test::caseName(param.param.name);
    });

TEST_F(MotionControllerTest, NonFiniteFeedIsNotTaken)
{
    motion->setFeedrate(kMotionNaN);
    motion->setFeedrate(-kMotionInf);
    // Both bad values leave the starting feed in place, and the 2500 set next shows that a good
    // one is still taken afterwards.
    EXPECT_EQ(motion->currentFeedrate(), 1000.0);
    motion->setFeedrate(2500);
    motion->gotoPosition(1, kMotionNaN, 20, false);
    EXPECT_EQ(port.sent, QStringList({"G90 G21 G1 X1 Z20 F2500.000"}));
}

TEST_F(MotionControllerTest, NumbersAreWrittenInFixedPoint)
{
    motion->setFeedrate(99999.5);
    motion->jogAxis("Z+", 1e-7, false);
    motion->gotoPosition(1.23456, -0.00001, 20, false);
    // A jog has six decimals, so 1e-7 becomes 0.000000 instead of an exponent. A move has at most
    // four with trailing zeros dropped: 1.23456 gives 1.2346, and -0.00001 gives -0, keeping its
    // sign. The feed has three.
    EXPECT_EQ(port.sent, QStringList({"G91", "G21 G0 Z0.000000", "G90",
                                      "G90 G21 G1 X1.2346 Y-0 Z20 F99999.500"}));
}

TEST_F(MotionControllerTest, LinesKeepADecimalPointUnderACommaLocale)
{
    // The program runs under the user's LC_NUMERIC: printf would have sent "X1,5".
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
        GTEST_SKIP() << "no German locale";
    motion->setFeedrate(250.5);
    motion->gotoPosition(1.5, 2.25, 10.5, false);
    motion->jogAxis("Y-", 0.25, false);
    // The locale belongs to the whole process, so it is put back before the test ends. The skip
    // above needs no such step, since a failed setlocale changes nothing.
    std::setlocale(LC_NUMERIC, before.c_str());
    EXPECT_EQ(port.sent, QStringList({"G90 G21 G1 X1.5 Y2.25 Z10.5 F250.500", "G91",
                                      "G21 G0 Y-0.250000", "G90"}));
}

TEST_F(MotionControllerTest, EmergencyStopSendsRealTimeStopAndBlocksMotion)
{
    safety->triggerEmergencyStop();
    // The stop is triggered on the safety manager, yet the line reaches the port without a call to
    // the controller.
    EXPECT_EQ(port.sent, QStringList({"<0x18>"}));
    motion->gotoPosition(1, kMotionNaN, 20, true);
    motion->homeAllAxes();
    EXPECT_THROW(motion->jogAxis("X+", 1, false), std::runtime_error);
    // The list is unchanged after a move, a homing and a jog. Only the jog tells its caller by
    // throwing.
    EXPECT_EQ(port.sent, QStringList({"<0x18>"}));
    // Unlocking is the way out: it goes out and clears the stop.
    motion->unlockMachine();
    EXPECT_FALSE(safety->isEmergencyStopActive());
    motion->homeAllAxes();
    EXPECT_EQ(port.sent, QStringList({"<0x18>", "$X", "$H"}));
    safety->triggerEmergencyStop();
    motion->systemReset();
    EXPECT_FALSE(safety->isEmergencyStopActive());
    EXPECT_EQ(port.sent.last(), "reset");
}

// A way out that did not reach the machine ends nothing: the stop stays held.
TEST_F(MotionControllerTest, AnUnlockOrResetNotSentKeepsTheEmergencyStop)
{
    QSignalSpy ended(motion.get(), &MotionController::emergencyStopEnded);
    // Both ways out go through the same steps, so neither can clear the stop on different terms
    // from the other.
    const std::function<void()> ways[] = {[&] { motion->unlockMachine(); }, [&] { motion->systemReset(); }};
    for (const auto &way : ways) {
        safety->triggerEmergencyStop();
        port.refuse = true;
        // While the port refuses, the call throws, the stop stays active and emergencyStopEnded is
        // not raised. The same call succeeds below once the port accepts again.
        EXPECT_THROW(way(), std::runtime_error);
        EXPECT_TRUE(safety->isEmergencyStopActive());
        EXPECT_EQ(ended.count(), 0);
        port.refuse = false;
        way();
        EXPECT_FALSE(safety->isEmergencyStopActive());
        EXPECT_EQ(ended.count(), 1);
        // Resets the count so that the second way also starts from zero.
        ended.clear();
    }
}

TEST_F(MotionControllerTest, WithoutSafetyManagerTheSoftLimitsApply)
{
    // A second controller on the fixture's port, hence the new clear. The fixture's own controller
    // stays idle here.
    MotionController own(&port, nullptr);
    port.sent.clear();
    // This move fails without an exception, so its trace is the log line checked below, while the
    // jog throws as it does with a safety manager.
    own.gotoPosition(20000, kMotionNaN, kMotionNaN, true);
    EXPECT_THROW(own.jogAxis("X+", 1e9, false), std::runtime_error);
    EXPECT_TRUE(port.sent.isEmpty());
    EXPECT_TRUE(capture.contains("X coordinate out of range: 20000.000000"));
    own.gotoPosition(5, kMotionNaN, kMotionNaN, true);
    EXPECT_EQ(port.sent, QStringList({"G90 G21 G0 X5"}));
}

} // namespace
