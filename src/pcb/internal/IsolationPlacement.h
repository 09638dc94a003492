#pragma once

// What the whole side's isolation check and its check by columns share: points placed inside
// polygons, and the judgement of the clearance left far from the tool's path.

#include "PcbGapGeometry.h"

#include <geometry/ClipTypes.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

namespace pcbisolation {

// fraction(f) when there is a fraction to tell.
void report(const std::function<void(double)> &fraction, double f);

PcbBounds boundsOfAll(const Clip::PathsD &paths);

// A point inside the polygon (outer boundary, then its holes) away from its boundary: the
// middle of the widest inside stretch of the scan line through the middle of the widest band
// between two vertex heights. False for a polygon without such a band.
bool interiorPoint(const Clip::PathsD &polygon, Clip::PointD &point);

// Which of a set of polygons holds a point: the few whose box holds it are asked through a
// containment index each, built on first need. One thread at a time.
class PolygonLocator
{
public:
    explicit PolygonLocator(const std::vector<Clip::PathsD> &polygons);
    ~PolygonLocator();
    PolygonLocator(const PolygonLocator &) = delete;
    PolygonLocator &operator=(const PolygonLocator &) = delete;

    // The polygon the point lies inside of (not on its boundary), or -1.
    std::ptrdiff_t find(const Clip::PointD &p);

private:
    const std::vector<Clip::PathsD> &polygons_;
    Clip::PathsD outers_;
    PathBoundsIndex boxes_;
    std::vector<std::unique_ptr<RegionContainment>> containment_;
};

// Rule 1 by clipping each clearance polygon with the swept contours near it.
bool polygonTouchedByClipping(const Clip::PathsD &polygon, const PathBoundsIndex &sweptIndex);

// Whether a piece of clearance left by the tool is past the size judged by its nets.
bool largeLeftover(const Clip::PathD &outer);

// A large piece of clearance left far from the tool's path matters unless it lies beside one
// net alone. nets is made on first use.
bool leftoverMatters(const Clip::PathD &outer, const PathBoundsIndex &copper,
                     const std::vector<Clip::PathsD> &copperPolygons,
                     std::unique_ptr<PolygonLocator> &nets);

} // namespace pcbisolation
