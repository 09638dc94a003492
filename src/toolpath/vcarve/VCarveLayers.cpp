#include "VCarveLayers.h"

#include "ContourGroups.h"
#include "OcctMedialAxis.h"
#include "internal/VCarveSteps.h"

#include "../ToolpathError.h"
#include "../core/PackedBoxIndex.h"
#include "../fitting/PathGenParams.h"

#include <geometry/Clipper.h>
#include <platform/Job.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>

namespace toolpath {

namespace vcarve {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kPrecision = 3;
constexpr double kMiterLimit = 2.0;
// Each ring is shrunk from the one before, and every pass's snap to the clipping grid adds up:
// on the 0.001 mm grid, over a thousand passes, the rings' corners, where they meet along the
// axis, drifted a third of a millimetre off it.
constexpr int kRingPrecision = 6;
// How far the chords of round joins may cut inside their arcs: finer only lengthens the
// program.
constexpr double kArcTolerance = 0.002;
// More than a point moves when offsets snap it to the 0.001 mm grid (half a cell on the
// diagonal) and chords of round joins cut inside their arcs.
constexpr double kGridMargin = 0.003;
// Rings and areas below this are clipping noise.
constexpr double kMinArea = 0.01;
// The last clearing rings round a floor's middle: smaller than kMinArea, but left out they
// leave a peak as high as the cone is over their width.
constexpr double kMinRingArea = 1e-5;
std::string number(double value)
{
    std::ostringstream text;
    text.precision(10);
    text << value;
    return text.str();
}

[[noreturn]] void refuse(const std::string &what)
{
    throw ToolpathArgumentError("V-carve: " + what);
}

void stopIfCancelled(const JobContext *job)
{
    if (job)
        job->throwIfCancelled();
}

Clip::PathsD shrink(const Clip::PathsD &paths, double by, Clip::JoinType join)
{
    return Clip::InflatePaths(paths, -by, join, Clip::EndType::Polygon, kMiterLimit, kPrecision,
                              join == Clip::JoinType::Round ? kArcTolerance : 0.0);
}

// The group as the offsets need it. They take the orientation of the whole set from the ring
// holding its lowest point, and a hole touching the outline (an island tangent to the outer
// circle) can put its vertex there, past the outline's chord: every shrink came out inside
// out, empty, and the layer lost its flat and the rings along it.
Clip::PathsD offsetReady(const Clip::PathsD &group)
{
    // Outlines run counter-clockwise; a group wound the other way round keeps its region.
    return Clip::Union(
        group, Clip::Area(group) < 0.0 ? Clip::FillRule::Negative : Clip::FillRule::Positive,
        kPrecision);
}

void appendRing(VCarveLayer &layer, const Clip::PathD &path, std::uint32_t tool,
                std::int64_t pathId, std::int64_t groupIndex)
{
    VCarvePolyline ring;
    const auto z = static_cast<float>(-layer.bottom);
    ring.points.reserve(path.size() + 1);
    for (const Clip::PointD &p : path)
        ring.points.emplace_back(static_cast<float>(p.x), static_cast<float>(p.y), z);
    ring.points.push_back(ring.points.front());
    ring.toolIndex = tool;
    ring.pathId = pathId;
    ring.groupIndex = groupIndex;
    ring.layerIndex = layer.index;
    ring.closed = true;
    layer.polylines.push_back(std::move(ring));
}

double depthOf(double radius, double halfAngleTan, const VCarveLimits &limits)
{
    return std::max(0.0, (radius - limits.radius_offset) / halfAngleTan);
}

double segmentDistance2(const MedialPoint &p, const MedialPoint &a, const MedialPoint &b, double &u)
{
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double length2 = dx * dx + dy * dy;
    u = length2 > 0.0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / length2, 0.0, 1.0) : 0.0;
    const double ex = p.x - (a.x + u * dx);
    const double ey = p.y - (a.y + u * dy);
    return ex * ex + ey * ey;
}

void checkRingPasses(std::int64_t passes, double step)
{
    if (passes > kMaxRingPasses)
        throw ToolpathError("V-carve: clearing a flat area needs more than " +
                            std::to_string(kMaxRingPasses) + " rings at a step of " + number(step) +
                            " mm");
}

} // namespace

double checkedHalfAngleTan(const VCarveLimits &limits)
{
    const double angle = limits.included_angle_degrees;
    if (!std::isfinite(angle) || angle <= 0.0 || angle >= 180.0)
        refuse("included_angle_degrees must be finite and between 0 and 180, got " + number(angle));
    if (!std::isfinite(limits.step_down) || limits.step_down <= 0.0)
        refuse("step_down must be finite and positive, got " + number(limits.step_down));
    if (!std::isfinite(limits.top_depth))
        refuse("top_depth must be finite, got " + number(limits.top_depth));
    // No limit at all is kNoDepthLimit, which is finite.
    if (!std::isfinite(limits.depth_limit))
        refuse("depth_limit must be finite, got " + number(limits.depth_limit));
    if (!std::isfinite(limits.radius_offset))
        refuse("radius_offset must be finite, got " + number(limits.radius_offset));
    if (!std::isfinite(limits.epsilon) || limits.epsilon < 0.0)
        refuse("epsilon must be finite and non-negative, got " + number(limits.epsilon));
    const double t = std::tan(angle * kPi / 360.0);
    if (!std::isfinite(t) || t <= 0.0)
        refuse("included_angle_degrees " + number(angle) + " gives no usable cone");
    return t;
}

std::vector<Clip::PathsD> layerRegions(const Clip::PathsD &contours, double width)
{
    // Round: every point at least width from the outline. A mitred shrink stops short of the
    // round corners the cone leaves around the outline's inward corners, and the bit's flank
    // left ridges there on the flat.
    const Clip::PathsD inner = shrink(contours, width, Clip::JoinType::Round);
    // Shrinking never grows a region: offsetting a sliver of clipping noise far in can turn it
    // inside out into a region round the whole drawing.
    if (inner.empty() || Clip::Area(inner) > Clip::Area(contours))
        return {contours};
    const Clip::PathsD band = Clip::SimplifyPaths(
        Clip::Difference(contours, inner, Clip::FillRule::NonZero, kPrecision), 0.01, false);
    if (band.empty())
        return {inner};
    return {band, inner};
}

namespace {

// 0, 1, ..., count - 1 without storing them.
struct IndexRange
{
    struct Iterator
    {
        std::size_t i;
        std::size_t operator*() const { return i; }
        Iterator &operator++()
        {
            ++i;
            return *this;
        }
        bool operator!=(const Iterator &o) const { return i != o.i; }
    };
    std::size_t count;
    Iterator begin() const { return {0}; }
    Iterator end() const { return {count}; }
};

} // namespace

// Axes this short are scanned: an index would cost more than it saves.
constexpr std::size_t kIndexedSegments = 32;

struct AxisLookup::Private
{
    // Path and index of the first point of every segment, in axis order.
    std::vector<std::pair<std::size_t, std::size_t>> segments;
    std::unique_ptr<cavc::PackedBoxIndex<double>> index;
    mutable std::vector<std::size_t> found;
    mutable std::vector<std::size_t> stack;
};

AxisLookup::AxisLookup(const std::vector<MedialPath> &paths)
    : paths_(&paths), d(std::make_unique<Private>())
{
    for (std::size_t i = 0; i < paths.size(); ++i) {
        for (std::size_t s = 0; s + 1 < paths[i].size(); ++s)
            d->segments.emplace_back(i, s);
    }
    if (d->segments.size() <= kIndexedSegments)
        return;
    d->index = std::make_unique<cavc::PackedBoxIndex<double>>(d->segments.size());
    for (const auto &[path, s] : d->segments) {
        const MedialPoint &a = paths[path][s];
        const MedialPoint &b = paths[path][s + 1];
        d->index->add(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x),
                      std::max(a.y, b.y));
    }
    d->index->finish();
}

AxisLookup::~AxisLookup() = default;

MedialPoint AxisLookup::nearestAt(const MedialPoint &p) const
{
    const std::vector<MedialPath> &paths = *paths_;
    // The nearest of the segments given by their positions in axis order, ascending: the
    // first one wins ties, as a scan path by path would have it.
    const auto nearestOf = [&](const auto &positions) {
        double best = std::numeric_limits<double>::infinity();
        MedialPoint nearest{p.x, p.y, 0.0};
        for (const std::size_t g : positions) {
            const auto [path, s] = d->segments[g];
            const MedialPoint &a = paths[path][s];
            const MedialPoint &b = paths[path][s + 1];
            double u = 0.0;
            const double d2 = segmentDistance2(p, a, b, u);
            if (d2 < best) {
                best = d2;
                nearest = {a.x + u * (b.x - a.x), a.y + u * (b.y - a.y),
                           a.radius + u * (b.radius - a.radius)};
            }
        }
        return nearest;
    };
    if (!d->index)
        return nearestOf(IndexRange{d->segments.size()});
    // Grow the box until it meets a segment; every segment as near as the nearest found
    // then meets a box of that half size, so a last query with it sees all contenders.
    double half = 0.05;
    for (int round = 0; round < 80; ++round) {
        d->found.clear();
        d->index->query(p.x - half, p.y - half, p.x + half, p.y + half, d->found, d->stack);
        if (d->found.empty()) {
            half *= 4.0;
            continue;
        }
        const MedialPoint first = nearestOf(d->found);
        const double nearest = std::hypot(first.x - p.x, first.y - p.y);
        if (nearest > half) {
            half = nearest * (1.0 + 1e-12) + 1e-12;
            d->found.clear();
            d->index->query(p.x - half, p.y - half, p.x + half, p.y + half, d->found, d->stack);
        }
        std::sort(d->found.begin(), d->found.end());
        return nearestOf(d->found);
    }
    return nearestOf(IndexRange{d->segments.size()});
}

std::vector<MedialPath> clipMedialAxis(const std::vector<MedialPath> &paths,
                                       const Clip::PathsD &region, const AxisLookup *lookup)
{
    std::vector<MedialPath> clipped;
    if (region.empty())
        return clipped;
    // One run for the whole axis: the region is the large input, not to be swept per path.
    Clip::PathsD lines;
    for (const MedialPath &path : paths) {
        if (path.size() < 2)
            continue;
        Clip::PathD &line = lines.emplace_back();
        line.reserve(path.size());
        for (const MedialPoint &p : path)
            line.push_back({p.x, p.y});
    }
    if (lines.empty())
        return clipped;
    Clip::ClipperD clipper(kPrecision);
    clipper.AddOpenSubject(lines);
    clipper.AddClip(region);
    Clip::PathsD closed, open;
    clipper.Execute(Clip::ClipType::Intersection, Clip::FillRule::NonZero, closed, open);
    std::unique_ptr<AxisLookup> own;
    if (!lookup) {
        own = std::make_unique<AxisLookup>(paths);
        lookup = own.get();
    }
    for (const Clip::PathD &piece : open) {
        if (piece.size() < 2)
            continue;
        MedialPath out;
        out.reserve(piece.size());
        // Clipping snaps the points to its grid, off the axis; each goes back to the nearest
        // point of the axis, where its radius is the true distance to the walls.
        for (const Clip::PointD &q : piece)
            out.push_back(lookup->nearestAt({q.x, q.y, 0.0}));
        clipped.push_back(std::move(out));
    }
    return clipped;
}

ClippedAxis clipMedialAxisToLayer(const VCarveLayer &layer, const VCarveLimits &limits,
                                  double halfAngleTan, const std::vector<MedialPath> &axis,
                                  const AxisLookup *lookup)
{
    ClippedAxis result;
    result.paths = clipMedialAxis(axis, layer.regions.front(), lookup);
    bool any = false;
    double largest = 0.0;
    for (const MedialPath &path : result.paths) {
        for (const MedialPoint &p : path) {
            double depth = depthOf(p.radius, halfAngleTan, limits);
            depth = std::min(limits.depth_limit, depth);
            largest = any ? std::max(largest, depth) : depth;
            any = true;
        }
    }
    result.deepest = any ? limits.top_depth + largest : layer.bottom;
    return result;
}

void chainToLayerPolyline(const MedialChain &chain, VCarveLayer &layer, double halfAngleTan,
                          const VCarveLimits &limits, std::int64_t &counter)
{
    std::vector<MedialPoint> points = chain.points;
    if (points.size() < 2)
        return;
    const double eps = limits.epsilon;
    if (chain.closed && points.size() >= 3) {
        const MedialPoint &a = points.front();
        const MedialPoint &b = points.back();
        if (std::abs(a.x - b.x) <= eps && std::abs(a.y - b.y) <= eps)
            points.pop_back();
        if (points.size() < 2)
            return;
    }
    // Not clamped at the top: where the axis narrows below the tip radius, the crossing of
    // the top lies where the radius is the tip's, not at the narrow end, between which the tip
    // would cut into the walls.
    std::vector<double> raw(points.size()), depth(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        raw[i] = (points[i].radius - limits.radius_offset) / halfAngleTan + limits.top_depth;
        depth[i] = std::min(limits.depth_limit, raw[i]);
    }
    const auto below = [&](std::size_t i) { return depth[i] > layer.top + eps; };

    const auto startPolyline = [&](bool closed) {
        VCarvePolyline line;
        line.toolIndex = 0;
        line.groupIndex = chain.component;
        line.layerIndex = layer.index;
        line.closed = closed;
        return line;
    };
    const auto emit = [&](VCarvePolyline &line) {
        if (line.points.size() >= 2) {
            line.pathId = counter++;
            layer.polylines.push_back(std::move(line));
        }
        line.points.clear();
    };
    const auto at = [&](std::size_t i) {
        return glm::vec3(static_cast<float>(points[i].x), static_cast<float>(points[i].y),
                         static_cast<float>(-std::min(depth[i], layer.bottom)));
    };

    std::size_t firstAbove = points.size();
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (!below(i)) {
            firstAbove = i;
            break;
        }
    }
    if (chain.closed && firstAbove == points.size()) {
        VCarvePolyline ring = startPolyline(true);
        for (std::size_t i = 0; i < points.size(); ++i)
            ring.points.push_back(at(i));
        ring.points.push_back(ring.points.front());
        emit(ring);
        return;
    }
    // A closed chain is walked from a point above the layer round to it again, so that every
    // stretch below starts and ends at a crossing.
    std::vector<std::size_t> order;
    if (chain.closed) {
        for (std::size_t i = 0; i <= points.size(); ++i)
            order.push_back((firstAbove + i) % points.size());
    } else {
        for (std::size_t i = 0; i < points.size(); ++i)
            order.push_back(i);
    }

    const auto fz = static_cast<float>(eps);
    VCarvePolyline line = startPolyline(false);
    const auto append = [&](const glm::vec3 &p) {
        if (!line.points.empty()) {
            const glm::vec3 &last = line.points.back();
            if (std::abs(last.x - p.x) <= fz && std::abs(last.y - p.y) <= fz &&
                std::abs(last.z - p.z) <= fz)
                return;
        }
        line.points.push_back(p);
    };
    // Where the depth along p to q passes `level`, at that depth; the depths before the limit
    // clamps them, which would move the point.
    const auto crossing = [&](std::size_t p, std::size_t q, double level) {
        const double dp = raw[p];
        const double dq = raw[q];
        const double s = dq == dp ? 0.0 : std::clamp((level - dp) / (dq - dp), 0.0, 1.0);
        return glm::vec3(static_cast<float>(points[p].x + s * (points[q].x - points[p].x)),
                         static_cast<float>(points[p].y + s * (points[q].y - points[p].y)),
                         static_cast<float>(-std::min(layer.bottom, level)));
    };
    // A piece running from below the layer bottom to above it bends there: a straight cut
    // between its ends, one held at the bottom, would pass above the cone's depth.
    const auto bend = [&](std::size_t p, std::size_t q) {
        if ((raw[p] - layer.bottom) * (raw[q] - layer.bottom) < 0.0)
            append(crossing(p, q, layer.bottom));
    };
    for (std::size_t j = 0; j + 1 < order.size(); ++j) {
        const std::size_t p = order[j];
        const std::size_t q = order[j + 1];
        const bool pBelow = below(p);
        const bool qBelow = below(q);
        if (pBelow && qBelow) {
            append(at(p));
            bend(p, q);
            append(at(q));
        } else if (pBelow) {
            append(at(p));
            bend(p, q);
            append(crossing(p, q, layer.top));
            // The chain rises above the layer: a straight cut to where it comes down again
            // could leave the outline (the mouth of a "C"), so the cut ends here.
            emit(line);
        } else if (qBelow) {
            append(crossing(p, q, layer.top));
            bend(p, q);
            append(at(q));
        }
    }
    emit(line);
}

void addFlatOutline(const Clip::PathsD &firstRegion, const Clip::PathsD &contours, double width,
                    VCarveLayer &layer, std::int64_t &counter)
{
    const bool hasHole = std::any_of(firstRegion.begin(), firstRegion.end(), [](const auto &p) {
        return p.size() >= 3 && Clip::Area(p) < 0.0;
    });
    if (!hasHole)
        return;
    VCarveLayer rings;
    rings.index = layer.index;
    rings.bottom = layer.bottom;
    for (const Clip::PathD &path : shrink(contours, width, Clip::JoinType::Round)) {
        if (path.size() < 3 || std::abs(Clip::Area(path)) < kMinArea)
            continue;
        const std::int64_t id = counter++;
        appendRing(rings, path, 0, id, id);
    }
    layer.polylines.insert(layer.polylines.begin(),
                           std::make_move_iterator(rings.polylines.begin()),
                           std::make_move_iterator(rings.polylines.end()));
}

void addClearingRings(const Clip::PathsD &region, std::uint32_t tool, double step,
                      RingContext &context)
{
    if (!std::isfinite(step) || step <= 0.0)
        refuse("clearing ring step must be finite and positive, got " + number(step));
    Clip::PathsD current = region;
    for (std::int64_t pass = 1;; ++pass) {
        checkRingPasses(pass, step);
        stopIfCancelled(context.job);
        for (std::size_t i = 0; i < current.size(); ++i) {
            if (std::abs(Clip::Area(current[i])) >= kMinRingArea)
                appendRing(context.layer, current[i], tool, context.counter++,
                           context.chainCount + static_cast<std::int64_t>(i));
        }
        context.chainCount += static_cast<std::int64_t>(current.size());
        if (std::abs(Clip::Area(current)) < kMinRingArea)
            break;
        current = Clip::InflatePaths(current, -step, Clip::JoinType::Miter, Clip::EndType::Polygon,
                                     kMiterLimit, kRingPrecision);
        if (current.empty() || Clip::Area(current) < kMinRingArea)
            break;
    }
}

double vbitRingStep(const PathGenParams &vbit)
{
    const double own = static_cast<double>(vbit.tipRadius) * (vbit.stepOver / 100.0) * 2.0;
    // A pointed bit, or a tip too small for its step to matter, spaces its rings so that the
    // cone's flanks leave only low ridges between them.
    const double tan = std::tan(std::max(0.0, static_cast<double>(vbit.toolAngle)) * kPi / 360.0);
    const double pointed = std::isfinite(tan) ? 2.0 * kRestRidgeHeight * tan : kMinRingStep;
    return std::max({std::isfinite(own) ? own : 0.0, pointed, kMinRingStep});
}

void clearFlatArea(VCarveLayer &layer, const std::vector<PathGenParams> &records,
                   std::int32_t vbitIndex, std::int32_t clearingIndex, std::int64_t &chainCount,
                   std::int64_t &counter, double largestRadius, const JobContext *job)
{
    const PathGenParams &vbit = records.at(static_cast<std::size_t>(vbitIndex));
    const double vbitStep = vbitRingStep(vbit);
    const Clip::PathsD &flat = layer.regions.at(1);
    RingContext context{layer, counter, chainCount, job};

    Clip::PathsD toClear;
    Clip::PathsD rest;
    std::uint32_t ringTool = 0;
    double step = 0.0;
    if (clearingIndex < 0) {
        toClear = flat;
        ringTool = static_cast<std::uint32_t>(vbitIndex);
        step = vbitStep;
    } else {
        const PathGenParams &mill = records.at(static_cast<std::size_t>(clearingIndex));
        const double radius = static_cast<double>(mill.toolRadius);
        const double millStepOver = mill.stepOver;
        step = radius * (millStepOver / 100.0) * 2.0;
        if (!std::isfinite(step) || step <= 0.0)
            refuse("the clearing tool needs toolRadius and stepOver above 0, got toolRadius " +
                   number(radius) + " and stepOver " + number(millStepOver));
        ringTool = static_cast<std::uint32_t>(clearingIndex);
        if (std::abs(Clip::Area(flat)) >= kMinArea)
            toClear = shrink(flat, radius, Clip::JoinType::Round);
        if (toClear.empty()) {
            rest = flat;
        } else {
            const Clip::PathsD reached =
                Clip::InflatePaths(toClear, radius, Clip::JoinType::Round, Clip::EndType::Polygon,
                                   kMiterLimit, kPrecision, kArcTolerance);
            rest = std::abs(Clip::Area(reached)) < kMinArea
                       ? flat
                       : Clip::Difference(flat, reached, Clip::FillRule::NonZero, kPrecision);
        }
    }
    // Rings shrink by step from the region's inradius, which the largest medial radius bounds.
    if (largestRadius > 0.0 && largestRadius / step > static_cast<double>(kMaxRingPasses))
        checkRingPasses(kMaxRingPasses + 1, step);
    if (!toClear.empty())
        addClearingRings(toClear, ringTool, step, context);

    if (Clip::Area(rest) <= kMinArea)
        return;
    // Corners the clearing tool cannot reach fall to the V-bit.
    addClearingRings(rest, static_cast<std::uint32_t>(vbitIndex), vbitStep, context);
}

std::pair<std::int32_t, std::int32_t> toolIndices(const std::vector<PathGenParams> &records)
{
    std::int32_t vbitIndex = -1;
    std::int32_t clearingIndex = -1;
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (records[i].toolType == kVBitToolType)
            vbitIndex = static_cast<std::int32_t>(i);
        else
            clearingIndex = static_cast<std::int32_t>(i);
    }
    if (vbitIndex < 0)
        refuse("no V-bit among " + std::to_string(records.size()) + " tool records (toolType 2)");
    return {vbitIndex, clearingIndex};
}

std::vector<VCarveLayer> carveLayers(const Clip::PathsD &group, const VCarveLimits &limits,
                                     const std::vector<PathGenParams> &records,
                                     const std::vector<MedialPath> &axis,
                                     const ChainOrderOptions &chainOptions, const JobContext *job)
{
    const double t = checkedHalfAngleTan(limits);
    const auto [vbitIndex, clearingIndex] = toolIndices(records);
    std::vector<VCarveLayer> layers;
    if (group.empty() || axis.empty())
        return layers;

    double largestRadius = 0.0;
    for (const MedialPath &path : axis) {
        for (const MedialPoint &p : path)
            largestRadius = std::max(largestRadius, p.radius);
    }
    if (!std::isfinite(largestRadius))
        refuse("medial radius is not finite");
    // Layers run until the cone is wider than the widest spot or the depth limit is reached.
    const double reach = std::min(limits.depth_limit - limits.top_depth,
                                  std::max(0.0, largestRadius - limits.radius_offset) / t);
    if (reach / limits.step_down > static_cast<double>(kMaxLayers - 2))
        throw ToolpathError("V-carve: " + number(reach) + " mm of depth at a step_down of " +
                            number(limits.step_down) + " mm needs more than " +
                            std::to_string(kMaxLayers) + " layers");

    const AxisLookup lookup(axis);
    // The outline as paths of radius 0, for the distance of a cut from the walls.
    std::vector<MedialPath> walls;
    for (const Clip::PathD &path : group) {
        if (path.size() < 2)
            continue;
        MedialPath &wall = walls.emplace_back();
        for (const Clip::PointD &q : path)
            wall.push_back({q.x, q.y, 0.0});
        wall.push_back(wall.front());
    }
    const AxisLookup wallLookup(walls);
    const Clip::PathsD region = offsetReady(group);
    // Between its samples the axis is a chord of a curved bisector along which the radius is
    // taken as linear, and a cut there stood nearer a wall than its depth allows: each point
    // no deeper than its own distance from the walls lets the cone go.
    const auto keepOffWalls = [&](VCarveLayer &layer) {
        for (VCarvePolyline &polyline : layer.polylines)
            for (glm::vec3 &q : polyline.points) {
                const MedialPoint at{double(q.x), double(q.y), 0.0};
                const MedialPoint wall = wallLookup.nearestAt(at);
                const double r = std::hypot(wall.x - at.x, wall.y - at.y);
                const double allowed = std::min(
                    limits.depth_limit,
                    std::max(0.0, (r - limits.radius_offset) / t) + limits.top_depth);
                if (-double(q.z) > allowed)
                    q.z = static_cast<float>(-allowed);
            }
    };

    std::int64_t counter = 0;
    const double eps = limits.epsilon;
    for (std::int64_t k = 0;; ++k) {
        stopIfCancelled(job);
        if (k >= kMaxLayers)
            throw ToolpathError("V-carve: more than " + std::to_string(kMaxLayers) +
                                " layers in one group");
        VCarveLayer layer;
        layer.index = k;
        layer.top = limits.top_depth + static_cast<double>(k) * limits.step_down;
        layer.bottom = limits.top_depth + static_cast<double>(k + 1) * limits.step_down;
        if (layer.top >= limits.depth_limit - eps)
            break;
        layer.bottom = std::min(limits.depth_limit, layer.bottom);
        const double width = (layer.bottom - limits.top_depth) * t + limits.radius_offset;
        if (width <= eps) {
            layers.push_back(std::move(layer));
            continue;
        }
        // The flat region starts a grid margin further in than the cone reaches: offsets
        // come back snapped to the clipping grid, which could otherwise set its rings a few
        // thousandths too near the walls for the layer bottom.
        const double flatWidth = width + kGridMargin;
        layer.regions = layerRegions(region, flatWidth);
        if (layer.regions.empty())
            break;
        const ClippedAxis clipped = clipMedialAxisToLayer(layer, limits, t, axis, &lookup);
        // A layer with a flat region inside goes on below its bottom, whatever the clipped
        // axis says: the crossings of the axis with the band come out of clipping rounded to
        // its grid and can sit a few thousandths above the bottom.
        bool last = false;
        if (layer.regions.size() < 2 && layer.bottom - eps > clipped.deepest) {
            last = true;
            layer.bottom = std::max(layer.top, clipped.deepest);
        }
        // Where the V-bit clears the flat, the axis runs across it at the bottom too. The rings
        // meet along the axis at their corners, spaced further apart there than the step where
        // the outline's sides meet at a sharp angle (the step over the sine of half of it), and
        // the cone's flanks left ridges along it as high as the gap allows.
        const std::vector<MedialChain> chains = orderChains(
            layer.regions.size() >= 2 && clearingIndex < 0 ? clipMedialAxis(axis, region, &lookup)
                                                            : clipped.paths,
            chainOptions);
        for (const MedialChain &chain : chains)
            chainToLayerPolyline(chain, layer, t, limits, counter);
        keepOffWalls(layer);
        addFlatOutline(layer.regions.front(), region, flatWidth, layer, counter);
        for (VCarvePolyline &polyline : layer.polylines)
            polyline.toolIndex = static_cast<std::uint32_t>(vbitIndex);
        if (layer.regions.size() >= 2) {
            auto chainCount = static_cast<std::int64_t>(chains.size());
            clearFlatArea(layer, records, vbitIndex, clearingIndex, chainCount, counter,
                          largestRadius, job);
        }
        layers.push_back(std::move(layer));
        if (last)
            break;
    }
    return layers;
}

} // namespace vcarve

TipFit tipFit(const Clip::PathsD &group, double tipRadius)
{
    if (!(tipRadius > 0.0))
        return TipFit::Everywhere;
    const auto count = [](const Clip::PathsD &paths, bool outer) {
        return std::count_if(paths.begin(), paths.end(), [outer](const Clip::PathD &p) {
            const double area = Clip::Area(p);
            return std::abs(area) >= vcarve::kMinArea && (area > 0.0) == outer;
        });
    };
    const Clip::PathsD inner =
        vcarve::shrink(vcarve::offsetReady(group), tipRadius, Clip::JoinType::Round);
    if (count(inner, true) == 0)
        return TipFit::Nowhere;
    return count(inner, true) == count(group, true) && count(inner, false) == count(group, false)
               ? TipFit::Everywhere
               : TipFit::NotEverywhere;
}

std::vector<VCarveLayer> carveGroup(const Clip::PathsD &group, const VCarveLimits &limits,
                                    const std::vector<PathGenParams> &records,
                                    const MedialAxisOptions &medialOptions,
                                    const ChainOrderOptions &chainOptions, const JobContext *job)
{
    // Refuse bad limits and tools before the medial axis is paid for.
    vcarve::checkedHalfAngleTan(limits);
    vcarve::toolIndices(records);
    if (group.empty())
        return {};
    vcarve::stopIfCancelled(job);
    const std::vector<MedialPath> axis =
        medialOptions.medial_axis_method == 1
            ? computeOcctMedialAxis(group, medialOptions, job)
            : computeSegmentVoronoiMedialAxis(group, medialOptions, job);
    return vcarve::carveLayers(group, limits, records, axis, chainOptions, job);
}

} // namespace toolpath
