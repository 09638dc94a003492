#include "ToolpathBuilder.h"

#include "ThreadPathRequest.h"

#include <geometry/FitData.h>
#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/scene/Sigs.h>
#include <toolpath/fitting/CircleFit.h>
#include <toolpath/path/PathHelper.h>
#include <toolpath/path/RingOrder.h>
#include <toolpath/path/ThreadPasses.h>

#include <glm/common.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include <QLoggingCategory>
#include <QScopeGuard>

#include <cmath>
#include <cstdint>
#include <deque>
#include <limits>
#include <map>
#include <utility>
#include <vector>

namespace toolpath {

namespace {

Q_LOGGING_CATEGORY(lcThreads, "fenrik.preview.threads")

// Past this many helix points a request is refused: one degree a point, so about 28000 turns.
constexpr double kMaxThreadPoints = 1e7;
// Radial layers a layered thread may ask for.
constexpr std::int32_t kMaxThreadLayers = 1000;

// A hole or boss of a thread run: where it is in the work frame and its radius there.
struct ThreadSite
{
    Mesh *mesh = nullptr;
    glm::dvec2 centre{0.0};
    double radius = 0.0; // rounded to 0.01 mm
};

double roundToHundredths(double v)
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

// The XY of the mesh's own positions in the work frame.
std::vector<glm::dvec2> workPointsOf(const Mesh &mesh, const glm::mat4 &frame)
{
    std::vector<glm::dvec2> points;
    if (!mesh.geometry)
        return points;
    const glm::mat4 toWork = frame * mesh.worldMatrix;
    points.reserve(mesh.geometry->position.values.size());
    for (const glm::vec3 &v : mesh.geometry->position.values) {
        const glm::vec4 p = toWork * glm::vec4(v, 1.0f);
        points.emplace_back(p.x, p.y);
    }
    return points;
}

// Sites in the order the tool visits them: each next the nearest to the one before, the
// first the nearest to start; ties go to the earlier site.
std::vector<ThreadSite> nearestFirst(const glm::dvec2 &start, const std::vector<ThreadSite> &sites)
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

bool allFinite(std::initializer_list<double> values)
{
    for (double v : values)
        if (!std::isfinite(v))
            return false;
    return true;
}

// Values every thread run needs as numbers before anything is measured.
bool threadRequestIsSound(const ThreadPathRequestBase &request)
{
    const PathGenParams &p = request.params;
    if (!allFinite({p.toolRadius, p.startDepth, p.endDepth, p.startZ, p.safeZ,
                    request.dThreadDiameter, request.dPitch, request.dDrillDiameter,
                    request.dOffsetXY}))
        return false;
    if (p.enableStartPosition && !allFinite({p.startX, p.startY}))
        return false;
    const std::int32_t layers = request.bLayered ? request.nLayerCount : 1;
    return request.dPitch > 0.0 && layers >= 0 && layers <= kMaxThreadLayers;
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
    return params.enableStartPosition ? glm::dvec2(params.startX, params.startY)
                                      : glm::dvec2(0.0);
}

} // namespace

std::int32_t ToolpathBuilder::generateThread2D(Thread2DPathRequest &request)
{
    return runThreadEntry(request);
}

std::int32_t ToolpathBuilder::runThreadEntry(Thread2DPathRequest &request)
{
    const auto endRun = qScopeGuard([] {
        // A throwing hub slot must not end the program from the guard's destructor.
        try {
            Sigs::instance()->progressVisible(false);
        } catch (const std::exception &e) {
            qCWarning(lcThreads) << "ending a thread run failed:" << e.what();
        }
    });
    removePreviousPreviews();
    lstPassParams.clear();
    pathHelper.reset();
    dProcessingTime = 0.0;
    stopRequested = false;
    nLayerIndex = 0;
    if (!scene)
        return kThreadDone;
    try {
        return threadHoles2D(request);
    } catch (const std::exception &e) {
        qCWarning(lcThreads) << "thread generation failed:" << e.what();
        return kThreadGenerationFailed;
    } catch (...) {
        // The only other exception a run throws is the stop of stepProgress.
        if (!stopRequested)
            throw;
        qCInfo(lcThreads) << "thread generation stopped by the user";
        return kThreadGenerationStopped;
    }
}

std::int32_t ToolpathBuilder::threadHoles2D(const Thread2DPathRequest &request)
{
    const PathGenParams &params = request.params;
    if (!threadRequestIsSound(request))
        return kThreadInvalidRequest;
    const double r = params.toolRadius;
    if (lstInputMeshes.empty() || r <= 0.0)
        return kThreadDone;
    if (params.startDepth >= params.endDepth)
        return kThreadDepthReversed;
    if (request.dDrillDiameter > request.dThreadDiameter)
        return kThreadDrillOverThread;
    if (r > request.dDrillDiameter * 0.5)
        return kThreadToolOverDrill;
    const ThreadHelix helix = threadHelixOf(request);
    if (threadPointEstimate(helix, lstInputMeshes.size()) > kMaxThreadPoints)
        return kThreadInvalidRequest;

    std::int32_t result = kThreadDone;
    const glm::mat4 frame = workFrame();
    std::vector<ThreadSite> sites;
    for (Mesh *mesh : lstInputMeshes) {
        ThreadSite site;
        site.mesh = mesh;
        if (!mesh || !threadCircleOf(workPointsOf(*mesh, frame), site.centre, site.radius))
            continue;
        site.radius = roundToHundredths(site.radius);
        if (request.bInside && r > site.radius) {
            result = kThreadHoleUnderTool;
            continue;
        }
        sites.push_back(site);
    }
    const std::vector<ThreadSite> order = nearestFirst(threadStartOf(params), sites);
    if (order.empty())
        return result;

    startProgress("1/1", std::int32_t(order.size()));
    std::vector<std::vector<glm::dvec3>> polylines;
    for (const ThreadSite &site : order) {
        const bool first = polylines.empty();
        if (request.bInside) {
            const double finalRadius = request.dThreadDiameter * 0.5 - r - request.dOffsetXY;
            if (finalRadius >= 0.0) {
                if (first)
                    polylines.push_back({glm::dvec3(site.centre, helix.topZ)});
                polylines.push_back(internalThreadPoints(site.centre, finalRadius, helix, !first));
            }
        } else {
            const double startRadius = r + site.radius;
            const double finalRadius =
                (request.dThreadDiameter - request.dPitch * 1.0825) * 0.5 + r + request.dOffsetXY;
            if (startRadius >= finalRadius) {
                if (first)
                    polylines.push_back(
                        {glm::dvec3(site.centre.x + startRadius, site.centre.y, helix.topZ)});
                polylines.push_back(
                    externalThreadPoints(site.centre, startRadius, finalRadius, helix, !first));
            }
        }
        stepProgress();
    }

    lstContours.clear();
    for (const ThreadSite &site : order) {
        FlaggedContour contour = contourFromMesh(site.mesh, true);
        if (!contour.points.empty())
            lstContours.push_back(std::move(contour));
    }
    if (lstContours.empty())
        return result;
    storeThreadPasses(polylines, params);
    return result;
}

void ToolpathBuilder::storeThreadPasses(const std::vector<std::vector<glm::dvec3>> &polylines,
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
    pathHelper = makePathHelper();
    pathHelper->moves = threadMoves(lines, params.startZ);
    dropRepeatedRapids(pathHelper->moves);
    if (pathHelper->moves.empty()) {
        qCInfo(lcThreads) << "no valid vertices generated!";
        return;
    }
    storePassPreview(params);
}

} // namespace toolpath
