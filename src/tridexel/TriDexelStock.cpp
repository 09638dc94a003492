/*
 * Keeps the stock as three sets of parallel rays, along X, Y and Z, each ray holding the intervals
 * where material remains. The constructor checks the requested size, builds the three grids as a
 * full box and sets up the optional side records; a cylinder is then cut from that box by the same
 * reset that later restores the uncut stock. The remaining functions update those side records:
 * flags for mesh blocks to rebuild, top face cells the cutter crossed, and tagged height ranges
 * along the Z rays. They work apart from the intervals, so changing a dexel list updates none of
 * them.
 */
#include "TriDexelStock.h"

#include "TriDexelError.h"
#include "internal/Messages.h"

#include <algorithm>
#include <cmath>

namespace tridexel {

namespace {

// Dexels of the three grids together (each costs its list and one interval, ~40 bytes) and
// samples of the mesher's lattice (one occupancy byte and a four-byte vertex number each when
// the whole stock is meshed): the sizes a program's box and cell may ask, about 1.2 and 2 GB.
constexpr double kMaxDexels = 30e6;
constexpr double kMaxSamples = 4e8;

// Rounds up so the cells cover the whole extent, and gives a flat box one cell. The extent must
// already be finite and not negative, or the conversion to an integer is undefined.
std::uint64_t cellCount(double extent, double h)
{
    return std::max<std::uint64_t>(1, std::uint64_t(std::ceil(extent / h)));
}

// Rounding up the cell count can leave the last centre outside the box, and such a dexel stays
// empty. An extent of 10 with cell 0.7 gives 15 cells, the last centred at 10.15, so its list has
// no interval.
void fillBox(DexelGrid &g)
{
    for (std::uint64_t iv = 0; iv < g.nv; ++iv) {
        const double v = g.vMin + (double(iv) + 0.5) * g.cell;
        for (std::uint64_t iu = 0; iu < g.nu; ++iu) {
            const double u = g.uMin + (double(iu) + 0.5) * g.cell;
            DexelIntervals &d = g.dexels[iu + iv * g.nu];
            d.clear();
            if (u <= g.uMax && v <= g.vMax)
                d.emplace_back(g.wMin, g.wMax);
        }
    }
}

// The radius comes from the Y extent alone; Z supplies only the centre line. Rays that miss the
// cylinder get an empty list.
void fillCylinder(const TriDexelStock &s, DexelGrid &g)
{
    const double cy = (s.boundsMin[1] + s.boundsMax[1]) / 2;
    const double cz = (s.boundsMin[2] + s.boundsMax[2]) / 2;
    const double r = (s.boundsMax[1] - s.boundsMin[1]) / 2;
    // The cylinder's own frame: its axis (world X) is the local Z axis.
    Vec3 dir{};
    dir[g.axis] = 1;
    const Vec3 d{dir[1], dir[2], dir[0]};
    for (std::uint64_t iv = 0; iv < g.nv; ++iv) {
        for (std::uint64_t iu = 0; iu < g.nu; ++iu) {
            // The base point is 0 on the ray's own axis and the direction has length 1, so a
            // distance along the ray is already the world coordinate the interval stores.
            const Vec3 p = dexelBasePoint(g, iu, iv);
            const Vec3 local{p[1] - cy, p[2] - cz, p[0]};
            DexelIntervals &list = g.dexels[iu + iv * g.nu];
            list.clear();
            const auto range = rayCylinderRange(local, d, r, s.boundsMin[0], s.boundsMax[0]);
            if (range)
                list.emplace_back(range->first, range->second);
        }
    }
}

} // namespace

// Returns the grid filled as a box whatever the stock's shape; a cylinder is cut afterwards by
// resetTriDexelStock.
DexelGrid buildDexelGrid(std::uint32_t axis, const TriDexelBox &b, double h)
{
    DexelGrid g;
    g.axis = axis;
    g.cell = h;
    const std::size_t u = axis == 0 ? 1 : 0;
    const std::size_t v = axis == 2 ? 1 : 2;
    g.uMin = b.min[u];
    g.uMax = b.max[u];
    g.vMin = b.min[v];
    g.vMax = b.max[v];
    g.wMin = b.min[axis];
    g.wMax = b.max[axis];
    g.nu = cellCount(g.uMax - g.uMin, h);
    g.nv = cellCount(g.vMax - g.vMin, h);
    g.dexels.resize(g.nu * g.nv);
    fillBox(g);
    return g;
}

// The coordinate along the ray is 0, not wMin, which lets distances from this point serve as world
// coordinates.
Vec3 dexelBasePoint(const DexelGrid &g, std::uint64_t iu, std::uint64_t iv)
{
    const double u = g.uMin + (double(iu) + 0.5) * g.cell;
    const double v = g.vMin + (double(iv) + 0.5) * g.cell;
    switch (g.axis) {
    case 0:
        return {0, u, v};
    case 1:
        return {u, 0, v};
    default:
        return {u, v, 0};
    }
}

TriDexelStock::TriDexelStock(const TriDexelBox &bounds, double h, bool isCylinder,
                             const TriDexelLoadOptions &options)
    : boundsMin(bounds.min), boundsMax(bounds.max), cellSize(h), cylinder(isCylinder)
{
    // Sizes come from the program: bound them before any grid is allocated.
    if (!(std::isfinite(h) && h > 0))
        throw TriDexelError(msg::kStockTooLarge);
    // Counts are kept as doubles so that the products below cannot wrap around before they are
    // compared with the limits.
    double n[3];
    for (std::size_t a = 0; a < 3; ++a) {
        const double extent = bounds.max[a] - bounds.min[a];
        // The negated comparison rejects an inverted box. Finite bounds so far apart that their
        // difference is infinite pass here and fail the size limit below.
        if (!std::isfinite(bounds.min[a]) || !std::isfinite(bounds.max[a]) || !(extent >= 0))
            throw TriDexelError(msg::kStockTooLarge);
        n[a] = std::max(1.0, std::ceil(extent / h));
    }
    // A 100 x 100 x 50 box with cell 0.5 gives 200, 200 and 100 cells: 80,000 dexels and 202 x 202
    // x 102, about 4.2 million, samples.
    if (n[0] * n[1] + n[0] * n[2] + n[1] * n[2] > kMaxDexels ||
        (n[0] + 2) * (n[1] + 2) * (n[2] + 2) > kMaxSamples)
        throw TriDexelError(msg::kStockTooLarge);
    gridX = buildDexelGrid(0, bounds, h);
    gridY = buildDexelGrid(1, bounds, h);
    gridZ = buildDexelGrid(2, bounds, h);
    if (options.blockMeshing || options.reuseMeshBlocks) {
        // Blocks needed for nu + 1 lattice cells at 32 per block, rounded up: 31 dexels need one
        // block, 32 need two. All start dirty, and an empty vector means that blocks are not
        // tracked.
        blocksX = (gridZ.nu + 32) / 32;
        blocksY = (gridZ.nv + 32) / 32;
        blocksZ = (gridX.nv + 32) / 32;
        dirtyBlocks.assign(blocksX * blocksY * blocksZ, 1);
    }
    if (options.trackTopFace && !cylinder) {
        FootprintGrid f;
        f.minX = bounds.min[0];
        f.minY = bounds.min[1];
        f.minZ = bounds.min[2];
        f.maxX = bounds.max[0];
        f.maxY = bounds.max[1];
        f.maxZ = bounds.max[2];
        // The cell grows with the stock to hold each side to about 4096 cells: a side of 300 gives
        // about 0.073 instead of 0.05.
        f.cell = float(std::max({0.05, (f.maxX - f.minX) / 4096, (f.maxY - f.minY) / 4096}));
        // Read back from the stored float so that the counts agree with the cell size stamping
        // will use.
        const double c = f.cell;
        f.nx = std::max<std::uint64_t>(1, std::uint64_t(std::floor((f.maxX - f.minX) / c + 0.5)));
        f.ny = std::max<std::uint64_t>(1, std::uint64_t(std::floor((f.maxY - f.minY) / c + 0.5)));
        f.cells.assign(f.nx * f.ny, 0);
        topFaceFootprint = std::move(f);
    }
    // One tag list per Z dexel. Without this option nx stays 0, which appendMoveSweeps takes as
    // tags being off.
    if (options.trackAssemblyTags) {
        assemblyTags.nx = gridZ.nu;
        assemblyTags.ny = gridZ.nv;
        assemblyTags.cell = float(h);
        assemblyTags.x0 = float(bounds.min[0]);
        assemblyTags.y0 = float(bounds.min[1]);
        assemblyTags.lists.assign(gridZ.nu * gridZ.nv, {});
    }
    // Must come last: it refills the grids and clears the records built above.
    if (cylinder)
        resetTriDexelStock(*this);
}

// Refills the existing grids rather than building new ones. Published snapshots are left as they
// are, since readers may share them; only the stale flags are raised.
void resetTriDexelStock(TriDexelStock &s)
{
    std::fill(s.dirtyBlocks.begin(), s.dirtyBlocks.end(), std::uint8_t(1));
    for (DexelGrid *g : {&s.gridX, &s.gridY, &s.gridZ})
        fillBox(*g);
    if (s.topFaceFootprint)
        clearFootprint(*s.topFaceFootprint);
    s.assemblyTagsStale = true;
    s.hasAssemblyTags = false;
    s.removedRegionStale = true;
    for (TagList &l : s.assemblyTags.lists)
        l.clear();
    if (s.cylinder) {
        for (DexelGrid *g : {&s.gridX, &s.gridY, &s.gridZ})
            fillCylinder(s, *g);
    }
}

// Flags the blocks whose lattice cells lie within four cells of the changed box. With h = 1 and
// the stock starting at 0, a change from 34 to 35 covers cells 30 to 39 and so marks blocks 0 and
// 1 on that axis.
void markDirtyBlocks(TriDexelStock &s, const TriDexelBox &box)
{
    if (s.dirtyBlocks.empty())
        return;
    const double h = s.cellSize;
    const std::uint64_t counts[3] = {s.gridZ.nu + 1, s.gridZ.nv + 1, s.gridX.nv + 1};
    std::uint64_t lo[3], hi[3];
    for (std::size_t a = 0; a < 3; ++a) {
        const double start = s.boundsMin[a] - h / 2;
        const double l = std::floor((box.min[a] - start) / h) - 4;
        const double u = std::floor((box.max[a] - start) / h) + 4;
        const double last = double(counts[a] - 1);
        // A box clear of the lattice on one axis marks nothing. Written negated so that NaN
        // returns as well.
        if (!(u >= 0) || !(l <= last))
            return;
        // Clamped while still a double, because a negative value must not be converted to an
        // unsigned index.
        lo[a] = std::uint64_t(std::clamp(l, 0.0, last)) / 32;
        hi[a] = std::uint64_t(std::clamp(u, 0.0, last)) / 32;
    }
    for (std::uint64_t bz = lo[2]; bz <= hi[2] && bz < s.blocksZ; ++bz)
        for (std::uint64_t by = lo[1]; by <= hi[1] && by < s.blocksY; ++by)
            for (std::uint64_t bx = lo[0]; bx <= hi[0] && bx < s.blocksX; ++bx)
                s.dirtyBlocks[bx + s.blocksX * (by + s.blocksY * bz)] = 1;
}

void clearFootprint(FootprintGrid &f)
{
    std::fill(f.cells.begin(), f.cells.end(), std::uint8_t(0));
    f.changed = true;
}

// Marks the cells whose centre lies within r of the segment, seen from above; Z is ignored. Each
// row first narrows its X range, then tests each centre exactly.
void stampFootprintCapsule(FootprintGrid &f, const Vec3 &p0, const Vec3 &p1, double r)
{
    if (!(r > 0))
        return;
    const double c = f.cell;
    // The first cell whose centre is not below low; endCell gives one past the last centre not
    // above high. With c = 0.5 and origin 0, the range 1 to 3 gives cells 2 up to 6, centred from
    // 1.25 to 2.75.
    const auto firstCell = [c](double low, double origin, std::uint64_t n) {
        const double v = std::ceil((low - origin) / c - 0.5);
        return v <= 0 ? std::uint64_t(0) : v >= double(n) ? n : std::uint64_t(v);
    };
    const auto endCell = [c](double high, double origin, std::uint64_t n) {
        const double v = std::floor((high - origin) / c - 0.5) + 1;
        return v <= 0 ? std::uint64_t(0) : v >= double(n) ? n : std::uint64_t(v);
    };
    const double dx = p1[0] - p0[0], dy = p1[1] - p0[1];
    const double len2 = dx * dx + dy * dy;
    const std::uint64_t y0 = firstCell(std::min(p0[1], p1[1]) - r, f.minY, f.ny);
    const std::uint64_t y1 = endCell(std::max(p0[1], p1[1]) + r, f.minY, f.ny);
    for (std::uint64_t iy = y0; iy < y1; ++iy) {
        const double cy = f.minY + (double(iy) + 0.5) * c;
        double xa = std::min(p0[0], p1[0]), xb = std::max(p0[0], p1[0]);
        // Keeps only the part of the segment within r of this row in Y. From (0, 0) to (10, 10)
        // with r = 1, row 5 keeps t from 0.4 to 0.6, so X is searched from 3 to 7. A segment level
        // in Y would divide by zero and keeps its full range.
        if (p1[1] != p0[1]) {
            double ta = std::clamp((cy - r - p0[1]) / dy, 0.0, 1.0);
            double tb = std::clamp((cy + r - p0[1]) / dy, 0.0, 1.0);
            if (ta > tb)
                std::swap(ta, tb);
            xa = std::min(p0[0] + ta * dx, p0[0] + tb * dx);
            xb = std::max(p0[0] + ta * dx, p0[0] + tb * dx);
        }
        const std::uint64_t x0 = firstCell(xa - r, f.minX, f.nx);
        const std::uint64_t x1 = endCell(xb + r, f.minX, f.nx);
        for (std::uint64_t ix = x0; ix < x1; ++ix) {
            std::uint8_t &cell = f.cells[ix + iy * f.nx];
            if (cell)
                continue;
            const double cx = f.minX + (double(ix) + 0.5) * c;
            // A segment without XY length, such as a plunge, stamps a disc around p0.
            double t = len2 > 0 ? ((cx - p0[0]) * dx + (cy - p0[1]) * dy) / len2 : 0;
            t = std::clamp(t, 0.0, 1.0);
            const double ex = cx - (p0[0] + t * dx), ey = cy - (p0[1] + t * dy);
            if (ex * ex + ey * ey <= r * r) {
                cell = 1;
                f.changed = true;
            }
        }
    }
}

// Needs the list sorted by height. Below the first breakpoint the result is 0.
std::uint32_t tagsAt(const TagList &list, float z)
{
    std::uint32_t tags = 0;
    for (const auto &b : list) {
        if (b.first > z)
            break;
        tags = b.second;
    }
    return tags;
}

// Adds tags over [a, b) and returns true only if some height gained a bit. Marking [2, 5) with 1
// and then [4, 8) with 2 leaves (2, 1), (4, 3), (5, 2), (8, 0).
bool markTagRange(TagList &list, float a, float b, std::uint32_t tags)
{
    if (!std::isfinite(a) || !std::isfinite(b) || !(a < b) || tags == 0)
        return false;
    // Both values are read before the list changes: the breakpoint at b must carry the old tags
    // on, or the new ones would run past b.
    const std::uint32_t atA = tagsAt(list, a);
    const std::uint32_t atB = tagsAt(list, b);
    bool covered = (atA & tags) == tags;
    for (const auto &bp : list) {
        if (bp.first > a && bp.first < b && (bp.second & tags) != tags)
            covered = false;
    }
    if (covered)
        return false;
    const auto insertAt = [&list](float z, std::uint32_t t) {
        auto it = std::lower_bound(list.begin(), list.end(), z,
                                   [](const auto &bp, float v) { return bp.first < v; });
        if (it == list.end() || it->first != z)
            list.insert(it, {z, t});
    };
    insertAt(a, atA);
    insertAt(b, atB);
    bool gained = false;
    for (auto &bp : list) {
        if (bp.first >= a && bp.first < b) {
            if ((bp.second | tags) != bp.second)
                gained = true;
            bp.second |= tags;
        }
    }
    // Drops breakpoints that repeat the tags before them, including leading zeros, so the list
    // stays minimal.
    TagList merged;
    std::uint32_t before = 0;
    for (const auto &bp : list) {
        if (bp.second == before)
            continue;
        merged.push_back(bp);
        before = bp.second;
    }
    list = std::move(merged);
    return gained;
}

} // namespace tridexel
