/*
 * Joins the path segments of one slice layer into a single list of tool poses, by one of two
 * strategies that connectLayerSegments selects. The first tabulates link lengths between the
 * segments in both directions, lets a tour solver pick order and direction, then rebuilds the
 * links and closes the circuit. The second sorts the segments by contour and appends them one
 * after another, choosing just the direction. Both check links against the segments
 * allSliceSegments returns. They fail differently: the first throws, while the second logs and
 * returns an empty path.
 */
#include "internal/LayerTours.h"

#include "../radial/internal/ComponentConnection.h"
#include "internal/LayerLinks.h"
#include "../radial/internal/PlannerTransfers.h"
#include "../radial/internal/RadialPoses.h"
#include "internal/SegmentPoses.h"
#include "../radial/internal/SliceLayers.h"
#include "../internal/Log.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <stdexcept>
#include <string>

namespace fouraxis::radial {

namespace {

// Lets the tour solver query link lengths without knowing the graph type. It holds a reference, so
// the graph must outlive the solver call.
struct GraphLengths
{
    const Figure9Graph &graph;
    std::optional<float> operator()(std::size_t i, int o, std::size_t j, int p) const
    {
        return graph.length(i, o, j, p);
    }
};

// Squared, which is enough for comparing distances; a threshold has to be squared too.
float tourDistanceSquared(const Vec3f &a, const Vec3f &b)
{
    const float x = b[0] - a[0], y = b[1] - a[1], z = b[2] - a[2];
    return x * x + y * y + z * z;
}


} // namespace

// Every direction of every segment is tried against both directions of every other one, up to
// 4n(n-1) link searches. Only the lengths are kept, so assembleFigure9Circuit has to search the
// chosen links again.
Figure9Graph buildFigure9Graph(const SliceLayer &slice, const std::vector<PathSegment> &segments,
                               const PlannerParams &params, const SegmentRefs &obstacles)
{
    Figure9Graph graph;
    graph.n = segments.size();
    graph.variants.reserve(graph.n);
    // Slot 0 holds the poses built with the flag false, slot 1 those with true. The indices o and
    // p and the tour's second member all rely on this order.
    for (const PathSegment &segment : segments)
        graph.variants.push_back({buildSegmentPoses(slice, segment, false, params, true),
                                  buildSegmentPoses(slice, segment, true, params, true)});
    // One entry per from-segment, from-direction, to-segment and to-direction, in that nesting.
    // With n = 3, leaving segment 1 in direction 1 for segment 2 in direction 0 lands at ((2 + 1)
    // * 3 + 2) * 2 + 0 = 22 of 36. Pairs skipped below keep the value resize gives them.
    graph.lengths.resize(4 * graph.n * graph.n);
    for (std::size_t i = 0; i < graph.n; ++i)
        for (int o = 0; o < 2; ++o) {
            const std::vector<ToolPose> &from = graph.variants[i][std::size_t(o)];
            if (from.empty())
                continue;
            for (std::size_t j = 0; j < graph.n; ++j) {
                // A link from a segment to itself matters just when it is the only one: it then
                // closes the circuit.
                if (j == i && graph.n != 1)
                    continue;
                for (int p = 0; p < 2; ++p) {
                    const std::vector<ToolPose> &to = graph.variants[j][std::size_t(p)];
                    if (to.empty())
                        continue;
                    // Links are directed, from the last pose of one variant to the first pose of
                    // the other, so i to j and j to i are separate entries.
                    const ConnectionPath link =
                        linkPoses(from.back(), to.front(), obstacles, params);
                    if (link.found)
                        graph.lengths[((2 * i + std::size_t(o)) * graph.n + j) * 2 +
                                      std::size_t(p)] = link.length;
                }
            }
        }
    return graph;
}

// Each tour entry gives a segment index and whether to run it reversed. The obstacles and params
// should be those the graph was built with, since a link that can no longer be found ends in an
// exception.
std::vector<ToolPose> assembleFigure9Circuit(const Figure9Graph &graph,
                                             const detail::EndpointTour &tour,
                                             const SegmentRefs &obstacles,
                                             const PlannerParams &params)
{
    if (tour.empty())
        return {};
    std::vector<ToolPose> path =
        graph.variants[std::size_t(tour[0].first)][tour[0].second ? 1 : 0];
    if (path.empty())
        return {};
    for (std::size_t m = 1; m < tour.size(); ++m) {
        std::vector<ToolPose> next =
            graph.variants[std::size_t(tour[m].first)][tour[m].second ? 1 : 0];
        if (next.empty())
            throw std::runtime_error("Figure 9 transfer edge became invalid during reconstruction");
        // Has to come before the link search, so that the link leads to the same angles that are
        // then appended with next.
        continueComponentAngles(path.back(), next);
        const ConnectionPath link = linkPoses(path.back(), next.front(), obstacles, params);
        if (!link.found)
            throw std::runtime_error("Figure 9 transfer edge became invalid during reconstruction");
        path.insert(path.end(), link.poses.begin(), link.poses.end());
        path.insert(path.end(), next.begin(), next.end());
    }
    // The closing target is the first pose with its unwrapped angle taken near the path's last
    // one, so whole turns gathered along the way need not be unwound.
    ToolPose start = path.front();
    start.angle_unwrapped = unwrapAngleNear(start.angle, path.back().angle_unwrapped);
    // Already closed, so no duplicate end pose is added. The limit 1e-10 is on the squared
    // distance, that is 1e-5 between the tips, and the angle must agree as well.
    if (tourDistanceSquared(path.back().cl, start.cl) <= 1e-10f &&
        angularDistance(start.angle, path.back().angle) <= 1e-5f)
        return path;
    const ConnectionPath closing = linkPoses(path.back(), start, obstacles, params);
    if (!closing.found)
        throw std::runtime_error("Unable to close the Figure 9 layer circuit");
    path.insert(path.end(), closing.poses.begin(), closing.poses.end());
    // The circuit ends on a copy of its first pose, marked as a transfer because nothing is cut on
    // arrival.
    start.motion = MotionKind::Transfer;
    path.push_back(start);
    return path;
}

std::vector<ToolPose> planFigure9Layer(const SliceLayer &slice,
                                       const std::vector<PathSegment> &segments,
                                       const PlannerParams &params)
{
    if (segments.empty())
        return {};
    // The same obstacle set serves the length table and the reconstruction, so the links found for
    // the table can be found again.
    const SegmentRefs obstacles = allSliceSegments(slice);
    const Figure9Graph graph = buildFigure9Graph(slice, segments, params, obstacles);
    // The exact search is factorial: small slices only, within a budget, greedy beyond.
    const std::optional<detail::EndpointTour> tour =
        detail::solveEndpointTour(graph.n, GraphLengths{graph});
    if (!tour)
        throw std::runtime_error("Unable to solve the Figure 9 endpoint TSP in layer " +
                                 std::to_string(slice.index));
    return assembleFigure9Circuit(graph, *tour, obstacles, params);
}

// Appends one component with whatever motion has to lead to it. The component is taken by value
// because its angles and first pose are rewritten. On failure path is left as it was and failed is
// set; failed is never cleared here, so the caller must start with false.
void appendLayerComponent(std::vector<ToolPose> &path, std::vector<ToolPose> component,
                          const SegmentRefs &obstacles, const PlannerParams &params,
                          const SliceLayer &slice, bool &failed)
{
    if (component.empty())
        return;
    // Nothing to link from yet: the first component is entered by a transfer.
    if (path.empty()) {
        component.front().motion = MotionKind::Transfer;
        component.front().closing_link = 0;
        path.insert(path.end(), component.begin(), component.end());
        return;
    }
    const ToolPose last = path.back();
    continueComponentAngles(last, component);
    ToolPose d = component.front();
    const ConnectionPath feed = linkPoses(last, d, obstacles, params);
    // The gap is cut through only if the link is of the transfer kind and the straight move
    // between the two ends is clear too. Its poses then become cuts marked as a closing link.
    // Otherwise the link is dropped and a safe transfer is planned instead.
    if (feed.found && feed.kind == MotionKind::Transfer &&
        isSegmentClear(last, d, obstacles, params, params.atomic_spacing_mm)) {
        for (ToolPose p : feed.poses) {
            p.motion = MotionKind::Cut;
            p.closing_link = 1;
            path.push_back(p);
        }
        d.motion = MotionKind::Cut;
        d.closing_link = 1;
    } else {
        const ConnectionPath transfer =
            buildSafeTransfer(last, d, obstaclesNearPose(slice, last, params),
                              obstaclesNearPose(slice, d, params), obstacles, params, nullptr,
                              -1.0f);
        if (!transfer.found) {
            failed = true;
            return;
        }
        path.insert(path.end(), transfer.poses.begin(), transfer.poses.end());
        d.motion = MotionKind::Transfer;
        d.closing_link = 0;
    }
    // d was copied after the angles were continued, so writing it back changes just its motion and
    // closing_link.
    component.front() = d;
    path.insert(path.end(), component.begin(), component.end());
}

std::vector<std::array<std::vector<ToolPose>, 2>>
buildSegmentPoseVariants(const SliceLayer &slice, const std::vector<PathSegment> &segments,
                         const PlannerParams &params)
{
    std::vector<std::array<std::vector<ToolPose>, 2>> variants;
    variants.reserve(segments.size());
    for (const PathSegment &segment : segments)
        variants.push_back({buildSegmentPoses(slice, segment, false, params, false),
                            buildSegmentPoses(slice, segment, true, params, false)});
    return variants;
}

// The sort fixes the order and each step picks a direction from where the path stands, with no
// backtracking. The result is all or nothing: one component that can't be reached empties the
// whole layer.
std::vector<ToolPose> planPath4dLayer(const SliceLayer &slice,
                                      const std::vector<PathSegment> &segments,
                                      const PlannerParams &params)
{
    if (segments.empty())
        return {};
    std::vector<std::size_t> order(segments.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    // A path segment without entries gets the largest key and so sorts last within its contour.
    auto firstOf = [&](std::size_t k) {
        return segments[k].segments.empty() ? std::numeric_limits<std::int32_t>::max()
                                            : segments[k].segments.front();
    };
    // Contour first, then first entry. Segments with (contour, first) of (1, 4), (0, 9) and (0, 2)
    // are visited as 2, 1, 0; equal keys keep their input order.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        if (segments[a].contour != segments[b].contour)
            return segments[a].contour < segments[b].contour;
        return firstOf(a) < firstOf(b);
    });
    const SegmentRefs obstacles = allSliceSegments(slice);
    const auto variants = buildSegmentPoseVariants(slice, segments, params);
    std::vector<ToolPose> path;
    bool failed = false;
    for (std::size_t k : order) {
        const auto &[forward, reversed] = variants[k];
        // Reversed wins only when its start is strictly nearer to the path's end: 2 mm against 3
        // mm compares 4 < 9. The first component and ties run forward.
        bool useReversed = false;
        if (!path.empty() && !forward.empty() && !reversed.empty())
            useReversed = tourDistanceSquared(path.back().cl, reversed.front().cl) <
                          tourDistanceSquared(path.back().cl, forward.front().cl);
        appendLayerComponent(path, useReversed ? reversed : forward, obstacles, params, slice,
                             failed);
        if (failed)
            break;
    }
    // The part built so far is discarded. A caller sees the same empty path as for a layer without
    // segments; just the log tells them apart.
    if (failed) {
        qCInfo(lcFourAxisRadial).nospace() << "Skipping finishing layer " << slice.index
                                           << ": sequential components cannot be connected "
                                              "safely.";
        return {};
    }
    return path;
}

std::vector<ToolPose> connectLayerSegments(const SliceLayer &slice,
                                           const std::vector<PathSegment> &segments,
                                           const PlannerParams &params)
{
    switch (params.connection_strategy) {
    case ConnectionStrategy::Figure9EndpointTsp:
        return planFigure9Layer(slice, segments, params);
    case ConnectionStrategy::Path4dClosedContours:
        return planPath4dLayer(slice, segments, params);
    }
    // Reached only by a value outside the enumerators handled above, as both cases return.
    throw std::runtime_error("Unknown layer connection strategy");
}

} // namespace fouraxis::radial
