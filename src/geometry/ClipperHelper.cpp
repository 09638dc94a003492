// Region unions, their clean-up and the parallel union.

#include "ClipperHelper.h"

#include "Clipper.h"
#include "GeometryError.h"
#include "RegionOps.h"
#include "internal/PathTools.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <future>
#include <limits>
#include <thread>

namespace Utility {

using Internal::makeClockwise;
using Internal::makeCounterClockwise;

Polyline ClipperHelper::toPolyline(const Clip::PathD &path, bool close) const
{
    // Room for one more point than the path has, as closing repeats the first: a triangle becomes
    // four points. An empty path stays empty, having no first point to repeat.
    Polyline out;
    out.reserve(path.size() + 1);
    for (const Clip::PointD &p : path)
        out.emplace_back(p.x, p.y);
    if (close && !out.empty())
        out.push_back(out.front());
    return out;
}

// The first nOuter contours are outer boundaries and wind counter-clockwise, the rest are holes
// and wind clockwise. Under the non-zero rule a hole's -1 cancels the +1 of the outer ring around
// it, so its inside stays empty.
static Clip::PathsD orientedRegionContours(const Polylines &contours, int nOuter)
{
    Clip::PathsD paths;
    paths.reserve(contours.size());
    for (std::size_t i = 0; i < contours.size(); ++i) {
        Clip::PathD path = polylineToPath(contours[i]);
        // Compared as signed numbers, so a negative nOuter makes every contour a hole instead of
        // wrapping to a huge count.
        if (static_cast<long long>(i) < nOuter)
            makeCounterClockwise(path);
        else
            makeClockwise(path);
        paths.push_back(std::move(path));
    }
    return paths;
}

Polylines ClipperHelper::unionRegions(const Polylines &contours, int nOuter) const
{
    if (contours.empty())
        return {};
    Clip::ClipperD clipper(4);
    clipper.AddSubject(orientedRegionContours(contours, nOuter));
    Clip::PathsD solution;
    clipper.Execute(Clip::ClipType::Union, Clip::FillRule::NonZero, solution);
    Polylines out;
    for (const Clip::PathD &path : Clip::SimplifyPaths(solution, 0.01, true))
        if (path.size() >= 3) // simplification can flatten a sliver to a line
            out.push_back(toPolyline(path, true));
    return out;
}

// Unites the regions, drops tiny rings, closes narrow slits and thins the vertices. Contours are
// not reoriented, so a hole must already wind against its outer ring to survive the union. Unlike
// in unionRegions, the first point is not appended again at the end of a ring.
Polylines ClipperHelper::cleanRegions(const Polylines &regions) const
{
    constexpr double nearPoint = 0.001;
    constexpr double minArea = 1e-5;
    // Grown and shrunk again by this, slits narrower than about twice it close.
    constexpr double gapClose = 0.01;

    Clip::PathsD paths;
    for (const Polyline &polyline : regions) {
        if (polyline.size() < 3)
            continue;
        Clip::PathD path = polylineToPath(polyline);
        stripNearPoints(path, nearPoint);
        if (path.size() >= 3)
            paths.push_back(std::move(path));
    }
    if (paths.empty())
        return {};
    paths = Clip::SimplifyPaths(paths, nearPoint, true);

    Clip::ClipperD clipper(4);
    clipper.AddSubject(paths);
    Clip::PathsD united;
    clipper.Execute(Clip::ClipType::Union, Clip::FillRule::NonZero, united);
    Clip::PathsD kept;
    // The area is absolute, so this drops small holes as well as small islands: a 0.003 by 0.003
    // square (9e-6) goes, one of 0.004 by 0.004 (1.6e-5) stays.
    for (Clip::PathD &path : united)
        if (polygonAbsArea(path) >= minArea)
            kept.push_back(std::move(path));
    if (kept.empty())
        return {};

    // A slit 0.015 wide vanishes here, since its two sides advance 0.02 together; once merged, the
    // shrink that follows cannot open it again.
    Clip::PathsD grown = Clip::InflatePaths(kept, gapClose, Clip::JoinType::Round,
                                            Clip::EndType::Polygon, 4.0, 4, 0.0);
    if (grown.empty())
        grown = kept;
    Clip::PathsD shrunk = Clip::InflatePaths(grown, -gapClose, Clip::JoinType::Round,
                                             Clip::EndType::Polygon, 4.0, 4, 0.0);
    if (shrunk.empty())
        shrunk = grown;
    // Round joins leave short arc segments at the corners, and this pass removes the vertices that
    // barely leave a straight line.
    shrunk = Clip::SimplifyPaths(shrunk, nearPoint, true);

    Polylines out;
    for (Clip::PathD &path : shrunk) {
        stripNearPoints(path, nearPoint);
        // Checked a second time because the simplifying and stripping above can take a ring below
        // three points or below the minimum area.
        if (path.size() < 3 || polygonAbsArea(path) < minArea)
            continue;
        Polyline polyline;
        polyline.reserve(path.size());
        for (const Clip::PointD &p : path)
            polyline.emplace_back(Internal::toFloatPrecision(p.x),
                                  Internal::toFloatPrecision(p.y));
        out.push_back(std::move(polyline));
    }
    return out;
}

// Without keepOrientation every ring winds counter-clockwise, so a ring inside another adds to it
// and is filled. With it the input winding counts, and a clockwise ring inside a counter-clockwise
// one cuts a hole.
Polylines ClipperHelper::unionPolylines(const Polylines &polylines, bool keepOrientation) const
{
    Clip::PathsD paths;
    paths.reserve(polylines.size());
    for (const Polyline &polyline : polylines) {
        Clip::PathD path = polylineToPath(polyline);
        if (!keepOrientation)
            makeCounterClockwise(path);
        paths.push_back(std::move(path));
    }
    Polylines out;
    for (const Clip::PathD &path : Clip::Union(paths, Clip::FillRule::NonZero, 4))
        out.push_back(toPolyline(path, true));
    return out;
}

Clip::PathsD ClipperHelper::unionPolylinesParallel(const Polylines &polylines) const
{
    // hardware_concurrency may return 0 when the count is unknown, so the overload has to cope
    // with 0 threads.
    return unionPolylinesParallel(polylines, std::thread::hardware_concurrency());
}

Clip::PathsD ClipperHelper::unionPolylinesParallel(const Polylines &polylines,
                                                   unsigned threads) const
{
    Clip::Paths64 paths;
    paths.reserve(polylines.size());
    for (const Polyline &polyline : polylines) {
        Clip::Path64 path = toPath64(polyline);
        // All rings are given the same winding, so overlapping ones cannot cancel each other out.
        if (Clip::Area(path) < 0.0)
            std::reverse(path.begin(), path.end());
        paths.push_back(std::move(path));
    }
    return toPathsD(unionPaths64Parallel(std::move(paths), threads));
}

Polylines ClipperHelper::unionRegionsAdaptive(const Polylines &contours, int nOuter) const
{
    if (contours.empty())
        return {};
    Clip::ClipperD clipper(adaptivePrecision(contours.size()));
    clipper.AddSubject(orientedRegionContours(contours, nOuter));
    Clip::PathsD solution;
    clipper.Execute(Clip::ClipType::Union, Clip::FillRule::NonZero, solution);

    // The largest area has to be known before any ring is judged, hence two passes. With a largest
    // of 50, rings under 0.05 are dropped, small holes included.
    double largest = 0.0;
    for (const Clip::PathD &path : solution)
        largest = std::max(largest, polygonAbsArea(path));
    // Specks under 0.1 % of the largest region are clipper noise at the lowered precision.
    Polylines out;
    for (const Clip::PathD &path : solution)
        if (polygonAbsArea(path) >= 0.001 * largest)
            out.push_back(toPolyline(path, true));
    return out;
}

// More contours get a coarser grid. The limits are exclusive: 100000 contours still use precision
// 4, 100001 use 3.
int ClipperHelper::adaptivePrecision(std::size_t contourCount)
{
    if (contourCount > 500000)
        return 1;
    if (contourCount > 250000)
        return 2;
    if (contourCount > 100000)
        return 3;
    return 4;
}

// The exclusive or comes from a union of opposite windings: where the two overlap, +1 and -1 sum
// to 0 and the non-zero rule leaves that part out. Squares spanning 0 to 2 and 1 to 3 on both axes
// lose the shared square from 1 to 2.
Polylines ClipperHelper::xorPolylinePair(const Polyline &a, const Polyline &b) const
{
    Clip::PathD pa = polylineToPath(a);
    Clip::PathD pb = polylineToPath(b);
    makeCounterClockwise(pa);
    makeClockwise(pb);
    Polylines out;
    for (const Clip::PathD &path : Clip::Union({pa, pb}, Clip::FillRule::NonZero, 4))
        out.push_back(toPolyline(path, true));
    return out;
}

Polylines ClipperHelper::unionPolylinePair(const Polyline &a, const Polyline &b) const
{
    Clip::PathD pa = polylineToPath(a);
    Clip::PathD pb = polylineToPath(b);
    // Only matching windings matter, not which one: the overlap then counts 2 or -2 and stays
    // filled. Opposite ones would cut it out, as xorPolylinePair does on purpose.
    if (Clip::IsPositive(pa) != Clip::IsPositive(pb))
        std::reverse(pb.begin(), pb.end());
    Polylines out;
    for (const Clip::PathD &path : Clip::Union({pa, pb}, Clip::FillRule::NonZero, 4))
        out.push_back(toPolyline(path, true));
    return out;
}

// Rotates the points in place so that the one nearest to (x, y) comes first, keeping their cyclic
// order. It treats the list as a ring whose first point is not repeated at the end.
template <typename Points>
static void rotateToNearest(Points &points, double x, double y)
{
    std::size_t start = 0;
    // Also the search limit: when no point is closer than this, start stays 0 and the order does
    // not change.
    double best = 1000000.0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const double d = std::hypot(points[i].x - x, points[i].y - y);
        // Strictly less, so of several equally near points the first one wins.
        if (d < best) {
            best = d;
            start = i;
        }
    }
    std::rotate(points.begin(), points.begin() + static_cast<std::ptrdiff_t>(start),
                points.end());
}

// Returns true in every case, even for an empty polyline, which is left as it is.
bool ClipperHelper::startAtNearestPoint(Polyline &polyline, double x, double y) const
{
    rotateToNearest(polyline, x, y);
    return true;
}

bool ClipperHelper::startAtNearestPoint(Clip::PathD &path, double x, double y) const
{
    rotateToNearest(path, x, y);
    return true;
}

Polylines ClipperHelper::polylines() const
{
    // The copy is made while the lock is held, so the caller can walk its result while other
    // threads append.
    std::lock_guard<std::mutex> lock(mutex_);
    return polylines_;
}

void ClipperHelper::appendPolylines(const Polylines &more)
{
    std::lock_guard<std::mutex> lock(mutex_);
    polylines_.insert(polylines_.end(), more.begin(), more.end());
}

} // namespace Utility
