/*
 * Turns drawn outlines into one knife toolpath and an estimate of its running time. The contours
 * are given a direction by their nesting, united into regions and sorted; each ring then becomes
 * knife commands, and these become vertices in one long list. Repeated travel stops are merged out
 * of that list before it is used for both the time and the toolpath. Data passes between the steps
 * only through arguments and return values.
 */
#include "TangentialCutGenerator.h"

#include <geometry/ClipperHelper.h>
#include <platform/Job.h>
#include <toolpath/path/FilledRegions.h>

#include <glm/common.hpp>

#include <QString>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>

namespace toolpath {

namespace {

double knifeDistance(const KnifeVertex &a, const KnifeVertex &b)
{
    return std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) +
                     (b.z - a.z) * (b.z - a.z));
}

// Exact comparison without a tolerance, and the blade angle is left out: two stops that differ
// only in angle count as the same place.
bool sameKnifePosition(const KnifeVertex &a, const KnifeVertex &b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// The corner of the bounding box, which need not be a point of the ring: (3,1) and (0,5) give
// (0,1). An empty ring gives infinity in both coordinates.
glm::dvec2 ringLowerLeft(const Polyline &ring)
{
    glm::dvec2 corner(std::numeric_limits<double>::infinity());
    for (const glm::dvec2 &p : ring)
        corner = glm::min(corner, p);
    return corner;
}

std::vector<std::vector<FlaggedContour>> knifeContoursOfRegions(const RingGroupMap &regions)
{
    std::vector<std::vector<FlaggedContour>> groups;
    for (const auto &entry : regions) {
        std::vector<FlaggedContour> group;
        // Copied on purpose, because the ring is edited below while the regions are const.
        for (Polyline ring : entry.second) {
            ring.erase(std::unique(ring.begin(), ring.end()), ring.end());
            if (ring.empty())
                continue;
            ring.push_back(ring.front());
            group.emplace_back(ring);
        }
        groups.push_back(std::move(group));
    }
    return groups;
}

// Drawings give nested outlines in any direction, and a NonZero union fills a hole that runs
// the way of its outline: every contour is turned counter-clockwise inside an even number of
// the others and clockwise inside an odd one (wholly inside, by its points), so that drawn
// holes stay holes and are cut.
Polylines contourPointLists(const std::vector<FlaggedContour> &contours)
{
    Polylines paths;
    paths.reserve(contours.size());
    std::vector<std::pair<glm::dvec2, glm::dvec2>> boxes;
    for (const FlaggedContour &c : contours) {
        paths.push_back(c.points);
        // hi can be built from lo because lo is initialised first. The box starts inside out, so
        // the first point sets both corners.
        glm::dvec2 lo(std::numeric_limits<double>::infinity()), hi(-lo);
        for (const glm::dvec2 &p : c.points) {
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
        boxes.emplace_back(lo, hi);
    }
    for (std::size_t i = 0; i < paths.size(); ++i) {
        // Fewer than three points enclose nothing, so the path keeps its direction, but it stays
        // in the list so that paths, boxes and contours share one index.
        if (paths[i].size() < 3)
            continue;
        // Counts the contours around this one. For three nested squares the depths are 0, 1 and 2:
        // outline, hole, and an island in the hole.
        std::size_t depth = 0;
        for (std::size_t j = 0; j < paths.size(); ++j) {
            if (j == i || paths[j].size() < 3)
                continue;
            // Wholly inside: crossing outlines are not nested, they unite.
            const auto &[lo, hi] = boxes[j];
            const auto &[innerLo, innerHi] = boxes[i];
            // A box that sticks out cannot belong to a contour wholly inside, which spares the
            // test of every point.
            if (innerLo.x < lo.x || innerLo.y < lo.y || innerHi.x > hi.x || innerHi.y > hi.y)
                continue;
            const std::vector<glm::dvec2> &outer = contours[j].points;
            if (std::all_of(contours[i].points.begin(), contours[i].points.end(),
                            [&outer](const glm::dvec2 &p) { return pointInPolygon(p, outer); }))
                ++depth;
        }
        // The sign of the area gives the present direction. A positive area at depth 1 does not
        // match, so that path is reversed and becomes a hole.
        const bool counterClockwise = polygonArea(paths[i]) > 0.0;
        if (counterClockwise != (depth % 2 == 0))
            std::reverse(paths[i].begin(), paths[i].end());
    }
    return paths;
}

} // namespace

std::vector<KnifeVertex> commandsToVertices(const std::vector<KnifeCommand> &commands)
{
    std::vector<KnifeVertex> out;
    out.reserve(commands.size());
    for (const KnifeCommand &c : commands) {
        // The flag tells how the knife arrives at this vertex, so a segment takes its kind from
        // its end vertex.
        const bool travel = c.kind == kKnifeMove || c.kind == kKnifeLift;
        out.push_back({c.x, c.y, c.z, travel, c.angle});
    }
    return out;
}

std::vector<KnifeVertex> mergeKnifeVertices(const std::vector<KnifeVertex> &vertices)
{
    // Each vertex is compared with the last one kept, so a whole run of travel stops shrinks to
    // its final one: angles 0, 30 and 90 at one spot leave only 90. Cutting vertices are never
    // merged, which keeps a turn of the blade in place.
    std::vector<KnifeVertex> w;
    w.reserve(vertices.size());
    for (const KnifeVertex &v : vertices) {
        // A lift and the move that follows it at the same spot are one stop in the air.
        if (v.travel && !w.empty() && w.back().travel && sameKnifePosition(w.back(), v))
            w.back() = v;
        else
            w.push_back(v);
    }
    return w;
}

Toolpath knifePreviewToolpath(const std::vector<KnifeVertex> &w)
{
    Toolpath path;
    if (w.size() < 2)
        return path;
    path.positions.reserve(w.size() * 3);
    // Positions, flags and angles must grow together here, as they are matched by index.
    const auto append = [&path](const KnifeVertex &v, bool cut, std::int32_t flag) {
        path.append(glm::vec3(float(v.x), float(v.y), float(v.z)),
                    cut ? MoveKind::Cut : MoveKind::Rapid);
        path.retractBefore.push_back(flag);
        path.knifeAngles.push_back(v.angle);
    };
    for (std::size_t k = 0; k + 1 < w.size(); ++k) {
        const KnifeVertex &a = w[k];
        const KnifeVertex &b = w[k + 1];
        const bool cut = !b.travel;
        append(a, cut, k == 0 ? 1 : 0);
        // Leaving the material gives a a a b b b, which pairs up as (a,a), (a,b), (b,b). The extra
        // points must stay even in number, or every later pair would be shifted.
        if (!a.travel && b.travel) {
            append(a, cut, 0);
            append(a, cut, 0);
            append(b, cut, 0);
            append(b, cut, 0);
        }
        append(b, cut, 0);
    }
    return path;
}

double estimateKnifeProcessingTime(const std::vector<KnifeVertex> &w, PathGenParams request)
{
    const std::size_t n = w.size();
    if (n <= 1)
        return 0.0;
    const double rapid = request.maxFeedRate;
    const double feed = request.feedRate;
    const double plunge = request.plungeFeedRate;
    const double startZ = request.startZ;
    double seconds = 0.0;
    // Rates are per minute, hence the 60: a length of 100 at 600 takes 10 seconds. A zero rate
    // gives infinity, or NaN for a zero length, and the caller tests for both with isfinite.
    const auto charge = [&seconds](double length, double rate) { seconds += length / rate * 60.0; };
    // Level cutting gathered but not yet timed. Cuts of 30 and 20 followed by a lift are charged
    // once, as 50 at the feed.
    double uncharged = 0.0;
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const KnifeVertex &a = w[i];
        const KnifeVertex &b = w[i + 1];
        if (i == 0 && a.travel) {
            if (request.enableStartPosition)
                charge(std::hypot(a.x - request.startX, a.y - request.startY), rapid);
            charge(std::fabs(startZ - double(request.safeZ)), rapid);
            charge(std::fabs(a.z - startZ), plunge);
            uncharged = knifeDistance(a, b);
        } else if (b.travel) {
            // Must come before the reset below, or the cutting gathered so far would drop out of
            // the total.
            charge(uncharged, feed);
            if (a.x == b.x && a.y == b.y) {
                charge(knifeDistance(a, b), plunge);
            } else {
                charge(std::fabs(startZ - a.z), rapid);
                charge(std::hypot(b.x - a.x, b.y - a.y), rapid);
                charge(std::fabs(a.z - startZ), plunge);
            }
            uncharged = 0.0;
        } else if (i == n - 2) {
            // No later segment would settle the gathered length, so the last one does it here.
            uncharged += knifeDistance(a, b);
            charge(uncharged, feed);
        } else if (b.z == a.z) {
            uncharged += knifeDistance(a, b);
        } else {
            charge(knifeDistance(a, b), plunge);
            charge(uncharged, feed);
            uncharged = 0.0;
        }
    }
    return seconds;
}

RingGroupMap unionIntoRegions(const Polylines &paths)
{
    // No paths give no regions, without calling the clipper.
    if (paths.empty())
        return {};
    const Utility::ClipperHelper helper;
    return helper.unionToRegions(paths);
}

RingGroupMap unionIntoSortedRegions(const Polylines &paths, bool byColumns)
{
    const RingGroupMap unsorted = unionIntoRegions(paths);
    // The pointers refer into unsorted, which must stay unchanged until the regions are copied out
    // below.
    std::vector<std::pair<glm::dvec2, const Polylines *>> order;
    order.reserve(unsorted.size());
    for (const auto &entry : unsorted)
        order.emplace_back(entry.second.empty() ? glm::dvec2(0.0) : ringLowerLeft(entry.second.front()),
                           &entry.second);
    // Corners (5,0), (0,9), (0,2) come out as (0,2), (0,9), (5,0) by columns and as (5,0), (0,2),
    // (0,9) otherwise. Equal corners keep the union's order because the sort is stable.
    std::stable_sort(order.begin(), order.end(), [byColumns](const auto &a, const auto &b) {
        const glm::dvec2 p = a.first, q = b.first;
        if (byColumns)
            return p.x != q.x ? p.x < q.x : p.y < q.y;
        return p.y != q.y ? p.y < q.y : p.x < q.x;
    });
    RingGroupMap sorted;
    for (std::size_t i = 0; i < order.size(); ++i)
        sorted[static_cast<int>(i)] = *order[i].second;
    return sorted;
}

KnifeParams tangentialKnifeParams(const PathGenParams &request)
{
    KnifeParams k;
    k.swivelLimit = 15.0;
    // endDepth counts downwards, so a depth of 3 cuts at Z -3, while startZ is taken as a height
    // unchanged.
    k.cutZ = -double(request.endDepth);
    k.liftZ = request.startZ;
    k.angleOffset = 0.0;
    k.knifeOffset = request.toolRadius;
    k.angleFromOrigin = false;
    k.tolerance = 1e-7;
    return k;
}

std::vector<std::vector<FlaggedContour>>
groupKnifeContours(const std::vector<FlaggedContour> &contours)
{
    if (contours.empty())
        return {};
    // The contours need their directions before the union, since a NonZero union tells holes from
    // outlines by them.
    return knifeContoursOfRegions(unionIntoSortedRegions(contourPointLists(contours), true));
}

} // namespace toolpath

namespace cam {

using namespace toolpath;

OperationResult generateTangentialCut(const TangentialCutInput &input, JobContext &job)
{
    job.throwIfCancelled();
    OperationResult out;
    // Set at the start so that the early return for too few vertices already carries the right
    // code.
    out.code = kTangentialNothingToCut;
    const QString stage = QStringLiteral("1/1");
    job.progress(0.0, stage);
    const KnifeParams params = tangentialKnifeParams(input.params);
    const std::vector<std::vector<FlaggedContour>> groups = groupKnifeContours(input.contours);
    job.throwIfCancelled();
    std::vector<KnifeVertex> vertices;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        for (const FlaggedContour &contour : groups[g]) {
            const std::vector<KnifeVertex> more =
                commandsToVertices(buildKnifeCommands(contour, params));
            vertices.insert(vertices.end(), more.begin(), more.end());
        }
        job.progress(double(g + 1) / double(groups.size()), stage);
        job.throwIfCancelled();
    }
    // Merging waits for the full list, so that a travel stop ending one contour also merges with
    // one starting the next at the same place.
    const std::vector<KnifeVertex> w = mergeKnifeVertices(vertices);
    if (w.size() < 2)
        return out;
    const double seconds = estimateKnifeProcessingTime(w, input.params);
    // A feed of 0 makes the time infinite, which the job's total and the program's header
    // would carry on: no toolpath of a program that cannot run.
    if (!std::isfinite(seconds)) {
        out.code = kTangentialCutFailed;
        return out;
    }
    // The result is filled only after the checks above, so a return with another code carries no
    // toolpath.
    out.code = kTangentialCutDone;
    out.passes[0].push_back(std::make_shared<const Toolpath>(knifePreviewToolpath(w)));
    out.passParams.push_back(input.params);
    out.processingTime = seconds;
    return out;
}

} // namespace cam
