/*
 * Makes thread passes from drawn circles: the request is checked, each circle is reduced to a
 * centre and radius in the work frame, the usable ones are put in visiting order, and their passes
 * gather in one list that is stored once at the end. A circle left out does not stop the run; a
 * hole narrower than the tool leaves its code in the result beside the passes of the others.
 */
#include "Thread2DGenerator.h"

#include "internal/ThreadSites.h"

#include <platform/Job.h>

#include <glm/vec4.hpp>

#include <QString>

#include <memory>

namespace cam {

using namespace toolpath;

namespace {

// The XY of the drawing's own positions in the work frame.
std::vector<glm::dvec2> workPoints(const LineShape &shape, const glm::mat4 &frame)
{
    const glm::mat4 toWork = frame * shape.worldMatrix;
    std::vector<glm::dvec2> points;
    points.reserve(shape.positions.size());
    for (const glm::vec3 &v : shape.positions) {
        const glm::vec4 p = toWork * glm::vec4(v, 1.0f);
        points.emplace_back(p.x, p.y);
    }
    return points;
}

} // namespace

OperationResult generateThread2D(const Thread2DInput &input, JobContext &job,
                                 const StepObserver *observer,
                                 std::shared_ptr<PathHelper> *lastWork)
{
    job.throwIfCancelled();
    OperationResult out;
    const Thread2DPathRequest &request = input.request;
    const PathGenParams &params = request.params;
    bool go = false;
    out.code = checkThreadStart(request, !input.circles.empty(), true, go);
    if (!go)
        return out;
    const double r = params.toolRadius;
    const ThreadHelix helix = threadHelixOf(request);
    // The point total is estimated before any pass is built, so an oversized request is refused
    // without the memory for it.
    if (threadPointEstimate(helix, input.circles.size()) > kMaxThreadPoints) {
        out.code = kThreadInvalidRequest;
        return out;
    }

    std::int32_t result = kThreadDone;
    std::vector<ThreadSite> sites;
    for (std::size_t i = 0; i < input.circles.size(); ++i) {
        ThreadSite site;
        site.index = i;
        if (!threadCircleOf(workPoints(input.circles[i], input.workFrame), site.centre,
                            site.radius))
            continue;
        // The rounded radius is both compared with the tool and handed to the passes, so the two
        // agree at the border.
        site.radius = threadRound100(site.radius);
        if (request.bInside && r > site.radius) {
            result = kThreadHoleUnderTool;
            continue;
        }
        sites.push_back(site);
    }
    // Set before the empty check, so a run in which no hole admits the tool still reports it.
    out.code = result;
    const std::vector<ThreadSite> order = threadVisitOrder(threadStartOf(params), sites);
    if (order.empty())
        return out;

    const QString stage = QStringLiteral("1/1");
    if (observer && observer->started)
        observer->started("1/1", std::int32_t(order.size()));
    job.progress(0.0, stage);
    std::vector<std::vector<glm::dvec3>> polylines;
    std::int32_t step = 1;
    for (std::size_t i = 0; i < order.size(); ++i) {
        appendSitePasses(polylines, order[i].centre, order[i].radius, request.bInside, request,
                         helix);
        // Counting starts at 1 and goes up before the call: three sites report 2, 3 and 4.
        ++step;
        if (observer && observer->stepped)
            observer->stepped(step);
        job.progress(double(i + 1) / double(order.size()), stage);
        job.throwIfCancelled();
    }

    // Circles that draw no contour are no holes to show the passes of.
    bool anyContour = false;
    // contour() is asked until one circle draws something; the short circuit spares the rest.
    for (const ThreadSite &site : order) {
        Box3 bounds;
        anyContour = anyContour ||
                     !input.circles[site.index].contour(input.workFrame, bounds).points.empty();
    }
    if (!anyContour)
        return out;
    storeThreadRun(polylines, params, lastWork, out);
    return out;
}

} // namespace cam
