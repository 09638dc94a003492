#include "OcctMedialAxis.h"

#include "internal/ContourArcs.h"
#include "internal/OcctBoundary.h"
#include "../ToolpathError.h"

#include <geometry/Clipper.h>
#include <platform/StoppableWork.h>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRep_Builder.hxx>
#include <BRepMAT2d_BisectingLocus.hxx>
#include <BRepMAT2d_Explorer.hxx>
#include <Bisector_Bisec.hxx>
#include <Bisector_BisecAna.hxx>
#include <Bisector_Curve.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <Geom2d_Line.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <MAT_Arc.hxx>
#include <MAT_BasicElt.hxx>
#include <MAT_Graph.hxx>
#include <MAT_Node.hxx>
#include <Precision.hxx>
#include <Standard_Failure.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Dir2d.hxx>
#include <gp_Pln.hxx>
#include <gp_Vec2d.hxx>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

namespace toolpath {
namespace occt {
namespace {

void validateContours(const Clip::PathsD &contours)
{
    for (const Clip::PathD &contour : contours) {
        for (const Clip::PointD &p : contour) {
            if (!std::isfinite(p.x) || !std::isfinite(p.y))
                throw ToolpathArgumentError(kNonFiniteContour);
        }
    }
}

gp_Pnt point3(const Clip::PointD &p)
{
    return gp_Pnt(p.x, p.y, 0.0);
}

TopoDS_Vertex makeVertex(const Clip::PointD &p)
{
    return BRepBuilderAPI_MakeVertex(point3(p)).Vertex();
}

} // namespace

TopoDS_Wire buildContourWire(const Clip::PathD &contour, const MedialAxisOptions &options,
                             ArcEdges arcEdges, bool *arcBuilt, const LocusFrame &frame)
{
    const std::size_t n = contour.size();
    std::vector<std::int32_t> ids;
    if (arcEdges == ArcEdges::Rebuild)
        ids = recognizeContourArcsAlways(contour, options);
    if (ids.size() != n)
        ids.assign(n, -1);

    // Start at a break between runs so that no arc wraps around the first point.
    std::size_t start = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const std::int32_t previous = ids[(i + n - 1) % n];
        if (ids[i] < 0 || ids[i] != previous) {
            start = i;
            break;
        }
    }
    Clip::PathD points(n);
    std::vector<std::int32_t> runIds(n);
    for (std::size_t i = 0; i < n; ++i) {
        points[i] = frame.place(contour[(start + i) % n]);
        runIds[i] = ids[(start + i) % n];
    }

    // Edges share their vertices, so the wire is joined as it is built: joining edges by
    // their end points searches the whole wire for every edge. The first point's vertex also
    // ends the wire, and so does every point of a tail that repeats the first point (within
    // the modelling tolerance, below which no edge can be made).
    std::size_t closingFrom = n;
    while (closingFrom > 1 &&
           point3(points[closingFrom - 1]).Distance(point3(points[0])) <= Precision::Confusion())
        --closingFrom;
    BRep_Builder builder;
    TopoDS_Wire wire;
    builder.MakeWire(wire);
    TopoDS_Vertex first;
    TopoDS_Vertex current;
    const auto startVertex = [&](std::size_t index) {
        if (current.IsNull()) {
            current = makeVertex(points[index % n]);
            first = current;
        }
        return current;
    };
    const auto endVertex = [&](std::size_t index) {
        return index >= closingFrom ? first : makeVertex(points[index % n]);
    };

    std::size_t b = 0;
    bool any = false;
    while (b < n) {
        std::size_t count = 1;
        if (runIds[b] >= 0) {
            std::size_t j = 1;
            while (b + j < n && runIds[b + j] == runIds[b])
                ++j;
            count = j == n ? j / 2 : j;
        }
        bool built = false;
        if (count > 1) {
            GC_MakeArcOfCircle arc(point3(points[b]), point3(points[(b + count / 2) % n]),
                                   point3(points[(b + count) % n]));
            if (arc.IsDone()) {
                const TopoDS_Vertex from = startVertex(b);
                const TopoDS_Vertex to = endVertex(b + count);
                BRepBuilderAPI_MakeEdge edge(arc.Value(), from, to);
                if (!edge.IsDone())
                    throw ToolpathError(kCannotCreateArcEdge);
                builder.Add(wire, edge.Edge());
                current = to;
                built = any = true;
                if (arcBuilt)
                    *arcBuilt = true;
            }
        }
        if (!built) {
            // An edge whose ends coincide cannot be made and is left out.
            for (std::size_t k = b; k < b + count; ++k) {
                const TopoDS_Vertex from = startVertex(k);
                const TopoDS_Vertex to = endVertex(k + 1);
                if (from.IsSame(to))
                    continue;
                BRepBuilderAPI_MakeEdge edge(from, to);
                if (!edge.IsDone())
                    continue;
                builder.Add(wire, edge.Edge());
                current = to;
                any = true;
            }
        }
        // Later groups continue from the last vertex; a first group without an edge leaves
        // nothing to continue from.
        if (!any)
            throw ToolpathError(kDisconnectedWire);
        b += count;
    }
    if (!current.IsSame(first))
        throw ToolpathError(kDisconnectedWire);
    wire.Closed(Standard_True);
    return wire;
}

namespace {

// Bisector arcs of the locus that belong to the inner medial axis, with their node pairs.
void collectBisectors(const BRepMAT2d_BisectingLocus &locus, const MedialAxisOptions &options,
                      std::vector<BisectorRecord> &records, vcarve::StopReader &stop)
{
    const Handle(MAT_Graph) graph = locus.Graph();
    const double footTolerance = std::max(options.point_tolerance, 1e-7);
    for (Standard_Integer i = 1; i <= graph->NumberOfArcs(); ++i) {
        stop.done();
        const Handle(MAT_Arc) arc = graph->Arc(i);
        if (arc.IsNull())
            continue;
        const Handle(MAT_Node) first = arc->FirstNode();
        const Handle(MAT_Node) second = arc->SecondNode();
        if (first.IsNull() || second.IsNull() || first->Infinite() || second->Infinite())
            continue;
        const gp_Pnt2d n1 = locus.GeomElt(first);
        const gp_Pnt2d n2 = locus.GeomElt(second);

        Standard_Boolean reverse = Standard_False;
        const Bisector_Bisec bisec = locus.GeomBis(arc, reverse);
        const Handle(Geom2d_TrimmedCurve) &trimmed = bisec.Value();
        if (trimmed.IsNull())
            continue;
        const Handle(Bisector_Curve) basis =
            Handle(Bisector_Curve)::DownCast(trimmed->BasisCurve());
        if (basis.IsNull())
            throw ToolpathError(kUnsupportedBisector);
        // An analytic bisector evaluates through its conic or line with the same parameter;
        // handing that on lets intersection, length and sampling use closed forms.
        Handle(Geom2d_Curve) curve = trimmed->BasisCurve();
        bool straight = false;
        const Handle(Bisector_BisecAna) analytic = Handle(Bisector_BisecAna)::DownCast(basis);
        if (!analytic.IsNull()) {
            Handle(Geom2d_Curve) conic = analytic->Geom2dCurve();
            const Handle(Geom2d_TrimmedCurve) conicTrim =
                Handle(Geom2d_TrimmedCurve)::DownCast(conic);
            if (!conicTrim.IsNull())
                conic = conicTrim->BasisCurve();
            if (!conic.IsNull()) {
                straight = conic->IsKind(STANDARD_TYPE(Geom2d_Line));
                curve = conic;
            }
        }

        const double g = basis->Parameter(n1);
        const double h = basis->Parameter(n2);
        if (!std::isfinite(g) || !std::isfinite(h) || std::fabs(g - h) <= 1e-9)
            continue;
        double lo = std::min(g, h);
        double hi = std::max(g, h);
        bool reversed = g > h;

        const Handle(Geom2d_Geometry) e1 = locus.GeomElt(arc->FirstElement());
        const Handle(Geom2d_Geometry) e2 = locus.GeomElt(arc->SecondElement());
        // On a closed bisector (the ellipse between two circles) the node parameters come
        // within one period, so the arc between them may run either way round. The right one
        // is equidistant from the two elements it separates, which are only parts of their
        // circles.
        if (curve->IsPeriodic()) {
            const auto imbalance = [&](double a, double b) {
                const gp_Pnt2d m = curve->Value(a + (b - a) * 0.5);
                return std::fabs(m.Distance(nearestBoundaryPoint(m, e1)) -
                                 m.Distance(nearestBoundaryPoint(m, e2)));
            };
            const double period = curve->Period();
            if (imbalance(hi, lo + period) < imbalance(lo, hi)) {
                const double from = hi;
                hi = lo + period;
                lo = from;
                reversed = !reversed;
            }
        }

        const gp_Pnt2d middle = curve->Value(lo + (hi - lo) * 0.5);
        const gp_Pnt2d f1 = nearestBoundaryPoint(middle, e1);
        const gp_Pnt2d f2 = nearestBoundaryPoint(middle, e2);
        // Arcs between an edge and its own end vertex touch the boundary at one point.
        if (f1.Distance(f2) <= footTolerance)
            continue;

        BisectorRecord record;
        record.curve = curve;
        record.lo = lo;
        record.hi = hi;
        record.reversed = reversed;
        record.step = straight ? options.line_step : options.curve_step;
        record.first = n1;
        record.second = n2;
        record.elements[0] = e1;
        record.elements[1] = e2;
        records.push_back(std::move(record));
    }
}

// A sample this much nearer the boundary than its bisector's own elements is off the axis,
// in input units: far above rounding (1e-8 on letters), far below anything a cut shows.
constexpr double kOffAxisTolerance = 1e-5;

// From this many contour points the locus runs aside with the job's Stop: it grows faster
// than the outline (seconds at three thousand points), while a letter's takes milliseconds,
// less than the thread would cost.
constexpr std::size_t kLocusAsidePoints = 256;

// A face's explorer and the locus computed over it.
struct ComputedLocus
{
    BRepMAT2d_Explorer explorer;
    BRepMAT2d_BisectingLocus locus;
};

// The axis in one frame and with one kind of arc edge; nothing when the locus missed part of
// the boundary (a sample off the axis).
std::optional<std::vector<MedialPath>> computeWithOcct(const Clip::PathsD &contours,
                                                       const MedialAxisOptions &options,
                                                       ArcEdges arcEdges, const LocusFrame &frame,
                                                       bool *arcsRebuilt, vcarve::StopReader &stop)
{
    stop.now();
    bool arcBuilt = false;
    // The last counter-clockwise contour bounds the face; clockwise and flat ones are holes.
    std::ptrdiff_t outer = -1;
    for (std::size_t i = 0; i < contours.size(); ++i) {
        if (Clip::Area(contours[i]) > 0.0)
            outer = static_cast<std::ptrdiff_t>(i);
    }
    if (outer < 0)
        return std::vector<MedialPath>();

    BRepBuilderAPI_MakeFace face(gp_Pln(gp::Origin(), gp::DZ()),
                                 buildContourWire(contours[static_cast<std::size_t>(outer)],
                                                  options, arcEdges, &arcBuilt, frame),
                                 Standard_True);
    if (!face.IsDone())
        return std::vector<MedialPath>();
    for (const Clip::PathD &contour : contours) {
        stop.done(contour.size());
        if (!(Clip::Area(contour) > 0.0))
            face.Add(buildContourWire(contour, options, arcEdges, &arcBuilt, frame));
    }
    stop.now();
    if (!face.IsDone())
        return std::vector<MedialPath>();
    if (arcsRebuilt)
        *arcsRebuilt = arcBuilt;

    // The locus of a large drawing is one call of seconds that cannot look at Stop: it runs
    // aside on its own handle of the face, and its explorer and locus stay together.
    std::size_t points = 0;
    for (const Clip::PathD &contour : contours)
        points += contour.size();
    std::shared_ptr<ComputedLocus> computed;
    try {
        const JobContext *aside = vcarve::jobFor(stop, points, kLocusAsidePoints);
        computed = runStoppable(aside, "medial axis locus", [shape = face.Face()] {
            auto c = std::make_shared<ComputedLocus>();
            c->explorer.Perform(shape);
            c->locus.Compute(c->explorer, 1, MAT_Left, GeomAbs_Arc, Standard_False);
            return c;
        });
    } catch (const Standard_Failure &) {
        // The locus cannot link contours of concentric circular edges (a ring drawn as two
        // circles); the polygons the arcs came from link, at the cost of their vertex spokes.
        if (!arcBuilt)
            throw;
        return computeWithOcct(contours, options, ArcEdges::Keep, frame, nullptr, stop);
    }
    BRepMAT2d_Explorer &explorer = computed->explorer;
    const BRepMAT2d_BisectingLocus &locus = computed->locus;
    if (!locus.IsDone() || locus.Graph().IsNull())
        throw ToolpathError(kLocusFailed);
    stop.now();

    BoundaryCurves boundary;
    for (Standard_Integer c = 1; c <= explorer.NumberOfContours(); ++c) {
        for (explorer.Init(c); explorer.More(); explorer.Next())
            boundary.add(explorer.Value());
    }
    boundary.finish();

    // Lengths of the options in the frame.
    MedialAxisOptions placed = options;
    placed.line_step *= frame.scale;
    placed.curve_step *= frame.scale;
    placed.point_tolerance *= frame.scale;
    placed.min_path_length *= frame.scale;

    std::vector<BisectorRecord> records;
    collectBisectors(locus, placed, records, stop);
    if (options.prune_arc_spurs)
        pruneArcSpurs(records, boundary, frame.scale);

    const Clip::PathsD placedContours = frame.place(contours);
    const ContourSegments segments(placedContours);
    BoundaryCurves outline;
    for (std::size_t k = 0; k < segments.size(); ++k) {
        const ContourSegments::Segment &line = segments.segment(k);
        if (line.length > 1e-7)
            outline.add(new Geom2d_TrimmedCurve(
                new Geom2d_Line(line.a, gp_Dir2d(gp_Vec2d(line.a, line.b))), 0.0, line.length));
    }
    outline.finish();
    double offAxis = 0.0;
    std::vector<MedialPath> axis = sampleClippedBisectors(records, placedContours, segments,
                                                          boundary, outline, placed, &offAxis,
                                                          &stop);
    if (offAxis > kOffAxisTolerance * frame.scale)
        return std::nullopt;
    for (MedialPath &path : axis) {
        for (MedialPoint &m : path)
            m = frame.restore(m);
    }
    return axis;
}

// The frame that centres the contours' box and gives its larger half side the length extent.
LocusFrame frameOfExtent(const Clip::PathsD &contours, double extent)
{
    double x0 = std::numeric_limits<double>::infinity();
    double y0 = x0;
    double x1 = -x0;
    double y1 = -x0;
    for (const Clip::PathD &contour : contours) {
        for (const Clip::PointD &p : contour) {
            x0 = std::min(x0, p.x);
            y0 = std::min(y0, p.y);
            x1 = std::max(x1, p.x);
            y1 = std::max(y1, p.y);
        }
    }
    LocusFrame frame;
    const double half = std::max(x1 - x0, y1 - y0) * 0.5;
    if (!(half > 0.0) || !std::isfinite(half))
        return frame;
    frame.originX = (x0 + x1) * 0.5;
    frame.originY = (y0 + y1) * 0.5;
    frame.scale = extent / half;
    return frame;
}

// Sizes, as the larger half side of the outline's box, at which the locus is tried again when
// it misses part of the boundary as given; measured on letters of a text font, each resolves
// some outlines the others do not.
constexpr double kRetryExtents[] = {0.3, 0.05, 1.0, 0.1, 0.02, 0.5};

// A frame is tried only while every segment stays this long in it, well above the modelling
// tolerance below which the wire would lose edges.
constexpr double kShortestPlacedSegment = 1e-5;

double shortestSegment(const Clip::PathsD &contours)
{
    double shortest = std::numeric_limits<double>::infinity();
    for (const Clip::PathD &contour : contours) {
        for (std::size_t k = 0; contour.size() >= 2 && k < contour.size(); ++k) {
            const Clip::PointD &a = contour[k];
            const Clip::PointD &b = contour[(k + 1) % contour.size()];
            const double length = std::hypot(b.x - a.x, b.y - a.y);
            // Repeated points make no edge in any frame.
            if (length > Precision::Confusion())
                shortest = std::min(shortest, length);
        }
    }
    return shortest;
}

std::vector<MedialPath> computeAxis(const Clip::PathsD &contours, const MedialAxisOptions &options,
                                    vcarve::StopReader &stop)
{
    bool arcsRebuilt = false;
    if (auto axis = computeWithOcct(contours, options, ArcEdges::Rebuild, LocusFrame(),
                                    &arcsRebuilt, stop))
        return *axis;
    // The polygons the arcs came from give the locus other events to resolve.
    if (arcsRebuilt) {
        if (auto axis =
                computeWithOcct(contours, options, ArcEdges::Keep, LocusFrame(), nullptr, stop))
            return *axis;
    }
    const double shortest = shortestSegment(contours);
    for (double extent : kRetryExtents) {
        const LocusFrame frame = frameOfExtent(contours, extent);
        if (frame.scale == 1.0 || !(shortest * frame.scale >= kShortestPlacedSegment))
            continue;
        // A frame the library cannot handle is one more that does not resolve the outline.
        try {
            if (auto axis =
                    computeWithOcct(contours, options, ArcEdges::Rebuild, frame, nullptr, stop))
                return *axis;
        } catch (const Standard_Failure &) {
        }
    }
    throw ToolpathError(kLocusFailed);
}

} // namespace
} // namespace occt

std::vector<MedialPath> computeOcctMedialAxis(const Clip::PathsD &contours,
                                              const MedialAxisOptions &options,
                                              const JobContext *job)
{
    validateOcctMedialAxisOptions(options);
    occt::validateContours(contours);
    if (contours.empty())
        return {};
    try {
        vcarve::StopReader stop(job);
        return occt::computeAxis(contours, options, stop);
    } catch (const Standard_Failure &failure) {
        const char *message = failure.GetMessageString();
        throw ToolpathError(std::string(occt::kPrefix) +
                            (message && *message ? message : "unknown OCCT error"));
    }
}

} // namespace toolpath
