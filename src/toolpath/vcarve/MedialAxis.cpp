#include "MedialAxis.h"

#include "internal/ContourArcs.h"
#include "internal/StopReader.h"
#include "../ToolpathError.h"

#include <platform/StoppableWork.h>

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>

#include <boost/polygon/voronoi.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>

namespace toolpath {

// A named namespace rather than an anonymous one: unity batches put other V-carve sources
// with helpers of the same names into this translation unit.
namespace segvoronoi {

using VoronoiDiagram = boost::polygon::voronoi_diagram<double>;
using VoronoiEdge = VoronoiDiagram::edge_type;
using VoronoiCell = VoronoiDiagram::cell_type;
using VoronoiVertex = VoronoiDiagram::vertex_type;

constexpr char kOverflowMessage[] =
    "Segment Voronoi coordinates must fit in signed 32-bit integers";
constexpr char kNonFiniteMessage[] = "Segment Voronoi contours must have finite coordinates";
constexpr double kMedialPi = 3.14159265358979323846;
// Samples of one call, about 120 MB of points: a step far too fine for the outline's size
// is refused instead of filling memory.
constexpr std::size_t kMaxMedialSamples = 5000000;
constexpr int kMaxParabolaDepth = 20;
// How far the radius between two samples of a straight medial edge may differ from the line
// between theirs, in millimetres. Between two corners of the outline the radius grows as a
// hyperbola along the edge, above that line's chord: a cut between coarse samples would run
// deeper than the corners allow.
constexpr double kRadiusChordTolerance = 0.001;
// From this many points (the union) or segments (the diagram) the library call runs aside with
// the job's Stop: below, it takes a few milliseconds, less than the thread would cost.
constexpr std::size_t kAsideUnits = 8192;

// One segment handed to the diagram, in scaled units; its place in the list is its source
// index. The vertex ids are the arc ids shared with the neighbouring segments at p0 and p1.
struct BoundarySegment
{
    glm::dvec2 p0;
    glm::dvec2 p1;
    std::size_t contour = 0;
    std::int32_t arcId = -1;
    std::int32_t startArcId = -1;
    std::int32_t endArcId = -1;
};

struct CellSource
{
    bool isPoint = false;
    glm::dvec2 point;
    std::int32_t arcId = -1;
    const BoundarySegment *segment = nullptr;
};

std::int32_t mergeArcIds(std::int32_t a, std::int32_t b)
{
    if (a == -1)
        return b;
    if (b == -1 || a == b)
        return a;
    return -1;
}

double distanceToSegment(const glm::dvec2 &p, const BoundarySegment &segment)
{
    const glm::dvec2 d = segment.p1 - segment.p0;
    const double lengthSq = glm::dot(d, d);
    if (lengthSq <= 0.0)
        return glm::distance(p, segment.p0);
    const double t = std::clamp(glm::dot(p - segment.p0, d) / lengthSq, 0.0, 1.0);
    return glm::distance(p, segment.p0 + d * t);
}

double distanceToSource(const glm::dvec2 &p, const CellSource &source)
{
    return source.isPoint ? glm::distance(p, source.point) : distanceToSegment(p, *source.segment);
}

double shoelace(const std::vector<glm::dvec2> &points)
{
    double sum = 0.0;
    for (std::size_t i = 0, j = points.size() - 1; i < points.size(); j = i++)
        sum += (points[j].x - points[i].x) * (points[j].y + points[i].y);
    return sum * 0.5;
}

// Options with the lengths in scaled units.
struct ScaledOptions
{
    double scale;
    double lineStep;
    double pointTolerance;
    double arcFittingLength;
};

class SegmentVoronoiMedialAxis
{
public:
    SegmentVoronoiMedialAxis(const Clip::PathsD &contours, const MedialAxisOptions &options,
                             const JobContext *job)
        : options_(options), stop_(job), scaled_{options.integer_scale,
                                     options.line_step * options.integer_scale,
                                     options.point_tolerance * options.integer_scale,
                                     options.arc_fitting_length * options.integer_scale}
    {
        buildBoundarySegments(contours);
    }

    std::vector<MedialPath> compute()
    {
        std::vector<MedialPath> result;
        if (segments_.empty())
            return result;
        stop_.now();
        std::vector<std::array<std::int32_t, 4>> ends;
        ends.reserve(segments_.size());
        for (const BoundarySegment &s : segments_)
            ends.push_back({static_cast<std::int32_t>(s.p0.x), static_cast<std::int32_t>(s.p0.y),
                            static_cast<std::int32_t>(s.p1.x), static_cast<std::int32_t>(s.p1.y)});
        // The diagram of a large drawing is one call of seconds that cannot look at Stop.
        const JobContext *aside = vcarve::jobFor(stop_, ends.size(), kAsideUnits);
        diagram_ = runStoppable(aside, "medial axis diagram", [ends = std::move(ends)] {
            boost::polygon::voronoi_builder<std::int32_t> builder;
            for (const std::array<std::int32_t, 4> &e : ends)
                builder.insert_segment(e[0], e[1], e[2], e[3]);
            auto diagram = std::make_unique<VoronoiDiagram>();
            builder.construct(diagram.get());
            return diagram;
        });
        stop_.now();
        degrees_.assign(diagram_->num_vertices(), -1);

        std::vector<const VoronoiEdge *> kept;
        for (const VoronoiEdge &edge : diagram_->edges()) {
            stop_.done();
            if (isMedialEdge(edge))
                kept.push_back(&edge);
        }
        // A Voronoi edge of non-crossing segments meets the outline only at its ends, so one
        // interior point tells whether the whole edge lies inside.
        Clip::PathD middles;
        middles.reserve(kept.size());
        for (const VoronoiEdge *edge : kept) {
            const glm::dvec2 m = edgeMiddle(*edge);
            middles.push_back({m.x, m.y});
        }
        const std::vector<Clip::PointInPolygonResult> where =
            Clip::PointsInPaths(middles, regionContours_);

        setSampleBounds();
        refuseOversampling(kept, where);
        stop_.now();
        for (std::size_t i = 0; i < kept.size(); ++i) {
            stop_.done();
            if (where[i] == Clip::PointInPolygonResult::IsOutside)
                continue;
            MedialPath piece = measure(*kept[i], sample(*kept[i]));
            stop_.done(piece.size());
            if (piece.size() >= 2 && pathLength(piece) >= options_.min_path_length)
                result.push_back(std::move(piece));
        }
        return result;
    }

private:
    static std::uint64_t gridKey(std::int64_t x, std::int64_t y)
    {
        return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) << 32) |
               static_cast<std::uint32_t>(y);
    }

    // Crossing contours (overlapping letters, a self-intersecting import) would hand the
    // diagram crossing segments, for which it has no meaning; the even-odd union of the
    // rounded contours bounds the same region with rings that meet only at points. Arc
    // recognition needs the unrounded points (rounding moves the three-point circles of short
    // segments far), so each rounded input point remembers the input point it came from.
    Clip::Paths64 roundedRegion(const Clip::PathsD &contours)
    {
        const double s = scaled_.scale;
        Clip::Paths64 rounded;
        rounded.reserve(contours.size());
        std::size_t points = 0;
        for (const Clip::PathD &contour : contours) {
            Clip::Path64 path;
            path.reserve(contour.size());
            stop_.done(contour.size());
            points += contour.size();
            for (const Clip::PointD &p : contour) {
                if (!std::isfinite(p.x) || !std::isfinite(p.y))
                    throw ToolpathArgumentError(kNonFiniteMessage);
                const glm::dvec2 q{std::round(p.x * s), std::round(p.y * s)};
                checkRange(q);
                const Clip::Point64 key{static_cast<std::int64_t>(q.x),
                                        static_cast<std::int64_t>(q.y)};
                inputPoints_.emplace(gridKey(key.x, key.y), p);
                path.push_back(key);
            }
            rounded.push_back(std::move(path));
        }
        const JobContext *aside = vcarve::jobFor(stop_, points, kAsideUnits);
        return runStoppable(aside, "medial axis union", [rounded = std::move(rounded)] {
            return Clip::Union(rounded, Clip::FillRule::EvenOdd);
        });
    }

    Clip::PointD inputPoint(const Clip::Point64 &p) const
    {
        const auto found = inputPoints_.find(gridKey(p.x, p.y));
        if (found != inputPoints_.end())
            return found->second;
        const double s = scaled_.scale;
        return {static_cast<double>(p.x) / s, static_cast<double>(p.y) / s};
    }

    void buildBoundarySegments(const Clip::PathsD &contours)
    {
        const Clip::Paths64 rings = roundedRegion(contours);
        stop_.now();
        std::int32_t arcCounter = 0;
        for (std::size_t i = 0; i < rings.size(); ++i) {
            stop_.done(rings[i].size());
            std::vector<glm::dvec2> kept;
            Clip::PathD keptInput;
            for (const Clip::Point64 &p : rings[i]) {
                const glm::dvec2 q{static_cast<double>(p.x), static_cast<double>(p.y)};
                if (kept.empty() || glm::distance(q, kept.back()) > scaled_.pointTolerance) {
                    kept.push_back(q);
                    keptInput.push_back(inputPoint(p));
                }
            }
            if (kept.size() >= 2 &&
                glm::distance(kept.back(), kept.front()) <= scaled_.pointTolerance) {
                kept.pop_back();
                keptInput.pop_back();
            }
            if (kept.size() < 2)
                continue;
            const double area = shoelace(kept);
            if (area == 0.0 || std::isnan(area))
                continue;
            const std::vector<std::int32_t> ids =
                recognizeContourArcs(keptInput, options_, arcCounter);
            const std::size_t m = kept.size();
            for (std::size_t j = 0; j < m; ++j) {
                const glm::dvec2 &a = kept[j];
                const glm::dvec2 &b = kept[(j + 1) % m];
                if (a.x == b.x && a.y == b.y)
                    continue;
                BoundarySegment segment;
                segment.p0 = a;
                segment.p1 = b;
                segment.contour = i;
                segment.arcId = ids[j];
                segment.startArcId = mergeArcIds(ids[(j + m - 1) % m], ids[j]);
                segment.endArcId = mergeArcIds(ids[j], ids[(j + 1) % m]);
                segments_.push_back(segment);
            }
            Clip::PathD region;
            region.reserve(m);
            for (const glm::dvec2 &p : kept) {
                region.push_back({p.x, p.y});
                minX_ = std::min(minX_, p.x);
                maxX_ = std::max(maxX_, p.x);
                minY_ = std::min(minY_, p.y);
                maxY_ = std::max(maxY_, p.y);
            }
            regionContours_.push_back(std::move(region));
        }
    }

    static void checkRange(const glm::dvec2 &p)
    {
        constexpr double lo = static_cast<double>(std::numeric_limits<std::int32_t>::min());
        constexpr double hi = static_cast<double>(std::numeric_limits<std::int32_t>::max());
        if (!(p.x >= lo && p.x <= hi && p.y >= lo && p.y <= hi))
            throw ToolpathError(kOverflowMessage);
    }

    CellSource cellSource(const VoronoiCell &cell) const
    {
        const BoundarySegment &segment = segments_[cell.source_index()];
        if (cell.contains_segment())
            return {false, {}, segment.arcId, &segment};
        if (cell.source_category() == boost::polygon::SOURCE_CATEGORY_SEGMENT_END_POINT)
            return {true, segment.p1, segment.endArcId, &segment};
        return {true, segment.p0, segment.startArcId, &segment};
    }

    int primaryDegree(const VoronoiVertex *vertex)
    {
        const std::size_t index = static_cast<std::size_t>(vertex - &diagram_->vertices().front());
        int &degree = degrees_[index];
        if (degree >= 0)
            return degree;
        degree = 0;
        const VoronoiEdge *edge = vertex->incident_edge();
        do {
            if (edge->is_primary() && edge->is_finite())
                ++degree;
            edge = edge->rot_next();
        } while (edge != vertex->incident_edge());
        return degree;
    }

    bool isCornerSpoke(const CellSource &a, const CellSource &b) const
    {
        if (options_.collinear_angle_degrees <= 0.0 || a.isPoint || b.isPoint)
            return false;
        const double tol = std::max(scaled_.pointTolerance, 2.220446049250313e-16);
        const BoundarySegment &sa = *a.segment;
        const BoundarySegment &sb = *b.segment;
        const auto near = [tol](const glm::dvec2 &p, const glm::dvec2 &q) {
            return glm::distance(p, q) <= tol;
        };
        double sign;
        if (near(sa.p0, sb.p0) || near(sa.p1, sb.p1))
            sign = -1.0;
        else if (near(sa.p0, sb.p1) || near(sa.p1, sb.p0))
            sign = 1.0;
        else
            return false;
        const glm::dvec2 d1 = sa.p1 - sa.p0;
        const glm::dvec2 d2 = sb.p1 - sb.p0;
        const double l1 = glm::length(d1);
        const double l2 = glm::length(d2);
        return l1 > 0.0 && l2 > 0.0 &&
               sign * glm::dot(d1, d2) / (l1 * l2) >=
                   std::cos(options_.collinear_angle_degrees * kMedialPi / 180.0);
    }

    // The spokes a polygonised arc grows toward its own vertices.
    bool isArcSpur(const VoronoiEdge &edge, const CellSource &a, const CellSource &b)
    {
        if (options_.medial_axis_method != 0 || !options_.arc_fitting)
            return false;
        const int d0 = primaryDegree(edge.vertex0());
        const int d1 = primaryDegree(edge.vertex1());
        const bool leaf = (d0 == 1 && d1 > 1) || (d1 == 1 && d0 > 1);
        return leaf && a.arcId == b.arcId && a.arcId >= 0 &&
               a.segment->contour == b.segment->contour &&
               glm::distance(a.segment->p0, a.segment->p1) <= scaled_.arcFittingLength &&
               glm::distance(b.segment->p0, b.segment->p1) <= scaled_.arcFittingLength;
    }

    bool isMedialEdge(const VoronoiEdge &edge)
    {
        if (!edge.is_primary() || !edge.is_finite() || edge.twin() < &edge)
            return false;
        const CellSource a = cellSource(*edge.cell());
        const CellSource b = cellSource(*edge.twin()->cell());
        return !isCornerSpoke(a, b) && !isArcSpur(edge, a, b);
    }

    // The parabola of a curved edge: focus at the point source, directrix along the segment.
    struct Parabola
    {
        glm::dvec2 p0;
        glm::dvec2 d; // unit direction of the directrix
        glm::dvec2 focus;

        double position(const glm::dvec2 &v) const { return glm::dot(d, v - p0); }

        glm::dvec2 at(double t) const
        {
            const double u = d.x * (focus.y - p0.y) - d.y * (focus.x - p0.x);
            if (std::fabs(u) < 1e-14)
                return {p0.x + d.x * t, p0.y + d.y * t};
            const double e = t - glm::dot(d, focus - p0);
            const double h = (e * e + u * u) / (2.0 * u);
            return {p0.x + d.x * t - d.y * h, p0.y + d.y * t + d.x * h};
        }
    };

    // The parabola of a curved edge between a point and a segment; false for other edges,
    // which are sampled straight.
    bool parabolaOf(const VoronoiEdge &edge, Parabola &parabola) const
    {
        if (edge.is_linear())
            return false;
        const CellSource a = cellSource(*edge.cell());
        const CellSource b = cellSource(*edge.twin()->cell());
        if (a.isPoint == b.isPoint)
            return false;
        const CellSource &point = a.isPoint ? a : b;
        const BoundarySegment &line = *(a.isPoint ? b : a).segment;
        const glm::dvec2 dir = line.p1 - line.p0;
        const double length = glm::length(dir);
        parabola = {line.p0, {dir.x / length, dir.y / length}, point.point};
        return true;
    }

    static glm::dvec2 vertexOf(const VoronoiVertex *v) { return {v->x(), v->y()}; }

    glm::dvec2 edgeMiddle(const VoronoiEdge &edge) const
    {
        const glm::dvec2 a = vertexOf(edge.vertex0());
        const glm::dvec2 b = vertexOf(edge.vertex1());
        Parabola parabola;
        if (parabolaOf(edge, parabola))
            return parabola.at((parabola.position(a) + parabola.position(b)) * 0.5);
        return {(a.x + b.x) * 0.5, (a.y + b.y) * 0.5};
    }

    // An inside edge runs within the outline's box; a convex curve there is shorter than the
    // box's perimeter, and the chords of a parabola split by parameter stay within a few times
    // its length in steps, so four perimeters in steps bound every honest edge.
    void setSampleBounds()
    {
        const double perimeter = 2.0 * ((maxX_ - minX_) + (maxY_ - minY_));
        const double perEdge = std::ceil(4.0 * perimeter / scaled_.lineStep) + 16.0;
        maxEdgeSamples_ = perEdge < static_cast<double>(kMaxMedialSamples)
                              ? static_cast<std::size_t>(perEdge)
                              : kMaxMedialSamples;
    }

    [[noreturn]] void refuseEdge() const
    {
        throw ToolpathArgumentError("Segment Voronoi medial axis: an edge needs more than " +
                                    std::to_string(maxEdgeSamples_) +
                                    " samples for the outline's size; do the contours cross?");
    }

    [[noreturn]] static void refuseTotal()
    {
        throw ToolpathArgumentError("Segment Voronoi medial axis needs more than " +
                                    std::to_string(kMaxMedialSamples) +
                                    " samples; line_step is too small for the outline");
    }

    // Refuses before any sample is made when the straight spans of the inside edges alone
    // exceed the budget; curved edges only add to that count.
    void refuseOversampling(const std::vector<const VoronoiEdge *> &kept,
                            const std::vector<Clip::PointInPolygonResult> &where) const
    {
        double estimate = 0.0;
        for (std::size_t i = 0; i < kept.size(); ++i)
            if (where[i] != Clip::PointInPolygonResult::IsOutside)
                estimate += std::max(1.0, std::ceil(glm::distance(vertexOf(kept[i]->vertex0()),
                                                                  vertexOf(kept[i]->vertex1())) /
                                                    scaled_.lineStep)) +
                            1.0;
        if (!(estimate <= static_cast<double>(kMaxMedialSamples)))
            refuseTotal();
    }

    void countSample(std::vector<glm::dvec2> &points, const glm::dvec2 &p)
    {
        if (points.size() >= maxEdgeSamples_)
            refuseEdge();
        if (++totalSamples_ > kMaxMedialSamples)
            refuseTotal();
        points.push_back(p);
    }

    void sampleParabola(const Parabola &parabola, const glm::dvec2 &a, double ta,
                        const glm::dvec2 &b, double tb, int depth, std::vector<glm::dvec2> &out)
    {
        const double chord = glm::distance(a, b);
        if (!std::isfinite(chord) || chord <= scaled_.lineStep || depth >= kMaxParabolaDepth) {
            countSample(out, b);
            return;
        }
        const double tm = (ta + tb) * 0.5;
        const glm::dvec2 m = parabola.at(tm);
        sampleParabola(parabola, a, ta, m, tm, depth + 1, out);
        sampleParabola(parabola, m, tm, b, tb, depth + 1, out);
    }

    std::vector<glm::dvec2> sample(const VoronoiEdge &edge)
    {
        const glm::dvec2 a = vertexOf(edge.vertex0());
        const glm::dvec2 b = vertexOf(edge.vertex1());
        std::vector<glm::dvec2> points;
        Parabola parabola;
        if (parabolaOf(edge, parabola)) {
            countSample(points, a);
            sampleParabola(parabola, a, parabola.position(a), b, parabola.position(b), 0, points);
            return points;
        }
        const double length = glm::distance(a, b);
        const double steps = std::max(1.0, std::ceil(length / scaled_.lineStep));
        if (!(steps < static_cast<double>(maxEdgeSamples_)))
            refuseEdge();
        const std::size_t k = static_cast<std::size_t>(steps);
        points.reserve(k + 1);
        const CellSource sa = cellSource(*edge.cell());
        const CellSource sb = cellSource(*edge.twin()->cell());
        // Between two segments the radius runs linearly along the edge; a corner on either
        // side bends it.
        const bool bent = sa.isPoint || sb.isPoint;
        glm::dvec2 previous = a;
        for (std::size_t i = 0; i <= k; ++i) {
            const double f = static_cast<double>(i) / static_cast<double>(k);
            const glm::dvec2 p{a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f};
            if (bent && i > 0)
                sampleBentSpan(sa, sb, previous, p, 0, points);
            else
                countSample(points, p);
            previous = p;
        }
        return points;
    }

    // The span after p0 (already sampled) to p1, halved until the radius at each half's middle
    // lies within the tolerance of the line between its ends' radii.
    void sampleBentSpan(const CellSource &sa, const CellSource &sb, const glm::dvec2 &p0,
                        const glm::dvec2 &p1, int depth, std::vector<glm::dvec2> &out)
    {
        const auto radius = [&](const glm::dvec2 &p) {
            return (distanceToSource(p, sa) + distanceToSource(p, sb)) * 0.5;
        };
        const glm::dvec2 m = (p0 + p1) * 0.5;
        const double chord = (radius(p0) + radius(p1)) * 0.5;
        if (depth >= kMaxParabolaDepth ||
            !(std::abs(chord - radius(m)) > kRadiusChordTolerance * scaled_.scale)) {
            countSample(out, p1);
            return;
        }
        sampleBentSpan(sa, sb, p0, m, depth + 1, out);
        sampleBentSpan(sa, sb, m, p1, depth + 1, out);
    }

    MedialPath measure(const VoronoiEdge &edge, const std::vector<glm::dvec2> &points) const
    {
        const CellSource a = cellSource(*edge.cell());
        const CellSource b = cellSource(*edge.twin()->cell());
        const double s = scaled_.scale;
        MedialPath path;
        path.reserve(points.size());
        for (const glm::dvec2 &p : points) {
            const double radius = (distanceToSource(p, a) + distanceToSource(p, b)) * 0.5 / s;
            path.push_back({p.x / s, p.y / s, radius});
        }
        return path;
    }

    static double pathLength(const MedialPath &path)
    {
        double length = 0.0;
        for (std::size_t i = 1; i < path.size(); ++i)
            length += std::hypot(path[i].x - path[i - 1].x, path[i].y - path[i - 1].y);
        return length;
    }

    const MedialAxisOptions &options_;
    vcarve::StopReader stop_;
    const ScaledOptions scaled_;
    std::vector<BoundarySegment> segments_;
    Clip::PathsD regionContours_;
    std::unordered_map<std::uint64_t, Clip::PointD> inputPoints_;
    double minX_ = std::numeric_limits<double>::infinity();
    double maxX_ = -std::numeric_limits<double>::infinity();
    double minY_ = std::numeric_limits<double>::infinity();
    double maxY_ = -std::numeric_limits<double>::infinity();
    std::unique_ptr<VoronoiDiagram> diagram_;
    std::vector<int> degrees_;
    std::size_t maxEdgeSamples_ = 0;
    std::size_t totalSamples_ = 0;
};

} // namespace segvoronoi

std::vector<MedialPath> computeSegmentVoronoiMedialAxis(const Clip::PathsD &contours,
                                                        const MedialAxisOptions &options,
                                                        const JobContext *job)
{
    validateSegmentVoronoiOptions(options);
    return segvoronoi::SegmentVoronoiMedialAxis(contours, options, job).compute();
}

} // namespace toolpath
