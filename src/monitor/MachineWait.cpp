#include "MachineWait.h"

#include <machine/CNCStateManager.h>
#include <machine/session/MachineController.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace monitor {

namespace {

// Set once the application starts to quit: a nested loop then returns at once, so a wait
// must not go round again.
bool &quitting()
{
    static bool flag = false;
    static const bool connected = [] {
        if (QCoreApplication *app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, [] { flag = true; });
        return true;
    }();
    (void)connected;
    return flag;
}

void pollOnce()
{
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

bool checkPositioningAbort(PositioningContext &context, const CNCStatus &status)
{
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
    quitting();
    const qint64 start = clock();
    for (;;) {
        if (context && !checkPositioningAbort(*context, CNCStateManager::instance().machineStatus()))
            return false;
        if (condition())
            return true;
        if (clock() - start >= timeoutMs || quitting()) {
            if (context && context->failure.isEmpty())
                context->failure = quitting() ? cancelledText() : timedOutText();
            return false;
        }
        pollOnce();
    }
}

bool waitForStatus(PositioningContext &context, const std::function<bool(const CNCStatus &)> &condition,
                   int timeoutMs, const WaitClock &clock)
{
    return waitUntil([&] { return condition(CNCStateManager::instance().machineStatus()); }, timeoutMs,
                     clock, &context);
}

} // namespace monitor
