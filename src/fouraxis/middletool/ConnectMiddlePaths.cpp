/*
 * Turns the middle tool's path segments into one continuous list of moves. Segments are joined
 * into paths, those that would strike the model are dropped, and the rest are grouped by region
 * and layer and ordered from the outermost ring inwards. Regions are then sorted round the axis,
 * gathered into groups of similar direction and visited nearest first. The last pass emits the
 * cuts with a link before them: a direct move or a transfer between paths. From the grouping on,
 * everything refers to paths by index or pointer, so the path vector must not be reordered or
 * resized after that.
 */
#include "internal/ConnectMiddlePaths.h"

#include "internal/MiddleCollisionModel.h"
#include "internal/MiddleTransfers.h"
#include "internal/PathDirections.h"
#include "Stage3Segment.h"

#include "../internal/Numbers.h"
#include "../internal/Timing.h"

#include <platform/Job.h>

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>

namespace fouraxis::middletool {

using detail::kPi;

namespace {

// Settings and ordering checks: the stage's own values and invariants, never the part's.
constexpr const char *kBadTolerance = "The same-direction tolerance must lie from 1 to 180 degrees";
constexpr const char *kBadMargin = "The safety cylinder's margin must be positive";
constexpr const char *kBadStep = "The link sweep check's step must lie above 0 and up to 0.05 mm";
constexpr const char *kBadLinkLength = "The longest link without a retract must be finite and "
                                       "positive";
constexpr const char *kBadAllowance = "The middle tool's allowance must be finite and not negative";
// Offset levels fall from a layer's outermost ring to its innermost, so the ordering checks
// compare levels and not geometry.
constexpr const char *kNotOutsideIn = "A region's paths on a layer are not ordered outside in";
constexpr const char *kFellBack = "A region's paths on a layer fall back from inside out";
constexpr const char *kCountCheck = "A region's paths on a layer do not add up";
constexpr const char *kDuplicatePath =
    "A region holds a repeated path on one layer that cannot follow on";
constexpr const char *kCrossLayerOrder =
    "A link between layers does not run from the innermost path to the next layer's outermost";
// What the part itself can cause, told to the user.
constexpr const char *kNoPaths =
    QT_TRANSLATE_NOOP("FourAxisJob", "The middle tool's regions hold no toolpath to connect.");
constexpr const char *kAllCollide = QT_TRANSLATE_NOOP(
    "FourAxisJob", "Every region of the middle tool would strike the model, so no program was "
                   "made.");
constexpr const char *kFirstApproachTooLong = QT_TRANSLATE_NOOP(
    "FourAxisJob", "The middle tool's first approach is longer than its shank was checked for.");
constexpr const char *kFinalRetractTooLong = QT_TRANSLATE_NOOP(
    "FourAxisJob", "The middle tool's last retract is longer than its shank was checked for.");

// The constants are only marked for translation; the lookup happens here, when the error is
// raised, and needs the same context name as the marks.
std::string userText(const char *text)
{
    return QCoreApplication::translate("FourAxisJob", text).toStdString();
}

using detail::Clock;
using detail::secondsSince;

void checkSettings(const MiddleConnectionSettings &s)
{
    // The finite test is needed because NaN compares false with both limits and would pass the
    // range check.
    if (!std::isfinite(s.sameDirectionTolerance) || s.sameDirectionTolerance < 1 ||
        s.sameDirectionTolerance > 180)
        throw std::invalid_argument(kBadTolerance);
    if (!std::isfinite(s.safeCylinderMargin) || !(s.safeCylinderMargin > 0))
        throw std::invalid_argument(kBadMargin);
    if (!std::isfinite(s.sweepStep) || !(s.sweepStep > 0) || s.sweepStep > 0.05)
        throw std::invalid_argument(kBadStep);
    if (!std::isfinite(s.maxDirectLinkLength) || !(s.maxDirectLinkLength > 0))
        throw std::invalid_argument(kBadLinkLength);
    // Zero is accepted here, unlike for the other lengths; it selects the screening that works
    // without an allowance.
    if (!std::isfinite(s.allowance) || s.allowance < 0)
        throw std::invalid_argument(kBadAllowance);
}

// Joins rows with the same pass id into one path, in order of first appearance, even when the rows
// are not adjacent. Region, layer, polygon and offset level come from a pass's first row; later
// rows add just their segment.
std::vector<MiddleConnectPath> buildPaths(std::vector<MiddleRegionSegment> rows)
{
    std::vector<MiddleConnectPath> paths;
    std::unordered_map<std::int32_t, std::size_t> byPass;
    for (const MiddleRegionSegment &r : rows) {
        // The current path count is the index a new pass will get, so the map entry is right
        // whether or not the insert happened. Rows of passes 7, 9, 7 go to paths 0, 1, 0.
        auto [it, added] = byPass.emplace(r.pass_id, paths.size());
        if (added) {
            MiddleConnectPath p;
            p.passId = r.pass_id;
            p.machiningRegionId = r.machining_region_id;
            p.sliceLayer = r.slice_layer;
            p.polygonId = r.polygon_id;
            p.offsetLevel = r.offset_level;
            paths.push_back(std::move(p));
        }
        MiddleConnectSegment s;
        s.start = {r.x0_mm, r.y0_mm, r.z0_mm};
        s.end = {r.x1_mm, r.y1_mm, r.z1_mm};
        s.direction = {r.dir_x, r.dir_y, r.dir_z};
        roundPoint(s.start);
        roundPoint(s.end);
        // The direction is normalised after rounding, since rounding a unit vector would leave its
        // length slightly off.
        s.direction = normalizeXY(roundPoint(s.direction));
        paths[it->second].segments.push_back(s);
    }
    // The rows are a by-value copy that is no longer needed, so their memory is given up before
    // the paths are returned.
    rows.clear();
    rows.shrink_to_fit();
    return paths;
}

// What one layer of a region must look like once ordered: how many paths it holds and the offset
// levels at its two ends. It is recorded before the paths are directed and checked against the
// visits afterwards.
struct LayerSpan
{
    std::size_t count = 0;
    std::int32_t outermost = 0;
    std::int32_t innermost = 0;
};

// A region's layout with the spans of its layers. The map keeps layers ascending, which is the
// order the visits are checked in.
struct Region
{
    MiddleRegionLayout layout;
    std::map<std::int32_t, LayerSpan> layers;
};

// Brings an angle into the range from 0 up to but not including 2 pi; -pi/2 becomes 3 pi/2. A tiny
// negative angle can round to exactly 2 pi when the turn is added, hence the last test.
double wrapTwoPi(double a)
{
    a = std::fmod(a, 2 * kPi);
    if (a < 0)
        a += 2 * kPi;
    return a >= 2 * kPi ? 0.0 : a;
}

// The shorter way round between two angles, from 0 to pi: 350 and 10 degrees differ by 20, not
// 340.
double wrappedDifference(double a, double b)
{
    return std::fabs(std::remainder(a - b, 2 * kPi));
}

// Builds a move labelled with the ids of the given path, which for a link is the path being
// entered. Whether it is rapid follows from the motion name alone, so a new motion name must also
// be known to isFeedMotion.
MiddleConnectedMove makeMove(const MiddleConnectPath &path, std::int32_t group, const char *name,
                             const Point3d &from, const Point3d &to, const Point3d &direction)
{
    MiddleConnectedMove m;
    m.machiningRegionId = path.machiningRegionId;
    m.directionGroupId = group;
    m.sliceLayer = path.sliceLayer;
    m.passId = path.passId;
    m.motion = name;
    m.rapid = !isFeedMotion(m.motion);
    m.start = from;
    m.end = to;
    m.direction = normalizeXY(direction);
    return m;
}

} // namespace

// Works in order: screening, ordering within regions, ordering of regions, then emission of moves.
// Throws std::invalid_argument for bad settings and std::runtime_error when no path is left, an
// ordering check fails or the first or last move is too long. The job may be null, in which case
// progress and cancellation are skipped here.
MiddleConnectionResult connectMiddlePaths(std::vector<MiddleRegionSegment> rows,
                                          const PlannerMesh &mesh,
                                          const tridexel::CutterShape &tool,
                                          const MiddleConnectionSettings &settings, JobContext *job)
{
    checkSettings(settings);
    tridexel::validateToolShape(tool);
    std::vector<MiddleConnectPath> paths = buildPaths(std::move(rows));
    if (paths.empty())
        throw std::runtime_error(userText(kNoPaths));

    MiddleConnectionResult result;
    const auto modelStart = Clock::now();
    // Built once and shared by the screening without allowance, the directing of paths and the
    // link sweeps, so these judge collisions against the same model.
    const MiddleCollisionModel model = buildMiddleCollisionModel(mesh.triangles, tool);
    const std::vector<ToolCapsule> capsules = buildToolCapsules(tool);
    result.collisionModelSeconds = secondsSince(modelStart);

    // Progress is shared out as 0 to 0.5 for screening and 0.5 to 0.95 for the regions; without a
    // job the callees get a null pointer.
    auto part = [&](double from, double to) -> std::unique_ptr<JobPart> {
        return job ? std::make_unique<JobPart>(*job, from, to) : nullptr;
    };
    // A tool of variant 0 skips the screening, so all its paths go on and the screening figures
    // stay as they were initialised.
    if (tool.variant != 0) {
        const auto screenStart = Clock::now();
        std::vector<std::uint8_t> rejected;
        const auto p = part(0.0, 0.5);
        // A positive allowance screens against the mesh triangles themselves; with zero allowance
        // the prepared model and capsules are enough.
        const ScreeningCounts counts =
            settings.allowance > 0
                ? screenMiddlePathsKeeping(mesh.triangles, tool, settings.allowance, paths,
                                           rejected, p.get())
                : screenMiddlePaths(model, capsules, paths, rejected, p.get());
        result.pathsScreened = counts.pathsScreened;
        result.pathsRejected = counts.pathsRejected;
        result.segmentsScreened = counts.segmentsScreened;
        std::vector<MiddleConnectPath> kept;
        // The survivors keep their order but move to new indices, so indices may be stored only
        // after this point.
        for (std::size_t i = 0; i < paths.size(); ++i)
            if (!rejected[i])
                kept.push_back(std::move(paths[i]));
        paths = std::move(kept);
        result.screeningSeconds = secondsSince(screenStart);
        if (paths.empty())
            throw std::runtime_error(userText(kAllCollide));
    }

    // The mean direction weights segments by length: 3 mm along x and 1 mm along y sum to (3, 1,
    // 0) before normalising. The 1e-9 floor lets a path made of zero-length segments still have a
    // direction.
    for (MiddleConnectPath &p : paths) {
        Point3d sum{0, 0, 0};
        p.length = 0;
        for (const MiddleConnectSegment &s : p.segments) {
            const double l = distance3(s.start, s.end);
            p.length += l;
            for (std::size_t c = 0; c < 3; ++c)
                sum[c] += std::max(l, 1e-9) * s.direction[c];
        }
        p.meanDirection = normalizeXY(sum);
    }

    // Ordered maps make regions and layers come out ascending whatever the row order, so the same
    // input gives the same program.
    std::map<std::int32_t, std::map<std::int32_t, std::vector<std::uint64_t>>> grouped;
    for (std::size_t i = 0; i < paths.size(); ++i)
        grouped[paths[i].machiningRegionId][paths[i].sliceLayer].push_back(i);

    std::vector<Region> regions;
    std::size_t done = 0;
    for (auto &[regionId, layers] : grouped) {
        if (job) {
            job->throwIfCancelled();
            job->progress(0.5 + 0.45 * double(done) / double(grouped.size()));
        }
        Region region;
        region.layout.regionId = regionId;
        std::vector<std::uint64_t> list;
        Point3d directionSum{0, 0, 0};
        double lengthSum = 0;
        for (auto &[layer, indices] : layers) {
            // Highest offset level first, which is the outermost ring. Polygon and pass id break
            // ties so that the order does not depend on the sort.
            std::sort(indices.begin(), indices.end(), [&](std::uint64_t a, std::uint64_t b) {
                const MiddleConnectPath &pa = paths[std::size_t(a)], &pb = paths[std::size_t(b)];
                if (pa.offsetLevel != pb.offsetLevel)
                    return pa.offsetLevel > pb.offsetLevel;
                if (pa.polygonId != pb.polygonId)
                    return pa.polygonId < pb.polygonId;
                return pa.passId < pb.passId;
            });
            // Reads the first and last index, so it has to follow the sort.
            region.layers[layer] = {indices.size(), paths[std::size_t(indices.front())].offsetLevel,
                                    paths[std::size_t(indices.back())].offsetLevel};
            for (const std::uint64_t i : indices) {
                const MiddleConnectPath &p = paths[std::size_t(i)];
                list.push_back(i);
                for (std::size_t c = 0; c < 3; ++c)
                    directionSum[c] += std::max(p.length, 1e-9) * p.meanDirection[c];
                lengthSum += p.length;
            }
            ++result.regionLayerCount;
        }
        // Each region gets an equal slice of the 0.45: with four regions the second runs from
        // 0.6125 to 0.725.
        const double from = 0.5 + 0.45 * double(done) / double(grouped.size());
        const auto p = part(from, from + 0.45 / double(grouped.size()));
        region.layout.visits =
            directRegionPaths(list, paths, model, capsules, settings, result, p.get());

        // The visits of each layer must run from its outermost ring to its innermost.
        std::size_t at = 0;
        for (const auto &[layer, span] : region.layers) {
            // Here at is the position of the layer's first visit. The bound is tested before any
            // level is read, as too few visits would otherwise index past the end.
            if (at + span.count > region.layout.visits.size())
                throw std::runtime_error(kCountCheck);
            const auto level = [&](std::size_t k) {
                return paths[std::size_t(region.layout.visits[k].path)].offsetLevel;
            };
            // Checks just the two ends; the loop below covers what lies between them.
            if (level(at) != span.outermost || level(at + span.count - 1) != span.innermost)
                throw std::runtime_error(kNotOutsideIn);
            // Equal levels may follow each other: 3, 3, 1 passes, while 3, 1, 2 fails.
            for (std::size_t k = at; k + 1 < at + span.count; ++k)
                if (level(k) < level(k + 1))
                    throw std::runtime_error(kFellBack);
            at += span.count;
        }
        // Visits beyond the last layer's span mean that a path was added or repeated.
        if (at != region.layout.visits.size())
            throw std::runtime_error(kCountCheck);

        // With practically no length the weighted sum says little, so the first visited path's
        // direction stands for the region.
        region.layout.meanDirection =
            lengthSum <= 1e-18 ? paths[std::size_t(region.layout.visits.front().path)].meanDirection
                               : normalizeXY(directionSum);
        region.layout.angle =
            wrapTwoPi(std::atan2(region.layout.meanDirection[1], region.layout.meanDirection[0]));
        regions.push_back(std::move(region));
        ++done;
    }

    // Round the axis, starting after the widest empty angle.
    std::vector<std::size_t> order(regions.size());
    // Indices are sorted instead of the regions, so the numbers kept in the groups and the
    // visiting list stay valid.
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const MiddleRegionLayout &la = regions[a].layout, &lb = regions[b].layout;
        if (la.angle != lb.angle)
            return la.angle < lb.angle;
        return la.regionId < lb.regionId;
    });
    const std::size_t n = order.size();
    if (n >= 2) {
        // Starting after the widest gap keeps a cluster that straddles angle 0 in one piece. For
        // 10, 20, 200 and 350 degrees the gaps are 10, 180, 150 and, with a full turn added, 20,
        // so the order becomes 200, 350, 10, 20. Of equal gaps the first wins.
        double widest = -1;
        std::size_t startAt = 0;
        for (std::size_t i = 1; i <= n; ++i) {
            double gap = regions[order[i % n]].layout.angle - regions[order[i - 1]].layout.angle;
            if (i == n)
                gap += 2 * kPi;
            if (gap > widest) {
                widest = gap;
                startAt = i % n;
            }
        }
        std::rotate(order.begin(), order.begin() + std::ptrdiff_t(startAt), order.end());
    }
    std::vector<std::vector<std::size_t>> groups;
    Point3d groupDirection{1, 0, 0};
    const double tolerance = settings.sameDirectionTolerance * kPi / 180;
    for (const std::size_t r : order) {
        const MiddleRegionLayout &l = regions[r].layout;
        // A region is compared with the latest group's running direction, not with its first
        // member. With a tolerance of 30 degrees, regions at 0 and 25 join and move the direction
        // to 12.5; one at 50 is then 37.5 away and opens a new group.
        if (!groups.empty() && wrappedDifference(std::atan2(groupDirection[1], groupDirection[0]),
                                                 l.angle) <= tolerance) {
            groups.back().push_back(r);
            groupDirection = normalizeXY({groupDirection[0] + l.meanDirection[0],
                                          groupDirection[1] + l.meanDirection[1], 0});
            continue;
        }
        groups.push_back({r});
        groupDirection = l.meanDirection;
    }
    // Within a group the next region is the one whose entry lies nearest the last exit. The
    // position carries over from group to group, so a new group also starts at its nearest region.
    std::vector<std::size_t> visiting;
    bool havePosition = false;
    Point3d position{0, 0, 0};
    for (std::size_t g = 0; g < groups.size(); ++g) {
        std::vector<std::size_t> remaining = groups[g];
        while (!remaining.empty()) {
            std::size_t pick = 0;
            for (std::size_t k = 1; k < remaining.size(); ++k) {
                const MiddleRegionLayout &lk = regions[remaining[k]].layout;
                const MiddleRegionLayout &lp = regions[remaining[pick]].layout;
                // Nothing has been cut yet, so the first group starts with its lowest region id.
                if (!havePosition) {
                    if (lk.regionId < lp.regionId)
                        pick = k;
                    continue;
                }
                // The entry depends on the direction in which the first path is run, so it is
                // taken from the visit and not from the path's first segment.
                const auto entryOf = [&](const MiddleRegionLayout &l) {
                    const MiddlePathVisit &v = l.visits.front();
                    return visitEnds(paths[std::size_t(v.path)], v.reversed).entry;
                };
                if (distance3(entryOf(lk), position) < distance3(entryOf(lp), position))
                    pick = k;
            }
            const std::size_t r = remaining[pick];
            remaining.erase(remaining.begin() + std::ptrdiff_t(pick));
            MiddleRegionLayout &l = regions[r].layout;
            l.directionGroupId = std::int32_t(g);
            const MiddlePathVisit &last = l.visits.back();
            // The region's last exit, again in the direction visited, is where the search for the
            // next region starts.
            position = visitEnds(paths[std::size_t(last.path)], last.reversed).exit;
            havePosition = true;
            visiting.push_back(r);
        }
    }

    // The largest distance from the z axis. Corners and segment ends are enough, because along a
    // straight line that distance is greatest at one of its ends.
    double radius = 0;
    for (const auto &v : mesh.vertices)
        radius = std::max(radius, std::hypot(double(v[0]), double(v[1])));
    // The triangles too: a mesh handed over without its vertex list must not shrink the
    // cylinder into the part.
    for (const MeshTriangle &t : mesh.triangles)
        for (const auto &c : t.corners)
            radius = std::max(radius, std::hypot(double(c[0]), double(c[1])));
    // Paths may reach further out than the mesh, so they widen the cylinder too.
    for (const MiddleConnectPath &p : paths)
        for (const MiddleConnectSegment &s : p.segments)
            radius = std::max(
                {radius, std::hypot(s.start[0], s.start[1]), std::hypot(s.end[0], s.end[1])});
    // Half the shank is added so that the tool's side, not just its centre line, clears the
    // radius: 20 mm with a 6 mm shank and a margin of 2 gives 25.
    result.safeRadius = radius + tool.shankDiameter / 2 + settings.safeCylinderMargin;
    result.regionCount = regions.size();
    result.directionGroupCount = groups.size();
    // Set before the moves exist, but failures below throw, so a caller does not receive a
    // half-built result.
    result.valid = true;

    const double reach = tool.overallLength;
    const double R = result.safeRadius;
    auto &moves = result.moves;
    const MiddleConnectPath *previous = nullptr;
    std::int32_t previousGroup = 0;
    VisitEnds previousEnds;
    for (const std::size_t r : visiting) {
        const Region &region = regions[r];
        const std::int32_t group = region.layout.directionGroupId;
        for (const MiddlePathVisit &visit : region.layout.visits) {
            const MiddleConnectPath &path = paths[std::size_t(visit.path)];
            const VisitEnds ends = visitEnds(path, visit.reversed);
            const Point3d &P = ends.entry, &d = ends.entryDirection;
            // These refer to previousEnds itself and so change when it is assigned at the end of
            // the loop body. On the first visit they hold defaults and are not used.
            const Point3d &E = previousEnds.exit, &e = previousEnds.exitDirection;
            TransferEnds transfer;
            if (previous) {
                transfer = {previous->machiningRegionId,
                            group,
                            previous->sliceLayer,
                            previous->passId,
                            E,
                            e,
                            path.machiningRegionId,
                            path.sliceLayer,
                            path.passId,
                            P,
                            d};
            }
            if (!previous) {
                // The tool comes in from the cylinder along its entry direction. The approach may
                // not be longer than the tool's overall length.
                const Point3d Q = liftToCylinder(P, d, R);
                if (distance3(Q, P) > reach)
                    throw std::runtime_error(userText(kFirstApproachTooLong));
                moves.push_back(makeMove(path, group, motion::kSafeApproach, Q, P, d));
            } else if (previous->machiningRegionId != path.machiningRegionId) {
                // A change of region goes through a transfer even when the two ends are close; no
                // direct link is tried.
                transferBetweenPaths(transfer, model, settings, result);
            } else if (previous->sliceLayer == path.sliceLayer) {
                // Within a layer the next path must be another ring of the same polygon. A second
                // path at the same offset level stops the run, even if its ends meet.
                if (path.polygonId != previous->polygonId ||
                    path.offsetLevel == previous->offsetLevel)
                    throw std::runtime_error(kDuplicatePath);
                // Ends within 1e-6 count as meeting and get no linking move, though the link is
                // still counted below.
                if (distance3(P, E) > 1e-6) {
                    // The flag was set with the visit when the region was directed, so no sweep is
                    // run here.
                    if (visit.direct) {
                        moves.push_back(makeMove(path, group, motion::kZigzagConnect, E, P, d));
                    } else {
                        transferBetweenPaths(transfer, model, settings, result);
                        ++result.inLayerTransfers;
                    }
                }
                ++result.inLayerLinks;
            } else {
                // Going to another layer is allowed only from the innermost ring just finished to
                // the outermost ring of the next.
                if (previous->offsetLevel != region.layers.at(previous->sliceLayer).innermost ||
                    path.offsetLevel != region.layers.at(path.sliceLayer).outermost)
                    throw std::runtime_error(kCrossLayerOrder);
                // Widened to 64 bits so that adding 1 to the largest layer number cannot overflow.
                // Layer 5 after 4 is a neighbour; 6 after 4 is not and takes a transfer.
                const bool neighbour =
                    std::int64_t(path.sliceLayer) == std::int64_t(previous->sliceLayer) + 1;
                // The costly sweep runs only for neighbouring layers whose visit is not already
                // marked direct.
                const bool direct =
                    neighbour &&
                    (visit.direct || isLinkSweepClear(model, capsules, linkEndpoint(E, e),
                                                      linkEndpoint(P, d), settings.sweepStep));
                if (direct) {
                    moves.push_back(makeMove(path, group, motion::kDirectLayerConnect, E, P, d));
                    ++result.directLayerLinks;
                } else {
                    transferBetweenPaths(transfer, model, settings, result);
                    ++result.crossLayerTransfers;
                }
                ++result.crossLayerLinks;
            }
            // A reversed path is walked from its last segment with the ends swapped, so A-B, B-C
            // is cut as C-B, B-A. The tool direction of a segment stays the same either way.
            const auto cut = [&](const MiddleConnectSegment &s, bool backwards) {
                moves.push_back(makeMove(path, group, motion::kCut, backwards ? s.end : s.start,
                                         backwards ? s.start : s.end, s.direction));
            };
            if (!visit.reversed)
                for (const MiddleConnectSegment &s : path.segments)
                    cut(s, false);
            else
                for (auto it = path.segments.rbegin(); it != path.segments.rend(); ++it)
                    cut(*it, true);
            // Updated after the cuts, so the next visit links from this path's exit. The pointer
            // stays good because the path vector no longer changes.
            previous = &path;
            previousGroup = group;
            previousEnds = ends;
        }
    }
    // There is a previous path here, since the path list is not empty and the count checks require
    // a visit for every path.
    const Point3d &E = previousEnds.exit, &e = previousEnds.exitDirection;
    const Point3d Q = liftToCylinder(E, e, R);
    if (distance3(Q, E) > reach)
        throw std::runtime_error(userText(kFinalRetractTooLong));
    moves.push_back(makeMove(*previous, previousGroup, motion::kSafeFinalRetract, E, Q, e));
    ++result.retracts;
    // Full progress is reported only once the final retract is in place.
    if (job)
        job->progress(1.0);
    return result;
}

} // namespace fouraxis::middletool
