/*
 * Lets step-by-step machine workflows wait on the GUI thread without freezing it. waitUntil() is
 * the core loop: it checks for a reason to stop, tests the condition, checks the time and then
 * lets events run for one poll. waitForStatus() feeds it the current machine status, and
 * moveAboveMachinePoint() chains three moves, each followed by such a wait. The PositioningContext
 * is shared by the steps of a workflow: the first failure text written to it stays and makes later
 * checks fail at once.
 */
#include "MachineWait.h"

#include <machine/CNCStateManager.h>
#include <machine/session/MachineController.h>
#include <machine/session/MotionController.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <limits>

namespace monitor {

namespace {

// Set once the application starts to quit: a nested loop then returns at once, so a wait
// must not go round again.
bool &quitting()
{
    static bool flag = false;
    // The connection is made once, on the first call, so that call has to come while the
    // application object exists and before it begins to quit.
    static const bool connected = [] {
        if (QCoreApplication *app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, [] { flag = true; });
        return true;
    }();
    (void)connected;
    return flag;
}

void pollOnce(const WaitClock &clock)
{
    // A supplied pause replaces the event loop entirely, so it alone decides what gets processed
    // between two looks.
    if (clock.pause) {
        clock.pause();
        return;
    }
    // Events keep being handled during this loop, which is how new statuses and a click on Stop
    // get in. Other GUI code can run here too, so objects may change or disappear before it
    // returns.
    QEventLoop loop;
    QTimer::singleShot(kWaitPollMs, &loop, &QEventLoop::quit);
    loop.exec();
}

bool interruptingState(CNCState state)
{
    switch (state) {
    case CNCState::Unknown:
    case CNCState::Sleep:
    case CNCState::Pause:
    case CNCState::Alarm:
    case CNCState::Hold:
    case CNCState::Disable:
        return true;
    default:
        return false;
    }
}

} // namespace

QString notConnectedText()
{
    return QCoreApplication::translate("ControlWidgetDisplayPanel", "The machine is not connected.");
}

QString cancelledText()
{
    return QCoreApplication::translate("ControlWidgetDisplayPanel",
                                       "The recognition positioning operation was cancelled.");
}

QString interruptedText()
{
    return QCoreApplication::translate("ControlWidgetDisplayPanel", "Machine positioning was interrupted.");
}

QString timedOutText()
{
    return QCoreApplication::translate("ControlWidgetDisplayPanel",
                                       "The machine did not reach the recognition position in time.");
}

QString invalidOffsetText()
{
    return QCoreApplication::translate("ControlWidgetDisplayPanel",
                                       "The machine work coordinate offset is invalid.");
}

bool moveAboveMachinePoint(PositioningContext &context, MotionController &motion, double x, double y,
                           double z, double clearanceZ, double descentFeed, int timeoutMs,
                           const WaitClock &clock, const std::function<void(int leg)> &legStarted)
{
    static constexpr double kTolerance = 0.01;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Writing the feed test as a negated comparison also rejects NaN, for which descentFeed > 0 is
    // false.
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z) || !std::isfinite(clearanceZ)
        || !(descentFeed > 0)) {
        context.failure = invalidOffsetText();
        return false;
    }
    bool failed = false;
    // The handler writes to a local variable by reference, so it must be disconnected before this
    // function returns.
    const QMetaObject::Connection watch =
        QObject::connect(&motion, &MotionController::moveFailed, [&failed] { failed = true; });
    // One move in machine coordinates (NaN: axis left out), then the wait for its arrival.
    int leg = 0;
    const auto step = [&](double mx, double my, double mz, bool rapid) {
        if (legStarted)
            legStarted(leg);
        ++leg;
        // This one snapshot supplies both the work offset for the target and the time that later
        // statuses must exceed.
        const CNCStatus before = CNCStateManager::instance().machineStatus();
        if (!checkPositioningAbort(context, before))
            return false;
        const CNCStatus::AxisPosition &offset = before.workOffset;
        // Targets are machine positions while the move takes work positions: machine X 120 with an
        // offset of 100 is sent as 20. A NaN axis stays NaN and is left out of the move.
        const double wx = std::isnan(mx) ? nan : mx - offset.x;
        const double wy = std::isnan(my) ? nan : my - offset.y;
        const double wz = std::isnan(mz) ? nan : mz - offset.z;
        if ((!std::isnan(mx) && !std::isfinite(wx)) || (!std::isnan(my) && !std::isfinite(wy))
            || (!std::isnan(mz) && !std::isfinite(wz))) {
            context.failure = invalidOffsetText();
            return false;
        }
        motion.gotoPosition(wx, wy, wz, rapid);
        // The failure signal can already have arrived during the call above, in which case there
        // is nothing to wait for.
        if (failed) {
            context.failure = interruptedText();
            return false;
        }
        // Without a newer status, an old idle report at a matching position could pass for arrival
        // before the machine has reacted, for instance when the rise has no distance to cover.
        const qint64 baseline = before.updateTime;
        const auto near = [](double target, double actual) {
            return std::isnan(target) || std::abs(actual - target) <= kTolerance;
        };
        return waitForStatus(
            context,
            [&](const CNCStatus &s) {
                // A failed move also satisfies the condition so that the wait ends early; the
                // check of the flag after the wait then turns that into false.
                return failed
                       || (s.updateTime > baseline && s.state == CNCState::Idle && near(mx, s.machinePos.x)
                           && near(my, s.machinePos.y) && near(mz, s.machinePos.z));
            },
            timeoutMs, clock)
               && !failed;
    };
    const double currentZ = CNCStateManager::instance().machineStatus().machinePos.z;
    // The first leg never goes below the current height. With the tool at -5, a target of -40 and
    // a clearance of -10, safeZ is -5 and the tool comes down only in the last leg.
    const double safeZ = std::max({currentZ, z, clearanceZ});
    // The short-circuit matters: the move across is not sent until the rise is confirmed.
    bool ok = step(nan, nan, safeZ, true) && step(x, y, nan, true);
    if (ok) {
        // The module goes with its controller, which may go during the descent's wait.
        const QPointer<MotionController> alive(&motion);
        // The previous feed is saved and put back whether or not the descent succeeds, provided
        // the controller still exists.
        const double feed = motion.currentFeedrate();
        motion.setFeedrate(descentFeed);
        ok = step(nan, nan, z, false);
        if (alive)
            motion.setFeedrate(feed);
    }
    QObject::disconnect(watch);
    // A move reported as failed during a wait leaves no text of its own, so it is filled in here;
    // a more specific reason is kept.
    if (!ok && context.failure.isEmpty())
        context.failure = interruptedText();
    return ok;
}

bool checkPositioningAbort(PositioningContext &context, const CNCStatus &status)
{
    // The first reason is kept and not overwritten, so a context that has failed cannot be used
    // for further moves until its text is cleared.
    if (!context.failure.isEmpty())
        return false;
    if (!context.controller || !context.controller->isConnected())
        context.failure = notConnectedText();
    else if ((context.cancelled && context.cancelled()) || (context.stopRequested && context.stopRequested())
             || quitting() || QCoreApplication::closingDown())
        context.failure = cancelledText();
    else if (status.diagFlags[CNCStatus::interruptFlag] || interruptingState(status.state))
        context.failure = interruptedText();
    return context.failure.isEmpty();
}

bool waitUntil(const std::function<bool()> &condition, int timeoutMs, const WaitClock &clock,
               PositioningContext *context)
{
    // Called for its side effect: it hooks up the quit signal before the first nested loop can
    // run.
    quitting();
    const qint64 start = clock.now();
    for (;;) {
        // Stop reasons come before the condition, so a wait with a context fails even if its
        // target is reached at the same moment.
        if (context && !checkPositioningAbort(*context, CNCStateManager::instance().machineStatus()))
            return false;
        if (condition())
            return true;
        // The time is checked after the condition, so even a timeout of 0 tests it once. With 120
        // ms and 50 ms polls the looks fall at about 0, 50, 100 and 150 ms, and the last one gives
        // up.
        if (clock.now() - start >= timeoutMs || quitting()) {
            if (context && context->failure.isEmpty())
                context->failure = quitting() ? cancelledText() : timedOutText();
            return false;
        }
        pollOnce(clock);
    }
}

bool waitForStatus(PositioningContext &context, const std::function<bool(const CNCStatus &)> &condition,
                   int timeoutMs, const WaitClock &clock)
{
    return waitUntil([&] { return condition(CNCStateManager::instance().machineStatus()); }, timeoutMs,
                     clock, &context);
}

} // namespace monitor
