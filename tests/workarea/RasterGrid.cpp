/*
 * Labels the connected areas of a grid by flood fill, and measures each pixel's squared distance
 * to the nearest set cell with one pass over the columns and one over the rows. Both results are
 * laid out row by row like the grid's cells.
 */
#include "RasterGrid.h"

#include <algorithm>
#include <utility>

namespace controllertest::raster {

std::vector<int> components(const Grid &grid, int &count)
{
    std::vector<int> label(grid.cells.size(), 0);
    count = 0;
    std::vector<std::pair<int, int>> pending;
    for (int y = 0; y < grid.height; ++y)
        for (int x = 0; x < grid.width; ++x) {
            if (!grid.at(x, y) || label[std::size_t(y * grid.width + x)])
                continue;
            ++count;
            pending.push_back({x, y});
            // Labelled when queued, not when taken out, so no pixel is queued twice.
            label[std::size_t(y * grid.width + x)] = count;
            while (!pending.empty()) {
                const auto [px, py] = pending.back();
                pending.pop_back();
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = px + dx, ny = py + dy;
                        if (nx < 0 || ny < 0 || nx >= grid.width || ny >= grid.height ||
                            !grid.at(nx, ny) || label[std::size_t(ny * grid.width + nx)])
                            continue;
                        label[std::size_t(ny * grid.width + nx)] = count;
                        pending.push_back({nx, ny});
                    }
            }
        }
    return label;
}

std::vector<double> squaredDistances(const Grid &grid)
{
    // Large but finite: with infinity the difference of two unset cells would not be a number.
    const double far = 1e20;
    const int w = grid.width, h = grid.height;
    std::vector<double> d(grid.cells.size());
    for (std::size_t i = 0; i < d.size(); ++i)
        d[i] = grid.cells[i] ? 0.0 : far;
    // Keeps the lower envelope of the parabolas standing on each entry: v holds their feet, z the
    // borders between them.
    const auto pass = [far](std::vector<double> &f) {
        const int n = int(f.size());
        std::vector<double> out(f.size());
        std::vector<int> v(f.size(), 0);
        std::vector<double> z(f.size() + 1);
        int k = 0;
        z[0] = -far;
        z[1] = far;
        // Where two parabolas cross: with feet at 0 and 4 and equal heights, 16 / 8 = 2.
        const auto meet = [&f, &v](int q, int at) {
            const int r = v[std::size_t(at)];
            return ((f[std::size_t(q)] + double(q) * q) - (f[std::size_t(r)] + double(r) * r)) /
                   (2.0 * q - 2.0 * r);
        };
        for (int q = 1; q < n; ++q) {
            double cross = meet(q, k);
            // Cannot drop the first parabola: the lowest crossing is about -5e19, still above
            // z[0].
            while (cross <= z[std::size_t(k)]) {
                --k;
                cross = meet(q, k);
            }
            ++k;
            v[std::size_t(k)] = q;
            z[std::size_t(k)] = cross;
            z[std::size_t(k) + 1] = far;
        }
        k = 0;
        for (int q = 0; q < n; ++q) {
            while (z[std::size_t(k) + 1] < q)
                ++k;
            const int p = v[std::size_t(k)];
            out[std::size_t(q)] = double(q - p) * (q - p) + f[std::size_t(p)];
        }
        f = out;
    };
    std::vector<double> line;
    // A set cell 4 rows and 3 columns away leaves 16 after the columns and 16 + 9 = 25 after the
    // rows. With no set cell the result stays 1e20.
    for (int x = 0; x < w; ++x) {
        line.resize(std::size_t(h));
        for (int y = 0; y < h; ++y)
            line[std::size_t(y)] = d[std::size_t(y) * w + x];
        pass(line);
        for (int y = 0; y < h; ++y)
            d[std::size_t(y) * w + x] = line[std::size_t(y)];
    }
    for (int y = 0; y < h; ++y) {
        line.assign(d.begin() + std::ptrdiff_t(y) * w, d.begin() + std::ptrdiff_t(y + 1) * w);
        pass(line);
        std::copy(line.begin(), line.end(), d.begin() + std::ptrdiff_t(y) * w);
    }
    return d;
}

} // namespace controllertest::raster
