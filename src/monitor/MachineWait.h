#pragma once

#include <machine/CNCStatus.h>

#include <QPointer>
#include <QString>

#include <functional>

class MachineController;
class MotionController;

// Waits of the panel's multi-step machine workflows: short nested event loops on the GUI
// thread until a condition holds, the workflow must stop, or the time is up. Every wait
// checks the stop conditions between tests, so an alarm, a hold, a lost link, the user's
// Stop or the application quitting ends it at the next poll.
namespace monitor {

// The time of a wait: now() gives milliseconds of a steady clock, and pause() runs between two
// looks (empty: the events of kWaitPollMs). A clock that moves its own time on at each look
// has no need to sleep there: its pause may end as soon as what the look waits for came in.
struct WaitClock
{
    std::function<qint64()> now;
    std::function<void()> pause;
};

struct PositioningContext
{
    // Empty while the workflow may go on; the reason once it must stop.
    QString failure;
    QPointer<MachineController> controller;
    // True when the wizard that asked was cancelled or replaced; may be empty.
    std::function<bool()> cancelled;
    // True once the user pressed Stop in the workflow's dialog; may be empty.
    std::function<bool()> stopRequested;
};

constexpr int kWaitPollMs = 50;

// Checks in order: an earlier failure, the link, the user's Stop or cancel, quitting, and
// the status (interrupt flag, or a state of none, Sleep, Pause, Alarm, Hold or Disable).
bool checkPositioningAbort(PositioningContext &context, const CNCStatus &status);

// Until condition() holds (true) or timeoutMs passes or, with a context, the workflow must
// stop (false; the context says why).
bool waitUntil(const std::function<bool()> &condition, int timeoutMs, const WaitClock &clock,
               PositioningContext *context = nullptr);

// As waitUntil, with the condition tested on a fresh status each time.
bool waitForStatus(PositioningContext &context, const std::function<bool(const CNCStatus &)> &condition,
                   int timeoutMs, const WaitClock &clock);

// Brings the tool over a machine point without crossing the work low: Z first up to the
// highest of the current Z, the target Z and clearanceZ; then X and Y at rapid; then Z down
// to the target at descentFeed (mm/min). Moves go out in work coordinates from the offset of
// a fresh status; each step waits, within timeoutMs, for a status received after its move
// with the position within 0.01 mm. False with the context's failure text otherwise.
// legStarted, when given, hears 0, 1 and 2 as the rise, the move across and the descent begin.
bool moveAboveMachinePoint(PositioningContext &context, MotionController &motion, double x, double y,
                           double z, double clearanceZ, double descentFeed, int timeoutMs,
                           const WaitClock &clock, const std::function<void(int leg)> &legStarted = {});

// Failure texts, translated in the panel's context.
QString notConnectedText();
QString cancelledText();
QString interruptedText();
QString timedOutText();
QString invalidOffsetText();

} // namespace monitor
