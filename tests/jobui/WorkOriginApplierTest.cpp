/*
 * Checks the collision rules as plain functions and then the applier that puts them in front of
 * each new work origin. Applying an origin resolves the anchor, checks the travel and asks about
 * risks, then emits the signal and waits. A later status report with the expected origin confirms
 * it, and a wait tick past the time limit fails it. The applier reads clock and status through
 * callbacks, so the tests change plain members and never really wait. The travel has to be set
 * before any origin can pass.
 */
#include "JobTestMachine.h"

#include <jobui/internal/CollisionChecks.h>
#include <jobui/WorkOriginApplier.h>

#include <QSignalSpy>

#include <gtest/gtest.h>
#include <cmath>

namespace {

CNCStatus machine()
{
    return jobTestMachine();
}

} // namespace

TEST(CollisionChecks, ChuckClearanceOfFourAxisPrograms)
{
    const MachineGeometry g = machine().geometry;
    // The rectangle is given as x, y, width, height, so Y runs from -10 to 10 around the rotation
    // axis and X starts at 0.
    const QRectF bounds(0, -10, 80, 20);
    EXPECT_DOUBLE_EQ(jobui::chuckX(g), -308);
    // Exactly 45 mm beyond the chuck is clear; 0.1 mm less asks.
    EXPECT_FALSE(jobui::chuckRisk(bounds, true, QPointF(-263, 0), g));
    EXPECT_TRUE(jobui::chuckRisk(bounds, true, QPointF(-263.1, 0), g));
    EXPECT_FALSE(jobui::chuckRisk(bounds, false, QPointF(-300, 0), g)) << "three-axis never asks";
    EXPECT_FALSE(jobui::chuckRisk(QRectF(), true, QPointF(-300, 0), g)) << "no program, no risk";
    // The least offset is measured from the chuck itself: the boundary -263 minus the program's
    // left edge 0, plus 308, gives 45. The jaw end below works out the same way as 42 - 13.5 =
    // 28.5.
    EXPECT_DOUBLE_EQ(jobui::minimumChuckOffset(bounds, g), -263 - 0 + 308);
    EXPECT_DOUBLE_EQ(jobui::jawEndOffset(13.5, g), -308 + 42 - 13.5 + 308);
}

TEST(CollisionChecks, ToolRackBandOnlyOnTheRackMachine)
{
    CNCStatus status = machine();
    const QRectF bounds(0, 0, 50, 40);
    // Work area Y from -215 to 25; the band is its last 50 mm, from -25.
    const QPointF intoBand(-200, -50);
    const QPointF touching(-200, -65);
    // Every model code from 0 to 7 except 5, plus a negative one: the position that is a risk on
    // the rack machine must not ask on any of these.
    for (int model : {0, 1, 2, 3, 4, 6, 7, -1}) {
        status.info.modelCode = model;
        EXPECT_FALSE(jobui::toolRackRisk(status, bounds, false, intoBand)) << model;
    }
    status.info.modelCode = int(MachineModel::V3KATC);
    EXPECT_TRUE(jobui::toolRackRisk(status, bounds, false, intoBand));
    EXPECT_FALSE(jobui::toolRackRisk(status, bounds, false, touching)) << "an edge is no overlap";
    // Four-axis programs are centred on the axis.
    EXPECT_TRUE(jobui::toolRackRisk(status, bounds, true, QPointF(-200, -30)));
    EXPECT_FALSE(jobui::toolRackRisk(status, bounds, true, QPointF(-200, -45)));
}

class WorkOriginApplierTest : public ::testing::Test
{
protected:
    // The callbacks read the fixture's members at the time of each call, so a test steers the
    // applier by assigning nowMs or status. Both are declared before the applier and so exist when
    // it is built.
    WorkOriginApplierTest() : applier([this] { return nowMs; }, [this] { return status; })
    {
        // The order is minimum X, maximum X, minimum Y, maximum Y.
        applier.setTravel(WorkOriginApplier::Travel{-330, 40, -220, 30});
    }
    // Builds a report whose machine position minus work position equals the given origin. The
    // shift of 5 keeps the work position away from zero, so an applier that compared the machine
    // position alone would not confirm.
    void report(const QPointF &origin)
    {
        status.machinePos.x = origin.x() + 5;
        status.machinePos.y = origin.y() + 5;
        status.workPos.x = 5;
        status.workPos.y = 5;
        applier.onStatus(status);
    }

    qint64 nowMs = 1000;
    CNCStatus status = machine();
    WorkOriginApplier applier;
};

TEST_F(WorkOriginApplierTest, ConfirmedWhenTheMachineReportsTheOriginWithinRounding)
{
    QSignalSpy sent(&applier, &WorkOriginApplier::sigWorkOriginConfigured);
    QSignalSpy confirmed(&applier, &WorkOriginApplier::originConfirmed);
    ASSERT_EQ(applier.apply(2, 10, 5), WorkOriginApplier::Refusal::None);
    ASSERT_EQ(sent.count(), 1);
    EXPECT_EQ(sent.at(0).at(0).toInt(), 2);
    EXPECT_EQ(applier.expectedOrigin(), QPointF(-200, -150));
    nowMs += 200;
    // The report is off by 0.0005 in X and 0.0011 in Y, which still counts as reached. Confirming
    // also ends the wait.
    report(QPointF(-199.9995, -150.0011));
    EXPECT_EQ(confirmed.count(), 1);
    EXPECT_FALSE(applier.isWaiting());
}

TEST_F(WorkOriginApplierTest, FailsAfterThreeSecondsWithoutTheOrigin)
{
    QSignalSpy failed(&applier, &WorkOriginApplier::originFailed);
    ASSERT_EQ(applier.apply(1, 10, 5), WorkOriginApplier::Refusal::None);
    // This origin is 5 away from the expected Y of -195, so it must not confirm and the wait goes
    // on.
    report(QPointF(-290, -190));
    // After 2999 ms the tick does nothing, and after 3500 ms it fails. The clock alone is not
    // enough: the timeout is noticed when a tick arrives.
    nowMs += 2999;
    applier.onWaitTick();
    EXPECT_EQ(failed.count(), 0);
    nowMs += 501;
    applier.onWaitTick();
    EXPECT_EQ(failed.count(), 1);

    // A second origin while the first is awaited is the one waited for.
    QSignalSpy confirmed(&applier, &WorkOriginApplier::originConfirmed);
    ASSERT_EQ(applier.apply(1, 10, 5), WorkOriginApplier::Refusal::None);
    ASSERT_EQ(applier.apply(1, 20, 5), WorkOriginApplier::Refusal::None);
    // The first origin arriving late is ignored, because the second call replaced the target with
    // -280 in X.
    report(QPointF(-290, -195));
    EXPECT_EQ(confirmed.count(), 0);
    report(QPointF(-280, -195));
    EXPECT_EQ(confirmed.count(), 1);
}

// Every route passes the same checks: unknown anchors, points off the travel and declined
// risks send nothing.
TEST_F(WorkOriginApplierTest, RefusesBeforeAnythingIsSent)
{
    QSignalSpy sent(&applier, &WorkOriginApplier::sigWorkOriginConfigured);
    EXPECT_EQ(applier.apply(5, 0, 0), WorkOriginApplier::Refusal::UnknownAnchor);
    // Anchor 1 lies at X -300, so this target is 100, beyond the maximum of 40.
    EXPECT_EQ(applier.apply(1, 400, 0), WorkOriginApplier::Refusal::OutsideTravel);
    // A NaN offset yields no target at all and is refused like an unknown code, unlike a NaN
    // origin given to check(), which counts as outside the travel.
    EXPECT_EQ(applier.apply(1, std::nan(""), 0), WorkOriginApplier::Refusal::UnknownAnchor);

    applier.setProgram(QRectF(0, -10, 80, 20), true);
    std::vector<WorkOriginApplier::Risk> asked;
    // Records each question and declines it, so the test sees both which risk was raised and that
    // declining stops the send.
    applier.setRiskQuestion([&](WorkOriginApplier::Risk risk) {
        asked.push_back(risk);
        return false;
    });
    // Four-axis origin X -308 + 30 = -278: closer than the -263 boundary.
    EXPECT_EQ(applier.apply(4, 30, 99), WorkOriginApplier::Refusal::Declined);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], WorkOriginApplier::Risk::Chuck);
    EXPECT_EQ(sent.count(), 0);

    applier.setRiskQuestion([](WorkOriginApplier::Risk) { return true; });
    EXPECT_EQ(applier.apply(4, 30, 99), WorkOriginApplier::Refusal::None);
    ASSERT_EQ(sent.count(), 1);
    // The caller passed 99 for Y; the signal must carry the corrected offset, not the argument.
    EXPECT_DOUBLE_EQ(sent.at(0).at(2).toDouble(), 0) << "four-axis Y is always 0";

    // No travel was set on this instance, so even an anchor without offsets is refused.
    WorkOriginApplier untravelled([] { return 0; }, [] { return machine(); });
    EXPECT_EQ(untravelled.apply(1, 0, 0), WorkOriginApplier::Refusal::OutsideTravel);
}

// An origin another command sets (a typed work position) passes the same checks, and a check
// alone neither sends nor waits.
TEST_F(WorkOriginApplierTest, CheckOfAnOriginSetElsewhere)
{
    using R = WorkOriginApplier::Refusal;
    QSignalSpy sent(&applier, &WorkOriginApplier::sigWorkOriginConfigured);
    // No risk question is installed while these cases run, so a detected risk ends as Declined by
    // default. Y 35 is past the travel's maximum of 30.
    struct Case
    {
        const char *name;
        int model;
        bool fourAxis;
        QPointF origin;
        R expected;
    };
    // Four-axis program 80 long: the chuck boundary is X -263; the rack band (model 5) lies
    // from Y -25 to 25 of the work area.
    const Case cases[] = {
        {"clear", 0, false, QPointF(-200, -150), R::None},
        {"off the travel", 0, false, QPointF(-200, 35), R::OutsideTravel},
        {"not finite", 0, false, QPointF(std::nan(""), 0), R::OutsideTravel},
        {"at the chuck clearance", 0, true, QPointF(-263, 0), R::None},
        {"closer to the chuck", 0, true, QPointF(-263.1, 0), R::Declined},
        {"into the rack band", int(MachineModel::V3KATC), false, QPointF(-200, -50), R::Declined},
        {"the band without a rack", 0, false, QPointF(-200, -50), R::None},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Changing the member is enough, since the applier fetches the status through its
        // callback; no report is sent.
        status.info.modelCode = c.model;
        applier.setProgram(c.fourAxis ? QRectF(0, -10, 80, 20) : QRectF(0, 0, 50, 40), c.fourAxis);
        EXPECT_EQ(applier.check(c.origin), c.expected);
    }
    // A risk the user accepts passes.
    applier.setRiskQuestion([](WorkOriginApplier::Risk) { return true; });
    status.info.modelCode = int(MachineModel::V3KATC);
    applier.setProgram(QRectF(0, 0, 50, 40), false);
    EXPECT_EQ(applier.check(QPointF(-200, -50)), R::None);
    EXPECT_EQ(sent.count(), 0);
    EXPECT_FALSE(applier.isWaiting());
}
