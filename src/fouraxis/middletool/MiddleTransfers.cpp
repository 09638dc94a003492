/*
 * Links the end of one cutting path to the start of the next by leading the tool out, across and
 * back in. transferBetweenPaths works out the lifts to the safe cylinder first, then, if short
 * retracts are enabled and a mesh is present, asks tryShortRetract for a lower route of three legs
 * tested by sweeps against that mesh. When the trial fails or does not beat the cylinder estimate,
 * the route goes round the cylinder in small angular steps. Moves are appended in travel order,
 * and the end of one is the start of the next.
 */
#include "internal/MiddleTransfers.h"

#include "Stage3Segment.h"

#include "../collision/internal/SweepChecks.h"
#include "../collision/ToolBody.h"
#include "../internal/Numbers.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace fouraxis::middletool {

using detail::kPi;

namespace {

constexpr const char *kTransferTooLong = "模型外转移超过中刀刀杆的已验证长度";
constexpr std::uint64_t kSweepSamples = 1024;
// The most a short route may turn A: the writer's block turn. It goes out as one block, low
// over the part, so a larger turn would swing the tool round through the rest material the
// rough tool left, on a path only the machine's interpolation makes; such a turn goes over the
// safe cylinder instead.
constexpr double kMostShortTurnDegrees = 2.0;

// Counts linear travel only; a turn of A between the two poses adds nothing.
double machineLength(const MachinePose &a, const MachinePose &b)
{
    const double dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Same formula as the Z of planningToMachinePose but without rounding the result, so a lift
// computed from it hits the wanted height without a second rounding error.
double machineHeight(Point3d p, double a)
{
    roundPoint(p);
    return std::sin(a) * p[0] + std::cos(a) * p[1];
}

// Any status other than SweepClear counts as blocked, so an undecided sweep rejects the route.
bool sweepClear(const MeshCollisionGeometry &geometry, const tridexel::CutterShape &tool,
                const MachinePose &a, const MachinePose &b, double clearance)
{
    return checkSweepClearance(geometry, ToolBody(tool), a, b, kSweepSamples, clearance).status ==
           SweepClear;
}

MiddleConnectedMove makeMove(std::int32_t region, std::int32_t group, std::int32_t layer,
                             std::int32_t pass, const char *name, const Point3d &from,
                             const Point3d &to, const Point3d &direction)
{
    MiddleConnectedMove m;
    m.machiningRegionId = region;
    m.directionGroupId = group;
    m.sliceLayer = layer;
    m.passId = pass;
    m.motion = name;
    // Rapid or feed follows from the motion name alone, so choosing the name constant also chooses
    // the speed mode.
    m.rapid = !isFeedMotion(m.motion);
    m.start = from;
    m.end = to;
    m.direction = normalizeXY(direction);
    return m;
}

} // namespace

// With a = pi/2 minus the angle of the tool direction, Z becomes the component of the point along
// that direction and Y its sideways offset, while the part axis maps to X. For direction (1, 0), a
// is 90 degrees, and the point (30, 0, 5) gives X 5, Y 0, Z 30.
MachinePose planningToMachinePose(const Point3d &point, double a)
{
    Point3d p = point;
    roundPoint(p);
    MachinePose m;
    m.x = roundToProgram(p[2]);
    m.y = roundToProgram(std::cos(a) * p[0] - std::sin(a) * p[1]);
    m.z = roundToProgram(std::sin(a) * p[0] + std::cos(a) * p[1]);
    m.a = roundToProgram(a * 180 / kPi);
    return m;
}

bool isTransferClearAt(const MeshCollisionGeometry &geometry, const tridexel::CutterShape &tool,
                       MachinePose a, MachinePose b, double h)
{
    a.z = h;
    b.z = h;
    // Slightly stricter than the 0.2 demanded of the final traverse, leaving room for the rounding
    // of the lifted points.
    return sweepClear(geometry, tool, a, b, 0.2001);
}

// Looks for a low traverse between exit E with direction e and entry P with direction d. Every
// early return leaves success unset, and the caller then takes the cylinder route.
ShortRetractTrial tryShortRetract(const MeshCollisionGeometry &geometry,
                                  const tridexel::CutterShape &tool, const Point3d &E,
                                  const Point3d &e, const Point3d &P, const Point3d &d,
                                  double safeRadius)
{
    ShortRetractTrial trial;
    Point3d d1 = normalizeXY(e), d2 = normalizeXY(d);
    d1 = normalizeXY(roundPoint(d1));
    d2 = normalizeXY(roundPoint(d2));
    const double A1 = kPi / 2 - std::atan2(d1[1], d1[0]);
    const double A2 = kPi / 2 - std::atan2(d2[1], d2[0]);
    const MachinePose F = planningToMachinePose(E, A1);
    MachinePose H = planningToMachinePose(P, A2);
    // Takes the shorter way round: from 269.5 to -89.5 degrees the raw difference is -359, the
    // remainder is +1, and H.a becomes 270.5. Without this the sweep would be checked over almost
    // a full turn.
    const double u = std::remainder(H.a - F.a, 360.0);
    if (std::fabs(u) > kMostShortTurnDegrees + 1e-9)
        return trial;
    const double turned = F.a + u;
    H.a = turned;
    double low = std::max(F.z, H.z);
    const double reach = tool.overallLength;
    // At the lowest traverse height the tool's full length must still rise more than 0.2 above the
    // part's largest radius, otherwise the route is refused.
    if (geometry.maxRadius + 0.2 >= low + reach)
        return trial;
    double high = std::max(safeRadius, low);
    if (!isTransferClearAt(geometry, tool, F, H, high))
        return trial;
    if (isTransferClearAt(geometry, tool, F, H, low))
        high = low;
    // Bisects between a blocked low and a clear high, so high is at every step a height that
    // passed the check. A bracket from 40 to 60 needs seven halvings to shrink to 0.25 or less.
    // The result is a tested height, not necessarily the lowest clear one.
    while (high - low > 0.25) {
        const double mid = (high + low) / 2;
        if (isTransferClearAt(geometry, tool, F, H, mid))
            high = mid;
        else
            low = mid;
    }
    const double Q = high;
    if (Q - std::min(F.z, H.z) > reach)
        return trial;
    const double zE = machineHeight(E, A1);
    const double zP = machineHeight(P, A2);
    // Height is measured along the tool direction, so moving by Q - zE along d1 raises the tool to
    // Q without shifting it sideways.
    trial.retractPoint = {E[0] + (Q - zE) * d1[0], E[1] + (Q - zE) * d1[1], E[2]};
    trial.approachPoint = {P[0] + (Q - zP) * d2[0], P[1] + (Q - zP) * d2[1], P[2]};
    const MachinePose G = planningToMachinePose(trial.retractPoint, A1);
    MachinePose O = planningToMachinePose(trial.approachPoint, A2);
    O.a = turned;
    // The search only tested level moves with unrounded height, so the real legs are swept again.
    // The two vertical legs use zero clearance because they begin or end at the cutting position;
    // the traverse keeps 0.2.
    if (!sweepClear(geometry, tool, F, G, 0) || !sweepClear(geometry, tool, G, O, 0.2) ||
        !sweepClear(geometry, tool, O, H, 0))
        return trial;
    trial.success = true;
    // Rapid is allowed only if the rounded X and Y do not change, which makes the leg a pure Z
    // move; otherwise it is emitted as feed.
    trial.rapidRetract = G.x == F.x && G.y == F.y;
    trial.rapidApproach = O.x == H.x && O.y == H.y;
    trial.length = machineLength(F, G) + machineLength(G, O) + machineLength(O, H);
    return trial;
}

void transferBetweenPaths(const TransferEnds &t, const MiddleCollisionModel &model,
                          const MiddleConnectionSettings &settings, MiddleConnectionResult &result)
{
    const double R = result.safeRadius;
    const Point3d Q1 = liftToCylinder(t.exit, t.exitDirection, R);
    const Point3d Q2 = liftToCylinder(t.entry, t.entryDirection, R);
    const double reach = model.tool.overallLength;
    const double up = distance3(Q1, t.exit), down = distance3(Q2, t.entry);
    // Checked before any move is appended, so a throw leaves the move list as it was. It applies
    // even if a short route could have been found.
    if (up > reach || down > reach)
        throw std::runtime_error(kTransferTooLong);
    auto &moves = result.moves;
    if (settings.tryShortRetracts && model.mesh) {
        const ShortRetractTrial s = tryShortRetract(*model.mesh, model.tool, t.exit,
                                                    t.exitDirection, t.entry, t.entryDirection, R);
        // Leaves out the travel round the cylinder, so it never overstates the safe route. With
        // lifts of 20 and 20 and an axial shift of 5, the short route must be under 45 to win.
        const double safeEstimate = up + std::fabs(t.entry[2] - t.exit[2]) + down;
        if (s.success && safeEstimate > s.length) {
            moves.push_back(
                makeMove(t.fromRegion, t.group, t.fromLayer, t.fromPass,
                         s.rapidRetract ? motion::kShortRetract : motion::kShortRetractFeed, t.exit,
                         s.retractPoint, t.exitDirection));
            moves.push_back(makeMove(t.toRegion, t.group, t.toLayer, t.toPass,
                                     motion::kShortTransfer, s.retractPoint, s.approachPoint,
                                     t.entryDirection));
            moves.push_back(
                makeMove(t.toRegion, t.group, t.toLayer, t.toPass,
                         s.rapidApproach ? motion::kShortApproach : motion::kShortApproachFeed,
                         s.approachPoint, t.entry, t.entryDirection));
            ++result.transfers;
            ++result.retracts;
            ++result.shortRetracts;
            return;
        }
    }
    moves.push_back(makeMove(t.fromRegion, t.group, t.fromLayer, t.fromPass, motion::kSafeRetract,
                             t.exit, Q1, t.exitDirection));
    const double theta1 = std::atan2(Q1[1], Q1[0]);
    double turn = std::atan2(Q2[1], Q2[0]) - theta1;
    // Both angles come from atan2, so one correction is enough to get the shorter way: from 170 to
    // -170 degrees the difference of -340 becomes +20.
    if (turn > kPi)
        turn -= 2 * kPi;
    else if (turn < -kPi)
        turn += 2 * kPi;
    // Steps of at most 5 degrees: a 12 degree turn gives three steps of 4. The minimum of one
    // keeps the transfer move when only the axial position changes.
    const int n = std::max(1, int(std::ceil(std::fabs(turn) / (5 * kPi / 180))));
    Point3d from = Q1;
    for (int i = 1; i <= n; ++i) {
        const double s = double(i) / n;
        const double a = theta1 + s * turn;
        const Point3d to =
            i == n ? Q2 : Point3d{R * std::cos(a), R * std::sin(a), (1 - s) * Q1[2] + s * Q2[2]};
        // The last step turns the tool onto the entry direction while it is still on the
        // cylinder, so the approach runs straight down the tool axis: turning on the way in
        // would swing the shank through the part beside the entry.
        const Point3d direction = i == n ? t.entryDirection : Point3d{std::cos(a), std::sin(a), 0};
        moves.push_back(makeMove(t.toRegion, t.group, t.toLayer, t.toPass, motion::kSafeTransfer,
                                 from, to, direction));
        from = to;
    }
    moves.push_back(makeMove(t.toRegion, t.group, t.toLayer, t.toPass, motion::kSafeApproach, Q2,
                             t.entry, t.entryDirection));
    ++result.transfers;
    ++result.retracts;
}

} // namespace fouraxis::middletool
