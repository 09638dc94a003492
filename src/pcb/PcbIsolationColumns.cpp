#include "PcbIsolationColumns.h"

#include "PcbCopperSuitability.h"
#include "internal/BoxClip.h"
#include "internal/BoxPath.h"
#include "internal/IsolationPlacement.h"
#include "internal/NarrowParts.h"

#include <geometry/Clipper.h>
#include <geometry/RingLevelStop.h>
#include <geometry/mesh/SharedEach.h>
#include <geometry/mesh/ThreadPool.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <numeric>
#include <utility>

namespace {

// As many columns as fit kColumnsPerMargin times wider than the margin they read beside them,
// at most kMaxIsolationColumns. Not fewer for a region of few points: its offsets by a wide
// tool grow arcs of hundreds of points round each corner, and a sweep over a wide column
// costs that column's width at each of its heights.
constexpr std::size_t kMaxIsolationColumns = 64;
constexpr double kColumnsPerMargin = 6.0;
// How far past a column its region is read: twice the widest width (the opening reads one
// width round a point, the leftover's reach another) and some to spare.
constexpr double kColumnSpare = 0.05;
// The intersection's grid: seams on it stay where they are through every clip.
constexpr double kSeamGrid = 16384.0;
constexpr double kOnSeam = 1e-9;
// Below this many points a ring of the shrunk clearance on average, it is slivers.
constexpr std::size_t kSliverPoints = 16;
// A clearance polygon narrower than a width by this much holds no tool of that width whatever
// the offsets round: well past the clipping grid.
constexpr double kThinSpare = 0.001;
// The polygons shrunk on their own before a width's columns are cut, the likeliest to be too
// thin first: one found fails the width at once, and a width that passes pays only these.
constexpr std::size_t kThinTries = 8;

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

// The rings in groups whose boxes meet none of another group's: a hole's box lies in its outer
// ring's, so each group is whole rings with their holes.
std::vector<Clip::PathsD> boxApart(const Clip::PathsD &rings)
{
    std::vector<PcbBounds> boxes;
    for (const Clip::PathD &ring : rings)
        boxes.push_back(PcbBounds::of(ring));
    std::vector<std::size_t> byLeft(rings.size()), parent(rings.size());
    std::iota(byLeft.begin(), byLeft.end(), std::size_t(0));
    std::iota(parent.begin(), parent.end(), std::size_t(0));
    std::sort(byLeft.begin(), byLeft.end(),
              [&](std::size_t a, std::size_t b) { return boxes[a].minX < boxes[b].minX; });
    for (std::size_t i = 0; i < byLeft.size(); ++i)
        for (std::size_t j = i + 1;
             j < byLeft.size() && boxes[byLeft[j]].minX <= boxes[byLeft[i]].maxX; ++j)
            if (pcbBoxesOverlap(boxes[byLeft[i]], boxes[byLeft[j]])) {
                const std::size_t a = findRoot(parent, byLeft[i]), b = findRoot(parent, byLeft[j]);
                parent[std::max(a, b)] = std::min(a, b);
            }
    std::vector<Clip::PathsD> groups;
    std::vector<std::size_t> groupOf(rings.size(), std::size_t(-1));
    for (std::size_t k = 0; k < rings.size(); ++k) {
        std::size_t &g = groupOf[findRoot(parent, k)];
        if (g == std::size_t(-1)) {
            g = groups.size();
            groups.emplace_back();
        }
        groups[g].push_back(rings[k]);
    }
    return groups;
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
    // The column that failed the last width to fail in a column; past the end before any.
    mutable std::atomic<std::size_t> failedColumn{std::size_t(-1)};
    // The columns from the fewest points near them to the most. A width too wide for a board
    // mostly fails in most of its columns, and a column's cut costs about its points: without
    // a failed column to go by, the cheapest to cut is met first.
    std::vector<std::size_t> cheapestFirst;
    // Every clearance polygon must be touched by the tool: one too thin for a width fails it
    // before any column is cut. The narrowest side of their boxes, and the polygons thinnest
    // by twice their area over their length round (a ring of clearance round a pad in a pour
    // has a wide box), thinnest first.
    double narrowestBox = std::numeric_limits<double>::infinity();
    std::vector<std::pair<double, std::size_t>> thinFirst;

    Data(const Clip::PathsD &b, const PathBoundsIndex &c, const std::vector<Clip::PathsD> &cp,
         const Clip::PathsD &r, const std::vector<Clip::PathsD> &rp)
        : board(b), copper(c), copperPolygons(cp), region(r), regionPolygons(rp)
    {
    }

    // The region near a column shrunk by half the width, empty when nothing is left.
    static Clip::PathsD shrunk(const Clip::PathsD &near, double width)
    {
        Clip::PathsD inner = pcbInflate(near, -width / 2.0);
        if (!hasPositiveArea(inner))
            inner.clear();
        return inner;
    }
    // What a tool of that diameter reaches of the column's own region: the parts too narrow
    // for it are left out of the shrink, and the grown region is clipped to the column's
    // region at once rather than to the region near it and then to the column. Its rings may
    // touch at a vertex: its callers add up its area or unite it with the other columns'.
    static Clip::PathsD reached(const Column &column, double diameter)
    {
        // The shrink is only grown back: its rings as the engine gives them, not split where
        // they touch.
        const Clip::PathsD inner = Clip::GrowRegionCoverByGroups(
            pcbisolation::withoutNarrowParts(column.near, diameter), -diameter / 2.0,
            kPcbClipPrecision);
        if (!hasPositiveArea(inner))
            return {};
        // The shrunk region is mostly pieces apart, each grown on its own side by side: one
        // offset of them all sweeps every piece beside every other, and the slowest column
        // bounds the coverage. The grown pieces overlap where they meet, which the nonzero
        // clip joins. The pieces are a region grown back round its arcs, whose vertices are
        // all concave to the growth; the clip is all that reads them, so they may touch.
        const std::vector<Clip::PathsD> pieces = boxApart(inner);
        std::vector<Clip::PathsD> grown(pieces.size());
        geometry::SharedEach(geometry::ThreadPool::lasting(), pieces.size(), [&](std::size_t k) {
            grown[k] = Clip::GrowRegionCoverByGroups(pieces[k], diameter / 2.0, kPcbClipPrecision);
        }).finish([](double) { Utility::throwIfRingLevelsCancelled(); }, 0.0, 0.0);
        Clip::PathsD all;
        for (const Clip::PathsD &part : grown)
            all.insert(all.end(), part.begin(), part.end());
        return Clip::IntersectionCover(all, column.region, Clip::FillRule::NonZero,
                                       kPcbClipPrecision);
    }

    // Whether some clearance polygon holds no tool of that width, so that it fails: a necessary
    // condition cheaper than any column's cut. False says nothing.
    bool missesSomePolygon(double width) const
    {
        if (narrowestBox < width - kThinSpare)
            return true;
        for (const auto &[thinness, i] : thinFirst) {
            if (!(thinness < width))
                break;
            if (!hasPositiveArea(pcbInflate(regionPolygons[i], -(width - kThinSpare) / 2.0)))
                return true;
        }
        return false;
    }

    bool wholeBoard(double width) const
    {
        return toolWidthIsolatesCopper(board, copper, copperPolygons, region, regionPolygons, width,
                                       {}, PcbIsolationCheck::Located);
    }

    // What one column gives for one width, worked out apart from the other columns.
    struct ColumnCut
    {
        bool anySwept = false;
        // A point inside each swept part that has one.
        std::vector<Clip::PointD> partPoints;
        Clip::PathsD swept;
        // The unmilled patches: how many, the stretches of the left and right seam they lie
        // along (numbered in the column), and the patch each copper point lies in (-1: none).
        std::size_t patches = 0;
        std::vector<SeamRun> seamRuns[2];
        std::vector<std::ptrdiff_t> copperPatches;
        // The clearance the tool leaves far from its path: large pieces off the seams, the
        // pieces on them, and whether the small pieces off them leave any area.
        Clip::PathsD largeLeftovers;
        Clip::PathsD seamLeftover;
        bool innerLeft = false;
        // The column alone fails the width: two copper points in one patch, or clearance far
        // from the tool's path. What else it gives may then be unfinished.
        bool fails = false;
    };
    // batchFailed is set when the column fails, and ends the column at its next step when
    // another column of its batch has.
    ColumnCut cutColumn(const Column &column, double width, std::atomic<bool> &batchFailed) const;

    bool isolates(double width, const std::function<bool()> &moot,
                  const std::function<void()> &beforeMore) const;
};

PcbIsolationColumns::Data::ColumnCut
PcbIsolationColumns::Data::cutColumn(const Column &column, double width,
                                     std::atomic<bool> &batchFailed) const
{
    ColumnCut cut;
    // A width reads two widths and the spare beside the column, mostly far less than the
    // margin the widest width or the coverage's tool reads: every offset below costs the
    // points it is given.
    const double reads = 2.0 * width + kColumnSpare;
    Clip::PathsD trimmed;
    const bool trim = reads < margin;
    if (trim) {
        PcbBounds box = PcbBounds::of(column.own);
        box.minX = column.left - reads;
        box.maxX = column.right + reads;
        trimmed = pcbgeometry::regionInBox(column.near, box);
    }
    const Clip::PathsD &near = trim ? trimmed : column.near;
    const Clip::PathsD inner = shrunk(near, width);
    // The clearance the tool reaches far from its path is found by growing the opening by the
    // width, which is the shrunk region grown by both at once. Where the width is narrow for
    // the gaps, the shrunk region is thousands of slivers of a few points each, which the
    // opening rounds into dozens of arc points each: one offset of the shrunk region then
    // costs a fraction. Else (a pour's few long rings) an offset by both widths at once
    // crosses its own arcs round the copper's corners many times over, and the opening,
    // cheap to make there, is grown instead. It is the shrunk region grown back, good to one
    // width short of how far the region was read, and not clipped to the region: that would
    // sweep the region near the column once more only to trim the offset's rounding off it.
    // The sweep's parts are the column's box of it.
    std::size_t innerPoints = 0;
    for (const Clip::PathD &path : inner)
        innerPoints += path.size();
    const bool reachFromShrunk = innerPoints < kSliverPoints * inner.size();
    const Clip::PathsD opening =
        reachFromShrunk || inner.empty() ? Clip::PathsD() : pcbInflate(inner, width / 2.0);
    // What the tool sweeps and leaves of the board, and apart from it the clearance it leaves
    // far from its path: two runs side by side. Either decides the column alone (the width
    // fails there, or the whole board is asked), and the other then ends at its next step
    // unread.
    std::atomic<bool> decided{false};
    // Each run keeps its own verdict: both may decide the column at once.
    bool sweepFails = false;
    const auto ended = [&] { return decided.load() || batchFailed.load(); };
    const auto sweepAndPatches = [&] {
        std::vector<Clip::PathsD> parts;
        if (reachFromShrunk) {
            const Clip::PathsD grown = pcbInflate(inner, width / 2.0);
            if (ended())
                return;
            parts = clipToPolygons(Clip::ClipType::Intersection, grown, column.region);
        } else if (!opening.empty()) {
            parts = clipToPolygons(Clip::ClipType::Intersection, opening, {column.own});
        }
        if (ended())
            return;
        for (const Clip::PathsD &part : parts) {
            cut.anySwept = cut.anySwept || hasPositiveArea(part);
            Clip::PointD inside;
            if (pcbisolation::interiorPoint(part, inside))
                cut.partPoints.push_back(inside);
            cut.swept.insert(cut.swept.end(), part.begin(), part.end());
        }

        const std::vector<Clip::PathsD> patches =
            clipToPolygons(Clip::ClipType::Difference, column.board, cut.swept);
        if (ended())
            return;
        cut.patches = patches.size();
        for (std::size_t j = 0; j < patches.size(); ++j) {
            if (column.hasLeft)
                addSeamRuns(patches[j], column.left, j, cut.seamRuns[0]);
            if (column.hasRight)
                addSeamRuns(patches[j], column.right, j, cut.seamRuns[1]);
        }
        pcbisolation::PolygonLocator unmilled(patches);
        std::vector<int> held(patches.size(), 0);
        for (const Clip::PointD &p : column.copperPoints) {
            const std::ptrdiff_t j = unmilled.find(p);
            cut.copperPatches.push_back(j);
            // The column is decided where a point finds no patch or a second point finds one.
            if (j >= 0 && ++held[std::size_t(j)] > 1) {
                sweepFails = true;
                batchFailed = true;
            }
            if (j < 0 || sweepFails) {
                decided = true;
                return;
            }
        }
    };
    const auto leftovers = [&] {
        const Clip::PathsD reach = reachFromShrunk ? pcbInflate(inner, 1.5 * width + 0.001)
                                                   : pcbInflate(opening, width + 0.001);
        if (ended())
            return;
        Clip::PathsD small;
        for (Clip::PathsD &piece :
             clipToPolygons(Clip::ClipType::Difference, column.region, reach)) {
            // A part on a seam is judged with the seam's other parts.
            const bool onSeam =
                touchesSeam(piece, column.left, column.right, column.hasLeft, column.hasRight);
            if (!onSeam && pcbisolation::largeLeftover(piece.front())) {
                cut.largeLeftovers.push_back(std::move(piece.front()));
                continue;
            }
            Clip::PathsD &to = onSeam ? cut.seamLeftover : small;
            to.insert(to.end(), piece.begin(), piece.end());
        }
        cut.innerLeft = !small.empty() && hasPositiveArea(pcbInflate(small, -0.001));
        if (cut.innerLeft) {
            decided = true;
            batchFailed = true;
        }
    };
    geometry::SharedEach(geometry::ThreadPool::lasting(), 2, [&](std::size_t k) {
        if (k == 0)
            sweepAndPatches();
        else
            leftovers();
    }).finish([](double) { Utility::throwIfRingLevelsCancelled(); }, 0.0, 0.0);
    cut.fails = sweepFails || cut.innerLeft;
    return cut;
}

PcbIsolationColumns::PcbIsolationColumns(const Clip::PathsD &board, const PathBoundsIndex &copper,
                                         const std::vector<Clip::PathsD> &copperPolygons,
                                         const Clip::PathsD &region,
                                         const std::vector<Clip::PathsD> &regionPolygons,
                                         double widestWidth, std::size_t columns)
    : d(std::make_unique<Data>(board, copper, copperPolygons, region, regionPolygons))
{
    d->widest = std::isfinite(widestWidth) ? std::max(widestWidth, 0.0) : 0.0;
    d->margin = 2.0 * d->widest + kColumnSpare;
    PcbBounds all;
    for (const Clip::PathD &path : region)
        for (const Clip::PointD &p : path)
            all.add(p);
    const double span = all.maxX - all.minX;
    std::size_t count = kMaxIsolationColumns;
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
    // Thousands of pads and tracks, each found on its own.
    constexpr std::size_t kPlacedTogether = 256;
    geometry::eachPiece(
        geometry::ThreadPool::lasting(), copperPolygons.size(), kPlacedTogether,
        [&](std::size_t, std::size_t from, std::size_t to) {
            for (std::size_t i = from; i < to; ++i)
                placed[i] =
                    pcbisolation::interiorPoint(copperPolygons[i], copperPoints[i]) ? 1 : 0;
        },
        [](double) { Utility::throwIfRingLevelsCancelled(); }, 0.0, 0.0);
    std::vector<double> pointXs;
    for (std::size_t i = 0; i < copperPolygons.size(); ++i)
        if (placed[i])
            pointXs.push_back(copperPoints[i].x);
        else
            d->unplacedCopper = true;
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
    }
    // Each column's clearance and board clipped out side by side.
    geometry::SharedEach(geometry::ThreadPool::lasting(), count, [&](std::size_t k) {
        Data::Column &c = d->columns[k];
        PcbBounds near;
        near.add({c.left - d->margin, bottom});
        near.add({c.right + d->margin, top});
        c.near = pcbgeometry::regionInBox(regionIndex.overlapping(near), near);
        c.region = pcbgeometry::regionInBox(c.near, PcbBounds::of(c.own));
        c.board = pcbIntersection(boardIndex.overlapping(PcbBounds::of(c.own)), {c.own});
    }).finish([](double) { Utility::throwIfRingLevelsCancelled(); }, 0.0, 0.0);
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
    // Each clearance polygon's narrowest box side and thinness, thousands of them side by
    // side, taken in the polygons' order.
    const std::size_t polygonCount = regionPolygons.size();
    std::vector<double> narrowSide(polygonCount, std::numeric_limits<double>::infinity());
    std::vector<double> thinness(polygonCount, 0.0);
    std::vector<char> measured(polygonCount, 0);
    // A few hundred are quicker on this thread than waking others for them.
    const std::size_t perPart = polygonCount < 16 * kPlacedTogether ? 0 : kPlacedTogether;
    const auto measure = [&](std::size_t, std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i) {
            const Clip::PathsD &polygon = regionPolygons[i];
            if (polygon.empty())
                continue;
            const PcbBounds box = PcbBounds::of(polygon.front());
            narrowSide[i] = std::min(box.maxX - box.minX, box.maxY - box.minY);
            double round = 0.0;
            for (const Clip::PathD &path : polygon)
                for (std::size_t j = 0; j < path.size(); ++j) {
                    const Clip::PointD &a = path[j], &b = path[(j + 1) % path.size()];
                    round += std::hypot(b.x - a.x, b.y - a.y);
                }
            if (round > 0.0) {
                thinness[i] = 2.0 * std::fabs(netArea(polygon)) / round;
                measured[i] = 1;
            }
        }
    };
    geometry::eachPiece(geometry::ThreadPool::lasting(), polygonCount, perPart, measure,
                        [](double) { Utility::throwIfRingLevelsCancelled(); }, 0.0, 0.0);
    for (std::size_t i = 0; i < polygonCount; ++i) {
        if (regionPolygons[i].empty())
            continue;
        d->narrowestBox = std::min(d->narrowestBox, narrowSide[i]);
        if (measured[i])
            d->thinFirst.emplace_back(thinness[i], i);
    }
    const std::size_t tries = std::min(kThinTries, d->thinFirst.size());
    std::partial_sort(d->thinFirst.begin(), d->thinFirst.begin() + std::ptrdiff_t(tries),
                      d->thinFirst.end());
    d->thinFirst.resize(tries);
    std::vector<std::size_t> nearPoints(count, 0);
    for (std::size_t k = 0; k < count; ++k)
        for (const Clip::PathD &path : d->columns[k].near)
            nearPoints[k] += path.size();
    d->cheapestFirst.resize(count);
    std::iota(d->cheapestFirst.begin(), d->cheapestFirst.end(), std::size_t(0));
    std::stable_sort(d->cheapestFirst.begin(), d->cheapestFirst.end(),
                     [&](std::size_t a, std::size_t b) { return nearPoints[a] < nearPoints[b]; });
}

PcbIsolationColumns::~PcbIsolationColumns() = default;

std::size_t PcbIsolationColumns::columns() const
{
    return d->columns.size();
}

bool PcbIsolationColumns::isolates(double width, const std::function<bool()> &moot,
                                   const std::function<void()> &beforeMore) const
{
    return d->isolates(width, moot, beforeMore);
}

bool PcbIsolationColumns::Data::isolates(double width, const std::function<bool()> &moot,
                                         const std::function<void()> &beforeMore) const
{
    if (missesSomePolygon(width))
        return false;
    if (!(width <= widest) || unplacedCopper)
        return wholeBoard(width);
    // Each width's own: its containment is built as points need it.
    pcbisolation::PolygonLocator clearance(regionPolygons);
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
    std::unique_ptr<pcbisolation::PolygonLocator> nets;
    // Large leftovers are judged last, by a search for their nets of a few milliseconds
    // each: every other test can only fail the width too, and a failing column met after
    // columns of a thousand such pieces waited for all of them (the mirrored Bottom meets a
    // board's columns the other way round). Only the whole board's check, taken where a
    // column cannot place its copper, waits for those met before it.
    // A Stop is heard on the way.
    Clip::PathsD largeLeftovers;
    const auto largeLeftoverMatters = [&] {
        const std::size_t count = largeLeftovers.size();
        for (std::size_t k = 0; k < count; ++k) {
            if (k % 64 == 0)
                Utility::throwIfRingLevelsCancelled();
            if (pcbisolation::leftoverMatters(largeLeftovers[k], copper, copperPolygons, nets))
                return true;
        }
        return false;
    };
    // A column that fails a width fails it whichever columns were met before, and the
    // narrower widths after a failing one mostly fail in the same column (a gap too narrow
    // for both): that column is met first, then the others from the cheapest.
    std::vector<std::size_t> order = cheapestFirst;
    const std::size_t failed = failedColumn.load(std::memory_order_relaxed);
    if (failed < n) {
        const auto at = std::find(order.begin(), order.end(), failed);
        std::rotate(order.begin(), at, at + 1);
    }
    // The columns' clips run side by side, a batch at a time; their answers are then taken
    // in that order as one column after another would give them, so the batch after the
    // column that decides is never begun. Most widths that fail do so in the first columns
    // met: the batches start at one column and double, up to one for each worker and this
    // thread.
    std::vector<ColumnCut> cuts;
    const std::size_t widestBatch = std::size_t(geometry::ThreadPool::sharedWorkers()) + 1;
    // Once moot, it stays so: a column it skipped is never read.
    const auto needless = [&] { return moot && moot(); };
    std::size_t batch = 0, batchStart = 0;
    for (std::size_t met = 0; met < n; ++met) {
        Utility::throwIfRingLevelsCancelled();
        if (met == batchStart + batch) {
            if (met > 0 && beforeMore)
                beforeMore();
            if (needless())
                return false;
            // A wider width asked side by side may have failed in a column since this one
            // began: that column is met next, or this width goes on through the columns the
            // wider one passed, on two cores taking them from it.
            if (met > 0) {
                const std::size_t latest = failedColumn.load(std::memory_order_relaxed);
                const auto at = std::find(order.begin() + std::ptrdiff_t(met), order.end(), latest);
                if (at != order.end())
                    std::rotate(order.begin() + std::ptrdiff_t(met), at, at + 1);
            }
            batchStart = met;
            batch = std::min({n - met, widestBatch, std::max<std::size_t>(1, 2 * batch)});
            // A tail shorter than the batch joins it: a width that passes needs every column,
            // and a batch of its own would wait for its slowest again.
            if (n - met - batch < batch)
                batch = n - met;
            cuts.assign(batch, ColumnCut());
            // A column that fails the width ends the others of its batch: whichever columns
            // come before it, the width fails.
            std::atomic<bool> batchFailed{false};
            geometry::SharedEach(geometry::ThreadPool::lasting(), batch, [&](std::size_t c) {
                if (!batchFailed.load() && !needless())
                    cuts[c] = cutColumn(columns[order[batchStart + c]], width, batchFailed);
            }).finish([](double) { Utility::throwIfRingLevelsCancelled(); }, 0.0, 0.0);
            if (needless())
                return false;
            for (std::size_t c = 0; c < batch; ++c)
                if (cuts[c].fails) {
                    failedColumn.store(order[batchStart + c], std::memory_order_relaxed);
                    return false;
                }
        }
        const std::size_t k = order[met];
        ColumnCut &cut = cuts[met - batchStart];
        // Each swept part lies in one clearance polygon.
        anySwept = anySwept || cut.anySwept;
        for (const Clip::PointD &inside : cut.partPoints) {
            const std::ptrdiff_t i = clearance.find(inside);
            if (i >= 0)
                touched[std::size_t(i)] = 1;
        }
        sweptParts.insert(sweptParts.end(), cut.swept.begin(), cut.swept.end());

        // Unmilled patches: each copper polygon in the patch holding its point.
        const std::size_t first = parent.size();
        for (std::size_t j = 0; j < cut.patches; ++j) {
            parent.push_back(first + j);
            held.push_back(0);
        }
        for (int side = 0; side < 2; ++side)
            for (const SeamRun &run : cut.seamRuns[side])
                seamRuns[2 * k + std::size_t(side)].push_back(
                    {run.from, run.to, first + run.patch});
        for (const std::ptrdiff_t j : cut.copperPatches) {
            if (j < 0) {
                return !largeLeftoverMatters() && wholeBoard(width);
            }
            if (++held[first + std::size_t(j)] > 1) {
                failedColumn.store(k, std::memory_order_relaxed);
                return false;
            }
        }

        // The rest of the clearance far from the tool's path, judged whole: a part on a seam
        // goes on with the seam's other parts, a large one is judged last.
        for (Clip::PathD &piece : cut.largeLeftovers)
            largeLeftovers.push_back(std::move(piece));
        seamLeftover.insert(seamLeftover.end(), cut.seamLeftover.begin(), cut.seamLeftover.end());
        cut = ColumnCut();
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
        if (!touched[i] && !pcbisolation::polygonTouchedByClipping(regionPolygons[i], sweptIndex))
            return false;
    // The leftovers met along the seams, whole.
    if (!seamLeftover.empty()) {
        Clip::PathsD small;
        for (const Clip::PathsD &piece : unionToPolygons(seamLeftover)) {
            if (!pcbisolation::largeLeftover(piece.front()))
                small.insert(small.end(), piece.begin(), piece.end());
            else if (pcbisolation::leftoverMatters(piece.front(), copper, copperPolygons, nets))
                return false;
        }
        if (hasPositiveArea(pcbInflate(pcbUnion(small), -0.001)))
            return false;
    }
    return !largeLeftoverMatters();
}

double PcbIsolationColumns::reachableArea(double toolDiameter) const
{
    if (!(toolDiameter <= 2.0 * d->widest))
        return netArea(reachableRegion(d->region, toolDiameter));
    // The columns side by side, those of the most points first so that the slowest is not
    // begun last; their areas added in column order.
    std::vector<double> areas(d->columns.size(), 0.0);
    geometry::SharedEach(geometry::ThreadPool::lasting(), areas.size(), [&](std::size_t k) {
        const std::size_t c = d->cheapestFirst[areas.size() - 1 - k];
        areas[c] = netArea(d->reached(d->columns[c], toolDiameter));
    }).finish([](double) { Utility::throwIfRingLevelsCancelled(); }, 0.0, 1.0);
    double area = 0.0;
    for (const double a : areas)
        area += a;
    return area;
}

Clip::PathsD PcbIsolationColumns::reachable(double toolDiameter) const
{
    if (!(toolDiameter <= 2.0 * d->widest))
        return reachableRegion(d->region, toolDiameter);
    Clip::PathsD parts;
    for (const Data::Column &column : d->columns) {
        const Clip::PathsD own = d->reached(column, toolDiameter);
        parts.insert(parts.end(), own.begin(), own.end());
    }
    return pcbUnion(parts);
}
