#pragma once

// A uniform grid over line segments: each segment is listed in every cell it passes through
// (not every cell of its box, so a long slanted board edge fills a line of cells, not a
// square), and a query visits the cells a segment's neighbourhood of a given width reaches.
// Both err on the side of more cells by a small margin, so a segment within the width of the
// query segment is always among the visited ones. Lattice lines sit off the 1e-4 mm grid the
// clipping output lies on, so no vertex of such output falls on one.

#include <geometry/ClipTypes.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace pcbgrid {

class SegmentGrid
{
public:
    // An empty grid (every query visits nothing).
    SegmentGrid() = default;
    // A grid over the box [minX, maxX] x [minY, maxY] with about targetCells cells, none
    // smaller than minimumCell; finite bounds expected.
    SegmentGrid(double minX, double minY, double maxX, double maxY, std::size_t targetCells,
                double minimumCell);

    bool empty() const { return columns_ == 0; }
    int columns() const { return columns_; }
    int rows() const { return rows_; }
    double cellSize() const { return cell_; }
    // Lattice lines: column c spans [lineX(c), lineX(c + 1)].
    double lineX(int c) const { return x0_ + c * cell_; }
    double lineY(int r) const { return y0_ + r * cell_; }
    int columnOf(double x) const;
    int rowOf(double y) const;
    std::size_t cellIndex(int c, int r) const
    {
        return std::size_t(r) * std::size_t(columns_) + std::size_t(c);
    }

    // Calls visit(cell index) for each cell the segment a-b grown by grow passes through.
    template <typename Visit>
    void forCells(const Clip::PointD &a, const Clip::PointD &b, double grow, Visit visit) const;

    // Lists the segments (index i spans points[2i], points[2i + 1]) in their cells.
    void fill(const std::vector<Clip::PointD> &ends);
    // The segments listed in a cell, ascending.
    const std::uint32_t *begin(std::size_t cell) const { return items_.data() + start_[cell]; }
    const std::uint32_t *end(std::size_t cell) const { return items_.data() + start_[cell + 1]; }

private:
    double x0_ = 0.0, y0_ = 0.0, cell_ = 1.0;
    int columns_ = 0, rows_ = 0;
    std::vector<std::uint32_t> start_;
    std::vector<std::uint32_t> items_;
};

// Slack for rounding in the cell walks (mm).
inline constexpr double kGridMargin = 1e-7;

template <typename Visit>
void SegmentGrid::forCells(const Clip::PointD &a, const Clip::PointD &b, double grow,
                           Visit visit) const
{
    if (columns_ == 0)
        return;
    const double g = grow + kGridMargin;
    const double minX = std::min(a.x, b.x), maxX = std::max(a.x, b.x);
    const int c0 = columnOf(minX - g), c1 = columnOf(maxX + g);
    const double dx = b.x - a.x;
    for (int c = c0; c <= c1; ++c) {
        // The part of the segment over this column widened by g on each side, then its
        // y-range widened by g: it holds every point within g of the segment in the column.
        double lo = a.y, hi = b.y;
        if (dx != 0.0 && c0 != c1) {
            const double left = std::max(lineX(c) - g, minX);
            const double right = std::min(lineX(c + 1) + g, maxX);
            const double tl = (left - a.x) / dx, tr = (right - a.x) / dx;
            lo = a.y + tl * (b.y - a.y);
            hi = a.y + tr * (b.y - a.y);
        }
        if (lo > hi)
            std::swap(lo, hi);
        const int r0 = rowOf(lo - g), r1 = rowOf(hi + g);
        for (int r = r0; r <= r1; ++r)
            visit(cellIndex(c, r));
    }
}

} // namespace pcbgrid
