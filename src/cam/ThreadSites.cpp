#include "internal/ThreadSites.h"

#include "MoveSegments.h"

#include <geometry/FinitePoint.h>
#include <geometry/FitData.h>
#include <toolpath/fitting/CircleFit.h>
#include <toolpath/path/MachiningTime.h>
#include <toolpath/path/PathHelper.h>
#include <toolpath/path/RingOrder.h>

#include <glm/common.hpp>
#include <glm/vector_relational.hpp>

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <map>
#include <utility>

namespace cam {

using namespace toolpath;

namespace {

// Radial layers a layered thread may ask for.
constexpr std::int32_t kMaxThreadLayers = 1000;

// Values every thread run needs as numbers before anything is measured.
bool threadRequestIsSound(const ThreadPathRequestBase &request)
{
    const PathGenParams &p = request.params;
    if (!geometry::allFinite({p.toolRadius, p.startDepth, p.endDepth, p.startZ, p.safeZ,
                              request.dThreadDiameter, request.dPitch, request.dDrillDiameter,
                              request.dOffsetXY}))
        return false;
    if (p.enableStartPosition && !geometry::allFinite({p.startX, p.startY}))
        return false;
    const std::int32_t layers = request.bLayered ? request.nLayerCount : 1;
    return request.dPitch > 0.0 && layers >= 0 && layers <= kMaxThreadLayers;
}

} // namespace

double threadRound100(double v)
{
    return std::round(v * 100.0) / 100.0;
}

// The circle of a drawn circle's points: a fitted one, as the vertex mean drifts towards
// dense tessellation and the repeated closing point; the box centre and half its larger side
// when no circle fits. False for no points.
bool threadCircleOf(const std::vector<glm::dvec2> &points, glm::dvec2 &centre, double &radius)
{
    if (points.empty() || points.size() > std::size_t(std::numeric_limits<std::int32_t>::max()))
        return false;
    std::vector<double> xs, ys;
    xs.reserve(points.size());
    ys.reserve(points.size());
    glm::dvec2 lo(std::numeric_limits<double>::max());
    glm::dvec2 hi(std::numeric_limits<double>::lowest());
    for (const glm::dvec2 &p : points) {
        xs.push_back(p.x);
        ys.push_back(p.y);
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    const FitData data(std::int32_t(points.size()), xs.data(), ys.data());
    const FitCircle fit = fitCircleHyper(data);
    const glm::dvec2 fitted(fit.centerX, fit.centerY);
    const bool fitted_ok = fit.sigma < kFailedFitSigma && std::isfinite(fit.radius) &&
                           std::isfinite(fitted.x) && std::isfinite(fitted.y) &&
                           glm::all(glm::greaterThanEqual(fitted, lo)) &&
                           glm::all(glm::lessThanEqual(fitted, hi));
    if (fitted_ok) {
        centre = fitted;
        radius = fit.radius;
    } else {
        centre = (lo + hi) * 0.5;
        radius = std::max(hi.x - lo.x, hi.y - lo.y) * 0.5;
    }
    return std::isfinite(centre.x) && std::isfinite(centre.y) && std::isfinite(radius);
}

// Sites in the order the tool visits them: each next the nearest to the one before, the
// first the nearest to start; ties go to the earlier site.
std::vector<ThreadSite> threadVisitOrder(const glm::dvec2 &start,
                                         const std::vector<ThreadSite> &sites)
{
    std::vector<polygon> marks;
    marks.reserve(sites.size() + 1);
    marks.emplace_back(std::vector<glm::dvec2>{start});
    // The chain hands back positions; sites sharing one come back in input order.
    std::map<std::pair<double, double>, std::deque<std::size_t>> byCentre;
    for (std::size_t i = 0; i < sites.size(); ++i) {
        marks.emplace_back(std::vector<glm::dvec2>{sites[i].centre});
        byCentre[{sites[i].centre.x, sites[i].centre.y}].push_back(i);
    }
    chainNearestEntry(marks, true);
    std::vector<ThreadSite> ordered;
    ordered.reserve(sites.size());
    for (std::size_t i = 1; i < marks.size(); ++i) {
        std::deque<std::size_t> &same = byCentre[{marks[i].points[0].x, marks[i].points[0].y}];
        ordered.push_back(sites[same.front()]);
        same.pop_front();
    }
    return ordered;
}

ThreadHelix threadHelixOf(const ThreadPathRequestBase &request)
{
    ThreadHelix helix;
    helix.pitch = request.dPitch;
    helix.startDepth = request.params.startDepth;
    helix.endDepth = request.params.endDepth;
    helix.topZ = request.params.startZ;
    helix.layers = request.bLayered ? request.nLayerCount : 1;
    helix.leftHand = request.bLeftHand;
    helix.repeatLastLayer = request.bRepeat;
    return helix;
}

glm::dvec2 threadStartOf(const PathGenParams &params)
{
    return params.enableStartPosition ? glm::dvec2(params.startX, params.startY) : glm::dvec2(0.0);
}

// The checks before any hole is looked at, in the order the work area reports them; go stays
// set when the run carries on.
std::int32_t checkThreadStart(const ThreadPathRequestBase &request, bool haveSites,
                              bool checkDepths, bool &go)
{
    go = false;
    const PathGenParams &params = request.params;
    if (!threadRequestIsSound(request))
        return kThreadInvalidRequest;
    const double r = params.toolRadius;
    if (!haveSites || r <= 0.0)
        return kThreadDone;
    if (checkDepths && params.startDepth >= params.endDepth)
        return kThreadDepthReversed;
    if (request.dDrillDiameter > request.dThreadDiameter)
        return kThreadDrillOverThread;
    if (r > request.dDrillDiameter * 0.5)
        return kThreadToolOverDrill;
    go = true;
    return kThreadDone;
}

// Appends the passes of one hole (inside) or boss whose circle has radius siteRadius; the
// first site to yield passes also opens the run with its top point. False, and nothing added,
// when the thread radius leaves nothing to cut there.
bool appendSitePasses(std::vector<std::vector<glm::dvec3>> &polylines, const glm::dvec2 &centre,
                      double siteRadius, bool inside, const ThreadPathRequestBase &request,
                      const ThreadHelix &helix)
{
    const double r = request.params.toolRadius;
    const bool first = polylines.empty();
    if (inside) {
        const double finalRadius = request.dThreadDiameter * 0.5 - r - request.dOffsetXY;
        if (finalRadius < 0.0)
            return false;
        if (first)
            polylines.push_back({glm::dvec3(centre, helix.topZ)});
        polylines.push_back(internalThreadPoints(centre, finalRadius, helix, !first));
        return true;
    }
    const double startRadius = r + siteRadius;
    const double finalRadius =
        (request.dThreadDiameter - request.dPitch * 1.0825) * 0.5 + r + request.dOffsetXY;
    if (startRadius < finalRadius)
        return false;
    if (first)
        polylines.push_back({glm::dvec3(centre.x + startRadius, centre.y, helix.topZ)});
    polylines.push_back(externalThreadPoints(centre, startRadius, finalRadius, helix, !first));
    return true;
}

std::vector<ToolpathPoint> threadRunMoves(const std::vector<std::vector<glm::dvec3>> &polylines,
                                          const PathGenParams &params)
{
    std::vector<std::vector<glm::dvec3>> lines = polylines;
    // The tool leaves the last hole straight up to the retract height.
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        if (!it->empty()) {
            lines.push_back({glm::dvec3(it->back().x, it->back().y, params.startZ)});
            break;
        }
    }
    std::vector<ToolpathPoint> moves = threadMoves(lines, params.startZ);
    dropRepeatedRapids(moves);
    return moves;
}

void storeThreadRun(const std::vector<std::vector<glm::dvec3>> &polylines,
                    const PathGenParams &params, std::shared_ptr<PathHelper> *lastWork,
                    OperationResult &out)
{
    const std::vector<PathMove> moves = threadRunMoves(polylines, params);
    if (lastWork) {
        *lastWork = makePathHelper();
        (*lastWork)->moves = moves;
    }
    if (moves.empty())
        return;
    out.passParams.push_back(params);
    const std::vector<PathMove> merged = mergeRepeatedTravels(moves);
    if (merged.empty())
        return;
    out.passes[0].push_back(std::make_shared<const Toolpath>(previewSegments(merged)));
    out.processingTime = estimateMachiningTime(merged, params);
}

} // namespace cam
