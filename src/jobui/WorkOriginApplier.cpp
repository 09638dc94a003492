/*
 * Checks a requested work origin, announces it by signal and then waits for the machine to report
 * it. Confirmation can come from a pushed status report or from the timer's own poll; both end in
 * finish(), and the poll alone can fail the wait.
 */
#include "WorkOriginApplier.h"

#include "internal/CollisionChecks.h"
#include "WorkOriginAnchors.h"

#include <QTimer>

#include <cmath>

WorkOriginApplier::WorkOriginApplier(SteadyClock steadyClock, StatusSource source, QObject *parent)
    : QObject(parent), clock(std::move(steadyClock)), status(std::move(source)), timer(new QTimer(this))
{
    timer->setInterval(kWaitTickMs);
    connect(timer, &QTimer::timeout, this, &WorkOriginApplier::onWaitTick);
}

WorkOriginApplier::~WorkOriginApplier() = default;

void WorkOriginApplier::setProgram(const QRectF &programBounds, bool isFourAxis)
{
    bounds = programBounds;
    fourAxis = isFourAxis;
}

WorkOriginApplier::Refusal WorkOriginApplier::apply(int anchorCode, double x, double y)
{
    // The zeroed Y is used for the checks and also goes out in the signal.
    if (fourAxis)
        y = 0;
    const CNCStatus now = status();
    const auto target = jobui::workOriginTarget(anchorCode, x, y, now);
    if (!target)
        return Refusal::UnknownAnchor;
    if (const Refusal refusal = checkAt(*target, now); refusal != Refusal::None)
        return refusal;
    // The wait is set up before the signal, so a report delivered from inside a slot can already
    // confirm it.
    expected = *target;
    waiting = true;
    startedMs = clock();
    emit sigWorkOriginConfigured(anchorCode, x, y);
    timer->start();
    return Refusal::None;
}

WorkOriginApplier::Refusal WorkOriginApplier::check(const QPointF &machineOrigin) const
{
    // NaN would pass the range comparisons in checkAt(), since each of them is false for it.
    if (!std::isfinite(machineOrigin.x()) || !std::isfinite(machineOrigin.y()))
        return Refusal::OutsideTravel;
    return checkAt(machineOrigin, status());
}

WorkOriginApplier::Refusal WorkOriginApplier::checkAt(const QPointF &target, const CNCStatus &now) const
{
    // The limits themselves are allowed. An unset travel refuses every point.
    if (!m_travel || target.x() < m_travel->minX || target.x() > m_travel->maxX || target.y() < m_travel->minY
        || target.y() > m_travel->maxY)
        return Refusal::OutsideTravel;
    if (jobui::chuckRisk(bounds, fourAxis, target, now.geometry) &&
        !(riskQuestion && riskQuestion(Risk::Chuck)))
        return Refusal::Declined;
    if (jobui::toolRackRisk(now, bounds, fourAxis, target) &&
        !(riskQuestion && riskQuestion(Risk::ToolRack)))
        return Refusal::Declined;
    return Refusal::None;
}

void WorkOriginApplier::onStatus(const CNCStatus &report)
{
    if (waiting && jobui::originReached(expected, report))
        finish(true);
}

void WorkOriginApplier::onWaitTick()
{
    if (!waiting)
        return;
    // Tested before the limit, so an origin reached on the last tick still counts.
    if (jobui::originReached(expected, status()))
        finish(true);
    else if (clock() - startedMs >= kWaitLimitMs)
        finish(false);
}

void WorkOriginApplier::finish(bool ok)
{
    timer->stop();
    // Cleared before the signals, so a slot may call apply() and start a new wait.
    waiting = false;
    if (ok)
        emit originConfirmed();
    else
        emit originFailed();
}
