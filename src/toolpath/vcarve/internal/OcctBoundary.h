#pragma once

// The pieces of the OpenCASCADE medial axis: the kept bisectors, the boundary curves and
// contour segments with their box indexes, spur pruning and the clipped sampling. Only the
// computation's own sources include this (it pulls in OpenCASCADE).

#include "../MedialAxis.h"
#include "../VCarveOptions.h"
#include "StopReader.h"
#include "../../core/PackedBoxIndex.h"

#include <geometry/ClipTypes.h>

#include <Geom2d_Curve.hxx>
#include <Geom2d_Geometry.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Pnt2d.hxx>

#include <array>
#include <cstddef>
#include <optional>
#include <vector>

namespace toolpath {
namespace occt {

inline constexpr char kPrefix[] = "OCCT medial axis: ";
inline constexpr char kNonFiniteContour[] = "OCCT medial axis: contour coordinates must be finite";
inline constexpr char kCannotCreateArcEdge[] = "OCCT medial axis: cannot create arc edge";
inline constexpr char kDisconnectedWire[] = "OCCT medial axis: disconnected contour wire";
inline constexpr char kLocusFailed[] = "OCCT medial axis: bisecting locus computation failed";
inline constexpr char kUnsupportedBisector[] = "OCCT medial axis: unsupported bisector curve";
inline constexpr char kIntersectionFailed[] = "OCCT medial axis: curve intersection failed";
inline constexpr char kCannotSample[] = "OCCT medial axis: cannot sample clipped bisector";
inline constexpr char kInvalidDistance[] = "OCCT medial axis: invalid boundary distance";
inline constexpr char kUnknownElement[] = "OCCT medial axis: unknown boundary element";
inline constexpr char kTooManySamples[] =
    "OCCT medial axis: the axis needs more samples than one computation may hold";

// Outside outlines set the bisector lengths: a 400 m bisector at 0.4 mm is the most one may
// spend, and a call stops before its samples would take about 200 MB.
inline constexpr std::size_t kMaxSamplesPerBisector = 1000000;
inline constexpr std::size_t kMaxSamplesPerCall = 8000000;

// One kept bisector arc: its curve (a line or conic for analytic bisectors) over lo < hi,
// reversed when the arc's first node sits at hi, and the two boundary elements it separates.
struct BisectorRecord
{
    Handle(Geom2d_Curve) curve;
    double lo = 0.0;
    double hi = 0.0;
    bool reversed = false;
    double step = 0.0;
    gp_Pnt2d first;
    gp_Pnt2d second;
    std::array<Handle(Geom2d_Geometry), 2> elements;
};

// The face's boundary curves in the explorer's order, boxed for nearest-curve queries.
class BoundaryCurves
{
public:
    struct Curve
    {
        Handle(Geom2d_Curve) curve;
        gp_Pnt2d start;
        gp_Pnt2d end;
        bool circle = false;
    };

    void add(const Handle(Geom2d_Curve) & curve);
    void finish();

    const std::vector<Curve> &curves() const { return curves_; }
    // Indices of the curves whose box meets the box around p of half size reach.
    void near(const gp_Pnt2d &p, double reach, std::vector<std::size_t> &out) const;
    // Smallest distance from p to any curve (projections and end points); upperBound, when
    // finite, is a distance to some boundary point and limits the curves looked at.
    double distance(const gp_Pnt2d &p, double upperBound) const;

private:
    std::vector<Curve> curves_;
    std::vector<std::array<double, 4>> boxes_;
    std::optional<cavc::PackedBoxIndex<double>> index_;
};

// The segments of the input contours, boxed to find the straight lines that cut a bisector.
class ContourSegments
{
public:
    explicit ContourSegments(const Clip::PathsD &contours);

    // Segments longer than 1e-7 whose box meets the given box.
    void linesNear(double x0, double y0, double x1, double y1, std::vector<std::size_t> &out) const;

    struct Segment
    {
        gp_Pnt2d a;
        gp_Pnt2d b;
        double length = 0.0;
    };
    const Segment &segment(std::size_t i) const { return segments_[i]; }
    std::size_t size() const { return segments_.size(); }

private:
    std::vector<Segment> segments_;
    std::optional<cavc::PackedBoxIndex<double>> index_;
};

// Whether runs of segments recognised as arcs become circular edges or stay segments.
enum class ArcEdges
{
    Rebuild,
    Keep
};

// The frame the locus is computed in: input point p sits at (p - origin) * scale. The locus
// works to fixed tolerances, so whether it resolves every event of an outline depends on the
// outline's size; a scaled copy has the same axis, scaled.
struct LocusFrame
{
    double originX = 0.0;
    double originY = 0.0;
    double scale = 1.0;

    Clip::PointD place(const Clip::PointD &p) const
    {
        return {(p.x - originX) * scale, (p.y - originY) * scale};
    }
    Clip::PathsD place(const Clip::PathsD &paths) const;
    // A medial point of the frame back in input units.
    MedialPoint restore(const MedialPoint &m) const
    {
        return {m.x / scale + originX, m.y / scale + originY, m.radius / scale};
    }
};

// Closed planar wire of one contour, its arcs recognised on the contour and its points placed
// in the frame; sets *arcBuilt when it holds a circular edge. Throws ToolpathError when
// no edge starts the wire or an arc edge cannot be made.
TopoDS_Wire buildContourWire(const Clip::PathD &contour, const MedialAxisOptions &options,
                             ArcEdges arcEdges = ArcEdges::Rebuild, bool *arcBuilt = nullptr,
                             const LocusFrame &frame = LocusFrame());

// Nearest point of a point or curve element to p; throws for any other kind.
gp_Pnt2d nearestBoundaryPoint(const gp_Pnt2d &p, const Handle(Geom2d_Geometry) & element);

// Removes the bisectors that end in a leaf at a circular boundary curve; unit is the length
// of one input unit in the curves' frame.
void pruneArcSpurs(std::vector<BisectorRecord> &records, const BoundaryCurves &boundary,
                   double unit = 1.0);

// The stretches of the bisectors inside the region (even-odd over the contours), sampled.
// A sample's radius is its distance to the boundary curves or to the outline's own segments,
// whichever is smaller. *offAxis receives the largest amount by which a sample lies nearer the
// boundary than its bisector's own two elements: above rounding, the bisector runs on past where
// the axis leaves it, so the locus missed a boundary element there.
std::vector<MedialPath>
sampleClippedBisectors(const std::vector<BisectorRecord> &records, const Clip::PathsD &contours,
                       const ContourSegments &segments, const BoundaryCurves &boundary,
                       const BoundaryCurves &outline, const MedialAxisOptions &options,
                       double *offAxis = nullptr, vcarve::StopReader *stop = nullptr);

} // namespace occt
} // namespace toolpath
