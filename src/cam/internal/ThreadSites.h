#pragma once

// What the 2D and 3D thread runs share: the circle of a drawn hole, the order the tool visits
// the holes in, the checks before any hole is looked at, each site's helical passes and the
// run's moves. Plain functions; any thread.

#include "../OperationResult.h"
#include "../ThreadPathRequest.h"

#include <toolpath/path/PathMove.h>
#include <toolpath/path/ThreadPasses.h>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace toolpath {
struct PathHelper;
}

namespace cam {

// Past this many helix points a request is refused: one degree a point, so about 28000 turns.
constexpr double kMaxThreadPoints = 1e7;

// A hole or boss of a thread run: the index of what it came from (a drawing, a feature), where
// it is in the work frame and its radius there.
struct ThreadSite
{
    std::size_t index = 0;
    glm::dvec2 centre{0.0};
    double radius = 0.0; // rounded to 0.01 mm
};

// v rounded to 0.01.
double threadRound100(double v);
// The circle of a drawn circle's points: a fitted one, as the vertex mean drifts towards
// dense tessellation and the repeated closing point; the box centre and half its larger side
// when no circle fits. False for no points.
bool threadCircleOf(const std::vector<glm::dvec2> &points, glm::dvec2 &centre, double &radius);
// Sites in the order the tool visits them: each next the nearest to the one before, the first
// the nearest to start; ties go to the earlier site.
std::vector<ThreadSite> threadVisitOrder(const glm::dvec2 &start,
                                         const std::vector<ThreadSite> &sites);
toolpath::ThreadHelix threadHelixOf(const toolpath::ThreadPathRequestBase &request);
// The request's start position, or the origin without one.
glm::dvec2 threadStartOf(const toolpath::PathGenParams &params);
// The checks before any hole is looked at, in the order the work area reports them; go stays
// set when the run carries on.
std::int32_t checkThreadStart(const toolpath::ThreadPathRequestBase &request, bool haveSites,
                              bool checkDepths, bool &go);
// Appends the passes of one hole (inside) or boss whose circle has radius siteRadius; the
// first site to yield passes also opens the run with its top point. False, and nothing added,
// when the thread radius leaves nothing to cut there.
bool appendSitePasses(std::vector<std::vector<glm::dvec3>> &polylines, const glm::dvec2 &centre,
                      double siteRadius, bool inside,
                      const toolpath::ThreadPathRequestBase &request,
                      const toolpath::ThreadHelix &helix);
// The run's polylines as moves, the tool leaving the last hole straight up to the retract
// height, repeated rapids dropped.
std::vector<toolpath::ToolpathPoint>
threadRunMoves(const std::vector<std::vector<glm::dvec3>> &polylines,
               const toolpath::PathGenParams &params);
// The run's polylines made into out's pass, preview and machining time; lastWork, when
// given, gets the moves before repeated travels are merged. Nothing is added for no moves.
void storeThreadRun(const std::vector<std::vector<glm::dvec3>> &polylines,
                    const toolpath::PathGenParams &params,
                    std::shared_ptr<toolpath::PathHelper> *lastWork, OperationResult &out);

} // namespace cam
