#include "PcbGapGeometry.h"

#include <geometry/Clipper.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kMinimumEdgeLength = 0.005;
constexpr double kPositiveArea = 1e-8;
constexpr double kSegmentEpsilon = 1e-16;

double shoelace(const Clip::PathD &path)
{
    const std::size_t n = path.size();
    if (n < 3)
        return 0.0;
    double sum = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const Clip::PointD &a = path[i];
        const Clip::PointD &b = path[(i + 1) % n];
        sum += a.x * b.y - b.x * a.y;
    }
    return sum / 2.0;
}

double length(const Clip::PointD &a, const Clip::PointD &b)
{
    return std::hypot(b.x - a.x, b.y - a.y);
}

void visitPolygons(const Clip::PolyPathD &node, unsigned depth, std::vector<Clip::PathsD> &out)
{
    if (depth % 2 == 1) {
        Clip::PathsD polygon{node.Polygon()};
        for (const auto &child : node)
            polygon.push_back(child->Polygon());
        if (netArea(polygon) > kPositiveArea)
            out.push_back(std::move(polygon));
    }
    for (const auto &child : node)
        visitPolygons(*child, depth + 1, out);
}

} // namespace

PcbBounds PcbBounds::of(const Clip::PathD &path)
{
    PcbBounds b;
    for (const Clip::PointD &p : path)
        b.add(p);
    return b;
}

void PcbBounds::add(const Clip::PointD &p)
{
    minX = std::min(minX, p.x);
    minY = std::min(minY, p.y);
    maxX = std::max(maxX, p.x);
    maxY = std::max(maxY, p.y);
}

bool pcbBoxesOverlap(const PcbBounds &a, const PcbBounds &b)
{
    return std::min(a.maxX, b.maxX) >= std::max(a.minX, b.minX) &&
           std::min(a.maxY, b.maxY) >= std::max(a.minY, b.minY);
}

double boundsGapSquared(const PcbBounds &a, const PcbBounds &b)
{
    double dx = 0.0;
    if (b.minX > a.maxX)
        dx = b.minX - a.maxX;
    else if (a.minX > b.maxX)
        dx = a.minX - b.maxX;
    double dy = 0.0;
    if (b.minY > a.maxY)
        dy = b.minY - a.maxY;
    else if (a.minY > b.maxY)
        dy = a.minY - b.maxY;
    return dx * dx + dy * dy;
}

std::vector<ContourEdge> buildContourEdges(const Clip::PathsD &contours)
{
    std::vector<ContourEdge> edges;
    for (std::size_t i = 0; i < contours.size(); ++i) {
        const Clip::PathD &path = contours[i];
        const std::size_t n = path.size();
        if (n < 3)
            continue;
        std::vector<double> lengths(n);
        double perimeter = 0.0;
        for (std::size_t k = 0; k < n; ++k) {
            lengths[k] = length(path[k], path[(k + 1) % n]);
            perimeter += lengths[k];
        }
        double running = 0.0;
        for (std::size_t k = 0; k < n; ++k) {
            if (lengths[k] > kMinimumEdgeLength) {
                ContourEdge edge;
                edge.start = path[k];
                edge.end = path[(k + 1) % n];
                edge.contourIndex = static_cast<std::int32_t>(i);
                edge.edgeIndex = static_cast<std::int32_t>(k);
                edge.pointCount = static_cast<std::int64_t>(n);
                edge.arcPosition = running + lengths[k] / 2.0;
                edge.perimeter = perimeter;
                edge.bounds.add(edge.start);
                edge.bounds.add(edge.end);
                edges.push_back(edge);
            }
            running += lengths[k];
        }
    }
    std::sort(edges.begin(), edges.end(), [](const ContourEdge &a, const ContourEdge &b) {
        return a.bounds.minX < b.bounds.minX;
    });
    return edges;
}

double segmentDistance(const ContourEdge &a, const ContourEdge &b, Clip::PointD &onA,
                       Clip::PointD &onB)
{
    const double d1x = a.end.x - a.start.x, d1y = a.end.y - a.start.y;
    const double d2x = b.end.x - b.start.x, d2y = b.end.y - b.start.y;
    const double rx = a.start.x - b.start.x, ry = a.start.y - b.start.y;
    const double aa = d1x * d1x + d1y * d1y;
    const double e = d2x * d2x + d2y * d2y;
    const double f = d2x * rx + d2y * ry;
    double s = 0.0, t = 0.0;
    if (aa <= kSegmentEpsilon && e <= kSegmentEpsilon) {
        s = t = 0.0;
    } else if (aa <= kSegmentEpsilon) {
        s = 0.0;
        t = std::clamp(f / e, 0.0, 1.0);
    } else {
        const double c = d1x * rx + d1y * ry;
        if (e <= kSegmentEpsilon) {
            t = 0.0;
            s = std::clamp(-c / aa, 0.0, 1.0);
        } else {
            const double bb = d1x * d2x + d1y * d2y;
            const double denom = aa * e - bb * bb;
            s = std::fabs(denom) > kSegmentEpsilon ? std::clamp((bb * f - c * e) / denom, 0.0, 1.0)
                                                   : 0.0;
            t = (bb * s + f) / e;
            if (t < 0.0) {
                t = 0.0;
                s = std::clamp(-c / aa, 0.0, 1.0);
            } else if (t > 1.0) {
                t = 1.0;
                s = std::clamp((bb - c) / aa, 0.0, 1.0);
            }
        }
    }
    onA = {a.start.x + s * d1x, a.start.y + s * d1y};
    onB = {b.start.x + t * d2x, b.start.y + t * d2y};
    return length(onA, onB);
}

bool chordInsideRegion(const Clip::PointD &p, const Clip::PointD &q, const Clip::PathsD &region)
{
    if (region.empty())
        return false;
    for (int i = 1; i <= 15; ++i) {
        const Clip::PointD sample{p.x + (q.x - p.x) * i / 16.0, p.y + (q.y - p.y) * i / 16.0};
        int inside = 0;
        for (const Clip::PathD &contour : region) {
            const Clip::PointInPolygonResult r = Clip::PointInPolygon(sample, contour);
            if (r == Clip::PointInPolygonResult::IsOn)
                return false;
            if (r == Clip::PointInPolygonResult::IsInside)
                ++inside;
        }
        if (inside % 2 == 0)
            return false;
    }
    return true;
}

bool areContourNeighbours(const ContourEdge &a, const ContourEdge &b, double d)
{
    if (a.contourIndex != b.contourIndex)
        return false;
    const std::int64_t n = a.pointCount;
    const std::int64_t k = std::llabs(static_cast<std::int64_t>(a.edgeIndex) - b.edgeIndex);
    const std::int64_t cyclic = std::min(n - k, k);
    if (cyclic <= (n >= 10 ? 2 : 1))
        return true;
    const double g = std::fabs(a.arcPosition - b.arcPosition);
    const double walk = std::min(a.perimeter - g, g);
    return 1.15 * d + 0.005 >= walk;
}

std::vector<Clip::PathsD> unionToPolygons(const Clip::PathsD &contours)
{
    Clip::ClipperD clipper(kPcbClipPrecision);
    clipper.AddSubject(contours);
    Clip::PolyTreeD tree;
    std::vector<Clip::PathsD> polygons;
    if (!clipper.Execute(Clip::ClipType::Union, Clip::FillRule::EvenOdd, tree))
        return polygons;
    visitPolygons(tree, 0, polygons);
    return polygons;
}

Clip::PathsD reachableRegion(const Clip::PathsD &region, double toolDiameter)
{
    const Clip::PathsD shrunk = pcbInflate(region, -toolDiameter / 2.0);
    if (!hasPositiveArea(shrunk))
        return {};
    return pcbIntersection(pcbInflate(shrunk, toolDiameter / 2.0), region);
}

bool hasPositiveArea(const Clip::PathsD &contours)
{
    return std::any_of(contours.begin(), contours.end(), [](const Clip::PathD &path) {
        return std::fabs(shoelace(path)) > kPositiveArea;
    });
}

double netArea(const Clip::PathsD &contours)
{
    double sum = 0.0;
    for (const Clip::PathD &path : contours)
        sum += shoelace(path);
    return std::fabs(sum);
}

PathBoundsIndex::PathBoundsIndex(const Clip::PathsD &contours) : contours_(&contours)
{
    bounds_.reserve(contours.size());
    for (const Clip::PathD &path : contours)
        bounds_.push_back(PcbBounds::of(path));
}

Clip::PathsD PathBoundsIndex::overlapping(const PcbBounds &box) const
{
    Clip::PathsD out;
    for (std::size_t i = 0; i < bounds_.size(); ++i)
        if (pcbBoxesOverlap(bounds_[i], box))
            out.push_back((*contours_)[i]);
    return out;
}

Clip::PathsD pcbUnion(const Clip::PathsD &subjects)
{
    return Clip::Union(subjects, Clip::FillRule::EvenOdd, kPcbClipPrecision);
}

Clip::PathsD pcbIntersection(const Clip::PathsD &subjects, const Clip::PathsD &clips)
{
    return Clip::Intersection(subjects, clips, Clip::FillRule::EvenOdd, kPcbClipPrecision);
}

Clip::PathsD pcbDifference(const Clip::PathsD &subjects, const Clip::PathsD &clips)
{
    return Clip::Difference(subjects, clips, Clip::FillRule::EvenOdd, kPcbClipPrecision);
}

Clip::PathsD pcbInflate(const Clip::PathsD &paths, double delta)
{
    return Clip::InflatePaths(paths, delta, Clip::JoinType::Round, Clip::EndType::Polygon, 2.0,
                              kPcbClipPrecision, 0.0);
}
