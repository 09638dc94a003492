#include "FootprintFilter.h"

#include <geometry/mesh/ThreadPool.h>

#include <algorithm>
#include <future>
#include <stdexcept>
#include <thread>
#include <vector>

namespace fbvh {

namespace {

// Rows in bands on the shared workers; every cell is written by exactly one band.
template <typename Row> void forEachRow(int rows, const Row &row)
{
    const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    if (rows < 64 || threads == 1) {
        for (int r = 0; r < rows; ++r)
            row(r);
        return;
    }
    geometry::ThreadPool pool(threads);
    const int band = std::max(1, rows / int(threads * 4));
    std::vector<std::future<void>> done;
    for (int first = 0; first < rows; first += band) {
        const int last = std::min(rows, first + band);
        done.push_back(pool.enqueue([&row, first, last] {
            for (int r = first; r < last; ++r)
                row(r);
        }));
    }
    for (std::future<void> &f : done)
        f.get();
}

void checkSizes(const HeightGrid &part, const HeightGrid &out)
{
    if (out.width() != part.width() || out.height() != part.height())
        throw std::invalid_argument("footprint filter: output grid size differs from the part");
}

} // namespace

void maxHeightFilterWrappedHost(const HeightGrid &part, const KnifeHeightMap &tool,
                                HeightGrid &out, float maxKnifeHeight)
{
    checkSizes(part, out);
    const int width = part.width(), height = part.height();
    const int tw = tool.width(), th = tool.height();
    const int ox = -tw / 2, oy = -th / 2;
    const glm::vec3 *cells = part.data();
    forEachRow(height, [&](int y) {
        for (int x = 0; x < width; ++x) {
            float best = 1e30f;
            for (int ky = 0; ky < th; ++ky) {
                const int yy = y + oy + ky;
                if (yy < 0 || yy >= height)
                    continue;
                for (int kx = 0; kx < tw; ++kx) {
                    const float t = tool.at(kx, ky);
                    if (t < 0.0f)
                        continue; // outside the tool
                    // A full modulo: a tool wider than twice the grid still lands inside it.
                    int xx = (x + ox + kx) % width;
                    if (xx < 0)
                        xx += width;
                    const float h = cells[std::size_t(yy) * std::size_t(width) + std::size_t(xx)].z;
                    if (h > kNoPartHeight && h - t < best)
                        best = h - t;
                }
            }
            const glm::vec3 &own = cells[std::size_t(y) * std::size_t(width) + std::size_t(x)];
            out.setCell(x, y, {own.x, own.y, best + maxKnifeHeight});
        }
    });
}

void maxHeightFilterClippedHost(const HeightGrid &part, const KnifeHeightMap &tool,
                                HeightGrid &out, float maxKnifeHeight)
{
    checkSizes(part, out);
    const int width = part.width(), height = part.height();
    const int tw = tool.width(), th = tool.height();
    const int ox = -tw / 2, oy = -th / 2;
    const glm::vec3 *cells = part.data();
    forEachRow(height, [&](int y) {
        for (int x = 0; x < width; ++x) {
            float best = -1e30f;
            for (int ky = 0; ky < th; ++ky) {
                const int yy = y + oy + ky;
                if (yy < 0 || yy >= height)
                    continue;
                for (int kx = 0; kx < tw; ++kx) {
                    const int xx = x + ox + kx;
                    const float t = tool.at(kx, ky);
                    if (xx < 0 || xx >= width || t < 0.0f)
                        continue;
                    const float h = cells[std::size_t(yy) * std::size_t(width) + std::size_t(xx)].z;
                    if (h + t > best)
                        best = h + t;
                }
            }
            const glm::vec3 &own = cells[std::size_t(y) * std::size_t(width) + std::size_t(x)];
            out.setCell(x, y, {own.x, own.y, best - maxKnifeHeight});
        }
    });
}

} // namespace fbvh
