#include "PcbCopperSuitability.h"

#include "PcbCopperClearance.h"
#include "internal/AnalysisTexts.h"
#include "internal/BoxPath.h"

#include <geometry/Clipper.h>
#include <geometry/RingLevelStop.h>
#include <platform/Job.h>

#include <algorithm>
#include <cmath>
#include <list>
#include <memory>
#include <mutex>
#include <numeric>

namespace {

constexpr double kLeftoverSize = 0.02;
// How far beyond a piece of leftover clearance the copper it lies beside is looked for.
constexpr double kNetTouch = 0.005;

void report(const std::function<void(double)> &fraction, double f)
{
    if (fraction)
        fraction(f);
}

void reportPercent(const PcbPercentProgress &progress, int percent)
{
    if (progress)
        progress(percent);
}

PcbBounds boundsOfAll(const Clip::PathsD &paths)
{
    PcbBounds b;
    for (const Clip::PathD &path : paths)
        for (const Clip::PointD &p : path)
            b.add(p);
    return b;
}

bool validCoverageDiameter(double d)
{
    return std::isfinite(d) && d > 0.001;
}

} // namespace

namespace {

// A point inside the polygon (outer boundary, then its holes) away from its boundary: the
// middle of the widest inside stretch of the scan line through the middle of the widest band
// between two vertex heights. False for a polygon without such a band.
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
    std::size_t band = 0;
    for (std::size_t k = 1; k + 1 < heights.size(); ++k)
        if (heights[k + 1] - heights[k] > heights[band + 1] - heights[band])
            band = k;
    const double y = (heights[band] + heights[band + 1]) / 2.0;
    std::vector<double> crossings;
    for (const Clip::PathD &path : polygon)
        for (std::size_t i = 0; i < path.size(); ++i) {
            const Clip::PointD &a = path[i], &b = path[(i + 1) % path.size()];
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

// Which of a set of polygons holds a point: the few whose box holds it are asked through a
// containment index each, built on first need.
class PolygonLocator
{
public:
    explicit PolygonLocator(const std::vector<Clip::PathsD> &polygons)
        : polygons_(polygons), outers_(outerBoundaries(polygons)), boxes_(outers_),
          containment_(polygons.size())
    {
    }

    // The polygon the point lies inside of (not on its boundary), or -1.
    std::ptrdiff_t find(const Clip::PointD &p)
    {
        for (std::size_t k : boxes_.containing(p)) {
            if (!containment_[k])
                containment_[k] = std::make_unique<RegionContainment>(polygons_[k]);
            if (containment_[k]->locate(p) == Clip::PointInPolygonResult::IsInside)
                return static_cast<std::ptrdiff_t>(k);
        }
        return -1;
    }

private:
    static Clip::PathsD outerBoundaries(const std::vector<Clip::PathsD> &polygons)
    {
        Clip::PathsD outers;
        for (const Clip::PathsD &polygon : polygons)
            outers.push_back(polygon.empty() ? Clip::PathD() : polygon.front());
        return outers;
    }

    const std::vector<Clip::PathsD> &polygons_;
    Clip::PathsD outers_;
    PathBoundsIndex boxes_;
    std::vector<std::unique_ptr<RegionContainment>> containment_;
};

// Rule 1 by clipping each clearance polygon with the swept contours near it.
bool polygonTouchedByClipping(const Clip::PathsD &polygon, const PathBoundsIndex &sweptIndex)
{
    return hasPositiveArea(pcbIntersection(polygon, sweptIndex.overlapping(boundsOfAll(polygon))));
}

// Rule 2 by clipping each unmilled patch with the copper contours near it.
bool patchesHoldOneFeatureByClipping(const std::vector<Clip::PathsD> &patches,
                                     const PathBoundsIndex &copper,
                                     const std::function<void(double)> &fraction)
{
    for (std::size_t j = 0; j < patches.size(); ++j) {
        const Clip::PathsD near = copper.overlapping(boundsOfAll(patches[j]));
        if (unionToPolygons(pcbIntersection(patches[j], near)).size() > 1)
            return false;
        if (j % 32 == 0)
            report(fraction, 0.45 + 0.4 * double(j + 1) / double(patches.size()));
    }
    return true;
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
        if (n < 0 || (net >= 0 && n != net))
            return false;
        net = n;
    }
    return net >= 0;
}

bool largeLeftover(const Clip::PathD &outer)
{
    const PcbBounds b = PcbBounds::of(outer);
    return b.maxX - b.minX > kLeftoverSize || b.maxY - b.minY > kLeftoverSize;
}

// A large piece of clearance left far from the tool's path matters unless it lies beside one
// net alone. nets is made on first use.
bool leftoverMatters(const Clip::PathD &outer, const PathBoundsIndex &copper,
                     const std::vector<Clip::PathsD> &copperPolygons,
                     std::unique_ptr<PolygonLocator> &nets)
{
    if (!nets)
        nets = std::make_unique<PolygonLocator>(copperPolygons);
    return !besideOneNet(outer, copper, *nets);
}

} // namespace

bool toolWidthIsolatesCopper(const Clip::PathsD &board, const PathBoundsIndex &copper,
                             const Clip::PathsD &region,
                             const std::vector<Clip::PathsD> &regionPolygons, double width,
                             const std::function<void(double)> &fraction)
{
    return toolWidthIsolatesCopper(board, copper, unionToPolygons(copper.contours()), region,
                                   regionPolygons, width, fraction);
}

bool toolWidthIsolatesCopper(const Clip::PathsD &board, const PathBoundsIndex &copper,
                             const std::vector<Clip::PathsD> &copperPolygons,
                             const Clip::PathsD &region,
                             const std::vector<Clip::PathsD> &regionPolygons, double width,
                             const std::function<void(double)> &fraction, PcbIsolationCheck check)
{
    const Clip::PathsD swept =
        reachableRegion(region, width, [&](int step) { report(fraction, 0.05 * step); });
    if (!hasPositiveArea(swept))
        return false;
    report(fraction, 0.15);

    const PathBoundsIndex sweptIndex(swept);
    if (check == PcbIsolationCheck::Clipped) {
        for (std::size_t i = 0; i < regionPolygons.size(); ++i) {
            if (!polygonTouchedByClipping(regionPolygons[i], sweptIndex))
                return false;
            if (i % 32 == 0)
                report(fraction, 0.15 + 0.3 * double(i + 1) / double(regionPolygons.size()));
        }
    } else {
        // The swept area lies in the clearance, so each of its parts lies in one clearance
        // polygon: the one holding a point inside the part. Clipping every polygon against
        // the swept contours near it instead meets the board-wide swept contour every time.
        const std::vector<Clip::PathsD> sweptParts = unionToPolygons(swept);
        PolygonLocator clearance(regionPolygons);
        std::vector<char> touched(regionPolygons.size(), 0);
        for (std::size_t k = 0; k < sweptParts.size(); ++k) {
            Clip::PointD inside;
            if (interiorPoint(sweptParts[k], inside)) {
                const std::ptrdiff_t i = clearance.find(inside);
                if (i >= 0)
                    touched[static_cast<std::size_t>(i)] = 1;
            }
            if (k % 256 == 0)
                report(fraction, 0.15 + 0.3 * double(k + 1) / double(sweptParts.size()));
        }
        // A polygon no part was placed in is asked by clipping: a sliver may hold no point.
        for (std::size_t i = 0; i < regionPolygons.size(); ++i)
            if (!touched[i] && !polygonTouchedByClipping(regionPolygons[i], sweptIndex))
                return false;
    }
    report(fraction, 0.45);

    const std::vector<Clip::PathsD> patches = unionToPolygons(pcbDifference(board, swept));
    if (check == PcbIsolationCheck::Clipped) {
        if (!patchesHoldOneFeatureByClipping(patches, copper, fraction))
            return false;
    } else {
        // Copper lies outside the swept area, so each copper polygon lies in one unmilled
        // patch: count them per patch by a point inside each.
        PolygonLocator unmilled(patches);
        std::vector<int> held(patches.size(), 0);
        bool allPlaced = true;
        for (std::size_t c = 0; c < copperPolygons.size(); ++c) {
            Clip::PointD inside;
            const std::ptrdiff_t j =
                interiorPoint(copperPolygons[c], inside) ? unmilled.find(inside) : -1;
            if (j < 0)
                allPlaced = false;
            else if (++held[static_cast<std::size_t>(j)] > 1)
                return false;
            if (c % 256 == 0)
                report(fraction, 0.45 + 0.4 * double(c + 1) / double(copperPolygons.size()));
        }
        if (!allPlaced && !patchesHoldOneFeatureByClipping(patches, copper, fraction))
            return false;
    }

    report(fraction, 0.85);
    const Clip::PathsD reach = pcbInflate(swept, width + 0.001);
    std::unique_ptr<PolygonLocator> nets;
    Clip::PathsD left;
    for (const Clip::PathsD &piece : unionToPolygons(pcbDifference(region, reach))) {
        if (!largeLeftover(piece.front()))
            left.insert(left.end(), piece.begin(), piece.end());
        else if (leftoverMatters(piece.front(), copper, copperPolygons, nets))
            return false;
    }
    return !hasPositiveArea(pcbInflate(left, -0.001));
}

namespace {

// Columns of about this many region points each, at most kMaxIsolationColumns; a column is
// kept some times wider than the margin it reads beside it.
constexpr std::size_t kIsolationColumnPoints = 4096;
constexpr std::size_t kMaxIsolationColumns = 64;
constexpr double kColumnsPerMargin = 6.0;
// How far past a column its region is read: twice the widest width (the opening reads one
// width round a point, the leftover's reach another) and some to spare.
constexpr double kColumnSpare = 0.05;
// The intersection's grid: seams on it stay where they are through every clip.
constexpr double kSeamGrid = 16384.0;
constexpr double kOnSeam = 1e-9;

std::size_t findRoot(std::vector<std::size_t> &parent, std::size_t i)
{
    while (parent[i] != i) {
        parent[i] = parent[parent[i]];
        i = parent[i];
    }
    return i;
}

// A stretch of a seam a patch lies along.
struct SeamRun
{
    double from;
    double to;
    std::size_t patch;
};

void addSeamRuns(const Clip::PathsD &polygon, double seam, std::size_t patch,
                 std::vector<SeamRun> &runs)
{
    for (const Clip::PathD &path : polygon)
        for (std::size_t i = 0; i < path.size(); ++i) {
            const Clip::PointD &a = path[i], &b = path[(i + 1) % path.size()];
            if (std::fabs(a.x - seam) < kOnSeam && std::fabs(b.x - seam) < kOnSeam && a.y != b.y)
                runs.push_back({std::min(a.y, b.y), std::max(a.y, b.y), patch});
        }
}

bool touchesSeam(const Clip::PathsD &polygon, double left, double right, bool hasLeft,
                 bool hasRight)
{
    for (const Clip::PathD &path : polygon)
        for (const Clip::PointD &p : path)
            if ((hasLeft && std::fabs(p.x - left) < kOnSeam) ||
                (hasRight && std::fabs(p.x - right) < kOnSeam))
                return true;
    return false;
}

} // namespace

struct PcbIsolationColumns::Data
{
    const Clip::PathsD &board;
    const PathBoundsIndex &copper;
    const std::vector<Clip::PathsD> &copperPolygons;
    const Clip::PathsD &region;
    const std::vector<Clip::PathsD> &regionPolygons;
    double widest = 0.0;
    double margin = 0.0;
    struct Column
    {
        double left = 0.0, right = 0.0;
        // Whether left and right are seams to a neighbour rather than the far sides.
        bool hasLeft = false, hasRight = false;
        Clip::PathD own;
        // The region within the margin of the column, the region and the board in it.
        Clip::PathsD near, region, board;
        // The copper polygons whose inner point lies in the column, with those points.
        std::vector<std::size_t> copper;
        std::vector<Clip::PointD> copperPoints;
    };
    std::vector<Column> columns;
    // A copper polygon without an inner point: the columns cannot place it.
    bool unplacedCopper = false;
    mutable std::unique_ptr<PolygonLocator> clearance;

    Data(const Clip::PathsD &b, const PathBoundsIndex &c, const std::vector<Clip::PathsD> &cp,
         const Clip::PathsD &r, const std::vector<Clip::PathsD> &rp)
        : board(b), copper(c), copperPolygons(cp), region(r), regionPolygons(rp)
    {
    }

    // The opening of the region in column k, good to one width short of the margin.
    Clip::PathsD opened(const Column &column, double width) const
    {
        const Clip::PathsD shrunk = pcbInflate(column.near, -width / 2.0);
        if (!hasPositiveArea(shrunk))
            return {};
        return pcbIntersection(pcbInflate(shrunk, width / 2.0), column.near);
    }

    bool wholeBoard(double width, const std::function<void(double)> &fraction) const
    {
        return toolWidthIsolatesCopper(board, copper, copperPolygons, region, regionPolygons, width,
                                       fraction, PcbIsolationCheck::Located);
    }

    bool isolates(double width, const std::function<void(double)> &fraction) const;
};

PcbIsolationColumns::PcbIsolationColumns(const Clip::PathsD &board, const PathBoundsIndex &copper,
                                         const std::vector<Clip::PathsD> &copperPolygons,
                                         const Clip::PathsD &region,
                                         const std::vector<Clip::PathsD> &regionPolygons,
                                         double widestWidth, std::size_t columns)
    : d(std::make_unique<Data>(board, copper, copperPolygons, region, regionPolygons))
{
    d->widest = std::isfinite(widestWidth) ? std::max(widestWidth, 0.0) : 0.0;
    d->margin = 2.0 * d->widest + kColumnSpare;
    std::size_t points = 0;
    PcbBounds all;
    for (const Clip::PathD &path : region) {
        points += path.size();
        for (const Clip::PointD &p : path)
            all.add(p);
    }
    const double span = all.maxX - all.minX;
    std::size_t count = std::min(kMaxIsolationColumns, points / kIsolationColumnPoints + 1);
    if (span > 0.0)
        count = std::min(count, std::size_t(std::max(1.0, span / (kColumnsPerMargin * d->margin))));
    if (columns > 0)
        count = std::min(columns, kMaxIsolationColumns);
    if (!(span > 0.0) || !std::isfinite(span))
        count = 1;
    const double bottom = all.minY - d->margin - 1.0, top = all.maxY + d->margin + 1.0;
    // Each copper polygon is placed by a point inside it, which must not lie on a seam: pads
    // are often centred on round numbers a seam may meet.
    std::vector<Clip::PointD> copperPoints(copperPolygons.size());
    std::vector<char> placed(copperPolygons.size(), 0);
    std::vector<double> pointXs;
    for (std::size_t i = 0; i < copperPolygons.size(); ++i)
        if (interiorPoint(copperPolygons[i], copperPoints[i])) {
            placed[i] = 1;
            pointXs.push_back(copperPoints[i].x);
        } else {
            d->unplacedCopper = true;
        }
    std::sort(pointXs.begin(), pointXs.end());
    const double step = span / double(count);
    const auto seam = [&](std::size_t k) {
        double x = std::round((all.minX + step * double(k)) * kSeamGrid) / kSeamGrid;
        for (int tries = 0; tries < 64; ++tries) {
            const auto near = std::lower_bound(pointXs.begin(), pointXs.end(), x - 1e-6);
            if (near == pointXs.end() || *near > x + 1e-6)
                break;
            x += 7.0 / kSeamGrid;
        }
        return x;
    };
    const PathBoundsIndex regionIndex(region);
    const PathBoundsIndex boardIndex(board);
    d->columns.resize(count);
    for (std::size_t k = 0; k < count; ++k) {
        Data::Column &c = d->columns[k];
        c.hasLeft = k > 0;
        c.hasRight = k + 1 < count;
        c.left = c.hasLeft ? seam(k) : all.minX - d->margin - 1.0;
        c.right = c.hasRight ? seam(k + 1) : all.maxX + d->margin + 1.0;
        c.own = pcbgeometry::boxPath(c.left, bottom, c.right, top);
        PcbBounds near;
        near.add({c.left - d->margin, bottom});
        near.add({c.right + d->margin, top});
        c.near = pcbIntersection(regionIndex.overlapping(near),
                                 {pcbgeometry::boxPath(near.minX, near.minY, near.maxX, near.maxY)});
        c.region = pcbIntersection(c.near, {c.own});
        c.board = pcbIntersection(boardIndex.overlapping(PcbBounds::of(c.own)), {c.own});
    }
    for (std::size_t i = 0; i < copperPolygons.size(); ++i) {
        if (!placed[i])
            continue;
        const Clip::PointD inside = copperPoints[i];
        std::size_t k = 0;
        while (k + 1 < count && inside.x >= d->columns[k].right)
            ++k;
        d->columns[k].copper.push_back(i);
        d->columns[k].copperPoints.push_back(inside);
    }
}

PcbIsolationColumns::~PcbIsolationColumns() = default;

std::size_t PcbIsolationColumns::columns() const
{
    return d->columns.size();
}

bool PcbIsolationColumns::isolates(double width, const std::function<void(double)> &fraction) const
{
    return d->isolates(width, fraction);
}

bool PcbIsolationColumns::Data::isolates(double width,
                                         const std::function<void(double)> &fraction) const
{
    if (!(width <= widest) || unplacedCopper)
        return wholeBoard(width, fraction);
    if (!clearance)
        clearance = std::make_unique<PolygonLocator>(regionPolygons);
    const std::size_t n = columns.size();
    std::vector<char> touched(regionPolygons.size(), 0);
    // Every swept part, for the clearance polygons no part's point was placed in.
    Clip::PathsD sweptParts;
    bool anySwept = false;
    // The patches of all columns, joined where they meet along a seam.
    std::vector<std::size_t> parent;
    std::vector<int> held;
    std::vector<std::vector<SeamRun>> seamRuns(n > 0 ? 2 * n : 0);
    Clip::PathsD seamLeftover;
    std::unique_ptr<PolygonLocator> nets;
    // Large leftovers are judged last, by a search for their nets of a few milliseconds
    // each: every other test can only fail the width too, and a failing column met after
    // columns of a thousand such pieces waited for all of them (the mirrored Bottom meets a
    // board's columns the other way round). Only the whole board's check, taken where a
    // column cannot place its copper, waits for those met before it.
    // Progress goes from `from` to `to` on the way, which is where a Stop is heard.
    Clip::PathsD largeLeftovers;
    const auto largeLeftoverMatters = [&](double from, double to) {
        const std::size_t count = largeLeftovers.size();
        for (std::size_t k = 0; k < count; ++k) {
            if (k % 64 == 0) {
                Utility::throwIfRingLevelsCancelled();
                report(fraction, from + (to - from) * double(k) / double(count));
            }
            if (leftoverMatters(largeLeftovers[k], copper, copperPolygons, nets))
                return true;
        }
        return false;
    };
    for (std::size_t k = 0; k < n; ++k) {
        Utility::throwIfRingLevelsCancelled();
        const Column &column = columns[k];
        const Clip::PathsD opening = opened(column, width);
        const std::vector<Clip::PathsD> parts =
            opening.empty() ? std::vector<Clip::PathsD>()
                            : clipToPolygons(Clip::ClipType::Intersection, opening, {column.own});
        // Each swept part lies in one clearance polygon.
        Clip::PathsD swept;
        for (const Clip::PathsD &part : parts) {
            anySwept = anySwept || hasPositiveArea(part);
            Clip::PointD inside;
            if (interiorPoint(part, inside)) {
                const std::ptrdiff_t i = clearance->find(inside);
                if (i >= 0)
                    touched[std::size_t(i)] = 1;
            }
            swept.insert(swept.end(), part.begin(), part.end());
        }
        sweptParts.insert(sweptParts.end(), swept.begin(), swept.end());

        // Unmilled patches: each copper polygon in the patch holding its point.
        const std::vector<Clip::PathsD> patches =
            clipToPolygons(Clip::ClipType::Difference, column.board, swept);
        const std::size_t first = parent.size();
        for (std::size_t j = 0; j < patches.size(); ++j) {
            parent.push_back(first + j);
            held.push_back(0);
            if (column.hasLeft)
                addSeamRuns(patches[j], column.left, first + j, seamRuns[2 * k]);
            if (column.hasRight)
                addSeamRuns(patches[j], column.right, first + j, seamRuns[2 * k + 1]);
        }
        {
            PolygonLocator unmilled(patches);
            for (const Clip::PointD &p : column.copperPoints) {
                const std::ptrdiff_t j = unmilled.find(p);
                if (j < 0) {
                    const double at = 0.9 * double(k) / double(n);
                    return !largeLeftoverMatters(at, at) && wholeBoard(width, fraction);
                }
                if (++held[first + std::size_t(j)] > 1)
                    return false;
            }
        }

        // Clearance far from the tool's path, judged whole: a part on a seam goes on with
        // the seam's other parts, a large one is judged last.
        const Clip::PathsD reach = pcbInflate(opening, width + 0.001);
        Clip::PathsD inner;
        for (Clip::PathsD &piece :
             clipToPolygons(Clip::ClipType::Difference, column.region, reach)) {
            // A part on a seam is judged with the seam's other parts.
            const bool onSeam =
                touchesSeam(piece, column.left, column.right, column.hasLeft, column.hasRight);
            if (!onSeam && largeLeftover(piece.front())) {
                largeLeftovers.push_back(std::move(piece.front()));
                continue;
            }
            Clip::PathsD &to = onSeam ? seamLeftover : inner;
            to.insert(to.end(), piece.begin(), piece.end());
        }
        if (!inner.empty() && hasPositiveArea(pcbInflate(inner, -0.001)))
            return false;
        report(fraction, 0.9 * double(k + 1) / double(n));
    }
    if (!anySwept)
        return false;
    // Patches lying along one stretch of a seam from both sides are one patch.
    for (std::size_t k = 0; k + 1 < n; ++k) {
        std::vector<SeamRun> &a = seamRuns[2 * k + 1], &b = seamRuns[2 * (k + 1)];
        const auto byFrom = [](const SeamRun &x, const SeamRun &y) { return x.from < y.from; };
        std::sort(a.begin(), a.end(), byFrom);
        std::sort(b.begin(), b.end(), byFrom);
        std::size_t j = 0;
        for (const SeamRun &r : a) {
            while (j < b.size() && b[j].to <= r.from + kOnSeam)
                ++j;
            for (std::size_t m = j; m < b.size() && b[m].from < r.to - kOnSeam; ++m) {
                if (std::min(r.to, b[m].to) - std::max(r.from, b[m].from) <= kOnSeam)
                    continue;
                const std::size_t ra = findRoot(parent, r.patch);
                const std::size_t rb = findRoot(parent, b[m].patch);
                if (ra == rb)
                    continue;
                parent[std::max(ra, rb)] = std::min(ra, rb);
                held[std::min(ra, rb)] += held[std::max(ra, rb)];
                if (held[std::min(ra, rb)] > 1)
                    return false;
            }
        }
    }
    // Every clearance polygon touched by the tool.
    const PathBoundsIndex sweptIndex(sweptParts);
    for (std::size_t i = 0; i < regionPolygons.size(); ++i)
        if (!touched[i] && !polygonTouchedByClipping(regionPolygons[i], sweptIndex))
            return false;
    report(fraction, 0.95);
    // The leftovers met along the seams, whole.
    if (!seamLeftover.empty()) {
        Clip::PathsD small;
        for (const Clip::PathsD &piece : unionToPolygons(seamLeftover)) {
            if (!largeLeftover(piece.front()))
                small.insert(small.end(), piece.begin(), piece.end());
            else if (leftoverMatters(piece.front(), copper, copperPolygons, nets))
                return false;
        }
        if (hasPositiveArea(pcbInflate(pcbUnion(small), -0.001)))
            return false;
    }
    return !largeLeftoverMatters(0.95, 1.0);
}

double PcbIsolationColumns::reachableArea(double toolDiameter,
                                          const std::function<void(double)> &fraction) const
{
    if (!(toolDiameter <= 2.0 * d->widest))
        return netArea(reachableRegion(d->region, toolDiameter));
    double area = 0.0;
    for (std::size_t k = 0; k < d->columns.size(); ++k) {
        Utility::throwIfRingLevelsCancelled();
        const Data::Column &column = d->columns[k];
        const Clip::PathsD opening = d->opened(column, toolDiameter);
        if (!opening.empty())
            area += netArea(pcbIntersection(opening, {column.own}));
        report(fraction, double(k + 1) / double(d->columns.size()));
    }
    return area;
}

Clip::PathsD PcbIsolationColumns::reachable(double toolDiameter) const
{
    if (!(toolDiameter <= 2.0 * d->widest))
        return reachableRegion(d->region, toolDiameter);
    Clip::PathsD parts;
    for (const Data::Column &column : d->columns) {
        const Clip::PathsD opening = d->opened(column, toolDiameter);
        if (opening.empty())
            continue;
        const Clip::PathsD own = pcbIntersection(opening, {column.own});
        parts.insert(parts.end(), own.begin(), own.end());
    }
    return pcbUnion(parts);
}

namespace {

PcbToolSuitabilityResult suitabilityOf(const Clip::PathsD &copper, const Clip::PathsD &outline,
                                       int side, const std::vector<double> &widths,
                                       double coverageToolDiameter,
                                       const PcbPercentProgress &progress, std::int32_t copperCount,
                                       std::int32_t outlineCount)
{
    PcbToolSuitabilityResult result;
    reportPercent(progress, 5);
    if (side != 1 && side != 2) {
        result.message = pcbClearanceNoSideText();
        return result;
    }
    const Clip::PathsD board = pcbUnion(outline);
    const Clip::PathsD boardCopper = pcbIntersection(board, copper);
    const Clip::PathsD region = pcbDifference(board, boardCopper);
    if (!hasPositiveArea(boardCopper) || !hasPositiveArea(region)) {
        result.message = pcbNoClearanceRegionText(side);
        return result;
    }
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < widths.size(); ++i)
        if (std::isfinite(widths[i]) && widths[i] > 0.001)
            order.push_back(i);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return widths[a] > widths[b]; });
    order.erase(std::unique(order.begin(), order.end(),
                            [&](std::size_t a, std::size_t b) { return widths[a] == widths[b]; }),
                order.end());
    reportPercent(progress, 15);

    // What every width's check shares, made only when there is a width to check.
    const std::size_t n = order.size();
    const PathBoundsIndex copperIndex(boardCopper);
    const std::vector<Clip::PathsD> copperPolygons =
        n ? unionToPolygons(boardCopper) : std::vector<Clip::PathsD>();
    const std::vector<Clip::PathsD> polygons =
        n ? unionToPolygons(region) : std::vector<Clip::PathsD>();
    const bool measureCoverage = validCoverageDiameter(coverageToolDiameter);
    double widest = n ? widths[order.front()] : 0.0;
    if (measureCoverage)
        widest = std::max(widest, coverageToolDiameter / 2.0);
    const PcbIsolationColumns columns(board, copperIndex, copperPolygons, region, polygons, widest);
    for (std::size_t j = 0; j < n; ++j) {
        const auto fraction = [&](double f) {
            reportPercent(progress, 15 + int((double(j) + f) * 65.0 / double(n)));
        };
        if (columns.isolates(widths[order[j]], fraction)) {
            result.selectedIndex = static_cast<std::int32_t>(order[j]);
            break;
        }
        reportPercent(progress, 15 + int(double(j + 1) * 65.0 / double(n)));
    }
    reportPercent(progress, 80);

    if (measureCoverage) {
        PcbCoverageResult &coverage = result.coverage;
        coverage.toolDiameter = coverageToolDiameter;
        coverage.boardArea = netArea(board);
        coverage.clearanceArea = netArea(region);
        coverage.copperContourCount = copperCount;
        coverage.outlineContourCount = outlineCount;
        // Long on a large board: a Stop is heard between its steps.
        coverage.reachableArea = std::min(
            columns.reachableArea(coverageToolDiameter,
                                  [&](double f) { reportPercent(progress, 80 + int(15.0 * f)); }),
            coverage.clearanceArea);
        coverage.ok = true;
    }
    reportPercent(progress, 95);
    result.ok = true;
    return result;
}

// The last few sides analysed, with the answers: the strategy pages ask again of the same
// copper when they are opened again (the other side and back), each time for seconds. Kept
// whole, so a question is only answered from here when it is the same; forgotten when the
// board closes.
struct SuitabilityQuestion
{
    Clip::PathsD copper, outline;
    int side = 0;
    std::vector<double> widths;
    double coverage = 0.0;
    std::int32_t copperCount = 0, outlineCount = 0;

    bool operator==(const SuitabilityQuestion &o) const
    {
        const auto sameDoubles = [](const std::vector<double> &a, const std::vector<double> &b) {
            if (a.size() != b.size())
                return false;
            for (std::size_t i = 0; i < a.size(); ++i)
                if (!(a[i] == b[i] || (std::isnan(a[i]) && std::isnan(b[i]))))
                    return false;
            return true;
        };
        return side == o.side && copperCount == o.copperCount && outlineCount == o.outlineCount &&
               (coverage == o.coverage || (std::isnan(coverage) && std::isnan(o.coverage))) &&
               sameDoubles(widths, o.widths) && outline == o.outline && copper == o.copper;
    }
};

constexpr std::size_t kRememberedSides = 4;

std::mutex &answersMutex()
{
    static std::mutex m;
    return m;
}

std::list<std::pair<SuitabilityQuestion, PcbToolSuitabilityResult>> &answers()
{
    static std::list<std::pair<SuitabilityQuestion, PcbToolSuitabilityResult>> a;
    return a;
}

// Counts the forgets, under answersMutex: an analysis on a job's thread that a forget overtook
// (the board closed while it ran) keeps nothing of the board that went.
std::uint64_t &answersForgotten()
{
    static std::uint64_t forgets = 0;
    return forgets;
}

} // namespace

void pcbForgetCopperSuitability()
{
    const std::lock_guard<std::mutex> lock(answersMutex());
    answers().clear();
    ++answersForgotten();
}

std::size_t pcbRememberedCopperSuitability()
{
    const std::lock_guard<std::mutex> lock(answersMutex());
    return answers().size();
}

PcbToolSuitabilityResult analyzeToolSuitability(const Clip::PathsD &copper,
                                                const Clip::PathsD &outline, int side,
                                                const std::vector<double> &widths,
                                                double coverageToolDiameter,
                                                const PcbPercentProgress &progress,
                                                std::int32_t copperCount, std::int32_t outlineCount)
{
    SuitabilityQuestion question{copper,      outline,     side, widths, coverageToolDiameter,
                                 copperCount, outlineCount};
    std::uint64_t forgetsBefore = 0;
    {
        const std::lock_guard<std::mutex> lock(answersMutex());
        forgetsBefore = answersForgotten();
        auto &known = answers();
        for (auto it = known.begin(); it != known.end(); ++it)
            if (it->first == question) {
                known.splice(known.begin(), known, it);
                const PcbToolSuitabilityResult result = known.front().second;
                for (int percent : {5, 15, 80, 95})
                    reportPercent(progress, percent);
                return result;
            }
    }
    PcbToolSuitabilityResult result = suitabilityOf(
        copper, outline, side, widths, coverageToolDiameter, progress, copperCount, outlineCount);
    // Failures carry a message in the language of the moment: they are quick to find again.
    if (result.ok) {
        const std::lock_guard<std::mutex> lock(answersMutex());
        if (answersForgotten() != forgetsBefore)
            return result;
        auto &known = answers();
        known.emplace_front(std::move(question), result);
        if (known.size() > kRememberedSides)
            known.pop_back();
    }
    return result;
}

PcbToolSuitabilityResult analyzeToolSuitability(const Clip::PathsD &copper,
                                                const Clip::PathsD &outline, int side,
                                                const std::vector<double> &widths,
                                                double coverageToolDiameter, JobContext &job,
                                                std::int32_t copperCount, std::int32_t outlineCount)
{
    // Each width offsets the whole side's region for seconds: Stop reaches between the
    // groups of copper those offsets take.
    const Utility::RingLevelJobScope stop(job);
    return analyzeToolSuitability(copper, outline, side, widths, coverageToolDiameter,
                                  pcbJobPercentProgress(job), copperCount, outlineCount);
}

PcbPercentProgress pcbJobPercentProgress(JobContext &job, double from, double to)
{
    return [&job, from, to](int percent) {
        job.throwIfCancelled();
        job.progress(from + (to - from) * std::clamp(percent, 0, 100) / 100.0);
    };
}

namespace {

PcbCoverageResult copperCoverage(const Clip::PathsD &copper, const Clip::PathsD &outline, int side,
                                 double toolDiameter, std::int32_t copperCount,
                                 std::int32_t outlineCount, JobContext *job)
{
    PcbCoverageResult result;
    result.toolDiameter = toolDiameter;
    if (side != 1 && side != 2) {
        result.message = pcbCoverageNoSideText();
        return result;
    }
    if (!validCoverageDiameter(toolDiameter)) {
        result.message = pcbCoverageNoToolText();
        return result;
    }
    result.copperContourCount = copperCount;
    result.outlineContourCount = outlineCount;
    const Clip::PathsD board = pcbUnion(outline);
    result.boardArea = netArea(board);
    if (!hasPositiveArea(board) || result.boardArea <= 1e-8) {
        result.message = pcbanalysis::text(pcbanalysis::kNoBoardArea).arg(pcbanalysis::sideLabel(side));
        return result;
    }
    const auto check = [job](double fraction) {
        if (job) {
            job->throwIfCancelled();
            job->progress(fraction);
        }
    };
    check(0.1);
    const Clip::PathsD region = pcbDifference(board, copper);
    result.clearanceArea = netArea(region);
    check(0.3);
    if (hasPositiveArea(region))
        result.reachableArea =
            std::min(netArea(reachableRegion(region, toolDiameter,
                                             [&](int step) { check(0.3 + 0.2 * step); })),
                     result.clearanceArea);
    check(1.0);
    result.ok = true;
    result.message.clear();
    return result;
}

} // namespace

PcbCoverageResult measureCopperCoverage(const Clip::PathsD &copper, const Clip::PathsD &outline,
                                        int side, double toolDiameter, std::int32_t copperCount,
                                        std::int32_t outlineCount)
{
    return copperCoverage(copper, outline, side, toolDiameter, copperCount, outlineCount, nullptr);
}

PcbCoverageResult measureCopperCoverage(const Clip::PathsD &copper, const Clip::PathsD &outline,
                                        int side, double toolDiameter, JobContext &job,
                                        std::int32_t copperCount, std::int32_t outlineCount)
{
    const Utility::RingLevelJobScope stop(job);
    return copperCoverage(copper, outline, side, toolDiameter, copperCount, outlineCount, &job);
}

QString pcbCoverageNoSideText()
{
    return pcbanalysis::text(pcbanalysis::kNoCoverageSide);
}

QString pcbCoverageNoToolText()
{
    return pcbanalysis::text(pcbanalysis::kNoCoverageTool);
}

QString pcbCoverageNoCopperText(int side)
{
    return pcbanalysis::text(pcbanalysis::kNoCoverageCopper).arg(pcbanalysis::sideLabel(side));
}

QString pcbCoverageNoOutlineText(int side)
{
    return pcbanalysis::text(pcbanalysis::kNoCoverageOutline).arg(pcbanalysis::sideLabel(side));
}
