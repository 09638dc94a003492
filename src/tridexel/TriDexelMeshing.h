#pragma once

#include "TriDexelStock.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace tridexel {

// Cell ranges [begin, end) per axis of the dual-contour lattice, x, y, z.
struct TriDexelRegion
{
    std::array<std::uint64_t, 3> begin{};
    std::array<std::uint64_t, 3> end{};
};

// One vertex per piece of surface in a cell of the dual contouring; a cell's vertices come
// one after another.
struct DualContourCellVertex
{
    std::int64_t cell = 0;
    float x = 0, y = 0, z = 0;
    float nx = 0, ny = 0, nz = 0;
    bool onFlatFace = false;
    // The cell's crossed edges this vertex stands for, one bit per edge of the cell.
    std::uint16_t edges = 0;
};

// The top-face footprint as a delta carries it.
struct TriDexelTrackerMask
{
    std::uint64_t nx = 0, ny = 0;
    float cell = 0;
    std::vector<std::uint8_t> cells;
};

struct TriDexelMeshChunk
{
    std::uint64_t blockIndex = 0;
    TriDexelMesh mesh;
};

// What block meshing publishes: the re-meshed blocks and the side records. The shared records
// are immutable once built and read by the worker's cache and every reader it reached.
struct TriDexelMeshDelta
{
    bool fullRebuild = false;
    std::vector<TriDexelMeshChunk> chunks;
    std::optional<TriDexelTrackerMask> trackerMask;
    std::shared_ptr<const AssemblyTagGrid> removedVolume;
    std::shared_ptr<const RemovedRegionMeshes> removedRegionMesh;
};

// Closed, outward-facing mesh of the stock, or of the quads whose lower sample lies in region.
// Throws TriDexelError "TriDexel dual contour mesh is too large". Worker thread; reads only.
TriDexelMesh buildTriDexelDualContourMesh(const TriDexelStock &stock,
                                          const std::optional<TriDexelRegion> &region = {});

// Sample votes, cell vertices and finished pieces of one stock's mesh, kept per block between
// rebuilds.
class TriDexelMeshCache
{
public:
    TriDexelMeshCache();
    ~TriDexelMeshCache();
    TriDexelMeshCache(TriDexelMeshCache &&) noexcept;
    TriDexelMeshCache &operator=(TriDexelMeshCache &&) noexcept;

    struct State;
    std::unique_ptr<State> state;
};

// The triangles buildTriDexelDualContourMesh gives, each with the same corners, in block order
// and with the corners shared across a block's side given in each block. Only the stock's dirty
// blocks are computed again, and then cleared, and only the pieces of the blocks whose cells, or
// their neighbours' next to them, changed are made again. A cache is for one stock (empty it
// when the stock is replaced). A stock without blocks is meshed whole. Same errors; the cache
// is emptied when one is thrown.
TriDexelMesh buildTriDexelDualContourMeshReusing(TriDexelStock &stock, TriDexelMeshCache &cache);

// Meshes the dirty blocks in parallel and packs the side records; refreshes the stock's tag
// snapshot and removed-region cache. Rethrows the first exception of any block.
TriDexelMeshDelta collectTriDexelMeshDelta(TriDexelStock &stock, bool fullRebuild);

// Boxes of cell columns where tagged parts of the assembly passed and no material is left.
// Throws TriDexelError "Removed region mesh is too large".
std::shared_ptr<const RemovedRegionMeshes> buildRemovedRegionMesh(const TriDexelStock &stock);

void appendRemovedRegionQuad(TriDexelMesh &mesh, const Vec3 &a, const Vec3 &b, const Vec3 &c,
                             const Vec3 &d, const Vec3 &normal);

// Thins a mesh for drawing: one with at most maxTriangles is left as it is. In a larger one the
// corners of each box of a grid coarser than the cells that all lie on one flat face (a normal
// along an axis, one coordinate on it) become one, in that plane; edges and other surfaces keep
// theirs, so what is drawn stays where it was and the surface stays closed. The grid coarsens
// until at most about maxTriangles remain or merging gains no more. A stock of millions of
// cells has more triangles than a view has pixels, most on its flat faces. Any thread.
void thinTriDexelMeshForDrawing(TriDexelMesh &mesh, std::size_t maxTriangles);

// A grid for thinning, fixed for a stock: from its box's low corner, a step of at least two
// cells, coarser when the uncut box alone has more than maxTriangles.
struct TriDexelDrawnGrid
{
    std::array<float, 3> low{0, 0, 0};
    float step = 0;
};
TriDexelDrawnGrid triDexelDrawnGrid(const TriDexelStock &stock, std::size_t maxTriangles);

// One merge of thinTriDexelMeshForDrawing on the given grid, whatever the mesh's size.
void thinTriDexelMeshOnGrid(TriDexelMesh &mesh, const TriDexelDrawnGrid &grid);

// buildTriDexelDualContourMeshReusing's mesh as it is drawn: with more than maxTriangles, each
// block's piece thinned on the stock's fixed grid, kept, and thinned again only when it or a
// piece next to it was made again. Equals thinTriDexelMeshOnGrid of the whole mesh.
TriDexelMesh buildTriDexelDrawnMeshReusing(TriDexelStock &stock, TriDexelMeshCache &cache,
                                           std::size_t maxTriangles);

// The mesh as lit-part floats (x y z nx ny nz), one vertex per corner of each whole triangle;
// triangles with a corner out of range are left out. Any thread.
std::vector<float> flatTriDexelMeshVertices(const TriDexelMesh &mesh);

// The stock as it is drawn, block by block: each piece the flatTriDexelMeshVertices of one
// block's drawn triangles, null for none; the pieces one after another are the whole drawn
// mesh. A piece not made again since the cache's last build is the same object, so a reader
// that remembers what it drew uploads only the pieces it has not seen. Immutable once built.
struct TriDexelDrawnStock
{
    std::vector<std::shared_ptr<const std::vector<float>>> pieces;
};

// buildTriDexelDrawnMeshReusing's mesh in its blocks' pieces, flattened, the pieces of the
// blocks that were not thinned again kept from the cache's last build. A stock without blocks,
// or maxTriangles 0, gives one piece of the whole mesh. Same errors.
TriDexelDrawnStock buildTriDexelDrawnStockReusing(TriDexelStock &stock, TriDexelMeshCache &cache,
                                                  std::size_t maxTriangles);

// What a cache holds for the stock's drawing, the bytes each block's contents take: the blocks'
// pieces, their thinned pieces and the boxes they are thinned by, and the drawn pieces
// flattened (which the readers of the last publish share).
struct TriDexelMeshCacheBytes
{
    std::size_t pieces = 0, thinned = 0, boxes = 0, flattened = 0;
};
TriDexelMeshCacheBytes triDexelMeshCacheBytes(const TriDexelMeshCache &cache);

} // namespace tridexel
