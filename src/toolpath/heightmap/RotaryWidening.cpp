#include "FBVH.h"
#include "../ToolpathError.h"
#include "internal/RowsInParallel.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cmath>
#include <exception>
#include <limits>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace fbvh {

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr float kNoPart = 10000.0f;

// The knife map as a profile around the tool axis: the cutting surface's height (map value)
// by distance from the axis, the map's centre cell on the axis. A lookup takes the sample at
// or inside the distance, so for profiles that fall away from the axis (flat, cone, ball,
// tapered ball) it never gives less than the tool's own height there.
class RadialKnifeProfile
{
public:
    RadialKnifeProfile(const KnifeHeightMap &map, float cell)
    {
        const int cx = map.width() / 2;
        const int cy = map.height() / 2;
        float outside = std::numeric_limits<float>::infinity();
        for (int r = 0; r < map.height(); ++r) {
            for (int c = 0; c < map.width(); ++c) {
                const float t = cell * std::sqrt(float((c - cx) * (c - cx) + (r - cy) * (r - cy)));
                const float v = map.at(c, r);
                if (v < 0.0f)
                    outside = std::min(outside, t);
                else
                    samples.emplace_back(t, v);
            }
        }
        std::sort(samples.begin(), samples.end());
        // Equal distances keep their highest value.
        std::vector<std::pair<float, float>> merged;
        for (const auto &s : samples) {
            if (!merged.empty() && merged.back().first == s.first)
                merged.back().second = std::max(merged.back().second, s.second);
            else
                merged.push_back(s);
        }
        samples = std::move(merged);
        // Between the outermost sample in the tool and the nearest one outside it the rim is
        // unknown: count it as tool.
        if (!samples.empty())
            reachValue = std::isfinite(outside) ? outside : samples.back().first + cell;
        highestFrom.resize(samples.size());
        float highest = -std::numeric_limits<float>::infinity();
        for (std::size_t k = samples.size(); k-- > 0;) {
            highestFrom[k] = highest = std::max(highest, samples[k].second);
            magnitude = std::max(magnitude, std::abs(samples[k].second));
        }
        // Lookups run per cell and per run of columns: a table by distance gives the binary
        // search's sample a little inside the bucket's start, from where a short walk finds
        // the same one.
        if (!samples.empty() && samples.size() < (std::size_t(1) << 28) &&
            samples.back().first > 0.0f) {
            const std::size_t buckets = 8 * samples.size() + 1;
            perBucket = float(double(buckets - 1) / double(samples.back().first));
            if (std::isfinite(perBucket) && perBucket > 0.0f) {
                startOf.resize(buckets);
                for (std::size_t k = 0; k < buckets; ++k)
                    startOf[k] = std::uint32_t(
                        searchSample(float(double(k) * (1.0 - 1e-5) / double(perBucket))));
            }
        }
    }

    // How far from the axis the tool may touch anything.
    float reach() const { return reachValue; }
    float valueAt(float distance) const { return samples[sampleAt(distance)].second; }
    // The highest value a lookup at this distance or further out gives.
    float highestBeyond(float distance) const { return highestFrom[sampleAt(distance)]; }
    bool empty() const { return samples.empty(); }
    float highestValue() const { return highestFrom.front(); }
    // The greatest size of any value.
    float largestMagnitude() const { return magnitude; }

private:
    std::size_t sampleAt(float distance) const
    {
        if (startOf.empty() || !(distance >= 0.0f) || !(distance <= samples.back().first))
            return searchSample(distance);
        // A bucket's start lies below every distance the rounded product puts in it.
        std::size_t k = std::size_t(distance * perBucket);
        k = std::min(k, startOf.size() - 1);
        std::size_t i = startOf[k];
        while (i + 1 < samples.size() && samples[i + 1].first <= distance)
            ++i;
        return i;
    }

    std::size_t searchSample(float distance) const
    {
        auto it = std::upper_bound(samples.begin(), samples.end(),
                                   std::make_pair(distance, std::numeric_limits<float>::max()));
        return it == samples.begin() ? 0 : std::size_t(std::prev(it) - samples.begin());
    }

    std::vector<std::pair<float, float>> samples;
    std::vector<float> highestFrom;
    std::vector<std::uint32_t> startOf;
    float perBucket = 0.0f;
    float magnitude = 0.0f;
    float reachValue = 0.0f;
};

// Per row of the part grid the least and greatest radius of its part cells over runs of
// columns, as a binary tree over blocks of kBlock columns (node 1 the whole row, node n's
// children 2n and 2n + 1, the blocks from node `leaves` on). The widening skips whole runs the
// tool cannot reach or that cannot lift it above what it already touches. Radii are rounded
// outwards, so the bounds hold for the exact values.
class RowRadiusTree
{
public:
    static constexpr int kBlock = 8;

    RowRadiusTree(const HeightGrid &part, double radius) : width(part.width())
    {
        const int blocks = (width + kBlock - 1) / kBlock;
        while (leaves < blocks)
            leaves *= 2;
        const std::size_t perRow = 2 * std::size_t(leaves);
        lows.assign(perRow * std::size_t(std::max(part.height(), 0)),
                    std::numeric_limits<float>::infinity());
        highs.assign(lows.size(), -std::numeric_limits<float>::infinity());
        for (int r = 0; r < part.height(); ++r) {
            float *lo = lows.data() + perRow * std::size_t(r);
            float *hi = highs.data() + perRow * std::size_t(r);
            const glm::vec3 *row = part.data() + std::size_t(r) * std::size_t(width);
            for (int c = 0; c < width; ++c) {
                const float depth = row[c].z;
                // Not a number or past every bound: no part the tool could meet.
                if (!(depth <= kNoPart) || !std::isfinite(depth))
                    continue;
                const double rho = radius - double(depth);
                float down = float(rho);
                float up = down;
                if (double(down) > rho)
                    down = std::nextafter(down, -std::numeric_limits<float>::infinity());
                if (double(up) < rho)
                    up = std::nextafter(up, std::numeric_limits<float>::infinity());
                const std::size_t n = std::size_t(leaves + c / kBlock);
                lo[n] = std::min(lo[n], down);
                hi[n] = std::max(hi[n], up);
            }
            for (std::size_t n = std::size_t(leaves) - 1; n >= 1; --n) {
                lo[n] = std::min(lo[2 * n], lo[2 * n + 1]);
                hi[n] = std::max(hi[2 * n], hi[2 * n + 1]);
            }
        }
    }

    int leafCount() const { return leaves; }
    float lowest(int row, int node) const { return lows[at(row, node)]; }
    float highest(int row, int node) const { return highs[at(row, node)]; }
    // The greatest radius over the blocks holding columns first .. last.
    float highestOver(int row, int first, int last) const
    {
        float m = -std::numeric_limits<float>::infinity();
        const float *hi = highs.data() + at(row, 0);
        for (int l = leaves + first / kBlock, r = leaves + last / kBlock + 1; l < r;
             l /= 2, r /= 2) {
            if (l % 2 == 1)
                m = std::max(m, hi[l++]);
            if (r % 2 == 1)
                m = std::max(m, hi[--r]);
        }
        return m;
    }

private:
    std::size_t at(int row, int node) const
    {
        return 2 * std::size_t(leaves) * std::size_t(row) + std::size_t(node);
    }

    int width = 0;
    int leaves = 1;
    std::vector<float> lows;
    std::vector<float> highs;
};

// The widening of one grid: everything the cells share.
class RotaryWidening
{
public:
    RotaryWidening(const HeightGrid &grid, const RadialKnifeProfile &knife, double radius,
                   double spacing, float maxKnife)
        : part(grid), profile(knife), tree(grid, radius), width(grid.width()),
          height(grid.height()), radius(radius), spacing(spacing), reach(double(knife.reach())),
          reach2(reach * reach), maxKnife(maxKnife)
    {
        step = width > 0 ? kTwoPi / double(width) : 0.0;
        sines.resize(std::size_t(std::max(width, 0)));
        cosines.resize(sines.size());
        for (int k = 0; k < width; ++k) {
            sines[std::size_t(k)] = std::sin(step * k);
            cosines[std::size_t(k)] = std::cos(step * k);
        }
        // Per row the part cell nearest the axis bounds how far around the axis the tool
        // reaches.
        nearestRadius.assign(std::size_t(std::max(height, 0)),
                             std::numeric_limits<double>::infinity());
        for (int r = 0; r < height; ++r)
            for (int c = 0; c < width; ++c) {
                const float depth = part.cellAt(c, r).z;
                if (depth <= kNoPart)
                    nearestRadius[std::size_t(r)] =
                        std::min(nearestRadius[std::size_t(r)], std::abs(radius - depth));
            }
        rowReach = spacing > 0.0 ? int(std::min(std::ceil(reach / spacing), 1e6)) : 0;
        // The most the tool's profile puts on a cell's height along the tool axis, with room
        // for rounding.
        liftLimit = double(profile.highestBeyond(0.0f)) - double(maxKnife);
        liftLimit += 1e-9 * (1.0 + std::abs(liftLimit) + 2.0 * radius);
    }

    // A run of columns of one row still to look at, and the highest tip it may give.
    struct Candidate
    {
        double bound;
        int row;
        int node;
        int lo;
        int hi;
        int first;
        int last;
        bool operator<(const Candidate &other) const { return bound < other.bound; }
    };
    using Candidates = std::vector<Candidate>;
    // Per row of the tool the rows it reaches, first .. last, with their windows' half
    // widths (-1 where the row is out of reach or holds no part) and lateral reach.
    struct RowWindows
    {
        int row = -1;
        int first = 0;
        int last = -1;
        std::vector<int> spans;
        std::vector<double> laterals;
        // The highest tip any cell of the row could give, above every run's bound, and the
        // highest profile value at the row's distance along the axis or further.
        std::vector<double> caps;
        std::vector<double> values;
    };
    // The part cell that gave a cell's tip.
    struct Hint
    {
        int row = -1;
        int column = -1;
    };

    // The highest tool tip (radius of the tool's tip on the cell's inward ray) at which the
    // tool touches part cells of the grid, -infinity where it touches none. Runs of columns
    // are opened highest bound first, so once the tip found reaches the best bound left the
    // rest cannot lift the tool. open is the caller's scratch space.
    double highestTip(int c, int r, Candidates &open, Hint &hint, RowWindows &windows) const
    {
        double best = -std::numeric_limits<double>::infinity();
        open.clear();
        if (windows.row != r)
            prepareWindows(r, windows);
        // What lifted the tool at the column before likely lifts it here: a tip to beat.
        Hint found;
        if (hint.row >= 0 && inWindow(c, hint.row, hint.column, windows))
            scanColumns(c, r, hint.row, hint.column, hint.column, best, found, windows);
        // So does the part straight along the axis from the cell.
        for (int rr = windows.first; rr <= windows.last; ++rr)
            if (inWindow(c, rr, c, windows))
                scanColumns(c, r, rr, c, c, best, found, windows);
        for (int rr = windows.first; rr <= windows.last; ++rr) {
            const std::size_t k = std::size_t(rr - windows.first);
            const int span = windows.spans[k];
            if (span < 0 || !(windows.caps[k] > best))
                continue;
            const double lateral = windows.laterals[k];
            int first = c - span;
            int last = c + span;
            if (2 * span + 1 >= width) {
                first = 0;
                last = width - 1;
            }
            // A cell lifts the tool above best only from a radius above least; in reach from
            // there it lies within asin(lateral / least) of the tool's column on its side of
            // the axis (on the far side it lies below the axis along the tool). A row with
            // cells through the axis keeps its whole window.
            const double least = best - liftLimit;
            if (tree.lowest(rr, 1) >= 0.0f && least > lateral * (1.0 + 1e-9) && step > 0.0) {
                const int near =
                    int(std::ceil(std::asin(lateral * (1.0 + 1e-9) / least) / step)) + 1;
                if (2 * near + 1 < width && (last - first + 1 >= width || near < span)) {
                    first = c - near;
                    last = c + near;
                }
            }
            // Through the axis a cell's radius turns: its size bounds it.
            const double through = -double(tree.lowest(rr, 1));
            const auto consider = [&](int from, int to) {
                if (std::max(double(tree.highestOver(rr, from, to)), through) <= least)
                    return;
                // From the smallest run holding the window: the runs above it hold the same
                // columns under looser radius bounds.
                int node = tree.leafCount() + from / RowRadiusTree::kBlock;
                int other = tree.leafCount() + to / RowRadiusTree::kBlock;
                int shift = 0;
                for (; node != other; node /= 2, other /= 2)
                    ++shift;
                const int lo = ((node << shift) - tree.leafCount()) * RowRadiusTree::kBlock;
                const int hi = (((node + 1) << shift) - tree.leafCount()) * RowRadiusTree::kBlock - 1;
                offer(open, c, r, Candidate{0.0, rr, node, lo, hi, from, to}, best, windows);
            };
            if (last - first + 1 >= width) {
                consider(0, width - 1);
            } else if (first < 0) {
                consider(first + width, width - 1);
                consider(0, last);
            } else if (last >= width) {
                consider(first, width - 1);
                consider(0, last - width);
            } else {
                consider(first, last);
            }
        }
        // Every row offered: heaped at once, cheaper than a push per run.
        std::make_heap(open.begin(), open.end());
        while (!open.empty() && open.front().bound > best) {
            std::pop_heap(open.begin(), open.end());
            Candidate n = open.back();
            open.pop_back();
            // Down the better child while it stays the best run open; the other waits.
            while (n.node < tree.leafCount()) {
                const int middle = n.lo + (n.hi - n.lo + 1) / 2;
                Candidate a{0.0, n.row, 2 * n.node, n.lo, middle - 1, n.first, n.last};
                Candidate b{0.0, n.row, 2 * n.node + 1, middle, n.hi, n.first, n.last};
                const bool hasA = bounded(c, r, a, best, windows);
                const bool hasB = bounded(c, r, b, best, windows);
                if (hasA && hasB && b.bound > a.bound)
                    std::swap(a, b);
                else if (!hasA && hasB)
                    a = b;
                if (hasA && hasB) {
                    open.push_back(b);
                    std::push_heap(open.begin(), open.end());
                }
                if (!hasA && !hasB)
                    break;
                if (!open.empty() && open.front().bound > a.bound) {
                    open.push_back(a);
                    std::push_heap(open.begin(), open.end());
                    break;
                }
                n = a;
            }
            if (n.node >= tree.leafCount())
                scanColumns(c, r, n.row, std::max(n.lo, n.first), std::min(n.hi, n.last), best,
                            found, windows);
        }
        hint = found;
        return best;
    }

    int rows() const { return height; }
    int columns() const { return width; }

private:
    // Columns either side of the tool's column row rr is read over: the whole circumference
    // (span >= width) where the row comes nearer the axis than lateral, else what the nearest
    // radius lets the tool reach. A part point at radius rho, delta around the axis from the
    // tool's column, lies rho sin(delta) across the tool axis and rho cos(delta) along it.
    int windowSpan(double lateral, double nearest) const
    {
        if (nearest > lateral && step > 0.0)
            return int(std::ceil(std::asin(lateral / nearest) / step)) + 1;
        return width;
    }

    // The rows in reach of the tool on row r and their windows: the same for every column.
    void prepareWindows(int r, RowWindows &windows) const
    {
        const int rowsAround = std::min(rowReach, height);
        windows.row = r;
        windows.first = std::max(0, r - rowsAround);
        windows.last = std::min(height - 1, r + rowsAround);
        windows.spans.clear();
        windows.laterals.clear();
        windows.caps.clear();
        windows.values.clear();
        for (int rr = windows.first; rr <= windows.last; ++rr) {
            const double dx = double(rr - r) * spacing;
            const double lateral2 = reach * reach - dx * dx;
            const double nearest = nearestRadius[std::size_t(rr)];
            if (lateral2 <= 0.0 || !std::isfinite(nearest)) {
                windows.spans.push_back(-1);
                windows.laterals.push_back(0.0);
                windows.caps.push_back(-std::numeric_limits<double>::infinity());
                windows.values.push_back(double(profile.highestValue()));
                continue;
            }
            const double lateral = std::sqrt(lateral2);
            windows.spans.push_back(windowSpan(lateral, nearest));
            windows.laterals.push_back(lateral);
            const double value = rowValue(dx * dx);
            windows.caps.push_back(rowCap(rr, value));
            windows.values.push_back(value);
        }
    }

    // The highest profile value of a lookup from dx along the axis or further off.
    double rowValue(double dx2) const
    {
        return double(profile.highestBeyond(float(std::sqrt(dx2) * (1.0 - 1e-6))));
    }

    // highestBound's sums for any run of row rr with the sizes made largest: a run's turn
    // keeps its cosine within one in size and its distance from the tool axis at least dx.
    double rowCap(int rr, double value) const
    {
        const double low = double(tree.lowest(rr, 1));
        const double high = double(tree.highest(rr, 1));
        if (!(low <= high))
            return -std::numeric_limits<double>::infinity();
        const double along = std::max(std::abs(low), std::abs(high));
        const double tip = along + value - double(maxKnife);
        const double slack = 1e-9 * (1.0 + along + double(profile.largestMagnitude()) +
                                     std::abs(maxKnife));
        return tip + slack;
    }

    // Whether the tool at column c of the windows' row reads column cc of row rr.
    bool inWindow(int c, int rr, int cc, const RowWindows &windows) const
    {
        if (rr < windows.first || rr > windows.last)
            return false;
        const int span = windows.spans[std::size_t(rr - windows.first)];
        if (span < 0)
            return false;
        if (2 * span + 1 >= width)
            return true;
        const int apart = std::abs(cc - c);
        return std::min(apart, width - apart) <= span;
    }

    // Puts the run on the open list, not yet heaped, with its bound unless it holds no part,
    // lies out of reach or cannot beat best.
    void offer(Candidates &open, int c, int r, Candidate n, double best,
               const RowWindows &windows) const
    {
        if (bounded(c, r, n, best, windows))
            open.push_back(n);
    }

    // Gives the run its bound; false unless it may beat best.
    bool bounded(int c, int r, Candidate &n, double best, const RowWindows &windows) const
    {
        const int lo = std::max(n.lo, n.first);
        const int hi = std::min(n.hi, n.last);
        if (lo > hi)
            return false;
        const double low = double(tree.lowest(n.row, n.node));
        const double high = double(tree.highest(n.row, n.node));
        if (!(low <= high))
            return false;
        const double dx = double(n.row - r) * spacing;
        n.bound = highestBound(c, lo, hi, low, high, dx * dx, best,
                               windows.values[std::size_t(n.row - windows.first)]);
        return n.bound > best;
    }

    // A tip no part cell of columns lo .. hi with its radius in low .. high can lift the tool
    // at column c above, -infinity when none is in reach or when not even the tool's highest
    // value would beat best. Every bound errs on the side of looking.
    double highestBound(int c, int lo, int hi, double low, double high, double dx2,
                        double best, double rowValue) const
    {
        // The turns from the tool's column, as the cells read them: contiguous, maybe wrapping.
        const int t0 = lo - c < 0 ? lo - c + width : lo - c;
        const int length = hi - lo + 1;
        const bool wraps = t0 + length - 1 >= width;
        const int t1 = wraps ? t0 + length - 1 - width : t0 + length - 1;
        const bool throughZero = wraps || t0 == 0;
        // A turn of half the circle, give or take one column.
        const double half = 0.5 * double(width);
        const bool throughHalf =
            (double(t0 - 1) <= half && half <= double(t0 + length)) ||
            (double(t0 - 1) <= half + width && half + width <= double(t0 + length));
        const double c0 = cosines[std::size_t(t0)];
        const double c1 = cosines[std::size_t(t1)];
        const double maxCos = throughZero ? 1.0 : std::max(c0, c1);
        const double minCos = throughHalf ? -1.0 : std::min(c0, c1);
        const double minSin =
            throughZero || throughHalf
                ? 0.0
                : std::min(std::abs(sines[std::size_t(t0)]), std::abs(sines[std::size_t(t1)]));
        const double minRho =
            low <= 0.0 && 0.0 <= high ? 0.0 : std::min(std::abs(low), std::abs(high));
        const double across = minRho * minSin;
        const double nearest2 = dx2 + across * across;
        if (nearest2 >= reach2 * (1.0 + 1e-9))
            return -std::numeric_limits<double>::infinity();
        const double along = std::max({low * minCos, low * maxCos, high * minCos, high * maxCos});
        // The same sums with the row's largest value and the largest size: never below the
        // bound below, so the lookup may be skipped.
        const double highestTip = along + rowValue - double(maxKnife);
        const double widestSlack = 1e-9 * (1.0 + std::abs(along) +
                                           double(profile.largestMagnitude()) +
                                           std::abs(maxKnife));
        if (!(highestTip + widestSlack > best))
            return -std::numeric_limits<double>::infinity();
        const double value =
            double(profile.highestBeyond(float(std::sqrt(nearest2) * (1.0 - 1e-6))));
        const double tip = along + value - double(maxKnife);
        const double slack = 1e-9 * (1.0 + std::abs(along) + std::abs(value) + std::abs(maxKnife));
        return tip + slack;
    }

    // The exact contact of the tool at (c, r) with columns lo .. hi of row rr; found names the
    // cell of the best tip.
    void scanColumns(int c, int r, int rr, int lo, int hi, double &best, Hint &found,
                     const RowWindows &windows) const
    {
        const double dx = double(rr - r) * spacing;
        // No lookup in the row gives more than this, and the sum below only grows with the
        // value: a cell whose tip with it cannot beat best needs no root and no lookup.
        const double rowValue = windows.values[std::size_t(rr - windows.first)];
        const glm::vec3 *partRow = part.data() + std::size_t(rr) * std::size_t(width);
        std::size_t turn = std::size_t(lo - c < 0 ? lo - c + width : lo - c);
        for (int cc = lo; cc <= hi; ++cc, turn = turn + 1 == std::size_t(width) ? 0 : turn + 1) {
            const float depth = partRow[cc].z;
            if (!(depth <= kNoPart) || !std::isfinite(depth))
                continue;
            const double rho = radius - double(depth);
            const double across = rho * sines[turn];
            const double distance2 = dx * dx + across * across;
            if (distance2 >= reach * reach)
                continue;
            const double along = rho * cosines[turn];
            if (!(along + rowValue - double(maxKnife) > best))
                continue;
            const double tip = along +
                               double(profile.valueAt(float(std::sqrt(distance2)))) -
                               double(maxKnife);
            if (tip > best) {
                best = tip;
                found = Hint{rr, cc};
            }
        }
    }

    const HeightGrid &part;
    const RadialKnifeProfile &profile;
    const RowRadiusTree tree;
    const int width;
    const int height;
    const double radius;
    const double spacing;
    const double reach;
    const double reach2;
    const float maxKnife;
    double step = 0.0;
    int rowReach = 0;
    double liftLimit = 0.0;
    std::vector<double> sines;
    std::vector<double> cosines;
    std::vector<double> nearestRadius;
};

} // namespace

void FBVH::widenRotaryGrid(const HeightGrid &part, HeightGrid &out) const
{
    if (!knifeMap)
        throw ToolpathArgumentError("rotary widening needs a knife map");
    const RadialKnifeProfile profile(*knifeMap, cellSize);
    if (profile.empty())
        throw ToolpathArgumentError("knife map covers no cell of the tool");
    const float maxKnife = knifeMaxHeight;
    const double radius = 0.5 * rotaryDiameter;
    const RotaryWidening widening(part, profile, radius, rotaryRowSpacing(), maxKnife);
    const int width = widening.columns();
    const int height = widening.rows();

    // Rows end in any order: the share done only ever grows, reported one at a time and in
    // kReports steps, enough for a bar that moves without a report per row.
    constexpr int kReports = 32;
    std::atomic<int> rowsDone{0};
    std::mutex reportMutex;
    int reported = 0;
    forEachRowInParallel(height, [&](int r) {
        RotaryWidening::Candidates open;
        RotaryWidening::Hint hint;
        RotaryWidening::RowWindows windows;
        for (int c = 0; c < width; ++c) {
            if (checkStop)
                checkStop();
            const double best = widening.highestTip(c, r, open, hint, windows);
            const glm::vec3 own = part.cellAt(c, r);
            const float depth = std::isfinite(best) ? float(radius - best) : 1e30f + maxKnife;
            out.setCell(c, r, glm::vec3(own.x, own.y, depth));
        }
        const int done = ++rowsDone;
        const int share = int(std::int64_t(done) * kReports / height);
        if (reportProgress && share > 0) {
            const std::lock_guard<std::mutex> lock(reportMutex);
            if (share > reported) {
                reported = share;
                reportProgress(double(share) / double(kReports));
            }
        }
    });
}

} // namespace fbvh
