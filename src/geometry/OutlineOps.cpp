// One-shot outline operations: subtraction, round-pen strokes, self-overlap resolution, a
// single offset of a closed polyline and of a set of nested outlines.

#include "ClipperHelper.h"

#include "Clipper.h"
#include "RegionOps.h"
#include "internal/PathTools.h"

#include <algorithm>
#include <cmath>

namespace Utility {

Polylines ClipperHelper::subtractPolylines(const Polylines &subjects, const Polylines &clips) const
{
    Clip::PathsD subjectPaths, clipPaths;
    for (const Polyline &p : subjects)
        subjectPaths.push_back(polylineToPath(p));
    for (const Polyline &p : clips)
        clipPaths.push_back(polylineToPath(p));
    Clip::ClipperD clipper(4);
    clipper.AddSubject(subjectPaths);
    clipper.AddClip(clipPaths);
    Clip::PathsD rest;
    clipper.Execute(Clip::ClipType::Difference, Clip::FillRule::EvenOdd, rest);
    // 0.01 as a float, so a 0.1 mm square stays.
    const double minArea = static_cast<double>(0.01f);
    Polylines out;
    for (const Clip::PathD &path : rest)
        if (std::fabs(Clip::Area(path)) > minArea)
            out.push_back(toPolyline(path, true));
    return out;
}

Polylines ClipperHelper::strokePolyline(const Polyline &polyline, double halfWidth) const
{
    if (polyline.size() < 2)
        return {};
    const Clip::PathsD outline = Clip::SimplifyPaths(
        Clip::InflatePaths({polylineToPath(polyline)}, halfWidth, Clip::JoinType::Round,
                           Clip::EndType::Round, 4.0, 2, 0.0),
        1e-5, true);
    // A stroke is one connected region: its largest ring is the outside and every other ring
    // a hole. Turn the set as a whole so the outside runs counter-clockwise and holes stay
    // holes; turning each ring alone would fill them.
    double largest = 0.0;
    for (const Clip::PathD &path : outline) {
        const double area = Clip::Area(path);
        if (std::fabs(area) > std::fabs(largest))
            largest = area;
    }
    Polylines out;
    for (Clip::PathD path : outline) {
        if (largest < 0.0)
            std::reverse(path.begin(), path.end());
        if (std::fabs(Clip::Area(path)) > 1e-4)
            out.push_back(toPolyline(path, true));
    }
    return out;
}

Polylines ClipperHelper::resolvePolyline(const Polyline &polyline) const
{
    if (polyline.size() < 2)
        return {};
    Polylines out;
    for (const Clip::PathD &path :
         Clip::Union({polylineToPath(polyline)}, Clip::FillRule::NonZero, 4))
        if (std::fabs(Clip::Area(path)) > 1e-4)
            out.push_back(toPolyline(path, true));
    return out;
}

Polylines ClipperHelper::offsetClosedPolyline(const Polyline &polyline, double delta) const
{
    Polylines out;
    for (const Clip::PathD &path :
         Clip::InflatePaths({polylineToPath(polyline)}, delta, Clip::JoinType::Round,
                            Clip::EndType::Polygon, 2.0, 4, 0.0))
        out.push_back(toPolyline(path, false));
    return out;
}

Polylines ClipperHelper::offsetOutlineSet(const Polylines &outlines, double delta) const
{
    Clip::PathsD paths;
    for (const Polyline &outline : outlines)
        if (outline.size() >= 3)
            paths.push_back(polylineToPath(outline));
    if (paths.empty())
        return {};
    // The region as drawn, whatever way each outline runs: inside an odd number of them.
    Clip::PathsD region = Clip::Union(paths, Clip::FillRule::EvenOdd, 4);
    // The offset grows a region whose outermost ring runs counter-clockwise.
    double largest = 0.0;
    for (const Clip::PathD &path : region) {
        const double area = Clip::Area(path);
        if (std::fabs(area) > std::fabs(largest))
            largest = area;
    }
    if (largest < 0.0)
        for (Clip::PathD &path : region)
            std::reverse(path.begin(), path.end());
    const Clip::PathsD rings = Clip::SimplifyPaths(
        Clip::InflatePaths(region, delta, Clip::JoinType::Round, Clip::EndType::Polygon, 2.0, 4,
                           0.0),
        0.001, true);
    Polylines outers, holes;
    for (const Clip::PathD &ring : rings) {
        const double area = Clip::Area(ring);
        if (std::fabs(area) > 0.001)
            (area > 0.0 ? outers : holes).push_back(toPolyline(ring, true));
    }
    outers.insert(outers.end(), holes.begin(), holes.end());
    return outers;
}

} // namespace Utility
