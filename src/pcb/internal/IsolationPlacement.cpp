/*
 * Finds points inside polygons and uses them to judge clearance the tool left behind.
 * leftoverMatters grows a leftover piece slightly, intersects it with nearby copper, and asks a
 * PolygonLocator which copper polygon holds a point of each overlap; the piece is dismissed only
 * when all the answers name the same polygon. largeLeftover is a separate size test. The locator
 * fills its containment indexes as it is asked, so it is shared state between calls.
 */
#include "internal/IsolationPlacement.h"

#include <geometry/Clipper.h>

#include <algorithm>

namespace pcbisolation {

namespace {

constexpr double kLeftoverSize = 0.02;
// How far beyond a piece of leftover clearance the copper it lies beside is looked for.
constexpr double kNetTouch = 0.005;

Clip::PathsD outerBoundaries(const std::vector<Clip::PathsD> &polygons)
{
    // An empty polygon still adds an empty path, so that index k here remains index k in the
    // polygons, as find relies on.
    Clip::PathsD outers;
    for (const Clip::PathsD &polygon : polygons)
        outers.push_back(polygon.empty() ? Clip::PathD() : polygon.front());
    return outers;
}

// Clearance the tool cannot reach beside one net alone (a slit or a notch in it) stays copper
// of that net: it joins that net to nothing.
bool besideOneNet(const Clip::PathD &piece, const PathBoundsIndex &copper, PolygonLocator &nets)
{
    const Clip::PathsD grown = pcbInflate({piece}, kNetTouch);
    const Clip::PathsD near = copper.overlapping(boundsOfAll(grown));
    std::ptrdiff_t net = -1;
    for (const Clip::PathsD &part : unionToPolygons(pcbIntersection(grown, near))) {
        Clip::PointD inside;
        const std::ptrdiff_t n = interiorPoint(part, inside) ? nets.find(inside) : -1;
        // Overlaps in polygons 3 and 3 pass, 3 and 5 fail. An overlap that cannot be placed fails
        // too, and so does a piece touching no copper, so doubtful pieces count as mattering.
        if (n < 0 || (net >= 0 && n != net))
            return false;
        net = n;
    }
    return net >= 0;
}

} // namespace

void report(const std::function<void(double)> &fraction, double f)
{
    if (fraction)
        fraction(f);
}

PcbBounds boundsOfAll(const Clip::PathsD &paths)
{
    PcbBounds b;
    for (const Clip::PathD &path : paths)
        for (const Clip::PointD &p : path)
            b.add(p);
    return b;
}

bool interiorPoint(const Clip::PathsD &polygon, Clip::PointD &point)
{
    std::vector<double> heights;
    for (const Clip::PathD &path : polygon)
        for (const Clip::PointD &p : path)
            heights.push_back(p.y);
    std::sort(heights.begin(), heights.end());
    heights.erase(std::unique(heights.begin(), heights.end()), heights.end());
    if (heights.size() < 2)
        return false;
    // A square from 0 to 4 with a hole from 1 to 3 has heights 0, 1, 3, 4. The band 1 to 3 is
    // widest, y is 2, the crossings are 0, 1, 3, 4, and the first stretch wins the tie: (0.5, 2).
    std::size_t band = 0;
    for (std::size_t k = 1; k + 1 < heights.size(); ++k)
        if (heights[k + 1] - heights[k] > heights[band + 1] - heights[band])
            band = k;
    const double y = (heights[band] + heights[band + 1]) / 2.0;
    std::vector<double> crossings;
    for (const Clip::PathD &path : polygon)
        for (std::size_t i = 0; i < path.size(); ++i) {
            const Clip::PointD &a = path[i], &b = path[(i + 1) % path.size()];
            // Horizontal edges fail this test, so the division below has no zero divisor.
            if ((a.y > y) != (b.y > y))
                crossings.push_back(a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y));
        }
    std::sort(crossings.begin(), crossings.end());
    double widest = 0.0;
    for (std::size_t k = 0; k + 1 < crossings.size(); k += 2)
        if (crossings[k + 1] - crossings[k] > widest) {
            widest = crossings[k + 1] - crossings[k];
            point = {(crossings[k] + crossings[k + 1]) / 2.0, y};
        }
    return widest > 0.0;
}

// Keeps a reference to polygons, which must outlive the locator unchanged.
PolygonLocator::PolygonLocator(const std::vector<Clip::PathsD> &polygons)
    : polygons_(polygons), outers_(outerBoundaries(polygons)), boxes_(outers_),
      containment_(polygons.size())
{
}

PolygonLocator::~PolygonLocator() = default;

std::ptrdiff_t PolygonLocator::find(const Clip::PointD &p)
{
    for (std::size_t k : boxes_.containing(p)) {
        if (!containment_[k])
            containment_[k] = std::make_unique<RegionContainment>(polygons_[k]);
        if (containment_[k]->locate(p) == Clip::PointInPolygonResult::IsInside)
            return static_cast<std::ptrdiff_t>(k);
    }
    return -1;
}

bool polygonTouchedByClipping(const Clip::PathsD &polygon, const PathBoundsIndex &sweptIndex)
{
    return hasPositiveArea(pcbIntersection(polygon, sweptIndex.overlapping(boundsOfAll(polygon))));
}

bool largeLeftover(const Clip::PathD &outer)
{
    const PcbBounds b = PcbBounds::of(outer);
    return b.maxX - b.minX > kLeftoverSize || b.maxY - b.minY > kLeftoverSize;
}

bool leftoverMatters(const Clip::PathD &outer, const PathBoundsIndex &copper,
                     const std::vector<Clip::PathsD> &copperPolygons,
                     std::unique_ptr<PolygonLocator> &nets)
{
    // The locator made on the first call serves later ones, whatever copperPolygons they pass, so
    // nets must stay with one set of copper.
    if (!nets)
        nets = std::make_unique<PolygonLocator>(copperPolygons);
    return !besideOneNet(outer, copper, *nets);
}

} // namespace pcbisolation
