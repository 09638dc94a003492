/*
 * Replays the commands of one fabrication layer, in file order, into shapes with scaled float
 * coordinates. buildLayerShapes resets the builder, attaches the layer and feeds it each command;
 * applyOperation turns draws, moves and flashes into points of the open contour current_ or into
 * finished shapes. flushShape closes the open contour and hands it to keepShape, where every
 * finished shape ends up. Positions stay in file units in the builder's current point and are
 * multiplied by the layer's unitScale as points are stored. Aperture outlines are cached per
 * layer, and every stored point counts against one budget that ends the build with PcbReadError
 * when exceeded.
 */
#include "GerberGeometryBuilder.h"

#include "PcbFabricationFile.h"
#include "PcbReadError.h"
#include "internal/ApertureOutline.h"

#include <platform/Job.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

namespace {

constexpr double kPi = 3.14159265358979323846;
// Bounds the points of one arc whatever radius the file gives.
constexpr double kMaxArcPoints = 8192.0;

// Andrew's monotone chain: the counter-clockwise hull of points, without the first point
// repeated.
void convexHull(std::vector<OutlinePoint> &points, std::vector<OutlinePoint> &hull)
{
    // Both passes below walk the points from left to right and back, so they rely on this order.
    // The caller's vector is reordered in place, and it must hold at least one point because the
    // second pass starts from size() - 1.
    std::sort(points.begin(), points.end(), [](const OutlinePoint &a, const OutlinePoint &b) {
        return a.x < b.x || (a.x == b.x && a.y < b.y);
    });
    // The two chains together never need more than twice the input, so hull serves as a
    // preallocated stack with k as its height.
    hull.assign(2 * points.size(), OutlinePoint());
    // Positive when o, a, b turn left: (0,0), (1,0), (1,1) gives 1 * 1 - 0 * 1 = 1. Zero means
    // collinear, and the loops below drop those middle points as well.
    const auto cross = [](const OutlinePoint &o, const OutlinePoint &a, const OutlinePoint &b) {
        return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
    };
    std::size_t k = 0;
    for (const OutlinePoint &p : points) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], p) <= 0.0)
            --k;
        hull[k++] = p;
    }
    // The floor for the return pass: it may pop its own points but not the finished lower chain,
    // whose last point is also the first of the upper one.
    const std::size_t lower = k + 1;
    for (std::size_t m = points.size() - 1; m-- > 0;) {
        while (k >= lower && cross(hull[k - 2], hull[k - 1], points[m]) <= 0.0)
            --k;
        hull[k++] = points[m];
    }
    // The return pass ends on the starting point again, so the last entry is dropped. A single
    // input point gives k = 1 and is kept.
    hull.resize(k > 1 ? k - 1 : k);
}

} // namespace

// Outlines of the layer's apertures in file units, made on first use. The chord tolerance
// is converted to file units so circles match the arcs of strokes.
struct GerberGeometryBuilder::OutlineCache
{
    // References into a std::map survive later insertions, which lastOutline_ depends on. Whoever
    // clears the map must also call forgetAperture, as reset and attach do.
    std::map<std::int32_t, ApertureOutline> outlines;

    // The key is the index alone, so aperture and layer matter on the first request for an index
    // and are ignored afterwards. One cache can therefore serve one layer at a time.
    const ApertureOutline &of(std::int32_t index, const Aperture &aperture,
                              const FabricationLayer &layer)
    {
        const auto it = outlines.find(index);
        if (it != outlines.end())
            return it->second;
        // A scale of zero or less cannot be divided by and counts as 1. With a scale of 25.4 the
        // tolerance shrinks by 25.4 here and grows back when placeOutline scales the points.
        const double scale = layer.unitScale > 0.0 ? layer.unitScale : 1.0;
        return outlines
            .emplace(index, apertureOutline(aperture, GerberGeometryBuilder::kChordTolerance /
                                                          scale))
            .first->second;
    }
};

GerberGeometryBuilder::GerberGeometryBuilder() : outlines_(std::make_unique<OutlineCache>()) {}

// Defined here, where OutlineCache is complete, because unique_ptr needs the full type to delete
// it.
GerberGeometryBuilder::~GerberGeometryBuilder() = default;

// Leaves the point budget and the keepFlashShapes_ choice as they are, so a caller can set them
// before buildLayerShapes, which starts with this call.
void GerberGeometryBuilder::reset()
{
    outlines_->outlines.clear();
    shapes_.clear();
    flashShapes_.clear();
    current_ = FabricationShape();
    pendingStart_ = false;
    polarityClear_ = false;
    // Arcs before any G74/G75 are single-quadrant, the format's default.
    singleQuadrant_ = true;
    layer_ = nullptr;
    forgetAperture();
    currentX_ = currentY_ = currentI_ = currentJ_ = 0.0;
    pointCount_ = 0;
}

// Call this before storing the points, so that an oversized layer throws before the memory for
// them is taken. A total equal to the budget still passes.
void GerberGeometryBuilder::countPoints(std::size_t count)
{
    pointCount_ += count;
    if (pointCount_ > pointBudget_)
        throw PcbReadError("layer too complex: more than " + std::to_string(pointBudget_) +
                           " points");
}

void GerberGeometryBuilder::appendPoint(const ShapePoint &point)
{
    countPoints(1);
    current_.points.push_back(point);
}

// The layer is held by pointer and must outlive its use here. Attaching the same layer again keeps
// its cached outlines but still forgets the last aperture.
void GerberGeometryBuilder::attach(const FabricationLayer *layer)
{
    // Outlines belong to the layer whose apertures made them.
    if (layer != layer_)
        outlines_->outlines.clear();
    layer_ = layer;
    forgetAperture();
}

void GerberGeometryBuilder::forgetAperture()
{
    // The value -1 is no cache hit: apertureAt searches again for any negative index.
    lastIndex_ = -1;
    lastAperture_ = nullptr;
    lastOutline_ = nullptr;
}

const Aperture *GerberGeometryBuilder::apertureAt(std::int32_t index)
{
    // Runs of operations use one aperture: the map is searched when it changes.
    if (index != lastIndex_ || index < 0) {
        lastIndex_ = index;
        lastAperture_ = layer_->aperture(index);
        lastOutline_ = nullptr;
    }
    return lastAperture_;
}

// The index must name a defined aperture, since the pointer is dereferenced without a check;
// callers test apertureAt first. Calling apertureAt here also clears lastOutline_ when the index
// has changed, so the test below cannot return the outline of another aperture.
const ApertureOutline &GerberGeometryBuilder::outlineAt(std::int32_t index)
{
    const Aperture *aperture = apertureAt(index);
    if (!lastOutline_)
        lastOutline_ = &outlines_->of(index, *aperture, *layer_);
    return *lastOutline_;
}

void GerberGeometryBuilder::flushShape()
{
    if (current_.points.empty())
        return;
    // A copy is stored, so current_ keeps its polarity, flash flag, name and half width for the
    // next contour; just its points are cleared. A contour of one point is kept too.
    keepShape(FabricationShape(current_));
    current_.points.clear();
}

void GerberGeometryBuilder::keepShape(FabricationShape &&shape)
{
    // The extra copy for flashShapes_ has to come before the move below empties the shape.
    if (shape.flash && keepFlashShapes_)
        flashShapes_.push_back(shape);
    shapes_.push_back(std::move(shape));
}

// Takes x and y in file units and scales them; width is stored as given.
void GerberGeometryBuilder::addPoint(double x, double y, float width)
{
    const double scale = layer_ ? layer_->unitScale : 1.0;
    appendPoint({static_cast<float>(x * scale), static_cast<float>(y * scale), width});
}

std::vector<std::pair<double, double>>
GerberGeometryBuilder::arcPoints(double cx, double cy, double radius, double start, double end,
                                 bool counterClockwise) const
{
    constexpr double kTwoPi = 2.0 * kPi;
    // Brings the end past the start in the drawing direction. Counter-clockwise from pi/2 to 0,
    // the end becomes 2 pi and the sweep 3 pi/2. Equal angles become a full turn, so callers must
    // sort out zero-length arcs beforehand.
    if (counterClockwise && start >= end)
        end += kTwoPi;
    else if (!counterClockwise && start <= end)
        end -= kTwoPi;
    const double sweep = end - start;
    const double scale = layer_ ? layer_->unitScale : 1.0;
    const double radiusMm = std::fabs(radius * scale);
    // Chords within the tolerance: a fixed angle would leave 0.1 mm errors on large arcs.
    double step = arcChordStep(radiusMm, kChordTolerance);
    // Widens the step when the tolerance would ask for more than kMaxArcPoints chords, at the cost
    // of accuracy on very large arcs.
    step = std::max(step, std::fabs(sweep) / kMaxArcPoints);
    // Whole steps, rounded down. A sweep of 1.0 with a step of 0.3 gives n = 3: points at 0, 0.3,
    // 0.6 and 0.9 from the start, then the exact end, hence the n + 2 reserved below.
    const int n = static_cast<int>(std::fabs(sweep) / step);
    const double direction = counterClockwise ? 1.0 : -1.0;
    std::vector<std::pair<double, double>> points;
    points.reserve(static_cast<std::size_t>(n) + 2);
    double last = start;
    for (int k = 0; k <= n; ++k) {
        last = start + direction * k * step;
        points.emplace_back(std::cos(last) * radius + cx, std::sin(last) * radius + cy);
    }
    if (last != end)
        points.emplace_back(std::cos(end) * radius + cx, std::sin(end) * radius + cy);
    return points;
}

void GerberGeometryBuilder::addArc(double cx, double cy, double radius, double start, double end,
                                   float width, bool counterClockwise)
{
    const double scale = layer_ ? layer_->unitScale : 1.0;
    const auto points = arcPoints(cx, cy, radius, start, end, counterClockwise);
    for (std::size_t k = 0; k < points.size(); ++k) {
        const ShapePoint point{static_cast<float>(points[k].first * scale),
                               static_cast<float>(points[k].second * scale), width};
        // The closing point is kept: a full circle ends where it began.
        if (k + 1 < points.size() && !current_.points.empty()) {
            // Compared after narrowing to float, where points that differ as doubles can coincide.
            // This can also drop the arc's first point when the contour already ends there.
            const ShapePoint &previous = current_.points.back();
            if (previous.x == point.x && previous.y == point.y && previous.width == point.width)
                continue;
        }
        appendPoint(point);
    }
}

std::pair<double, double> GerberGeometryBuilder::arcCentre(double x, double y, double i, double j,
                                                           bool counterClockwise) const
{
    // Multi-quadrant offsets carry their sign, so they give the centre directly.
    if (!singleQuadrant_)
        return {currentX_ + i, currentY_ + j};
    // Unsigned offsets: the centre is the candidate giving an arc of at most a quarter turn
    // in the drawing direction with equal radii at both ends.
    std::pair<double, double> centre{currentX_ + i, currentY_ + j};
    // Negative means no candidate yet, so the first one is always taken. Later ones must be
    // strictly better, so on a tie, as when i is 0 and two candidates coincide, the earlier stays.
    double bestError = -1.0;
    for (int candidate = 0; candidate < 4; ++candidate) {
        // Bit 0 of candidate flips the x offset, bit 1 the y offset. Going counter-clockwise from
        // (1,0) to (0,1) with i = 1 and j = 0, centre (2,0) sweeps far more than a quarter turn
        // and is penalised, while (0,0) sweeps exactly pi/2 with equal radii and wins.
        const double tx = currentX_ + ((candidate & 1) ? -std::fabs(i) : std::fabs(i));
        const double ty = currentY_ + ((candidate & 2) ? -std::fabs(j) : std::fabs(j));
        const double a0 = std::atan2(currentY_ - ty, currentX_ - tx);
        const double a1 = std::atan2(y - ty, x - tx);
        double sweep = counterClockwise ? a1 - a0 : a0 - a1;
        while (sweep < 0.0)
            sweep += 2.0 * kPi;
        // The 1e-6 slack admits exact quarter turns despite rounding. Too long a sweep is a
        // penalty and not a rejection, so some centre is still chosen when all four exceed it.
        const double error =
            std::fabs(std::hypot(currentX_ - tx, currentY_ - ty) - std::hypot(x - tx, y - ty)) +
            (sweep > kPi / 2.0 + 1e-6 ? 1e12 : 0.0);
        if (bestError < 0.0 || error < bestError) {
            bestError = error;
            centre = {tx, ty};
        }
    }
    return centre;
}

// Codes 1, 2 and 3 draw, move and flash; any other code leaves the state untouched. With
// plainPolyline the aperture is ignored and points join a contour of zero width. The current point
// is updated at the end, because the branches need the old one as the start of the segment or arc.
void GerberGeometryBuilder::applyOperation(double x, double y, double i, double j,
                                           std::int32_t aperture, std::int32_t dCode,
                                           std::int32_t interpolation, bool plainPolyline)
{
    if (!layer_)
        throw PcbReadError("g is not binded");
    const Aperture *ap = plainPolyline ? nullptr : apertureAt(aperture);
    // Only a circle strokes with a width; other apertures sweep their outline along a draw.
    const bool round = ap && isCircleAperture(*ap);
    const double widthValue = round ? ap->params.front() : 0.0;
    const float width = static_cast<float>(widthValue);
    if ((dCode == 1 || dCode == 2) && ap &&
        (round ? widthValue == 0.0 : outlineAt(aperture).outer.empty()))
        return;
    if (dCode == 1 && !plainPolyline && !ap) {
        // A draw with an undefined aperture leaves nothing (the parser notes it): its path is
        // no region outline, and filling it would make copper of a whole board.
        flushShape();
        pendingStart_ = false;
        currentX_ = x;
        currentY_ = y;
        currentI_ = i;
        currentJ_ = j;
        return;
    }

    if (dCode == 1 && ap && !round) {
        std::vector<std::pair<double, double>> path;
        if (interpolation == 1) {
            path = {{currentX_, currentY_}, {x, y}};
        } else {
            const bool counterClockwise = interpolation == 3;
            const auto [cx, cy] = arcCentre(x, y, i, j, counterClockwise);
            const double radius = std::hypot(currentX_ - cx, currentY_ - cy);
            // Equal start and end angles would make arcPoints return a full circle. In
            // single-quadrant mode an arc that ends where it starts has no length, so it becomes a
            // two-point path; in multi-quadrant mode it stays a full circle.
            if (radius == 0.0 || (singleQuadrant_ && x == currentX_ && y == currentY_))
                path = {{currentX_, currentY_}, {x, y}};
            else
                path = arcPoints(cx, cy, radius, std::atan2(currentY_ - cy, currentX_ - cx),
                                 std::atan2(y - cy, x - cx), counterClockwise);
        }
        // Closes any open contour first, since sweepAperture builds its polygons in the same
        // current_.
        flushShape();
        current_.flash = false;
        sweepAperture(path, aperture);
        pendingStart_ = false;
    } else if (dCode == 1) {
        current_.flash = false;
        // Polarity is taken while the contour has no segment yet; one already under way keeps the
        // polarity it began with.
        if (current_.points.size() <= 1)
            current_.clear = polarityClear_;
        if (interpolation == 1) {
            // The first draw of a file or after a flash starts at the current point.
            if (pendingStart_ || current_.points.empty()) {
                addPoint(currentX_, currentY_, width);
                pendingStart_ = false;
            }
            addPoint(x, y, width);
            // A draw with width becomes a shape of its own, and its end point opens the next.
            // Draws A to B to C give the shapes A-B and B-C and leave C open. Without width the
            // points gather in one contour until something flushes it.
            if (current_.points.size() > 1 && width > 0.0f) {
                flushShape();
                current_.clear = polarityClear_;
                addPoint(x, y, width);
            }
        } else {
            const bool counterClockwise = interpolation == 3;
            const auto [cx, cy] = arcCentre(x, y, i, j, counterClockwise);
            const double radius = std::hypot(currentX_ - cx, currentY_ - cy);
            const double start = std::atan2(currentY_ - cy, currentX_ - cx);
            const double end = std::atan2(y - cy, x - cx);
            const bool stroke = ap && width > 0.0f;
            // A stroked arc gets its own shape. A lone point left by the previous draw or move is
            // discarded, as the start is added again below. An arc without width skips this and
            // continues the open contour.
            if (stroke) {
                if (current_.points.size() > 1)
                    flushShape();
                else
                    current_.points.clear();
                current_.clear = polarityClear_;
                addPoint(currentX_, currentY_, width);
            }
            pendingStart_ = false;
            const bool degenerate = singleQuadrant_ && x == currentX_ && y == currentY_;
            if (degenerate || radius == 0.0)
                addPoint(x, y, width);
            else
                addArc(cx, cy, radius, start, end, width, counterClockwise);
            if (stroke) {
                flushShape();
                current_.clear = polarityClear_;
                addPoint(x, y, width);
            }
        }
    } else if (dCode == 2) {
        // The flush must come before the attributes change, or the finished contour would take
        // those of the next one. The point added last opens that next contour.
        flushShape();
        current_.flash = false;
        current_.clear = polarityClear_;
        current_.halfWidth = widthValue / 2.0;
        current_.name = "DRILL_SLOT";
        addPoint(x, y, width);
    } else if (dCode == 3) {
        // A flash with an undefined aperture makes no shape, yet the current point still moves to
        // it.
        if (ap) {
            flashAperture(x, y, aperture);
            pendingStart_ = true;
        }
    } else {
        return;
    }
    currentX_ = x;
    currentY_ = y;
    currentI_ = i;
    currentJ_ = j;
}

// Writes finished shapes without going through current_.points, but copies the polarity, flash
// flag, name and half width from current_, so flashAperture must set these first.
void GerberGeometryBuilder::placeOutline(double x, double y, std::int32_t apertureIndex)
{
    const ApertureOutline &outline = outlineAt(apertureIndex);
    const double scale = layer_->unitScale;
    // Each ring goes straight into its own shape, sized once: flashes are most of the points
    // of a pad-heavy layer.
    for (const std::vector<OutlinePoint> &path : outline.paths) {
        if (path.empty())
            continue;
        // appendPoint is bypassed here, so the budget is charged directly. The extra point repeats
        // the first to close the ring: a path of 4 points becomes a shape of 5.
        countPoints(path.size() + 1);
        FabricationShape shape;
        shape.points.resize(path.size() + 1);
        ShapePoint *out = shape.points.data();
        for (const OutlinePoint &p : path) {
            out->x = static_cast<float>((x + p.x) * scale);
            out->y = static_cast<float>((y + p.y) * scale);
            ++out;
        }
        *out = shape.points.front();
        shape.clear = current_.clear;
        shape.flash = current_.flash;
        shape.name = current_.name;
        shape.halfWidth = current_.halfWidth;
        shape.oriented = true;
        keepShape(std::move(shape));
    }
}

void GerberGeometryBuilder::sweepAperture(const std::vector<std::pair<double, double>> &path,
                                          std::int32_t apertureIndex)
{
    const ApertureOutline &outline = outlineAt(apertureIndex);
    current_.clear = polarityClear_;
    if (outline.convex) {
        // A convex outline moved along a segment covers the hull of its two end copies.
        const std::vector<OutlinePoint> &shape = outline.outer.front();
        std::vector<OutlinePoint> both;
        std::vector<OutlinePoint> hull;
        // Each segment gives its own closed polygon. A unit square centred on the path and drawn
        // from (0,0) to (2,0) yields 8 points, whose hull is the rectangle from (-0.5,-0.5) to
        // (2.5,0.5). A segment of no length gives the aperture's own outline.
        for (std::size_t k = 0; k + 1 < path.size(); ++k) {
            both.clear();
            for (const OutlinePoint &p : shape) {
                both.push_back({path[k].first + p.x, path[k].second + p.y});
                both.push_back({path[k + 1].first + p.x, path[k + 1].second + p.y});
            }
            convexHull(both, hull);
            for (const OutlinePoint &p : hull)
                addPoint(p.x, p.y, 0.0f);
            addPoint(hull.front().x, hull.front().y, 0.0f);
            flushShape();
        }
        return;
    }
    // Any other outline: its copies along the path and what each of its edges sweeps.
    for (std::size_t k = 0; k < path.size(); ++k) {
        for (const std::vector<OutlinePoint> &ring : outline.outer) {
            for (const OutlinePoint &p : ring)
                addPoint(path[k].first + p.x, path[k].second + p.y, 0.0f);
            addPoint(path[k].first + ring.front().x, path[k].second + ring.front().y, 0.0f);
            flushShape();
        }
    }
    for (std::size_t k = 0; k + 1 < path.size(); ++k) {
        const double dx = path[k + 1].first - path[k].first;
        const double dy = path[k + 1].second - path[k].second;
        // The copies placed above already cover a segment without length.
        if (dx == 0.0 && dy == 0.0)
            continue;
        for (const std::vector<OutlinePoint> &ring : outline.outer) {
            for (std::size_t e = 0; e < ring.size(); ++e) {
                const OutlinePoint &a = ring[e];
                // The modulo joins the last point to the first, so the ring's closing edge is
                // swept too.
                const OutlinePoint &b = ring[(e + 1) % ring.size()];
                // Edges along the draw sweep no area.
                if (std::fabs((b.x - a.x) * dy - (b.y - a.y) * dx) < 1e-15)
                    continue;
                // Edge a-b and its copy moved by (dx, dy) bound a parallelogram. Edge (0,0)-(0,1)
                // moved by (3,0) gives (0,0), (0,1), (3,1), (3,0) and back to (0,0). The winding
                // depends on the edge's direction, so opposite sides of a ring wind opposite ways.
                const double x0 = path[k].first;
                const double y0 = path[k].second;
                addPoint(x0 + a.x, y0 + a.y, 0.0f);
                addPoint(x0 + b.x, y0 + b.y, 0.0f);
                addPoint(x0 + b.x + dx, y0 + b.y + dy, 0.0f);
                addPoint(x0 + a.x + dx, y0 + a.y + dy, 0.0f);
                addPoint(x0 + a.x, y0 + a.y, 0.0f);
                flushShape();
            }
        }
    }
}

// Repeats the shapes from first onwards; di and dj are steps in file units. An open contour is not
// in shapes_ yet, so it has to be flushed before the call.
void GerberGeometryBuilder::repeatBlock(std::size_t first, int nx, int ny, double di, double dj)
{
    // Fixed before any copy is added, so that copies are not copied again.
    const std::size_t end = shapes_.size();
    if (first >= end || (nx <= 1 && ny <= 1))
        return;
    const double scale = layer_ ? layer_->unitScale : 1.0;
    for (int b = 0; b < ny; ++b) {
        for (int a = 0; a < nx; ++a) {
            // The originals already stand at position (0, 0): a 3 by 2 block adds 5 copies.
            if (a == 0 && b == 0)
                continue;
            // Stored points are already scaled, so the step is scaled to match. Multiplying by the
            // index avoids adding up rounding errors from copy to copy.
            const float dx = static_cast<float>(a * di * scale);
            const float dy = static_cast<float>(b * dj * scale);
            for (std::size_t k = first; k < end; ++k) {
                countPoints(shapes_[k].points.size());
                // A separate copy is needed because keepShape appends to shapes_, which may move
                // its elements. Going through keepShape also records the repeated flashes in
                // flashShapes_.
                FabricationShape copy = shapes_[k];
                for (ShapePoint &p : copy.points) {
                    p.x += dx;
                    p.y += dy;
                }
                keepShape(std::move(copy));
            }
        }
    }
}

void GerberGeometryBuilder::flashAperture(double x, double y, std::int32_t apertureIndex)
{
    const Aperture &ap = *apertureAt(apertureIndex);
    // Has to precede the assignments below, or an open contour would be stored as a flash under
    // this aperture's name.
    flushShape();
    current_.flash = true;
    current_.clear = polarityClear_;
    current_.name = ap.name;
    if (isCircleAperture(ap))
        current_.halfWidth = ap.params.front() / 2.0;
    placeOutline(x, y, apertureIndex);
    flushShape();
    current_.clear = polarityClear_;
}

std::vector<FabricationShape> buildLayerShapes(const PcbFabricationFile &file,
                                               GerberGeometryBuilder &builder,
                                               JobContext *context)
{
    builder.reset();
    const FabricationLayer *layer = file.layer();
    if (!layer)
        return {};
    builder.attach(layer);
    // Most operations make one shape: the shapes grow without moving all earlier ones.
    builder.reserveShapes(layer->commands.size());
    bool region = false;
    // The open step-and-repeat block: its first shape and its copies.
    std::size_t blockStart = 0;
    // One by one makes repeatBlock do nothing, so shapes made before the first StepRepeat stay
    // single.
    int blockX = 1;
    int blockY = 1;
    double blockI = 0.0;
    double blockJ = 0.0;
    // The replay is the cheaper part: a tenth of the progress, checked every few thousand
    // commands.
    constexpr std::size_t kCheckEvery = 4096;
    const std::size_t total = layer->commands.size();
    std::size_t done = 0;
    for (const FabricationCommand &command : layer->commands) {
        if (context && ++done % kCheckEvery == 0) {
            context->throwIfCancelled();
            context->progress(0.1 * static_cast<double>(done) / static_cast<double>(total));
        }
        switch (command.kind) {
        case CommandKind::StepRepeat:
            // The order matters: the flush puts the last contour into the old block, the repeat
            // uses the old counts and steps, and blockStart is read after the copies so that the
            // new block leaves them out. Each StepRepeat ends the one before it, so blocks do not
            // nest.
            builder.flushShape();
            builder.repeatBlock(blockStart, blockX, blockY, blockI, blockJ);
            blockStart = builder.shapes().size();
            blockX = static_cast<int>(command.x);
            blockY = static_cast<int>(command.y);
            blockI = command.i;
            blockJ = command.j;
            break;
        case CommandKind::PolarityChange:
            builder.setPolarityClear(command.value != 0);
            break;
        case CommandKind::RegionMode:
            // A region's contour ends with the region.
            if (region != (command.value != 0))
                builder.flushShape();
            region = command.value != 0;
            break;
        case CommandKind::QuadrantMode:
            builder.setSingleQuadrant(command.value == 0);
            break;
        case CommandKind::Operation: {
            // Inside a region or in an outline file, draws trace a contour whatever aperture is
            // selected, so -1 is passed in its place.
            const bool plain = region || file.isOutlineFile;
            builder.applyOperation(command.x, command.y, command.i, command.j,
                                   plain ? -1 : command.aperture, command.dCode,
                                   command.interpolation, plain);
            break;
        }
        }
    }
    // No later command closes the last contour or the last block, so both are finished here, in
    // the same order as at a StepRepeat.
    builder.flushShape();
    builder.repeatBlock(blockStart, blockX, blockY, blockI, blockJ);
    return builder.assembleShapes(file.isExcellon || file.isPlatedDrill, file.isOutlineFile, -1,
                                  context);
}

std::vector<FabricationShape> buildLayerShapes(const PcbFabricationFile &file)
{
    // The builder lives for this call alone, so its outline cache is not shared between calls.
    GerberGeometryBuilder builder;
    // Nobody can ask this builder for the flashes alone.
    builder.setKeepFlashShapes(false);
    return buildLayerShapes(file, builder);
}
