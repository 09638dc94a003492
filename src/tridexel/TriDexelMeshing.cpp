#include "TriDexelMeshing.h"

#include "TriDexelError.h"
#include "internal/DualContourCells.h"
#include "internal/Messages.h"
#include "internal/Numbers.h"

#include <stocksim/FirstFailure.h>

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

namespace tridexel {

namespace {

constexpr std::size_t kMaxVertices = 2147483646;
constexpr std::uint64_t kBlock = 32;

void checkVertexCount(std::size_t n)
{
    if (n > kMaxVertices)
        throw TriDexelError(msg::kMeshTooLarge);
}

dc::Lattice makeLattice(const TriDexelStock &stock, const std::optional<TriDexelRegion> &region)
{
    dc::Lattice l;
    l.stock = &stock;
    l.h = stock.cellSize;
    l.tau = std::max(l.h * 1e-6, 1e-8);
    for (std::size_t a = 0; a < 3; ++a)
        l.origin[a] = stock.boundsMin[a] - l.h / 2;
    const std::int64_t cells[3] = {std::int64_t(stock.gridZ.nu), std::int64_t(stock.gridZ.nv),
                                   std::int64_t(stock.gridX.nv)};
    for (int a = 0; a < 3; ++a) {
        l.n[a] = cells[a] + 2;
        if (!region) {
            l.c0[a] = 0;
            l.c1[a] = cells[a] + 1;
            l.s0[a] = 0;
            l.s1[a] = cells[a] + 2;
        } else {
            const auto x0 = std::int64_t(region->begin[std::size_t(a)]);
            const auto x1 = std::int64_t(region->end[std::size_t(a)]);
            l.c0[a] = x0 <= 2 ? 0 : x0 - 2;
            l.c1[a] = std::min(x1 + 2, cells[a] + 1);
            l.s0[a] = l.c0[a] == 0 ? 0 : l.c0[a] - 1;
            l.s1[a] = std::min(l.c1[a] + 2, cells[a] + 2);
        }
    }
    return l;
}

bool emptyCellBox(const dc::Lattice &l)
{
    return l.c1[0] <= l.c0[0] || l.c1[1] <= l.c0[1] || l.c1[2] <= l.c0[2];
}

// Cell ranges [c0, c1) per axis: the cells a mesh is finished from.
struct CellBox
{
    std::int64_t c0[3] = {0, 0, 0}, c1[3] = {0, 0, 0};
    std::int64_t size(int a) const { return c1[a] - c0[a]; }
};

CellBox cellBoxOf(const dc::Lattice &l)
{
    CellBox box;
    for (int a = 0; a < 3; ++a) {
        box.c0[a] = l.c0[a];
        box.c1[a] = l.c1[a];
    }
    return box;
}

// Quads, normals and floor copies from the cell vertices of box, which forEachVertex visits in
// cell order (z, then y, then x) numbered within box; vertexOf(cell, x, y, z) gives the number
// the cell's first vertex got in that visit, -1 without one, once the visit is done. With a
// region, only the quads whose lower sample lies in it are kept.
template <typename ForEachVertex, typename VertexOf>
TriDexelMesh finishMesh(const dc::Lattice &l, const CellBox &box,
                        const std::optional<TriDexelRegion> &region, std::size_t count,
                        const ForEachVertex &forEachVertex, const VertexOf &vertexOf)
{
    TriDexelMesh mesh;
    checkVertexCount(count);
    std::vector<std::uint8_t> flatFace;
    std::vector<std::int64_t> surfaceCells;
    std::vector<std::uint16_t> cellEdges;
    mesh.vertices.reserve(count);
    flatFace.reserve(count);
    surfaceCells.reserve(count);
    cellEdges.reserve(count);
    forEachVertex([&](const DualContourCellVertex &v) {
        mesh.vertices.push_back({v.x, v.y, v.z, v.nx, v.ny, v.nz});
        flatFace.push_back(v.onFlatFace);
        surfaceCells.push_back(v.cell);
        cellEdges.push_back(v.edges);
    });
    mesh.indices.reserve(count * 6);
    std::vector<std::size_t> owners;
    // The vertex of the cell's piece of surface that crosses the cell's edge `edge`.
    const auto cellVertex = [&](std::int64_t x, std::int64_t y, std::int64_t z,
                                int edge) -> std::int64_t {
        if (x < box.c0[0] || x >= box.c1[0] || y < box.c0[1] || y >= box.c1[1] || z < box.c0[2] ||
            z >= box.c1[2])
            return -1;
        const std::int64_t cell =
            ((z - box.c0[2]) * box.size(1) + (y - box.c0[1])) * box.size(0) + (x - box.c0[0]);
        std::int64_t v = vertexOf(cell, x, y, z);
        if (v < 0)
            return -1;
        for (; std::size_t(v) < surfaceCells.size() && surfaceCells[std::size_t(v)] == cell; ++v)
            if (cellEdges[std::size_t(v)] & (1u << edge))
                return v;
        return -1;
    };
    const auto owned = [&](std::int64_t i, std::int64_t j, std::int64_t k) {
        if (!region)
            return false;
        return std::uint64_t(i) >= region->begin[0] && std::uint64_t(i) < region->end[0] &&
               std::uint64_t(j) >= region->begin[1] && std::uint64_t(j) < region->end[1] &&
               std::uint64_t(k) >= region->begin[2] && std::uint64_t(k) < region->end[2];
    };
    std::vector<std::size_t> *ownerList = region ? &owners : nullptr;
    const auto edge = [&](std::int64_t i, std::int64_t j, std::int64_t k, int axis) {
        std::int64_t u[3] = {i, j, k};
        u[axis] += 1;
        const std::uint8_t a = l.occ(i, j, k);
        if (a == l.occ(u[0], u[1], u[2]))
            return;
        std::int64_t v[4];
        // The grid edge as each of its four cells numbers it among its own twelve.
        if (axis == 0) {
            v[0] = cellVertex(i, j - 1, k - 1, 6);
            v[1] = cellVertex(i, j, k - 1, 4);
            v[2] = cellVertex(i, j, k, 0);
            v[3] = cellVertex(i, j - 1, k, 2);
        } else if (axis == 1) {
            v[0] = cellVertex(i - 1, j, k - 1, 5);
            v[1] = cellVertex(i - 1, j, k, 1);
            v[2] = cellVertex(i, j, k, 3);
            v[3] = cellVertex(i, j, k - 1, 7);
        } else {
            v[0] = cellVertex(i - 1, j - 1, k, 10);
            v[1] = cellVertex(i, j - 1, k, 11);
            v[2] = cellVertex(i, j, k, 8);
            v[3] = cellVertex(i - 1, j, k, 9);
        }
        dc::emitDualQuad(v, a == 0, owned(i, j, k), mesh.indices, ownerList);
    };
    // An edge whose ends differ lies in the cell at its lower end, which then has corners on
    // both sides and so a vertex: visiting the surface cells in order visits every such edge
    // in the order of a sweep over the whole box.
    for (int axis = 0; axis < 3; ++axis) {
        std::int64_t from[3] = {box.c0[0], box.c0[1], box.c0[2]};
        for (int a = 0; a < 3; ++a) {
            if (a != axis)
                from[a] = std::max<std::int64_t>(from[a], 1);
        }
        for (std::size_t n = 0; n < surfaceCells.size(); ++n) {
            // A cell of several pieces of surface: its edges once.
            const std::int64_t cell = surfaceCells[n];
            if (n > 0 && surfaceCells[n - 1] == cell)
                continue;
            const std::int64_t i = box.c0[0] + cell % box.size(0);
            const std::int64_t j = box.c0[1] + (cell / box.size(0)) % box.size(1);
            const std::int64_t k = box.c0[2] + cell / (box.size(0) * box.size(1));
            if (i >= from[0] && j >= from[1] && k >= from[2])
                edge(i, j, k, axis);
        }
    }
    surfaceCells = {};
    cellEdges = {};

    // Normals: smoothed sums, except horizontal floors, which get their own vertices.
    const std::size_t triangles = mesh.indices.size() / 3;
    std::vector<std::int8_t> flatClass(triangles, 0);
    std::vector<std::array<double, 3>> sums(mesh.vertices.size(), {0, 0, 0});
    for (std::size_t t = 0; t < triangles; ++t) {
        const std::uint32_t *ix = &mesh.indices[3 * t];
        const TriDexelVertex &a = mesh.vertices[ix[0]];
        const TriDexelVertex &b = mesh.vertices[ix[1]];
        const TriDexelVertex &c = mesh.vertices[ix[2]];
        const double e1[3] = {double(b.x) - a.x, double(b.y) - a.y, double(b.z) - a.z};
        const double e2[3] = {double(c.x) - a.x, double(c.y) - a.y, double(c.z) - a.z};
        const double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                             e1[0] * e2[1] - e1[1] * e2[0]};
        if (flatFace[ix[0]] && flatFace[ix[1]] && flatFace[ix[2]] &&
            std::fabs(double(a.z) - b.z) <= l.tau && std::fabs(double(a.z) - c.z) <= l.tau &&
            std::fabs(n[2]) > 1e-20) {
            flatClass[t] = n[2] > 0 ? 1 : -1;
            continue;
        }
        for (int k = 0; k < 3; ++k)
            for (int q = 0; q < 3; ++q)
                sums[ix[k]][std::size_t(q)] += n[q];
    }
    for (std::size_t v = 0; v < sums.size(); ++v) {
        const auto &s = sums[v];
        const double n2 = s[0] * s[0] + s[1] * s[1] + s[2] * s[2];
        if (n2 > 1e-20) {
            const double len = std::sqrt(n2);
            mesh.vertices[v].nx = float(s[0] / len);
            mesh.vertices[v].ny = float(s[1] / len);
            mesh.vertices[v].nz = float(s[2] / len);
        }
    }
    sums.clear();
    std::vector<std::int64_t> up(mesh.vertices.size(), -1), down(mesh.vertices.size(), -1);
    for (std::size_t t = 0; t < triangles; ++t) {
        if (!flatClass[t])
            continue;
        std::vector<std::int64_t> &copies = flatClass[t] > 0 ? up : down;
        for (int k = 0; k < 3; ++k) {
            std::uint32_t &corner = mesh.indices[3 * t + std::size_t(k)];
            if (copies[corner] < 0) {
                checkVertexCount(mesh.vertices.size() + 1);
                TriDexelVertex copy = mesh.vertices[corner];
                copy.nx = copy.ny = 0;
                copy.nz = flatClass[t] > 0 ? 1.0f : -1.0f;
                copies[corner] = std::int64_t(mesh.vertices.size());
                mesh.vertices.push_back(copy);
            }
            corner = std::uint32_t(copies[corner]);
        }
    }
    if (!region)
        return mesh;

    TriDexelMesh compact;
    std::vector<std::int64_t> remap(mesh.vertices.size(), -1);
    compact.indices.reserve(owners.size() * 6);
    for (std::size_t start : owners) {
        for (std::size_t k = 0; k < 6; ++k) {
            const std::uint32_t v = mesh.indices[start + k];
            if (remap[v] < 0) {
                remap[v] = std::int64_t(compact.vertices.size());
                compact.vertices.push_back(mesh.vertices[v]);
            }
            compact.indices.push_back(std::uint32_t(remap[v]));
        }
    }
    return compact;
}

} // namespace

TriDexelMesh buildTriDexelDualContourMesh(const TriDexelStock &stock,
                                          const std::optional<TriDexelRegion> &region)
{
    dc::Lattice l = makeLattice(stock, region);
    if (emptyCellBox(l))
        return {};
    const bool parallel = !region;
    l.occupancy.assign(std::size_t(l.sampleSize(0) * l.sampleSize(1) * l.sampleSize(2)), 0);
    dc::computeSampleOccupancy(l.s0[2], l.s1[2], parallel, l);

    std::vector<std::vector<DualContourCellVertex>> slices(std::size_t(l.cellSize(2)));
    dc::computeCellVertices(l.c0[2], l.c1[2], parallel, l, slices);
    std::size_t count = 0;
    for (const auto &s : slices)
        count += s.size();

    checkVertexCount(count);
    // Vertex numbers stay below 2^31 - 1, so four bytes per cell suffice.
    std::vector<std::int32_t> table(std::size_t(l.cellSize(0) * l.cellSize(1) * l.cellSize(2)), -1);
    return finishMesh(
        l, cellBoxOf(l), region, count,
        [&](const auto &visit) {
            std::int32_t next = 0;
            for (auto &s : slices) {
                for (const DualContourCellVertex &v : s) {
                    // A cell's first vertex: its others follow it.
                    std::int32_t &first = table[std::size_t(v.cell)];
                    if (first < 0)
                        first = next;
                    ++next;
                    visit(v);
                }
                s = {};
            }
        },
        [&](std::int64_t cell, std::int64_t, std::int64_t, std::int64_t) -> std::int64_t {
            return table[std::size_t(cell)];
        });
}

namespace {

// The plane of a corner on a flat face: its normal along an axis (0 to 5: +X, -X, +Y, ...)
// and its coordinate on that axis; -1 for a corner of any other surface.
int flatFacing(const TriDexelVertex &v)
{
    if (v.ny == 0 && v.nz == 0 && std::abs(v.nx) == 1)
        return v.nx < 0 ? 1 : 0;
    if (v.nx == 0 && v.nz == 0 && std::abs(v.ny) == 1)
        return v.ny < 0 ? 3 : 2;
    if (v.nx == 0 && v.ny == 0 && std::abs(v.nz) == 1)
        return v.nz < 0 ? 5 : 4;
    return -1;
}

float planeCoordinate(const TriDexelVertex &v, int facing)
{
    return facing < 2 ? v.x : facing < 4 ? v.y : v.z;
}

// What a grid box's corners say: one flat face (facing, plane) or mixed, their bounds and count.
struct DrawnBox
{
    int facing = -1;
    float plane = 0;
    bool mixed = false;
    float low[3] = {0, 0, 0}, high[3] = {0, 0, 0};
    std::uint32_t count = 0;
};

constexpr std::uint64_t kDrawnAxisBoxes = std::uint64_t(1) << 21;

std::uint64_t drawnBoxOf(const TriDexelDrawnGrid &g, float value, int axis)
{
    const double box = std::floor((double(value) - double(g.low[size_t(axis)])) / double(g.step));
    return std::uint64_t(std::clamp(box, 0.0, double(kDrawnAxisBoxes - 1)));
}

std::uint64_t drawnKey(const TriDexelDrawnGrid &g, const TriDexelVertex &v)
{
    return (drawnBoxOf(g, v.x, 0) << 42) | (drawnBoxOf(g, v.y, 1) << 21) | drawnBoxOf(g, v.z, 2);
}

void addToBox(DrawnBox &box, const DrawnBox &more)
{
    if (box.count == 0) {
        box = more;
        return;
    }
    box.mixed = box.mixed || more.mixed || more.facing != box.facing || more.plane != box.plane;
    for (int a = 0; a < 3; ++a) {
        box.low[a] = std::min(box.low[a], more.low[a]);
        box.high[a] = std::max(box.high[a], more.high[a]);
    }
    box.count += more.count;
}

// A box of one corner.
DrawnBox cornerBox(const TriDexelVertex &v)
{
    DrawnBox box;
    box.facing = flatFacing(v);
    box.plane = box.facing < 0 ? 0.0f : planeCoordinate(v, box.facing);
    box.mixed = box.facing < 0;
    box.low[0] = box.high[0] = v.x;
    box.low[1] = box.high[1] = v.y;
    box.low[2] = box.high[2] = v.z;
    box.count = 1;
    return box;
}

// The corner a flat box's corners become: the middle of their box, which a corner given twice,
// as a mesh made of pieces gives those on a piece's side, does not move; exactly in the plane,
// whatever the rounding.
TriDexelVertex mergedCorner(TriDexelVertex v, const DrawnBox &box)
{
    v.x = float((double(box.low[0]) + box.high[0]) / 2);
    v.y = float((double(box.low[1]) + box.high[1]) / 2);
    v.z = float((double(box.low[2]) + box.high[2]) / 2);
    (box.facing < 2 ? v.x : box.facing < 4 ? v.y : v.z) = box.plane;
    return v;
}

// The triangles of `indices` through `corner`, but those with a corner out of range or two
// corners made one.
void appendMergedTriangles(const std::vector<std::uint32_t> &indices,
                           const std::vector<std::uint32_t> &corner, TriDexelMesh &out)
{
    for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
        const std::uint32_t a = indices[t], b = indices[t + 1], c = indices[t + 2];
        if (a >= corner.size() || b >= corner.size() || c >= corner.size())
            continue;
        const std::uint32_t ma = corner[a], mb = corner[b], mc = corner[c];
        if (ma == mb || mb == mc || ma == mc)
            continue;
        out.indices.insert(out.indices.end(), {ma, mb, mc});
    }
}

// Boxes of one key, next to each other, made one.
void joinEqualKeys(std::vector<std::pair<std::uint64_t, DrawnBox>> &boxes)
{
    std::size_t kept = 0;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        if (kept > 0 && boxes[kept - 1].first == boxes[i].first)
            addToBox(boxes[kept - 1].second, boxes[i].second);
        else
            boxes[kept++] = boxes[i];
    }
    boxes.resize(kept);
}

} // namespace

struct TriDexelMeshCache::State
{
    const TriDexelStock *stock = nullptr;
    dc::Lattice lattice;
    std::vector<std::vector<DualContourCellVertex>> vertices;
    std::vector<std::vector<std::uint32_t>> rows;
    // Each block's finished piece: the triangles of the quads whose lower sample is in it.
    std::vector<TriDexelMesh> pieces;
    // The thinning for drawing, on a grid fixed for the stock: each piece's boxes as its own
    // corners fill them, each block's boxes as all pieces fill them, each piece thinned. Only
    // while the pieces are over the budget; the thinned pieces only until they are flattened,
    // unless every one is kept (thinKept) for the whole drawn mesh.
    bool drawn = false;
    bool thinKept = false;
    TriDexelDrawnGrid grid;
    std::vector<std::vector<std::pair<std::uint64_t, DrawnBox>>> pieceBoxes, blockBoxes;
    std::vector<TriDexelMesh> thinPieces;
    // The drawn pieces flattened, and whether from thinPieces (1), pieces (0) or none yet (-1).
    std::vector<std::shared_ptr<const std::vector<float>>> flatPieces;
    int flatFrom = -1;
};

TriDexelMeshCache::TriDexelMeshCache() = default;
TriDexelMeshCache::~TriDexelMeshCache() = default;
TriDexelMeshCache::TriDexelMeshCache(TriDexelMeshCache &&) noexcept = default;
TriDexelMeshCache &TriDexelMeshCache::operator=(TriDexelMeshCache &&) noexcept = default;

namespace {

struct BlockBox
{
    std::int64_t lo[3], hi[3];
};

BlockBox blockBox(const TriDexelStock &stock, const dc::Lattice &l, std::uint64_t b)
{
    const std::uint64_t at[3] = {b % stock.blocksX, (b / stock.blocksX) % stock.blocksY,
                                 b / (stock.blocksX * stock.blocksY)};
    BlockBox box{};
    for (int a = 0; a < 3; ++a) {
        box.lo[a] = std::int64_t(at[a] * kBlock);
        box.hi[a] = std::min(box.lo[a] + std::int64_t(kBlock), l.c1[a]);
    }
    return box;
}

// Body over the items, on up to kMaxThreads OpenMP threads; the first exception is rethrown.
template <typename Body> void forItems(const std::vector<std::uint64_t> &items, const Body &body)
{
    const int threads = std::max(1, std::min({kMaxThreads, omp_get_max_threads(),
                                              int(std::min<std::size_t>(items.size(), 1 << 20))}));
    stocksim::FirstFailure failure;
    const auto count = std::int64_t(items.size());
#pragma omp parallel for schedule(dynamic, 1) num_threads(threads) if (threads > 1)
    for (std::int64_t n = 0; n < count; ++n) {
        try {
            body(items[std::size_t(n)]);
        } catch (...) {
            failure.keep();
        }
    }
    failure.rethrow();
}

bool sameCellVertex(const DualContourCellVertex &a, const DualContourCellVertex &b)
{
    return a.cell == b.cell && a.x == b.x && a.y == b.y && a.z == b.z && a.nx == b.nx &&
           a.ny == b.ny && a.nz == b.nz && a.onFlatFace == b.onFlatFace && a.edges == b.edges;
}

// The cells, inclusive, whose vertices differ between two lists of a block; lo above hi when
// none do. Both lists are in cell order.
BlockBox changedCells(const std::vector<DualContourCellVertex> &before,
                      const std::vector<DualContourCellVertex> &after, const dc::Lattice &l)
{
    BlockBox box{};
    for (int a = 0; a < 3; ++a) {
        box.lo[a] = std::numeric_limits<std::int64_t>::max();
        box.hi[a] = std::numeric_limits<std::int64_t>::min();
    }
    const auto mark = [&](std::int64_t cell) {
        const std::int64_t at[3] = {cell % l.cellSize(0), (cell / l.cellSize(0)) % l.cellSize(1),
                                    cell / (l.cellSize(0) * l.cellSize(1))};
        for (int a = 0; a < 3; ++a) {
            box.lo[a] = std::min(box.lo[a], at[a]);
            box.hi[a] = std::max(box.hi[a], at[a]);
        }
    };
    // Cell by cell: a cell's vertices follow one another.
    std::size_t i = 0, j = 0;
    while (i < before.size() || j < after.size()) {
        const std::int64_t cell = j == after.size()    ? before[i].cell
                                  : i == before.size() ? after[j].cell
                                                       : std::min(before[i].cell, after[j].cell);
        std::size_t i1 = i, j1 = j;
        while (i1 < before.size() && before[i1].cell == cell)
            ++i1;
        while (j1 < after.size() && after[j1].cell == cell)
            ++j1;
        bool same = i1 - i == j1 - j;
        for (std::size_t k = 0; same && k < i1 - i; ++k)
            same = sameCellVertex(before[i + k], after[j + k]);
        if (!same)
            mark(cell);
        i = i1;
        j = j1;
    }
    return box;
}

// The piece of block b from the kept cell vertices: the mesh of the block's cells and two more
// on each side, which hold every quad and triangle its corners' normals and floors come from,
// cut down to the quads the block owns.
TriDexelMesh blockPiece(const TriDexelStock &stock, const TriDexelMeshCache::State &c,
                        std::uint64_t b)
{
    const dc::Lattice &l = c.lattice;
    const BlockBox block = blockBox(stock, l, b);
    TriDexelRegion region;
    CellBox box;
    for (int a = 0; a < 3; ++a) {
        region.begin[std::size_t(a)] = std::uint64_t(block.lo[a]);
        region.end[std::size_t(a)] = std::uint64_t(block.hi[a]);
        box.c0[a] = std::max<std::int64_t>(block.lo[a] - 2, 0);
        box.c1[a] = std::min(block.hi[a] + 2, l.c1[a]);
    }
    std::vector<DualContourCellVertex> local;
    const std::uint64_t bx0 = std::uint64_t(box.c0[0]) / kBlock;
    const std::uint64_t bx1 = std::uint64_t(box.c1[0] - 1) / kBlock;
    for (std::int64_t cz = box.c0[2]; cz < box.c1[2]; ++cz) {
        for (std::int64_t cy = box.c0[1]; cy < box.c1[1]; ++cy) {
            const auto by = std::uint64_t(cy) / kBlock, bz = std::uint64_t(cz) / kBlock;
            const std::int64_t y0 = std::int64_t(by * kBlock), z0 = std::int64_t(bz * kBlock);
            const std::int64_t height = std::min(y0 + std::int64_t(kBlock), l.c1[1]) - y0;
            const std::size_t row = std::size_t((cz - z0) * height + (cy - y0));
            const std::uint64_t first = stock.blocksX * (by + stock.blocksY * bz);
            for (std::uint64_t bx = bx0; bx <= bx1; ++bx) {
                const std::vector<DualContourCellVertex> &v = c.vertices[first + bx];
                const std::vector<std::uint32_t> &rows = c.rows[first + bx];
                for (std::uint32_t n = rows[row]; n < rows[row + 1]; ++n) {
                    const std::int64_t x = v[n].cell % l.cellSize(0);
                    if (x < box.c0[0] || x >= box.c1[0])
                        continue;
                    local.push_back(v[n]);
                    local.back().cell =
                        ((cz - box.c0[2]) * box.size(1) + (cy - box.c0[1])) * box.size(0) +
                        (x - box.c0[0]);
                }
            }
        }
    }
    std::vector<std::int32_t> table(std::size_t(box.size(0) * box.size(1) * box.size(2)), -1);
    return finishMesh(
        l, box, region, local.size(),
        [&](const auto &visit) {
            std::int32_t next = 0;
            for (const DualContourCellVertex &v : local) {
                std::int32_t &first = table[std::size_t(v.cell)];
                if (first < 0)
                    first = next;
                ++next;
                visit(v);
            }
        },
        [&](std::int64_t cell, std::int64_t, std::int64_t, std::int64_t) -> std::int64_t {
            return table[std::size_t(cell)];
        });
}

// Brings the cache's pieces up to date; `remade` gets the blocks whose pieces were made again.
void updatePieces(TriDexelStock &stock, TriDexelMeshCache &cache,
                  std::vector<std::uint64_t> &remade)
{
    const std::size_t blocks = stock.dirtyBlocks.size();
    bool all = false;
    if (!cache.state || cache.state->stock != &stock || cache.state->vertices.size() != blocks) {
        cache.state.reset();
        auto fresh = std::make_unique<TriDexelMeshCache::State>();
        fresh->stock = &stock;
        fresh->lattice = makeLattice(stock, {});
        if (emptyCellBox(fresh->lattice))
            return;
        const dc::Lattice &l = fresh->lattice;
        fresh->lattice.occupancy.assign(
            std::size_t(l.sampleSize(0) * l.sampleSize(1) * l.sampleSize(2)), 0);
        fresh->vertices.resize(blocks);
        fresh->rows.resize(blocks);
        fresh->pieces.resize(blocks);
        cache.state = std::move(fresh);
        all = true;
    }
    TriDexelMeshCache::State &c = *cache.state;
    dc::Lattice &l = c.lattice;
    std::vector<std::uint64_t> todo;
    for (std::uint64_t b = 0; b < blocks; ++b) {
        if (all || stock.dirtyBlocks[b])
            todo.push_back(b);
    }
    // Votes first: a cell's vertex reads the samples of its neighbours' blocks too.
    forItems(todo, [&](std::uint64_t b) {
        const BlockBox box = blockBox(stock, l, b);
        dc::refreshSampleOccupancy(box.lo, box.hi, l);
    });
    std::vector<BlockBox> changed(todo.size());
    std::vector<std::uint64_t> numbers(todo.size());
    for (std::size_t n = 0; n < todo.size(); ++n)
        numbers[n] = n;
    forItems(numbers, [&](std::uint64_t n) {
        const std::uint64_t b = todo[std::size_t(n)];
        const BlockBox box = blockBox(stock, l, b);
        std::vector<DualContourCellVertex> vertices;
        std::vector<std::uint32_t> rows;
        dc::computeBoxCellVertices(box.lo, box.hi, l, vertices, rows);
        changed[std::size_t(n)] = changedCells(c.vertices[b], vertices, l);
        c.vertices[b] = std::move(vertices);
        c.rows[b] = std::move(rows);
    });
    for (std::uint64_t b : todo)
        stock.dirtyBlocks[b] = 0;

    // A cell's vertex is a corner of the quads owned by its own cell and the next one on each
    // axis, and its normal sums the triangles of the quads around it: the pieces of the blocks
    // holding the cells from one before to two after a changed cell are made again.
    std::vector<std::uint8_t> remake(blocks, all ? 1 : 0);
    const std::uint64_t counts[3] = {stock.blocksX, stock.blocksY, stock.blocksZ};
    for (const BlockBox &box : changed) {
        if (box.lo[0] > box.hi[0])
            continue;
        std::uint64_t from[3], to[3];
        for (int a = 0; a < 3; ++a) {
            from[a] = std::uint64_t(std::max<std::int64_t>(box.lo[a] - 1, 0)) / kBlock;
            to[a] = std::min(std::uint64_t(std::min(box.hi[a] + 2, l.c1[a] - 1)) / kBlock,
                             counts[a] - 1);
        }
        for (std::uint64_t bz = from[2]; bz <= to[2]; ++bz)
            for (std::uint64_t by = from[1]; by <= to[1]; ++by)
                for (std::uint64_t bx = from[0]; bx <= to[0]; ++bx)
                    remake[bx + counts[0] * (by + counts[1] * bz)] = 1;
    }
    std::vector<std::uint64_t> pieces;
    for (std::uint64_t b = 0; b < blocks; ++b) {
        if (remake[b])
            pieces.push_back(b);
    }
    forItems(pieces, [&](std::uint64_t b) { c.pieces[b] = blockPiece(stock, c, b); });
    remade = std::move(pieces);
}

// The pieces one after another, in block order.
TriDexelMesh joinPieces(const std::vector<TriDexelMesh> &pieces)
{
    const std::size_t blocks = pieces.size();
    std::vector<std::size_t> vertexStart(blocks + 1, 0), indexStart(blocks + 1, 0);
    for (std::size_t b = 0; b < blocks; ++b) {
        vertexStart[b + 1] = vertexStart[b] + pieces[b].vertices.size();
        indexStart[b + 1] = indexStart[b] + pieces[b].indices.size();
    }
    checkVertexCount(vertexStart[blocks]);
    TriDexelMesh mesh;
    mesh.vertices.resize(vertexStart[blocks]);
    mesh.indices.resize(indexStart[blocks]);
    std::vector<std::uint64_t> everyBlock(blocks);
    for (std::size_t b = 0; b < blocks; ++b)
        everyBlock[b] = b;
    forItems(everyBlock, [&](std::uint64_t b) {
        const TriDexelMesh &piece = pieces[b];
        std::copy(piece.vertices.begin(), piece.vertices.end(),
                  mesh.vertices.begin() + std::ptrdiff_t(vertexStart[b]));
        const auto offset = std::uint32_t(vertexStart[b]);
        std::uint32_t *out = mesh.indices.data() + indexStart[b];
        for (std::uint32_t index : piece.indices)
            *out++ = index + offset;
    });
    return mesh;
}

TriDexelMesh meshReusing(TriDexelStock &stock, TriDexelMeshCache &cache)
{
    std::vector<std::uint64_t> remade;
    updatePieces(stock, cache, remade);
    if (!cache.state)
        return {};
    return joinPieces(cache.state->pieces);
}

} // namespace

TriDexelMesh buildTriDexelDualContourMeshReusing(TriDexelStock &stock, TriDexelMeshCache &cache)
{
    if (stock.dirtyBlocks.empty())
        return buildTriDexelDualContourMesh(stock);
    try {
        return meshReusing(stock, cache);
    } catch (...) {
        cache.state.reset();
        throw;
    }
}

void appendRemovedRegionQuad(TriDexelMesh &mesh, const Vec3 &a, const Vec3 &b, const Vec3 &c,
                             const Vec3 &d, const Vec3 &normal)
{
    if (mesh.vertices.size() > 4294967291ull)
        throw TriDexelError(msg::kRemovedTooLarge);
    const auto n = std::uint32_t(mesh.vertices.size());
    for (const Vec3 *p : {&a, &b, &c, &d})
        mesh.vertices.push_back({float((*p)[0]), float((*p)[1]), float((*p)[2]), float(normal[0]),
                                 float(normal[1]), float(normal[2])});
    mesh.indices.insert(mesh.indices.end(), {n, n + 1, n + 2, n, n + 2, n + 3});
}

std::shared_ptr<const RemovedRegionMeshes> buildRemovedRegionMesh(const TriDexelStock &stock)
{
    auto result = std::make_shared<RemovedRegionMeshes>();
    if (!stock.hasAssemblyTags || stock.assemblyTags.lists.empty())
        return result;
    struct Segment
    {
        double z0, z1;
        std::uint32_t tag;
    };
    const DexelGrid &g = stock.gridZ;
    std::vector<std::vector<Segment>> segments(g.nu * g.nv);
    for (std::size_t d = 0; d < segments.size(); ++d) {
        const TagList &tags = stock.assemblyTags.lists[d];
        const DexelIntervals &material = g.dexels[d];
        for (std::size_t b = 0; b + 1 < tags.size(); ++b) {
            if (tags[b].second == 0)
                continue;
            const double zk = tags[b].first, zn = tags[b + 1].first;
            double e = zk;
            for (const auto &[s, en] : material) {
                if (en <= e)
                    continue;
                if (s >= zn)
                    break;
                if (s > e)
                    segments[d].push_back({e, std::min(zn, s), tags[b].second});
                e = std::max(e, en);
                if (e >= zn)
                    break;
            }
            if (e < zn)
                segments[d].push_back({e, zn, tags[b].second});
        }
    }
    const double h = stock.cellSize;
    const auto pick = [&](std::uint32_t tag) -> TriDexelMesh & {
        return result->meshes[(tag & 4) ? 2 : (tag & 2) ? 1 : 0];
    };
    for (std::uint64_t iy = 0; iy < g.nv; ++iy) {
        for (std::uint64_t ix = 0; ix < g.nu; ++ix) {
            const std::vector<Segment> &col = segments[ix + iy * g.nu];
            if (col.empty())
                continue;
            const double x0 = stock.boundsMin[0] + double(ix) * h;
            const double x1 = std::min(stock.boundsMax[0], x0 + h);
            const double y0 = stock.boundsMin[1] + double(iy) * h;
            const double y1 = std::min(stock.boundsMax[1], y0 + h);
            for (std::size_t n = 0; n < col.size(); ++n) {
                const Segment &s = col[n];
                TriDexelMesh &m = pick(s.tag);
                if (n == 0 || s.z0 > col[n - 1].z1)
                    appendRemovedRegionQuad(m, {x0, y0, s.z0}, {x0, y1, s.z0}, {x1, y1, s.z0},
                                            {x1, y0, s.z0}, {0, 0, -1});
                if (n + 1 == col.size() || s.z1 < col[n + 1].z0)
                    appendRemovedRegionQuad(m, {x0, y0, s.z1}, {x1, y0, s.z1}, {x1, y1, s.z1},
                                            {x0, y1, s.z1}, {0, 0, 1});
                const auto wall = [&](int dir, double a, double b) {
                    switch (dir) {
                    case 0:
                        appendRemovedRegionQuad(m, {x0, y0, a}, {x0, y0, b}, {x0, y1, b},
                                                {x0, y1, a}, {-1, 0, 0});
                        break;
                    case 1:
                        appendRemovedRegionQuad(m, {x1, y0, a}, {x1, y1, a}, {x1, y1, b},
                                                {x1, y0, b}, {1, 0, 0});
                        break;
                    case 2:
                        appendRemovedRegionQuad(m, {x0, y0, a}, {x1, y0, a}, {x1, y0, b},
                                                {x0, y0, b}, {0, -1, 0});
                        break;
                    default:
                        appendRemovedRegionQuad(m, {x0, y1, a}, {x0, y1, b}, {x1, y1, b},
                                                {x1, y1, a}, {0, 1, 0});
                        break;
                    }
                };
                const std::int64_t dx[4] = {-1, 1, 0, 0}, dy[4] = {0, 0, -1, 1};
                for (int dir = 0; dir < 4; ++dir) {
                    const std::int64_t nx = std::int64_t(ix) + dx[dir];
                    const std::int64_t ny = std::int64_t(iy) + dy[dir];
                    if (nx < 0 || ny < 0 || std::uint64_t(nx) >= g.nu ||
                        std::uint64_t(ny) >= g.nv) {
                        wall(dir, s.z0, s.z1);
                        continue;
                    }
                    double c = s.z0;
                    for (const Segment &o :
                         segments[std::uint64_t(nx) + std::uint64_t(ny) * g.nu]) {
                        if (o.z1 <= c)
                            continue;
                        if (o.z0 >= s.z1)
                            break;
                        if (o.z0 > c)
                            wall(dir, c, std::min(s.z1, o.z0));
                        c = std::max(c, o.z1);
                        if (c >= s.z1)
                            break;
                    }
                    if (c < s.z1)
                        wall(dir, c, s.z1);
                }
            }
        }
    }
    return result;
}

TriDexelMeshDelta collectTriDexelMeshDelta(TriDexelStock &stock, bool fullRebuild)
{
    TriDexelMeshDelta delta;
    delta.fullRebuild = fullRebuild;
    if (stock.topFaceFootprint && stock.topFaceFootprint->changed) {
        const FootprintGrid &f = *stock.topFaceFootprint;
        delta.trackerMask = TriDexelTrackerMask{f.nx, f.ny, f.cell, f.cells};
    }
    if (stock.assemblyTags.nx != 0) {
        if (stock.assemblyTagsStale || !stock.assemblyTagsSnapshot) {
            stock.assemblyTagsSnapshot =
                std::make_shared<const AssemblyTagGrid>(stock.assemblyTags);
            stock.assemblyTagsStale = false;
        }
        delta.removedVolume = stock.assemblyTagsSnapshot;
        if (stock.removedRegionStale || !stock.removedRegionCache) {
            stock.removedRegionCache = buildRemovedRegionMesh(stock);
            stock.removedRegionStale = false;
        }
        delta.removedRegionMesh = stock.removedRegionCache;
    }
    for (std::uint64_t b = 0; b < stock.dirtyBlocks.size(); ++b) {
        if (stock.dirtyBlocks[b])
            delta.chunks.push_back({b, {}});
    }
    if (delta.chunks.empty())
        return delta;
    const std::uint64_t limits[3] = {stock.gridZ.nu + 1, stock.gridZ.nv + 1, stock.gridX.nv + 1};
    std::vector<std::uint64_t> chunks(delta.chunks.size());
    for (std::size_t n = 0; n < chunks.size(); ++n)
        chunks[n] = n;
    const TriDexelStock &source = stock;
    forItems(chunks, [&](std::uint64_t n) {
        TriDexelMeshChunk &chunk = delta.chunks[std::size_t(n)];
        const std::uint64_t b = chunk.blockIndex;
        const std::uint64_t at[3] = {b % source.blocksX, (b / source.blocksX) % source.blocksY,
                                     b / (source.blocksX * source.blocksY)};
        TriDexelRegion region;
        for (std::size_t a = 0; a < 3; ++a) {
            region.begin[a] = at[a] * kBlock;
            region.end[a] = std::min(at[a] * kBlock + kBlock, limits[a]);
        }
        chunk.mesh = buildTriDexelDualContourMesh(source, region);
    });
    return delta;
}

namespace {

// Open addressing from non-zero keys to dense numbers in order of arrival.
class DenseNumbers
{
public:
    explicit DenseNumbers(std::size_t most)
    {
        while (m_keys.size() < most * 2)
            m_keys.resize(m_keys.size() * 2);
        m_numbers.resize(m_keys.size());
    }

    // The key's number, a new one when it is new; -1 once `most` numbers are given.
    std::int64_t number(std::uint64_t key, std::size_t most)
    {
        std::uint64_t hash = key * 0x9E3779B97F4A7C15ull;
        hash ^= hash >> 29;
        const std::size_t mask = m_keys.size() - 1;
        std::size_t at = std::size_t(hash) & mask;
        while (m_keys[at] != 0 && m_keys[at] != key)
            at = (at + 1) & mask;
        if (m_keys[at] == 0) {
            if (m_count >= most)
                return -1;
            m_keys[at] = key;
            m_numbers[at] = std::uint32_t(m_count++);
        }
        return m_numbers[at];
    }

private:
    std::vector<std::uint64_t> m_keys = std::vector<std::uint64_t>(1024, 0);
    std::vector<std::uint32_t> m_numbers;
    std::size_t m_count = 0;
};

// One merge at grid step `step` from `low`: the corners of a grid box that all lie on one flat
// face become one amid them, which stays in the face's plane; boxes with an edge or another
// surface keep their corners. Empty when more than maxBoxes boxes are taken: the step is too
// fine.
TriDexelMesh mergedOnGrid(const TriDexelMesh &mesh, const TriDexelDrawnGrid &grid,
                          std::size_t maxBoxes)
{
    DenseNumbers numbers(std::min(mesh.vertices.size(), maxBoxes));
    std::vector<DrawnBox> boxes;
    std::vector<std::uint32_t> boxOfVertex(mesh.vertices.size());
    for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
        const TriDexelVertex &v = mesh.vertices[i];
        const std::int64_t n = numbers.number(drawnKey(grid, v) + 1, maxBoxes);
        if (n < 0)
            return {};
        if (std::size_t(n) == boxes.size())
            boxes.emplace_back();
        addToBox(boxes[size_t(n)], cornerBox(v));
        boxOfVertex[i] = std::uint32_t(n);
    }
    TriDexelMesh out;
    std::vector<std::uint32_t> corner(mesh.vertices.size());
    std::vector<std::int64_t> mergedOf(boxes.size(), -1);
    for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
        const DrawnBox &box = boxes[boxOfVertex[i]];
        if (box.mixed || box.count == 1) {
            corner[i] = std::uint32_t(out.vertices.size());
            out.vertices.push_back(mesh.vertices[i]);
            continue;
        }
        std::int64_t &merged = mergedOf[boxOfVertex[i]];
        if (merged < 0) {
            merged = std::int64_t(out.vertices.size());
            out.vertices.push_back(mergedCorner(mesh.vertices[i], box));
        }
        corner[i] = std::uint32_t(merged);
    }
    appendMergedTriangles(mesh.indices, corner, out);
    return out;
}

} // namespace

namespace {

// The block a box belongs to: the one holding the cell at its low corner.
std::uint64_t drawnOwner(const TriDexelStock &stock, const TriDexelDrawnGrid &g, std::uint64_t key)
{
    const std::uint64_t counts[3] = {stock.blocksX, stock.blocksY, stock.blocksZ};
    std::uint64_t at[3];
    for (int a = 0; a < 3; ++a) {
        const std::uint64_t box = (key >> (42 - 21 * a)) & (kDrawnAxisBoxes - 1);
        const double cell = std::floor(double(box) * g.step / stock.cellSize);
        at[a] = std::min(std::uint64_t(cell) / kBlock, counts[a] - 1);
    }
    return at[0] + counts[0] * (at[1] + counts[1] * at[2]);
}

bool sameBox(const DrawnBox &a, const DrawnBox &b)
{
    return a.facing == b.facing && a.plane == b.plane && a.mixed == b.mixed && a.count == b.count &&
           std::equal(a.low, a.low + 3, b.low) && std::equal(a.high, a.high + 3, b.high);
}

// A piece's boxes, in order of their blocks and then keys.
std::vector<std::pair<std::uint64_t, DrawnBox>>
pieceDrawnBoxes(const TriDexelStock &stock, const TriDexelDrawnGrid &g, const TriDexelMesh &piece)
{
    std::vector<std::pair<std::uint64_t, DrawnBox>> boxes;
    boxes.reserve(piece.vertices.size());
    for (const TriDexelVertex &v : piece.vertices)
        boxes.emplace_back(drawnKey(g, v), cornerBox(v));
    const auto order = [&](const auto &a, const auto &b) {
        const std::uint64_t oa = drawnOwner(stock, g, a.first), ob = drawnOwner(stock, g, b.first);
        return oa != ob ? oa < ob : a.first < b.first;
    };
    std::stable_sort(boxes.begin(), boxes.end(), order);
    joinEqualKeys(boxes);
    return boxes;
}

template <typename Visit>
void forNeighbourBlocks(const TriDexelStock &stock, std::uint64_t b, const Visit &visit)
{
    const std::uint64_t counts[3] = {stock.blocksX, stock.blocksY, stock.blocksZ};
    const std::uint64_t at[3] = {b % counts[0], (b / counts[0]) % counts[1],
                                 b / (counts[0] * counts[1])};
    for (std::uint64_t z = at[2] > 0 ? at[2] - 1 : 0; z <= std::min(at[2] + 1, counts[2] - 1); ++z)
        for (std::uint64_t y = at[1] > 0 ? at[1] - 1 : 0; y <= std::min(at[1] + 1, counts[1] - 1);
             ++y)
            for (std::uint64_t x = at[0] > 0 ? at[0] - 1 : 0;
                 x <= std::min(at[0] + 1, counts[0] - 1); ++x)
                visit(x + counts[0] * (y + counts[1] * z));
}

// Block o's boxes as the pieces next to it fill them, in key order.
std::vector<std::pair<std::uint64_t, DrawnBox>>
blockDrawnBoxes(const TriDexelStock &stock, const TriDexelMeshCache::State &c, std::uint64_t o)
{
    std::vector<std::pair<std::uint64_t, DrawnBox>> all;
    forNeighbourBlocks(stock, o, [&](std::uint64_t n) {
        const auto &boxes = c.pieceBoxes[n];
        auto at =
            std::lower_bound(boxes.begin(), boxes.end(), o, [&](const auto &e, std::uint64_t b) {
                return drawnOwner(stock, c.grid, e.first) < b;
            });
        for (; at != boxes.end() && drawnOwner(stock, c.grid, at->first) == o; ++at)
            all.push_back(*at);
    });
    std::stable_sort(all.begin(), all.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    joinEqualKeys(all);
    return all;
}

// Piece b with the corners of each box of one flat face made one, from the blocks' boxes.
TriDexelMesh thinPiece(const TriDexelStock &stock, const TriDexelMeshCache::State &c,
                       std::uint64_t b)
{
    const TriDexelMesh &piece = c.pieces[b];
    TriDexelMesh out;
    std::vector<std::uint32_t> corner(piece.vertices.size());
    std::unordered_map<std::uint64_t, std::uint32_t> merged;
    for (std::size_t i = 0; i < piece.vertices.size(); ++i) {
        const TriDexelVertex &v = piece.vertices[i];
        const std::uint64_t key = drawnKey(c.grid, v);
        const auto &boxes = c.blockBoxes[drawnOwner(stock, c.grid, key)];
        const auto at =
            std::lower_bound(boxes.begin(), boxes.end(), key,
                             [](const auto &e, std::uint64_t k) { return e.first < k; });
        // A box the blocks next to this one did not fill is kept as it is.
        if (at == boxes.end() || at->first != key || at->second.mixed || at->second.count == 1) {
            corner[i] = std::uint32_t(out.vertices.size());
            out.vertices.push_back(v);
            continue;
        }
        const auto known = merged.find(key);
        if (known != merged.end()) {
            corner[i] = known->second;
            continue;
        }
        corner[i] = std::uint32_t(out.vertices.size());
        merged.emplace(key, corner[i]);
        out.vertices.push_back(mergedCorner(v, at->second));
    }
    appendMergedTriangles(piece.indices, corner, out);
    return out;
}

} // namespace

TriDexelDrawnGrid triDexelDrawnGrid(const TriDexelStock &stock, std::size_t maxTriangles)
{
    const double d[3] = {stock.boundsMax[0] - stock.boundsMin[0],
                         stock.boundsMax[1] - stock.boundsMin[1],
                         stock.boundsMax[2] - stock.boundsMin[2]};
    // The uncut box's triangles: about two a cell on its faces.
    const double area = 2 * (d[0] * d[1] + d[1] * d[2] + d[2] * d[0]);
    const double triangles = 2 * area / (stock.cellSize * stock.cellSize);
    // No wider than a block: a box gathers its corners from its own block's neighbours only.
    const double scale = maxTriangles == 0 ? 2.0
                                           : std::clamp(std::sqrt(triangles / double(maxTriangles)),
                                                        2.0, double(kBlock));
    TriDexelDrawnGrid grid;
    for (int a = 0; a < 3; ++a)
        grid.low[size_t(a)] = float(stock.boundsMin[size_t(a)]);
    grid.step = float(stock.cellSize * scale);
    return grid;
}

void thinTriDexelMeshOnGrid(TriDexelMesh &mesh, const TriDexelDrawnGrid &grid)
{
    if (mesh.vertices.empty() || !(grid.step > 0))
        return;
    TriDexelMesh merged = mergedOnGrid(mesh, grid, mesh.vertices.size());
    mesh = std::move(merged);
}

namespace {

// Brings the cache's pieces, and while they are over maxTriangles their thinned pieces, up to
// date for a stock with blocks; `remade` and `rethinned` get the blocks whose pieces and thinned
// pieces were made again. Every thinned piece is made where they are not all kept and `all`
// asks for them all. True when the thinned pieces are the ones drawn; nothing is drawn without a
// cache state.
bool updateDrawnPieces(TriDexelStock &stock, TriDexelMeshCache &cache, std::size_t maxTriangles,
                       std::vector<std::uint64_t> &remade, std::vector<std::uint64_t> &rethinned,
                       bool all)
{
    updatePieces(stock, cache, remade);
    rethinned.clear();
    if (!cache.state)
        return false;
    TriDexelMeshCache::State &c = *cache.state;
    const std::size_t blocks = c.pieces.size();
    std::size_t triangles = 0;
    for (const TriDexelMesh &piece : c.pieces)
        triangles += piece.indices.size() / 3;
    // Under the budget each block's triangles are drawn as they are: nothing is thinned, and
    // nothing kept for thinning.
    if (triangles <= maxTriangles) {
        if (c.drawn) {
            c.drawn = c.thinKept = false;
            std::vector<std::vector<std::pair<std::uint64_t, DrawnBox>>>().swap(c.pieceBoxes);
            std::vector<std::vector<std::pair<std::uint64_t, DrawnBox>>>().swap(c.blockBoxes);
            std::vector<TriDexelMesh>().swap(c.thinPieces);
        }
        return false;
    }
    std::vector<std::uint64_t> boxed = remade;
    if (!c.drawn) {
        c.drawn = true;
        c.grid = triDexelDrawnGrid(stock, maxTriangles);
        c.pieceBoxes.assign(blocks, {});
        c.blockBoxes.assign(blocks, {});
        c.thinPieces.assign(blocks, {});
        boxed.resize(blocks);
        for (std::uint64_t b = 0; b < blocks; ++b)
            boxed[b] = b;
        all = true;
    }
    all = all && !c.thinKept;
    forItems(boxed, [&](std::uint64_t b) {
        c.pieceBoxes[b] = pieceDrawnBoxes(stock, c.grid, c.pieces[b]);
    });
    // A block's boxes are filled by the pieces next to it.
    std::vector<std::uint8_t> near(blocks, 0);
    for (std::uint64_t b : boxed)
        forNeighbourBlocks(stock, b, [&](std::uint64_t n) { near[n] = 1; });
    std::vector<std::uint64_t> owners;
    for (std::uint64_t b = 0; b < blocks; ++b)
        if (near[b])
            owners.push_back(b);
    std::vector<std::uint8_t> changed(blocks, 0);
    forItems(owners, [&](std::uint64_t o) {
        auto boxes = blockDrawnBoxes(stock, c, o);
        const auto &old = c.blockBoxes[o];
        const bool same =
            boxes.size() == old.size() &&
            std::equal(boxes.begin(), boxes.end(), old.begin(), [](const auto &a, const auto &b) {
                return a.first == b.first && sameBox(a.second, b.second);
            });
        if (!same) {
            c.blockBoxes[o] = std::move(boxes);
            changed[o] = 1;
        }
    });
    // A piece is thinned again when it changed or a block whose boxes it reads did.
    std::vector<std::uint8_t> rethin(blocks, all ? 1 : 0);
    for (std::uint64_t b : boxed)
        rethin[b] = 1;
    for (std::uint64_t o = 0; o < blocks; ++o)
        if (changed[o])
            forNeighbourBlocks(stock, o, [&](std::uint64_t n) { rethin[n] = 1; });
    std::vector<std::uint64_t> todo;
    for (std::uint64_t b = 0; b < blocks; ++b)
        if (rethin[b])
            todo.push_back(b);
    forItems(todo, [&](std::uint64_t b) { c.thinPieces[b] = thinPiece(stock, c, b); });
    rethinned = std::move(todo);
    if (all)
        c.thinKept = true;
    return true;
}

} // namespace

TriDexelMesh buildTriDexelDrawnMeshReusing(TriDexelStock &stock, TriDexelMeshCache &cache,
                                           std::size_t maxTriangles)
{
    if (stock.dirtyBlocks.empty() || maxTriangles == 0) {
        TriDexelMesh mesh = buildTriDexelDualContourMeshReusing(stock, cache);
        thinTriDexelMeshForDrawing(mesh, maxTriangles);
        return mesh;
    }
    try {
        std::vector<std::uint64_t> remade, rethinned;
        const bool thinned = updateDrawnPieces(stock, cache, maxTriangles, remade, rethinned, true);
        if (!cache.state)
            return {};
        // The flattened pieces missed this build's.
        cache.state->flatFrom = -1;
        return joinPieces(thinned ? cache.state->thinPieces : cache.state->pieces);
    } catch (...) {
        cache.state.reset();
        throw;
    }
}

TriDexelDrawnStock buildTriDexelDrawnStockReusing(TriDexelStock &stock, TriDexelMeshCache &cache,
                                                  std::size_t maxTriangles)
{
    const auto flat = [](const TriDexelMesh &mesh) -> std::shared_ptr<const std::vector<float>> {
        if (mesh.indices.empty())
            return nullptr;
        return std::make_shared<const std::vector<float>>(flatTriDexelMeshVertices(mesh));
    };
    TriDexelDrawnStock drawn;
    if (stock.dirtyBlocks.empty() || maxTriangles == 0) {
        drawn.pieces.push_back(flat(buildTriDexelDrawnMeshReusing(stock, cache, maxTriangles)));
        return drawn;
    }
    try {
        std::vector<std::uint64_t> remade, rethinned;
        // Every piece is flattened again when the drawn ones were others, or none yet.
        const auto flatStale = [&](int from) {
            return !cache.state || cache.state->flatFrom != from ||
                   cache.state->flatPieces.size() != stock.dirtyBlocks.size();
        };
        const bool thinned =
            updateDrawnPieces(stock, cache, maxTriangles, remade, rethinned, flatStale(1));
        if (!cache.state)
            return drawn;
        TriDexelMeshCache::State &c = *cache.state;
        const std::vector<TriDexelMesh> &from = thinned ? c.thinPieces : c.pieces;
        std::vector<std::uint64_t> &redo = thinned ? rethinned : remade;
        if (c.flatFrom != int(thinned) || c.flatPieces.size() != from.size()) {
            c.flatPieces.assign(from.size(), nullptr);
            c.flatFrom = int(thinned);
            redo.resize(from.size());
            for (std::uint64_t b = 0; b < redo.size(); ++b)
                redo[b] = b;
        }
        forItems(redo, [&](std::uint64_t b) {
            auto fresh = flat(from[b]);
            // Thinned again to the same triangles, a piece stays the object the readers have.
            const auto &old = c.flatPieces[b];
            if (!(old && fresh && *old == *fresh) && (old || fresh))
                c.flatPieces[b] = std::move(fresh);
        });
        // Flattened, a thinned piece is not needed again: the next publish thins again only the
        // pieces it changes.
        if (thinned) {
            for (std::uint64_t b : redo)
                c.thinPieces[b] = TriDexelMesh();
            c.thinKept = false;
        }
        drawn.pieces = c.flatPieces;
        return drawn;
    } catch (...) {
        cache.state.reset();
        throw;
    }
}

TriDexelMeshCacheBytes triDexelMeshCacheBytes(const TriDexelMeshCache &cache)
{
    TriDexelMeshCacheBytes bytes;
    if (!cache.state)
        return bytes;
    const TriDexelMeshCache::State &c = *cache.state;
    const auto meshBytes = [](const std::vector<TriDexelMesh> &meshes) {
        std::size_t n = 0;
        for (const TriDexelMesh &m : meshes)
            n += m.vertices.capacity() * sizeof(TriDexelVertex) +
                 m.indices.capacity() * sizeof(std::uint32_t);
        return n;
    };
    const auto boxBytes = [](const auto &lists) {
        std::size_t n = 0;
        for (const auto &list : lists)
            n += list.capacity() * sizeof(list[0]);
        return n;
    };
    bytes.pieces = meshBytes(c.pieces);
    bytes.thinned = meshBytes(c.thinPieces);
    bytes.boxes = boxBytes(c.pieceBoxes) + boxBytes(c.blockBoxes);
    for (const auto &flat : c.flatPieces)
        if (flat)
            bytes.flattened += flat->capacity() * sizeof(float);
    return bytes;
}

void thinTriDexelMeshForDrawing(TriDexelMesh &mesh, std::size_t maxTriangles)
{
    const std::size_t triangles = mesh.indices.size() / 3;
    if (triangles <= maxTriangles || maxTriangles == 0 || mesh.vertices.empty())
        return;
    std::array<float, 3> low{mesh.vertices[0].x, mesh.vertices[0].y, mesh.vertices[0].z};
    for (const TriDexelVertex &v : mesh.vertices) {
        low[0] = std::min(low[0], v.x);
        low[1] = std::min(low[1], v.y);
        low[2] = std::min(low[2], v.z);
    }
    // A surface of area A on a grid of step s keeps about 2 A / s^2 triangles.
    double area = 0;
    for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        const std::uint32_t ia = mesh.indices[t], ib = mesh.indices[t + 1];
        const std::uint32_t ic = mesh.indices[t + 2];
        if (ia >= mesh.vertices.size() || ib >= mesh.vertices.size() || ic >= mesh.vertices.size())
            continue;
        const TriDexelVertex &a = mesh.vertices[ia], &b = mesh.vertices[ib], &c = mesh.vertices[ic];
        const double ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
        const double vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
        const double cx = uy * vz - uz * vy, cy = uz * vx - ux * vz, cz = ux * vy - uy * vx;
        area += 0.5 * std::sqrt(cx * cx + cy * cy + cz * cz);
    }
    if (!(area > 0) || !std::isfinite(area))
        return;
    // The mesh's own cell, from its triangles per area, and a grid of at least two cells so
    // that a box holds corners to merge. A coarser grid merges more of the flat faces but
    // leaves more boxes with an edge: one coarser try when the budget is not met, the fewer
    // triangles win.
    const double cell = std::sqrt(2.0 * area / double(triangles));
    double step = cell * std::max(2.0, std::sqrt(double(triangles) / double(maxTriangles)));
    TriDexelMesh best;
    for (int round = 0; round < 4; ++round, step *= 1.5) {
        TriDexelMesh merged = mergedOnGrid(mesh, TriDexelDrawnGrid{low, float(step)}, maxTriangles);
        // Empty: more boxes than the budget, the grid is too fine.
        if (merged.indices.empty())
            continue;
        const bool better = best.indices.empty() || merged.indices.size() < best.indices.size();
        if (better)
            best = std::move(merged);
        if (!better || best.indices.size() / 3 <= maxTriangles)
            break;
    }
    if (!best.indices.empty() && best.indices.size() < mesh.indices.size())
        mesh = std::move(best);
}

std::vector<float> flatTriDexelMeshVertices(const TriDexelMesh &mesh)
{
    std::vector<float> out;
    out.reserve(mesh.indices.size() / 3 * 18);
    for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        const std::uint32_t a = mesh.indices[t], b = mesh.indices[t + 1], c = mesh.indices[t + 2];
        if (a >= mesh.vertices.size() || b >= mesh.vertices.size() || c >= mesh.vertices.size())
            continue;
        for (std::uint32_t index : {a, b, c}) {
            const TriDexelVertex &v = mesh.vertices[index];
            out.insert(out.end(), {v.x, v.y, v.z, v.nx, v.ny, v.nz});
        }
    }
    return out;
}

} // namespace tridexel
