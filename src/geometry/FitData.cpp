/*
 * Holds the points of a circle fit as two parallel arrays and takes their means, which are either
 * stored or subtracted from the points.
 */
#include "FitData.h"

#include <stdexcept>

namespace {

std::size_t checkedCount(std::int32_t n)
{
    // Converted to size_t unchecked, -1 would become a huge array size.
    if (n < 0)
        throw std::length_error("negative point count");
    return static_cast<std::size_t>(n);
}

} // namespace

FitData::FitData(std::int32_t n) : count(n), x(checkedCount(n), 0.0), y(checkedCount(n), 0.0) {}

FitData::FitData(std::int32_t n, const double *xs, const double *ys)
    : count(n), x(xs, xs + checkedCount(n)), y(ys, ys + checkedCount(n))
{
}

void FitData::computeMeans()
{
    double sx = 0.0, sy = 0.0;
    for (std::int32_t i = 0; i < count; ++i) {
        sx += x[static_cast<std::size_t>(i)];
        sy += y[static_cast<std::size_t>(i)];
    }
    meanX = sx / static_cast<double>(count);
    meanY = sy / static_cast<double>(count);
}

// Sums the coordinates afresh, so computeMeans need not run first: x values 1 and 3 become -1 and
// 1. Without points the division is skipped and the means are still 0.
void FitData::centerOnMeans()
{
    if (count > 0) {
        double sx = 0.0, sy = 0.0;
        for (std::int32_t i = 0; i < count; ++i) {
            sx += x[static_cast<std::size_t>(i)];
            sy += y[static_cast<std::size_t>(i)];
        }
        const double mx = sx / static_cast<double>(count), my = sy / static_cast<double>(count);
        for (std::int32_t i = 0; i < count; ++i) {
            x[static_cast<std::size_t>(i)] -= mx;
            y[static_cast<std::size_t>(i)] -= my;
        }
    }
    meanX = 0.0;
    meanY = 0.0;
}
