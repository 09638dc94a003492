#pragma once

// The edges of a set of rings, each with its ends on the clipping grid as integers, and a
// uniform grid of cells over them.

#include "../PcbGapGeometry.h"

#include <geometry/ClipTypes.h>
#include <platform/LargePages.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <numeric>
#include <utility>
#include <vector>

namespace pcbregions {

struct Edge
{
    Clip::PointD a, b;
    std::uint32_t ring, index;
    // a and b on the grid, as integers.
    std::int64_t ax, ay, bx, by;
};

// The edge from vertex i of ring (the ring-th) to the next, on a grid of scale units a unit.
inline Edge ringEdge(const Clip::PathD &ring, std::uint32_t i, std::uint32_t ringIndex,
                     double scale)
{
    const Clip::PointD &a = ring[i], &b = ring[(i + 1) % ring.size()];
    return Edge{a,
                b,
                ringIndex,
                i,
                std::llround(a.x * scale),
                std::llround(a.y * scale),
                std::llround(b.x * scale),
                std::llround(b.y * scale)};
}

// Every edge of the rings, each placed (by placement new) before the list is read.
using EdgeList = std::vector<Edge, LargePages::UnclearedAllocator<Edge>>;

// The edges of every ring in cells of a uniform grid, each in every cell its box (grown by
// apart) covers.
class EdgeGrid
{
public:
    // bands: how many bands of rows to count and fill side by side, each over its own edges in
    // their order, so the cells list their edges as one pass would; sideBySide(count, task)
    // runs task(k) for every k below count.
    template <typename Bands>
    bool build(const EdgeList &edges, double apart, std::size_t bands, const Bands &sideBySide)
    {
        PcbBounds all;
        for (const Edge &e : edges) {
            all.add(e.a);
            all.add(e.b);
        }
        x0_ = all.minX - apart;
        y0_ = all.minY - apart;
        const double w = all.maxX - all.minX + 2 * apart, h = all.maxY - all.minY + 2 * apart;
        // About one edge a cell over the box: dense copper holds a few each.
        cell_ = std::max(std::sqrt(w * h / double(edges.size())), 16 * apart);
        nx_ = std::clamp(int(std::ceil(w / cell_)), 1, 4096);
        ny_ = std::clamp(int(std::ceil(h / cell_)), 1, 4096);
        cell_ = std::max(w / nx_, h / ny_);
        starts_.assign(std::size_t(nx_) * ny_ + 1, 0);
        // Long slanted edges cover many cells: past a budget the clipping is asked instead.
        const std::size_t budget = 16 * edges.size() + (std::size_t(1) << 21);
        bands = std::clamp<std::size_t>(bands, 1, std::size_t(ny_));
        std::vector<Span> spans(edges.size());
        sideBySide(bands, [&](std::size_t part) {
            for (std::size_t k = part * edges.size() / bands,
                             to = (part + 1) * edges.size() / bands;
                 k < to; ++k)
                spans[k] = span(edges[k], apart);
        });
        // The edges of each band of rows in their order, an edge in every band it reaches.
        std::vector<int> bandOfRow(std::size_t(ny_) + 1);
        for (std::size_t band = 0; band < bands; ++band)
            for (std::size_t y = band * std::size_t(ny_) / bands,
                             to = (band + 1) * std::size_t(ny_) / bands;
                 y < to; ++y)
                bandOfRow[y] = int(band);
        std::vector<std::vector<std::uint32_t>> inBand(bands);
        std::size_t total = 0;
        for (std::uint32_t k = 0; k < spans.size(); ++k) {
            const Span &s = spans[k];
            total += std::size_t(s.x1 - s.x0 + 1) * std::size_t(s.y1 - s.y0 + 1);
            if (total > budget)
                return false;
            for (int b = bandOfRow[std::size_t(s.y0)]; b <= bandOfRow[std::size_t(s.y1)]; ++b)
                inBand[std::size_t(b)].push_back(k);
        }
        // Every cell of the band's rows each of its edges reaches, with the edge, in order.
        const auto eachCell = [&](std::size_t band, const auto &visit) {
            const int rowFrom = int(band * std::size_t(ny_) / bands);
            const int rowTo = int((band + 1) * std::size_t(ny_) / bands) - 1;
            for (const std::uint32_t k : inBand[band]) {
                const Span &s = spans[k];
                for (int y = std::max(s.y0, rowFrom); y <= std::min(s.y1, rowTo); ++y)
                    for (int x = s.x0; x <= s.x1; ++x)
                        visit(std::size_t(y) * nx_ + x, k);
            }
        };
        sideBySide(bands, [&](std::size_t band) {
            eachCell(band, [&](std::size_t cell, std::uint32_t) { ++starts_[cell + 1]; });
        });
        std::partial_sum(starts_.begin(), starts_.end(), starts_.begin());
        items_.resize(total);
        std::vector<std::uint32_t> fill(starts_.begin(), starts_.end() - 1);
        sideBySide(bands, [&](std::size_t band) {
            eachCell(band, [&](std::size_t cell, std::uint32_t k) { items_[fill[cell]++] = k; });
        });
        return true;
    }

    int columns() const { return nx_; }
    int rows() const { return ny_; }
    int column(double x) const { return std::clamp(int((x - x0_) / cell_), 0, nx_ - 1); }
    int row(double y) const { return std::clamp(int((y - y0_) / cell_), 0, ny_ - 1); }
    double rowTop(int y) const { return y0_ + (y + 1) * cell_; }

    template <typename Visit> void eachIn(int x, int y, const Visit &visit) const
    {
        const std::size_t c = std::size_t(y) * nx_ + x;
        for (std::uint32_t i = starts_[c]; i < starts_[c + 1]; ++i)
            visit(items_[i]);
    }
    std::size_t countIn(int x, int y) const
    {
        const std::size_t c = std::size_t(y) * nx_ + x;
        return starts_[c + 1] - starts_[c];
    }

private:
    struct Span
    {
        int x0, y0, x1, y1;
    };
    Span span(const Edge &e, double apart) const
    {
        return {column(std::min(e.a.x, e.b.x) - apart), row(std::min(e.a.y, e.b.y) - apart),
                column(std::max(e.a.x, e.b.x) + apart), row(std::max(e.a.y, e.b.y) + apart)};
    }

    double x0_ = 0, y0_ = 0, cell_ = 1;
    int nx_ = 1, ny_ = 1;
    std::vector<std::uint32_t> starts_;
    std::vector<std::uint32_t> items_;
};

} // namespace pcbregions
