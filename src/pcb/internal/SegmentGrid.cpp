#include "SegmentGrid.h"

#include <cmath>

namespace pcbgrid {

namespace {

// The clipping output lies on multiples of this; lattice lines keep away from them.
constexpr double kOutputStep = 1e-4;
constexpr double kLatticeOffset = 0.37 * kOutputStep;
constexpr std::size_t kMaxCells = std::size_t(1) << 22;

} // namespace

SegmentGrid::SegmentGrid(double minX, double minY, double maxX, double maxY,
                         std::size_t targetCells, double minimumCell)
{
    const double width = std::max(maxX - minX, 0.0), height = std::max(maxY - minY, 0.0);
    const std::size_t target = std::clamp<std::size_t>(targetCells, 1, kMaxCells);
    double cell = std::sqrt(std::max(width * height, 1e-12) / double(target));
    cell = std::max({cell, minimumCell, std::max(width, height) / 4096.0, kOutputStep});
    // Whole steps of the output grid, so every line keeps the offset.
    cell_ = std::ceil(cell / kOutputStep) * kOutputStep;
    x0_ = std::floor((minX - cell_) / kOutputStep) * kOutputStep - kLatticeOffset;
    y0_ = std::floor((minY - cell_) / kOutputStep) * kOutputStep - kLatticeOffset;
    // One clear cell beyond the geometry on every side.
    columns_ = int(std::ceil((maxX + cell_ - x0_) / cell_)) + 1;
    rows_ = int(std::ceil((maxY + cell_ - y0_) / cell_)) + 1;
    while (std::size_t(columns_) * std::size_t(rows_) > kMaxCells) {
        cell_ *= 2.0;
        columns_ = int(std::ceil((maxX + cell_ - x0_) / cell_)) + 1;
        rows_ = int(std::ceil((maxY + cell_ - y0_) / cell_)) + 1;
    }
    start_.assign(std::size_t(columns_) * std::size_t(rows_) + 1, 0);
}

int SegmentGrid::columnOf(double x) const
{
    const double c = std::floor((x - x0_) / cell_);
    if (!(c > 0.0))
        return 0;
    return c >= double(columns_ - 1) ? columns_ - 1 : int(c);
}

int SegmentGrid::rowOf(double y) const
{
    const double r = std::floor((y - y0_) / cell_);
    if (!(r > 0.0))
        return 0;
    return r >= double(rows_ - 1) ? rows_ - 1 : int(r);
}

void SegmentGrid::fill(const std::vector<Clip::PointD> &ends)
{
    if (columns_ == 0)
        return;
    const std::size_t n = ends.size() / 2;
    std::vector<std::uint32_t> count(start_.size(), 0);
    for (std::size_t i = 0; i < n; ++i)
        forCells(ends[2 * i], ends[2 * i + 1], 0.0, [&](std::size_t cell) { ++count[cell + 1]; });
    for (std::size_t k = 1; k < count.size(); ++k)
        count[k] += count[k - 1];
    start_ = count;
    items_.resize(start_.back());
    for (std::size_t i = 0; i < n; ++i)
        forCells(ends[2 * i], ends[2 * i + 1], 0.0,
                 [&](std::size_t cell) { items_[count[cell]++] = std::uint32_t(i); });
}

} // namespace pcbgrid
