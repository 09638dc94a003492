/*
 * Builds a shell over a mesh as a height field on a regular x, y grid. run finds the box, lays the
 * grid at the mesh's lowest z, raises nodes to the highest surface above them, then spreads cones
 * from steep steps so that the walls lean by the taper angle. Each stage reads what the earlier
 * ones stored, so their order is fixed. Pool workers share the heights, which are atomic and after
 * setup only go up. triangulate then turns the finished grid into triangles.
 */
#include "internal/DentaFill.h"

#include "ThreadPool.h"

#include "../GeometryError.h"
#include "../internal/Log.h"

#include <platform/Job.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <string>

namespace OuterShell {

namespace {

// Workers a pass asks of the shared pool, and the share of the work one chunk takes.
constexpr unsigned kPassWorkers = 11;
constexpr std::size_t kChunkShare = 12;
// Loop heads between two looks at the cancel flag.
constexpr std::size_t kCancelEvery = 1024;

// Cuts [0, n) into chunks of n / 12 (one when n is below 12), runs them on a pool and waits
// for them in order. Every chunk has ended before this returns, also when one throws; the
// first exception is rethrown, a cancel as JobCancelled.
template <typename Work>
void forEachChunk(std::size_t n, JobContext &job, double from, double to, const Work &work)
{
    if (n == 0)
        return;
    // The division rounds down, so there can be more than twelve chunks: 100 items make chunks of
    // 8, thirteen in all, the last holding 4.
    const std::size_t chunk = n < kChunkShare ? 1 : n / kChunkShare;
    std::exception_ptr failure;
    {
        geometry::ThreadPool pool(kPassWorkers);
        std::vector<std::future<void>> futures;
        futures.reserve(n / chunk + 1);
        for (std::size_t begin = 0; begin < n; begin += chunk)
            futures.push_back(pool.enqueue(work, begin, std::min(n, begin + chunk)));
        for (std::size_t i = 0; i < futures.size(); ++i) {
            // A failure is stored and the waiting goes on, because the work functions refer to
            // locals of the callers that must outlive every chunk.
            try {
                futures[i].get();
            } catch (...) {
                if (!failure)
                    failure = std::current_exception();
            }
            job.progress(from + (to - from) * double(i + 1) / double(futures.size()));
        }
    }
    if (failure)
        std::rethrow_exception(failure);
    // Workers that notice a cancel simply return without an error, leaving their chunk half done.
    // This call keeps such a partial result from being taken as complete.
    job.throwIfCancelled();
}

// A count in whole numbers, however large.
std::string countText(double count)
{
    // Takes a double because a refused grid may have more nodes than an integer holds. A number
    // longer than 63 characters is cut off by snprintf.
    char text[64];
    std::snprintf(text, sizeof text, "%.0f", count);
    return text;
}

bool finite(const VPoint_T &p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// The box of all corners, in chunks on the pool. Throws for a corner that is not finite.
BoundingBox parallelBoundingBox(const std::vector<VTriangle_T> &triangles, JobContext &job)
{
    const std::size_t n = triangles.size();
    const std::size_t chunk = n < kChunkShare ? 1 : n / kChunkShare;
    // One slot per chunk, so workers write without a lock. The chunk size must follow the same
    // formula as in forEachChunk, since begin / chunk is the slot index.
    std::vector<BoundingBox> boxes(n == 0 ? 0 : (n + chunk - 1) / chunk);
    // n stands for no bad triangle. Each chunk stores its first bad one and the minimum is taken
    // later, so the error names the same triangle whatever the thread timing.
    std::vector<std::size_t> firstBad(boxes.size(), n);
    forEachChunk(n, job, 0.0, 1.0, [&](std::size_t begin, std::size_t end) {
        BoundingBox box;
        for (std::size_t i = begin; i < end; ++i) {
            const VTriangle_T &t = triangles[i];
            if (!finite(t.p0) || !finite(t.p1) || !finite(t.p2)) {
                firstBad[begin / chunk] = i;
                return;
            }
            box.fold(t);
        }
        boxes[begin / chunk] = box;
    });
    const auto bad = std::min_element(firstBad.begin(), firstBad.end());
    if (bad != firstBad.end() && *bad < n)
        throw GeometryError("outer shell: triangle " + std::to_string(*bad) +
                            " has a coordinate that is not a finite number");
    BoundingBox box;
    for (const BoundingBox &part : boxes)
        box.merge(part);
    return box;
}

// The values from first while they stay at or below last, accumulated step by step.
std::vector<double> gridValues(double first, double last, double step)
{
    std::vector<double> values;
    values.reserve(static_cast<std::size_t>((last - first) / step + 5.0));
    // Repeated addition gathers rounding error, so the number of values can differ by one from a
    // count got by division.
    for (double v = first; v <= last; v += step)
        values.push_back(v);
    return values;
}

} // namespace

DentaFill::DentaFill(const VMesh_T &mesh, double taperAngleDeg, double step) : m_mesh(mesh)
{
    if (taperAngleDeg > 10.0) {
        taperAngleDeg = 10.0;
        qCWarning(lcGeometry, "Warning. The taper angle must not exceed 10 degree...");
    } else if (!(taperAngleDeg >= 0.0)) {
        // The negated test above also brings a NaN angle here, so the stored angle lies between 0
        // and 10 degrees.
        taperAngleDeg = 0.0;
        qCWarning(lcGeometry, "Warning. The taper angle must not be smaller than 0 degree...");
    }
    m_taperAngle = degToRad(taperAngleDeg);
    m_taperTan = std::tan(m_taperAngle);
    m_step = step > 0.0 && std::isfinite(step) ? step : 0.5;
    // The height a tapered wall loses over one grid step: at step 0.5 and 5 degrees, 0.5 / 0.0875
    // is about 5.7. Without taper this is infinite, and both cone passes return before using it.
    m_coneStep = m_step / m_taperTan;
}

void DentaFill::run(JobContext *job)
{
    InlineJobContext inlineJob;
    JobContext &context = job ? *job : inlineJob;
    if (m_ran)
        return;
    // Set before the work starts, so a run that throws or is cancelled also counts and a second
    // call does nothing.
    m_ran = true;
    JobPart boxPart(context, 0.0, 0.05);
    m_box = parallelBoundingBox(m_mesh.triangles, boxPart);
    // No grid is built for an empty mesh, and triangulate then adds nothing.
    if (m_mesh.triangles.empty())
        return;
    buildGrid(context);
    buildConeTable();
    rasterizeMesh(context);
    applyTaper(context);
    context.progress(1.0);
}

void DentaFill::buildGrid(JobContext &job)
{
    // A cone from the top of the model reaches height * tan(taper) sideways; two steps and 1 more
    // leave a border around it. Height 20 at 5 degrees and step 0.5 gives 1.75 + 1 + 1 = 3.75.
    // rasterizeMesh also needs the border, to keep its offsets from the grid origin positive.
    const double margin = m_box.height() * m_taperTan + 2.0 * m_step + 1.0;
    const double x0 = m_box.xmin - margin, x1 = m_box.xmax + margin;
    const double y0 = m_box.ymin - margin, y1 = m_box.ymax + margin;
    // Counted before anything is spent: a wide model or a tiny step asks for any amount.
    const double rows = std::floor((x1 - x0) / m_step) + 1.0;
    const double columns = std::floor((y1 - y0) / m_step) + 1.0;
    // Negated so that a NaN count is refused too.
    const auto tooLarge = [&](double count) { return !(count <= double(kMaxNodes)); };
    if (tooLarge(rows * columns))
        throw GeometryError("outer shell: a grid of " + countText(rows) + " x " +
                            countText(columns) + " nodes at a step of " + std::to_string(m_step) +
                            " mm exceeds the limit of " + std::to_string(kMaxNodes) + " nodes");
    m_gridX = gridValues(x0, x1, m_step);
    m_gridY = gridValues(y0, y1, m_step);
    // Counted again from the real axes, whose length may differ slightly from the estimate.
    const std::size_t count = m_gridX.size() * m_gridY.size();
    if (count > kMaxNodes)
        throw GeometryError("outer shell: a grid of " + std::to_string(count) +
                            " nodes exceeds the limit of " + std::to_string(kMaxNodes));
    // The floor as a float: a node equal to exactly this value counts as uncovered when the shell
    // is triangulated.
    m_floor = static_cast<float>(m_box.zmin);
    // Atomics can be neither copied nor moved, so the vector is built at full size and moved in
    // whole instead of resized.
    m_heights = std::vector<std::atomic<float>>(count);
    for (std::atomic<float> &h : m_heights)
        h.store(m_floor, std::memory_order_relaxed);
    job.throwIfCancelled();
    job.progress(0.1);
}

void DentaFill::buildConeTable()
{
    m_coneTable.clear();
    m_coneSize = 0;
    if (!(m_taperAngle > 0.0))
        return;
    // Height 20 at 5 degrees and step 0.5 gives 3.5 + 2, cut to 5, plus 1: six entries per side
    // for offsets 0 to 5, more than the 3 whole steps such a cone needs.
    m_coneSize = static_cast<std::size_t>(m_box.height() * m_taperTan / m_step + 2.0) + 1;
    m_coneTable.resize(m_coneSize * m_coneSize);
    // Entry (i, j) is how far a cone has dropped i rows and j columns from its tip: at (3, 4) the
    // distance is 5 steps, so 5 * m_coneStep.
    for (std::size_t i = 0; i < m_coneSize; ++i)
        for (std::size_t j = 0; j < m_coneSize; ++j)
            m_coneTable[i * m_coneSize + j] = std::sqrt(double(i * i + j * j)) * m_coneStep;
}

// Lifts a node to z unless it already stands as high. A failed exchange loads the value another
// worker stored into current, and the loop compares again, so the highest z wins in any order.
// Relaxed ordering is enough because no other data is published through the height.
void DentaFill::raise(std::size_t node, float z)
{
    std::atomic<float> &h = m_heights[node];
    float current = h.load(std::memory_order_relaxed);
    while (z > current && !h.compare_exchange_weak(current, z, std::memory_order_relaxed)) {
    }
}

bool DentaFill::pointInTriangleXY(double x, double y, const VTriangle_T &t)
{
    const auto side = [x, y](const VPoint_T &a, const VPoint_T &b) {
        return (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
    };
    const double a = side(t.p0, t.p1), b = side(t.p1, t.p2), c = side(t.p2, t.p0);
    // All signs alike means inside, for either winding. Zero is accepted, so a node on an edge
    // shared by two triangles is not lost between them.
    return (a >= 0.0 && b >= 0.0 && c >= 0.0) || (a <= 0.0 && b <= 0.0 && c <= 0.0);
}

void DentaFill::rasterizeMesh(JobContext &job)
{
    const std::size_t rows = m_gridX.size(), columns = m_gridY.size();
    const double x0 = m_gridX.front(), y0 = m_gridY.front();
    const double floor = m_box.zmin;
    // Turns a span into a half-open index range. At step 0.5, offsets 1.2 to 3.2 give first 2 and
    // last 7, so nodes at 1.0 to 3.0 are tried. The one just before the span is weeded out by
    // pointInTriangleXY.
    const auto range = [this](double lo, double hi, double origin, std::size_t size) {
        const auto first = static_cast<std::size_t>((lo - origin) / m_step);
        const auto last = static_cast<std::size_t>((hi - origin) / m_step + 1.0);
        return std::make_pair(std::min(first, size), std::min(last, size));
    };
    forEachChunk(m_mesh.triangles.size(), job, 0.1, 0.8, [&](std::size_t begin, std::size_t end) {
        for (std::size_t ti = begin; ti < end; ++ti) {
            if ((ti - begin) % kCancelEvery == 0 && job.cancelled())
                return;
            const VTriangle_T &t = m_mesh.triangles[ti];
            // Whichever way it faces: the highest surface over a node of a closed mesh faces up
            // anyway, and an open or badly wound one still gets covered. Zero, not a number, or
            // so steep that the plane would spike: no heights.
            VVector_T n = t.normal.normalized();
            if (n.z < 0.0)
                n = n * -1.0;
            if (!(n.z >= kMinNormalZ))
                continue;
            const double zLow = std::min({t.p0.z, t.p1.z, t.p2.z});
            const double zHigh = std::max({t.p0.z, t.p1.z, t.p2.z});
            // A triangle lying wholly at the floor could not raise a node.
            if (!(zHigh > floor))
                continue;
            const auto [r0, r1] = range(std::min({t.p0.x, t.p1.x, t.p2.x}),
                                        std::max({t.p0.x, t.p1.x, t.p2.x}), x0, rows);
            const auto [c0, c1] = range(std::min({t.p0.y, t.p1.y, t.p2.y}),
                                        std::max({t.p0.y, t.p1.y, t.p2.y}), y0, columns);
            for (std::size_t i = r0; i < r1; ++i) {
                const double x = m_gridX[i];
                for (std::size_t k = c0; k < c1; ++k) {
                    const double y = m_gridY[k];
                    if (!pointInTriangleXY(x, y, t))
                        continue;
                    // The plane's height over the node, kept within the triangle's own z range
                    // where rounding at the edges would carry it out.
                    const double z = t.p0.z - (n.x * (x - t.p0.x) + n.y * (y - t.p0.y)) / n.z;
                    const double clamped = std::clamp(z, zLow, zHigh);
                    if (clamped > floor)
                        raise(i * columns + k, static_cast<float>(clamped));
                }
            }
        }
    });
}

void DentaFill::applyTaper(JobContext &job)
{
    if (!(m_taperAngle > 0.0))
        return;
    const std::size_t rows = m_gridX.size(), columns = m_gridY.size();
    if (rows < 3 || columns < 3)
        return;
    // A wall leaning at exactly the taper angle drops m_coneStep per node; the factor 0.95 also
    // catches steps slightly below that.
    const double jump = 0.95 * m_coneStep;
    // Gathered in full before the first cone is drawn, so cones do not create further edges.
    // Indexes are stored in 32 bits, which kMaxNodes has to respect.
    std::vector<std::uint32_t> edges;
    // Border nodes are skipped, so the four neighbours read below always exist.
    for (std::size_t i = 1; i + 1 < rows; ++i) {
        for (std::size_t k = 1; k + 1 < columns; ++k) {
            const std::size_t at = i * columns + k;
            const double z = height(i, k);
            for (const std::size_t other : {at + columns, at + 1, at - columns, at - 1}) {
                // The difference counts in both directions, so the upper and the lower node of a
                // step are both recorded, each once because of the break.
                if (std::fabs(z - m_heights[other].load(std::memory_order_relaxed)) >= jump) {
                    edges.push_back(static_cast<std::uint32_t>(at));
                    break;
                }
            }
        }
    }
    job.throwIfCancelled();
    const double floor = m_box.zmin;
    const auto reach = static_cast<std::ptrdiff_t>(m_coneSize) - 1;
    forEachChunk(edges.size(), job, 0.8, 1.0, [&](std::size_t begin, std::size_t end) {
        for (std::size_t e = begin; e < end; ++e) {
            if ((e - begin) % kCancelEvery == 0 && job.cancelled())
                return;
            const auto r = static_cast<std::ptrdiff_t>(edges[e] / columns);
            const auto c = static_cast<std::ptrdiff_t>(edges[e] % columns);
            // The node may stand higher already, raised by another edge's cone; its own cone
            // then lies inside that one, so the order of the edges does not matter.
            const double z = m_heights[edges[e]].load(std::memory_order_relaxed);
            // Whole steps until the cone meets the floor, capped at the table's last offset: 20
            // above the floor at 5.7 per step gives 3, a square of 7 by 7 nodes.
            const auto d = std::min(static_cast<std::ptrdiff_t>((z - floor) / m_coneStep), reach);
            // Signed indexes, because r - d can fall below 0 near the border and an unsigned value
            // would wrap.
            for (std::ptrdiff_t i = std::max<std::ptrdiff_t>(0, r - d);
                 i <= std::min<std::ptrdiff_t>(std::ptrdiff_t(rows) - 1, r + d); ++i) {
                const std::size_t di = static_cast<std::size_t>(std::abs(i - r));
                for (std::ptrdiff_t k = std::max<std::ptrdiff_t>(0, c - d);
                     k <= std::min<std::ptrdiff_t>(std::ptrdiff_t(columns) - 1, c + d); ++k) {
                    const std::size_t dk = static_cast<std::size_t>(std::abs(k - c));
                    const double v = z - m_coneTable[di * m_coneSize + dk];
                    // Drops the corners of the square, which lie beyond the round cone: at offset
                    // (3, 3) the drop is 4.24 * 5.7, about 24, more than the 20 available.
                    if (v > floor)
                        raise(std::size_t(i) * columns + std::size_t(k), static_cast<float>(v));
                }
            }
        }
    });
}

// Walks the grid cell by cell and passes each shell triangle to visit with its normal computed.
// Cells and triangles with every corner on the floor are left out, so the shell has no floor sheet
// around the model. A grid under two nodes either way gives nothing.
void DentaFill::forEachShellTriangle(const std::function<void(const VTriangle_T &)> &visit) const
{
    const std::size_t rows = m_gridX.size(), columns = m_gridY.size();
    if (rows < 2 || columns < 2)
        return;
    const auto node = [&](std::size_t i, std::size_t k, float &z) {
        z = height(i, k);
        return VPoint_T(m_gridX[i], m_gridY[k], z);
    };
    // The heights travel beside the points so that the comparison with m_floor is float against
    // float and exact.
    const auto put = [&](const VPoint_T &a, float za, const VPoint_T &b, float zb,
                         const VPoint_T &c, float zc) {
        if (za == m_floor && zb == m_floor && zc == m_floor)
            return;
        VTriangle_T t(a, b, c, VVector_T());
        t.computeNormal();
        visit(t);
    };
    for (std::size_t i = 0; i + 1 < rows; ++i) {
        for (std::size_t k = 0; k + 1 < columns; ++k) {
            float zp, zq, zr, zs;
            const VPoint_T p = node(i, k, zp), q = node(i + 1, k, zq);
            const VPoint_T r = node(i + 1, k + 1, zr), s = node(i, k + 1, zs);
            if (zp == m_floor && zq == m_floor && zr == m_floor && zs == m_floor)
                continue;
            // The cell is split along its shorter diagonal in space, with ties going to q-s. All
            // four triangles run counter-clockwise seen from above, so their normals point up.
            if (squaredDistance(r, p) < squaredDistance(s, q)) {
                put(p, zp, q, zq, r, zr);
                put(p, zp, r, zr, s, zs);
            } else {
                put(p, zp, q, zq, s, zs);
                put(q, zq, r, zr, s, zs);
            }
        }
    }
}

std::size_t DentaFill::shellTriangleCount() const
{
    std::size_t count = 0;
    forEachShellTriangle([&count](const VTriangle_T &) { ++count; });
    return count;
}

// Appends to what out already holds. The grid is walked twice, first to count; both walks use the
// same visitor, so the reservation matches the triangles added.
void DentaFill::triangulate(VMesh_T &out) const
{
    out.triangles.reserve(out.triangles.size() + shellTriangleCount());
    forEachShellTriangle([&out](const VTriangle_T &t) { out.triangles.push_back(t); });
}

} // namespace OuterShell
