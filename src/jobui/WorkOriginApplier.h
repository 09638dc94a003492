#pragma once

#include <machine/CNCStatus.h>

#include <QObject>
#include <QPointF>
#include <QRectF>

#include <functional>
#include <optional>

class QTimer;

// Applies a work origin and waits until the machine reports it. Every producer of an origin
// (the job page, the work-origin dialog, the probe wizards) goes through apply(): it resolves
// the anchor code in the one anchor table, checks the point against the machine's travel and
// the collision risks, asks about a risk through the question seam, and only then emits
// sigWorkOriginConfigured for the panel to send. GUI thread only.
class WorkOriginApplier : public QObject
{
    Q_OBJECT

public:
    enum class Risk
    {
        Chuck,
        ToolRack,
    };
    enum class Refusal
    {
        None,
        UnknownAnchor,
        OutsideTravel,
        Declined,
    };
    using SteadyClock = std::function<qint64()>;
    using StatusSource = std::function<CNCStatus()>;
    // True goes on despite the risk. Without one every risk is refused.
    using RiskQuestion = std::function<bool(Risk)>;
    // Travel in machine coordinates; the origin must lie inside it.
    struct Travel
    {
        double minX = 0, maxX = 0, minY = 0, maxY = 0;
    };

    static constexpr int kWaitTickMs = 300;
    static constexpr qint64 kWaitLimitMs = 3000;

    WorkOriginApplier(SteadyClock clock, StatusSource status, QObject *parent = nullptr);
    ~WorkOriginApplier() override;

    void setRiskQuestion(RiskQuestion question) { riskQuestion = std::move(question); }
    // The loaded program's bounds in work coordinates and whether it is a four-axis program.
    void setProgram(const QRectF &bounds, bool fourAxis);
    // No travel means the origin cannot be checked, so nothing is applied.
    void setTravel(std::optional<Travel> travel) { m_travel = travel; }

    // A new origin while one is awaited replaces it: the machine keeps the last one sent.
    Refusal apply(int anchorCode, double x, double y);
    // The checks of apply() for an origin that another command sets (a work position typed
    // for one axis): the machine point it lands on, against the travel and the risks.
    Refusal check(const QPointF &machineOrigin) const;
    bool isWaiting() const { return waiting; }
    QPointF expectedOrigin() const { return expected; }

public slots:
    // Status reports while waiting; also connected to the machine's status signal.
    void onStatus(const CNCStatus &status);
    // The wait's clock tick; fails the wait after kWaitLimitMs.
    void onWaitTick();

signals:
    void sigWorkOriginConfigured(int anchorIndex, double x, double y);
    void originConfirmed();
    void originFailed();

private:
    void finish(bool ok);
    Refusal checkAt(const QPointF &target, const CNCStatus &now) const;

    SteadyClock clock;
    StatusSource status;
    RiskQuestion riskQuestion;
    std::optional<Travel> m_travel;
    QRectF bounds;
    bool fourAxis = false;
    bool waiting = false;
    QPointF expected;
    qint64 startedMs = 0;
    QTimer *timer = nullptr;
};
