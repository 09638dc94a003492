#include "MergeClusters.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <utility>

namespace pcbmerge {

namespace {

// Boxes per strip of the cluster sweep, and the most strips.
constexpr std::size_t kBoxesPerStrip = 64;
constexpr std::size_t kMostStrips = 64;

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

std::vector<std::size_t> clusterLabels(const std::vector<MergeBox> &boxes, double margin)
{
    const std::size_t n = boxes.size();
    std::vector<std::size_t> parent(n);
    std::iota(parent.begin(), parent.end(), std::size_t(0));
    // Sorted by left edge with the edge beside the index: through the index, each comparison
    // of the sort was two reads far apart.
    std::vector<std::pair<double, std::size_t>> byX;
    byX.reserve(n);
    double low = std::numeric_limits<double>::infinity();
    double high = -low;
    for (std::size_t k = 0; k < n; ++k)
        if (finiteBox(boxes[k])) {
            byX.emplace_back(boxes[k].minX, k);
            low = std::min(low, boxes[k].minY);
            high = std::max(high, boxes[k].maxY + margin);
        }
    std::sort(byX.begin(), byX.end());
    std::vector<std::size_t> order(byX.size());
    for (std::size_t k = 0; k < byX.size(); ++k)
        order[k] = byX[k].second;
    std::vector<std::pair<double, std::size_t>>().swap(byX);
    // A sweep in x: the boxes still open at the sweep line are the only ones a new box can
    // reach; those left behind are dropped as the sweep meets them. On a dense board a line
    // across it crosses hundreds of boxes, so the sweep runs in horizontal strips, each over
    // the boxes whose span [minY, maxY + margin] reaches into it: two boxes within the
    // margin in y have spans that meet, so they share a strip, and the clusters are the same.
    std::size_t strips = std::clamp<std::size_t>(order.size() / kBoxesPerStrip, 1, kMostStrips);
    const double height = (high - low) / static_cast<double>(strips);
    if (!(height > 0.0) || !std::isfinite(height))
        strips = 1;
    const auto stripOf = [&](double y) {
        if (strips == 1)
            return std::size_t(0);
        const double at = std::floor((y - low) / height);
        return static_cast<std::size_t>(std::clamp(at, 0.0, static_cast<double>(strips - 1)));
    };
    // The boxes of each strip in the sweep's order.
    std::vector<std::size_t> first(strips + 1, 0);
    for (const std::size_t k : order)
        for (std::size_t s = stripOf(boxes[k].minY); s <= stripOf(boxes[k].maxY + margin); ++s)
            ++first[s + 1];
    for (std::size_t s = 0; s < strips; ++s)
        first[s + 1] += first[s];
    std::vector<std::size_t> members(first.back());
    {
        std::vector<std::size_t> fill(first.begin(), first.end() - 1);
        for (const std::size_t k : order)
            for (std::size_t s = stripOf(boxes[k].minY); s <= stripOf(boxes[k].maxY + margin); ++s)
                members[fill[s]++] = k;
    }
    std::vector<std::size_t> open;
    for (std::size_t s = 0; s < strips; ++s) {
        open.clear();
        for (std::size_t m = first[s]; m < first[s + 1]; ++m) {
            const std::size_t k = members[m];
            const MergeBox &b = boxes[k];
            std::size_t kept = 0;
            // The new box's root, kept as it joins others.
            std::size_t rk = root(parent, k);
            for (const std::size_t j : open) {
                const MergeBox &o = boxes[j];
                if (o.maxX + margin < b.minX)
                    continue;
                open[kept++] = j;
                if (o.minY <= b.maxY + margin && b.minY <= o.maxY + margin) {
                    const std::size_t rj = root(parent, j);
                    if (rj != rk) {
                        parent[std::max(rj, rk)] = std::min(rj, rk);
                        rk = std::min(rj, rk);
                    }
                }
            }
            open.resize(kept);
            open.push_back(k);
        }
    }
    // Roots are the smallest index of their cluster, so numbering by first box is one pass.
    constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
    std::vector<std::size_t> number(n, kNone);
    std::vector<std::size_t> labels(n);
    std::size_t next = 0;
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t r = root(parent, k);
        if (number[r] == kNone)
            number[r] = next++;
        labels[k] = number[r];
    }
    return labels;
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
