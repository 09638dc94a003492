/*
 * Computes, for each part cell, how high the tool must stand so that no tool cell sinks into the
 * part cells beneath it. The filter has a host form, which spreads rows over threads, and an
 * OpenCL form assembled from kernel text. FBVH::runMaxHeightFilterClipped offers both to the
 * runtime helper under one operation name. The two forms must be changed together, since either
 * may supply the result. Tool cells that reach past the grid edge are ignored, and the output grid
 * must already have the part's size.
 */
#include "internal/FootprintFilter.h"

#include "FBVH.h"
#include "../ToolpathError.h"

#include <geometry/mesh/ThreadPool.h>
#include <compute/opencl/ClRuntime.h>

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
    // hardware_concurrency may return 0 when the count is unknown, hence the lower bound of 1.
    const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    // Small grids run on the calling thread, which avoids the cost of starting a pool.
    if (rows < 64 || threads == 1) {
        for (int r = 0; r < rows; ++r)
            row(r);
        return;
    }
    geometry::ThreadPool pool(threads);
    // Aims at about four bands per thread so that uneven rows balance out: 1000 rows on 8 threads
    // give bands of 31 rows, with a last band of 8. The minimum of 1 matters when there are fewer
    // rows than four per thread, because a band of 0 would never advance the loop.
    const int band = std::max(1, rows / int(threads * 4));
    std::vector<std::future<void>> done;
    for (int first = 0; first < rows; first += band) {
        const int last = std::min(rows, first + band);
        done.push_back(pool.enqueue([&row, first, last] {
            for (int r = first; r < last; ++r)
                row(r);
        }));
    }
    // The tasks refer to the caller's row function, so they are waited for here. get() also
    // rethrows an exception held by a band's future.
    for (std::future<void> &f : done)
        f.get();
}

void checkSizes(const HeightGrid &part, const HeightGrid &out)
{
    if (out.width() != part.width() || out.height() != part.height())
        throw ToolpathArgumentError("footprint filter: output grid size differs from the part");
}

} // namespace

// For each cell the result is the largest part height plus tool value under the footprint, less
// maxKnifeHeight. With a maximum of 5, a part height of 3 under tool value 5 gives 8, and a
// neighbour of 6 under value 4 gives 10, so the cell gets 10 - 5 = 5: the neighbour decides.
void maxHeightFilterClippedHost(const HeightGrid &part, const KnifeHeightMap &tool,
                                HeightGrid &out, float maxKnifeHeight)
{
    checkSizes(part, out);
    const int width = part.width(), height = part.height();
    const int tw = tool.width(), th = tool.height();
    // The minus applies before the division, which truncates toward zero. A tool 5 cells wide
    // covers offsets -2 to 2, one 4 cells wide covers -2 to 1. The kernel uses the same
    // expression.
    const int ox = -tw / 2, oy = -th / 2;
    const glm::vec3 *cells = part.data();
    forEachRow(height, [&](int y) {
        for (int x = 0; x < width; ++x) {
            // Remains in place when no tool cell meets the part, so such a cell ends up near -1e30
            // rather than at a usable height.
            float best = -1e30f;
            for (int ky = 0; ky < th; ++ky) {
                const int yy = y + oy + ky;
                if (yy < 0 || yy >= height)
                    continue;
                for (int kx = 0; kx < tw; ++kx) {
                    const float t = tool.at(kx, ky);
                    if (t < 0.0f)
                        continue; // outside the tool
                    const int xx = x + ox + kx;
                    if (xx < 0 || xx >= width)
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

namespace {

// One work item per part cell, scanning the whole tool map around it; the same arithmetic, in
// the same order, as the host form above.
constexpr const char kFilterCommon[] = R"CL(
#pragma OPENCL FP_CONTRACT OFF
)CL";

// Opens the kernel and both tool loops but closes neither loop; the body that follows does. The
// pieces therefore compile only when joined in the order used by buildProgram.
constexpr const char kFilterHead[] = R"CL(
__kernel void max_height_filter(__global const float *heightmap,
                                __global const float *heightmap_knife,
                                __global float *output_image, int width, int height,
                                int width_knife, int height_knife, float max_knife_height)
{
    const int x = get_global_id(0);
    const int y = get_global_id(1);
    if (x >= width || y >= height)
        return;
    const int ox = -width_knife / 2;
    const int oy = -height_knife / 2;
    float best = -1e30f;
    for (int ky = 0; ky < height_knife; ++ky) {
        const int yy = y + oy + ky;
        if (yy < 0 || yy >= height)
            continue;
        for (int kx = 0; kx < width_knife; ++kx) {
            const float t = heightmap_knife[ky * width_knife + kx];
            if (t < 0.0f)
                continue;
)CL";

// The part arrives as a flat float array, three per cell, with z last. In a grid 10 wide, column 4
// of row 2 is cell 24, so its height is at index 3 * 24 + 2 = 74.
constexpr const char kClippedBody[] = R"CL(
            const int xx = x + ox + kx;
            if (xx < 0 || xx >= width)
                continue;
            const float h = heightmap[3 * (yy * width + xx) + 2];
            if (h + t > best)
                best = h + t;
        }
    }
    const float result = best - max_knife_height;
)CL";

// x and y are copied from the part cell, as on the host, and only z is new.
constexpr const char kFilterTail[] = R"CL(
    const int own = 3 * (y * width + x);
    output_image[own] = heightmap[own];
    output_image[own + 1] = heightmap[own + 1];
    output_image[own + 2] = result;
}
)CL";

void maxHeightFilterOnDevice(const HeightGrid &part, const KnifeHeightMap &tool, HeightGrid &out,
                             float maxKnifeHeight)
{
    using simulation::ClRuntime;
    checkSizes(part, out);
    const ClRuntime cl;
    const simulation::ClProgram program = cl.buildProgram(
        {kFilterCommon, kFilterHead, kClippedBody, kFilterTail},
        "-cl-std=CL1.2");
    const simulation::ClKernel kernel = cl.createKernel(program, "max_height_filter");
    const std::size_t cells = std::size_t(part.width()) * std::size_t(part.height());
    const std::size_t knifeCells = std::size_t(tool.width()) * std::size_t(tool.height());
    // OpenCL accepts a host pointer only together with a flag that uses it, so the copy flag and
    // the pointer are dropped together for an empty grid.
    const simulation::ClBuffer partBuffer =
        cl.createBuffer(CL_MEM_READ_ONLY | (cells ? CL_MEM_COPY_HOST_PTR : 0), cells * 3,
                        sizeof(float), cells ? part.data() : nullptr, "part grid");
    const simulation::ClBuffer toolBuffer =
        cl.createBuffer(CL_MEM_READ_ONLY | (knifeCells ? CL_MEM_COPY_HOST_PTR : 0), knifeCells,
                        sizeof(float), knifeCells ? tool.data() : nullptr, "tool map");
    const simulation::ClBuffer outBuffer =
        cl.createBuffer(CL_MEM_WRITE_ONLY, cells * 3, sizeof(float), nullptr, "filtered grid");
    // Argument numbers follow the kernel's parameter list, so a parameter added or moved there
    // needs the same change here. cl_int and cl_float match the kernel's int and float in size.
    ClRuntime::setArg(kernel, 0, partBuffer, "arg0");
    ClRuntime::setArg(kernel, 1, toolBuffer, "arg1");
    ClRuntime::setArg(kernel, 2, outBuffer, "arg2");
    ClRuntime::setArg(kernel, 3, cl_int(part.width()), "arg3");
    ClRuntime::setArg(kernel, 4, cl_int(part.height()), "arg4");
    ClRuntime::setArg(kernel, 5, cl_int(tool.width()), "arg5");
    ClRuntime::setArg(kernel, 6, cl_int(tool.height()), "arg6");
    ClRuntime::setArg(kernel, 7, cl_float(maxKnifeHeight), "arg7");
    // The first dimension is the column and the second the row, matching get_global_id(0) and
    // get_global_id(1) in the kernel.
    cl.run(kernel, std::size_t(part.width()), std::size_t(part.height()));
    // Into a staging grid first, so a failed read leaves the caller's grid as it was.
    HeightGrid staged(part.width(), part.height());
    if (cells)
        cl.read(outBuffer, cells * 3 * sizeof(float), staged.data());
    std::copy(staged.data(), staged.data() + cells, out.data());
}

} // namespace

std::int32_t FBVH::runMaxHeightFilterClipped(const HeightGrid &part, const KnifeHeightMap &tool,
                                             HeightGrid &out, float maxKnifeHeight) const
{
    // Both callables write the same output grid. The device form touches it only after its read
    // has finished, so the host form never starts from a half-written result.
    simulation::runOnDeviceOrHost(
        "max_height_filter (clipped)",
        [&] { maxHeightFilterOnDevice(part, tool, out, maxKnifeHeight); },
        [&] { maxHeightFilterClippedHost(part, tool, out, maxKnifeHeight); });
    // Whenever this function returns, it returns 0; a size mismatch is raised as an exception, not
    // reported as a code.
    debugElapsedTime("processing");
    return 0;
}

} // namespace fbvh
