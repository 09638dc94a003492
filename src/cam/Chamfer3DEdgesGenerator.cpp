/*
 * Turns border loops of a solid into chamfer toolpaths. The run groups the loops by nesting,
 * orders the groups, counts the levels for progress and then cuts group by group. Cutting a group
 * moves each loop away from its object, sends it level by level through one path helper and adds a
 * single toolpath to the shared result. Both the count and the cut take their levels from the same
 * function, so they must go on using the same box and step. Cancelling is by exception from the
 * callback after a level, which leaves the current group without a toolpath.
 */
#include "Chamfer3DEdgesGenerator.h"

#include "MoveSegments.h"
#include "ShapeGroups.h"

#include <geometry/FinitePoint.h>
#include <platform/Job.h>
#include <toolpath/Toolpath.h>
#include <toolpath/core/PolylineSideOffsets.h>
#include <toolpath/fitting/PointSetShapes.h>
#include <toolpath/path/MachiningTime.h>
#include <toolpath/path/PassRequest.h>
#include <toolpath/path/PathHelper.h>
#include <toolpath/path/ToolpathUtils.h>

#include <glm/geometric.hpp>
#include <glm/vec4.hpp>

#include <QString>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>

namespace cam {

using namespace toolpath;

namespace {

// More levels than this over one edge is a request error.
constexpr double kMostEdgeLevels = 100000.0;

using EdgeGroup = std::vector<std::size_t>;

// Whether the polyline runs on a circle: its segments sampled every 0.01 mm lie within 0.01 mm
// of their mean radius, more than 95 % of them.
bool isCircularEdge(const std::vector<glm::vec2> &points)
{
    // Each segment is stored as its own pair of end points, so three points give four entries, the
    // middle one twice.
    std::vector<glm::vec2> segments;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        segments.push_back(points[i]);
        segments.push_back(points[i + 1]);
    }
    return isCircleLike(segments);
}

// Looks at the points alone, in plan view: height plays no part, a point on the border counts as
// touching, and an empty list touches nothing.
bool edgeTouchesBoxXY(const std::vector<glm::vec2> &points, const Box3 &box)
{
    return std::any_of(points.begin(), points.end(), [&](const glm::vec2 &p) {
        return p.x >= box.min.x && p.x <= box.max.x && p.y >= box.min.y && p.y <= box.max.y;
    });
}

// Levels over the box's height in the work frame, top to bottom, the last at the bottom.
std::vector<double> edgeLevels(const Box3 &workBox, double stepDown)
{
    std::vector<double> levels;
    if (workBox.isEmpty() || !(stepDown > 0.0))
        return levels;
    const double top = workBox.max.z, bottom = workBox.min.z;
    const double height = top - bottom;
    // The count is rounded up and the step then shrunk to fit: a height of 10 with a step down of
    // 3 gives 4 levels 2.5 apart. The small subtraction keeps a quotient a hair over a whole
    // number, such as 3.0000000001, from adding a level.
    const double count = std::ceil(height / stepDown - 1e-9);
    // Written as a negation so that a NaN count is turned away too. A flat box counts zero levels
    // and ends here.
    if (!(count >= 1.0) || count > kMostEdgeLevels)
        return levels;
    const double step = height / count;
    // The last level is the bottom itself rather than a computed value, so rounding cannot leave
    // it slightly above or below.
    for (int i = 1; i <= static_cast<int>(count); ++i)
        levels.push_back(i == static_cast<int>(count) ? bottom : top - i * step);
    return levels;
}

// One run over one request. It keeps references to the input and the job, so both must outlive it,
// but its own copy of the parameters, because the depths are rewritten for each group. The
// counters are not reset, so an object serves a single run.
class EdgeRun
{
public:
    EdgeRun(const Chamfer3DEdgesInput &input, JobContext &job, const StepObserver *observer)
        : in(input), job(job), observer(observer), params(input.params)
    {
    }

    std::int32_t run();
    OperationResult made;

private:
    glm::vec2 startPoint(const EdgeGroup &group) const;
    void cutGroup(const EdgeGroup &group);
    void step();

    const Chamfer3DEdgesInput &in;
    JobContext &job;
    const StepObserver *observer;
    PathGenParams params;
    std::int32_t steps = 1;
    std::int32_t total = 0;
};

// A group is placed by the first position of its first loop, taken to the world and then to the
// work frame, the frame in which the reference points for the sorting are given. An empty group or
// loop throws.
glm::vec2 EdgeRun::startPoint(const EdgeGroup &group) const
{
    if (group.empty())
        throw std::out_of_range("mesh start point: the group has no first mesh");
    const LineShape &shape = in.edges[group.front()].loop;
    if (shape.positions.empty())
        throw std::out_of_range("mesh start point: the mesh has no positions");
    const glm::vec4 p(shape.positions.front(), 1.0f);
    const glm::vec3 work(in.workFrame * (shape.worldMatrix * p));
    return {work.x, work.y};
}

void EdgeRun::step()
{
    ++steps;
    if (observer && observer->stepped)
        observer->stepped(steps);
    // The step number starts at 1 and has just been raised, so one less is the number of levels
    // done: after the first of 4 levels the observer hears 2 and the progress is 0.25.
    job.progress(total > 0 ? std::min(1.0, double(steps - 1) / total) : 1.0,
                 QStringLiteral("1/1"));
    // Comes last, so the finished level is reported before a cancelled job throws out of the
    // cutting loop.
    job.throwIfCancelled();
}

void EdgeRun::cutGroup(const EdgeGroup &group)
{
    std::vector<ChamferEdge> edges;
    for (std::size_t i : group)
        edges.push_back(in.edges[i]);
    chamferEdgeGroup(edges, in.workFrame, params, made, [this] { step(); });
}

std::int32_t EdgeRun::run()
{
    // Tested before the numbers: another path kind ends as done with an empty result, even when a
    // value is not finite.
    if (params.pathKind != OnPathInside && params.pathKind != OnPathOutside)
        return kGenerationDone;
    if (!geometry::allFinite({params.toolRadius, params.chamferTipOffset, params.chamferClearance,
                              params.stepDown, params.offset, params.parallelAngle,
                              params.objectEndDepth, params.startDepth, params.endDepth,
                              params.startX, params.startY, params.startZ}))
        return kInvalidRequest;

    // Outlines stand in the order of the edges, because the groups come back as indices that are
    // used on in.edges directly.
    std::vector<NestingOutline> outlines;
    outlines.reserve(in.edges.size());
    for (const ChamferEdge &edge : in.edges)
        outlines.push_back(edge.loop.nestingOutline(glm::mat4(1.0f)));
    std::vector<EdgeGroup> groups = groupOutlinesByNesting(outlines);
    if (groups.empty())
        return kNoMachinableRegion;
    // Any other path order keeps the sequence the grouping returned.
    if (params.pathOrder == 0) {
        const auto nearest = [this](const glm::vec2 &reference) {
            return [this, reference](const EdgeGroup &a, const EdgeGroup &b) {
                return glm::length(startPoint(a) - reference) <
                       glm::length(startPoint(b) - reference);
            };
        };
        // The first sort settles only the first place, the group nearest to the start position.
        // The loop after it settles one more place per round and stops when a single group is
        // left: with 4 groups it runs twice.
        std::sort(groups.begin(), groups.end(), nearest(glm::vec2(params.startX, params.startY)));
        // Nearest next: each place goes to the group starting nearest to the one before.
        for (std::size_t i = 0; i + 2 < groups.size(); ++i) {
            const glm::vec2 from = startPoint(groups[i]);
            std::sort(groups.begin() + std::ptrdiff_t(i) + 1, groups.end(), nearest(from));
        }
    }

    // Counted before any cutting, since the observer is told the total at the start. The step down
    // is taken by its size, as in the cutting.
    for (const EdgeGroup &group : groups)
        for (std::size_t i : group)
            total += static_cast<std::int32_t>(
                edgeLevels(transformedBox(in.edges[i].objectBox, in.workFrame),
                           std::fabs(params.stepDown))
                    .size());
    if (observer && observer->started)
        observer->started("1/1", total);
    job.progress(0.0, QStringLiteral("1/1"));

    for (const EdgeGroup &group : groups) {
        for (std::size_t i : group) {
            const Box3 own = transformedBox(in.edges[i].loop.worldBox, in.workFrame);
            if (own.isEmpty())
                continue;
            const float zLow = own.min.z;
            const float height = own.max.z - own.min.z;
            // The end below the loop's lowest point, the start the tip offset over its top.
            params.endDepth = params.objectEndDepth - zLow;
            // The lowest point plus the height is the loop's top, so this is the tip offset minus
            // the top. A loop from -4 to -1 with a tip offset of 0.5 starts at 1.5, and an object
            // end depth of 5 makes it end at 9.
            params.startDepth = params.chamferTipOffset - zLow - height;
        }
        // These depths decide whether the group is cut and travel with the stored request; the
        // cutting heights come from the object's box instead.
        if (params.endDepth > params.startDepth)
            cutGroup(group);
    }
    return kGenerationDone;
}

} // namespace

// Works in two passes: first it builds one offset contour per edge with its object's box beside
// it, then it cuts them in turn, each down to its last level before the next begins. The result is
// not touched until the levels are done, so an exception from levelDone adds nothing for this
// group.
void chamferEdgeGroup(const std::vector<ChamferEdge> &edges, const glm::mat4 &workFrame,
                      const PathGenParams &params, OperationResult &made,
                      const std::function<void()> &levelDone)
{
    const double reach = double(params.toolRadius) + params.chamferTipOffset;
    std::vector<FlaggedContour> contours;
    // Beside each contour, its object's box in the work frame.
    std::vector<Box3> workBoxes;
    for (const ChamferEdge &chamferEdge : edges) {
        // In the work frame, like the object's box it is tested against.
        Box3 bounds;
        const FlaggedContour edge = chamferEdge.loop.contour(workFrame, bounds);
        std::vector<glm::vec2> points;
        for (const glm::dvec2 &p : edge.points)
            points.emplace_back(p);
        const Box3 workBox = transformedBox(chamferEdge.objectBox, workFrame);

        std::vector<glm::vec2> chosen;
        if (isCircularEdge(points)) {
            // The ring is closed by repeating its first point if it does not already end there.
            if (points.back() != points.front())
                points.push_back(points.front());
            chosen = offsetCircularPolyline(points, static_cast<float>(reach));
        } else {
            // A trial offset of 0.1 to each side finds the side away from the object. For an edge
            // along y = 0 of a box from 0 to 10 in x and y, the trial at y = -0.1 misses the box
            // and the one at 0.1 lands in it, so the real offset goes to negative y. An edge with
            // both trials in the box is left out.
            const bool leftOutside = !edgeTouchesBoxXY(offsetOpenPolyline(points, 0.1f), workBox);
            const bool rightOutside =
                !edgeTouchesBoxXY(offsetOpenPolyline(points, -0.1f), workBox);
            if (leftOutside)
                chosen = trimPathEnds(offsetOpenPolyline(points, static_cast<float>(reach)),
                                      params.chamferClearance);
            else if (rightOutside)
                chosen = trimPathEnds(offsetOpenPolyline(points, static_cast<float>(-reach)),
                                      params.chamferClearance);
            else
                continue;
        }
        FlaggedContour contour;
        for (const glm::vec2 &p : chosen)
            contour.points.emplace_back(p);
        contour.edgeFlags.assign(contour.points.size(), 0);
        contours.push_back(std::move(contour));
        // Added together with the contour, and skipped together with it for an edge left out, so
        // both lists share their indices.
        workBoxes.push_back(workBox);
    }
    if (contours.empty())
        return;
    // The sign of the step down is ignored; zero ends here because no level could be worked out
    // from it.
    const double stepDown = std::fabs(double(params.stepDown));
    if (stepDown == 0.0)
        return;

    // One helper serves the whole group, because its moves are read once, after the last level.
    const std::shared_ptr<PathHelper> work = makePathHelper();
    PassRequest request;
    request.mode = kContourPass;
    request.fillAngle = params.parallelAngle;
    request.fillStep = 0.0;
    // The contours have already been moved by the reach, so the pass adds no contour offset of its
    // own.
    request.contourOffset = 0.0;
    request.firstRunOffset = -double(params.offset);
    request.secondRadius = 0.0f;
    request.keepDirection = params.workDirection != 0;
    request.orderCode = 4;
    request.toolRadius = params.toolRadius;
    request.retractPlaneZ = params.startZ;
    // Each edge over the height of its own object: mixing objects of different heights must
    // not cut one over the other's.
    std::size_t box = 0;
    for (const FlaggedContour &contour : contours) {
        // The index moves on before the test for an empty contour; otherwise the contours after it
        // would be cut over the wrong object's height.
        const std::vector<double> levels = edgeLevels(workBoxes[box++], stepDown);
        if (contour.points.empty())
            continue;
        // Levels are evenly spaced, so the first two give the step; a single level has none and
        // gives 0.
        request.layerStep = levels.size() > 1 ? float(levels[0] - levels[1]) : 0.0f;
        for (double z : levels) {
            request.passZ = z;
            work->generateProfilePasses({contour}, request);
            if (levelDone)
                levelDone();
        }
    }
    made.passParams.push_back(params);
    const std::vector<PathMove> merged = mergeRepeatedTravels(work->moves);
    if (merged.empty())
        return;
    made.passes[0].push_back(std::make_shared<const Toolpath>(previewSegments(merged)));
    // Added to rather than set, since the groups of a run share one result.
    made.processingTime += estimateMachiningTime(merged, params);
}

OperationResult generateChamfer3DEdges(const Chamfer3DEdgesInput &input, JobContext &job,
                                       const StepObserver *observer)
{
    EdgeRun run(input, job, observer);
    const std::int32_t code = run.run();
    // The result is moved out before the code is set, so the code lands on the object returned. An
    // exception from the run passes through here, and the toolpaths made so far go with it.
    OperationResult made = std::move(run.made);
    made.code = code;
    return made;
}

} // namespace cam
