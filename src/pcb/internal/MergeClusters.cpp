#include "MergeClusters.h"

#include <geometry/mesh/SharedEach.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <utility>

namespace pcbmerge {

using geometry::SharedEach;

namespace {

// Boxes per strip of the cluster sweep, and the most strips.
constexpr std::size_t kBoxesPerStrip = 64;
constexpr std::size_t kMostStrips = 64;
// Boxes a task sorts into the strips.
constexpr std::size_t kBoxesPerChunk = 1024;

// Grid coordinates up to this size keep the turn test's products within 64 bits.
constexpr double kMaxGridCoordinate = 536870912.0; // 2^29

bool finiteBox(const MergeBox &b)
{
    return std::isfinite(b.minX) && std::isfinite(b.minY) && std::isfinite(b.maxX) &&
           std::isfinite(b.maxY);
}

std::size_t root(std::vector<std::size_t> &parent, std::size_t k)
{
    while (parent[k] != k) {
        parent[k] = parent[parent[k]];
        k = parent[k];
    }
    return k;
}

struct GridPoint
{
    std::int64_t x;
    std::int64_t y;
};

// 0 for directions from +x up to (not including) -x, 1 for the lower half turn.
int halfTurn(std::int64_t dx, std::int64_t dy)
{
    return dy > 0 || (dy == 0 && dx > 0) ? 0 : 1;
}

} // namespace

MergeBox boxOf(const Clip::PathD &path)
{
    MergeBox b{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
               -std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
    for (const Clip::PointD &p : path) {
        // A NaN is kept: it leaves the box alone.
        if (std::isnan(p.x) || std::isnan(p.y))
            return {p.x, p.y, p.x, p.y};
        b.minX = std::min(b.minX, p.x);
        b.minY = std::min(b.minY, p.y);
        b.maxX = std::max(b.maxX, p.x);
        b.maxY = std::max(b.maxY, p.y);
    }
    return b;
}

std::vector<std::size_t> clusterLabels(const std::vector<MergeBox> &boxes, double margin,
                                       geometry::ThreadPool &pool,
                                       const std::function<void(double)> &check, double at)
{
    const std::size_t n = boxes.size();
    const auto each = [&](std::size_t count, std::function<void(std::size_t)> task) {
        SharedEach(pool, count, std::move(task)).finish(check, at, at);
    };
    const std::size_t chunks = std::max<std::size_t>(1, (n + kBoxesPerChunk - 1) / kBoxesPerChunk);
    const auto chunkBegin = [&](std::size_t c) { return std::min(n, c * kBoxesPerChunk); };
    // The span of the finite boxes in y, and how many there are: one pass, shorter than
    // waking the workers for it.
    std::size_t finite = 0;
    double low = std::numeric_limits<double>::infinity();
    double high = -low;
    for (const MergeBox &b : boxes)
        if (finiteBox(b)) {
            ++finite;
            low = std::min(low, b.minY);
            high = std::max(high, b.maxY + margin);
        }
    // A sweep in x: the boxes still open at the sweep line are the only ones a new box can
    // reach; those left behind are dropped as the sweep meets them. On a dense board a line
    // across it crosses hundreds of boxes, so the sweep runs in horizontal strips, each over
    // the boxes whose span [minY, maxY + margin] reaches into it: two boxes within the
    // margin in y have spans that meet, so they share a strip, and the clusters are the same.
    // The strips are swept on the workers and this thread, each on its own.
    std::size_t strips = std::clamp<std::size_t>(finite / kBoxesPerStrip, 1, kMostStrips);
    const double height = (high - low) / static_cast<double>(strips);
    if (!(height > 0.0) || !std::isfinite(height))
        strips = 1;
    const auto stripOf = [&](double y) {
        if (strips == 1)
            return std::size_t(0);
        const double cell = std::floor((y - low) / height);
        return static_cast<std::size_t>(std::clamp(cell, 0.0, static_cast<double>(strips - 1)));
    };
    // Each chunk's boxes by strip, in index order within a strip, with their left edges.
    struct Entry
    {
        double minX;
        std::size_t index;
    };
    std::vector<std::vector<std::size_t>> chunkFirst(chunks);
    std::vector<std::vector<Entry>> chunkEntries(chunks);
    // The union-find the strips share (see below), each box its own root.
    std::vector<std::atomic<std::size_t>> shared(n);
    each(chunks, [&](std::size_t c) {
        for (std::size_t k = chunkBegin(c); k < chunkBegin(c + 1); ++k)
            shared[k].store(k, std::memory_order_relaxed);
        std::vector<std::size_t> &first = chunkFirst[c];
        first.assign(strips + 1, 0);
        std::vector<std::pair<std::size_t, std::size_t>> spans;
        spans.reserve(chunkBegin(c + 1) - chunkBegin(c));
        for (std::size_t k = chunkBegin(c); k < chunkBegin(c + 1); ++k) {
            if (!finiteBox(boxes[k]))
                continue;
            const std::size_t from = stripOf(boxes[k].minY);
            const std::size_t to = stripOf(boxes[k].maxY + margin);
            spans.emplace_back(from, to);
            for (std::size_t s = from; s <= to; ++s)
                ++first[s + 1];
        }
        for (std::size_t s = 0; s < strips; ++s)
            first[s + 1] += first[s];
        std::vector<Entry> &entries = chunkEntries[c];
        entries.resize(first.back());
        std::vector<std::size_t> fill(first.begin(), first.end() - 1);
        std::size_t span = 0;
        for (std::size_t k = chunkBegin(c); k < chunkBegin(c + 1); ++k) {
            if (!finiteBox(boxes[k]))
                continue;
            for (std::size_t s = spans[span].first; s <= spans[span].second; ++s)
                entries[fill[s]++] = {boxes[k].minX, k};
            ++span;
        }
    });
    // Each strip's sweep joins its boxes in a union-find of its own, then each box joined there
    // to its root in the one the strips share. A link there is set only on a root, by a
    // compare-and-swap, and only to a smaller index: the strips join at once without losing
    // one another's links, and each cluster's root is its smallest index.
    const auto sharedRoot = [&](std::size_t k) {
        std::size_t up = shared[k].load(std::memory_order_acquire);
        while (up != k) {
            const std::size_t above = shared[up].load(std::memory_order_acquire);
            if (above != up)
                shared[k].compare_exchange_weak(up, above, std::memory_order_acq_rel);
            k = above;
            up = shared[k].load(std::memory_order_acquire);
        }
        return k;
    };
    const auto join = [&](std::size_t a, std::size_t b) {
        while (true) {
            std::size_t ra = sharedRoot(a);
            std::size_t rb = sharedRoot(b);
            if (ra == rb)
                return;
            if (ra > rb)
                std::swap(ra, rb);
            std::size_t expected = rb;
            if (shared[rb].compare_exchange_strong(expected, ra, std::memory_order_acq_rel))
                return;
        }
    };
    // The largest strips first: the last to begin should be short.
    std::vector<std::size_t> stripSize(strips, 0);
    for (std::size_t c = 0; c < chunks; ++c)
        for (std::size_t s = 0; s < strips; ++s)
            stripSize[s] += chunkFirst[c][s + 1] - chunkFirst[c][s];
    std::vector<std::size_t> byStripSize(strips);
    std::iota(byStripSize.begin(), byStripSize.end(), std::size_t(0));
    std::stable_sort(byStripSize.begin(), byStripSize.end(),
                     [&](std::size_t a, std::size_t b) { return stripSize[a] > stripSize[b]; });
    each(strips, [&](std::size_t t) {
        const std::size_t s = byStripSize[t];
        const std::size_t size = stripSize[s];
        std::vector<Entry> entries;
        entries.reserve(size);
        for (std::size_t c = 0; c < chunks; ++c)
            entries.insert(entries.end(), chunkEntries[c].begin() + chunkFirst[c][s],
                           chunkEntries[c].begin() + chunkFirst[c][s + 1]);
        std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
            return a.minX < b.minX || (a.minX == b.minX && a.index < b.index);
        });
        // The strip's boxes side by side in the sweep's order: the open boxes are read
        // again for every box that comes.
        std::vector<MergeBox> local(size);
        for (std::size_t m = 0; m < size; ++m)
            local[m] = boxes[entries[m].index];
        std::vector<std::size_t> parent(size);
        std::iota(parent.begin(), parent.end(), std::size_t(0));
        std::vector<std::size_t> open;
        for (std::size_t m = 0; m < size; ++m) {
            const MergeBox &b = local[m];
            std::size_t kept = 0;
            // The new box's root, kept as it joins others.
            std::size_t rm = m;
            // Whether an open box it joins holds it whole: every box to come that meets it
            // meets that one, which stays open as long, so it need not be open itself (boxes
            // stacked on one spot kept every sweep step reading all of them).
            bool held = false;
            for (const std::size_t j : open) {
                const MergeBox &o = local[j];
                if (o.maxX + margin < b.minX)
                    continue;
                open[kept++] = j;
                if (o.minY <= b.maxY + margin && b.minY <= o.maxY + margin) {
                    held = held || (o.minY <= b.minY && b.maxY <= o.maxY && b.maxX <= o.maxX);
                    const std::size_t rj = root(parent, j);
                    if (rj != rm) {
                        parent[std::max(rj, rm)] = std::min(rj, rm);
                        rm = std::min(rj, rm);
                    }
                }
            }
            open.resize(kept);
            if (!held)
                open.push_back(m);
        }
        for (std::size_t m = 0; m < size; ++m) {
            const std::size_t r = root(parent, m);
            if (r != m)
                join(entries[m].index, entries[r].index);
        }
    });
    // Roots are the smallest index of their cluster, so numbering by first box is one pass.
    // The workers are done: the links are halved here without their exchanges.
    std::vector<std::size_t> labels(n);
    std::size_t next = 0;
    for (std::size_t k = 0; k < n; ++k) {
        std::size_t r = k;
        while (true) {
            const std::size_t up = shared[r].load(std::memory_order_relaxed);
            if (up == r)
                break;
            const std::size_t above = shared[up].load(std::memory_order_relaxed);
            shared[r].store(above, std::memory_order_relaxed);
            r = above;
        }
        labels[k] = r == k ? next++ : labels[r];
    }
    return labels;
}

ClusterMembers clusterMembers(const std::vector<std::size_t> &labels)
{
    std::size_t clusterCount = 0;
    for (std::size_t label : labels)
        clusterCount = std::max(clusterCount, label + 1);
    ClusterMembers out;
    out.first.assign(clusterCount + 1, 0);
    for (std::size_t label : labels)
        ++out.first[label + 1];
    for (std::size_t c = 0; c < clusterCount; ++c)
        out.first[c + 1] += out.first[c];
    out.members.resize(labels.size());
    std::vector<std::size_t> fill(out.first.begin(), out.first.end() - 1);
    for (std::size_t k = 0; k < labels.size(); ++k)
        out.members[fill[labels[k]]++] = k;
    return out;
}

std::vector<std::pair<std::size_t, std::size_t>>
clusterRuns(const std::vector<std::size_t> &clusterPoints, const std::vector<bool> &skip,
            std::size_t runPoints, std::vector<std::size_t> *pointsOfRuns)
{
    std::vector<std::pair<std::size_t, std::size_t>> runs;
    std::vector<std::size_t> sums;
    std::size_t points = 0;
    for (std::size_t c = 0; c < clusterPoints.size(); ++c) {
        if (!skip.empty() && skip[c])
            continue;
        if (runs.empty() || points >= runPoints) {
            if (!runs.empty())
                sums.push_back(points);
            runs.emplace_back(c, c + 1);
            points = 0;
        }
        runs.back().second = c + 1;
        points += clusterPoints[c];
    }
    if (pointsOfRuns) {
        if (!runs.empty())
            sums.push_back(points);
        *pointsOfRuns = std::move(sums);
    }
    return runs;
}

bool convexOnGrid(const Clip::PathD &path, double scale, Clip::PathD &out)
{
    std::vector<GridPoint> points;
    points.reserve(path.size());
    for (const Clip::PointD &p : path) {
        const double x = std::round(p.x * scale);
        const double y = std::round(p.y * scale);
        if (!(std::fabs(x) <= kMaxGridCoordinate && std::fabs(y) <= kMaxGridCoordinate))
            return false;
        const GridPoint g{static_cast<std::int64_t>(x), static_cast<std::int64_t>(y)};
        if (points.empty() || g.x != points.back().x || g.y != points.back().y)
            points.push_back(g);
    }
    while (points.size() > 1 && points.back().x == points.front().x &&
           points.back().y == points.front().y)
        points.pop_back();
    const std::size_t n = points.size();
    if (n < 3)
        return false;
    // Every turn to the left (or none, going straight on) and the direction once around:
    // a convex ring that neither crosses nor touches itself.
    int turns = 0;
    for (std::size_t k = 0; k < n; ++k) {
        const GridPoint &a = points[k];
        const GridPoint &b = points[(k + 1) % n];
        const GridPoint &c = points[(k + 2) % n];
        const std::int64_t ux = b.x - a.x, uy = b.y - a.y;
        const std::int64_t vx = c.x - b.x, vy = c.y - b.y;
        const std::int64_t cross = ux * vy - uy * vx;
        if (cross < 0 || (cross == 0 && ux * vx + uy * vy <= 0))
            return false;
        if (halfTurn(ux, uy) == 1 && halfTurn(vx, vy) == 0)
            ++turns;
    }
    if (turns != 1)
        return false;
    out.clear();
    out.reserve(n);
    for (const GridPoint &g : points)
        out.push_back({static_cast<double>(g.x) / scale, static_cast<double>(g.y) / scale});
    return true;
}

} // namespace pcbmerge
