/*
 * Cuts sites that were measured beforehand: each site's depths go into a private copy of the
 * request, its helix is taken from that, and its passes join a shared list stored once at the end.
 * An unmeasured site is passed over without a step or progress.
 */
#include "Thread3DGenerator.h"

#include "internal/ThreadSites.h"

#include <platform/Job.h>

#include <QString>

#include <memory>

namespace cam {

using namespace toolpath;

OperationResult generateThread3D(const Thread3DInput &input, JobContext &job,
                                 const StepObserver *observer,
                                 std::shared_ptr<PathHelper> *lastWork)
{
    job.throwIfCancelled();
    OperationResult out;
    out.code = input.foundCode;
    if (input.sites.empty())
        return out;
    // The depths are each site's own; the helix reads them from the request.
    Thread3DPathRequest request = input.request;
    // A reference into the copy, so the depths set in the loop reach both threadHelixOf and
    // storeThreadRun.
    PathGenParams &params = request.params;

    const QString stage = QStringLiteral("1/1");
    if (observer && observer->started)
        observer->started("1/1", std::int32_t(input.sites.size()));
    job.progress(0.0, stage);
    std::int32_t step = 1;
    std::vector<std::vector<glm::dvec3>> polylines;
    bool anyOutline = false;
    std::int32_t result = input.foundCode;
    const double count = double(input.sites.size());
    for (std::size_t i = 0; i < input.sites.size(); ++i) {
        const Thread3DSite &site = input.sites[i];
        if (!site.measured)
            continue;
        anyOutline = true;
        // A wall 3 high with an allowance of -3 has its end at its start and is refused here,
        // while the loop goes on.
        if (site.startDepth >= site.endDepth - 1e-6) {
            result = kThreadDepthReversed;
        } else {
            params.startDepth = float(site.startDepth);
            params.endDepth = float(site.endDepth);
            const ThreadHelix helix = threadHelixOf(request);
            if (site.classified &&
                !appendSitePasses(polylines, site.centre, threadRound100(site.diameter * 0.5),
                                  site.internal, request, helix)) {
                // Returning here drops the passes already gathered, as they are stored after the
                // loop.
                out.code = kThreadOffsetInvalid;
                return out;
            }
        }
        ++step;
        if (observer && observer->stepped)
            observer->stepped(step);
        job.progress(double(i + 1) / count, stage);
        job.throwIfCancelled();
    }
    out.code = result;
    if (!anyOutline)
        return out;
    storeThreadRun(polylines, params, lastWork, out);
    return out;
}

} // namespace cam
