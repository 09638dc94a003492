#include "MedialAxis.h"

#include "ContourArcs.h"

#include <boost/polygon/voronoi.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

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

struct MedialVec
{
    double x = 0.0;
    double y = 0.0;
};

MedialVec medialSub(const MedialVec &a, const MedialVec &b)
{
    return {a.x - b.x, a.y - b.y};
}

double medialDot(const MedialVec &a, const MedialVec &b)
{
    return a.x * b.x + a.y * b.y;
}

double medialLength(const MedialVec &a)
{
    return std::hypot(a.x, a.y);
}

double medialDistance(const MedialVec &a, const MedialVec &b)
{
    return medialLength(medialSub(a, b));
}

// One segment handed to the diagram, in scaled units; its place in the list is its source
// index. The vertex ids are the arc ids shared with the neighbouring segments at p0 and p1.
struct BoundarySegment
{
    MedialVec p0;
    MedialVec p1;
    std::size_t contour = 0;
    std::int32_t arcId = -1;
    std::int32_t startArcId = -1;
    std::int32_t endArcId = -1;
};

struct CellSource
{
    bool isPoint = false;
    MedialVec point;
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

double distanceToSegment(const MedialVec &p, const BoundarySegment &segment)
{
    const MedialVec d = medialSub(segment.p1, segment.p0);
    const double lengthSq = medialDot(d, d);
    if (lengthSq <= 0.0)
        return medialDistance(p, segment.p0);
    const double t = std::clamp(medialDot(medialSub(p, segment.p0), d) / lengthSq, 0.0, 1.0);
    return medialDistance(p, {segment.p0.x + d.x * t, segment.p0.y + d.y * t});
}

double distanceToSource(const MedialVec &p, const CellSource &source)
{
    return source.isPoint ? medialDistance(p, source.point) : distanceToSegment(p, *source.segment);
}

double shoelace(const std::vector<MedialVec> &points)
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
    SegmentVoronoiMedialAxis(const Clip::PathsD &contours, const MedialAxisOptions &options)
        : options_(options), scaled_{options.integer_scale,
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
        boost::polygon::voronoi_builder<std::int32_t> builder;
        for (const BoundarySegment &s : segments_)
            builder.insert_segment(
                static_cast<std::int32_t>(s.p0.x), static_cast<std::int32_t>(s.p0.y),
                static_cast<std::int32_t>(s.p1.x), static_cast<std::int32_t>(s.p1.y));
        builder.construct(&diagram_);
        degrees_.assign(diagram_.num_vertices(), -1);

        std::vector<const VoronoiEdge *> kept;
        for (const VoronoiEdge &edge : diagram_.edges())
            if (isMedialEdge(edge))
                kept.push_back(&edge);
        // A Voronoi edge of non-crossing segments meets the outline only at its ends, so one
        // interior point tells whether the whole edge lies inside.
        Clip::PathD middles;
        middles.reserve(kept.size());
        for (const VoronoiEdge *edge : kept) {
            const MedialVec m = edgeMiddle(*edge);
            middles.push_back({m.x, m.y});
        }
        const std::vector<Clip::PointInPolygonResult> where =
            Clip::PointsInPaths(middles, regionContours_);

        setSampleBounds();
        refuseOversampling(kept, where);
        for (std::size_t i = 0; i < kept.size(); ++i) {
            if (where[i] == Clip::PointInPolygonResult::IsOutside)
                continue;
            MedialPath piece = measure(*kept[i], sample(*kept[i]));
            if (piece.size() >= 2 && pathLength(piece) >= options_.min_path_length)
                result.push_back(std::move(piece));
        }
        return result;
    }

private:
    void buildBoundarySegments(const Clip::PathsD &contours)
    {
        const double s = scaled_.scale;
        std::int32_t arcCounter = 0;
        for (std::size_t i = 0; i < contours.size(); ++i) {
            std::vector<MedialVec> kept;
            Clip::PathD keptInput;
            for (const Clip::PointD &p : contours[i]) {
                if (!std::isfinite(p.x) || !std::isfinite(p.y))
                    throw std::invalid_argument(kNonFiniteMessage);
                const MedialVec q{std::round(p.x * s), std::round(p.y * s)};
                if (!std::isfinite(q.x) || !std::isfinite(q.y))
                    throw std::overflow_error(kOverflowMessage);
                if (kept.empty() || medialDistance(q, kept.back()) > scaled_.pointTolerance) {
                    kept.push_back(q);
                    keptInput.push_back(p);
                }
            }
            if (kept.size() >= 2 &&
                medialDistance(kept.back(), kept.front()) <= scaled_.pointTolerance) {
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
                const MedialVec &a = kept[j];
                const MedialVec &b = kept[(j + 1) % m];
                if (a.x == b.x && a.y == b.y)
                    continue;
                checkRange(a);
                checkRange(b);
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
            for (const MedialVec &p : kept) {
                region.push_back({p.x, p.y});
                minX_ = std::min(minX_, p.x);
                maxX_ = std::max(maxX_, p.x);
                minY_ = std::min(minY_, p.y);
                maxY_ = std::max(maxY_, p.y);
            }
            regionContours_.push_back(std::move(region));
        }
    }

    static void checkRange(const MedialVec &p)
    {
        constexpr double lo = static_cast<double>(std::numeric_limits<std::int32_t>::min());
        constexpr double hi = static_cast<double>(std::numeric_limits<std::int32_t>::max());
        if (!(p.x >= lo && p.x <= hi && p.y >= lo && p.y <= hi))
            throw std::overflow_error(kOverflowMessage);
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
        const std::size_t index = static_cast<std::size_t>(vertex - &diagram_.vertices().front());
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
        const auto near = [tol](const MedialVec &p, const MedialVec &q) {
            return medialDistance(p, q) <= tol;
        };
        double sign;
        if (near(sa.p0, sb.p0) || near(sa.p1, sb.p1))
            sign = -1.0;
        else if (near(sa.p0, sb.p1) || near(sa.p1, sb.p0))
            sign = 1.0;
        else
            return false;
        const MedialVec d1 = medialSub(sa.p1, sa.p0);
        const MedialVec d2 = medialSub(sb.p1, sb.p0);
        const double l1 = medialLength(d1);
        const double l2 = medialLength(d2);
        return l1 > 0.0 && l2 > 0.0 &&
               sign * medialDot(d1, d2) / (l1 * l2) >=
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
               medialDistance(a.segment->p0, a.segment->p1) <= scaled_.arcFittingLength &&
               medialDistance(b.segment->p0, b.segment->p1) <= scaled_.arcFittingLength;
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
        MedialVec p0;
        MedialVec d; // unit direction of the directrix
        MedialVec focus;

        double position(const MedialVec &v) const { return medialDot(d, medialSub(v, p0)); }

        MedialVec at(double t) const
        {
            const double u = d.x * (focus.y - p0.y) - d.y * (focus.x - p0.x);
            if (std::fabs(u) < 1e-14)
                return {p0.x + d.x * t, p0.y + d.y * t};
            const double e = t - medialDot(d, medialSub(focus, p0));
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
        const MedialVec dir = medialSub(line.p1, line.p0);
        const double length = medialLength(dir);
        parabola = {line.p0, {dir.x / length, dir.y / length}, point.point};
        return true;
    }

    static MedialVec vertexOf(const VoronoiVertex *v) { return {v->x(), v->y()}; }

    MedialVec edgeMiddle(const VoronoiEdge &edge) const
    {
        const MedialVec a = vertexOf(edge.vertex0());
        const MedialVec b = vertexOf(edge.vertex1());
        Parabola parabola;
        if (parabolaOf(edge, parabola))
            return parabola.at((parabola.position(a) + parabola.position(b)) * 0.5);
        return {(a.x + b.x) * 0.5, (a.y + b.y) * 0.5};
    }

    // An inside edge runs within the outline's box; a convex curve there is shorter than the
    // box's perimeter, so twice that in steps bounds every honest edge.
    void setSampleBounds()
    {
        const double perimeter = 2.0 * ((maxX_ - minX_) + (maxY_ - minY_));
        const double perEdge = std::ceil(2.0 * perimeter / scaled_.lineStep) + 2.0;
        maxEdgeSamples_ = perEdge < static_cast<double>(kMaxMedialSamples)
                              ? static_cast<std::size_t>(perEdge)
                              : kMaxMedialSamples;
    }

    [[noreturn]] void refuseEdge() const
    {
        throw std::invalid_argument("Segment Voronoi medial axis: an edge needs more than " +
                                    std::to_string(maxEdgeSamples_) +
                                    " samples for the outline's size; do the contours cross?");
    }

    [[noreturn]] static void refuseTotal()
    {
        throw std::invalid_argument("Segment Voronoi medial axis needs more than " +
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
                estimate += std::max(1.0, std::ceil(medialDistance(vertexOf(kept[i]->vertex0()),
                                                                   vertexOf(kept[i]->vertex1())) /
                                                    scaled_.lineStep)) +
                            1.0;
        if (!(estimate <= static_cast<double>(kMaxMedialSamples)))
            refuseTotal();
    }

    void countSample(std::vector<MedialVec> &points, const MedialVec &p)
    {
        if (points.size() >= maxEdgeSamples_)
            refuseEdge();
        if (++totalSamples_ > kMaxMedialSamples)
            refuseTotal();
        points.push_back(p);
    }

    void sampleParabola(const Parabola &parabola, const MedialVec &a, double ta, const MedialVec &b,
                        double tb, int depth, std::vector<MedialVec> &out)
    {
        const double chord = medialDistance(a, b);
        if (!std::isfinite(chord) || chord <= scaled_.lineStep || depth >= kMaxParabolaDepth) {
            countSample(out, b);
            return;
        }
        const double tm = (ta + tb) * 0.5;
        const MedialVec m = parabola.at(tm);
        sampleParabola(parabola, a, ta, m, tm, depth + 1, out);
        sampleParabola(parabola, m, tm, b, tb, depth + 1, out);
    }

    std::vector<MedialVec> sample(const VoronoiEdge &edge)
    {
        const MedialVec a = vertexOf(edge.vertex0());
        const MedialVec b = vertexOf(edge.vertex1());
        std::vector<MedialVec> points;
        Parabola parabola;
        if (parabolaOf(edge, parabola)) {
            countSample(points, a);
            sampleParabola(parabola, a, parabola.position(a), b, parabola.position(b), 0, points);
            return points;
        }
        const double length = medialDistance(a, b);
        const double steps = std::max(1.0, std::ceil(length / scaled_.lineStep));
        if (!(steps < static_cast<double>(maxEdgeSamples_)))
            refuseEdge();
        const std::size_t k = static_cast<std::size_t>(steps);
        points.reserve(k + 1);
        for (std::size_t i = 0; i <= k; ++i) {
            const double f = static_cast<double>(i) / static_cast<double>(k);
            countSample(points, {a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f});
        }
        return points;
    }

    MedialPath measure(const VoronoiEdge &edge, const std::vector<MedialVec> &points) const
    {
        const CellSource a = cellSource(*edge.cell());
        const CellSource b = cellSource(*edge.twin()->cell());
        const double s = scaled_.scale;
        MedialPath path;
        path.reserve(points.size());
        for (const MedialVec &p : points) {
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
    const ScaledOptions scaled_;
    std::vector<BoundarySegment> segments_;
    Clip::PathsD regionContours_;
    double minX_ = std::numeric_limits<double>::infinity();
    double maxX_ = -std::numeric_limits<double>::infinity();
    double minY_ = std::numeric_limits<double>::infinity();
    double maxY_ = -std::numeric_limits<double>::infinity();
    VoronoiDiagram diagram_;
    std::vector<int> degrees_;
    std::size_t maxEdgeSamples_ = 0;
    std::size_t totalSamples_ = 0;
};

} // namespace segvoronoi

std::vector<MedialPath> computeSegmentVoronoiMedialAxis(const Clip::PathsD &contours,
                                                        const MedialAxisOptions &options)
{
    validateSegmentVoronoiOptions(options);
    return segvoronoi::SegmentVoronoiMedialAxis(contours, options).compute();
}

} // namespace toolpath
